#pragma once

class QCoreApplication;

/// The program speaks German whatever the system's language: installs Qt's own German
/// translations ("qtbase_de"), so standard buttons and dialogs read "Ja", "Nein",
/// "Abbrechen", "Öffnen", "Speichern". Looks beside the program ("translations/") first, then
/// in Qt's translation folder. Returns false when no translation file was found; the program
/// then runs with Qt's English texts.
bool installGermanQtTranslations(QCoreApplication *app);

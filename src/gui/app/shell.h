#pragma once

#include <QString>

/// Opens a document or web address with the desktop's default application (web addresses
/// in the default browser, "help/help.html" in it too). The text may carry double quotes
/// around it. Returns false when the address is refused (a program, an unknown scheme) or
/// the desktop could not open it.
bool OpenAddress(const QString &text);

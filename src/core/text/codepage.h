#pragma once

#include <QByteArray>
#include <QString>

/// Windows-1252, the code page of every line file, INI file and report the program
/// writes. Characters outside it become "?" when encoding; the five unassigned bytes
/// decode to the control characters of the same value, as Windows does.
QByteArray toCp1252(const QString &text);
QString fromCp1252(const QByteArray &bytes);
/// The Windows-1252 byte of one character, or 0 when it has none.
unsigned char cp1252Byte(QChar c);

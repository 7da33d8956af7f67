#pragma once

#include <QString>
#include <QStringList>

/// Reads a Windows-1252 text file split into lines (CR LF, LF or a lone CR end a line).
/// A final line break does not add an empty line. A missing or unreadable file gives an
/// empty list and *ok = false.
QStringList readLineFile(const QString &path, bool *ok = nullptr);
/// Splits Windows-1252 bytes into lines by the same rule as readLineFile().
QStringList splitCp1252Lines(const QByteArray &bytes);
/// Writes the lines in Windows-1252, each ended by CR LF, replacing the file only once the
/// whole text is on disk.
bool writeLineFile(const QString &path, const QStringList &lines, QString *error = nullptr);
/// Replaces a file's content with the bytes given, atomically.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

#pragma once

#include <QString>
#include <QStringList>

/// Reads a Windows-1252 text file split into lines (CR LF, LF or a lone CR end a line).
/// A final line break does not add an empty line. A missing or unreadable file gives an
/// empty list and *ok = false.
QStringList readLineFile(const QString &path, bool *ok = nullptr);
/// Splits Windows-1252 bytes into lines by the same rule as readLineFile().
QStringList splitCp1252Lines(const QByteArray &bytes);
/// Who may read a file the program writes.
enum class FileAccess {
    /// What the user's umask allows (reports, settings, shipped data).
    Shared,
    /// Only the owner may read and write it (0600): files that hold the project password or
    /// what the user submitted where (Project.ini, record files, backups).
    OwnerOnly,
};

/// Writes the lines in Windows-1252, each ended by CR LF, replacing the file only once the
/// whole text is on disk.
bool writeLineFile(
    const QString &path, const QStringList &lines, QString *error = nullptr, FileAccess access = FileAccess::Shared);
/// Replaces a file's content with the bytes given, atomically.
/// With FileAccess::OwnerOnly the new file is restricted before a byte is written, so the
/// text is never readable by others, not even for a moment.
bool writeFileAtomically(
    const QString &path, const QByteArray &bytes, QString *error = nullptr, FileAccess access = FileAccess::Shared);

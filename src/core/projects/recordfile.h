#pragma once

#include <QString>
#include <QStringList>

// The raw side of a project's record files ("*.ser", one line per page in Windows-1252 with
// CR LF). What a line means is the submission's business; the project keeps the bound and
// the raw read here so that its backup can check restored record files without depending on
// the submission.

/// The largest record file the program reads (a line per page of about a hundred bytes
/// leaves room for several hundred thousand pages). A larger file came from elsewhere (a
/// damaged or hostile backup) and is refused instead of being loaded whole into memory.
inline constexpr qint64 MaxRecordFileBytes = qint64(64) << 20;

/// The address field of a raw line as the readers see it (trimmed; the whole trimmed line
/// when it has no "|").
QString recordLineAddress(const QString &line);

/// The raw lines of a record file, read with the bound above. *ok is false for a missing,
/// unreadable or oversized file (*tooLarge tells the last); callers that write the file
/// back must not do so then.
QStringList readRecordFileLines(const QString &path, bool *ok = nullptr, bool *tooLarge = nullptr);

#pragma once

#include "core/projects/recordfile.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The record files of a project: "General.ser" and one engine name + ".ser" per automatic
// engine, one line per page: "dd.mm.yy | address | TRUE/FALSE" in Windows-1252 with CR LF.

/// The date text of a record that was never submitted.
inline constexpr QStringView NeverRecordDate = u"00.00.00";
/// The name of the project-wide record file.
inline constexpr QStringView GeneralRecordFileName = u"General.ser";

/// One line of a record file, read: fields split at "|" and trimmed.
struct RecordLine
{
    QString date = NeverRecordDate.toString();
    QString address;
    /// The page is selected for the next submission ("TRUE").
    bool selected = false;

    /// The file form: date + " | " + address + " | " + "TRUE"/"FALSE".
    QString toLine() const;
    bool operator==(const RecordLine &) const = default;
};

/// Reads one line. A line without "|" holds only an address: never submitted, selected.
/// A blank line gives an empty address (callers skip it).
RecordLine parseRecordLine(const QString &line);

/// The German message for a record file refused for its size; names the file, not its path.
QString oversizedRecordFileMessage(const QString &path);

/// The lines of a record file, read and with blank lines skipped, in file order.
/// *exists tells whether the file could be read; *tooLarge that it was refused for its size.
QList<RecordLine> readRecordFile(const QString &path, bool *exists = nullptr, bool *tooLarge = nullptr);
/// Writes record lines through a temporary file (never half a file).
bool writeRecordFile(const QString &path, const QList<RecordLine> &lines, QString *error = nullptr);

/// Sorts by address, case-insensitive text order (stable).
void sortRecordLines(QList<RecordLine> &lines);

/// Today as "dd.mm.yy".
QString TodayRecordDate(const QDate &today = QDate::currentDate());
/// A date as "dd.mm.yy".
QString recordDateText(const QDate &date);
/// The ordering number yy*10000 + mm*100 + dd of a "dd.mm.yy" text; 0 for "00.00.00" and
/// for anything unreadable (which counts as never submitted).
int recordDateNumber(const QString &date);
/// The date of a "dd.mm.yy" text at 12:00 (year 2000 + yy); invalid for "00.00.00" and for
/// anything unreadable.
QDateTime recordDateTime(const QString &date);
/// True when more whole days than `days` lie between the record date (at 12:00) and now:
/// the page is due for re-submission. Never-submitted dates are not overdue.
bool isRecordDateOverdue(const QString &date, int days, const QDateTime &now = QDateTime::currentDateTime());

/// The record files ("*.ser", any case) of a project folder, sorted by name.
QStringList recordFilesOf(const QString &projectFolder);

/*
 * Reads, writes, sorts and dates the lines of a project's record files. parseRecordLine and
 * RecordLine::toLine convert between a line and its date, address and selected flag, and the file
 * functions wrap the line-file helpers. All date functions go through splitDate, which accepts
 * "dd.mm.yy" only with two digits per field and a real day in 2000–2099. "00.00.00" fails that
 * check because of month 0, so it reads as never submitted everywhere.
 */
#include "submissionrecords.h"

#include "core/text/linefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString TrueText = u"TRUE"_s;
const QString FalseText = u"FALSE"_s;

// "dd.mm.yy" with exactly two digits each; the fields are trimmed before.
bool splitDate(const QString &date, int *day, int *month, int *year)
{
    static const QRegularExpression pattern(u"^(\\d\\d)\\.(\\d\\d)\\.(\\d\\d)$"_s);
    const QRegularExpressionMatch match = pattern.match(date.trimmed());
    if (!match.hasMatch())
        return false;
    *day = match.capturedView(1).toInt();
    *month = match.capturedView(2).toInt();
    *year = match.capturedView(3).toInt();
    // This rejects impossible days: "29.02.24" passes as 2024 is a leap year, while "29.02.23" and
    // "31.04.24" fail.
    return QDate(2000 + *year, *month, *day).isValid();
}

} // namespace

QString RecordLine::toLine() const
{
    return date + u" | "_s + address + u" | "_s + (selected ? TrueText : FalseText);
}

RecordLine parseRecordLine(const QString &line)
{
    RecordLine record;
    const QStringList fields = line.split(u'|');
    if (fields.size() < 2) {
        record.address = line.trimmed();
        record.selected = true;
        return record;
    }
    record.date = fields.at(0).trimmed();
    record.address = fields.at(1).trimmed();
    record.selected = fields.size() > 2 && fields.at(2).trimmed() == TrueText;
    return record;
}

QString oversizedRecordFileMessage(const QString &path)
{
    return u"Die Datei \"%1\" ist mit %2 MB zu groß für eine Datei der Anmeldungen und wird nicht geladen. "
           "Sie ist vermutlich beschädigt; bitte ersetzen Sie sie aus einer Sicherung."_s.arg(
               QFileInfo(path).fileName(), QString::number(QFileInfo(path).size() >> 20));
}

QList<RecordLine> readRecordFile(const QString &path, bool *exists, bool *tooLarge)
{
    bool ok = false;
    const QStringList lines = readRecordFileLines(path, &ok, tooLarge);
    if (exists)
        *exists = ok;
    QList<RecordLine> records;
    records.reserve(lines.size());
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        RecordLine record = parseRecordLine(line);
        if (!record.address.isEmpty())
            records.append(record);
    }
    return records;
}

bool writeRecordFile(const QString &path, const QList<RecordLine> &lines, QString *error)
{
    QStringList text;
    text.reserve(lines.size());
    for (const RecordLine &line : lines)
        text.append(line.toLine());
    return writeLineFile(path, text, error, FileAccess::OwnerOnly);
}

void sortRecordLines(QList<RecordLine> &lines)
{
    // A stable sort keeps addresses that differ only in case in their file order.
    std::stable_sort(lines.begin(), lines.end(), [](const RecordLine &a, const RecordLine &b) {
        return a.address.compare(b.address, Qt::CaseInsensitive) < 0;
    });
}

QString TodayRecordDate(const QDate &today)
{
    return recordDateText(today);
}

QString recordDateText(const QDate &date)
{
    if (!date.isValid())
        return NeverRecordDate.toString();
    // The year is kept mod 100, so 5 March 2024 gives "05.03.24". A year of 1999 would read back
    // as 2099.
    return u"%1.%2.%3"_s.arg(date.day(), 2, 10, QChar(u'0'))
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.year() % 100, 2, 10, QChar(u'0'));
}

int recordDateNumber(const QString &date)
{
    int day = 0, month = 0, year = 0;
    if (!splitDate(date, &day, &month, &year))
        return 0;
    // The year comes first, so the numbers order chronologically: "05.03.24" gives 240305, which
    // is greater than 231231 for "31.12.23".
    return year * 10000 + month * 100 + day;
}

QDateTime recordDateTime(const QString &date)
{
    int day = 0, month = 0, year = 0;
    if (!splitDate(date, &day, &month, &year))
        return QDateTime();
    return QDateTime(QDate(2000 + year, month, day), QTime(12, 0));
}

bool isRecordDateOverdue(const QString &date, int days, const QDateTime &now)
{
    const QDateTime when = recordDateTime(date);
    if (!when.isValid())
        return false;
    // Whole calendar days from 12:00 of that day, so a change of daylight saving time in
    // between neither adds nor loses a day.
    qint64 wholeDays = when.date().daysTo(now.date());
    // A record "10.03.24" is taken at 12:00. At 09:00 on 12.03.24, daysTo gives 2, reduced to 1
    // because noon has not yet passed, so with days = 1 the page is not overdue. At 13:00 the
    // count stays 2, and the page is overdue.
    if (now.time() < when.time())
        --wholeDays;
    return wholeDays > days;
}

QStringList recordFilesOf(const QString &projectFolder)
{
    // An empty path would make QDir list the current directory, so no files are returned instead.
    if (projectFolder.isEmpty())
        return {};
    return QDir(projectFolder).entryList({ u"*.ser"_s }, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

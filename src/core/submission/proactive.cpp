#include "proactive.h"

#include "core/submission/submissionrecords.h"
#include "core/text/linefile.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
constexpr qint64 kSecondsPerDay = 24 * 60 * 60;

ProactiveProposal neverSubmitted(const QString &page, const QString &engine)
{
    return ProactiveProposal { true, QDate(), u"00.00.00"_s, page, engine };
}
} // namespace

QDate ProactiveProposals::parseRecordDate(const QString &field, QString *displayText)
{
    const QStringList parts = field.trimmed().split(u'.');
    if (parts.size() != 3)
        return QDate();
    bool okDay = false;
    bool okMonth = false;
    bool okYear = false;
    const QString yearText = u"20"_s + parts.at(2).trimmed();
    const int day = parts.at(0).trimmed().toInt(&okDay);
    const int month = parts.at(1).trimmed().toInt(&okMonth);
    const int year = yearText.toInt(&okYear);
    if (!okDay || !okMonth || !okYear)
        return QDate();
    const QDate date(year, month, day);
    if (date.isValid() && displayText)
        *displayText = parts.at(0) % u"."_s % parts.at(1) % u".20"_s % parts.at(2);
    return date;
}

bool ProactiveProposals::isDue(const QDate &recordDate, const QDateTime &now, int intervalDays)
{
    // Both sides are taken as plain calendar values, so a change of daylight saving time in
    // between neither adds nor removes an hour.
    const qint64 seconds = recordDate.daysTo(now.date()) * kSecondsPerDay + QTime(12, 0).secsTo(now.time());
    return seconds > qint64(intervalDays) * kSecondsPerDay;
}

void ProactiveProposals::search(const QString &projectFolder,
    const QStringList &pages,
    const QStringList &engines,
    const QDateTime &now,
    int intervalDays,
    const StatusFunction &status)
{
    m_rows.clear();
    QString folder = projectFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    for (const QString &rawPage : pages) {
        const QString page = rawPage.trimmed();
        const QString pageKey = page.toUpper() + u'|';
        for (const QString &engine : engines) {
            const QString recordFile = folder + engine + u".ser"_s;
            if (!QFileInfo::exists(recordFile)) {
                m_rows.append(neverSubmitted(page, engine));
                continue;
            }
            if (status)
                status(u"Bearbeite: "_s % page % u" - "_s % engine);
            bool matched = false;
            for (const QString &line : readRecordFileLines(recordFile)) {
                const QStringList fields = line.split(u'|');
                if (fields.size() < 2 || fields.at(1).trimmed().toUpper() + u'|' != pageKey)
                    continue;
                matched = true;
                const QString dateField = fields.at(0).trimmed();
                if (dateField.contains(u"00.00.00"_s)) {
                    m_rows.append(neverSubmitted(page, engine));
                    continue;
                }
                QString dateText;
                const QDate date = parseRecordDate(dateField, &dateText);
                if (!date.isValid())
                    continue;
                if (isDue(date, now, intervalDays))
                    m_rows.append(ProactiveProposal { true, date, dateText, page, engine });
            }
            if (!matched)
                m_rows.append(neverSubmitted(page, engine));
        }
    }
}

void ProactiveProposals::sort(SortOrder order)
{
    std::stable_sort(m_rows.begin(), m_rows.end(), [order](const ProactiveProposal &a, const ProactiveProposal &b) {
        switch (order) {
        case ByDate: {
            // A never-submitted pair carries the zero date, the earliest of all.
            const qint64 da
                = a.lastSubmission.isNull() ? std::numeric_limits<qint64>::min() : a.lastSubmission.toJulianDay();
            const qint64 db
                = b.lastSubmission.isNull() ? std::numeric_limits<qint64>::min() : b.lastSubmission.toJulianDay();
            return da < db;
        }
        case ByPage:
            return QString::compare(a.page, b.page, Qt::CaseInsensitive) < 0;
        case ByEngine:
            return QString::compare(a.engine, b.engine, Qt::CaseInsensitive) < 0;
        }
        return false;
    });
}

void ProactiveProposals::applyFilter(int filter)
{
    for (ProactiveProposal &row : m_rows) {
        switch (filter) {
        case NotSubmittedOnly:
            row.checked = row.neverSubmitted();
            break;
        case SubmittedOnly:
            row.checked = !row.neverSubmitted();
            break;
        case AllButGoogle:
            row.checked = !row.engine.toUpper().contains(u"GOOGLE"_s);
            break;
        case All:
            row.checked = true;
            break;
        case None:
            row.checked = false;
            break;
        default:
            return;
        }
    }
}

void ProactiveProposals::setChecked(int row, bool checked)
{
    if (row >= 0 && row < m_rows.size())
        m_rows[row].checked = checked;
}

void ProactiveProposals::toggle(int row)
{
    if (row >= 0 && row < m_rows.size())
        m_rows[row].checked = !m_rows[row].checked;
}

int ProactiveProposals::checkedCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const ProactiveProposal &r) { return r.checked; }));
}

QList<ProactiveProposal> ProactiveProposals::checkedRows() const
{
    QList<ProactiveProposal> result;
    for (const ProactiveProposal &row : m_rows) {
        if (row.checked)
            result.append(row);
    }
    return result;
}

QString ProactiveProposals::counterText() const
{
    return QString::number(checkedCount()) + u" Einzelanmeldung(en)"_s;
}

QStringList ProactiveProposals::filterItems()
{
    return { u"Filter auswählen"_s,
        u"nur nicht Angemeldte"_s,
        u"nur schon Angemeldete"_s,
        u"Alle ohne Google"_s,
        u"Alle"_s,
        u"Keine"_s };
}

/*
 * Counts how many of the given pages were submitted recently to any of the given engines, and
 * words the warning shown before submitting them again. Each engine's "<engine>.ser" file in the
 * project folder is read line by line. A page counts once across all engines, and the search ends
 * as soon as limit pages are found. Record dates are parsed and judged by ProactiveProposals'
 * helpers.
 */
#include "resubmissioncheck.h"

#include "core/submission/submissionrecords.h"
#include "core/text/linefile.h"
#include "proactive.h"

#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

int countRecentSubmissions(const QString &projectFolder,
    const QStringList &pages,
    const QStringList &engines,
    const QDateTime &now,
    int days,
    int limit)
{
    QString folder = projectFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    QSet<QString> wanted;
    for (const QString &page : pages)
        wanted.insert(page.trimmed().toLower());
    QSet<QString> found;
    for (const QString &engine : engines) {
        const QString path = folder + engine + u".ser"_s;
        if (!QFileInfo::exists(path))
            continue;
        for (const QString &line : readRecordFileLines(path)) {
            // Field 0 is the date and field 1 the address. A line without "|" holds no date, so it
            // is skipped and never counts.
            const QStringList fields = line.split(u'|');
            if (fields.size() < 2)
                continue;
            const QString address = fields.at(1).trimmed().toLower();
            const QString date = fields.at(0).trimmed();
            // The found check keeps a page that appears in several engine files, or twice in one,
            // from being counted more than once.
            if (!wanted.contains(address) || found.contains(address) || date == u"00.00.00"_s)
                continue;
            const QDate day = ProactiveProposals::parseRecordDate(date);
            if (!day.isValid() || ProactiveProposals::isDue(day, now, days))
                continue;
            // A date in the future (a wrong clock) counts as recent as well.
            found.insert(address);
            if (found.size() >= limit)
                return int(found.size());
        }
    }
    return int(found.size());
}

QString resubmissionWarningText(int pageCount, int days)
{
    // One page gets singular wording; otherwise the count leads, so 3 gives "3 der ausgewählten
    // Seiten ". The text lines are joined with CR LF.
    const QString which = pageCount == 1 ? u"Eine der ausgewählten Seiten "_s
                                         : QString::number(pageCount) + u" der ausgewählten Seiten "_s;
    return u"Achtung! "_s % which % u"wurde in den letzten "_s % QString::number(days)
        % u" Tagen angemeldet. Bitte beachten Sie,\r\n"_s
        % u"dass zu häufige Anmeldungen sich im Extremfall sogar negativ auswirken können.\r\n"_s
        % u"Sie sollten diese Seite jetzt nur bei Suchmaschinen anmelden, bei denen Sie noch \r\n"_s
        % u"keine Anmeldung durchgeführt haben! Möchten Sie trotzdem anmelden?"_s;
}

#include "competitorkeywordsaudit.h"

#include "core/audits/metatagread.h"
#include "core/text/convert.h"
#include "core/text/entities.h"
#include "core/text/linefile.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

void CompetitorKeywordsAudit::pageReceived(const QString &, const QString &)
{
    countFirst();
}

void CompetitorKeywordsAudit::tagFound(const QString &, const HtmlMetaTag &tag)
{
    if (metaTagKind(tag) != MetaTagKind::Keywords)
        return;
    const QString content = metaTagText(tag);
    if (!content.isEmpty())
        addLine(WideToAnsiRepaired(DecodeEntities(content)));
}

void CompetitorKeywordsAudit::runEnded()
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString &line : memoLines()) {
        if (!seen.contains(line)) {
            seen.insert(line);
            unique.append(line);
        }
    }
    replaceMemo(unique);
    addMessage(u"Fertig: "_s + QString::number(firstCount()) + u" Web-Seiten wurden überprüft!"_s);
    if (unique.isEmpty())
        addMessage(noTagsMessage(u"Keine Keyword-Metatags gefunden in der Domain: "_s, analysisAddress()),
            AuditMessage::Icon::Error);
    else
        end().saveReportType = u"Wettbewerber-Analyse"_s;
}

bool CompetitorKeywordsAudit::save(const QString &path, QString *error) const
{
    QStringList keywords;
    for (const QString &line : memoLines()) {
        for (const QString &part : line.split(u',')) {
            const QString keyword = part.trimmed();
            if (!keyword.isEmpty())
                keywords.append(keyword);
        }
    }
    return writeLineFile(path, keywords, error);
}

QStringList CompetitorKeywordsAudit::withoutDuplicates(const QStringList &lines)
{
    QStringList sorted = lines;
    // Stable, so of lines equal but for case the first one written stays in front.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) < 0;
    });
    QStringList result;
    QSet<QString> seen;
    for (const QString &line : std::as_const(sorted)) {
        const QString key = line.trimmed().toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(line);
    }
    return result;
}

bool CompetitorKeywordsAudit::removeDuplicateKeywords(const QString &path, QString *error)
{
    bool ok = false;
    const QStringList lines = readLineFile(path, &ok);
    if (!ok) {
        if (error)
            *error = u"Die Datei "_s + path + u" konnte nicht gelesen werden."_s;
        return false;
    }
    const QStringList tidy = withoutDuplicates(lines);
    if (!writeLineFile(path, tidy, error))
        return false;
    replaceMemo(tidy);
    return true;
}

const QString &CompetitorKeywordsAudit::duplicatesQuestion()
{
    static const QString text = u"Doppelte Keywörter in der Datei entfernen?"_s;
    return text;
}

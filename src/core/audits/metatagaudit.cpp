#include "metatagaudit.h"

#include "core/audits/metatagread.h"
#include "core/text/convert.h"
#include "core/text/entities.h"

using namespace Qt::StringLiterals;

void MetaTagAudit::tagFound(const QString &url, const HtmlMetaTag &tag)
{
    if (url != m_lastPage && !url.isEmpty()) {
        countFirst();
        addLine(u" "_s);
        addLine(u" "_s);
        addLine(u"URL: "_s + url);
        m_lastPage = url;
    }
    switch (metaTagKind(tag)) {
    case MetaTagKind::Title:
        addLine(u"Title: "_s + RepairUmlauts(DecodeEntities(metaTagText(tag))));
        break;
    case MetaTagKind::Description:
        addLine(u"Description: "_s + RepairUmlauts(DecodeEntities(metaTagText(tag))));
        break;
    case MetaTagKind::Keywords:
        addLine(u"Keywords: "_s + RepairUmlauts(DecodeEntities(metaTagText(tag))));
        break;
    case MetaTagKind::Other:
        break;
    }
}

void MetaTagAudit::runEnded()
{
    addMessage(u"Fertig: "_s + QString::number(firstCount()) + u" Web-Seiten wurden überprüft!"_s);
    const QStringList lines = memoLines();
    const bool anyTag = std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.contains(u"Title:"_s) || line.contains(u"Description:"_s) || line.contains(u"Keywords:"_s);
    });
    if (anyTag)
        end().saveReportType = u"Metatag-Analyse"_s;
    else
        addMessage(noTagsMessage(u"Keine Metatags gefunden in der Domain: "_s, analysisAddress()));
}

#include "missingtagsaudit.h"

#include "core/analysis/reportframe.h"
#include "core/app/programinfo.h"
#include "core/audits/metatagread.h"

using namespace Qt::StringLiterals;

namespace {

void removePage(QStringList &list, const QString &url)
{
    list.removeIf([&url](const QString &entry) { return entry.compare(url, Qt::CaseInsensitive) == 0; });
}

} // namespace

void MissingTagsAudit::reset()
{
    m_lastPage.clear();
    m_noTitle.clear();
    m_noDescription.clear();
    m_noKeywords.clear();
}

void MissingTagsAudit::notePage(const QString &url)
{
    if (url == m_lastPage || url.isEmpty())
        return;
    countFirst();
    m_lastPage = url;
    m_noTitle.append(url);
    m_noDescription.append(url);
    m_noKeywords.append(url);
}

void MissingTagsAudit::pageReceived(const QString &, const QString &url)
{
    // The head tags follow their page; a page without any tag fires none, so the page
    // itself is what puts it on the lists.
    notePage(url);
}

void MissingTagsAudit::tagFound(const QString &url, const HtmlMetaTag &tag)
{
    notePage(url);
    const bool filled = !metaTagText(tag).trimmed().isEmpty();
    if (!filled)
        return;
    switch (metaTagKind(tag)) {
    case MetaTagKind::Title:
        removePage(m_noTitle, url);
        break;
    case MetaTagKind::Description:
        removePage(m_noDescription, url);
        break;
    case MetaTagKind::Keywords:
        removePage(m_noKeywords, url);
        break;
    case MetaTagKind::Other:
        break;
    }
}

void MissingTagsAudit::runEnded()
{
    const QString dashes(81, u'-');
    addLine(dashes);
    addLine(u"Anylseergebnisse auf fehlende Metaangaben:"_s);
    addLine(u"Analysierte Webseite: "_s + analysisAddress());
    addLine(u"Analysedatum: "_s + reportDate(today()));
    addLine(u"Dieser Bericht wurde mit "_s + programTitle() + u" - "_s + productLabel() + u" von Veltane erstellt!"_s);
    addLine(dashes);
    addLine(QString());
    const struct
    {
        const QStringList *list;
        QString heading;
    } sections[] = {
        { &m_noTitle, u"Seiten auf denen kein Title-Tag enthalten ist:"_s },
        { &m_noDescription, u"Seiten auf denen keine Description-Tags enthalten ist:"_s },
        { &m_noKeywords, u"Seiten auf denen keine Keyword-Tags enthalten sind:"_s },
    };
    for (const auto &section : sections) {
        if (section.list->isEmpty())
            continue;
        addLine(section.heading);
        addLine(QString());
        for (const QString &url : *section.list)
            addLine(url);
        addLine(QString());
        addLine(QString());
    }
    addLine(dashes);
    addLine(QString());
    if (m_noTitle.isEmpty() && m_noDescription.isEmpty() && m_noKeywords.isEmpty())
        addLine(u"Es wurden keine Seiten gefunden, bei denen Metatags fehlten. Perfekt!"_s);
    else
        addLine(
            u"Es wurden Seiten gefunden, bei denen Metatags fehlen. Wir empfehlen diese mit den nötigen Metaangaben zu ergänzen!"_s);
    addLine(QString());
    addLine(dashes);
    addLine(u"Fertig: "_s + QString::number(firstCount()) + u" Web-Seiten wurden überprüft!"_s);
    addLine(dashes);
    addLine(QString());
    end().saveReportType = u"FehlendeTags-Analyse"_s;
}

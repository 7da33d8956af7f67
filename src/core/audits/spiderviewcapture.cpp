#include "spiderviewcapture.h"

#include "core/audits/metatagread.h"
#include "core/text/convert.h"
#include "core/text/entities.h"

void SpiderViewCapture::begin(THttpScan *scan)
{
    m_url.clear();
    m_title.clear();
    m_description.clear();
    m_keywords.clear();
    attach(scan);
}

void SpiderViewCapture::pageReceived(const QString &, const QString &url)
{
    if (m_url.isEmpty())
        m_url = url;
}

void SpiderViewCapture::tagFound(const QString &, const HtmlMetaTag &tag)
{
    const MetaTagKind kind = metaTagKind(tag);
    if (kind == MetaTagKind::Other)
        return;
    const QString text = metaTagText(tag);
    if (text.isEmpty())
        return;
    const QString clean = WideToAnsiRepaired(DecodeEntities(text));
    if (kind == MetaTagKind::Title)
        m_title = clean;
    else if (kind == MetaTagKind::Description)
        m_description = clean;
    else
        m_keywords = clean;
}

#pragma once

#include "core/audits/crawllistener.h"

/// What the spider view keeps of the page it fetched: the title, description and keywords
/// as a crawler reads them (entities decoded, reduced to Windows-1252).
class SpiderViewCapture final : public CrawlListener
{
    Q_OBJECT

public:
    using CrawlListener::CrawlListener;

    /// Forgets the last page and attaches to the crawler for one fetch.
    void begin(THttpScan *scan);

    QString url() const { return m_url; }
    QString title() const { return m_title; }
    QString description() const { return m_description; }
    QString keywords() const { return m_keywords; }

protected:
    void pageReceived(const QString &host, const QString &url) override;
    void tagFound(const QString &url, const HtmlMetaTag &tag) override;

private:
    QString m_url;
    QString m_title;
    QString m_description;
    QString m_keywords;
};

#pragma once

#include "core/audits/siteaudit.h"

/// "Broken Links": every page that loaded, and every link of the site that leads nowhere,
/// with the page that holds it. A link is broken when its chain of redirects ends in an
/// error or breaks off; it is named as the page wrote it, never by a hop of its chain.
/// With checkFiles (on by default) the pictures, scripts, style sheets and documents the
/// pages reference are checked as well, and a missing one is a broken link too.
class BrokenLinksAudit final : public SiteAudit
{
    Q_OBJECT

public:
    using SiteAudit::SiteAudit;

    /// Takes effect at the next begin().
    void setCheckFiles(bool on) { m_checkFiles = on; }
    bool checkFiles() const { return m_checkFiles; }

    QStringList brokenLinks() const { return m_broken; }
    /// Its own list names the failed pages, so the statistics leave the errors line out.
    CrawlTraits crawlTraits() const override
    {
        CrawlTraits traits;
        traits.statisticsShowErrors = false;
        return traits;
    }

protected:
    void reset() override { m_broken.clear(); }
    void pageReceived(const QString &host, const QString &url) override;
    void errorFound(const QString &url, const QString &referrer) override;
    void runEnded() override;
    void takeCrawler(THttpScan *scan) override;
    void releaseCrawler(THttpScan *scan) override;

private:
    QStringList m_broken;
    bool m_checkFiles = true;
};

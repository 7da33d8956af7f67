#pragma once

#include "core/audits/siteaudit.h"

/// "Broken Links": every page that loaded, and every page address of the site that did not,
/// with the page that links to it.
class BrokenLinksAudit final : public SiteAudit
{
    Q_OBJECT

public:
    using SiteAudit::SiteAudit;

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

private:
    QStringList m_broken;
};

#pragma once

#include "core/audits/siteaudit.h"

/// "ausgehende Links": every link of the site that leads to another host, and how many
/// different hosts they reach.
class OutgoingLinksAudit final : public SiteAudit
{
    Q_OBJECT

public:
    using SiteAudit::SiteAudit;

    QStringList domains() const { return m_domains; }
    /// It needs every link reported, which the first crawler's empty type filter keeps back.
    CrawlTraits crawlTraits() const override
    {
        CrawlTraits traits;
        traits.secondCrawler = true;
        return traits;
    }
    /// Whether a link leaves the analysed site: a web link whose host differs from the
    /// analysis address's host (a leading "www." and case aside).
    static bool isOutgoing(const QString &link, const QString &analysisAddress);
    /// The host of an address ("" when it has none), lower case, without "www.".
    static QString siteHost(const QString &address);

protected:
    void reset() override { m_domains.clear(); }
    void linkFound(const HtmlScanLink &link) override;
    void runEnded() override;

private:
    QStringList m_domains;
};

#pragma once

#include "core/spider/htmlscanner.h"

#include <QObject>
#include <QString>

/// One page as the crawler received it.
struct CrawledPage
{
    QString host;
    QString url;
    QString head;
    QString body;
};

/// What the coordinator needs to know about a purpose before and during its run.
struct CrawlTraits
{
    /// Runs on HttpScan2, so a crawl of HttpScan1 need not be disturbed by it.
    bool secondCrawler = false;
    /// The statistics display carries the "Fehlerhafte Links" line.
    bool statisticsShowErrors = true;
    /// The run is stopped after its first page (whose head tags still arrive).
    bool onePageOnly = false;
    /// The stop buttons come on and "Seite(n) hinzufügen" goes off while it runs; a read in
    /// the background leaves them as they are.
    bool showsCrawlControls = true;
};

/// Whether the crawl goes on after a page.
enum class CrawlDecision { Continue, Stop };

/// The part of a feature that serves one crawl purpose. The feature registers it with
/// CrawlCoordinator::registerHandler(); during a run of that purpose the coordinator hands
/// it the pages and head tags of the run's crawler, tells it when a stop was accepted and
/// when the run has ended. It never hears runs of other purposes. A handler that needs more
/// of the crawler (links, errors) connects to it itself.
class CrawlHandler : public QObject
{
    Q_OBJECT

public:
    explicit CrawlHandler(QObject *parent = nullptr);
    ~CrawlHandler() override;

    virtual CrawlTraits crawlTraits() const { return {}; }

    /// The crawler accepted the start address (with its scheme completed).
    virtual void handleStart(const QString &address) { Q_UNUSED(address) }
    virtual CrawlDecision handlePage(const CrawledPage &page)
    {
        Q_UNUSED(page)
        return CrawlDecision::Continue;
    }
    /// The title or a qualifying head tag of the page `url`.
    virtual void handleMetaTag(const QString &url, const HtmlMetaTag &tag)
    {
        Q_UNUSED(url)
        Q_UNUSED(tag)
    }
    /// The crawler accepted a stop: asked by the user (byUser) or by this handler.
    virtual void handleStop(bool byUser) { Q_UNUSED(byUser) }
    /// The run has ended, before the crawl controls come back. `unanswered`: not one page
    /// arrived and the user did not stop the run.
    virtual void handleEnd(bool unanswered) { Q_UNUSED(unanswered) }
};

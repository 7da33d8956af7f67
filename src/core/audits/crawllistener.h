#pragma once

#include "core/collection/crawlhandler.h"
#include "core/spider/httpscan.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

/// Something that listens to one crawler for the length of one run: it connects to the
/// crawler's signals in attach(), hears the pages, head tags, links and errors through the
/// hooks below, and lets go of the crawler by itself when the run has ended. The crawler
/// knows nothing of its listeners. Registered with the CrawlCoordinator for a purpose, it
/// is that purpose's handler: it gives the coordinator its traits and hears the crawler
/// itself.
class CrawlListener : public CrawlHandler
{
    Q_OBJECT

public:
    explicit CrawlListener(QObject *parent = nullptr);
    ~CrawlListener() override;

    /// Connects to the crawler until its run ends (or detach()). The caller starts the run.
    void attach(THttpScan *scan);
    /// Lets go of the crawler without running the end step (a start that failed).
    void detach();
    bool isAttached() const { return !m_connections.isEmpty(); }
    THttpScan *scan() const { return m_scan; }

Q_SIGNALS:
    /// The run ended, the end step is done and the crawler is let go.
    void finished();

protected:
    virtual void pageReceived(const QString &host, const QString &url)
    {
        Q_UNUSED(host)
        Q_UNUSED(url)
    }
    virtual void tagFound(const QString &url, const HtmlMetaTag &tag)
    {
        Q_UNUSED(url)
        Q_UNUSED(tag)
    }
    virtual void linkFound(const HtmlScanLink &link) { Q_UNUSED(link) }
    /// A failed download; referrer is the page that linked to it.
    virtual void errorFound(const QString &url, const QString &referrer)
    {
        Q_UNUSED(url)
        Q_UNUSED(referrer)
    }
    virtual void runEnded() { }
    /// The listener takes the crawler for a run (before it starts) and lets go of it again:
    /// a listener that sets crawler options for its run restores them here.
    virtual void takeCrawler(THttpScan *scan) { Q_UNUSED(scan) }
    virtual void releaseCrawler(THttpScan *scan) { Q_UNUSED(scan) }

private:
    void onWorking(bool working);

    QPointer<THttpScan> m_scan;
    QList<QMetaObject::Connection> m_connections;
};

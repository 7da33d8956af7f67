#include "crawllistener.h"

#include "core/spider/httpscan.h"

CrawlListener::CrawlListener(QObject *parent)
    : CrawlHandler(parent)
{ }

CrawlListener::~CrawlListener()
{
    detach();
}

void CrawlListener::attach(THttpScan *scan)
{
    detach();
    if (!scan)
        return;
    m_scan = scan;
    m_connections << connect(scan,
        &THttpScan::OnPageReceived,
        this,
        [this](const QString &host, const QString &url, const QString &, const QString &) { pageReceived(host, url); });
    m_connections << connect(
        scan, &THttpScan::OnMetaTag, this, [this](const QString &url, const QString &, const HtmlMetaTag &tag) {
            tagFound(url, tag);
        });
    m_connections << connect(
        scan, &THttpScan::OnLinkFound, this, [this](const HtmlScanLink &link) { linkFound(link); });
    m_connections << connect(scan, &THttpScan::OnError, this, [this](const QString &url, quint32, const QString &) {
        errorFound(url, m_scan ? m_scan->errorReferrer() : QString());
    });
    m_connections << connect(scan, &THttpScan::OnWorking, this, &CrawlListener::onWorking);
    takeCrawler(scan);
}

void CrawlListener::detach()
{
    if (m_scan && !m_connections.isEmpty())
        releaseCrawler(m_scan);
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_scan = nullptr;
}

void CrawlListener::onWorking(bool working)
{
    if (working)
        return;
    runEnded();
    detach();
    Q_EMIT finished();
}

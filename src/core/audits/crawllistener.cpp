#include "crawllistener.h"

#include "core/spider/httpscan.h"

CrawlListener::CrawlListener(QObject *parent)
    : QObject(parent)
{
}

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
        [this](const QString &host, const QString &url, const QString &, const QString &) {
            pageReceived(host, url);
        });
    m_connections << connect(scan,
        &THttpScan::OnMetaTag,
        this,
        [this](const QString &url,
            const QString &,
            const QString &tagType,
            const QString &attrib1,
            const QString &value1,
            const QString &attrib2,
            const QString &value2,
            const QString &attrib3,
            const QString &value3) {
            HtmlMetaTag tag;
            tag.tagType = tagType;
            tag.attrib1 = attrib1;
            tag.value1 = value1;
            tag.attrib2 = attrib2;
            tag.value2 = value2;
            tag.attrib3 = attrib3;
            tag.value3 = value3;
            tagFound(url, tag);
        });
    m_connections << connect(scan,
        &THttpScan::OnLinkFound,
        this,
        [this](const QString &urlFound,
            const QString &typeLink,
            const QString &fromUrl,
            const QString &hostName,
            const QString &urlPath,
            const QString &urlPathWithFile,
            const QString &fileName,
            const QString &extraInfos,
            int port,
            QString &,
            QChar hrefOrSrc,
            int countArea,
            bool &) {
            HtmlScanLink link;
            link.urlFound = urlFound;
            link.typeLink = typeLink;
            link.fromUrl = fromUrl;
            link.hostName = hostName;
            link.urlPath = urlPath;
            link.urlPathWithFile = urlPathWithFile;
            link.fileName = fileName;
            link.extraInfos = extraInfos;
            link.port = port;
            link.hrefOrSrc = hrefOrSrc;
            link.countArea = countArea;
            linkFound(link);
        });
    m_connections << connect(scan, &THttpScan::OnError, this, [this](const QString &url, quint32, const QString &) {
        errorFound(url, m_scan ? m_scan->errorReferrer() : QString());
    });
    m_connections << connect(scan, &THttpScan::OnWorking, this, &CrawlListener::onWorking);
}

void CrawlListener::detach()
{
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

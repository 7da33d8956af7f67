#include "crawlcoordinator.h"

#include "core/app/activitylog.h"
#include "core/app/programinfo.h"
#include "core/spider/httpscan.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

const QString ResultsFile1 = u"quorbit.bin"_s;
const QString ResultsFile2 = u"quorbit2.bin"_s;
const QString CrawlerAgent = u"Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)"_s;

bool hasScheme(const QString &lowerLine)
{
    return lowerLine.contains(u"http://"_s) || lowerLine.contains(u"https://"_s);
}

} // namespace

CrawlCoordinator::CrawlCoordinator(THttpScan *scan1, THttpScan *scan2, QObject *parent)
    : QObject(parent)
    , m_scan1(scan1)
    , m_scan2(scan2)
{
    connectScan(m_scan1, false);
    connectScan(m_scan2, true);
}

CrawlCoordinator::~CrawlCoordinator() = default;

void CrawlCoordinator::connectScan(THttpScan *scan, bool second)
{
    if (!scan)
        return;
    connect(scan,
        &THttpScan::OnPageReceived,
        this,
        [this, second](const QString &host, const QString &url, const QString &head, const QString &body) {
            onPageReceived(second, CrawledPage { host, url, head, body });
        });
    connect(
        scan, &THttpScan::OnMetaTag, this, [this, second](const QString &url, const QString &, const HtmlMetaTag &tag) {
            onMetaTag(second, url, tag);
        });
    connect(scan, &THttpScan::OnUpdatedStats, this, &CrawlCoordinator::onStats);
    connect(scan, &THttpScan::OnWorking, this, [this, second](bool working) { onWorking(second, working); });
    connect(scan, &THttpScan::OnStartMessage, this, [this](const QString &text) {
        showMessage(Icon::Information, programTitle(), text);
    });
}

void CrawlCoordinator::registerHandler(CrawlPurpose purpose, CrawlHandler *handler)
{
    m_handlers.insert(purpose, handler);
}

void CrawlCoordinator::setActivityLog(ActivityLog *log)
{
    m_log = log;
}

void CrawlCoordinator::configureMainCrawler(THttpScan *scan, const QString &tempFolder, bool second)
{
    scan->setAgent(CrawlerAgent);
    scan->setAllowRedirect(true);
    scan->setConcurrentDownloads(6);
    scan->setDepthSearchLevel(20);
    scan->setFileOfResults(tempFolder + (second ? ResultsFile2 : ResultsFile1));
    scan->setLinkScan(scanInitialSite);
    scan->setLinkReport(reportAllLinks);
    scan->setMaxQueueSize(5000);
    scan->setRetries(3);
    scan->setTimeOut(1000);
    scan->setSeekRobotsTxt(false);
    scan->setLogsEnabled(false);
    scan->setLeavesFirst(false);
    if (second) {
        scan->setTypeFilterEnabled(false);
    } else {
        // An empty type filter that is switched on keeps OnLinkFound quiet; the results
        // file still receives every reported link.
        scan->setTypeFilterEnabled(true);
        scan->SetTypeFilter(QString());
    }
}

THttpScan *CrawlCoordinator::scanFor(CrawlPurpose purpose) const
{
    const CrawlHandler *handler = m_handlers.value(purpose);
    return handler && handler->crawlTraits().secondCrawler ? m_scan2.data() : m_scan1.data();
}

bool CrawlCoordinator::isValidSiteAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    return !trimmed.isEmpty() && trimmed != u"http://www."_s && trimmed.contains(u"://"_s);
}

QString CrawlCoordinator::invalidAddressMessage()
{
    return u"Bitte geben Sie zuerst eine gültige Webseite ein! (z.B. http://www.ihre-webseite.de)"_s;
}

QString CrawlCoordinator::formatStatistics(
    int inQueue, int downloading, int toAnalyze, int done, int retries, int errors, bool withErrors)
{
    QStringList lines = {
        u"      Noch zu besuchen: "_s + QString::number(inQueue),
        u"         Besuchte URLs: "_s + QString::number(done),
        u"         Lade herunter: "_s + QString::number(downloading),
        u"   Noch zu Analysieren: "_s + QString::number(toAnalyze),
        u"        Wiederholungen: "_s + QString::number(retries),
    };
    if (withErrors)
        lines << u"     Fehlerhafte Links: "_s + QString::number(errors);
    return lines.join(u'\n');
}

bool CrawlCoordinator::refuseWhileBusy()
{
    if (!isBusy())
        return false;
    showMessage(Icon::Information,
        programTitle(),
        u"Der Spider ist noch beschäftigt. Bitte warten Sie, bis er fertig ist, oder halten Sie "
        u"ihn mit \"Stop\" an."_s);
    return true;
}

bool CrawlCoordinator::startCrawl(CrawlPurpose purpose, const QString &address)
{
    if (refuseWhileBusy())
        return false;
    CrawlHandler *handler = m_handlers.value(purpose);
    if (!handler)
        return false;
    const CrawlTraits traits = handler->crawlTraits();
    THttpScan *scan = traits.secondCrawler ? m_scan2.data() : m_scan1.data();
    if (!scan)
        return false;
    m_purpose = purpose;
    m_runOnSecond = traits.secondCrawler;
    m_pagesReceived = 0;
    m_userStopped = false;
    QString url = address;
    if (!hasScheme(url.toLower()))
        url = u"http://"_s + url;
    if (traits.showsCrawlControls)
        setCrawlControls(true);
    if (!scan->Start(url)) {
        // A refused start leaves no run whose end would give the buttons back.
        if (traits.showsCrawlControls)
            setCrawlControls(false);
        return false;
    }
    handler->handleStart(url);
    return true;
}

bool CrawlCoordinator::stop()
{
    // The ribbon's stop belongs to the first crawler; a run of the second goes on.
    if (m_runOnSecond)
        return false;
    return stopRun(true);
}

bool CrawlCoordinator::stopRun(bool byUser)
{
    THttpScan *scan = m_runOnSecond ? m_scan2.data() : m_scan1.data();
    if (!scan || !scan->Stop())
        return false;
    if (byUser)
        m_userStopped = true;
    setStatus(m_status + u"    stopping..."_s);
    if (CrawlHandler *handler = currentHandler())
        handler->handleStop(byUser);
    setStopEnabled(false);
    return true;
}

void CrawlCoordinator::stopAll()
{
    if (m_scan1 && m_scan1->Stop()) {
        m_userStopped = true;
        setStatus(m_status + u"    stopping..."_s);
    }
    if (m_scan2 && m_scan2->Stop())
        m_userStopped = true;
}

void CrawlCoordinator::showMessage(Icon icon, const QString &caption, const QString &text)
{
    Q_EMIT userMessage(icon, caption, text);
}

void CrawlCoordinator::showMessage(Icon icon, const QString &text)
{
    showMessage(icon, programTitle(), text);
}

void CrawlCoordinator::log(const QString &text) const
{
    if (m_log)
        m_log->writeLogEntry(text);
}

void CrawlCoordinator::onPageReceived(bool second, const CrawledPage &page)
{
    if (second != m_runOnSecond)
        return;
    ++m_pagesReceived;
    CrawlHandler *handler = currentHandler();
    if (!handler)
        return;
    const CrawlDecision decision = handler->handlePage(page);
    // The head tags of this page come right after this signal, so they still arrive.
    if (decision == CrawlDecision::Stop || handler->crawlTraits().onePageOnly)
        stopRun(false);
}

void CrawlCoordinator::onMetaTag(bool second, const QString &url, const HtmlMetaTag &tag)
{
    if (second != m_runOnSecond)
        return;
    if (CrawlHandler *handler = currentHandler())
        handler->handleMetaTag(url, tag);
}

void CrawlCoordinator::onStats(int inQueue, int downloading, int toAnalyze, int done, int retries, int errors)
{
    const CrawlHandler *handler = currentHandler();
    const bool withErrors = !handler || handler->crawlTraits().statisticsShowErrors;
    m_statistics = formatStatistics(inQueue, downloading, toAnalyze, done, retries, errors, withErrors);
    Q_EMIT statisticsChanged(m_statistics);
}

void CrawlCoordinator::onWorking(bool second, bool working)
{
    bool &flag = second ? m_scan2Working : m_scan1Working;
    if (flag == working)
        return;
    const bool wasBusy = isBusy();
    flag = working;
    if (working) {
        setStatus(u"   Working..."_s);
        if (!wasBusy)
            Q_EMIT busyChanged(true);
        return;
    }
    runFinished();
    if (!isBusy())
        Q_EMIT busyChanged(false);
}

void CrawlCoordinator::runFinished()
{
    const CrawlPurpose purpose = m_purpose;
    if (!m_tempFolder.isEmpty() && !m_scan1Working)
        QFile::remove(m_tempFolder + ResultsFile1);
    setStatus(m_status + u"     Done."_s);
    if (CrawlHandler *handler = currentHandler())
        handler->handleEnd(m_pagesReceived == 0 && !m_userStopped);
    setCrawlControls(false);
    Q_EMIT runEnded(purpose);
}

void CrawlCoordinator::setStatus(const QString &text)
{
    m_status = text;
    Q_EMIT statusTextChanged(m_status);
}

void CrawlCoordinator::setCrawlControls(bool running)
{
    setStopEnabled(running);
    Q_EMIT crawlControlsChanged(running);
}

void CrawlCoordinator::setStopEnabled(bool enabled)
{
    if (enabled == m_stopEnabled)
        return;
    m_stopEnabled = enabled;
    Q_EMIT stopEnabledChanged(enabled);
}

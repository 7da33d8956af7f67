#include "pagecollector.h"

#include "core/app/activitylog.h"
#include "core/app/programinfo.h"
#include "core/spider/httpscan.h"
#include "core/spider/punycode.h"
#include "core/submission/recordset.h"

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

PageCollector::PageCollector(THttpScan *scan1, THttpScan *scan2, QObject *parent)
    : QObject(parent)
    , m_scan1(scan1)
    , m_scan2(scan2)
{
    if (m_scan1) {
        connect(m_scan1, &THttpScan::OnPageReceived, this, &PageCollector::onPageReceived);
        connect(m_scan1,
            &THttpScan::OnMetaTag,
            this,
            [this](const QString &, const QString &, const HtmlMetaTag &tag) {
                onMetaTag(tag.tagType, tag.attrib1, tag.value1, tag.attrib2, tag.value2, tag.attrib3, tag.value3);
            });
        connect(m_scan1, &THttpScan::OnUpdatedStats, this, [this](int q, int d, int a, int done, int r, int e) {
            onStats(false, q, d, a, done, r, e);
        });
        connect(m_scan1, &THttpScan::OnWorking, this, [this](bool working) { onWorking(false, working); });
        connect(m_scan1, &THttpScan::OnStartMessage, this, [this](const QString &text) {
            Q_EMIT userMessage(Icon::Information, programTitle(), text);
        });
    }
    if (m_scan2) {
        connect(m_scan2, &THttpScan::OnUpdatedStats, this, [this](int q, int d, int a, int done, int r, int e) {
            onStats(true, q, d, a, done, r, e);
        });
        connect(m_scan2, &THttpScan::OnWorking, this, [this](bool working) { onWorking(true, working); });
        connect(m_scan2, &THttpScan::OnStartMessage, this, [this](const QString &text) {
            Q_EMIT userMessage(Icon::Information, programTitle(), text);
        });
    }
}

PageCollector::~PageCollector() = default;

void PageCollector::setRecordSet(RecordSet *records)
{
    m_records = records;
}

void PageCollector::setActivityLog(ActivityLog *log)
{
    m_log = log;
}

void PageCollector::configureMainCrawler(THttpScan *scan, const QString &tempFolder, bool second)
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

void PageCollector::setCurrentSiteAddress(const QString &address)
{
    if (address == m_siteAddress)
        return;
    m_siteAddress = address;
    Q_EMIT currentSiteAddressChanged(address);
}

void PageCollector::setCollectedList(const QStringList &lines)
{
    m_collected = lines;
    Q_EMIT collectedListChanged(m_collected);
}

bool PageCollector::isValidSiteAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    return !trimmed.isEmpty() && trimmed != u"http://www."_s && trimmed.contains(u"://"_s);
}

QString PageCollector::invalidAddressMessage()
{
    return u"Bitte geben Sie zuerst eine gültige Webseite ein! (z.B. http://www.ihre-webseite.de)"_s;
}

QString PageCollector::pageLimitMessage()
{
    return u"Bitte geben Sie eine gültige Zahl für wichtigsten Seiten Ihrer Webseite zum ermittelt ein!"_s;
}

QString PageCollector::missingSchemeMessage()
{
    return u"Sie haben vergessen \"http://\" bzw. \"https://\" vor die Webseite zu schreiben!"_s;
}

bool PageCollector::qualifiesAsPage(const QString &url)
{
    const QString upper = url.toUpper();
    static const QStringList pageExtensions = { u".HTM"_s, u".SHTM"_s, u".PHP"_s, u".ASP"_s, u".CFM"_s, u".JSP"_s };
    for (const QString &extension : pageExtensions) {
        if (upper.contains(extension))
            return true;
    }
    if (url.endsWith(u'/'))
        return true;
    const QStringList parts = url.split(u'/');
    return parts.size() >= 2 && !parts.last().contains(u'.');
}

QString PageCollector::formatStatistics(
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

bool PageCollector::refuseWhileBusy()
{
    if (!isBusy())
        return false;
    Q_EMIT userMessage(Icon::Information,
        programTitle(),
        u"Der Spider ist noch beschäftigt. Bitte warten Sie, bis er fertig ist, oder halten Sie "
        u"ihn mit \"Stop\" an."_s);
    return true;
}

PageCollector::StartResult PageCollector::startCollection()
{
    bool ok = false;
    const int limit = m_pageLimitText.trimmed().toInt(&ok);
    if (!ok) {
        Q_EMIT userMessage(Icon::Warning, programTitle(), pageLimitMessage());
        return StartResult::InvalidPageLimit;
    }
    if (refuseWhileBusy())
        return StartResult::Busy;
    if (m_gate && !m_gate())
        return StartResult::NoConnection;
    m_pageLimit = limit;
    Q_EMIT statisticsDisplayRequested();
    if (!startCrawl(CollectPages, m_siteAddress))
        return StartResult::NotStarted;
    log(u" "_s + m_siteAddress + u" added with subpages to program"_s);
    return StartResult::Started;
}

bool PageCollector::startCrawl(int purpose, const QString &address)
{
    if (refuseWhileBusy())
        return false;
    THttpScan *scan = purpose == OutgoingLinks ? m_scan2.data() : m_scan1.data();
    if (!scan)
        return false;
    m_purpose = purpose;
    m_goodCount = 0;
    m_otherCount = 0;
    m_pagesReceived = 0;
    m_userStopped = false;
    m_refusedThisRun = false;
    QString url = address;
    if (!hasScheme(url.toLower()))
        url = u"http://"_s + url;
    m_runAddress = url;
    setCrawlControls(true);
    if (!scan->Start(url)) {
        // A refused start leaves no run whose end would give the buttons back.
        setCrawlControls(false);
        return false;
    }
    setCollectedList({ url });
    return true;
}

PageCollector::StartResult PageCollector::startContactRead(const QString &address)
{
    if (address.trimmed().isEmpty()) {
        Q_EMIT userMessage(Icon::Warning,
            programTitle(),
            u"Bitte wählen Sie zuerst unter \"Von Seite:\" eine Seite des Projekts aus."_s);
        return StartResult::NotStarted;
    }
    if (refuseWhileBusy())
        return StartResult::Busy;
    if (m_gate && !m_gate())
        return StartResult::NoConnection;
    if (!m_scan1)
        return StartResult::NotStarted;
    m_purpose = ContactDataPage;
    m_contact.clear();
    m_pagesReceived = 0;
    m_userStopped = false;
    m_runAddress = address;
    if (!m_scan1->Start(address))
        return StartResult::NotStarted;
    log(u"  Read contact data from "_s + address);
    return StartResult::Started;
}

PageCollector::AddResult PageCollector::addSinglePage(const QString &address)
{
    setCollectedList({ address });
    const AddResult result = addToProject();
    if (result == AddResult::Added)
        log(u" "_s + address + u" added to program"_s);
    return result;
}

PageCollector::AddResult PageCollector::addToProject()
{
    if (m_collected.isEmpty())
        return AddResult::Nothing;
    if (!m_records || m_records->projectFolder().isEmpty()) {
        Q_EMIT userMessage(Icon::Error,
            programTitle(),
            u"Es ist kein Projekt geöffnet. Bitte legen Sie zuerst ein Projekt an oder öffnen Sie "
            u"eines."_s);
        return AddResult::NoProject;
    }

    bool valid = true;
    for (const QString &line : std::as_const(m_collected)) {
        const QString lower = line.toLower().trimmed();
        if (!lower.isEmpty() && !hasScheme(lower))
            valid = false;
    }
    QString last = m_collected.last().toLower().trimmed();
    if (last.endsWith(u'/')) {
        last.chop(1);
        setCurrentSiteAddress(last);
    }
    if (valid && last.count(u'/') < 3) {
        const QString prefix = last.toUpper().contains(u"HTTPS:"_s) ? u"https://"_s : u"http://"_s;
        QString host = last;
        if (const qsizetype at = host.indexOf(prefix); at >= 0)
            host.remove(at, prefix.size());
        const DomainEncodeResult encoded = DomainEncode(host);
        if (!encoded.ok()) {
            Q_EMIT userMessage(Icon::Error, programTitle(), encoded.error);
            return AddResult::RefusedHost;
        }
        if (encoded.ascii != host) {
            Q_EMIT userMessage(Icon::Error,
                u"Fehler"_s,
                u"Achtung die von Ihnen angegeben URL "_s + last
                    + u" enthält Sonderzeichen und wird nach der IDN-Richtlinie zu "_s + prefix + encoded.ascii
                    + u" umkonvertiert!"_s);
            setCurrentSiteAddress(prefix + encoded.ascii);
        }
    }

    AddResult result = AddResult::Added;
    if (!valid) {
        Q_EMIT userMessage(Icon::Error, programTitle(), missingSchemeMessage());
        result = AddResult::MissingScheme;
    } else {
        m_records->AddPagesToRecords(m_collected);
    }
    setCollectedList({});
    return result;
}

bool PageCollector::stop()
{
    return stopScan1(true);
}

bool PageCollector::stopScan1(bool byUser)
{
    if (!m_scan1 || !m_scan1->Stop())
        return false;
    if (byUser)
        m_userStopped = true;
    setStatus(m_status + u"    stopping..."_s);
    if (m_purpose == CollectPages && addToProject() == AddResult::RefusedHost)
        m_refusedThisRun = true;
    setStopEnabled(false);
    return true;
}

void PageCollector::stopAll()
{
    if (m_scan1 && m_scan1->Stop()) {
        m_userStopped = true;
        setStatus(m_status + u"    stopping..."_s);
    }
    if (m_scan2 && m_scan2->Stop())
        m_userStopped = true;
}

bool PageCollector::siteAddressMatches(const QString &address) const
{
    const QString site = m_siteAddress;
    const QString candidates[] = { site, site + u'/', u"http://"_s + site, u"http://"_s + site + u'/' };
    for (const QString &candidate : candidates) {
        if (address.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void PageCollector::onPageReceived(const QString &host, const QString &url, const QString &head, const QString &body)
{
    ++m_pagesReceived;
    switch (m_purpose) {
    case CollectPages:
        if (qualifiesAsPage(url) && !siteAddressMatches(url) && !url.trimmed().isEmpty()) {
            m_collected.append(url);
            Q_EMIT collectedListChanged(m_collected);
        }
        if (m_collected.size() >= m_pageLimit)
            stopScan1(false);
        break;
    case BrokenLinks:
        Q_EMIT analysisLine(u"OK: "_s + url);
        countGood();
        break;
    case CompetitorKeywords:
        countGood();
        break;
    case OnsitePage:
    case SubmissionPage:
    case ContactDataPage:
    case SpiderViewPage:
        m_fetchedHost = host;
        m_fetchedUrl = url;
        m_fetchedHead = head;
        m_fetchedBody = body;
        // The head tags of this page come right after this signal, so they still arrive.
        stopScan1(false);
        break;
    default:
        break;
    }
}

void PageCollector::onMetaTag(const QString &tagType,
    const QString &attrib1,
    const QString &value1,
    const QString &attrib2,
    const QString &value2,
    const QString &attrib3,
    const QString &value3)
{
    if (m_purpose != ContactDataPage)
        return;
    ContactFromPage tag;
    if (!tag.readTag(tagType, attrib1, value1, attrib2, value2, attrib3, value3))
        return;
    m_contact.readTag(tagType, attrib1, value1, attrib2, value2, attrib3, value3);
    Q_EMIT contactValuesRead(tag.values());
}

void PageCollector::onStats(bool second, int inQueue, int downloading, int toAnalyze, int done, int retries, int errors)
{
    Q_UNUSED(second);
    m_statistics = formatStatistics(inQueue, downloading, toAnalyze, done, retries, errors, m_purpose != BrokenLinks);
    Q_EMIT statisticsChanged(m_statistics);
}

void PageCollector::onWorking(bool second, bool working)
{
    bool &flag = second ? m_scan2Working : m_scan1Working;
    if (flag == working)
        return;
    const bool wasBusy = isBusy();
    flag = working;
    if (working) {
        if (!second) {
            m_pageFetched = false;
            m_fetchedHost.clear();
            m_fetchedUrl.clear();
            m_fetchedHead.clear();
            m_fetchedBody.clear();
        }
        runStarted();
        if (!wasBusy)
            Q_EMIT busyChanged(true);
        return;
    }
    runFinished();
    if (!isBusy())
        Q_EMIT busyChanged(false);
}

void PageCollector::runStarted()
{
    setStatus(u"   Working..."_s);
}

void PageCollector::runFinished()
{
    const int purpose = m_purpose;
    if (!m_tempFolder.isEmpty() && !m_scan1Working)
        QFile::remove(m_tempFolder + ResultsFile1);
    setStatus(m_status + u"     Done."_s);

    if (purpose == BrokenLinks || purpose == MetaTagAnalysis || purpose == CompetitorKeywords
        || purpose == OutgoingLinks || purpose == MissingTags)
        Q_EMIT reportsDue(purpose);

    const bool unanswered = m_pagesReceived == 0 && !m_userStopped;
    if (purpose == CollectPages && !m_refusedThisRun) {
        const QString start = m_collected.value(0);
        // A refused host keeps the list; the buttons still come back below so the user
        // can correct the address and try again.
        if (addToProject() == AddResult::Added && unanswered) {
            Q_EMIT userMessage(Icon::Warning,
                programTitle(),
                u"Die Webseite "_s + start
                    + u" hat nicht geantwortet; es wurden keine Unterseiten gefunden. Die Startadresse "
                      u"wurde dem Projekt trotzdem hinzugefügt."_s);
        }
    }
    setCrawlControls(false);
    if (purpose == OnsitePage || purpose == SubmissionPage || purpose == ContactDataPage || purpose == SpiderViewPage) {
        m_pageFetched = true;
        Q_EMIT pageFetchedChanged(purpose);
    }
    if (purpose == ContactDataPage && unanswered) {
        Q_EMIT userMessage(Icon::Warning,
            programTitle(),
            u"Die Seite "_s + m_runAddress + u" konnte nicht geladen werden. Die Kontaktdaten bleiben unverändert."_s);
    }
    Q_EMIT runEnded(purpose);
}

void PageCollector::setStatus(const QString &text)
{
    m_status = text;
    Q_EMIT statusTextChanged(m_status);
}

void PageCollector::setCrawlControls(bool running)
{
    setStopEnabled(running);
    Q_EMIT crawlControlsChanged(running);
}

void PageCollector::setStopEnabled(bool enabled)
{
    if (enabled == m_stopEnabled)
        return;
    m_stopEnabled = enabled;
    Q_EMIT stopEnabledChanged(enabled);
}

void PageCollector::log(const QString &text) const
{
    if (m_log)
        m_log->writeLogEntry(text);
}

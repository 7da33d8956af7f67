/*
 * Runs a site crawl by putting settings and callbacks around a downloader, m_dwnld, which reports
 * back through the dwnld* overrides. Start checks the start address, opens the results file, hands
 * the link settings to m_scanner and queues the first address. Each page that arrives is scanned
 * by dwnldPage: its head tags and new links are signalled to the owner, written to the results
 * file and, within DepthSearchLevel, queued again. Redirects and refresh tags pass followsHopTo
 * first. m_visited records every address met in the run and is emptied by dwnldRunEnded, which
 * also commits the results file. m_destroying, set by the destructor, stops all further signals
 * once teardown begins.
 */
#include "core/spider/httpscan.h"

#include "core/spider/urlutil.h"
#include "core/text/codepage.h"

#include <QLoggingCategory>

#include <algorithm>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcSpider, "quorbit.spider")

namespace {

// Splits on '\n', drops a trailing '\r', skips empty lines and lowercases the rest. It sorts the
// list because the type filter is searched with std::binary_search. Example: "GIF\r\n\nJpg" gives
// ["gif", "jpg"]. Duplicates are kept.
QStringList filterLines(const QString &text)
{
    QStringList lines;
    const QStringList raw = text.split(u'\n');
    for (QString line : raw) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        lines.append(line.toLower());
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

/// The visited list's value for an address met only as a page's base address so far.
constexpr quint8 BaseAddressOnly = 2;

/// The robots.txt of a link's server. The scheme and a port other than the scheme's
/// default are kept: "http://" + host alone would ask a different server.
QString robotsTxtUrl(const HtmlScanLink &link)
{
    const TCrackUrl cracked = crackUrl(link.urlFound);
    const QString scheme = cracked.scheme.isEmpty() ? u"http"_s : cracked.scheme;
    const int defaultPort = scheme == u"https"_s ? 443 : 80;
    QString url = scheme + u"://"_s + link.hostName;
    if (cracked.port != 0 && cracked.port != defaultPort)
        url += u':' + QString::number(cracked.port);
    return url + u"/robots.txt"_s;
}

} // namespace

THttpScan::THttpScan(QObject *parent)
    : QObject(parent)
    , m_keywordsFilter(filterLines(u"track\nhitbox\nreferer\nstat\ncount"_s))
    , m_typeFilter { u"gif"_s }
    , m_dwnld(this, this)
{
    // The downloader gets each default now, so it matches this object's getters before any setter
    // runs.
    m_dwnld.setAgent(m_agent);
    m_dwnld.setConcurrentDownloads(m_concurrentDownloads);
    m_dwnld.setRetries(m_retries);
    m_dwnld.setTimeOut(m_timeOut);
    m_dwnld.setReceiveTimeOut(m_receiveTimeOut);
    m_dwnld.setMaxQueueSize(m_maxQueueSize);
    applyProxy();
}

THttpScan::~THttpScan()
{
    // No event may reach an owner that is being torn down.
    m_destroying = true;
    // m_destroying is already set, so any callback that shutdown still causes returns without
    // emitting. cancelWriting then keeps an unfinished results file from being committed.
    m_dwnld.shutdown();
    if (m_results)
        m_results->cancelWriting();
}

QString THttpScan::Version() const
{
    return u"THttpScan v4.7 build 112, October 29, 2007"_s;
}

QString THttpScan::normalizeStartingUrl(const QString &text)
{
    qsizetype end = 0;
    while (end < text.size() && text.at(end).unicode() >= 32)
        ++end;
    QString url = text.left(end).trimmed();
    if (url.isEmpty())
        return {};
    if (!url.contains(u"://"_s))
        url.prepend(u"http://"_s);
    return url;
}

void THttpScan::setStartingUrl(const QString &url)
{
    m_startingUrl = normalizeStartingUrl(url);
}

void THttpScan::setAgent(const QString &agent)
{
    m_agent = agent;
    m_dwnld.setAgent(agent);
}

void THttpScan::setConcurrentDownloads(int n)
{
    // Values below 1 are ignored. The old value then stays both here and in the downloader.
    if (n < 1)
        return;
    m_concurrentDownloads = n;
    m_dwnld.setConcurrentDownloads(n);
}

void THttpScan::setDepthSearchLevel(int n)
{
    // This is not forwarded to the downloader: dwnldPage reads it to decide whether found links
    // are queued.
    if (n >= 1)
        m_depthSearchLevel = n;
}

void THttpScan::setMaxQueueSize(int n)
{
    // Queue sizes below 10 are ignored.
    if (n < 10)
        return;
    m_maxQueueSize = n;
    m_dwnld.setMaxQueueSize(n);
}

void THttpScan::setRetries(int n)
{
    if (n < 1)
        return;
    m_retries = n;
    m_dwnld.setRetries(n);
}

void THttpScan::setTimeOut(int seconds)
{
    if (seconds < 1)
        return;
    m_timeOut = seconds;
    m_dwnld.setTimeOut(seconds);
}

void THttpScan::setReceiveTimeOut(int ms)
{
    if (ms < 0)
        return;
    m_receiveTimeOut = ms;
    m_dwnld.setReceiveTimeOut(ms);
}

void THttpScan::setProxyAddress(const QString &address)
{
    m_proxyAddress = address;
    applyProxy();
}

void THttpScan::setProxyPassword(const QString &password)
{
    m_proxyPassword = password;
    applyProxy();
}

void THttpScan::setProxyPort(int port)
{
    m_proxyPort = port;
    applyProxy();
}

void THttpScan::setProxyType(TProxyType type)
{
    m_proxyType = type;
    applyProxy();
}

void THttpScan::setProxyUser(const QString &user)
{
    m_proxyUser = user;
    applyProxy();
}

void THttpScan::applyProxy()
{
    // Every proxy setter resends all five fields, so the order they are assigned in does not
    // matter.
    m_dwnld.setProxy(m_proxyType, m_proxyAddress, m_proxyPort, m_proxyUser, m_proxyPassword);
}

void THttpScan::SetTypeFilter(const QString &text)
{
    m_typeFilter = filterLines(text);
}

void THttpScan::SetKeywordsFilter(const QString &text)
{
    m_keywordsFilter = filterLines(text);
}

void THttpScan::SetKeywordsLimiter(const QString &text)
{
    m_keywordsLimiter = filterLines(text);
}

bool THttpScan::Start(const QString &url)
{
    // m_starting rejects a nested Start from a handler of a signal emitted while this start is
    // running.
    if (m_working || m_starting)
        return false;
    if (!url.isEmpty())
        setStartingUrl(url);
    m_starting = true;
    const bool started = startRun();
    m_starting = false;
    return started;
}

void THttpScan::failStart(const QString &message)
{
    // A start that fails leaves no results file behind.
    if (m_results) {
        m_results->cancelWriting();
        m_results.reset();
    }
    if (!m_destroying && !message.isEmpty())
        Q_EMIT OnStartMessage(message);
}

bool THttpScan::startRun()
{
    // A results file is opened only when none is open and FileOfResults is not empty; an empty
    // name means the run writes no file. With the direct-write fallback, QSaveFile writes the
    // target in place when it cannot create its temporary file.
    if (!m_dwnld.isStopping() && !m_results && !m_fileOfResults.isEmpty()) {
        auto file = std::make_unique<QSaveFile>(m_fileOfResults);
        file->setDirectWriteFallback(true);
        if (!file->open(QIODevice::WriteOnly)) {
            failStart(u"unable to create file: "_s + m_fileOfResults);
            return false;
        }
        m_results = std::move(file);
    }
    if (m_startingUrl.isEmpty()) {
        failStart(u"no URL specified"_s);
        return false;
    }
    const TCrackUrl start = crackUrl(m_startingUrl);
    if (!start.valid) {
        failStart(u"Invalid Url : "_s + m_startingUrl);
        return false;
    }
    TUrlObject object;
    // Example: with HttpPort 8080 and a start address whose cracked port is 80, the first download
    // carries portOverride 8080.
    if (start.port == 80 && m_httpPort != 80)
        object.portOverride = m_httpPort;
    if (!m_userName.isEmpty()) {
        object.userName = m_userName;
        object.password = m_password;
    }
    // This is set even when UserName is empty, so credentials from an earlier run do not carry
    // over.
    m_dwnld.setCredentials(m_userName, m_password);
    // findOrInsert returns true when the address was already present. That start fails without a
    // message, but any results file opened above is discarded.
    if (m_visited.findOrInsert(m_startingUrl, 1)) {
        failStart(QString());
        return false;
    }

    HtmlScanSettings settings;
    settings.startingUrl = m_startingUrl;
    settings.allowRedirect = m_allowRedirect;
    settings.linkScan = m_linkScan;
    settings.linkReport = m_linkReport;
    settings.keywordsFilterEnabled = m_keywordsFilterEnabled;
    settings.keywordsFilter = m_keywordsFilter;
    settings.keywordsLimiterEnabled = m_keywordsLimiterEnabled;
    settings.keywordsLimiter = m_keywordsLimiter;
    settings.typeFilterEnabled = m_typeFilterEnabled;
    settings.typeFilter = m_typeFilter;
    m_scanner.setSettings(settings);

    object.fromUrl = m_startingUrl;
    object.startChain = true;
    object.depth = 1;
    object.retryCount = 0;
    object.area = 0;
    object.linkMarker = 32;
    // m_working is set before the first address is queued, so callbacks caused by addUrl already
    // see a running crawl.
    m_working = true;
    m_dwnld.addUrl(m_startingUrl, object);
    return true;
}

bool THttpScan::Stop()
{
    // m_stopping rejects a nested Stop while requestStop runs.
    if (m_stopping || m_dwnld.isStopping() || !m_working)
        return false;
    m_stopping = true;
    m_dwnld.requestStop();
    m_stopping = false;
    return true;
}

void THttpScan::log(const QString &text)
{
    if (m_logsEnabled && !m_destroying)
        Q_EMIT OnLog(text);
}

void THttpScan::writeResultLine(const QString &line)
{
    // Lines go out in code page 1252 with CRLF endings.
    if (!m_results)
        return;
    m_results->write(toCp1252(line));
    m_results->write("\r\n", 2);
}

void THttpScan::closeResultsFile()
{
    if (!m_results)
        return;
    // A failed commit is only logged; the run still ends normally.
    if (!m_results->commit())
        qCWarning(lcSpider) << "results file not written:" << m_results->errorString();
    m_results.reset();
}

void THttpScan::dwnldStats(const TDwnldStats &stats)
{
    if (m_destroying)
        return;
    Q_EMIT OnUpdatedStats(stats.inQueue, stats.downloading, stats.toAnalyze, stats.done, stats.retries, stats.errors);
}

void THttpScan::dwnldWorking(bool working)
{
    if (!m_destroying)
        Q_EMIT OnWorking(working);
}

void THttpScan::dwnldError(const QString &url, quint32 errorCode, const QString &errorMsg, const TUrlObject &object)
{
    if (m_destroying)
        return;
    // These three fields hold data only while OnError is being emitted. Their getters read them
    // inside the handler, and they are cleared right after. An empty linkUrl means the failed
    // address is the one the page wrote.
    m_errorReferrer = object.fromUrl;
    m_errorLinkUrl = object.linkUrl.isEmpty() ? url : object.linkUrl;
    m_errorIsFile = object.kind == TUrlObject::CheckOnly;
    Q_EMIT OnError(url, errorCode, errorMsg);
    m_errorReferrer.clear();
    m_errorLinkUrl.clear();
    m_errorIsFile = false;
}

void THttpScan::dwnldLog(const QString &text)
{
    log(text);
}

void THttpScan::dwnldHttpAuthenticate(
    const QString &hostName, const QString &url, QString &userName, QString &password, int retryCount, bool &cancel)
{
    if (m_destroying) {
        cancel = true;
        return;
    }
    // With no authenticator, the in/out credentials are left as they are, so the downloader sends
    // its own.
    if (!m_httpAuthenticator)
        return;
    const AuthenticationAnswer answer
        = m_httpAuthenticator(AuthenticationRequest { hostName, url, userName, password, retryCount });
    userName = answer.userName;
    password = answer.password;
    cancel = answer.cancel;
}

void THttpScan::dwnldProxyAuthenticate(QString &userName, QString &password, int retryCount, bool &cancel)
{
    if (m_destroying) {
        cancel = true;
        return;
    }
    if (!m_proxyAuthenticator)
        return;
    const AuthenticationAnswer answer
        = m_proxyAuthenticator(AuthenticationRequest { QString(), QString(), userName, password, retryCount });
    userName = answer.userName;
    password = answer.password;
    cancel = answer.cancel;
}

bool THttpScan::followsHopTo(const QString &target, bool startChain)
{
    // The start address's own redirects say where the site lives now ("https://",
    // "www."); elsewhere a hop off the site is followed only by a crawl that follows
    // every link, so no foreign page reaches the owner as one of the site's.
    if (startChain) {
        m_scanner.addSiteAddress(target);
        return true;
    }
    // Outside the start chain, a hop to another site is followed only when LinkScan is
    // scanAllLinks.
    return m_linkScan == scanAllLinks || m_scanner.isSameSite(target);
}

void THttpScan::dwnldRedirect(const QString &url, const QString &target, const TUrlObject &object)
{
    if (m_destroying || !followsHopTo(target, object.startChain))
        return;
    // The copy keeps fromUrl, depth and startChain. linkUrl keeps the first address of the chain,
    // chain collects the visited key of each address passed, and hops counts them. retryCount
    // starts again at 0 for the new address.
    TUrlObject next = object;
    next.linkUrl = object.linkUrl.isEmpty() ? url : object.linkUrl;
    next.chain.append(m_visited.key(url));
    next.hops = object.hops + 1;
    next.retryCount = 0;
    next.linkMarker = 72;
    // A target fetched already (or queued) needs no second visit; the chain ends there
    // unless it comes back to one of its own addresses.
    if (!next.chain.contains(m_visited.key(target)) && m_visited.findOrInsert(target, 1))
        return;
    log(u"redirect to "_s + target + u" from "_s + url);
    m_dwnld.addUrl(target, next);
}

void THttpScan::dwnldPage(const TDownloadedPage &page)
{
    if (m_destroying)
        return;
    // The Last-Modified value is readable through pageLastModified only while OnPageReceived is
    // being emitted.
    m_pageLastModified = page.lastModified;
    Q_EMIT OnPageReceived(page.hostName, page.url, page.head, page.body);
    m_pageLastModified.clear();
    if (m_destroying)
        return;
    const HtmlPageScan scan = m_scanner.scan(page.url, page.rawBody);
    for (const HtmlMetaTag &tag : scan.headTags) {
        Q_EMIT OnMetaTag(page.url, page.object.fromUrl, tag);
        if (m_destroying)
            return;
        // A refresh target stays at the page's depth, so only the hop count ends a chain
        // of pages that each refresh to a new address.
        if (!tag.refreshTarget.isEmpty() && m_allowRedirect && page.object.hops < THttpDwnld::MaxRedirectHops
            && followsHopTo(tag.refreshTarget, page.object.startChain)
            && !m_visited.findOrInsert(tag.refreshTarget, 1)) {
            TUrlObject object;
            object.fromUrl = page.url;
            object.depth = page.object.depth;
            object.linkMarker = 72;
            object.hops = page.object.hops + 1;
            object.startChain = page.object.startChain;
            m_dwnld.addUrl(tag.refreshTarget, object);
        }
    }
    log(u"page received, processing:"_s + page.url);

    const int depth = page.object.depth;
    for (const HtmlScanLink &link : scan.links) {
        if (m_destroying || m_dwnld.isStopping())
            return;
        bool hostNew = false;
        if (link.webLink)
            hostNew = !m_hosts.findOrInsert(link.hostName);
        // A base address is where the page's links start from, not a link a visitor follows:
        // it is reported, but fetched (and so checked) only once a page links to it.
        const bool baseAddress = link.marker == HtmlScanner::BaseHrefMarker;
        // m_visited holds 0 for a file, 1 for a page, and BaseAddressOnly. Trace: the first time
        // an address is met as a base address, it is inserted with 2, reported, then skipped. When
        // a page later links to it, known is 2, so it becomes 0 and is followed without being
        // reported a second time. Any other repeat is skipped.
        quint8 known = 0;
        bool reported = false;
        if (m_visited.findOrInsert(link.urlFound, baseAddress ? BaseAddressOnly : 0, &known)) {
            if (known != BaseAddressOnly || baseAddress)
                continue;
            m_visited.setValue(link.urlFound, 0);
            reported = true;
        }
        LinkDecision decision;
        // A link of an unwanted type gets no decider call and no signal. It still gets a
        // results-file line, built with the default decision.
        if (link.report && !reported) {
            const bool typeWanted
                = !m_typeFilterEnabled || std::binary_search(m_typeFilter.cbegin(), m_typeFilter.cend(), link.typeLink);
            if (typeWanted) {
                if (m_linkDecider) {
                    decision = m_linkDecider(link);
                    if (m_destroying)
                        return;
                }
                Q_EMIT OnLinkFound(link);
                if (m_destroying)
                    return;
            }
            if (m_results) {
                const QString line = HtmlScanner::resultsFileLine(link, decision.writeToFile);
                if (!line.isEmpty())
                    writeResultLine(line);
            }
        }
        if (!decision.followIfHtmlLink || !link.webLink || baseAddress)
            continue;
        // An address that is not a page is marked 0. It is fetched only as a CheckOnly download,
        // and only when CheckFiles is on and the link may be followed.
        if (!link.isPage) {
            m_visited.setValue(link.urlFound, 0);
            if (m_checkFiles && link.follow && !m_dwnld.isStopping()) {
                TUrlObject file;
                file.kind = TUrlObject::CheckOnly;
                file.fromUrl = page.url;
                file.depth = depth + 1;
                file.linkMarker = link.marker;
                m_dwnld.addFoundUrl(link.urlFound, file);
            }
            continue;
        }
        m_visited.setValue(link.urlFound, 1);
        if (!link.follow)
            continue;
        // robots.txt is queued once per host new to m_hosts, whatever the page's depth.
        if (hostNew && m_seekRobotsTxt) {
            TUrlObject robots;
            robots.depth = depth + 1;
            robots.retryCount = m_retries;
            robots.linkMarker = link.marker;
            m_dwnld.addUrl(robotsTxtUrl(link), robots);
        }
        // Example with DepthSearchLevel 3: the start page has depth 1, its links are queued at 2,
        // their links at 3. Links on depth-3 pages are reported and marked but not queued.
        if (depth < m_depthSearchLevel && !m_dwnld.isStopping()) {
            TUrlObject object;
            // The page that holds the link, not the base address it may name.
            object.fromUrl = page.url;
            object.depth = depth + 1;
            object.area = link.countArea;
            object.linkMarker = link.marker;
            m_dwnld.addFoundUrl(link.urlFound, object);
        }
    }
}

void THttpScan::dwnldRunEnded()
{
    // The results file is committed first; after this, a new Start opens a fresh one.
    closeResultsFile();
    m_working = false;
    m_dwnld.clearStopRequest();
    m_dwnld.setNotWorking();
    // Emptied before the event: a handler that starts the next run at once must find
    // fresh lists, not have them wiped after its start URL went in.
    m_visited.clear();
    m_hosts.clear();
    if (!m_destroying)
        Q_EMIT OnWorking(false);
}

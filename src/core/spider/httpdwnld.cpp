/*
 * Downloads queued URLs through a small pool of slots, each fetching one URL at a time, either
 * with the plain HTTP client (plain http, no credentials, no proxy) or with QNetworkAccessManager
 * otherwise. addUrl and addFoundUrl fill the queue and schedule a pass; runPass, always run later
 * from the event loop, resizes the pool, starts idle slots, settles finished ones and reports
 * changed figures to the host. The response callbacks go through responseHead, responseData and
 * responseEnd, and each exchange closes in endExchange, which marks the slot ThreadDone for the
 * next pass. visitSlot then hands the host a page, redirect or error, or processFailed requeues
 * the URL until the retry limit, and the idle timer reports the end of a run once nothing has
 * moved for IdleEndMs.
 */
#include "core/spider/httpdwnld.h"

#include "core/net/pagedecoding.h"
#include "core/spider/urlutil.h"

#include <QAuthenticator>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString serverKey(const QUrl &url)
{
    return url.host().toLower() + u':' + QString::number(url.port(url.scheme() == u"https"_s ? 443 : 80));
}

/// PROXY_DEFAULT: whatever the system is configured with, asked per request.
class SystemProxyFactory final : public QNetworkProxyFactory
{
public:
    // Asked on every request, so a change to the system's proxy configuration takes effect without
    // a restart.
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        return QNetworkProxyFactory::systemProxyForQuery(query);
    }
};

// A 200 is settled before this is asked, so here 201 to 299 and all 5xx answers go back to the
// queue through processFailed; a 204 or a 503 is retried, while a 404 is reported at once.
bool isRetriedStatus(int status)
{
    return (status >= 201 && status <= 299) || (status >= 500 && status <= 599);
}

/// The request head as it goes out: the plain client writes exactly these bytes, and
/// QNetworkAccessManager writes the same order (Host first, then ours, then Connection).
/// Content coding is left out on purpose (identity), so the text does not depend on the
/// decoders a Qt build has.
QByteArray requestHead(const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QByteArray path = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (path.isEmpty())
        path = "/";
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    // An IPv6 literal holds colons and needs brackets in the Host header, e.g. "[::1]".
    if (host.contains(':'))
        host = '[' + host + ']';
    // QUrl::port() is -1 unless the address names a port, so a default port is never written.
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    QByteArray head;
    head.reserve(512);
    head += "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto &header : headers)
        head += header.first + ": " + header.second + "\r\n";
    // The head ends in an empty line; startPlain relies on that when it inserts a Cookie header
    // two bytes before the end.
    head += "Connection: Keep-Alive\r\n\r\n";
    return head;
}

} // namespace

// The first slot exists from the start, so startIdleSlots has a slot even before adjustSlots has
// run.
THttpDwnld::THttpDwnld(THttpDwnldHost *host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    m_slots.push_back(std::make_unique<THttpGet>());
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(IdleEndMs);
    connect(&m_idleTimer, &QTimer::timeout, this, &THttpDwnld::onIdleTimeout);
    connect(&m_nam, &QNetworkAccessManager::authenticationRequired, this, &THttpDwnld::onAuthenticationRequired);
    connect(
        &m_nam, &QNetworkAccessManager::proxyAuthenticationRequired, this, &THttpDwnld::onProxyAuthenticationRequired);
    // QNetworkAccessManager takes ownership of the factory; until setProxy is called the system
    // settings are asked per request.
    m_nam.setProxyFactory(new SystemProxyFactory);
}

THttpDwnld::~THttpDwnld()
{
    // Aborts the replies and plain clients and empties the queues before members are destroyed.
    shutdown();
}

void THttpDwnld::setCredentials(const QString &userName, const QString &password)
{
    m_userName = userName;
    m_password = password;
}

void THttpDwnld::setProxy(
    TProxyType type, const QString &address, int port, const QString &user, const QString &password)
{
    m_proxyUser = user;
    m_proxyPassword = password;
    m_proxyType = type;
    // usePlain caches per host whether the system proxy goes direct, which depends on the proxy
    // mode, so the cache starts over.
    m_directHosts.clear();
    switch (type) {
    case PROXY_DIRECT:
        m_nam.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        break;
    case PROXY_USEPROXY:
        // The port is clamped before narrowing to 16 bits: 70000 becomes 65535 and -1 becomes 0.
        m_nam.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, address, quint16(qBound(0, port, 65535))));
        break;
    case PROXY_DEFAULT:
        m_nam.setProxyFactory(new SystemProxyFactory);
        break;
    }
}

// Queues a URL without regard to the queue limit; the first URL after the downloader stopped
// working starts a new run.
void THttpDwnld::addUrl(const QString &url, const TUrlObject &object)
{
    if (m_stopRequested || m_shutdown)
        return;
    if (!m_working) {
        m_done = 0;
        m_errors = 0;
        m_retries = 0;
        m_proxyAuthAsked = 0;
        // Far above any figure at the start of a run, so the first pass's statistics differ from
        // it and are sent to the host.
        m_lastStats = TDwnldStats { 99999, 99999, 99999, 99999, 99999, 99999 };
        m_queue.clear();
        m_overflow.clear();
        m_host->dwnldStats(TDwnldStats {});
        m_working = true;
        m_host->dwnldWorking(true);
    }
    m_queue.push_back(TQueuedUrl { url, object });
    schedulePass();
}

// Once the queue is full, or earlier found URLs already wait, the URL waits in the overflow list,
// so found URLs keep their order and never overtake one another.
void THttpDwnld::addFoundUrl(const QString &url, const TUrlObject &object)
{
    if (m_stopRequested || m_shutdown)
        return;
    if (!m_overflow.empty() || int(m_queue.size()) >= m_maxQueueSize) {
        m_overflow.push_back(TQueuedUrl { url, object });
        return;
    }
    addUrl(url, object);
}

// Called after every queue pop in startSlot, so the queue is kept full from the overflow list in
// first-in order.
void THttpDwnld::refill()
{
    while (!m_overflow.empty() && int(m_queue.size()) < m_maxQueueSize) {
        m_queue.push_back(std::move(m_overflow.front()));
        m_overflow.pop_front();
    }
}

// Running slots end as failed; processFailed neither requeues nor reports them while stopping, and
// the scheduled pass empties both queues.
void THttpDwnld::requestStop()
{
    if (m_stopRequested)
        return;
    m_stopRequested = true;
    for (auto &slot : m_slots) {
        if (slot->state == THttpGet::Running)
            endExchange(*slot, false);
    }
    schedulePass();
}

// After this, runPass and onIdleTimeout return at once until addUrl starts a new run.
void THttpDwnld::setNotWorking()
{
    m_working = false;
    m_idleTimer.stop();
}

// At most one runPass waits in the event queue; runPass clears the flag as it begins.
void THttpDwnld::schedulePass()
{
    if (m_passPending || m_shutdown)
        return;
    m_passPending = true;
    QMetaObject::invokeMethod(this, &THttpDwnld::runPass, Qt::QueuedConnection);
}

// Replies are disconnected before abort() so the signals abort() emits reach no handler, and
// m_shutdown blocks later passes, URLs and log lines.
void THttpDwnld::shutdown()
{
    m_shutdown = true;
    m_idleTimer.stop();
    for (auto &slot : m_slots) {
        if (slot->reply) {
            QNetworkReply *reply = slot->reply;
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
            slot->reply = nullptr;
        }
        if (slot->timer)
            slot->timer->stop();
        if (slot->plain)
            slot->plain->abort();
    }
    m_queue.clear();
    m_overflow.clear();
}

// Growing takes effect at once (at least one slot). Shrinking waits: each slot beyond the wanted
// count turns Retired when it goes idle, and the list is cut only when all of them are. With four
// slots and two wanted, slots 2 and 3 finish their downloads first, then the list shrinks to two.
void THttpDwnld::adjustSlots()
{
    const int wanted = qMax(1, m_wantedSlots);
    while (int(m_slots.size()) < wanted)
        m_slots.push_back(std::make_unique<THttpGet>());
    if (int(m_slots.size()) == wanted)
        return;
    bool allRetired = true;
    for (int i = wanted; i < int(m_slots.size()); ++i) {
        if (m_slots[i]->state == THttpGet::Idle)
            m_slots[i]->state = THttpGet::Retired;
        if (m_slots[i]->state != THttpGet::Retired)
            allRetired = false;
    }
    if (allRetired)
        m_slots.resize(wanted);
}

// Only the first wanted slots take new work; slots waiting to retire never do.
void THttpDwnld::startIdleSlots()
{
    const int n = qMin(int(m_slots.size()), qMax(1, m_wantedSlots));
    for (int i = 0; i < n && !m_queue.empty(); ++i) {
        if (m_slots[i]->state == THttpGet::Idle)
            startSlot(*m_slots[i]);
    }
}

// A slot counts as busy when its state comes after Idle in THttpGet's state order.
bool THttpDwnld::busy() const
{
    if (!m_queue.empty() || !m_overflow.empty())
        return true;
    for (const auto &slot : m_slots) {
        if (slot->state > THttpGet::Idle)
            return true;
    }
    return false;
}

void THttpDwnld::runPass()
{
    m_passPending = false;
    if (!m_working || m_shutdown)
        return;
    if (m_inPass) {
        // An event handler runs a nested event loop; look again once this pass is over.
        m_passAgain = true;
        return;
    }
    m_inPass = true;
    bool activity = false;
    adjustSlots();
    // While stopping, queued URLs are thrown away instead of started.
    if (m_stopRequested) {
        m_queue.clear();
        m_overflow.clear();
    } else {
        startIdleSlots();
    }
    // Turns every finished slot into a host call or a requeue; activity records whether anything
    // was settled.
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        activity |= visitSlot(*m_slots[i]);
    if (m_stopRequested) {
        m_queue.clear();
        m_overflow.clear();
    } else {
        // Slots freed just now take the next URLs at once instead of a tick later.
        startIdleSlots();
    }

    // Running slots count as downloading and Done slots as waiting for analysis; the host hears
    // the figures only when they changed.
    TDwnldStats stats;
    for (const auto &slot : m_slots) {
        if (slot->state == THttpGet::Running)
            ++stats.downloading;
        else if (slot->state == THttpGet::Done)
            ++stats.toAnalyze;
    }
    stats.inQueue = int(m_queue.size());
    stats.done = m_done;
    stats.retries = m_retries;
    stats.errors = m_errors;
    if (!(stats == m_lastStats)) {
        m_lastStats = stats;
        activity = true;
        if (!m_shutdown)
            m_host->dwnldStats(stats);
    }
    m_inPass = false;
    // A nested call found a pass already running and left this flag; one more pass picks up what
    // it saw.
    if (m_passAgain) {
        m_passAgain = false;
        schedulePass();
    }

    // A host callback during the pass may have ended the run through setNotWorking.
    if (!m_working)
        return;
    // The idle timer stops while there is work; it restarts on any activity, so the run ends
    // IdleEndMs after the last change, and a timer already running without new activity is left
    // alone.
    if (busy()) {
        m_idleTimer.stop();
    } else if (activity || !m_idleTimer.isActive()) {
        m_idleTimer.start();
    }
}

// Checks again before ending the run, because a pass may be waiting or work may have come in after
// the timer started.
void THttpDwnld::onIdleTimeout()
{
    if (!m_working || m_shutdown)
        return;
    if (busy() || m_passPending) {
        schedulePass();
        return;
    }
    m_host->dwnldRunEnded();
}

void THttpDwnld::startSlot(THttpGet &slot)
{
    slot.state = THttpGet::Starting;
    if (m_queue.empty()) {
        slot.state = THttpGet::Idle;
        return;
    }
    TQueuedUrl entry = std::move(m_queue.front());
    m_queue.pop_front();
    refill();

    slot.url = entry.url;
    slot.object = std::move(entry.object);
    // An address crackUrl rejects is dropped without an error or a count: the slot simply goes
    // idle again.
    if (!crackUrl(slot.url).valid) {
        slot.state = THttpGet::Idle;
        return;
    }
    QUrl url(slot.url, QUrl::TolerantMode);
    // The port and credentials of the queue entry go into the URL itself; credentials in the URL
    // make usePlain choose the access manager.
    if (slot.object.portOverride > 0)
        url.setPort(slot.object.portOverride);
    if (!slot.object.userName.isEmpty()) {
        url.setUserName(slot.object.userName);
        url.setPassword(slot.object.password);
    }

    slot.state = THttpGet::Running;
    slot.success = false;
    slot.refused = false;
    slot.credentialsSupplied = false;
    slot.certificateFailed = false;
    slot.bodyWanted = false;
    slot.contentLength = 0;
    slot.total = 0;
    slot.body.clear();
    slot.head.clear();
    slot.contentType.clear();
    // A status left over from the slot's previous download would name the wrong cause.
    slot.status = 0;

    if (!m_stopRequested)
        log(u"HTML: starting download for "_s + slot.url);

    slot.requestUrl = url;
    slot.requestHeaders.clear();
    slot.location.clear();
    slot.redirectTarget.clear();
    slot.lastModified.clear();
    slot.hasCookie = false;
    // The same header list serves both paths and the recorded request head, so both send the same
    // fields.
    slot.requestHeaders.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-cache")));
    if (!slot.object.fromUrl.isEmpty())
        slot.requestHeaders.append(
            qMakePair(QByteArray("Referer"), QUrl(slot.object.fromUrl, QUrl::TolerantMode).toEncoded()));
    slot.requestHeaders.append(qMakePair(QByteArray("User-Agent"), m_agent.toUtf8()));
    slot.requestHeaders.append(qMakePair(QByteArray("Accept-Language"), QByteArray("de-DE,de;q=0.9,en;q=0.8")));
    slot.requestHeaders.append(qMakePair(QByteArray("Accept-Encoding"), QByteArray("identity")));

    // The time-out covers the whole exchange and is at least one second: a setting of 0 gives 1000
    // ms.
    const int timeOutMs = qMax(1, m_timeOutSeconds) * 1000;
    slot.deadline = QDeadlineTimer(timeOutMs);
    // Each slot gets its timer once; its lambda keeps the slot pointer, which stays valid as slots
    // are held by unique_ptr.
    if (!slot.timer) {
        slot.timer = std::make_unique<QTimer>();
        slot.timer->setSingleShot(true);
        THttpGet *raw = &slot;
        connect(slot.timer.get(), &QTimer::timeout, this, [this, raw] { onTimeout(raw); });
    }
    slot.timer->start(timeOutMs);
    slot.inflater.reset();

    if (!url.isValid() || url.host().isEmpty()) {
        // Split, but no connection can be made to it: a failed download like any other.
        endExchange(slot, false);
        return;
    }
    if (usePlain(url))
        startPlain(slot);
    else
        startNam(slot);
}

// Only plain http without credentials can use the plain client: https is never plain, direct mode
// always is, an explicit proxy never is, and in system mode the first request to a host asks the
// system once and caches whether it goes direct until setProxy is called.
bool THttpDwnld::usePlain(const QUrl &url)
{
    if (url.scheme() != u"http"_s || !url.userInfo().isEmpty())
        return false;
    if (m_proxyType == PROXY_DIRECT)
        return true;
    if (m_proxyType == PROXY_USEPROXY)
        return false;
    const QString host = url.host();
    auto it = m_directHosts.constFind(host);
    if (it == m_directHosts.cend()) {
        const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
        const bool direct = proxies.isEmpty() || proxies.constFirst().type() == QNetworkProxy::NoProxy;
        it = m_directHosts.insert(host, direct);
    }
    return *it;
}

void THttpDwnld::startPlain(THttpGet &slot)
{
    slot.viaPlain = true;
    QByteArray head = requestHead(slot.requestUrl, slot.requestHeaders);
    // The plain client shares the access manager's cookie jar, so cookies set on either path go
    // out on both.
    if (QNetworkCookieJar *jar = m_nam.cookieJar()) {
        const QList<QNetworkCookie> cookies = jar->cookiesForUrl(slot.requestUrl);
        if (!cookies.isEmpty()) {
            QByteArray value;
            for (const QNetworkCookie &cookie : cookies) {
                if (!value.isEmpty())
                    value += "; ";
                value += cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
            }
            // head.size() - 2 points at the final empty line, so the Cookie header lands after the
            // other headers and before the blank line.
            head.insert(head.size() - 2, "Cookie: " + value + "\r\n");
        }
    }
    // The head is kept as text for the page record; responseHead clears it for checked files and
    // redirects.
    slot.head = QString::fromLatin1(head);
    if (!slot.plain)
        slot.plain = std::make_unique<TPlainHttp>();
    slot.plain->setReceiveTimeout(m_receiveTimeOutMs);
    THttpGet *raw = &slot;
    TPlainHttp::Callbacks callbacks;
    // Answers arriving after the slot has ended, timed out or been stopped are ignored.
    callbacks.headers = [this, raw](int status, const TPlainHttp::Headers &headers) {
        if (raw->state != THttpGet::Running)
            return;
        raw->location = TPlainHttp::headerValue(headers, "location");
        raw->lastModified = TPlainHttp::headerValue(headers, "last-modified");
        QList<QNetworkCookie> cookies;
        for (const auto &header : headers) {
            if (header.first.compare("set-cookie", Qt::CaseInsensitive) == 0)
                cookies += QNetworkCookie::parseCookies(header.second);
        }
        raw->hasCookie = !cookies.isEmpty();
        // Cookies are stored under the request address, as the access manager would do.
        if (raw->hasCookie && m_nam.cookieJar())
            m_nam.cookieJar()->setCookiesFromUrl(cookies, raw->requestUrl);
        raw->status = status;
        bool lengthOk = false;
        // A missing or unreadable length counts as 0, which only means no buffer is reserved.
        const qint64 length = TPlainHttp::headerValue(headers, "content-length").toLongLong(&lengthOk);
        responseHead(*raw,
            status,
            TPlainHttp::headerValue(headers, "content-type"),
            TPlainHttp::headerValue(headers, "content-encoding"),
            lengthOk ? length : 0);
    };
    callbacks.data = [this, raw](const QByteArray &data) {
        if (raw->state == THttpGet::Running && raw->bodyWanted)
            responseData(*raw, data);
    };
    // Every plain-client callback returns early once the slot has left Running.
    callbacks.finished = [this, raw](bool complete) {
        if (raw->state != THttpGet::Running)
            return;
        // A challenge restarts the same slot through the access manager with the status reset; the
        // slot stays Running and its deadline and timer carry on.
        if (complete && (raw->status == 401 || raw->status == 407)) {
            // Credentials are the access manager's job (Basic, Digest, NTLM).
            raw->status = 0;
            startNam(*raw);
            return;
        }
        // Only a complete answer with a status counts as an answer; anything else fails the
        // exchange.
        responseEnd(*raw, complete && raw->status > 0, raw->status);
    };
    // Port 80 is the default, since usePlain admits only plain http.
    slot.plain->get(slot.requestUrl.host(), quint16(slot.requestUrl.port(80)), head, std::move(callbacks));
}

void THttpDwnld::startNam(THttpGet &slot)
{
    slot.viaPlain = false;
    // Credentials in the address would go out on the kept connection unasked: such a
    // request fails as it did when the certificate error came with it.
    if (!slot.requestUrl.userInfo().isEmpty() && m_brokenCertificateServers.contains(serverKey(slot.requestUrl))) {
        endExchange(slot, false);
        return;
    }
    // Redirects come back as 3xx so responseEnd can hand them to the host; caching is off and
    // HTTP/2 is not used, so the request matches the recorded head.
    QNetworkRequest request(slot.requestUrl);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The transfer time-out ends a reply that stays silent this long, independently of the
    // whole-exchange deadline.
    if (m_receiveTimeOutMs > 0)
        request.setTransferTimeout(m_receiveTimeOutMs);
    for (const auto &header : std::as_const(slot.requestHeaders))
        request.setRawHeader(header.first, header.second);
    slot.head = QString::fromLatin1(requestHead(slot.requestUrl, slot.requestHeaders));

    QNetworkReply *reply = m_nam.get(request);
    slot.reply = reply;
    // The handlers look the slot up by reply each time, so signals from a reply its slot has given
    // up are ignored.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { onNamMetaData(reply); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        THttpGet *reading = slotFor(reply);
        if (reading && reading->bodyWanted)
            responseData(*reading, reply->readAll());
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onNamFinished(reply); });
    connect(reply, &QNetworkReply::sslErrors, this, [this, reply](const QList<QSslError> &errors) {
        onSslErrors(reply, errors);
    });
}

// A reply belongs to a slot only while that slot is Running, which screens out late signals.
THttpGet *THttpDwnld::slotFor(QNetworkReply *reply)
{
    for (auto &slot : m_slots) {
        if (slot->reply == reply && slot->state == THttpGet::Running)
            return slot.get();
    }
    return nullptr;
}

// The head is handled as soon as a status is known; without a status the call waits for later
// metadata or for finished.
void THttpDwnld::onNamMetaData(QNetworkReply *reply)
{
    THttpGet *slot = slotFor(reply);
    if (!slot)
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    responseHead(*slot,
        status.toInt(),
        reply->rawHeader("Content-Type"),
        reply->rawHeader("Content-Encoding"),
        reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
}

void THttpDwnld::responseHead(
    THttpGet &slot, int status, const QByteArray &contentType, const QByteArray &contentEncoding, qint64 contentLength)
{
    // Redirects, challenges, answers below 200 and repeated heads once the body is wanted are
    // settled in responseEnd instead.
    if (WebRules::isRedirectStatus(status) || status == 401 || status == 407 || status < 200 || slot.bodyWanted)
        return;
    slot.status = status;
    // Checked files end here as a success with only their status.
    if (slot.object.kind == TUrlObject::CheckOnly) {
        // The status is all a checked file has to tell; its body is never read.
        slot.head.clear();
        endExchange(slot, true);
        return;
    }
    slot.contentType = contentType;
    // Only HTML is read; anything else is dropped without a trace. An error answer is
    // read whatever its type, so a missing page is reported even when the server's error
    // page is plain text or has no type at all.
    if (status == 200 && !contentType.toLower().contains("text/html")) {
        slot.refused = true;
        endExchange(slot, false);
        return;
    }
    slot.contentLength = contentLength;
    const TContentCoding coding = contentCodingOf(contentEncoding);
    if (coding == TContentCoding::Unsupported) {
        // A coding we cannot read would come back the same on every try: one error, no
        // retries, rather than a page of noise whose links are lost without a word.
        slot.object.retryCount = qMax(slot.object.retryCount, m_retryLimit);
        endExchange(slot, false);
        return;
    }
    if (coding != TContentCoding::Identity)
        slot.inflater = std::make_unique<TBodyInflater>(coding);
    slot.bodyWanted = true;
    // The reservation is capped at MaxBodyBytes, so a huge announced length cannot reserve more.
    if (contentLength > 0)
        slot.body.reserve(qsizetype(qMin(contentLength, MaxBodyBytes)));
    log(u"html head complete ("_s + QString::number(status) + u"):"_s + slot.url);
}

// Data for a slot that has already ended is dropped.
void THttpDwnld::responseData(THttpGet &slot, const QByteArray &chunk)
{
    if (slot.state != THttpGet::Running)
        return;
    // The whole-exchange deadline is checked on every chunk as well as by the slot's timer.
    if (slot.deadline.hasExpired()) {
        endAtDeadline(slot);
        return;
    }
    // Counts bytes as received, before any decoding.
    slot.total += chunk.size();
    bool room = true;
    if (slot.inflater) {
        // One byte more than fits tells that the decoded page reaches the cap.
        m_inflated.truncate(0);
        if (!slot.inflater->feed(chunk, &m_inflated, qsizetype(MaxBodyBytes - slot.body.size()) + 1)) {
            endExchange(slot, false);
            return;
        }
        room = keepBody(slot, m_inflated);
    } else {
        room = keepBody(slot, chunk);
    }
    // The bytes received count too: a body of zero bytes or of empty compressed blocks
    // keeps nothing but must end as well.
    if (!room || slot.total >= MaxBodyBytes)
        endExchange(slot, slot.total > 0);
}

// Returns false once the body reaches MaxBodyBytes, keeping exactly the cap: with 10 bytes of
// room, 12 incoming bytes keep 10 and return false, and exactly 10 also return false.
bool THttpDwnld::keepBody(THttpGet &slot, QByteArrayView data)
{
    // The body is text; zero bytes from binary content are dropped.
    if (data.contains('\0')) {
        // The copy holds no zero bytes, so the recursive call appends it directly.
        QByteArray text = data.toByteArray();
        text.replace('\0', QByteArray());
        return keepBody(slot, text);
    }
    const qint64 room = MaxBodyBytes - slot.body.size();
    if (data.size() >= room) {
        slot.body.append(data.first(qsizetype(room)));
        return false;
    }
    slot.body.append(data);
    return true;
}

// A reply no running slot owns is only deleted.
void THttpDwnld::onNamFinished(QNetworkReply *reply)
{
    THttpGet *slot = slotFor(reply);
    if (!slot) {
        reply->deleteLater();
        return;
    }
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A transfer that broke off (time-out, silence, reset) after its head came is a failed
    // download, not a short page; proxy authentication is the status' business.
    const QNetworkReply::NetworkError error = reply->error();
    // These are QNetworkReply's network and proxy-connection errors; content and protocol errors
    // such as 404 keep their status and are judged by it.
    const bool transferBroken
        = error > QNetworkReply::NoError && error < QNetworkReply::ProxyAuthenticationRequiredError;
    if (statusAttr.isValid() && !transferBroken) {
        const int status = statusAttr.toInt();
        slot->location = reply->rawHeader("Location");
        slot->lastModified = reply->rawHeader("Last-Modified");
        slot->hasCookie = reply->hasRawHeader("Set-Cookie");
        // No head was handled yet because no metadata carried a status; it is handled now.
        if (!slot->bodyWanted) {
            responseHead(*slot,
                status,
                reply->rawHeader("Content-Type"),
                reply->rawHeader("Content-Encoding"),
                reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
            // responseHead may already have ended the exchange, for a checked file or a refused
            // type.
            if (slot->state != THttpGet::Running)
                return;
        }
        // Reads whatever the readyRead handler has not taken yet.
        if (slot->bodyWanted)
            responseData(*slot, reply->readAll());
        if (slot->state != THttpGet::Running)
            return;
        responseEnd(*slot, true, status);
        return;
    }
    // No status, or a broken transfer: a failed download that processFailed may retry.
    responseEnd(*slot, false, 0);
}

// Settles an exchange once its answer is complete; a stop or a missing status fails it.
void THttpDwnld::responseEnd(THttpGet &slot, bool statusValid, int status)
{
    if (slot.state != THttpGet::Running)
        return;
    if (!statusValid || m_stopRequested) {
        endExchange(slot, false);
        return;
    }
    slot.status = status;
    // A second challenge after credentials were supplied means they were refused: failed, not
    // reported as a page.
    if (slot.credentialsSupplied && (status == 401 || status == 407)) {
        endExchange(slot, false);
        return;
    }
    if (WebRules::isRedirectStatus(status)) {
        // 301, 302, 303, 307 and 308 alike: the chain goes on to the location, counted
        // against the hop limit, without using up the retries meant for failures. A
        // cookie the answer sets is in the jar already and goes along. A redirect with
        // no usable location, or one hop too many, is reported like any status that is
        // not followed, under the address that answered last.
        QByteArray location = slot.location.trimmed();
        // Only the text up to the first space is used: a location "/next page" leads to "/next".
        const qsizetype space = location.indexOf(' ');
        if (space >= 0)
            location.truncate(space);
        // A hop at the limit keeps no target, so visitSlot reports the 3xx as an error.
        if (!location.isEmpty() && slot.object.hops < MaxRedirectHops) {
            const QString resolved = combineUrl(slot.url, QString::fromUtf8(location));
            const TCrackUrl target = crackUrl(resolved);
            if (target.valid && (target.scheme == u"http"_s || target.scheme == u"https"_s))
                slot.redirectTarget = resolved;
        }
        slot.head.clear();
        slot.body.clear();
        endExchange(slot, true);
        return;
    }
    if (status == 401 || status == 407) {
        // The authentication prompt was declined: report the status like any other.
        slot.head.clear();
        slot.body.clear();
        endExchange(slot, true);
        return;
    }
    // A compressed body that decodes to nothing was cut off or is not what it claims.
    endExchange(slot, slot.inflater ? !slot.body.isEmpty() : slot.total > 0);
}

// A timer firing for a slot that has already ended does nothing.
void THttpDwnld::onTimeout(THttpGet *slot)
{
    if (slot->state == THttpGet::Running)
        endAtDeadline(*slot);
}

void THttpDwnld::endAtDeadline(THttpGet &slot)
{
    // A server still sending its page when the whole time is up (one that trickles) would
    // be as slow on every retry: it is given up at once instead of holding a slot for the
    // time again per retry. A server that never answered is retried as before.
    if (slot.bodyWanted && slot.total > 0)
        slot.object.retryCount = qMax(slot.object.retryCount, m_retryLimit);
    endExchange(slot, false);
}

// The server is recorded as broken either way; a request with credentials leaves the errors
// standing, so its reply fails.
void THttpDwnld::onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    Q_UNUSED(errors)
    THttpGet *slot = slotFor(reply);
    if (!slot)
        return;
    // Public pages may be read over a broken certificate, but nothing secret may travel
    // over such a connection: a request carrying credentials fails instead.
    m_brokenCertificateServers.insert(serverKey(reply->url()));
    if (!reply->url().userInfo().isEmpty())
        return;
    slot->certificateFailed = true;
    reply->ignoreSslErrors();
}

// The host is asked at most once per exchange and never for a server with a broken certificate; a
// declined prompt lets the 401 through to responseEnd.
void THttpDwnld::onAuthenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator)
{
    THttpGet *slot = slotFor(reply);
    if (!slot || m_stopRequested || m_shutdown)
        return;
    if (slot->certificateFailed || slot->credentialsSupplied
        || m_brokenCertificateServers.contains(serverKey(reply->url())))
        return;
    QString user = m_userName;
    QString password = m_password;
    bool cancel = false;
    m_host->dwnldHttpAuthenticate(
        crackUrl(slot->url).hostName, slot->url, user, password, slot->object.retryCount, cancel);
    // The host's prompt can run a nested event loop, during which the slot may have ended or moved
    // on to another reply.
    if (cancel || slotFor(reply) != slot)
        return;
    // Marks the exchange so a second challenge is not answered and responseEnd fails it.
    slot->credentialsSupplied = true;
    authenticator->setUser(user);
    authenticator->setPassword(password);
}

// The proxy prompt comes up once per run: the counter counts cancelled prompts too and is reset
// only when addUrl starts a new run.
void THttpDwnld::onProxyAuthenticationRequired(const QNetworkProxy &proxy, QAuthenticator *authenticator)
{
    Q_UNUSED(proxy)
    if (m_stopRequested || m_shutdown || m_proxyAuthAsked > 0)
        return;
    QString user = m_proxyUser;
    QString password = m_proxyPassword;
    bool cancel = false;
    m_host->dwnldProxyAuthenticate(user, password, m_proxyAuthAsked, cancel);
    ++m_proxyAuthAsked;
    if (cancel)
        return;
    authenticator->setUser(user);
    authenticator->setPassword(password);
}

// Only a Running slot can end, so double endings from several signals are harmless; the scheduled
// pass settles the result in visitSlot.
void THttpDwnld::endExchange(THttpGet &slot, bool success)
{
    if (slot.state != THttpGet::Running)
        return;
    slot.success = success;
    slot.state = THttpGet::ThreadDone;
    releaseReply(slot);
    schedulePass();
}

// The plain client is aborted only when this exchange used it and it is still working.
void THttpDwnld::releaseReply(THttpGet &slot)
{
    if (slot.timer)
        slot.timer->stop();
    slot.inflater.reset();
    if (slot.viaPlain && slot.plain && slot.plain->isBusy())
        slot.plain->abort();
    if (QNetworkReply *reply = slot.reply) {
        slot.reply = nullptr;
        reply->disconnect(this);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
}

// Settles one slot and returns whether it did anything: ThreadDone becomes Done on success, a
// refused slot goes idle without report, and any other failure goes to processFailed.
bool THttpDwnld::visitSlot(THttpGet &slot)
{
    switch (slot.state) {
    case THttpGet::Retired:
    case THttpGet::Idle:
    case THttpGet::Starting:
    case THttpGet::Running:
        return false;
    case THttpGet::ThreadDone:
        if (!m_stopRequested)
            log(u"HTML: thread done: "_s + slot.url);
        if (slot.success) {
            slot.state = THttpGet::Done;
        } else if (slot.refused) {
            slot.state = THttpGet::Idle;
            slot.body.clear();
            return true;
        } else {
            slot.state = THttpGet::Failed;
            processFailed(slot);
            return true;
        }
        [[fallthrough]];
    case THttpGet::Done: {
        slot.state = THttpGet::Idle;
        const int status = slot.status;
        // The host decides whether to queue the target; a followed redirect counts neither as done
        // nor as error.
        if (!slot.redirectTarget.isEmpty()) {
            const QString target = std::exchange(slot.redirectTarget, QString());
            if (!m_stopRequested)
                m_host->dwnldRedirect(slot.url, target, slot.object);
        } else if (slot.object.kind == TUrlObject::CheckOnly && status >= 200 && status <= 299) {
            // The file is there; nothing more to report.
        } else if (status == 200) {
            // Counted as done even while stopping, though the host receives nothing then.
            ++m_done;
            if (!m_stopRequested) {
                TDownloadedPage page;
                page.url = slot.url;
                page.hostName = crackUrl(slot.url).hostName;
                page.head = std::move(slot.head);
                // The decoded text and the raw bytes both go to the host; the slot's body is left
                // empty after the move.
                page.body = decodePageBody(slot.body, slot.contentType);
                page.rawBody = std::move(slot.body);
                page.object = slot.object;
                page.lastModified = std::move(slot.lastModified);
                slot.body = QByteArray();
                slot.head.clear();
                m_host->dwnldPage(page);
            }
        } else if (isRetriedStatus(status)) {
            slot.state = THttpGet::Failed;
            processFailed(slot);
        } else if (!m_stopRequested) {
            ++m_errors;
            m_host->dwnldError(slot.url, quint32(status), u"ERROR"_s, slot.object);
        }
        slot.body = QByteArray();
        return true;
    }
    case THttpGet::Failed:
        processFailed(slot);
        return true;
    }
    return false;
}

// Requeues at the back with one more retry until the limit; after that the host gets one error
// with the last status, which is 0 when no answer came.
void THttpDwnld::processFailed(THttpGet &slot)
{
    slot.state = THttpGet::Idle;
    slot.body = QByteArray();
    if (slot.object.retryCount < m_retryLimit && !m_stopRequested) {
        TUrlObject object = slot.object;
        ++object.retryCount;
        ++m_retries;
        m_queue.push_back(TQueuedUrl { slot.url, object });
        return;
    }
    if (m_stopRequested)
        return;
    ++m_errors;
    m_host->dwnldError(slot.url, quint32(slot.status), QString(), slot.object);
    log(u"HTML: GetHttp_Error "_s + slot.url);
}

// Nothing is logged after shutdown, and while stopping the "HTML: " progress lines are dropped.
void THttpDwnld::log(const QString &text)
{
    if (m_shutdown)
        return;
    if (m_stopRequested && text.startsWith(u"HTML: "_s))
        return;
    m_host->dwnldLog(text);
}

/*
 * Runs one HTTP request through a QNetworkAccessManager and reports it once as a FetchResult
 * through finished. The constructor queues the start. send() issues each request and wires the
 * reply's signals. onHead() reads the status and either follows a redirect by hand or checks the
 * announced length. onData() appends the body under the size limit. onFinished() classifies the
 * outcome. fail() and finish() end the job, and m_done makes every later signal a no-op. The job
 * deletes itself with deleteLater, and fetchBlocking() wraps it in a local event loop with an
 * optional cancel flag.
 */
#include "core/net/fetchjob.h"

#include "core/net/pagedecoding.h"
#include "core/net/webrules.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcFetchJob, "quorbit.net.fetch")

namespace {

// What Qt's HTTP thread may hold for us before it stops reading the socket: a fast server
// cannot run ahead of the limit check by more than this.
constexpr qint64 ReadBufferBytes = 1024 * 1024;

// Accepts only valid addresses with a non-empty host and an http or https scheme in any letter
// case; both the first request and every redirect target must pass.
bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http"_s || scheme == u"https"_s);
}

// Qt reports an answer with an error status as an error of its own; those codes are answers.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    // Qt raises its content errors (201–299) and server-side errors (401–499) for 4xx and 5xx
    // statuses, so these mean a real answer came.
    const int code = int(error);
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

// Only refused connections, unknown hosts and Qt's own timeouts get a result of their own; every
// other transport failure becomes Network.
FetchResult::Error transportError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return FetchResult::Error::Refused;
    case QNetworkReply::HostNotFoundError:
        return FetchResult::Error::HostNotFound;
    case QNetworkReply::TimeoutError:
        return FetchResult::Error::TimeoutSilence;
    default:
        return FetchResult::Error::Network;
    }
}

} // namespace

// The caller connects finished itself; parent owns the job if it has not deleted itself yet.
FetchJob *FetchJob::start(
    QNetworkAccessManager *manager, const FetchRequest &request, const FetchPolicy &policy, QObject *parent)
{
    return new FetchJob(manager, request, policy, parent);
}

FetchJob *FetchJob::start(QNetworkAccessManager *manager,
    const FetchRequest &request,
    const FetchPolicy &policy,
    QObject *context,
    Handler done)
{
    // The context is both the parent and the handler's receiver, so deleting the context deletes
    // the job and drops the handler with it.
    FetchJob *job = new FetchJob(manager, request, policy, context);
    connect(job, &FetchJob::finished, context, std::move(done));
    return job;
}

FetchJob::FetchJob(
    QNetworkAccessManager *manager, const FetchRequest &request, const FetchPolicy &policy, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_request(request)
    , m_policy(policy)
{
    m_result.requestedUrl = request.url;
    m_silence.setSingleShot(true);
    m_deadline.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, [this] { fail(FetchResult::Error::TimeoutSilence); });
    connect(&m_deadline, &QTimer::timeout, this, [this] { fail(FetchResult::Error::TimeoutTotal); });
    // The start is queued so callers can connect finished and bytesReceived before anything is
    // reported, even an invalid address.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A cancel() before the queued start ran leaves m_done set, so nothing is sent.
            if (m_done)
                return;
            if (!isWebUrl(m_request.url)) {
                // Set so that finalUrl and the reason name the refused address.
                m_current = m_request.url;
                finish(FetchResult::Error::InvalidAddress);
                return;
            }
            // The deadline is started once and spans all redirect hops, while the silence timer
            // restarts on every hop.
            m_deadline.start(m_policy.deadlineMs);
            send(m_request.url);
        },
        Qt::QueuedConnection);
}

FetchJob::~FetchJob()
{
    // Disconnects a live reply so its signals cannot reach a destroyed job.
    dropReply();
}

// Ends the job without emitting finished, so a caller waiting for a result gets none.
void FetchJob::cancel()
{
    if (m_done)
        return;
    m_done = true;
    m_silence.stop();
    m_deadline.stop();
    dropReply();
    deleteLater();
}

void FetchJob::dropReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    // Disconnecting also removes the destroyed handler, so deleting a dropped reply does not end
    // the job as a Network error.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void FetchJob::send(const QUrl &url)
{
    // With no manager there is nothing to send on, so the job ends at once.
    if (!m_manager) {
        finish(FetchResult::Error::Network);
        return;
    }
    m_current = url;
    // Every address sent in this job is recorded by its normalized key; followRedirect() uses the
    // set to detect loops.
    m_visited.insert(WebRules::addressKey(url.toString(QUrl::FullyEncoded)));
    QNetworkRequest request(url);
    // Manual redirects let each hop reach onHead() and followRedirect(). The cache attributes make
    // every fetch go to the network and store nothing.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The decoded body is counted against the limit, so a small bomb cannot grow past it;
    // Qt's own ratio check would only turn that into a vaguer error.
    request.setDecompressedSafetyCheckThreshold(-1);
    if (!m_request.userAgent.isEmpty())
        request.setRawHeader("User-Agent", m_request.userAgent);
    for (const auto &[name, value] : std::as_const(m_request.headers))
        request.setRawHeader(name, value);

    switch (m_request.method) {
    case FetchRequest::Method::Get:
        m_reply = m_manager->get(request);
        break;
    case FetchRequest::Method::Head:
        m_reply = m_manager->head(request);
        break;
    case FetchRequest::Method::Post:
        if (!m_request.contentType.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, m_request.contentType);
        m_reply = m_manager->post(request, m_request.body);
        break;
    }
    m_reply->setReadBufferSize(ReadBufferBytes);
    connect(m_reply.data(), &QNetworkReply::metaDataChanged, this, &FetchJob::onHead);
    connect(m_reply.data(), &QNetworkReply::readyRead, this, &FetchJob::onData);
    connect(m_reply.data(), &QNetworkReply::finished, this, &FetchJob::onFinished);
    // The manager went away and took the reply with it: the fetch cannot go on.
    connect(m_reply.data(), &QObject::destroyed, this, [this] {
        if (!m_done)
            finish(FetchResult::Error::Network);
    });
    connect(m_reply.data(), &QNetworkReply::uploadProgress, this, [this] { m_silence.start(); });
    // With a connect limit, silence is measured against connectMs until requestSent switches it to
    // silenceMs. uploadProgress calls start() without an argument, which reuses whichever interval
    // is current.
    if (m_policy.connectMs > 0) {
        connect(m_reply.data(), &QNetworkReply::requestSent, this, [this] { m_silence.start(m_policy.silenceMs); });
        m_silence.start(m_policy.connectMs);
    } else {
        m_silence.start(m_policy.silenceMs);
    }
}

void FetchJob::onHead()
{
    if (m_done || !m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // metaDataChanged can fire before a status is known; only a positive status counts as an
    // arrived head.
    if (status <= 0)
        return;
    m_silence.start(m_policy.silenceMs);
    m_result.status = status;
    m_result.contentType = m_reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // A true return means followRedirect() took over, either sending the next hop or failing.
    if (followRedirect(status))
        return;
    // headOnly ends the job at the head even for GET, and the body is never read.
    if (m_policy.headOnly) {
        m_result.finalUrl = m_current;
        dropReply();
        finish(FetchResult::Error::None);
        return;
    }
    // A length announced beyond the limit is refused before a byte of it is read.
    bool known = false;
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    // Skipped for HEAD, whose Content-Length describes a body that never comes.
    if (m_request.method != FetchRequest::Method::Head && known && announced > m_policy.maxBodyBytes)
        fail(FetchResult::Error::TooLarge);
}

bool FetchJob::followRedirect(int status)
{
    // Unless redirects are followed and the status is a redirect, the 3xx answer is treated as
    // final.
    if (m_policy.redirects != FetchPolicy::Redirects::Follow || !WebRules::isRedirectStatus(status))
        return false;
    const QByteArray location = m_reply->rawHeader("Location").trimmed();
    // Every redirecting hop is recorded, including the one that then fails.
    m_result.chain.append({ m_current, status });
    // Location is resolved against the current address; a missing one gives an empty QUrl, which
    // ends as BadRedirect.
    const QUrl next = location.isEmpty() ? QUrl() : m_current.resolved(QUrl::fromEncoded(location));
    if (!isWebUrl(next)) {
        fail(FetchResult::Error::BadRedirect);
        return true;
    }
    // With maxHops 5, the sixth redirect makes the chain size 6 > 5, so five hops are followed at
    // most.
    if (m_result.chain.size() > m_policy.maxHops) {
        fail(FetchResult::Error::TooManyRedirects);
        return true;
    }
    if (m_visited.contains(WebRules::addressKey(next.toString(QUrl::FullyEncoded)))) {
        fail(FetchResult::Error::RedirectLoop);
        return true;
    }
    // As browsers do: 303 always, and 301/302 after a POST, go on without the body.
    if (m_request.method != FetchRequest::Method::Head
        && (status == 303 || ((status == 301 || status == 302) && m_request.method == FetchRequest::Method::Post))) {
        m_request.method = FetchRequest::Method::Get;
        m_request.body.clear();
        m_request.contentType.clear();
    }
    dropReply();
    // Cleared so the next hop's head is read afresh; onFinished() relies on status 0 to see that a
    // head was not handled yet.
    m_result.status = 0;
    m_result.contentType.clear();
    send(next);
    return true;
}

void FetchJob::onData()
{
    if (m_done || !m_reply)
        return;
    m_silence.start(m_policy.silenceMs);
    const qint64 before = m_result.body.size();
    while (m_reply && m_reply->bytesAvailable() > 0) {
        const qint64 room = m_policy.maxBodyBytes - m_result.body.size();
        // Reading one byte beyond the room detects the overflow. Example: with a limit of 100, a
        // body of 90 and 50 bytes waiting, take is 11; the body reaches 101, is cut to 100, and
        // the job fails with TooLarge.
        qint64 take = qMin(m_reply->bytesAvailable(), room + 1);
        // A block size splits reading into blocks with progress after each one; without it,
        // progress is emitted once per call and only if bytes arrived.
        if (m_policy.readBlockBytes > 0)
            take = qMin<qint64>(take, m_policy.readBlockBytes);
        const QByteArray chunk = m_reply->read(take);
        if (chunk.isEmpty())
            break;
        m_result.body += chunk;
        if (m_result.body.size() > m_policy.maxBodyBytes) {
            m_result.body.truncate(m_policy.maxBodyBytes);
            fail(FetchResult::Error::TooLarge);
            return;
        }
        if (m_policy.readBlockBytes > 0)
            Q_EMIT bytesReceived(m_result.body.size());
    }
    if (m_policy.readBlockBytes <= 0 && m_result.body.size() != before)
        Q_EMIT bytesReceived(m_result.body.size());
}

void FetchJob::onFinished()
{
    if (m_done || !m_reply)
        return;
    // Drains the last buffered bytes before the outcome is judged; this may already fail with
    // TooLarge.
    onData();
    if (m_done)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status > 0 && m_result.status == 0) {
        // The head came with the end (a short answer): the same checks as on its own.
        onHead();
        // After a redirect, m_reply is the new, running reply, and that reply's own finished
        // signal ends the job.
        if (m_done || !m_reply || m_reply->isRunning())
            return;
    }
    const QNetworkReply::NetworkError error = m_reply->error();
    m_result.detail = error == QNetworkReply::NoError ? QString() : m_reply->errorString();
    m_result.finalUrl = m_current;
    dropReply();
    // No status means no HTTP answer arrived, so the error is a transport one.
    if (status <= 0) {
        finish(transportError(error));
        return;
    }
    if (error != QNetworkReply::NoError && !isHttpStatusError(error)) {
        // The answer broke off part-way: what arrived is kept, but it is no answer.
        finish(transportError(error));
        return;
    }
    // Under Status2xx a non-2xx answer ends as HttpError with its body kept; otherwise any status
    // counts as success.
    if (m_policy.success == FetchPolicy::Success::Status2xx && (status < 200 || status > 299)) {
        finish(FetchResult::Error::HttpError);
        return;
    }
    finish(FetchResult::Error::None);
}

void FetchJob::fail(FetchResult::Error error)
{
    if (m_done)
        return;
    // Reads what is already buffered so an early end keeps it; TooLarge skips this because the
    // body is already at or past the limit.
    if (m_reply && error != FetchResult::Error::TooLarge)
        onData();
    if (m_done)
        return;
    // The reply's error text is taken before dropReply() discards the reply.
    if (m_reply)
        m_result.detail = m_reply->errorString();
    m_result.finalUrl = m_current;
    dropReply();
    finish(error);
}

void FetchJob::finish(FetchResult::Error error)
{
    if (m_done)
        return;
    m_done = true;
    m_silence.stop();
    m_deadline.stop();
    if (m_result.finalUrl.isEmpty())
        m_result.finalUrl = m_current;
    m_result.error = error;
    // A silence while connecting is measured by the connect limit, and the reason names it.
    FetchPolicy said = m_policy;
    said.silenceMs = m_silence.interval();
    m_result.reason = fetchReason(error, m_current, said, m_result.status);
    // Decoding runs once, with the content type of the last hop.
    if (m_policy.decodeText && !m_result.body.isEmpty())
        m_result.text = decodePageBody(m_result.body, m_result.contentType);
    if (error != FetchResult::Error::None)
        qCDebug(lcFetchJob) << m_policy.purpose << fetchErrorName(error) << m_current.host() << m_result.status
                            << m_result.detail;
    // deleteLater() before the emit keeps the job valid for receivers during the signal; it is
    // deleted when control returns to an event loop.
    deleteLater();
    Q_EMIT finished(m_result);
}

FetchResult fetchBlocking(QNetworkAccessManager *manager,
    const FetchRequest &request,
    const FetchPolicy &policy,
    const std::atomic_bool *cancel,
    const std::function<void(qint64)> &progress)
{
    QEventLoop loop;
    FetchResult result;
    bool done = false;
    // The QPointer becomes null if the job is deleted while the loop runs, so the cancel poll and
    // the final delete never touch a freed job.
    QPointer<FetchJob> job = FetchJob::start(manager, request, policy);
    QObject::connect(job, &FetchJob::finished, &loop, [&](const FetchResult &r) {
        result = r;
        done = true;
        loop.quit();
    });
    if (progress)
        QObject::connect(job, &FetchJob::bytesReceived, &loop, progress);
    QTimer poll;
    if (cancel) {
        // The flag is polled every 100 ms, so a cancel is noticed within about that time.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!cancel->load() || done)
                return;
            // What arrived so far is kept, as with every fetch that ends early.
            if (job) {
                // Copied before cancel(), since cancel() emits no finished signal and deletes the
                // job later.
                result = job->result();
                job->cancel();
            }
            result.requestedUrl = request.url;
            if (result.finalUrl.isEmpty())
                result.finalUrl = request.url;
            result.error = FetchResult::Error::Cancelled;
            // Built without a status, since a cancelled fetch reports none.
            result.reason = fetchReason(result.error, request.url, policy);
            done = true;
            loop.quit();
        });
        poll.start(100);
    }
    if (!done)
        loop.exec();
    // A worker thread may never run its event loop again: the job goes now, not later.
    delete job.data();
    return result;
}

#include "submissionfetch.h"

#include "core/text/codepage.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcFetch, "quorbit.submission.fetch")

namespace {

constexpr qint64 BlockSize = 1025;

// The system's proxy for the engines, but never for the machine itself: a proxy cannot
// reach our own loopback services.
class SystemProxyUnlessLoopback final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        const QHostAddress address(host);
        if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0 || (!address.isNull() && address.isLoopback()))
            return { QNetworkProxy(QNetworkProxy::NoProxy) };
        return systemProxyForQuery(query);
    }
};

struct Outcome
{
    QByteArray body;
    /// An HTTP response (status line and headers) arrived.
    bool answered = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// Runs one request to its end in the calling thread, reading the body in blocks.
// A positive readTimeoutMs bounds the silence from the moment the request is sent.
Outcome runRequest(QNetworkAccessManager &manager,
    const QNetworkRequest &request,
    const QByteArray *postBody,
    const SubmissionFetchOptions &options,
    FetchProgress *progress,
    int readTimeoutMs = 0)
{
    Outcome outcome;
    QNetworkReply *reply = postBody ? manager.post(request, *postBody) : manager.get(request);
    QEventLoop loop;
    bool capped = false;

    QTimer readTimer;
    readTimer.setSingleShot(true);
    if (readTimeoutMs > 0) {
        QObject::connect(&readTimer, &QTimer::timeout, reply, &QNetworkReply::abort);
        const auto restart = [&readTimer, readTimeoutMs] { readTimer.start(readTimeoutMs); };
        QObject::connect(reply, &QNetworkReply::requestSent, &loop, restart);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, restart);
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, restart);
    }

    auto readBlocks = [&] {
        while (!capped && reply->bytesAvailable() > 0) {
            const QByteArray block = reply->read(BlockSize);
            if (block.isEmpty())
                break;
            outcome.body += block;
            if (progress)
                Q_EMIT progress->bytesRead(outcome.body.size());
            if (options.maxAnswerBytes > 0 && outcome.body.size() >= options.maxAnswerBytes) {
                capped = true;
                reply->abort();
            }
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, readBlocks);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    QTimer cancelPoll;
    if (options.cancel) {
        QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
            if (options.cancel->load())
                reply->abort();
        });
        cancelPoll.start(100);
    }

    if (!reply->isFinished())
        loop.exec();
    readBlocks();
    outcome.answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    outcome.error = reply->error();
    delete reply;
    return outcome;
}

QNetworkRequest makeRequest(const QUrl &url, QStringView agent, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, agent.toString());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(timeoutMs);
    return request;
}

// The request builder hands over plain ASCII with every value percent-encoded; its bytes go
// out as they are. Anything an address cannot carry raw (a blank or an umlaut typed into an
// address by hand) is percent-encoded from its Windows-1252 byte, never read as UTF-8.
QUrl submissionUrl(const QString &address)
{
    const QByteArray bytes = toCp1252(address.trimmed());
    QByteArray encoded;
    encoded.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto byte = uchar(ch);
        if (byte > 0x20 && byte < 0x7F) {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        }
    }
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s))
        return QUrl();
    return url;
}

SubmissionAnswer fetchGet(const QString &address, const SubmissionFetchOptions &options)
{
    FetchProgress *progress = options.progress;
    if (progress)
        Q_EMIT progress->started();
    const QUrl url = submissionUrl(address);
    if (url.isEmpty())
        return SubmissionAnswer::failed(SubmissionAnswer::Error::InvalidAddress, address);

    QNetworkAccessManager manager;
    if (options.useSystemProxyForGet)
        manager.setProxyFactory(new SystemProxyUnlessLoopback);
    else
        manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);

    const Outcome outcome
        = runRequest(manager, makeRequest(url, GetUserAgent, options.getReceiveTimeoutMs), nullptr, options, progress);
    // Only an address that never gave an HTTP answer is an error; a 404 page is an answer,
    // and a body cut short is the answer read so far.
    if (!outcome.answered) {
        // The query may carry an account password: name the host only.
        qCDebug(lcFetch) << "GET failed" << url.host() << outcome.error;
        return SubmissionAnswer::failed(SubmissionAnswer::Error::NoAnswer, address);
    }
    return SubmissionAnswer::answered(fromCp1252(outcome.body));
}

SubmissionAnswer fetchPost(const QString &requestText, const QString &referer, const SubmissionFetchOptions &options)
{
    const qsizetype question = requestText.indexOf(u'?');
    const QString address = question < 0 ? QString() : requestText.left(question);
    const QString body = question < 0 ? requestText : requestText.mid(question + 1);
    const QUrl url = submissionUrl(address);
    if (url.isEmpty())
        return SubmissionAnswer::failed(SubmissionAnswer::Error::InvalidAddress, requestText);

    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    const SubmissionProxy &proxy = options.postProxy;
    if (proxy.enabled) {
        QNetworkProxy httpProxy(QNetworkProxy::HttpProxy, proxy.host, proxy.port);
        if (!proxy.user.trimmed().isEmpty()) {
            httpProxy.setUser(proxy.user);
            httpProxy.setPassword(proxy.password);
        }
        manager.setProxy(httpProxy);
    } else {
        manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }

    // Connecting gets its own bound: a slow TLS handshake is no silent engine.
    QNetworkRequest request
        = makeRequest(url, PostUserAgent, qMax(options.postConnectTimeoutMs, options.postReadTimeoutMs));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    if (!referer.trimmed().isEmpty())
        request.setRawHeader("Referer", toCp1252(referer.trimmed()));
    const QByteArray bodyBytes = toCp1252(body);
    const Outcome outcome = runRequest(manager, request, &bodyBytes, options, nullptr, options.postReadTimeoutMs);
    if (outcome.answered)
        return SubmissionAnswer::answered(fromCp1252(outcome.body));
    // No status line ever came back (refused, unknown host, reset, or silence past the read
    // time-out): the engine gave no answer, so the job must not be recorded as submitted.
    qCDebug(lcFetch) << "POST failed" << url.host() << outcome.error;
    return SubmissionAnswer::failed(SubmissionAnswer::Error::NoAnswer, requestText);
}

} // namespace

QString FetchProgress::bytesLabel(qint64 bytes)
{
    return u"Bytes: "_s + QString::number(bytes);
}

QString SubmissionAnswer::pageText() const
{
    if (ok())
        return text;
    // A fetch that threw never knew its request; its page has always been the bare marker.
    if (error == Error::Failed && address.isEmpty())
        return SubmissionErrorMarker.trimmed().toString();
    return SubmissionErrorMarker.toString() + address;
}

SubmissionAnswer FetchSubmissionUrl(
    const QString &address, bool post, const QString &referer, const SubmissionFetchOptions &options)
{
    return post ? fetchPost(address, referer, options) : fetchGet(address, options);
}

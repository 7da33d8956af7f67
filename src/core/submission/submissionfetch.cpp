#include "submissionfetch.h"

#include "core/text/codepage.h"

#include "core/net/fetchjob.h"
#include "core/net/systemproxy.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QUrl>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcFetch, "quorbit.submission.fetch")

namespace {

constexpr int BlockSize = 1025;

// Turns the options of the call into the policy of its method.
FetchPolicy policyFor(bool post, const SubmissionFetchOptions &options)
{
    FetchPolicy policy = post ? FetchPolicies::submissionPost() : FetchPolicies::submissionGet();
    if (post) {
        policy.silenceMs = options.postReadTimeoutMs;
        policy.connectMs = qMax(options.postConnectTimeoutMs, options.postReadTimeoutMs);
    } else {
        policy.silenceMs = options.getReceiveTimeoutMs;
    }
    if (options.maxAnswerBytes > 0)
        policy.maxBodyBytes = options.maxAnswerBytes;
    policy.readBlockBytes = BlockSize;
    return policy;
}

FetchResult runRequest(QNetworkAccessManager &manager,
    const FetchRequest &request,
    const FetchPolicy &policy,
    const SubmissionFetchOptions &options,
    FetchProgress *progress)
{
    std::function<void(qint64)> onBytes;
    if (progress)
        onBytes = [progress](qint64 bytes) { Q_EMIT progress->bytesRead(bytes); };
    return fetchBlocking(&manager, request, policy, options.cancel, onBytes);
}

SubmissionAnswer fetchGet(const QString &address, const SubmissionFetchOptions &options)
{
    FetchProgress *progress = options.progress;
    if (progress)
        Q_EMIT progress->started();
    const QUrl url = submissionRequestUrl(address);
    if (url.isEmpty())
        return SubmissionAnswer::failed(SubmissionAnswer::Error::InvalidAddress, address);

    QNetworkAccessManager manager;
    if (options.useSystemProxyForGet)
        useSystemProxyExceptLoopback(&manager);
    else
        manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));

    FetchRequest request = FetchRequest::get(url);
    request.userAgent = GetUserAgent.toUtf8();
    const FetchResult outcome = runRequest(manager, request, policyFor(false, options), options, progress);
    // Only an address that never gave an HTTP answer is an error; a 404 page is an answer,
    // and a body cut short is the answer read so far.
    if (!outcome.answered()) {
        // The query may carry an account password: name the host only.
        qCDebug(lcFetch) << "GET failed" << url.host() << fetchErrorName(outcome.error);
        return SubmissionAnswer::failed(SubmissionAnswer::Error::NoAnswer, address);
    }
    return SubmissionAnswer::answered(fromCp1252(outcome.body));
}

SubmissionAnswer fetchPost(const QString &requestText, const QString &referer, const SubmissionFetchOptions &options)
{
    const qsizetype question = requestText.indexOf(u'?');
    const QString address = question < 0 ? QString() : requestText.left(question);
    const QString body = question < 0 ? requestText : requestText.mid(question + 1);
    const QUrl url = submissionRequestUrl(address);
    if (url.isEmpty())
        return SubmissionAnswer::failed(SubmissionAnswer::Error::InvalidAddress, requestText);

    QNetworkAccessManager manager;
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
    FetchRequest request = FetchRequest::get(url);
    request.method = FetchRequest::Method::Post;
    request.userAgent = PostUserAgent.toUtf8();
    request.contentType = "application/x-www-form-urlencoded";
    if (!referer.trimmed().isEmpty())
        request.headers.append({ "Referer", toCp1252(referer.trimmed()) });
    request.body = toCp1252(body);
    const FetchResult outcome = runRequest(manager, request, policyFor(true, options), options, nullptr);
    if (outcome.answered())
        return SubmissionAnswer::answered(fromCp1252(outcome.body));
    // No status line ever came back (refused, unknown host, reset, or silence past the read
    // time-out): the engine gave no answer, so the job must not be recorded as submitted.
    qCDebug(lcFetch) << "POST failed" << url.host() << fetchErrorName(outcome.error);
    return SubmissionAnswer::failed(SubmissionAnswer::Error::NoAnswer, requestText);
}

} // namespace

// The request builder hands over plain ASCII with every value percent-encoded; its bytes go
// out as they are. Anything an address cannot carry raw (a blank or an umlaut typed into an
// address by hand) is percent-encoded from its Windows-1252 byte, never read as UTF-8.
QUrl submissionRequestUrl(const QString &address)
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

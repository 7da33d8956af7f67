#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

/// How long, how large and how far one kind of fetch may go, after curl's --max-time,
/// --max-filesize and --max-redirs. Every fetch of the program outside the crawler's own
/// engine names one of the policies below; none trusts a server to be small or quick.
struct FetchPolicy
{
    enum class Redirects {
        Follow, ///< 301, 302, 303, 307 and 308 are followed up to maxHops
        None, ///< a redirect is the answer itself
    };
    enum class Success {
        Status2xx, ///< any other status is an HttpError
        AnyStatus, ///< every status is an answer; the caller reads it
    };

    /// What the fetch is for, for the log.
    const char *purpose = "fetch";
    /// Body bytes kept, counted after any content coding is undone; one more ends the
    /// fetch as TooLarge with the bytes up to the limit kept.
    qint64 maxBodyBytes = 8 * 1024 * 1024;
    /// The longest time without a byte arriving once the request went out.
    int silenceMs = 30000;
    /// The longest wait until the request is sent (connecting, TLS); 0 takes silenceMs.
    int connectMs = 0;
    /// The whole fetch, every redirect included; a trickling server ends here.
    int deadlineMs = 120000;
    Redirects redirects = Redirects::Follow;
    int maxHops = 20;
    Success success = Success::Status2xx;
    /// Whether FetchResult::text is filled (charset of the header, then meta, then valid
    /// UTF-8, then Windows-1252).
    bool decodeText = true;
    /// The fetch ends once a status line and headers have arrived; the body is not read.
    bool headOnly = false;
    /// When above 0, the body is taken in blocks of this size, each told by bytesReceived()
    /// (the submission's progress bar moves block by block).
    int readBlockBytes = 0;
};

/// The policies by purpose; docs/fetch.md carries the same table.
namespace FetchPolicies {
/// A page a single-page analysis reads (onsite, spider view, text-to-code, load time).
FetchPolicy analysisPage();
/// An element a page loads (picture, script, style sheet) measured by the load time.
FetchPolicy analysisElement();
/// The HEAD request for a site's favicon.
FetchPolicy favicon();
/// The answer of an outside lookup service.
FetchPolicy lookup();
/// Whether an address answers at all (the check before an onsite analysis).
FetchPolicy reachability();
/// One result page of a search engine for the ranking check.
FetchPolicy rankingPage();
/// A GET of a submission (answers of every status are kept as the engine's page).
FetchPolicy submissionGet();
/// A POST of a submission: quick to read once sent, redirects not followed.
FetchPolicy submissionPost();
/// One IndexNow announcement.
FetchPolicy indexNow();
/// The probe of the Internet connection: any answer head suffices.
FetchPolicy connectionCheck();
/// Reserved for fetching engine templates from the program's server.
FetchPolicy templateDownload();
} // namespace FetchPolicies

/// One request as it goes out.
struct FetchRequest
{
    enum class Method { Get, Head, Post };

    QUrl url;
    Method method = Method::Get;
    QByteArray body;
    /// Content-Type of a POST body.
    QByteArray contentType;
    QByteArray userAgent = "Mozilla/5.0 (compatible; Quorbit)";
    /// Further headers (Referer …), sent on every hop.
    QList<std::pair<QByteArray, QByteArray>> headers;

    static FetchRequest get(const QUrl &url)
    {
        FetchRequest request;
        request.url = url;
        return request;
    }
    static FetchRequest head(const QUrl &url)
    {
        FetchRequest request;
        request.url = url;
        request.method = Method::Head;
        return request;
    }
};

/// One answer passed on the way to the final one.
struct FetchHop
{
    QUrl url;
    int status = 0;
};

/// What a fetch gave. `error` is None exactly when the policy's success rule is met.
struct FetchResult
{
    enum class Error {
        None,
        InvalidAddress, ///< not an http or https address with a host
        Refused, ///< the server refused the connection
        HostNotFound, ///< the host name could not be resolved
        TimeoutSilence, ///< no byte within silenceMs (or connectMs)
        TimeoutTotal, ///< the whole fetch took longer than deadlineMs
        TooLarge, ///< the body (announced or received) exceeded maxBodyBytes
        TooManyRedirects, ///< more than maxHops redirects
        RedirectLoop, ///< a redirect led back to an address of the same chain
        BadRedirect, ///< a redirect without a usable Location
        HttpError, ///< an answer with a status the policy does not count as success
        Cancelled, ///< cancel() came first
        Network, ///< any other failure of the connection or the protocol
    };

    QUrl requestedUrl;
    /// The address that gave the last answer (after redirects).
    QUrl finalUrl;
    /// The status of the last answer; 0 when none arrived.
    int status = 0;
    /// The redirects passed, in order (the final answer is not among them).
    QList<FetchHop> chain;
    QByteArray contentType;
    /// The body, or the part of it kept when the fetch failed part-way.
    QByteArray body;
    /// The body as text when the policy decodes.
    QString text;
    Error error = Error::None;
    /// The failure in German for the user; empty on success.
    QString reason;
    /// Qt's own words for a network failure, for the log.
    QString detail;

    bool ok() const { return error == Error::None; }
    /// An answer (status line and headers) arrived, even when the fetch failed after it.
    bool answered() const { return status > 0; }
};

/// The short name of an error kind ("timeoutSilence"), for logs and tests.
const char *fetchErrorName(FetchResult::Error error);

/// The German reason for `error` on `url` under `policy` ("Der Server … antwortet nicht
/// innerhalb von 30 Sekunden.").
QString fetchReason(FetchResult::Error error, const QUrl &url, const FetchPolicy &policy, int status = 0);

/// "2 MB", "64 KB" or "512 Bytes": limits as the user reads them.
QString byteSizeText(qint64 bytes);

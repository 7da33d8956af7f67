#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>

/// Shows the progress of the request being read. FetchSubmissionUrl() emits these signals
/// from whatever worker thread it runs on; an object of the user-interface thread that
/// connects to them receives them queued, so the display shows the latest update of any worker.
class FetchProgress final : public QObject
{
    Q_OBJECT

public:
    explicit FetchProgress(QObject *parent = nullptr)
        : QObject(parent)
    { }

    /// "Bytes: " + count, the text of the label under the current-request bar.
    static QString bytesLabel(qint64 bytes);

Q_SIGNALS:
    /// A new request starts: the bar goes back to 0.
    void started();
    /// The bytes read so far of the current request.
    void bytesRead(qint64 bytes);
};

/// The HTTP proxy for POST requests ("Proxy verwenden" in the program settings).
struct SubmissionProxy
{
    bool enabled = false;
    QString host;
    quint16 port = 0;
    /// Basic authentication when not empty after trimming.
    QString user;
    QString password;
};

struct SubmissionFetchOptions
{
    /// Receives the progress of GET requests; may be null.
    FetchProgress *progress = nullptr;
    SubmissionProxy postProxy;
    /// GET: the longest silence while waiting for data, in ms.
    int getReceiveTimeoutMs = 40000;
    /// POST: the longest silence while waiting for data once the request is sent, in ms.
    int postReadTimeoutMs = 2000;
    /// POST: how long connecting (and the TLS handshake) may take, in ms; reading has its
    /// own, much shorter time-out above.
    int postConnectTimeoutMs = 40000;
    /// GET requests use the system's proxy configuration (never for loopback addresses).
    bool useSystemProxyForGet = true;
    /// Reading stops once this many bytes arrived (the answer is what arrived); 0 = no limit.
    qint64 maxAnswerBytes = 0;
    /// When set and true, the request ends as soon as possible with what arrived so far.
    const std::atomic_bool *cancel = nullptr;
};

/// The agent texts the engines see.
inline constexpr QStringView GetUserAgent = u"Browser";
inline constexpr QStringView PostUserAgent = u"Mozilla/3.0 (compatible; Indy Library)";
/// Where a failed request shows on disk and on screen: the start of the result page's text
/// (and of the ranking check's kept page) when no answer came.
inline constexpr QStringView SubmissionErrorMarker = u"::ERROR:: ";

/// What one request gave: the engine's answer, or why there is none.
struct SubmissionAnswer
{
    enum class Error {
        None,
        /// The address cannot be requested (invalid, not http/https, no host).
        InvalidAddress,
        /// The server never answered with a status line (refused, unknown host, silence).
        NoAnswer,
        /// The request ended in an exception of the fetch itself.
        Failed,
    };

    Error error = Error::None;
    /// The answer decoded as Windows-1252; empty when there is none.
    QString text;
    /// The request as given (for a POST the whole "address?body" text).
    QString address;

    bool ok() const { return error == Error::None; }
    /// The text kept on disk: the answer, or "::ERROR:: " + address when there was none.
    QString pageText() const;

    static SubmissionAnswer answered(const QString &text) { return { Error::None, text, QString() }; }
    static SubmissionAnswer failed(Error error, const QString &address) { return { error, QString(), address }; }
};

/// The address a request text names, as it goes out: printable ASCII stays as it is (the
/// request builder has percent-encoded every value), anything else (a blank or an umlaut
/// typed by hand) is percent-encoded from its Windows-1252 byte. Empty when it is not an
/// http or https address with a host.
QUrl submissionRequestUrl(const QString &address);

/// Sends one submission request and returns the engine's answer (decoded as Windows-1252).
///
/// GET: agent "Browser", system proxy, cache bypassed, redirects followed, body read in
/// blocks of 1025 bytes with progress. An address that cannot be opened (invalid, not
/// http/https, unknown host, refused, no answer within the receive time-out) gives an error
/// answer naming the address. A POST (address split at its first "?" into address and form body,
/// body sent unchanged as application/x-www-form-urlencoded, agent "Mozilla/3.0 (compatible;
/// Indy Library)", Referer when not blank, the proxy of the settings) that cannot reach its
/// server, or whose server never sends a status line within the read time-out, gives an
/// error answer naming the request; one that stalls after its status line gives what
/// arrived. HTTP error statuses are answers like any other.
///
/// Blocking: each call makes its own QNetworkAccessManager and runs a local event loop in the
/// calling thread, so it is meant for the run's worker threads (many at once are fine; calls
/// share nothing). Never call it on the user-interface thread.
SubmissionAnswer FetchSubmissionUrl(
    const QString &address, bool post, const QString &referer, const SubmissionFetchOptions &options = {});

#pragma once

#include "core/net/pagedecoding.h"
#include "core/net/webrules.h"
#include "core/spider/plainhttp.h"
#include "core/spider/spidertypes.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <memory>
#include <vector>

class QAuthenticator;
class QNetworkProxy;
class QNetworkReply;
class QSslError;

/// One queued URL's data.
struct TUrlObject
{
    /// What a download of the entry is for.
    enum Kind : quint8 {
        /// Only checked: the answer's head tells whether the file is there, its body is
        /// never read (pictures, scripts, style sheets and documents a page references).
        CheckOnly = 0,
        Page = 1,
    };

    qint32 area = 0;
    qint32 retryCount = 0;
    qint32 depth = 1;
    quint8 kind = Page;
    quint8 linkMarker = 32;
    bool priority = false;
    QString fromUrl;
    qint32 spare = -1;
    /// Only the start URL's own record carries these: the port that replaces 80
    /// (HttpPort) and the credentials to put into the address.
    int portOverride = -1;
    QString userName;
    QString password;
    /// Redirects (3xx answers and meta refreshes) that led to this URL from the link the
    /// chain began with; a chain ends at THttpDwnld::MaxRedirectHops.
    qint32 hops = 0;
    /// For a redirect hop: the address the linking page wrote, where the chain began;
    /// empty when the entry is that address itself.
    QString linkUrl;
    /// For a redirect hop: the address keys of the chain so far. A chain may come back to
    /// one of its own addresses (a server that sets a cookie and sends the client to the
    /// same page again); the hop limit ends it if it never stops.
    QStringList chain;
    /// The start address or a hop of its own redirects and refreshes: where it leads is
    /// the crawl's site as well.
    bool startChain = false;
};

struct TQueuedUrl
{
    QString url;
    TUrlObject object;
};

/// The statistics of the downloader, in the order OnUpdatedStats reports them.
struct TDwnldStats
{
    int inQueue = 0;
    int downloading = 0;
    int toAnalyze = 0;
    int done = 0;
    int retries = 0;
    int errors = 0;
    friend bool operator==(const TDwnldStats &, const TDwnldStats &) = default;
};

/// A page the downloader fetched with status 200, handed to the scanner.
struct TDownloadedPage
{
    QString url;
    QString hostName;
    QString head;
    QString body;
    QByteArray rawBody;
    TUrlObject object;
    /// The answer's Last-Modified header as sent; empty when there was none.
    QByteArray lastModified;
};

/// Everything the downloader tells its owner; all calls arrive on the owner's thread.
class THttpDwnldHost
{
public:
    virtual ~THttpDwnldHost() = default;
    virtual void dwnldStats(const TDwnldStats &stats) = 0;
    virtual void dwnldWorking(bool working) = 0;
    virtual void dwnldPage(const TDownloadedPage &page) = 0;
    /// object: the queue entry of url (its fromUrl is the page whose link led there).
    virtual void dwnldError(const QString &url, quint32 errorCode, const QString &errorMsg, const TUrlObject &object)
        = 0;
    /// \a url answered with a redirect to \a target; the owner decides whether the chain
    /// goes on there (object is url's queue entry).
    virtual void dwnldRedirect(const QString &url, const QString &target, const TUrlObject &object) = 0;
    virtual void dwnldLog(const QString &text) = 0;
    virtual void dwnldHttpAuthenticate(
        const QString &hostName, const QString &url, QString &userName, QString &password, int retryCount, bool &cancel)
        = 0;
    virtual void dwnldProxyAuthenticate(QString &userName, QString &password, int retryCount, bool &cancel) = 0;
    /// The run went idle and has ended; the owner runs its finish step.
    virtual void dwnldRunEnded() = 0;
};

/// One download slot.
struct THttpGet
{
    enum State { Retired, Idle, Starting, Running, ThreadDone, Done, Failed };

    State state = Idle;
    QString url;
    TUrlObject object;
    QPointer<QNetworkReply> reply;
    QByteArray body;
    qint64 total = 0;
    qint64 contentLength = 0;
    QString head;
    QByteArray contentType;
    int status = 0;
    bool success = false;
    bool refused = false;
    bool credentialsSupplied = false;
    bool certificateFailed = false;
    bool bodyWanted = false;
    QDeadlineTimer deadline;
    std::unique_ptr<QTimer> timer;
    /// The request as built for this download; the QNAM path takes over from the plain
    /// client when a server asks for credentials.
    QUrl requestUrl;
    QList<QPair<QByteArray, QByteArray>> requestHeaders;
    std::unique_ptr<TPlainHttp> plain;
    bool viaPlain = false;
    QByteArray location;
    /// Set when the answer was a redirect the chain may follow: where it leads.
    QString redirectTarget;
    QByteArray lastModified;
    bool hasCookie = false;
    /// Set while a body sent with a gzip or deflate coding is decoded as it arrives.
    std::unique_ptr<TBodyInflater> inflater;
};

/// The downloader: the queue of URLs, the download slots, the counters and the retry
/// rule. Downloads run as asynchronous replies of one QNetworkAccessManager on the
/// owner's thread; a finished download is processed at once instead of on a fixed tick,
/// and the run ends once nothing has happened for about 550 ms.
class THttpDwnld final : public QObject
{
    Q_OBJECT

public:
    static constexpr int IdleEndMs = 550;
    /// Bodies beyond this are cut off: a hostile page must not exhaust memory before
    /// its time-out.
    static constexpr qint64 MaxBodyBytes = 32 * 1024 * 1024;
    /// Redirects followed in a row before the chain counts as an error, as browsers do.
    static constexpr int MaxRedirectHops = WebRules::MaxRedirectHops;

    explicit THttpDwnld(THttpDwnldHost *host, QObject *parent = nullptr);
    ~THttpDwnld() override;

    void setAgent(const QString &agent) { m_agent = agent; }
    void setConcurrentDownloads(int n) { m_wantedSlots = n; }
    void setRetries(int n) { m_retryLimit = n; }
    int retries() const { return m_retryLimit; }
    void setTimeOut(int seconds) { m_timeOutSeconds = seconds; }
    /// The longest silence of a server, in milliseconds, before its download fails; 0 means
    /// only the total time-out applies.
    void setReceiveTimeOut(int ms) { m_receiveTimeOutMs = ms; }
    void setMaxQueueSize(int n) { m_maxQueueSize = n; }
    void setCredentials(const QString &userName, const QString &password);
    void setProxy(TProxyType type, const QString &address, int port, const QString &user, const QString &password);

    bool isWorking() const { return m_working; }
    bool isStopping() const { return m_stopRequested; }
    int queueSize() const { return int(m_queue.size()); }

    /// The queue operation: starts a run when none is going, then appends the URL.
    void addUrl(const QString &url, const TUrlObject &object);
    /// For links found in pages: queued while the queue holds fewer than MaxQueueSize
    /// URLs, otherwise kept aside and moved into the queue as it drains, in order.
    void addFoundUrl(const QString &url, const TUrlObject &object);

    /// Asks the run to stop: running downloads are cancelled, the queue is emptied.
    void requestStop();
    void clearStopRequest() { m_stopRequested = false; }
    void setNotWorking();
    /// Makes the downloader look at its slots soon.
    void schedulePass();
    /// Cancels every download without any report; used while the owner is destroyed.
    void shutdown();

    QNetworkAccessManager *networkAccessManager() { return &m_nam; }

private:
    void runPass();
    void adjustSlots();
    void startIdleSlots();
    void startSlot(THttpGet &slot);
    bool visitSlot(THttpGet &slot);
    void processFailed(THttpGet &slot);
    void refill();
    bool busy() const;
    void onIdleTimeout();

    bool usePlain(const QUrl &url);
    void startPlain(THttpGet &slot);
    void startNam(THttpGet &slot);
    THttpGet *slotFor(QNetworkReply *reply);
    void responseHead(THttpGet &slot,
        int status,
        const QByteArray &contentType,
        const QByteArray &contentEncoding,
        qint64 contentLength);
    void responseData(THttpGet &slot, const QByteArray &chunk);
    bool keepBody(THttpGet &slot, QByteArrayView data);
    void responseEnd(THttpGet &slot, bool statusValid, int status);
    void onNamMetaData(QNetworkReply *reply);
    void onNamFinished(QNetworkReply *reply);
    void onTimeout(THttpGet *slot);
    void endAtDeadline(THttpGet &slot);
    void onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);
    void onAuthenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator);
    void onProxyAuthenticationRequired(const QNetworkProxy &proxy, QAuthenticator *authenticator);
    void endExchange(THttpGet &slot, bool success);
    void releaseReply(THttpGet &slot);
    void log(const QString &text);

    THttpDwnldHost *m_host;
    QNetworkAccessManager m_nam;
    QString m_agent;
    int m_wantedSlots = 6;
    int m_retryLimit = 3;
    int m_timeOutSeconds = 300;
    int m_receiveTimeOutMs = 0;
    int m_maxQueueSize = 5000;
    QString m_userName;
    QString m_password;
    QString m_proxyUser;
    QString m_proxyPassword;
    TProxyType m_proxyType = PROXY_DEFAULT;
    QHash<QString, bool> m_directHosts;
    int m_proxyAuthAsked = 0;
    // "host:port" of every server whose certificate failed. The access manager keeps its
    // connections open, so a later request to such a server reports no certificate error
    // of its own; credentials must still never go there.
    QSet<QString> m_brokenCertificateServers;

    bool m_working = false;
    bool m_stopRequested = false;
    bool m_shutdown = false;
    bool m_passPending = false;
    bool m_inPass = false;
    bool m_passAgain = false;
    int m_done = 0;
    int m_errors = 0;
    int m_retries = 0;
    TDwnldStats m_lastStats;
    std::deque<TQueuedUrl> m_queue;
    std::deque<TQueuedUrl> m_overflow;
    std::vector<std::unique_ptr<THttpGet>> m_slots;
    QTimer m_idleTimer;
    QByteArray m_inflated; // scratch for decoded body pieces, reused
};

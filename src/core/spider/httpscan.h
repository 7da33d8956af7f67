#pragma once

#include "core/spider/htmlscanner.h"
#include "core/spider/httpdwnld.h"
#include "core/spider/spidertypes.h"
#include "core/spider/urlset.h"

#include <QObject>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

/// The web crawler: given a start address it downloads the pages of a site with several
/// downloads in parallel, scans each HTML page for links, follows those it may, and tells
/// its owner everything it meets through its signals. Lives on the thread that uses it
/// (the UI thread); every signal is emitted there, directly, so handlers may change the
/// by-reference arguments.
///
/// Signals in the order of a run: OnUpdatedStats (all 0) and OnWorking(true) while Start
/// runs; per page with status 200 OnPageReceived, OnMetaTag (title, head tags),
/// OnLinkFound (new links); OnError for failed downloads; OnUpdatedStats whenever a
/// figure changed; OnWorking(false) when the run has ended.
/// What the owner decides about a reported link.
struct LinkDecision
{
    /// The line of the results file: "x" gives "\"type\";\"link\"", empty writes none,
    /// other text is written as it stands.
    QString writeToFile = QStringLiteral("x");
    /// False keeps an HTML link out of the queue.
    bool followIfHtmlLink = true;
};

/// A server (401) or the proxy (407) asks for credentials. userName and password hold what
/// the crawler would send: UserName/Password, or ProxyUser/ProxyPassword.
struct AuthenticationRequest
{
    QString hostName; ///< empty for the proxy
    QString url; ///< empty for the proxy
    QString userName;
    QString password;
    int retryCount = 0;
};

/// What the owner answers: the credentials to send, or cancel (the download then ends with
/// its 401 or 407).
struct AuthenticationAnswer
{
    QString userName;
    QString password;
    bool cancel = false;
};

class THttpScan final : public QObject, private THttpDwnldHost
{
    Q_OBJECT
    Q_PROPERTY(QString Agent READ Agent WRITE setAgent)
    Q_PROPERTY(bool AllowRedirect READ AllowRedirect WRITE setAllowRedirect)
    Q_PROPERTY(int ConcurrentDownloads READ ConcurrentDownloads WRITE setConcurrentDownloads)
    Q_PROPERTY(int DepthSearchLevel READ DepthSearchLevel WRITE setDepthSearchLevel)
    Q_PROPERTY(QString FileOfResults READ FileOfResults WRITE setFileOfResults)
    Q_PROPERTY(int HttpPort READ HttpPort WRITE setHttpPort)
    Q_PROPERTY(int MaxQueueSize READ MaxQueueSize WRITE setMaxQueueSize)
    Q_PROPERTY(int Retries READ Retries WRITE setRetries)
    Q_PROPERTY(QString StartingUrl READ StartingUrl WRITE setStartingUrl)
    Q_PROPERTY(int TimeOut READ TimeOut WRITE setTimeOut)
    Q_PROPERTY(int ReceiveTimeOut READ ReceiveTimeOut WRITE setReceiveTimeOut)
    Q_PROPERTY(bool Working READ Working)

public:
    /// The longest silence of a server before its download fails: long enough for the
    /// ordinary slow server that takes seconds to its first byte, short enough that a
    /// stalled one does not hold a download slot for minutes. The total time per download
    /// (TimeOut) stays the cap for a server that trickles.
    static constexpr int DefaultReceiveTimeOutMs = 20000;

    /// The silence limit for the program setting "Timeout" ("TimeOut (ms)"): the setting in
    /// milliseconds, but never below DefaultReceiveTimeOutMs. The shipped value of 1000 ms
    /// would fail every page whose server needs more than a second to answer.
    static int receiveTimeOutFromSetting(int settingMs) { return qMax(DefaultReceiveTimeOutMs, settingMs); }

    explicit THttpScan(QObject *parent = nullptr);
    ~THttpScan() override;

    /// Begins a run; false while working or when the start fails (OnStartMessage then
    /// tells why). A non-empty url is assigned to StartingUrl first.
    bool Start(const QString &url = QString());
    /// Asks a run to stop; false when none is going or a stop is already under way.
    bool Stop();
    bool Working() const { return m_working; }

    /// Replace the type filter, keyword filter or keyword limiter with the lines of text.
    void SetTypeFilter(const QString &text);
    void SetKeywordsFilter(const QString &text);
    void SetKeywordsLimiter(const QString &text);
    QStringList typeFilter() const { return m_typeFilter; }
    QStringList keywordsFilter() const { return m_keywordsFilter; }
    QStringList keywordsLimiter() const { return m_keywordsLimiter; }

    QString Agent() const { return m_agent; }
    void setAgent(const QString &agent);
    bool AllowRedirect() const { return m_allowRedirect; }
    void setAllowRedirect(bool on) { m_allowRedirect = on; }
    int ConcurrentDownloads() const { return m_concurrentDownloads; }
    void setConcurrentDownloads(int n);
    int DepthSearchLevel() const { return m_depthSearchLevel; }
    void setDepthSearchLevel(int n);
    QString FileOfResults() const { return m_fileOfResults; }
    void setFileOfResults(const QString &path) { m_fileOfResults = path; }
    int HttpPort() const { return m_httpPort; }
    void setHttpPort(int port) { m_httpPort = port; }
    bool KeywordsFilterEnabled() const { return m_keywordsFilterEnabled; }
    void setKeywordsFilterEnabled(bool on) { m_keywordsFilterEnabled = on; }
    bool KeywordsLimiterEnabled() const { return m_keywordsLimiterEnabled; }
    void setKeywordsLimiterEnabled(bool on) { m_keywordsLimiterEnabled = on; }
    bool LeavesFirst() const { return m_leavesFirst; }
    void setLeavesFirst(bool on) { m_leavesFirst = on; }
    TLinkReport LinkReport() const { return m_linkReport; }
    void setLinkReport(TLinkReport report) { m_linkReport = report; }
    TLinkScan LinkScan() const { return m_linkScan; }
    void setLinkScan(TLinkScan scan) { m_linkScan = scan; }
    bool LogsEnabled() const { return m_logsEnabled; }
    void setLogsEnabled(bool on) { m_logsEnabled = on; }
    int MaxQueueSize() const { return m_maxQueueSize; }
    void setMaxQueueSize(int n);
    QString Password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    QString ProxyAddress() const { return m_proxyAddress; }
    void setProxyAddress(const QString &address);
    QString ProxyPassword() const { return m_proxyPassword; }
    void setProxyPassword(const QString &password);
    int ProxyPort() const { return m_proxyPort; }
    void setProxyPort(int port);
    TProxyType ProxyType() const { return m_proxyType; }
    void setProxyType(TProxyType type);
    QString ProxyUser() const { return m_proxyUser; }
    void setProxyUser(const QString &user);
    QString Referer() const { return m_referer; }
    void setReferer(const QString &referer) { m_referer = referer; }
    int Retries() const { return m_retries; }
    void setRetries(int n);
    bool SeekRobotsTxt() const { return m_seekRobotsTxt; }
    void setSeekRobotsTxt(bool on) { m_seekRobotsTxt = on; }
    QString StartingUrl() const { return m_startingUrl; }
    void setStartingUrl(const QString &url);
    /// Seconds one download may take from its start to the end of reading.
    int TimeOut() const { return m_timeOut; }
    void setTimeOut(int seconds);
    /// The longest silence of a server in milliseconds (connecting, waiting for the answer,
    /// between two pieces of it) before the download fails and is retried; 0 leaves only
    /// TimeOut. Values below 0 are ignored.
    int ReceiveTimeOut() const { return m_receiveTimeOut; }
    void setReceiveTimeOut(int ms);
    bool TypeFilterEnabled() const { return m_typeFilterEnabled; }
    void setTypeFilterEnabled(bool on) { m_typeFilterEnabled = on; }
    QString UserName() const { return m_userName; }
    void setUserName(const QString &userName) { m_userName = userName; }
    QString Version() const;

    /// The Last-Modified header of the page OnPageReceived is reporting right now (valid
    /// inside that handler only); empty when the server sent none.
    QByteArray pageLastModified() const { return m_pageLastModified; }
    /// The page whose link led to the address OnError is reporting right now (valid inside
    /// that handler only); the start address for itself. Always the page that holds the
    /// link, never the base address the page may name.
    QString errorReferrer() const { return m_errorReferrer; }
    /// The address that page wrote (valid inside OnError only). It differs from OnError's
    /// Url when redirects led from it to the address that failed.
    QString errorLinkUrl() const { return m_errorLinkUrl; }
    /// True inside OnError when the failed address was a file the page references
    /// (picture, script, style sheet, document) checked by CheckFiles, not a page.
    bool errorIsFile() const { return m_errorIsFile; }

    /// Also checks every picture, script, style sheet and document the crawled pages
    /// reference, within the links the crawl follows, once per address and without reading
    /// its body: a missing one is reported through OnError like a missing page. Off by
    /// default; the broken-links audit turns it on for its run.
    bool CheckFiles() const { return m_checkFiles; }
    void setCheckFiles(bool on) { m_checkFiles = on; }

    /// The rule StartingUrl applies to an assigned text.
    static QString normalizeStartingUrl(const QString &text);

    /// Decides about each link OnLinkFound reports (results-file line, whether to follow);
    /// without one every link keeps the defaults of LinkDecision. A return value rather than
    /// out-parameters of the signal, so the decision may live in any object.
    using LinkDecider = std::function<LinkDecision(const HtmlScanLink &link)>;
    void setLinkDecider(LinkDecider decider) { m_linkDecider = std::move(decider); }

    /// Answers OnHttpAuthenticate (a server) and OnProxyAuthenticate (the proxy); without
    /// one the request's own credentials are sent. A return value rather than out-parameters
    /// of a signal, so the answer may come from any object.
    using Authenticator = std::function<AuthenticationAnswer(const AuthenticationRequest &request)>;
    void setOnHttpAuthenticate(Authenticator authenticator) { m_httpAuthenticator = std::move(authenticator); }
    void setOnProxyAuthenticate(Authenticator authenticator) { m_proxyAuthenticator = std::move(authenticator); }

Q_SIGNALS:
    void OnError(const QString &Url, quint32 ErrorCode, const QString &ErrorMsg);
    /// A new link passed LinkReport and the type filter; the link decider has decided.
    void OnLinkFound(const HtmlScanLink &link);
    void OnLog(const QString &LogMessage);
    /// The title or a qualifying head tag of the page `url`, reached from `referringUrl`.
    void OnMetaTag(const QString &url, const QString &referringUrl, const HtmlMetaTag &tag);
    void OnPageReceived(const QString &HostName, const QString &Url, const QString &Head, const QString &Body);
    void OnUpdatedStats(int InQueue, int Downloading, int ToAnalyze, int Done, int Retries, int Errors);
    void OnWorking(bool Working_);
    /// One of the three start messages ("unable to create file: ", "no URL specified",
    /// "Invalid Url : "); the window shows it as a plain message box.
    void OnStartMessage(const QString &Message);

private:
    void dwnldStats(const TDwnldStats &stats) override;
    void dwnldWorking(bool working) override;
    void dwnldPage(const TDownloadedPage &page) override;
    void dwnldError(const QString &url, quint32 errorCode, const QString &errorMsg, const TUrlObject &object) override;
    void dwnldRedirect(const QString &url, const QString &target, const TUrlObject &object) override;
    void dwnldLog(const QString &text) override;
    void dwnldHttpAuthenticate(const QString &hostName,
        const QString &url,
        QString &userName,
        QString &password,
        int retryCount,
        bool &cancel) override;
    void dwnldProxyAuthenticate(QString &userName, QString &password, int retryCount, bool &cancel) override;
    void dwnldRunEnded() override;

    bool startRun();
    /// Whether a redirect or refresh from the crawl's pages goes on to \a target.
    bool followsHopTo(const QString &target, bool startChain);
    void failStart(const QString &message);
    void applyProxy();
    void writeResultLine(const QString &line);
    void closeResultsFile();
    void log(const QString &text);

    QString m_agent = QStringLiteral("Mozilla/4.0 (compatible; MSIE 5.0; Windows NT; DigExt)");
    bool m_allowRedirect = true;
    int m_concurrentDownloads = 6;
    int m_depthSearchLevel = 3;
    QString m_fileOfResults = QStringLiteral("thttpscan_results.txt");
    int m_httpPort = 80;
    bool m_keywordsFilterEnabled = false;
    bool m_keywordsLimiterEnabled = false;
    bool m_leavesFirst = false;
    TLinkReport m_linkReport = reportAllLinks;
    TLinkScan m_linkScan = scanAllLinks;
    bool m_logsEnabled = false;
    int m_maxQueueSize = 5000;
    QString m_password;
    QString m_proxyAddress;
    QString m_proxyPassword;
    int m_proxyPort = 80;
    TProxyType m_proxyType = PROXY_DEFAULT;
    QString m_proxyUser;
    QString m_referer;
    int m_retries = 3;
    bool m_seekRobotsTxt = false;
    QString m_startingUrl;
    int m_timeOut = 300;
    int m_receiveTimeOut = DefaultReceiveTimeOutMs;
    bool m_typeFilterEnabled = false;
    QString m_userName;

    QStringList m_keywordsFilter;
    QStringList m_keywordsLimiter;
    QStringList m_typeFilter;

    bool m_working = false;
    bool m_starting = false;
    bool m_stopping = false;
    bool m_destroying = false;
    QString m_startHost;
    TUrlSet m_visited { TUrlSet::Kind::Addresses, 32000 };
    TUrlSet m_hosts { TUrlSet::Kind::Hosts, 10000 };
    HtmlScanner m_scanner;
    std::unique_ptr<QSaveFile> m_results;
    THttpDwnld m_dwnld;
    LinkDecider m_linkDecider;
    Authenticator m_httpAuthenticator;
    Authenticator m_proxyAuthenticator;
    QByteArray m_pageLastModified;
    QString m_errorReferrer;
    QString m_errorLinkUrl;
    bool m_errorIsFile = false;
    bool m_checkFiles = false;
};

#pragma once

#include "core/collection/crawlhandler.h"
#include "core/collection/crawlpurpose.h"
#include "core/spider/httpscan.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class ActivityLog;

/// The main window's side of the two crawlers HttpScan1 and HttpScan2: which purpose the
/// current run serves, starting and stopping runs, the busy state, the status and
/// statistics texts, the crawl controls and the messages for the user. What a run does
/// with its pages is up to the handler its feature registered for the purpose
/// (registerHandler()); the coordinator knows no purpose by name.
///
/// The window binds its controls to the signals: the stop buttons and the start buttons
/// follow crawlControlsChanged(), the busy state busyChanged(), and userMessage() is shown
/// as a message box. The coordinator never shows anything itself.
class CrawlCoordinator final : public QObject
{
    Q_OBJECT

public:
    enum class Icon { Information, Warning, Error };
    Q_ENUM(Icon)
    enum class StartResult {
        Started,
        NoConnection, ///< the connection check said no
        Busy, ///< a crawl is still running
        NotStarted, ///< the crawler refused the address (it said why through userMessage)
    };
    /// Asks whether the Internet can be reached; true goes on.
    using ConnectionGate = std::function<bool()>;

    /// scan1 serves every purpose but those whose handler asks for the second crawler.
    /// Neither is owned.
    CrawlCoordinator(THttpScan *scan1, THttpScan *scan2, QObject *parent = nullptr);
    ~CrawlCoordinator() override;

    /// The settings the main window gives its crawlers: agent, depth 20, only links of the
    /// start site, all links reported, results file "quorbit.bin" (or "quorbit2.bin" for
    /// the second) in the temporary folder, and for the first the type filter on but empty.
    static void configureMainCrawler(THttpScan *scan, const QString &tempFolder, bool second);

    /// The handler serves every later run of `purpose` (replacing an earlier one) until it
    /// is destroyed. Not owned.
    void registerHandler(CrawlPurpose purpose, CrawlHandler *handler);
    CrawlHandler *handler(CrawlPurpose purpose) const { return m_handlers.value(purpose); }

    /// Receives the user-level log entries; it drops them itself while logging is off.
    void setActivityLog(ActivityLog *log);
    void setConnectionGate(ConnectionGate gate) { m_gate = std::move(gate); }
    /// Folder of "quorbit.bin", deleted at the end of every run (ends in "/").
    void setTempFolder(const QString &folder) { m_tempFolder = folder; }

    THttpScan *scan1() const { return m_scan1; }
    THttpScan *scan2() const { return m_scan2; }
    /// The crawler a run of `purpose` uses.
    THttpScan *scanFor(CrawlPurpose purpose) const;

    CrawlPurpose crawlPurpose() const { return m_purpose; }
    QString statisticsText() const { return m_statistics; }
    QString statusText() const { return m_status; }
    bool isBusy() const { return m_scan1Working || m_scan2Working; }
    /// The ribbon's "&Stop" is enabled.
    bool stopEnabled() const { return m_stopEnabled; }

    // Rules
    /// Trimmed, not empty, not exactly "http://www." and holding "://".
    static bool isValidSiteAddress(const QString &address);
    /// "Bitte geben Sie zuerst eine gültige Webseite ein!" with an example address.
    static QString invalidAddressMessage();
    /// The statistics display: one line per figure, each label 24 characters wide; the
    /// errors line only when withErrors.
    static QString formatStatistics(
        int inQueue, int downloading, int toAnalyze, int done, int retries, int errors, bool withErrors);

    // Actions
    /// While a crawl runs: tells the user so and returns true.
    bool refuseWhileBusy();
    /// Asks the connection gate (true without one).
    bool connectionAvailable() const { return !m_gate || m_gate(); }
    /// Starts a run for `purpose` on its crawler: "http://" in front when no scheme is
    /// given. False when it did not start (busy, no handler registered, refused address).
    bool startCrawl(CrawlPurpose purpose, const QString &address);
    /// The ribbon's "&Stop": stops HttpScan1; its handler hears of it at once.
    bool stop();
    /// The analysis tab's "Stop": stops both crawlers.
    void stopAll();

    /// A feature's message for the user, shown by the window as userMessage().
    void showMessage(Icon icon, const QString &caption, const QString &text);
    /// The same under the program title.
    void showMessage(Icon icon, const QString &text);
    /// Shows the statistics display (a collection is about to start).
    void requestStatisticsDisplay() { Q_EMIT statisticsDisplayRequested(); }
    /// Writes a user-level log entry.
    void log(const QString &text) const;

Q_SIGNALS:
    void statisticsChanged(const QString &text);
    void statusTextChanged(const QString &text);
    /// The statistics display is to be shown.
    void statisticsDisplayRequested();
    /// running: stop buttons on, "Seite(n) hinzufügen", analysis Start and navigation off.
    void crawlControlsChanged(bool running);
    /// The ribbon's "&Stop" alone (it disables itself once a stop was accepted).
    void stopEnabledChanged(bool enabled);
    /// A crawler began or ended a run; false once neither works.
    void busyChanged(bool busy);
    /// A run ended and its handler's end step is done (purpose as it was).
    void runEnded(CrawlPurpose purpose);
    void userMessage(CrawlCoordinator::Icon icon, const QString &caption, const QString &text);

private:
    CrawlHandler *currentHandler() const { return m_handlers.value(m_purpose); }
    void connectScan(THttpScan *scan, bool second);
    void onPageReceived(bool second, const CrawledPage &page);
    void onMetaTag(bool second, const QString &url, const HtmlMetaTag &tag);
    void onStats(int inQueue, int downloading, int toAnalyze, int done, int retries, int errors);
    void onWorking(bool second, bool working);
    void runFinished();
    void setStatus(const QString &text);
    void setCrawlControls(bool running);
    void setStopEnabled(bool enabled);
    /// Stops the run's crawler; its handler hears of the accepted stop.
    bool stopRun(bool byUser);

    QPointer<THttpScan> m_scan1;
    QPointer<THttpScan> m_scan2;
    QPointer<ActivityLog> m_log;
    ConnectionGate m_gate;
    QString m_tempFolder;
    QHash<CrawlPurpose, QPointer<CrawlHandler>> m_handlers;

    CrawlPurpose m_purpose = CrawlPurpose::CollectPages;
    bool m_runOnSecond = false;
    QString m_statistics;
    QString m_status;
    bool m_stopEnabled = false;
    bool m_scan1Working = false;
    bool m_scan2Working = false;
    int m_pagesReceived = 0;
    bool m_userStopped = false;
};

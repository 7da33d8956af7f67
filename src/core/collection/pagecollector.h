#pragma once

#include "core/app/activitylog.h"
#include "core/projects/contactfrompage.h"
#include "core/spider/httpscan.h"
#include "core/submission/recordset.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

/// The main window's side of the two crawlers HttpScan1 and HttpScan2: what the current
/// run is for (the crawl purpose), the shared handling of their signals (received pages,
/// statistics, start and end of a run), collecting a site's pages for the open project
/// and adding them to it, and fetching one page to read contact data from.
///
/// The window binds its controls to the signals: the stop buttons and the start buttons
/// follow crawlControlsChanged(), the busy state busyChanged(), and userMessage() is shown
/// as a message box. The collector never shows anything itself.
class PageCollector final : public QObject
{
    Q_OBJECT

public:
    /// Which feature a run of HttpScan1/HttpScan2 serves; set just before the run starts.
    enum CrawlPurpose : int {
        CollectPages = 0,
        BrokenLinks = 1,
        MetaTagAnalysis = 2,
        OnsitePage = 3,
        CompetitorKeywords = 4,
        SubmissionPage = 5,
        ContactDataPage = 6,
        OutgoingLinks = 7,
        SpiderViewPage = 8,
        MissingTags = 9,
    };
    enum class Icon { Information, Warning, Error };
    Q_ENUM(Icon)
    enum class StartResult {
        Started,
        InvalidPageLimit, ///< the page limit is not a whole number
        NoConnection, ///< the connection check said no
        Busy, ///< a crawl is still running
        NotStarted, ///< the crawler refused the address (it said why through userMessage)
    };
    enum class AddResult {
        Nothing, ///< the collected list was empty
        Added,
        MissingScheme, ///< a line without "http://" or "https://": nothing added, list emptied
        RefusedHost, ///< DomainEncode refused the host: nothing added, list kept
        NoProject, ///< no project is open: nothing added, list kept
    };
    /// Asks whether the Internet can be reached; true goes on.
    using ConnectionGate = std::function<bool()>;

    /// scan1 serves every purpose but 7, scan2 the outgoing links. Neither is owned.
    PageCollector(THttpScan *scan1, THttpScan *scan2, QObject *parent = nullptr);
    ~PageCollector() override;

    /// The settings the main window gives its crawlers: agent, depth 20, only links of the
    /// start site, all links reported, results file "quorbit.bin" (or "quorbit2.bin" for
    /// the second) in the temporary folder, and for the first the type filter on but empty.
    static void configureMainCrawler(THttpScan *scan, const QString &tempFolder, bool second);

    /// Where add-to-project puts the pages (the open project's records).
    void setRecordSet(RecordSet *records);
    /// Receives the user-level log entries; it drops them itself while logging is off.
    void setActivityLog(ActivityLog *log);
    void setConnectionGate(ConnectionGate gate) { m_gate = std::move(gate); }
    /// Folder of "quorbit.bin", deleted at the end of every run (ends in "/").
    void setTempFolder(const QString &folder) { m_tempFolder = folder; }

    THttpScan *scan1() const { return m_scan1; }
    THttpScan *scan2() const { return m_scan2; }

    // Main-window state
    int crawlPurpose() const { return m_purpose; }
    /// The address the user last entered (`URLEdit`).
    QString currentSiteAddress() const { return m_siteAddress; }
    void setCurrentSiteAddress(const QString &address);
    /// How many addresses a collection may gather, start address included (`MaxPagesEdit`).
    QString pageLimitText() const { return m_pageLimitText; }
    void setPageLimitText(const QString &text) { m_pageLimitText = text; }
    /// The collected addresses (`ErgMemo`); line 1 is the start address.
    QStringList collectedList() const { return m_collected; }
    void setCollectedList(const QStringList &lines);
    QString statisticsText() const { return m_statistics; }
    QString statusText() const { return m_status; }
    bool isBusy() const { return m_scan1Working || m_scan2Working; }
    /// The ribbon's "&Stop" is enabled.
    bool stopEnabled() const { return m_stopEnabled; }
    /// The two result counters of the site analyses, reset at every crawl start.
    int goodCount() const { return m_goodCount; }
    int otherCount() const { return m_otherCount; }
    void countGood() { ++m_goodCount; }
    void countOther() { ++m_otherCount; }

    /// A one-page fetch (purposes 3, 5, 6 and 8) has ended; the page it kept is below,
    /// with an empty fetchedUrl() when no page came.
    bool pageFetched() const { return m_pageFetched; }
    QString fetchedHost() const { return m_fetchedHost; }
    QString fetchedUrl() const { return m_fetchedUrl; }
    QString fetchedHead() const { return m_fetchedHead; }
    QString fetchedBody() const { return m_fetchedBody; }
    /// What the last contact-data read found.
    const ContactPageValues &contactValues() const { return m_contact.values(); }

    // Rules
    /// Trimmed, not empty, not exactly "http://www." and holding "://".
    static bool isValidSiteAddress(const QString &address);
    /// "Bitte geben Sie zuerst eine gültige Webseite ein!" with an example address.
    static QString invalidAddressMessage();
    static QString pageLimitMessage();
    static QString missingSchemeMessage();
    /// An address worth collecting: a known page extension, a final "/", or a last path
    /// part without ".".
    static bool qualifiesAsPage(const QString &url);
    /// The statistics display: one line per figure, each label 24 characters wide; the
    /// errors line only when withErrors.
    static QString formatStatistics(
        int inQueue, int downloading, int toAnalyze, int done, int retries, int errors, bool withErrors);

    // Actions
    /// "Seite mit Unterseiten hinzufügen" after the address check: the page limit must be a
    /// number and the connection there; then a crawl of the current site address collects
    /// up to that many addresses and adds them to the project when it ends.
    StartResult startCollection();
    /// Starts a crawl for a purpose (all but 6): "http://" in front when no scheme is given;
    /// the collected list then holds the address alone. False when it did not start.
    bool startCrawl(int purpose, const QString &address);
    /// "einlesen starten": fetches one page and reads title, description and keywords.
    StartResult startContactRead(const QString &address);
    /// "Seite hinzufügen": the address alone is added to the project.
    AddResult addSinglePage(const QString &address);
    /// Add-to-project on the collected list.
    AddResult addToProject();
    /// The ribbon's "&Stop": stops HttpScan1; a collection adds what it has at once.
    bool stop();
    /// The analysis tab's "Stop": stops both crawlers.
    void stopAll();

Q_SIGNALS:
    void statisticsChanged(const QString &text);
    void statusTextChanged(const QString &text);
    void collectedListChanged(const QStringList &lines);
    void currentSiteAddressChanged(const QString &address);
    /// A collection started: the statistics display is to be shown.
    void statisticsDisplayRequested();
    /// running: stop buttons on, "Seite(n) hinzufügen", analysis Start and navigation off.
    void crawlControlsChanged(bool running);
    /// The ribbon's "&Stop" alone (it disables itself once a stop was accepted).
    void stopEnabledChanged(bool enabled);
    /// A crawler began or ended a run; false once neither works.
    void busyChanged(bool busy);
    /// A one-page fetch (purposes 3, 5, 6 and 8) has ended.
    void pageFetchedChanged(int purpose);
    /// A line for the analysis memo ("OK: " + address during a broken-links run).
    void analysisLine(const QString &line);
    /// Contact data read from the page: the edits to overwrite.
    void contactValuesRead(const ContactPageValues &values);
    /// A site-analysis run (purposes 1, 2, 4, 7, 9) ended: its report is due now, before
    /// the buttons come back.
    void reportsDue(int purpose);
    /// A run ended and its end steps are done (purpose as it was).
    void runEnded(int purpose);
    void userMessage(PageCollector::Icon icon, const QString &caption, const QString &text);

private:
    void onPageReceived(const QString &host, const QString &url, const QString &head, const QString &body);
    void onMetaTag(const QString &tagType,
        const QString &attrib1,
        const QString &value1,
        const QString &attrib2,
        const QString &value2,
        const QString &attrib3,
        const QString &value3);
    void onStats(bool second, int inQueue, int downloading, int toAnalyze, int done, int retries, int errors);
    void onWorking(bool second, bool working);
    void runStarted();
    void runFinished();
    void setStatus(const QString &text);
    void setCrawlControls(bool running);
    void setStopEnabled(bool enabled);
    bool stopScan1(bool byUser);
    bool refuseWhileBusy();
    void log(const QString &text) const;
    bool siteAddressMatches(const QString &address) const;

    QPointer<THttpScan> m_scan1;
    QPointer<THttpScan> m_scan2;
    QPointer<RecordSet> m_records;
    QPointer<ActivityLog> m_log;
    ConnectionGate m_gate;
    QString m_tempFolder;

    int m_purpose = CollectPages;
    QString m_siteAddress;
    QString m_pageLimitText = QStringLiteral("10");
    int m_pageLimit = 10;
    QStringList m_collected;
    QString m_statistics;
    QString m_status;
    bool m_stopEnabled = false;
    bool m_scan1Working = false;
    bool m_scan2Working = false;
    int m_goodCount = 0;
    int m_otherCount = 0;
    int m_pagesReceived = 0;
    bool m_userStopped = false;
    bool m_refusedThisRun = false;
    QString m_runAddress;

    bool m_pageFetched = false;
    QString m_fetchedHost;
    QString m_fetchedUrl;
    QString m_fetchedHead;
    QString m_fetchedBody;
    ContactFromPage m_contact;
};

#pragma once

#include "core/app/datapaths.h"
#include "core/net/fetchpolicy.h"

#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

/// What one ranking run is asked to find.
struct RankingRequest
{
    /// The site address as the window keeps it (lower-cased host or last path part); a page
    /// whose HTML holds it (any letter case) counts as found. A site with umlauts is found in
    /// its Unicode and in its "xn--" form.
    QString siteAddress;
    /// The search term exactly as typed.
    QString searchTerm;
    /// Pages 1..maxPage of each engine are searched; 0 or less searches none.
    int maxPage = 5;
    /// Engine names (template file names before the first "."), in grid order.
    QStringList engines;
    /// Names the report file ("Ranking_<project>.html").
    QString projectName;
};

/// How one engine came out.
struct RankingResult
{
    enum Outcome {
        Found, ///< the site is on page `page`
        NotFound, ///< pages 1..maximum were read; the site is on none of them
        Failed, ///< page `page` could not be fetched; the pages before it did not hold the site
    };
    QString engine;
    QString displayName;
    Outcome outcome = NotFound;
    int page = 0;
    /// The query address of the last page fetched; empty when no page was fetched.
    QString lastAddress;

    /// "Seite 3", "nicht gefunden" or "Fehler: Seite 2 konnte nicht abgerufen werden".
    QString verdict() const;
};

/// The ranking check: for every engine, fetches its result pages 1, 2, ... by the engine's
/// ranking template, saves each in the temporary folder (engine + page number + ".html"),
/// and stops at the first page whose HTML contains the site address. At the end the report
/// "Ranking-Bericht" is written to "reports/Ranking_<project>.html" in the report frame.
///
/// Asynchronous on the caller's thread: each fetch runs on a worker thread (the ranking-page
/// policy: agent "Browser", system proxy, 7 s of silence, one minute in all, no cache, decoded
/// by the page's declared charset) and the run continues when it has answered, so the window
/// stays responsive and shows progressLine() as it comes. A page that fails (no answer, a
/// status other than 2xx, a stall, endless redirects) makes the engine "Fehler: Seite n
/// konnte nicht abgerufen werden", never "nicht gefunden".
class RankingCheck final : public QObject
{
    Q_OBJECT

public:
    /// Fetches one address and returns the page, or why it could not be opened. Runs on a
    /// worker thread; should end soon after `cancel` turns true.
    using Fetch = std::function<FetchResult(const QString &address, const std::atomic_bool *cancel)>;

    explicit RankingCheck(const DataPaths &paths, QObject *parent = nullptr);
    ~RankingCheck() override;

    /// The default fetch: a GET under the ranking-page policy.
    static Fetch defaultFetch();
    void setFetch(Fetch fetch) { m_fetch = std::move(fetch); }

    bool isRunning() const { return m_running; }
    /// Starts a run; false (and nothing happens) while one is running.
    bool start(const RankingRequest &request);
    /// Ends a running run at once (the fetch under way is aborted); no report is written and
    /// finished(false) follows.
    void cancel();

    const QList<RankingResult> &results() const { return m_results; }
    /// Where the last run's report is (or would be) written.
    QString reportPath() const { return m_reportPath; }
    /// The report lines of the last finished run.
    const QStringList &reportLines() const { return m_report; }

    /// "Durchsuche Seite: 2 / engine"
    static QString pageLine(int pageNumber, const QString &engine);
    /// "Position: web.de / Seite 2" and its kin.
    static QString positionLine(const RankingResult &result);

Q_SIGNALS:
    /// A line for the progress log.
    void progressLine(const QString &line);
    void engineFinished(const RankingResult &result);
    /// The run has ended: `reportWritten` is true when the report file was saved.
    void finished(bool reportWritten);
    /// The report could not be saved (German text with the reason).
    void reportFailed(const QString &message);

private:
    void nextStep();
    void fetchDone(int generation, const QString &address, const FetchResult &answer);
    void finishEngine(RankingResult::Outcome outcome, int page);
    void finishRun();

    DataPaths m_paths;
    Fetch m_fetch;
    QThreadPool m_pool;
    std::shared_ptr<std::atomic_bool> m_cancel;

    RankingRequest m_request;
    QList<RankingResult> m_results;
    QStringList m_report;
    QString m_reportPath;
    bool m_running = false;
    int m_generation = 0;
    int m_engineIndex = 0;
    int m_pageIndex = 0;
    QString m_lastAddress;
};

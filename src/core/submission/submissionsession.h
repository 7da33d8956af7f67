#pragma once

#include "core/app/datapaths.h"
#include "core/submission/joblist.h"
#include "core/submission/proactive.h"
#include "core/submission/submissionfetch.h"
#include "core/submission/submissionrun.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>

class ActivityLog;
class CurrentProject;
class EngineCatalog;
class PagePreparer;
class ProgramSettings;
class RecordSet;
class THttpScan;

/// One automatic submission from the checks before it to its end: the marks, the connection,
/// the re-submission warning, the contact data, the page preparation, the jobs, the run,
/// the records stamped, the result-pages report and the end message.
///
/// The session asks its questions through signals and takes the answers through methods, so
/// a window can show them as message boxes and a test can answer them directly. An answer
/// may come at once (from inside the signal, as a modal box gives it) or later.
///
/// ```
///  Idle ─start()─> CheckingConnection ─answerConnectionCheck(true)─> [Confirming ─confirm(true)─>] Running
///      no marks, no connection, warning declined: ended(NotStarted)
///  Running: the records are written; contact data missing: contactDataNeeded, ended(Stopped)
///      pages read from the site first: Preparing ─> Running
///  Preparing/Running ─abort()/close()─> Aborting ─ last worker ended ─> ended(Aborted)
///  Running ─ last job ended ─> ended(Completed, "Anmeldung fertig! ...")
/// ```
/// Confirming is skipped when no selected page was submitted within the re-submission days.
/// Destroying the session during a run (the quick exit) cancels the requests, waits for the
/// workers and emits nothing more.
class SubmissionSession final : public QObject
{
    Q_OBJECT

public:
    enum class State {
        Idle,
        /// connectionCheckNeeded() was emitted; waits for answerConnectionCheck().
        CheckingConnection,
        /// confirmationNeeded() was emitted; waits for confirm().
        Confirming,
        /// The pages to submit are being read for their title, description and keywords.
        Preparing,
        /// The jobs are being sent.
        Running,
        /// The run was aborted; the workers still running finish their job.
        Aborting,
    };
    Q_ENUM(State)

    enum class End {
        /// Refused before anything was written (no marks, no connection, warning declined).
        NotStarted,
        /// Stopped after the records were written (contact data missing); the empty report
        /// was written.
        Stopped,
        /// Aborted (by the user or by closing); what was done is recorded.
        Aborted,
        /// Every job was worked through; the message is submissionDoneMessage().
        Completed,
    };
    Q_ENUM(End)

    enum class Refusal {
        /// "Erstanmeldung" without any page marked.
        NoPagesSelected,
        /// "Erstanmeldung" without any engine ticked.
        NoEnginesSelected,
        /// The run itself found no marked page (shown as a warning, not an error).
        NoPagesMarked,
    };
    Q_ENUM(Refusal)

    struct Options
    {
        /// The wait of every job before its result page is written.
        std::chrono::milliseconds minimumJobTime = std::chrono::seconds(5);
        /// Time-outs and limits of the requests (progress and proxy are filled in here).
        SubmissionFetchOptions fetch = defaultFetchOptions();
        /// The clock of the re-submission checks.
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };
    static SubmissionFetchOptions defaultFetchOptions();

    /// What the session works on (the workspace's pieces, or a test's); all of it outlives
    /// the session. The log may be null.
    struct Context
    {
        DataPaths paths;
        ProgramSettings *settings = nullptr;
        ActivityLog *log = nullptr;
        CurrentProject *project = nullptr;
        RecordSet *records = nullptr;
        EngineCatalog *engines = nullptr;
    };

    SubmissionSession(const Context &context, const Options &options, QObject *parent = nullptr);
    /// Cancels what still runs without emitting anything more.
    ~SubmissionSession() override;

    State state() const { return m_state; }
    /// From start() until ended().
    bool isActive() const { return m_state != State::Idle; }
    bool isProactive() const { return m_proactive; }
    /// The run of the current or last submission (null before the first).
    SubmissionRun *run() const { return m_run; }
    /// The job lines of the last run (passwords masked).
    QStringList jobList() const { return m_jobLines; }
    /// The HTML lines of the last result-pages report.
    QStringList resultPagesReport() const { return m_report; }
    /// "<Projects folder><project folder>/".
    QString projectFolderPath() const;

    /// Limits the workers running at once; takes effect at once during a run.
    void setParallelProcesses(int count);
    int parallelProcesses() const { return m_parallel; }

    /// "Erstanmeldung": refuses without marked pages or ticked engines, else start(false).
    bool startFirstSubmission();
    /// The proposal search refuses without marked pages or ticked engines (refused() tells).
    bool checkProposalSearch();
    /// A run over the checked proposals of the proactive re-submission.
    void startProactive(const ProactiveProposals &proposals);
    /// The run, in normal or proactive mode (DoAnmeldung). Does nothing while active or
    /// without an open project.
    void start(bool proactive);

    /// The answer to connectionCheckNeeded(): true goes on, false ends without a run.
    void answerConnectionCheck(bool connected);
    /// The answer to confirmationNeeded(): true goes on, false ends without a run.
    void confirm(bool yes);

    /// "Abbrechen": drops the jobs not yet started; the running ones finish and are recorded.
    /// False when there is nothing to abort.
    bool abort();
    /// The program is being closed during a run: as abort(), without the user's message.
    bool close();
    /// The program quits at once: records what has been submitted so far. The session is
    /// expected to be destroyed next.
    void quickExit();

Q_SIGNALS:
    void stateChanged(SubmissionSession::State state);
    /// The submission was refused before it began; the text is the message to show.
    void refused(SubmissionSession::Refusal reason, const QString &text);
    /// Is the Internet reachable? Answer with answerConnectionCheck().
    void connectionCheckNeeded();
    /// A yes/no question (the re-submission warning). Answer with confirm().
    void confirmationNeeded(const QString &question);
    /// The checks passed: the run's display starts afresh.
    void runBeginning();
    /// The project's contact data lack fields; the message names them. The run stops.
    void contactDataNeeded(const QString &message);
    /// The page preparation starts, shows one page, ends.
    void preparationStarted();
    void pagePrepared(const QString &page, const PageData &data, int percent);
    void preparationEnded();
    /// The run's display: a slot's text, the workers running, the bytes of a request.
    void slotChanged(int slot, const QString &text);
    void runningWorkersChanged(int running);
    void bytesProgress(qint64 bytes);
    /// One job ended; the counters include it.
    void jobFinished(const SubmissionResult &result, int finishedJobs, int totalJobs);
    /// abort() or close() took effect; the text is what the user is told after his abort
    /// (empty for close()). The running workers still end, then ended(Aborted).
    void aborting(bool byUser, const QString &message);
    /// The submission ended; the records are stamped and the report is written. The
    /// message is the end message to show (only for Completed).
    void ended(SubmissionSession::End end, const QString &message);

private:
    void setState(State state);
    void checkResubmission();
    void begin();
    void preparePages();
    void pagesPrepared(bool cancelled);
    void buildJobsAndRun();
    void onJobFinished(const SubmissionResult &result, int finished, int total);
    void onRunFinished(bool aborted);
    bool requestAbort(bool byUser);
    void endEarly();
    void finish(End end);
    void writeLog(const QString &message);
    PageData projectPageData() const;
    QStringList pagesToSubmit() const;

    Context m_context;
    Options m_options;
    THttpScan *m_crawler = nullptr;
    PagePreparer *m_preparer = nullptr;
    QPointer<SubmissionRun> m_run;
    State m_state = State::Idle;
    int m_parallel = SubmissionRun::DefaultParallelProcesses;
    bool m_proactive = false;
    bool m_abortRequested = false;
    bool m_destroying = false;
    ProactiveProposals m_proposals;
    QStringList m_report;
    QStringList m_jobLines;
    PageDataList m_pageData;
};

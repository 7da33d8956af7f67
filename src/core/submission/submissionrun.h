#pragma once

#include "joblist.h"
#include "submissionfetch.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include "core/submission/recordset.h"
#include <atomic>
#include <chrono>

#include <functional>
#include <memory>

/// The outcome of one finished job.
struct SubmissionResult
{
    SubmissionJob job;
    /// The engine answered (and the job is recorded as submitted).
    bool success = false;
    /// Why a job that was sent got no answer; None for an answered or a refused job.
    SubmissionAnswer::Error error = SubmissionAnswer::Error::None;

    /// "Seite angemeldet!", "Seite nicht erreichbar!", or the job's refusal when it was not sent.
    QString status() const;
    /// engine + " ---> " + page + " ---> " + status: a line of the result list.
    QString resultLine() const;
};

/// "Anmeldung fertig! Es wurden " + submitted + " Seite(n) angemeldet.", followed by how many
/// jobs failed when any did: a failed job is never counted as submitted.
QString submissionDoneMessage(int submitted, int failed);

/// Works through the jobs of an automatic submission run on worker threads, at most the set
/// number of parallel processes at a time. Each worker sends its job's request, waits the
/// minimum job time, writes the engine's answer to the job's result page in the reports
/// folder and hands its result back. Everything else (counters, slot labels, the result
/// list, the report rows) is changed on the thread that owns the run, in the order the
/// workers end, so the owner's signals need no locking.
class SubmissionRun final : public QObject
{
    Q_OBJECT

public:
    static constexpr int SlotCount = 10;
    static constexpr int MinParallelProcesses = 1;
    static constexpr int MaxParallelProcesses = 10;
    static constexpr int DefaultParallelProcesses = 5;

    /// Sends one job and returns the engine's answer, or why there is none. Runs on worker
    /// threads, several at once; reports the bytes read through progress (an object of the
    /// run's thread) and gives up early once cancel becomes true (the run is being destroyed).
    using FetchFunction = std::function<SubmissionAnswer(
        const SubmissionJob &job, FetchProgress *progress, const std::atomic_bool *cancel)>;

    /// FetchSubmissionUrl with the given options (their progress and cancel fields are set
    /// by the run).
    static FetchFunction networkFetch(const SubmissionFetchOptions &options);

    /// minimumJobTime: how long each worker waits after its request before writing the result
    /// page (5 s in the program; tests and benchmarks shorten it).
    SubmissionRun(FetchFunction fetch,
        const QString &reportsFolder,
        std::chrono::milliseconds minimumJobTime = std::chrono::seconds(5),
        QObject *parent = nullptr);
    /// Cancels the requests still running and waits for their workers.
    ~SubmissionRun() override;

    /// Limits the workers running at once (clamped to 1..10). Takes effect at once, also
    /// while a run is going on.
    void setParallelProcesses(int count);
    int parallelProcesses() const { return m_parallel; }

    /// Starts working through the jobs in their order. False when a run is going on.
    bool start(const QList<SubmissionJob> &jobs);
    /// Drops the jobs not yet started; running workers finish their job. Returns false when
    /// there is no run to abort or the abort was already requested.
    bool abort();

    bool isRunning() const { return m_running; }
    bool abortRequested() const { return m_abortRequested; }
    int totalJobs() const { return m_jobs.size(); }
    int finishedJobs() const { return m_results.size(); }
    /// The finished jobs that got an answer (and are recorded as submitted).
    int successfulJobs() const;
    /// The message shown when the run ended normally (submissionDoneMessage()).
    QString doneMessage() const;
    int runningWorkers() const { return m_runningWorkers; }
    int nextJob() const { return m_nextJob; }
    /// The most workers that ran at the same time in the last run.
    int peakWorkers() const { return m_peakWorkers; }

    const QList<SubmissionJob> &jobs() const { return m_jobs; }
    const QList<SubmissionResult> &results() const { return m_results; }
    /// "Angemeldete Seiten:" followed by one result line per finished job.
    QStringList resultLines() const;
    /// The engine and page of every job finished with success, for the records.
    QList<RecordSet::Submitted> submittedPages() const;
    /// The result-pages report rows of the finished jobs, in finishing order.
    const QStringList &reportRows() const { return m_reportRows; }
    /// "FREE:" or "WORK: " + engine.
    QString slotText(int slot) const;

    QString reportsFolder() const { return m_reportsFolder; }
    /// The full path of a job's result page.
    QString resultPagePath(const SubmissionJob &job) const;

    /// The five report lines of one finished job.
    static QStringList reportRowsFor(const SubmissionJob &job);

Q_SIGNALS:
    void started(int totalJobs);
    void slotChanged(int slot, const QString &text);
    void runningWorkersChanged(int running);
    /// The latest byte count of any worker's current request.
    void bytesProgress(qint64 bytes);
    /// One job ended; the counters already include it.
    void jobFinished(const SubmissionResult &result, int finishedJobs, int totalJobs);
    /// All workers ended: every job was done, or the run was aborted and the last running
    /// worker has ended.
    void finished(bool aborted);

private:
    struct Shared;

    void pump();
    void startJob(int index);
    void jobDone(int index, int slot, SubmissionAnswer::Error error, bool sent);

    std::shared_ptr<Shared> m_shared;
    FetchProgress m_progress;
    QThreadPool m_pool;
    QString m_reportsFolder;
    int m_parallel = DefaultParallelProcesses;
    bool m_running = false;
    bool m_abortRequested = false;
    QList<SubmissionJob> m_jobs;
    int m_nextJob = 0;
    int m_runningWorkers = 0;
    int m_peakWorkers = 0;
    QList<SubmissionResult> m_results;
    QStringList m_reportRows;
    QStringList m_slots;
};

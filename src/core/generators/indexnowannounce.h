#pragma once

#include "core/engines/enginetemplate.h"
#include "core/net/fetchjob.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;

/// An engine template that sends the project's IndexNow key.
struct IndexNowEngine
{
    QString name;
    EngineTemplate tpl;
};

/// The IndexNow templates of a template folder, in the folder's order.
QList<IndexNowEngine> readIndexNowEngines(const QString &templateFolder);

/// What one engine said to the addresses sent to it.
struct IndexNowEngineResult
{
    QString engine;
    int sent = 0;
    int accepted = 0;
    /// Why the engine was given up (German); empty while it took every address.
    QString refusal;
};

/// The German reading of an IndexNow answer: "" for an accepted one (200, 202).
QString indexNowRefusalText(int httpStatus, const QString &networkError);

/// Announces the addresses of a sitemap through IndexNow engines: one request per address
/// and engine, built from the engine's template like a submission, up to ten at a time.
/// An engine that refuses (wrong key, foreign host, too many requests, no answer) is given
/// up at its first refusal, since every further address would be refused the same way. An
/// answer that breaks off after its head (a stall, a body past the limit) is no acceptance.
class IndexNowAnnouncer final : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxParallel = 10;

    explicit IndexNowAnnouncer(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~IndexNowAnnouncer() override;

    /// The limits of each request (FetchPolicies::indexNow() unless set; tests shorten them).
    void setFetchPolicy(const FetchPolicy &policy) { m_policy = policy; }

    /// False (and nothing sent) when the key is not a valid IndexNow key, or there is no
    /// engine or no address.
    bool start(const QList<IndexNowEngine> &engines, const QString &key, const QStringList &addresses);
    /// Stops at once; requests in flight are aborted and finished() still comes.
    void cancel();
    bool isRunning() const { return m_running; }

    /// The summary shown to the user after a run.
    static QString summaryText(const QList<IndexNowEngineResult> &results, bool cancelled);

Q_SIGNALS:
    void progress(int done, int total);
    void finished(const QList<IndexNowEngineResult> &results, bool cancelled);

private:
    struct Job
    {
        int engine;
        QString address;
    };
    void pump();
    void replyDone(FetchJob *job, int engine, const FetchResult &answer);
    void finishIfDone();

    QPointer<QNetworkAccessManager> m_network;
    QList<IndexNowEngine> m_engines;
    QList<IndexNowEngineResult> m_results;
    QList<Job> m_jobs;
    qsizetype m_next = 0;
    QString m_key;
    FetchPolicy m_policy = FetchPolicies::indexNow();
    QList<QPointer<FetchJob>> m_inFlight;
    int m_done = 0;
    bool m_running = false;
    bool m_cancelled = false;
};

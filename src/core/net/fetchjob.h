#pragma once

#include "core/net/fetchpolicy.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <functional>

class QNetworkAccessManager;

/// One fetch under a policy, on the caller's access manager (its proxy, cookies and
/// authentication stay as the caller set them). Redirects are followed by hand under the
/// shared rules (301, 302, 303, 307, 308; 303, and 301/302 after a POST, go on as GET, as
/// browsers do), the body is counted as it arrives, the silence timer restarts with every
/// byte and the deadline covers the whole chain.
///
/// finished() comes exactly once and never inside start(), unless cancel() came first; the
/// job deletes itself afterwards. A job whose parent goes away ends silently with it.
class FetchJob final : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const FetchResult &)>;

    /// Starts a fetch; the request goes out on the next turn of the event loop.
    static FetchJob *start(QNetworkAccessManager *manager,
        const FetchRequest &request,
        const FetchPolicy &policy,
        QObject *parent = nullptr);
    /// The same, with `done` called in `context` (which owns the job) when it ends.
    static FetchJob *start(QNetworkAccessManager *manager,
        const FetchRequest &request,
        const FetchPolicy &policy,
        QObject *context,
        Handler done);

    ~FetchJob() override;

    /// Ends the fetch at once; finished() does not come.
    void cancel();
    bool isRunning() const { return !m_done; }
    /// What has arrived so far (complete once finished).
    const FetchResult &result() const { return m_result; }

Q_SIGNALS:
    void finished(const FetchResult &result);
    /// Body bytes kept so far.
    void bytesReceived(qint64 bytes);

private:
    FetchJob(QNetworkAccessManager *manager, const FetchRequest &request, const FetchPolicy &policy, QObject *parent);

    void send(const QUrl &url);
    void onHead();
    void onData();
    void onFinished();
    bool followRedirect(int status);
    void dropReply();
    void fail(FetchResult::Error error);
    void finish(FetchResult::Error error);

    QPointer<QNetworkAccessManager> m_manager;
    FetchRequest m_request;
    FetchPolicy m_policy;
    FetchResult m_result;
    // Guarded: a manager that goes first takes its replies with it.
    QPointer<QNetworkReply> m_reply;
    QUrl m_current;
    QSet<QString> m_visited;
    QTimer m_silence;
    QTimer m_deadline;
    bool m_done = false;
};

/// The blocking form for worker threads: runs the fetch on `manager` (which must live in
/// the calling thread) in a local event loop. A set `cancel` flag ends it within a tenth of
/// a second with the error Cancelled; `progress` hears the body bytes kept so far.
FetchResult fetchBlocking(QNetworkAccessManager *manager,
    const FetchRequest &request,
    const FetchPolicy &policy,
    const std::atomic_bool *cancel = nullptr,
    const std::function<void(qint64)> &progress = {});

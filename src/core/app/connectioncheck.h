#pragma once

#include "core/net/fetchjob.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class ProgramSettings;

/// Whether the Internet can be reached before an on-line operation. The answer is yes at
/// once when the user chose to ignore the warnings (for good: the "IgnoreConnection"
/// setting; until the program ends: a flag held here) or the system reports a connection;
/// otherwise the probe address is fetched ("Browser" agent, system proxy, 5 s time-out,
/// no cache, the connection-check policy of the fetch layer) and any HTTP answer counts as connected. Asking the user
/// is the GUI's part.
class ConnectionCheck final : public QObject
{
    Q_OBJECT

public:
    /// manager is for the probe alone: it is switched to the system's proxy configuration.
    ConnectionCheck(QNetworkAccessManager *manager, ProgramSettings *settings, QObject *parent = nullptr);

    bool ignoreUntilExit() const { return m_ignoreUntilExit; }
    void setIgnoreUntilExit(bool on) { m_ignoreUntilExit = on; }
    /// The lasting flag lives in the settings; setting it writes "Program.ini" at once.
    bool ignorePermanently() const;
    void setIgnorePermanently(bool on);
    /// Either ignore flag is set.
    bool ignoring() const;

    /// Whether the system's network status is asked before probing (on by default; tests
    /// switch it off so the probe always runs).
    void setUseSystemStatus(bool on) { m_useSystemStatus = on; }
    /// True when the system reports that it is on-line.
    bool systemReportsOnline() const;

    /// Starts a check; finished() follows (queued even when the answer is known at once).
    /// While a probe runs, a further start() waits for the same answer.
    void start();
    bool isRunning() const;
    /// The probe alone, without the ignore flags and the system status.
    void probe();

Q_SIGNALS:
    void finished(bool connected);

private:
    void onProbeDone(const FetchResult &result);

    QNetworkAccessManager *m_manager;
    ProgramSettings *m_settings;
    QPointer<FetchJob> m_probe;
    bool m_ignoreUntilExit = false;
    bool m_useSystemStatus = true;
};

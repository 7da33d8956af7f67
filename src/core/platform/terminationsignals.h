#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

/// The end of a desktop session and `kill` reach a Unix program as SIGTERM, SIGHUP or
/// SIGINT, which would end it at once and lose what the full close saves (settings, the
/// open project, the recent list, the log's last entry). While an object of this class
/// exists, such a signal becomes a call of the handler on the thread that created it, so the
/// handler can close the main window the way "Programm beenden" does. Elsewhere the window
/// system asks the window to close and this class does nothing. One object at a time.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    /// A signal that came before a handler was set is passed on to it at once.
    void setHandler(std::function<void()> handler);

private:
    void received();

    std::function<void()> m_handler;
    bool m_pending = false;
    QSocketNotifier *m_notifier = nullptr;
};

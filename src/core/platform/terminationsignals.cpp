/*
 * Turns SIGTERM, SIGHUP and SIGINT into a call on the creating thread: the signal handler writes
 * one byte to a socket pair, and a notifier on the other end calls received. received runs the
 * handler, or marks the signal pending for setHandler when no handler is set yet. Off Unix nothing
 * is installed.
 */
#include "terminationsignals.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only do async-signal-safe things; writing one byte to a socket is
// one of them, and the socket notifier turns it into an event of the owner's thread.
int g_pipe[2] = { -1, -1 };
constexpr int HandledSignals[] = { SIGTERM, SIGHUP, SIGINT };

// Runs in signal context, so it only writes one byte; if the non-blocking socket is full the write
// fails, but bytes already queued still wake the notifier.
extern "C" void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    // On failure no signal is caught and m_notifier stays null, which the destructor checks before
    // undoing anything.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    for (int fd : g_pipe)
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::received);

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : HandledSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : HandledSignals)
        ::sigaction(signal, &action, nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::received()
{
    char bytes[16];
    // Reads until a short read empties the socket, so several signals in a row give one handler
    // call.
    while (::read(g_pipe[1], bytes, sizeof bytes) == sizeof bytes) { }
    if (m_handler)
        m_handler();
    else
        m_pending = true;
}

#else

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{ }

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::received() { }

#endif

void TerminationSignals::setHandler(std::function<void()> handler)
{
    m_handler = std::move(handler);
    if (m_pending && m_handler) {
        m_pending = false;
        m_handler();
    }
}

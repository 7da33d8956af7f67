#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QUrl>

#include <functional>
#include <memory>
#include <thread>

#include <httplib.h>

class QTcpSocket;

/// A cpp-httplib server on 127.0.0.1 (free port) running in its own thread, so tests may
/// call blocking code on the test thread while the server answers. Add handlers through
/// server() before start().
class TestHttpServer final
{
public:
    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer &) = delete;
    TestHttpServer &operator=(const TestHttpServer &) = delete;

    httplib::Server &server() { return m_server; }
    /// Binds and starts serving; false when no port could be bound.
    bool start();
    void stop();
    int port() const { return m_port; }
    /// "http://127.0.0.1:<port>" + path (path starts with "/").
    QString url(const QString &path = QString()) const;
    QUrl qurl(const QString &path = QString()) const { return QUrl(url(path)); }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

/// A raw TCP server on 127.0.0.1 in its own thread, for answers shaped byte by byte
/// (exact headers, stalls, resets). The handler runs on the server thread once a whole
/// request head (and its Content-Length body) has arrived; it writes to the socket and may
/// keep it open (return false) or have it closed after flushing (return true).
class RawHttpServer final
{
public:
    using Handler = std::function<bool(const QByteArray &request, QTcpSocket *socket)>;

    explicit RawHttpServer(Handler handler);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer &) = delete;
    RawHttpServer &operator=(const RawHttpServer &) = delete;

    bool start();
    int port() const { return m_port; }
    QString url(const QString &path = QString()) const;
    QUrl qurl(const QString &path = QString()) const { return QUrl(url(path)); }
    /// Every complete request received so far, in order.
    QList<QByteArray> requests() const;

private:
    class Worker;
    Handler m_handler;
    QThread m_thread;
    Worker *m_worker = nullptr;
    int m_port = 0;
    mutable QMutex m_mutex;
    QList<QByteArray> m_requests; // guarded by m_mutex
    friend class Worker;
};

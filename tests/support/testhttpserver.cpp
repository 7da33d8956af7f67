/*
 * Two loopback servers for tests, each serving on its own thread. TestHttpServer binds cpp-httplib
 * to a free port, runs listen_after_bind on a std::thread and stops by joining it. RawHttpServer
 * moves a Qt Worker onto a QThread. The Worker's QTcpServer splits the incoming bytes into whole
 * requests, logs each under the owner's mutex and passes it to the owner's handler, all on that
 * thread.
 */
#include "testhttpserver.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>

using namespace Qt::StringLiterals;

TestHttpServer::TestHttpServer() = default;

TestHttpServer::~TestHttpServer()
{
    stop();
}

bool TestHttpServer::start()
{
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        return false;
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // start returns only once the server is running, so a test may send its first request
    // immediately.
    while (!m_server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void TestHttpServer::stop()
{
    // The thread is joinable only after a successful start, so stop does nothing before start or
    // on a second call.
    if (m_thread.joinable()) {
        m_server.stop();
        m_thread.join();
    }
}

QString TestHttpServer::url(const QString &path) const
{
    return u"http://127.0.0.1:"_s + QString::number(m_port) + path;
}

class RawHttpServer::Worker final : public QObject
{
public:
    explicit Worker(RawHttpServer *owner)
        : m_owner(owner)
    { }

    int listen()
    {
        m_server = new QTcpServer(this);
        // Port 0 lets the system choose a port; returning 0 tells start() that listening failed.
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        connect(m_server, &QTcpServer::newConnection, this, &Worker::accept);
        return m_server->serverPort();
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        }
    }

    void readFrom(QTcpSocket *socket)
    {
        // Bytes that do not yet form a whole request are kept in a socket property between
        // readyRead signals, so a request split across reads is reassembled.
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        for (;;) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                break;
            qsizetype length = 0;
            const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
            for (const QByteArray &line : lines) {
                // mid(15) skips "content-length:". Without that header the request is taken as
                // having no body.
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            // The 4 covers the blank line's CR LF CR LF: headEnd 100 with Content-Length 20 needs
            // 124 buffered bytes.
            const qsizetype total = headEnd + 4 + length;
            if (buffer.size() < total)
                break;
            const QByteArray request = buffer.left(total);
            buffer.remove(0, total);
            {
                QMutexLocker lock(&m_owner->m_mutex);
                m_owner->m_requests.append(request);
            }
            // true closes the socket after flushing and drops any bytes still buffered. false
            // loops on to the next request in the buffer.
            if (m_owner->m_handler(request, socket)) {
                socket->flush();
                socket->disconnectFromHost();
                return;
            }
        }
        socket->setProperty("buffer", buffer);
    }

    RawHttpServer *m_owner;
    QTcpServer *m_server = nullptr;
};

RawHttpServer::RawHttpServer(Handler handler)
    : m_handler(std::move(handler))
{ }

RawHttpServer::~RawHttpServer()
{
    if (m_thread.isRunning()) {
        // The worker and its QTcpServer belong to the server thread, so they are deleted there,
        // with the caller blocking until that finishes and before the event loop is quit.
        QMetaObject::invokeMethod(
            m_worker, [this] { delete m_worker; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
}

bool RawHttpServer::start()
{
    // The thread starts first so the blocking queued call has an event loop to run in; listen()
    // then creates the QTcpServer on the server thread.
    m_thread.start();
    m_worker = new Worker(this);
    m_worker->moveToThread(&m_thread);
    int port = 0;
    QMetaObject::invokeMethod(
        m_worker, [this, &port] { port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
    m_port = port;
    return m_port > 0;
}

QString RawHttpServer::url(const QString &path) const
{
    return u"http://127.0.0.1:"_s + QString::number(m_port) + path;
}

QList<QByteArray> RawHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

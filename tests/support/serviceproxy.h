#pragma once

#include "testhttpserver.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkProxy>
#include <QTcpSocket>

#include <functional>

/// An HTTP proxy on 127.0.0.1 that answers every request itself: tests set it as the
/// access manager's proxy, so the lookup services and the analysed site can carry their
/// real-looking host names while nothing leaves the machine. The route gets the host and
/// the request target (absolute form, as sent to a proxy) and returns the whole raw answer;
/// an empty answer closes the connection without a word (a failed lookup).
class ServiceProxy final
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray host;
        QByteArray target; ///< path and query, as received
        QByteArray userAgent;
        QByteArray referer;
    };
    using Route = std::function<QByteArray(const Request &)>;

    explicit ServiceProxy(Route route)
        : m_route(std::move(route))
        , m_server([this](const QByteArray &raw, QTcpSocket *socket) { return answer(raw, socket); })
    { }

    bool start() { return m_server.start(); }
    QNetworkProxy proxy() const
    {
        return QNetworkProxy(
            QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), static_cast<quint16>(m_server.port()));
    }
    QList<Request> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

    static QByteArray ok(const QByteArray &body, const QByteArray &type = "text/html; charset=utf-8")
    {
        return response(200, "OK", body, type);
    }
    static QByteArray response(int status,
        const QByteArray &reason,
        const QByteArray &body,
        const QByteArray &type = "text/html; charset=utf-8",
        const QByteArray &extra = QByteArray())
    {
        return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + type
            + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extra + "\r\n"
            + body;
    }

private:
    bool answer(const QByteArray &raw, QTcpSocket *socket)
    {
        Request request;
        const QList<QByteArray> lines = raw.left(raw.indexOf("\r\n\r\n")).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        QByteArray target = first.value(1);
        // Absolute form: "http://host/path?query".
        if (target.startsWith("http://")) {
            const qsizetype slash = target.indexOf('/', 7);
            target = slash < 0 ? QByteArray("/") : target.mid(slash);
        }
        request.target = target;
        for (const QByteArray &line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "host")
                request.host = value;
            else if (name == "user-agent")
                request.userAgent = value;
            else if (name == "referer")
                request.referer = value;
        }
        {
            QMutexLocker lock(&m_mutex);
            m_requests << request;
        }
        const QByteArray reply = m_route(request);
        if (!reply.isEmpty())
            socket->write(reply);
        return true;
    }

    Route m_route;
    RawHttpServer m_server;
    mutable QMutex m_mutex;
    QList<Request> m_requests; // guarded by m_mutex
};

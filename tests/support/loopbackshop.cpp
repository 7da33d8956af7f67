/*
 * Registers the shop's routes on a TestHttpServer in the constructor, records engine requests
 * under m_mutex on the server thread, and formats them for the test thread. Page and engine
 * handlers increase their counters before waiting on a gate, so a test can see a request arrive
 * while its answer is still held. The destructor releases the gates before stopping the server,
 * because stopping joins the server thread, which may still be waiting in a held handler.
 */
#include "loopbackshop.h"

#include <QSemaphore>
#include <QUrl>

#include <algorithm>

LoopbackShop::LoopbackShop(const std::string &headExtra)
{
    // The outer lambda fixes the title for one route. The inner handler runs on the server thread
    // and waits at most 20 seconds on pageGate when one is set.
    auto page = [this, headExtra](const char *title) {
        return [this, title, headExtra](const httplib::Request &, httplib::Response &res) {
            pagesFetched.fetch_add(1);
            if (pageGate)
                pageGate->tryAcquire(1, 20000);
            res.set_content(std::string("<html><head><title>") + title + "</title>" + headExtra
                    + "</head><body>Willkommen</body></html>",
                "text/html");
        };
    };
    server.server().Get("/shop/a.html", page("Seite A"));
    server.server().Get("/shop/b.html", page("Seite B"));
    auto engine = [this](const httplib::Request &req, httplib::Response &res) {
        {
            QMutexLocker lock(&m_mutex);
            // Recorded before the gate wait, so requests() already lists a request whose answer is
            // still held.
            m_received.append({ req.method, req.target, req.body, req.get_header_value("Referer") });
        }
        arrived.fetch_add(1);
        if (gate)
            gate->tryAcquire(1, 20000);
        res.set_content("Eintrag erhalten", "text/html");
    };
    server.server().Get("/engine/.*", engine);
    server.server().Post("/engine/.*", engine);
    if (!server.start())
        qFatal("the loopback shop did not start");
}

LoopbackShop::~LoopbackShop()
{
    // A handler still held by a gate must not outlive the test's semaphores.
    if (gate)
        gate->release(100);
    if (pageGate)
        pageGate->release(100);
    server.stop();
}

QList<QByteArray> LoopbackShop::rawRequests() const
{
    QMutexLocker lock(&m_mutex);
    QList<QByteArray> lines;
    for (const Received &r : m_received)
        lines.append(QByteArray::fromStdString(r.method + ' ' + r.target + " {" + r.body + '}'));
    // Sorting makes the result independent of the order in which concurrent requests reached the
    // server.
    std::sort(lines.begin(), lines.end());
    return lines;
}

QStringList LoopbackShop::requests() const
{
    QMutexLocker lock(&m_mutex);
    QStringList lines;
    for (const Received &r : m_received) {
        lines.append(QString::fromStdString(r.method) + u' '
            + QUrl::fromPercentEncoding(QByteArray::fromStdString(r.target)) + QStringLiteral(" {")
            + QString::fromStdString(r.body) + QStringLiteral("} [") + QString::fromStdString(r.referer) + u']');
    }
    lines.sort();
    return lines;
}

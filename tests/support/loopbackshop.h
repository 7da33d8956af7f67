#pragma once

#include "testhttpserver.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <string>

class QSemaphore;

/// A small shop with two pages ("/shop/a.html" "Seite A", "/shop/b.html" "Seite B") and the
/// answers of local engines ("/engine/…", GET and POST) on one loopback server. It records
/// every engine request; the gates, while set, hold an engine's answer or a page until the
/// test releases them.
class LoopbackShop
{
public:
    /// `headExtra` goes into each page's head after its title (a meta tag, for example).
    explicit LoopbackShop(const std::string &headExtra = {});
    ~LoopbackShop();
    LoopbackShop(const LoopbackShop &) = delete;
    LoopbackShop &operator=(const LoopbackShop &) = delete;

    /// The engine requests as received, "METHOD target {body}", sorted.
    QList<QByteArray> rawRequests() const;
    /// The same with the target percent-decoded and the Referer: "METHOD target {body} [referer]".
    QStringList requests() const;

    TestHttpServer server;
    std::atomic_int arrived { 0 };
    std::atomic_int pagesFetched { 0 };
    QSemaphore *gate = nullptr;
    QSemaphore *pageGate = nullptr;

private:
    struct Received
    {
        std::string method;
        std::string target;
        std::string body;
        std::string referer;
    };
    mutable QMutex m_mutex;
    QList<Received> m_received; // guarded by m_mutex
};

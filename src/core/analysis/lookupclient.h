#pragma once

#include "core/analysis/lookupservices.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

class FetchJob;
class QNetworkAccessManager;

/// A figure from an outside service: obtained (perhaps empty, "nothing found") or not
/// available (service disabled, unreachable, answering with an error or an unreadable page).
struct LookupResult
{
    bool available = false;
    QString text;

    static LookupResult unavailable() { return {}; }
    static LookupResult of(const QString &text) { return { true, text }; }
};

/// Asks the configured services for figures, asynchronously on the access manager given.
/// Each call answers exactly once through its callback, on the thread of the manager, unless
/// cancel() came first. Only the site (host or address) being analysed goes to a service.
class LookupClient final : public QObject
{
    Q_OBJECT

public:
    using ResultHandler = std::function<void(const LookupResult &)>;

    LookupClient(QNetworkAccessManager *manager, LookupServices services, QObject *parent = nullptr);
    ~LookupClient() override;

    const LookupServices &services() const { return m_services; }
    /// Replaces the configuration; requests in flight keep the one they started with.
    void setServices(LookupServices services) { m_services = std::move(services); }

    /// Asks the metric's service about `input` and applies the metric's own clean-up
    /// (number words of the Yandex count, cell markup of the validator answer, German month
    /// names of the domain age …). A disabled service answers "not available" at once.
    void lookup(Metric metric, const QString &input, ResultHandler done);

    /// Whether the address answers with a status of 300 or less to a HEAD request (10 s),
    /// without following redirects; https addresses are asked with GET, following
    /// redirects, and must end in 200.
    void IsAddressReachable(const QString &address, std::function<void(bool)> done);

    /// Whether the site gives the same content with and without "www.": both
    /// "http://www." + domain and "http://" + domain must answer 200, without following
    /// redirects, with equal bodies. A redirect or any other status is "no duplicate";
    /// when either cannot be fetched at all the answer is nothing (not available).
    void HasDuplicateContent(const QString &site, std::function<void(std::optional<bool>)> done);

    /// Aborts every request in flight; their callbacks are not called.
    void cancel();

private:
    struct Fetched
    {
        bool transportOk = false;
        int status = 0;
        QByteArray body;
        QByteArray contentType;
    };
    enum class Kind { Lookup, Reachability };
    void fetch(const QUrl &url,
        bool followRedirects,
        const QString &referer,
        const QString &userAgent,
        Kind kind,
        bool head,
        std::function<void(const Fetched &)> done);

    QNetworkAccessManager *m_manager;
    LookupServices m_services;
    QSet<FetchJob *> m_inFlight;
    quint64 m_generation = 0;
};

/// The metric's clean-up of an obtained figure.
QString PostProcessMetric(Metric metric, const QString &text);

/*
 * Sends the requests for the configured lookup services, reachability checks and the www/non-www
 * comparison, then turns the answers into figures or verdicts. Every request goes through fetch,
 * which starts a FetchJob that accepts any status, tracks it in m_inFlight, and drops its answer
 * when m_generation has changed since the start. lookup, IsAddressReachable and
 * HasDuplicateContent each build on fetch and judge status and body themselves. Extracted service
 * text passes through PostProcessMetric before it reaches the caller.
 */
#include "core/analysis/lookupclient.h"

#include "core/analysis/lookuptext.h"
#include "core/text/convert.h"

#include "core/net/fetchjob.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

// Used only to log transfers that did not complete, with host, error name and detail.
Q_LOGGING_CATEGORY(lcLookup, "quorbit.analysis.lookup")

QString PostProcessMetric(Metric metric, const QString &text)
{
    QString out = text;
    switch (metric) {
    // Turns number words into zeros, so "3&nbsp;million" becomes "3 000000"; any spaces that
    // remain inside the figure are kept.
    case Metric::YandexSiteCount:
        out.replace(u"&nbsp;"_s, u" "_s);
        out.replace(u"million"_s, u"000000"_s);
        out.replace(u"thousand"_s, u"000"_s);
        break;
    case Metric::BaiduSiteCount:
        // Strips '?' and thousands commas: "1,234" becomes "1234".
        out.remove(u'?');
        out.remove(u',');
        out = RepairUmlauts(out);
        break;
    case Metric::W3CErrorCount:
        out.remove(u"<td class=\"invalid\" colSpan=\"2\">"_s, Qt::CaseInsensitive);
        break;
    case Metric::DomainAge:
        out = Lookup::GermanMonthNames(out);
        break;
    case Metric::PageRank: {
        const QString digits = Lookup::DigitsOnly(out);
        // Keeps only digits: "PR 5" becomes "5", and text without digits becomes "0". Ten or more
        // digits are not a plausible rank and also give "0", which also keeps toInt within int
        // range.
        out = QString::number(digits.size() > 9 ? 0 : digits.toInt());
        break;
    }
    default:
        break;
    }
    // Every metric's result is trimmed, including those without a clean-up of their own.
    return out.trimmed();
}

LookupClient::LookupClient(QNetworkAccessManager *manager, LookupServices services, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_services(std::move(services))
{ }

LookupClient::~LookupClient()
{
    cancel();
}

void LookupClient::cancel()
{
    // Bumping the generation makes any finished signal still delivered for these jobs return
    // early.
    ++m_generation;
    // The jobs are cancelled from a copy, after the set is cleared, so callbacks that remove jobs
    // during cancellation cannot disturb the loop.
    const QSet<FetchJob *> jobs = m_inFlight;
    m_inFlight.clear();
    for (FetchJob *job : jobs)
        job->cancel();
}

void LookupClient::fetch(const QUrl &url,
    bool followRedirects,
    const QString &referer,
    const QString &userAgent,
    Kind kind,
    bool head,
    std::function<void(const Fetched &)> done)
{
    FetchRequest request = FetchRequest::get(url);
    request.method = head ? FetchRequest::Method::Head : FetchRequest::Method::Get;
    request.userAgent = userAgent.toUtf8();
    if (!referer.isEmpty())
        request.headers.append({ "Referer", referer.toUtf8() });
    // Only the limits differ by kind; success and redirect handling are overridden just below for
    // both.
    FetchPolicy policy = kind == Kind::Lookup ? FetchPolicies::lookup() : FetchPolicies::reachability();
    // Every answer is handed on with its status; the callers judge it.
    policy.success = FetchPolicy::Success::AnyStatus;
    policy.redirects = followRedirects ? FetchPolicy::Redirects::Follow : FetchPolicy::Redirects::None;
    // Captured so an answer that arrives after cancel() is recognised as stale.
    const quint64 generation = m_generation;
    FetchJob *job = FetchJob::start(m_manager, request, policy, this);
    m_inFlight.insert(job);
    connect(job, &FetchJob::finished, this, [this, job, generation, done = std::move(done)](const FetchResult &r) {
        // The job leaves the set even when its answer is stale.
        m_inFlight.remove(job);
        if (generation != m_generation)
            return;
        Fetched fetched;
        fetched.status = r.status;
        // A page cut short by a limit or a stall is no answer to read a figure from.
        fetched.transportOk = r.ok();
        fetched.body = r.body;
        fetched.contentType = r.contentType;
        // Failures are only logged at debug level; the caller still gets the Fetched with
        // transportOk false.
        if (!r.ok())
            qCDebug(lcLookup) << r.requestedUrl.host() << fetchErrorName(r.error) << r.detail;
        done(fetched);
    });
}

void LookupClient::lookup(Metric metric, const QString &input, ResultHandler done)
{
    // For a metric without a configured section, service() returns default settings carrying only
    // the metric.
    const LookupService service = m_services.service(metric);
    const QUrl url = service.requestUrl(input);
    // requestUrl is empty when the service is not usable or the filled-in address is no http(s)
    // URL.
    if (url.isEmpty()) {
        // No request for a disabled or unusable service; answer on the next turn of the
        // event loop so callers see the same order as with a real request.
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(LookupResult::unavailable()); }, Qt::QueuedConnection);
        return;
    }
    // A service-specific agent wins; otherwise the agent from the SETTINGS section is sent.
    const QString agent = service.userAgent.isEmpty() ? m_services.defaultUserAgent() : service.userAgent;
    fetch(url,
        true,
        service.referer,
        agent,
        Kind::Lookup,
        false,
        [service, metric, done = std::move(done)](const Fetched &fetched) {
            // Anything other than a completed 2xx answer is "not available", never an empty
            // figure.
            if (!fetched.transportOk || fetched.status < 200 || fetched.status > 299) {
                done(LookupResult::unavailable());
                return;
            }
            const auto text = service.extract(fetched.body, fetched.contentType);
            // No figure could be read. An empty string, by contrast, counts as obtained ("nothing
            // found").
            if (!text) {
                done(LookupResult::unavailable());
                return;
            }
            done(LookupResult::of(PostProcessMetric(metric, *text)));
        });
}

void LookupClient::IsAddressReachable(const QString &address, std::function<void(bool)> done)
{
    // fromUserInput turns a bare "example.com" into an http URL, which the scheme check below then
    // accepts.
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s)) {
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
        return;
    }
    // "HTTPS" anywhere in the address, in any case and not only in the scheme, selects the secure
    // mode.
    const bool secure = address.toUpper().contains(u"HTTPS"_s);
    // Secure addresses are fetched with GET and redirects followed; all others with HEAD and
    // without redirects.
    fetch(url,
        secure,
        QString(),
        m_services.defaultUserAgent(),
        Kind::Reachability,
        !secure,
        [secure, done = std::move(done)](const Fetched &fetched) {
            if (!fetched.transportOk) {
                done(false);
                return;
            }
            // Secure requires a final 200. Otherwise any status up to 300 passes, so 204 or 300
            // count as reachable, but a 301 redirect does not.
            done(secure ? fetched.status == 200 : fetched.status <= 300);
        });
}

void LookupClient::HasDuplicateContent(const QString &site, std::function<void(std::optional<bool>)> done)
{
    QString domain = site;
    for (const QString &part : { u"https://"_s, u"http://"_s, u"www."_s })
        domain.remove(part, Qt::CaseInsensitive);
    const QUrl withWww = QUrl::fromUserInput(u"http://www."_s + domain);
    const QUrl without = QUrl::fromUserInput(u"http://"_s + domain);
    const QString agent = m_services.defaultUserAgent();
    // The caller's callback is shared between the two nested lambdas, so it is moved only once and
    // called exactly once.
    auto shared = std::make_shared<std::function<void(std::optional<bool>)>>(std::move(done));
    // The second request starts only after the first has answered; after cancel() the first answer
    // is dropped, so the second is never sent.
    fetch(withWww, false, QString(), agent, Kind::Lookup, false, [this, without, agent, shared](const Fetched &a) {
        fetch(without, false, QString(), agent, Kind::Lookup, false, [a, shared](const Fetched &b) {
            // Either transfer failing gives no verdict instead of "no duplicate".
            if (!a.transportOk || !b.transportOk) {
                (*shared)(std::nullopt);
                return;
            }
            (*shared)(a.status == 200 && b.status == 200 && a.body == b.body);
        });
    });
}

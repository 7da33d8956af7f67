#include "core/analysis/lookupclient.h"

#include "core/analysis/lookuptext.h"
#include "core/text/convert.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcLookup, "quorbit.analysis.lookup")

namespace {
constexpr int kLookupTimeoutMs = 20000;
constexpr int kReachableTimeoutMs = 10000;
// Answers larger than this are no result page of a lookup service.
constexpr qint64 kMaxBody = 8 * 1024 * 1024;
} // namespace

QString PostProcessMetric(Metric metric, const QString &text)
{
    QString out = text;
    switch (metric) {
    case Metric::YandexSiteCount:
        out.replace(u"&nbsp;"_s, u" "_s);
        out.replace(u"million"_s, u"000000"_s);
        out.replace(u"thousand"_s, u"000"_s);
        break;
    case Metric::BaiduSiteCount:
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
        out = QString::number(digits.size() > 9 ? 0 : digits.toInt());
        break;
    }
    default:
        break;
    }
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
    ++m_generation;
    const QSet<QNetworkReply *> replies = m_inFlight;
    m_inFlight.clear();
    for (QNetworkReply *reply : replies) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void LookupClient::fetch(const QUrl &url,
    bool followRedirects,
    const QString &referer,
    const QString &userAgent,
    int timeoutMs,
    bool head,
    std::function<void(const Fetched &)> done)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", userAgent.toUtf8());
    if (!referer.isEmpty())
        request.setRawHeader("Referer", referer.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
        followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = head ? m_manager->head(request) : m_manager->get(request);
    m_inFlight.insert(reply);
    const quint64 generation = m_generation;
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > kMaxBody)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation, done = std::move(done)] {
        m_inFlight.remove(reply);
        reply->deleteLater();
        if (generation != m_generation)
            return;
        Fetched fetched;
        fetched.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // With redirects left alone a 3xx answer is no transport failure; any HTTP status
        // Qt reports as an error still carries its status code.
        const int error = reply->error();
        const bool httpError = (error >= 201 && error <= 299) || (error >= 401 && error <= 499);
        fetched.transportOk = fetched.status > 0 && (error == QNetworkReply::NoError || httpError);
        fetched.body = reply->readAll();
        fetched.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        if (reply->error() != QNetworkReply::NoError)
            qCDebug(lcLookup) << reply->url() << reply->errorString();
        done(fetched);
    });
}

void LookupClient::lookup(Metric metric, const QString &input, ResultHandler done)
{
    const LookupService service = m_services.service(metric);
    const QUrl url = service.requestUrl(input);
    if (url.isEmpty()) {
        // No request for a disabled or unusable service; answer on the next turn of the
        // event loop so callers see the same order as with a real request.
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(LookupResult::unavailable()); }, Qt::QueuedConnection);
        return;
    }
    const QString agent = service.userAgent.isEmpty() ? m_services.defaultUserAgent() : service.userAgent;
    fetch(url,
        true,
        service.referer,
        agent,
        kLookupTimeoutMs,
        false,
        [service, metric, done = std::move(done)](const Fetched &fetched) {
            if (!fetched.transportOk || fetched.status < 200 || fetched.status > 299) {
                done(LookupResult::unavailable());
                return;
            }
            const auto text = service.extract(fetched.body, fetched.contentType);
            if (!text) {
                done(LookupResult::unavailable());
                return;
            }
            done(LookupResult::of(PostProcessMetric(metric, *text)));
        });
}

void LookupClient::IsAddressReachable(const QString &address, std::function<void(bool)> done)
{
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s)) {
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
        return;
    }
    const bool secure = address.toUpper().contains(u"HTTPS"_s);
    fetch(url,
        secure,
        QString(),
        m_services.defaultUserAgent(),
        kReachableTimeoutMs,
        !secure,
        [secure, done = std::move(done)](const Fetched &fetched) {
            if (!fetched.transportOk) {
                done(false);
                return;
            }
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
    auto shared = std::make_shared<std::function<void(std::optional<bool>)>>(std::move(done));
    fetch(withWww, false, QString(), agent, kLookupTimeoutMs, false, [this, without, agent, shared](const Fetched &a) {
        fetch(without, false, QString(), agent, kLookupTimeoutMs, false, [a, shared](const Fetched &b) {
            if (!a.transportOk || !b.transportOk) {
                (*shared)(std::nullopt);
                return;
            }
            (*shared)(a.status == 200 && b.status == 200 && a.body == b.body);
        });
    });
}

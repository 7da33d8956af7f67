/*
 * Reads the per-metric lookup service settings from an INI file and applies them to a request and
 * its answer. kMetricKeys names each metric's INI section and sets the order allMetrics() returns.
 * load() fills one LookupService per section it finds, service() hands back a copy or defaults,
 * and setService() replaces one entry. requestUrl() fills the site into the service's URL
 * template, and extract() reads a figure from the answer by the configured rule, then applies the
 * optional conversion.
 */
#include "core/analysis/lookupservices.h"

#include "core/analysis/lookuptext.h"
#include "core/net/pagedecoding.h"
#include "core/spider/urlutil.h"
#include "core/text/inifile.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// Each metric's INI section name. The table order is also the order allMetrics() returns, so it
// sets the order in which load() reads sections.
const struct
{
    Metric metric;
    const char16_t *key;
} kMetricKeys[] = {
    { Metric::GoogleSiteCount, u"GoogleSiteCount" },
    { Metric::GoogleLinkCount, u"GoogleLinkCount" },
    { Metric::GoogleCacheDate, u"GoogleCacheDate" },
    { Metric::PageRank, u"PageRank" },
    { Metric::GooglePlusLinks, u"GooglePlusLinks" },
    { Metric::GooglePluses, u"GooglePluses" },
    { Metric::BingSiteCount, u"BingSiteCount" },
    { Metric::YandexSiteCount, u"YandexSiteCount" },
    { Metric::BaiduSiteCount, u"BaiduSiteCount" },
    { Metric::WotReputation, u"WotReputation" },
    { Metric::PinterestPins, u"PinterestPins" },
    { Metric::StumbleUponViews, u"StumbleUponViews" },
    { Metric::DmozEntries, u"DmozEntries" },
    { Metric::WikipediaMentions, u"WikipediaMentions" },
    { Metric::TwitterMentions, u"TwitterMentions" },
    { Metric::FacebookMentions, u"FacebookMentions" },
    { Metric::TechnoratiMentions, u"TechnoratiMentions" },
    { Metric::AlexaRank, u"AlexaRank" },
    { Metric::W3CErrorCount, u"W3CErrorCount" },
    { Metric::DomainAge, u"DomainAge" },
    { Metric::KledyMentions, u"KledyMentions" },
    { Metric::YiggMentions, u"YiggMentions" },
    { Metric::MisterWongMentions, u"MisterWongMentions" },
    { Metric::CompeteRank, u"CompeteRank" },
};

// Matched after trimming and lower-casing, so " JSON " works. Any unknown word gives no rule,
// which disables the service in load().
std::optional<ExtractRule> ruleFromText(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"regex"_s)
        return ExtractRule::Regex;
    if (t == u"between"_s)
        return ExtractRule::Between;
    if (t == u"resultcount"_s)
        return ExtractRule::ResultCount;
    if (t == u"lineafter"_s)
        return ExtractRule::LineAfter;
    if (t == u"json"_s)
        return ExtractRule::Json;
    if (t == u"jsoncount"_s)
        return ExtractRule::JsonCount;
    return std::nullopt;
}

} // namespace

// A linear search over the table; a metric missing from it gets an empty key.
QString metricKey(Metric metric)
{
    for (const auto &entry : kMetricKeys) {
        if (entry.metric == metric)
            return QString::fromUtf16(entry.key);
    }
    return QString();
}

QList<Metric> allMetrics()
{
    QList<Metric> metrics;
    for (const auto &entry : kMetricKeys)
        metrics << entry.metric;
    return metrics;
}

// Used when SETTINGS has no UserAgent entry.
QString defaultLookupUserAgent()
{
    return u"Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)"_s;
}

QUrl LookupService::requestUrl(const QString &site) const
{
    if (!usable())
        return QUrl();
    // The whole site is percent-encoded, slashes included: "example.com/a b" becomes
    // "example.com%2Fa%20b", so it fits any position in the template.
    const QByteArray encoded = QUrl::toPercentEncoding(site);
    QString address = urlTemplate.trimmed();
    // Replaces every %SITE% marker, in any case.
    address.replace(u"%SITE%"_s, QString::fromLatin1(encoded), Qt::CaseInsensitive);
    const QUrl url = QUrl::fromEncoded(address.toUtf8(), QUrl::TolerantMode);
    // A template that does not yield an http(s) address gives an empty URL, which lookup() reports
    // as not available.
    if (!isWebUrl(url))
        return QUrl();
    return url;
}

std::optional<QString> LookupService::extract(const QByteArray &body, const QByteArray &contentType) const
{
    std::optional<QString> found;
    switch (rule) {
    case ExtractRule::Json:
    case ExtractRule::JsonCount: {
        QJsonParseError error;
        // A body that is not valid JSON is treated as no answer at all, rather than as a missing
        // field.
        if (QJsonDocument::fromJson(body, &error).isNull() || error.error != QJsonParseError::NoError)
            return std::nullopt; // an error page instead of the service's answer
        if (!failField.isEmpty()) {
            const auto failures = Lookup::JsonCount(body, failField);
            // A positive count in the configured failure field means the service reported an error
            // for this query.
            if (failures && *failures > 0)
                return std::nullopt;
        }
        if (rule == ExtractRule::Json) {
            found = Lookup::JsonField(body, field);
        } else if (const auto count = Lookup::JsonCount(body, field)) {
            found = QString::number(*count);
        }
        break;
    }
    default: {
        // Every non-JSON rule works on the body decoded to text using the content type.
        const QString page = decodePageBody(body, contentType);
        // The configured "no results" phrase yields an obtained empty figure, and skips the
        // conversion step below.
        if (!noResults.isEmpty() && page.contains(noResults))
            return QString();
        switch (rule) {
        case ExtractRule::Regex:
            found = Lookup::MatchInPage(page, pattern1, pattern2, caseInsensitive);
            break;
        case ExtractRule::Between:
            found = Lookup::TextBetweenInPage(page, start, end);
            break;
        case ExtractRule::ResultCount:
            found = Lookup::SearchResultCount(page);
            break;
        case ExtractRule::LineAfter:
            found = Lookup::LineAfterMarker(page, marker, removal1, removal2);
            break;
        // Not reached for the JSON rules, which are handled in the outer switch.
        default:
            break;
        }
    }
    }
    if (!found)
        return missingIsEmpty ? std::optional<QString>(QString()) : std::nullopt;
    QString text = found->trimmed();
    // Conversion names are case-insensitive; any other value leaves the trimmed text unchanged.
    if (convert.compare(u"timestamp"_s, Qt::CaseInsensitive) == 0)
        text = Lookup::TimestampAsDate(text);
    else if (convert.compare(u"monthyear"_s, Qt::CaseInsensitive) == 0)
        text = Lookup::IsoDateAsMonthYear(text);
    return text;
}

LookupServices LookupServices::load(const QString &path)
{
    LookupServices services;
    const IniFile ini(path);
    // This agent also serves every service that sets none of its own.
    services.m_userAgent = ini.readString(u"SETTINGS"_s, u"UserAgent"_s, defaultLookupUserAgent());
    for (const Metric metric : allMetrics()) {
        const QString section = metricKey(metric);
        // A metric without a section gets no entry, and service() then returns default settings
        // for it.
        if (!ini.hasSection(section))
            continue;
        LookupService s;
        s.metric = metric;
        const auto rule = ruleFromText(ini.readString(section, u"Rule"_s));
        // A service whose rule this program cannot apply would only give wrong figures.
        s.enabled = rule.has_value() && ini.readBool(section, u"Enabled"_s, false);
        // Regex is only a placeholder when the rule is unknown; such a service stays disabled.
        s.rule = rule.value_or(ExtractRule::Regex);
        s.urlTemplate = ini.readString(section, u"Url"_s);
        s.pattern1 = ini.readString(section, u"Pattern1"_s);
        s.pattern2 = ini.readString(section, u"Pattern2"_s);
        // Matching is case-insensitive unless the section says otherwise.
        s.caseInsensitive = ini.readBool(section, u"CaseInsensitive"_s, true);
        s.start = ini.readString(section, u"Start"_s);
        s.end = ini.readString(section, u"End"_s);
        s.marker = ini.readString(section, u"Marker"_s);
        s.removal1 = ini.readString(section, u"Remove1"_s);
        s.removal2 = ini.readString(section, u"Remove2"_s);
        s.field = ini.readString(section, u"Field"_s);
        s.failField = ini.readString(section, u"FailField"_s);
        s.noResults = ini.readString(section, u"NoResults"_s);
        s.missingIsEmpty = ini.readBool(section, u"MissingIsEmpty"_s, false);
        s.convert = ini.readString(section, u"Convert"_s);
        s.referer = ini.readString(section, u"Referer"_s);
        s.userAgent = ini.readString(section, u"UserAgent"_s);
        // Keyed by the metric's integer value; insert replaces any earlier entry.
        services.m_services.insert(static_cast<int>(metric), s);
    }
    return services;
}

LookupService LookupServices::service(Metric metric) const
{
    // The stored settings are returned as a copy, so callers may hold them while setService()
    // changes the map.
    const auto it = m_services.constFind(static_cast<int>(metric));
    if (it != m_services.constEnd())
        return *it;
    LookupService none;
    none.metric = metric;
    return none;
}

void LookupServices::setService(const LookupService &service)
{
    // Replaces the entry for this metric or adds one, just as load() stores them.
    m_services.insert(static_cast<int>(service.metric), service);
}

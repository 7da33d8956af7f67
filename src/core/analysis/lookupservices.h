#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

/// The figures the offsite analysis and the page comparison ask outside services for.
enum class Metric {
    GoogleSiteCount,
    GoogleLinkCount,
    GoogleCacheDate,
    PageRank,
    GooglePlusLinks,
    GooglePluses,
    BingSiteCount,
    YandexSiteCount,
    BaiduSiteCount,
    WotReputation,
    PinterestPins,
    StumbleUponViews,
    DmozEntries,
    WikipediaMentions,
    TwitterMentions,
    FacebookMentions,
    TechnoratiMentions,
    AlexaRank,
    W3CErrorCount,
    DomainAge,
    KledyMentions,
    YiggMentions,
    MisterWongMentions,
    CompeteRank,
};

inline size_t qHash(Metric metric, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(metric), seed);
}

/// The section name of a metric in "services.ini" ("GoogleSiteCount", …).
QString metricKey(Metric metric);
/// Every metric in declaration order.
QList<Metric> allMetrics();

/// How a figure is read out of a service's answer.
enum class ExtractRule {
    Regex, ///< Pattern1/Pattern2 on the page's lines, capture group 1
    Between, ///< the text between Start and End
    ResultCount, ///< the result-statistics line of a result page
    LineAfter, ///< the line after Marker, without Remove1/Remove2
    Json, ///< the JSON field at Field
    JsonCount, ///< how many JSON elements Field selects
};

/// One configured service: where a metric is asked and how its figure is read.
struct LookupService
{
    Metric metric = Metric::GoogleSiteCount;
    bool enabled = false;
    /// The address with "%SITE%" where the site goes (percent-encoded).
    QString urlTemplate;
    ExtractRule rule = ExtractRule::Regex;
    QString pattern1;
    QString pattern2;
    bool caseInsensitive = true;
    QString start;
    QString end;
    QString marker;
    QString removal1;
    QString removal2;
    QString field;
    /// A JSON path that, when it selects anything, marks the answer as a failure (the
    /// checker could not read the page, for example).
    QString failField;
    /// Text whose presence in the page means "nothing found": the figure is obtained and
    /// empty.
    QString noResults;
    /// When the rule finds nothing in a well-formed answer, the figure is obtained and empty
    /// (a service that leaves the field out for "none") instead of unavailable.
    bool missingIsEmpty = false;
    /// "timestamp" or "monthyear": how a date field is written.
    QString convert;
    QString referer;
    QString userAgent;

    /// Whether a request is made at all: enabled with an address template.
    bool usable() const { return enabled && !urlTemplate.trimmed().isEmpty(); }
    /// The request address for `site`, or an empty URL when the template does not give an
    /// http/https address.
    QUrl requestUrl(const QString &site) const;
    /// Reads the figure out of a successful answer's body. Nothing means "not available".
    std::optional<QString> extract(const QByteArray &body, const QByteArray &contentType) const;
};

/// The configured lookup services, read from "services.ini" in the data root. A metric
/// without a section, or with "Enabled=0" or an empty "Url", makes no request.
class LookupServices final
{
public:
    LookupServices() = default;
    /// Reads the file; a missing or unreadable file gives no usable service.
    static LookupServices load(const QString &path);
    /// The file in the data root.
    static QString fileName() { return QStringLiteral("services.ini"); }

    /// The service of a metric (a disabled one when none is configured).
    LookupService service(Metric metric) const;
    /// The user agent for services that name none.
    QString defaultUserAgent() const { return m_userAgent; }
    /// Replaces a service; tests and the settings use it.
    void setService(const LookupService &service);

private:
    QHash<int, LookupService> m_services;
    QString m_userAgent;
};

/// The user agent of the program's shared HTTP client.
QString defaultLookupUserAgent();

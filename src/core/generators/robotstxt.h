#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// The value of a crawler choice of the robots.txt generator.
enum class RobotsAccess {
    AsDefault, ///< "Wie Default": no group of its own
    Allow, ///< "Erlauben": "Disallow:"
    Deny, ///< "Verbieten": "Disallow: /"
};

/// One crawler the generator can give a group of its own.
struct RobotsCrawler
{
    QString label; ///< shown beside the choice
    QString userAgent; ///< the product token written after "User-agent: "

    bool operator==(const RobotsCrawler &) const = default;
};

/// The seven crawler choices of the window, in their fixed order (Google ... MSN Bildsuche).
QList<RobotsCrawler> standardRobotsCrawlers();
/// The placeholder the sitemap edit starts with; it never becomes a "Sitemap:" line.
QString robotsSitemapPlaceholder();
/// The example address of a robots.txt file named in the help text.
QString robotsExampleAddress();
/// "keine Verzögerung", "5 Sekunden" ... "120 Sekunden".
QStringList robotsCrawlDelayTexts();

/// Reads the crawler presets ("robotscrawlers.ini": "<user agent>|<display text>" a line,
/// Windows-1252). Blank lines and lines without a user agent are skipped.
QList<RobotsCrawler> readRobotsCrawlerPresets(const QString &path);

/// What the window's inputs hold.
struct RobotsOptions
{
    bool defaultDeny = false; ///< "Default Eintrag:" is "Verbieten"
    int crawlDelayIndex = 0; ///< index into robotsCrawlDelayTexts()
    QString sitemap = robotsSitemapPlaceholder();
    /// One access per crawler of standardRobotsCrawlers(); missing entries are AsDefault.
    QList<RobotsAccess> standard;
    /// Further crawlers (the presets) with their access, written after the seven.
    QList<QPair<RobotsCrawler, RobotsAccess>> extra;
    QStringList directories { QStringLiteral("/cgi-bin/"), QStringLiteral("/stats/"), QString(), QString() };
};

/// The lines of the robots.txt file, in order.
QStringList generateRobotsTxt(const RobotsOptions &options);

/// Writes the lines (Windows-1252, CR LF). The existing file is replaced only once the new
/// one is complete; on failure it stays as it was and *error tells why.
bool saveRobotsTxt(const QString &path, const QStringList &lines, QString *error = nullptr);

/// A remark on a robots.txt text: its line (from 1; 0 for the whole file) and a German text.
struct RobotsHint
{
    int line = 0;
    QString text;

    /// "Zeile 3: ..." or the text alone for the whole file.
    QString display() const;
    bool operator==(const RobotsHint &) const = default;
};

/// Crawlers read at most this many bytes of a robots.txt file.
inline constexpr qint64 RobotsTxtSizeLimit = 500 * 1024;

/// Checks the text against the robots exclusion protocol: unknown lines, rules before any
/// "User-agent:", paths that do not start with "/", a "Sitemap:" that is no absolute address,
/// characters outside ASCII (a host name wants its "xn--" form, a path percent-encoding), a
/// byte order mark anywhere but at the start (where it is skipped, RFC 9309), and the size
/// limit (`byteSize`, the bytes as saved; -1 takes the text's UTF-8 size).
QList<RobotsHint> checkRobotsTxt(const QString &text, qint64 byteSize = -1);

/// The rules of a robots.txt text as a crawler applies them to one product token.
class RobotsRules final
{
public:
    struct Rule
    {
        bool allow = false;
        QString pattern; ///< as written
        int line = 0; ///< from 1
    };
    struct Verdict
    {
        bool allowed = true;
        /// The rule that decided; line 0 when none matched.
        Rule rule;
    };

    RobotsRules() = default;
    explicit RobotsRules(const QString &text);

    /// The decision for an address (see checkedAddress()) and a product token: the group of
    /// that token (case-insensitive; groups of the same token merged), else the "*" groups;
    /// the matching rule with the longest pattern wins, "Allow" wins a tie; no match allows.
    Verdict verdict(const QString &userAgent, const QString &address) const;
    bool isAllowed(const QString &userAgent, const QString &address) const
    {
        return verdict(userAgent, address).allowed;
    }

    struct Blocked
    {
        QString address; ///< as given, trimmed
        QString checked; ///< the address the rules were applied to (see checkedAddress())
        Rule rule;
    };
    /// The addresses (blank ones skipped) this product token may not fetch, in their order,
    /// each with the rule that blocks it.
    QList<Blocked> blockedAddresses(const QString &userAgent, const QStringList &addresses) const;

    /// The address a typed line stands for: a path ("/…", "?…") as it is, an absolute address
    /// as it is, anything else an address without its scheme ("www.example.com/privat/",
    /// "example.com"), read as "http://" + the text as everywhere else in the program.
    static QString checkedAddress(const QString &text);
    /// The path and query of an address, "/" when it has none, without the fragment.
    static QString pathOf(const QString &address);
    /// The form paths and patterns are compared in: percent-escapes of unreserved characters
    /// decoded, the other escapes in upper case, characters outside ASCII and blanks
    /// percent-encoded as UTF-8.
    static QString normalise(const QString &path);
    /// Does the pattern ("*" any run, "$" at its end: the path ends here) match the start
    /// of the normalised path?
    static bool patternMatches(const QString &pattern, const QString &path);

private:
    struct Group
    {
        QStringList agents; ///< lower case
        QList<Rule> rules;
    };
    QList<Group> m_groups;
};

#pragma once

#include "core/spider/spidertypes.h"
#include "core/spider/urlutil.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

/// The crawler settings that decide how a page is taken apart and which links matter.
/// Filter lists are expected in lower case (as SetTypeFilter and friends store them).
struct HtmlScanSettings
{
    QString startingUrl; ///< the crawl's normalised start address (same-site and path rules)
    bool allowRedirect = true;
    TLinkScan linkScan = scanAllLinks;
    TLinkReport linkReport = reportAllLinks;
    bool keywordsFilterEnabled = false;
    QStringList keywordsFilter { QStringLiteral("count"),
        QStringLiteral("hitbox"),
        QStringLiteral("referer"),
        QStringLiteral("stat"),
        QStringLiteral("track") };
    bool keywordsLimiterEnabled = false;
    QStringList keywordsLimiter;
    bool typeFilterEnabled = false;
    QStringList typeFilter { QStringLiteral("gif") };
};

/// One tag of the page head as OnMetaTag reports it. For the title the tag type and the
/// first name are "TITLE" and the first value is the title text.
struct HtmlMetaTag
{
    QString tagType; ///< "TITLE", or the first four characters of the tag in upper case
    QString attrib1, value1, attrib2, value2, attrib3, value3;
    /// Set for a meta refresh naming "URL" in its content while AllowRedirect is on:
    /// the target, resolved against the page. The crawler enters it in the visited list
    /// and, when new, queues it as a page at the refreshing page's own depth, marker 72.
    QString refreshTarget;
};

/// A link candidate of a page, with everything the crawler needs to report and queue it.
/// OnLinkFound carries it; the link decider answers with a LinkDecision.
struct HtmlScanLink
{
    QString urlFound; ///< absolute for web links; the address part for mail and call links
    QString typeLink; ///< known extension, "htm", "mail" or "call"
    QString fromUrl; ///< the page's current URL (its base address after "BASE HREF=")
    QString hostName; ///< web links only, as are the next five
    QString urlPath; ///< the link's directory path (ends in "/")
    QString urlPathWithFile; ///< the link's URL path
    QString fileName;
    QString extraInfos; ///< query part
    int port = 0;
    QChar hrefOrSrc = u' '; ///< 'H' for HREF= and OPENWIN(, 'S' for SRC=, else a space
    int countArea = 0; ///< always 0
    quint8 marker = 32; ///< link marker for the queue entry (4, 5, 6, 7, 11, or 32)
    bool webLink = false; ///< scheme begins with "http": may be queued
    bool sameSite = false; ///< same scheme, host and port as the crawl's site (WebRules::sameSite)
    bool report = false; ///< LinkReport says report it
    bool follow = false; ///< LinkScan says follow it
    bool fireLinkFound = false; ///< report, and the type filter is off or holds the type
    bool isPage = false; ///< type "htm": a page to be downloaded (visited object 1)
};

Q_DECLARE_TYPEINFO(HtmlMetaTag, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(HtmlScanLink, Q_RELOCATABLE_TYPE);

/// Everything page processing finds in one page, in the order the events come.
struct HtmlPageScan
{
    QList<HtmlMetaTag> headTags; ///< the title first when present, then the qualifying head tags
    QList<HtmlScanLink> links; ///< in page order, duplicates included (the visited list decides)
};

/// The crawler's page processing for HTML: a text scanner, not a parser. It is pure:
/// the crawler keeps the visited and host lists, the queue and the results file and
/// applies the returned candidates to them in order.
class HtmlScanner final
{
public:
    /// Link candidates taken from one page at most; the rest of a bigger page is not
    /// scanned. A hostile page full of links would otherwise cost memory far beyond its
    /// own size (the sitemap protocol draws its line at the same number).
    static constexpr qsizetype MaxLinksPerPage = 50000;
    /// The marker of a "BASE HREF=" value: reported like a link, but only the base the
    /// page's later links are resolved against, never a page of its own.
    static constexpr quint8 BaseHrefMarker = 7;

    HtmlScanner() = default;
    explicit HtmlScanner(const HtmlScanSettings &settings);

    void setSettings(const HtmlScanSettings &settings);
    const HtmlScanSettings &settings() const { return m_settings; }
    /// The start address led on to \a url (a redirect or refresh of the start page): from
    /// now on its site and folder count as the crawl's own as well, so a site that answers
    /// its bare address with a redirect to "https://" or "www." is still crawled.
    void addSiteAddress(const QString &url);
    /// Whether \a url belongs to the crawl's site (the start address or one it led to).
    bool isSameSite(const QString &url) const;

    /// Takes a downloaded page (status 200) apart. \a body is the raw body as received;
    /// texts are decoded as UTF-8 when valid, else as Windows-1252. Linear in the body size.
    HtmlPageScan scan(const QString &pageUrl, const QByteArray &body) const;

    /// The results-file line for a reported link: \a writeToFile is the value the
    /// link decider left (preset "x"). "x" gives "\"type\";\"link\"", other text is
    /// the line itself, empty text means no line (an empty return).
    static QString resultsFileLine(const HtmlScanLink &link, const QString &writeToFile = QStringLiteral("x"));

    /// Normalises page text: drops control characters (a line feed becomes a space when
    /// \a lineFeedsToSpaces), optionally turns quotes into spaces, and drops a space after
    /// "=" or before a space or "=".
    static QByteArray normalize(const QByteArray &text, bool quotesToSpaces, bool lineFeedsToSpaces);

    /// Writes the marker code of each of the sixteen link patterns over the last character
    /// of every match in normalised text (matched with a-z folded to upper case; when two
    /// patterns end on the same character the later one wins). Returns whether any matched.
    static bool markPatterns(QByteArray *text);

private:
    HtmlScanSettings m_settings;
    QList<TCrackUrl> m_sites; // the start address first, then those its redirects led to
};

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// One row of the sitemap grid.
struct SitemapRow
{
    bool checked = true;
    QString url; ///< as shown: the crawler's address with "%20" as a blank
    /// W3C date-time ("2026-11-30T08:15:00+00:00") from the page's Last-Modified header, a
    /// date the user typed ("2026-11-30"), or empty: then the entry has no lastmod.
    QString lastmod;
    QString frequency = QStringLiteral("weekly");
    QString priority = QStringLiteral("0.5");
};

/// The sitemaps protocol's limits per file.
struct SitemapLimits
{
    int maxUrls = 50000;
    qint64 maxBytes = 50LL * 1024 * 1024;
};

/// One file to write: its name (without folder) and its bytes.
struct SitemapFile
{
    QString fileName;
    QByteArray bytes;
};

/// What build() made of the rows.
struct SitemapBuild
{
    /// The numbered parts first, the index (or the one file) last: the order they are saved in.
    QList<SitemapFile> files;
    int entries = 0; ///< <url> entries written
    int tooLong = 0; ///< ticked rows left out: longer than MaxAddressLength once encoded
    int notWebAddress = 0; ///< ticked rows left out: no absolute http or https address
    /// ticked rows left out: not in the publishing folder or below it, where a sitemap
    /// published there may not point
    int outsideFolder = 0;
    bool isEmpty() const { return files.isEmpty(); }
};

/// Numbered parts of an earlier save that the latest save left beside its file.
struct SitemapStaleParts
{
    QStringList removed; ///< written by this program, named by no index any more: deleted
    QStringList remaining; ///< same names but not ours, or not deletable: left for the user
};

/// Builds sitemap XML (sitemaps protocol 0.9) that a validating parser accepts: UTF-8,
/// addresses percent-encoded where the protocol needs it (blanks and other characters
/// outside ASCII, the host in its ASCII form) and the five XML characters escaped.
namespace SitemapWriter {

/// The protocol's schema refuses longer <loc> values.
inline constexpr int MaxAddressLength = 2048;

QString namespaceUri();
/// The frequencies and priorities the grid offers.
QStringList frequencies();
QStringList priorities();

/// The address as it goes into <loc>: host in ASCII (IDNA) form, characters that may not
/// stand in an address (RFC 3986: blanks, "[" and "]" outside the host, a second "#", …)
/// percent-encoded as UTF-8, existing "%xx" kept; not yet XML-escaped.
QString encodeAddress(const QString &address);
/// Is the encoded address one a sitemap may list: absolute http or https with a host, at most
/// MaxAddressLength characters?
bool isListable(const QString &encodedAddress);
/// & < > " ' as entities.
QString escapeXml(const QString &text);
/// "Last-Modified" header text (RFC 7231 date) as a W3C date-time in UTC; "" when unreadable.
QString w3cFromHttpDate(const QByteArray &header);

/// The folder address a sitemap for this page is published in by default: the site's root
/// ("https://www.example.com/"); "" when the text is no http or https address.
QString siteRootOf(const QString &address);
/// A typed publishing folder in the form build() takes: an absolute http or https address
/// ending in "/" (a last part naming a file, "…/index.html", is cut off); "" when unusable.
QString publishFolderOf(const QString &text);

/// Does the encoded address lie in the publishing folder (an address as publishFolderOf()
/// gives it) or below it: same scheme, host and port, and a path that starts with the
/// folder's? A sitemap may only list such addresses.
bool liesInFolder(const QString &encodedAddress, const QString &publishFolder);

/// The <url> block of one row (CR LF line ends).
QByteArray urlEntry(const SitemapRow &row);
/// The files for the checked rows whose addresses a sitemap published in `publishFolder` may
/// list (liesInFolder()): one file `fileName`
/// when they fit the limits, else numbered files ("sitemap1.xml", "sitemap2.xml", …) and
/// `fileName` as their sitemap index, whose <loc> entries are `publishFolder` (ending in
/// "/") + the numbered names. No files when no row is left to list: a sitemap without an
/// entry is refused by the protocol's schema.
SitemapBuild build(const QList<SitemapRow> &rows,
    const QString &fileName,
    const QString &publishFolder,
    const QString &creator,
    const SitemapLimits &limits = SitemapLimits());

/// Writes every file into folder, in their order, each atomically: all are written to
/// temporary files first and only when every one is complete are they put in place. On
/// failure no file of the folder changed and *error tells why.
bool writeFiles(const QString &folder, const QList<SitemapFile> &files, QString *error = nullptr);

/// After a save of `written` as `fileName`: numbered parts of that name ("sitemap3.xml") the
/// save did not write. Those this program wrote (their comment names `creator`) are deleted.
SitemapStaleParts removeStaleParts(
    const QString &folder, const QString &fileName, const QList<SitemapFile> &written, const QString &creator);

} // namespace SitemapWriter

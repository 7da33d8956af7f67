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

/// Builds sitemap XML (sitemaps protocol 0.9) that a validating parser accepts: UTF-8,
/// addresses percent-encoded where the protocol needs it (blanks and other characters
/// outside ASCII, the host in its ASCII form) and the five XML characters escaped.
namespace SitemapWriter {

QString namespaceUri();
/// The frequencies and priorities the grid offers.
QStringList frequencies();
QStringList priorities();

/// The address as it goes into <loc>: host in ASCII (IDNA) form, characters that may not
/// stand in an address percent-encoded as UTF-8, existing "%xx" kept; not yet XML-escaped.
QString encodeAddress(const QString &address);
/// & < > " ' as entities.
QString escapeXml(const QString &text);
/// "Last-Modified" header text (RFC 7231 date) as a W3C date-time in UTC; "" when unreadable.
QString w3cFromHttpDate(const QByteArray &header);

/// The <url> block of one row (CR LF line ends).
QByteArray urlEntry(const SitemapRow &row);
/// The files for the checked rows: one file `fileName` when they fit the limits, else
/// numbered files ("sitemap1.xml", "sitemap2.xml", …) and `fileName` as their sitemap
/// index, whose <loc> entries are `siteBase` + "/" + the numbered names.
QList<SitemapFile> build(const QList<SitemapRow> &rows,
    const QString &fileName,
    const QString &siteBase,
    const QString &creator,
    const SitemapLimits &limits = SitemapLimits());

/// Writes every file into folder, each atomically. False (and *error) at the first failure.
bool writeFiles(const QString &folder, const QList<SitemapFile> &files, QString *error = nullptr);

} // namespace SitemapWriter

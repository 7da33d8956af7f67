/*
 * Turns sitemap rows into sitemap XML and puts it on disk. build() encodes each checked row's
 * address with encodeAddress() and drops addresses that are too long, are not web addresses or lie
 * outside the publish folder. It fills urlset parts up to the limits; when there are several parts
 * they get numbered names, and an index takes the given name. writeFiles() stores the files
 * through QSaveFile, and removeStaleParts() deletes numbered parts of an earlier, larger build
 * that carry the same creator comment. w3cFromHttpDate() turns Last-Modified headers into lastmod
 * values.
 */
#include "sitemapwriter.h"

#include "core/spider/urlutil.h"
#include "core/text/entities.h"
#include "core/text/errortext.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QTimeZone>
#include <QUrl>

#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Every line written ends in CR LF.
const QByteArray Crlf = "\r\n";

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Characters that stand after the host as they are (RFC 3986 unreserved, reserved and "%").
// "[" and "]" are reserved for an IPv6 host alone; the schema's URI type refuses them in a
// path or query (shop filters such as "?filter[farbe]=rot").
bool keepsAsIs(QChar c)
{
    // Control characters, the space, DEL and everything outside ASCII are always encoded.
    if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
        return false;
    return !QStringView(u"\"<>\\^`{|}[]").contains(c);
}

QString percentEncodeRest(const QString &rest)
{
    // Encodes the part after the host, for example "/grüße page" becomes
    // "/gr%C3%BC%C3%9Fe%20page". Existing escapes such as "%2F" stay, while a stray "%" as in
    // "50%" becomes "50%25".
    QString out;
    out.reserve(rest.size());
    bool inFragment = false;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest.at(i);
        if (c == u'#') {
            // Only the first "#" opens the fragment; a further one would make no URI.
            out += inFragment ? u"%23"_s : u"#"_s;
            inFragment = true;
            continue;
        }
        if (c == u'%') {
            // Both hex digits must exist, so a "%" among the last two characters is always
            // encoded.
            if (i + 2 < rest.size() && isHex(rest.at(i + 1)) && isHex(rest.at(i + 2)))
                out += c;
            else
                out += u"%25"_s;
            continue;
        }
        if (keepsAsIs(c)) {
            out += c;
            continue;
        }
        // A surrogate pair is one character of UTF-8.
        QString piece(c);
        if (c.isHighSurrogate() && i + 1 < rest.size() && rest.at(i + 1).isLowSurrogate())
            piece += rest.at(++i);
        const QByteArray utf8 = piece.toUtf8();
        for (const char byte : utf8)
            out += u'%' + QString::number(static_cast<unsigned char>(byte), 16).toUpper().rightJustified(2, u'0');
    }
    return out;
}

// The comment naming the program; it also tells our own files from others of the same name.
QByteArray creatorComment(const QString &creator)
{
    QString comment = creator;
    // "--" may not stand inside an XML comment.
    while (comment.contains(u"--"_s))
        comment.replace(u"--"_s, u"-"_s);
    return "<!-- Created by " + comment.toUtf8() + " -->";
}

QByteArray head(const QString &creator, const char *root)
{
    // Used for both the urlset parts and the index. The creator comment sits inside the root
    // element, close to the file start, where removeStaleParts() looks for it.
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Crlf;
    text += "<" + QByteArray(root) + " xmlns=\"" + SitemapWriter::namespaceUri().toUtf8() + "\">" + Crlf;
    text += creatorComment(creator) + Crlf;
    return text;
}

} // namespace

namespace SitemapWriter {

QString namespaceUri()
{
    return u"http://www.sitemaps.org/schemas/sitemap/0.9"_s;
}

QStringList frequencies()
{
    return { u"always"_s, u"hourly"_s, u"daily"_s, u"weekly"_s, u"monthly"_s, u"yearly"_s, u"never"_s };
}

QStringList priorities()
{
    return { u"1.0"_s, u"0.9"_s, u"0.8"_s, u"0.7"_s, u"0.6"_s, u"0.5"_s, u"0.4"_s, u"0.3"_s, u"0.2"_s, u"0.1"_s };
}

QString encodeAddress(const QString &address)
{
    // Text without "://" is encoded as a path throughout. Otherwise the host ends at the first
    // "/", "?" or "#" after the scheme. The scheme and host are lower-cased and the rest keeps its
    // case.
    const QString text = address.trimmed();
    const qsizetype scheme = text.indexOf(u"://"_s);
    if (scheme < 0)
        return percentEncodeRest(text);
    const qsizetype hostStart = scheme + 3;
    qsizetype hostEnd = text.size();
    for (const QChar c : { u'/', u'?', u'#' }) {
        const qsizetype at = text.indexOf(c, hostStart);
        if (at >= 0 && at < hostEnd)
            hostEnd = at;
    }
    QString authority = text.mid(hostStart, hostEnd - hostStart);
    QString port;
    const qsizetype colon = authority.lastIndexOf(u':');
    // The port is split off at the last ":", unless the authority ends in "]", so an IPv6 host
    // such as "[::1]" keeps its colons.
    if (colon >= 0 && !authority.endsWith(u']')) {
        port = authority.mid(colon);
        authority.truncate(colon);
    }
    QString host = authority.toLower();
    bool ascii = true;
    for (const QChar c : std::as_const(host))
        ascii = ascii && c.unicode() < 0x80;
    if (!ascii) {
        // A host outside ASCII gets its "xn--" form; if QUrl cannot produce one, the host is
        // percent-encoded instead.
        const QByteArray ace = QUrl::toAce(host);
        if (!ace.isEmpty())
            host = QString::fromLatin1(ace);
        else
            host = percentEncodeRest(host);
    }
    return text.left(hostStart).toLower() + host + port + percentEncodeRest(text.mid(hostEnd));
}

bool isListable(const QString &encodedAddress)
{
    // The length is tested first, so an over-long address is refused without parsing.
    if (encodedAddress.size() > MaxAddressLength)
        return false;
    return isWebUrl(QUrl(encodedAddress, QUrl::StrictMode));
}

bool liesInFolder(const QString &encodedAddress, const QString &publishFolder)
{
    const QUrl url(encodedAddress, QUrl::StrictMode);
    // The publish folder is encoded the same way as row addresses, so both sides compare in one
    // form.
    const QUrl folder(encodeAddress(publishFolder), QUrl::StrictMode);
    if (!isWebUrl(url) || !isWebUrl(folder))
        return false;
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == u"https"_s ? 443 : 80;
    if (scheme != folder.scheme().toLower()
        || url.host(QUrl::FullyEncoded).compare(folder.host(QUrl::FullyEncoded), Qt::CaseInsensitive) != 0
        || url.port(defaultPort) != folder.port(defaultPort))
        return false;
    // Paths compare as sent: "/Shop/" is another folder than "/shop/". QUrl writes both in
    // one percent-encoded form, so "%c3" and "%C3" agree.
    QString folderPath = folder.path(QUrl::FullyEncoded);
    // The trailing "/" keeps "/shop" from taking in "/shopping/"; an address with an empty path
    // counts as "/".
    if (!folderPath.endsWith(u'/'))
        folderPath += u'/';
    QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = u"/"_s;
    return path.startsWith(folderPath);
}

QString siteRootOf(const QString &address)
{
    const QUrl url(address.trimmed());
    if (!isWebUrl(url))
        return QString();
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString()
        + u'/';
}

QString publishFolderOf(const QString &text)
{
    QUrl url(text.trimmed());
    // An address with a query or fragment names no folder and gives an empty string.
    if (!isWebUrl(url) || url.hasQuery() || url.hasFragment())
        return QString();
    QString path = url.path();
    // "…/index.html" names the page, not its folder.
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash >= 0 && path.mid(slash + 1).contains(u'.'))
        path.truncate(slash + 1);
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path);
    return url.toString();
}

QString escapeXml(const QString &text)
{
    return EscapeMarkup(text, u"&apos;");
}

namespace {

    // The IMF-fixdate that servers send ("Sun, 06 Nov 1994 08:49:37 GMT"), read without a
    // QDateTime: parsing through the locale builds a local time, and the C library then reads the
    // zone file for every page, which made the sitemap crawl twice as slow on large sites.
    QString w3cFromFixdate(const QString &text)
    {
        static const char *const days[] = { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
        static const char *const months[]
            = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
        const QByteArray b = text.toLatin1();
        // The separators are checked at fixed offsets of the 29-character form, so any other
        // layout returns empty and the caller falls back to the locale formats.
        if (b.size() != 29 || b[3] != ',' || b[4] != ' ' || b[7] != ' ' || b[11] != ' ' || b[16] != ' ' || b[19] != ':'
            || b[22] != ':' || b[25] != ' ' || b.mid(26) != "GMT")
            return {};
        auto number = [&b](int at, int digits) {
            int value = 0;
            for (int i = at; i < at + digits; ++i) {
                // A non-digit yields -1, which the range checks or an invalid QDate then reject.
                if (b[i] < '0' || b[i] > '9')
                    return -1;
                value = value * 10 + (b[i] - '0');
            }
            return value;
        };
        int month = 0;
        while (month < 12 && b.mid(8, 3) != months[month])
            ++month;
        const int day = number(5, 2);
        const int year = number(12, 4);
        const int hour = number(17, 2);
        const int minute = number(20, 2);
        const int second = number(23, 2);
        const QDate date(year, month + 1, day);
        // month 12 means no name matched. The day name must also fit the date, so "Mon, 06 Nov
        // 1994 …" is refused; for the example in the comment above, the result is
        // "1994-11-06T08:49:37+00:00".
        if (month == 12 || year < 1970 || !date.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59
            || second < 0 || second > 59 || b.left(3) != days[date.dayOfWeek() - 1])
            return {};
        return date.toString(u"yyyy-MM-dd"_s) + u'T' + text.mid(17, 8) + u"+00:00"_s;
    }

} // namespace

QString w3cFromHttpDate(const QByteArray &header)
{
    // Runs of blanks are collapsed before either parser sees the text.
    const QString text = QString::fromLatin1(header).trimmed().simplified();
    if (text.isEmpty())
        return QString();
    if (const QString fast = w3cFromFixdate(text); !fast.isEmpty())
        return fast;
    const QLocale c = QLocale::c();
    QDateTime when;
    // RFC 7231: the IMF-fixdate, plus the two obsolete forms it says to accept.
    for (const QString &format :
        { u"ddd, dd MMM yyyy HH:mm:ss 'GMT'"_s, u"dddd, dd-MMM-yy HH:mm:ss 'GMT'"_s, u"ddd MMM d HH:mm:ss yyyy"_s }) {
        when = c.toDateTime(text, format);
        if (when.isValid())
            break;
    }
    if (!when.isValid())
        return QString();
    if (when.date().year() < 1970)
        when = when.addYears(100);
    // The parsed wall-clock time is GMT; setting the zone marks it as UTC without shifting the
    // fields.
    when.setTimeZone(QTimeZone::utc());
    return when.toString(u"yyyy-MM-dd'T'HH:mm:ss'+00:00'"_s);
}

QByteArray urlEntry(const SitemapRow &row)
{
    QByteArray text = "   <url>" + Crlf;
    // The address is percent-encoded first and then escaped for XML, so an "&" in a query becomes
    // an entity. An empty lastmod leaves out its element.
    text += "      <loc>" + escapeXml(encodeAddress(row.url)).toUtf8() + "</loc>" + Crlf;
    if (!row.lastmod.isEmpty())
        text += "      <lastmod>" + escapeXml(row.lastmod).toUtf8() + "</lastmod>" + Crlf;
    text += "      <changefreq>" + escapeXml(row.frequency).toUtf8() + "</changefreq>" + Crlf;
    text += "      <priority>" + escapeXml(row.priority).toUtf8() + "</priority>" + Crlf;
    text += "   </url>" + Crlf;
    return text;
}

SitemapBuild build(const QList<SitemapRow> &rows,
    const QString &fileName,
    const QString &publishFolder,
    const QString &creator,
    const SitemapLimits &limits)
{
    SitemapBuild result;
    const QByteArray urlsetHead = head(creator, "urlset");
    const QByteArray urlsetTail = "</urlset>" + Crlf;
    QList<QByteArray> parts;
    QByteArray current = urlsetHead;
    int inCurrent = 0;
    // Unchecked rows are skipped without being counted. Each refused row adds to exactly one of
    // tooLong, notWebAddress or outsideFolder, tested in that order.
    for (const SitemapRow &row : rows) {
        if (!row.checked)
            continue;
        const QString loc = encodeAddress(row.url);
        if (loc.size() > MaxAddressLength) {
            ++result.tooLong;
            continue;
        }
        if (!isListable(loc)) {
            ++result.notWebAddress;
            continue;
        }
        if (!liesInFolder(loc, publishFolder)) {
            ++result.outsideFolder;
            continue;
        }
        const QByteArray entry = urlEntry(row);
        const bool full
            = inCurrent >= limits.maxUrls || current.size() + entry.size() + urlsetTail.size() > limits.maxBytes;
        // A part closes once it holds maxUrls entries or the entry plus the closing tag would pass
        // maxBytes. An empty part never closes, so one oversized entry still gets a part of its
        // own. With maxUrls 2 and five listable rows, the parts hold 2, 2 and 1.
        if (full && inCurrent > 0) {
            current += urlsetTail;
            parts.append(std::exchange(current, urlsetHead));
            inCurrent = 0;
        }
        current += entry;
        ++inCurrent;
        ++result.entries;
    }
    // With no entries there are no files at all, not even an empty urlset.
    if (result.entries == 0)
        return result;
    current += urlsetTail;
    parts.append(std::move(current));

    if (parts.size() == 1) {
        result.files = { { fileName, parts.first() } };
        return result;
    }

    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? u"xml"_s : info.suffix();
    QByteArray index = head(creator, "sitemapindex");
    QString folder = publishFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    for (int i = 0; i < parts.size(); ++i) {
        // For "sitemap.xml" with three parts, the names are sitemap1.xml to sitemap3.xml. The
        // index lists them under the publish folder and is appended last under "sitemap.xml".
        const QString name = base + QString::number(i + 1) + u'.' + suffix;
        result.files.append({ name, parts.at(i) });
        index += "   <sitemap>" + Crlf;
        index += "      <loc>" + escapeXml(encodeAddress(folder + name)).toUtf8() + "</loc>" + Crlf;
        index += "   </sitemap>" + Crlf;
    }
    index += "</sitemapindex>" + Crlf;
    result.files.append({ fileName, index });
    return result;
}

bool writeFiles(const QString &folder, const QList<SitemapFile> &files, QString *error)
{
    const QDir dir(folder);
    // Every file is complete in its temporary copy before the first one replaces an old file,
    // so a failure half-way leaves the published set as it was.
    std::vector<std::unique_ptr<QSaveFile>> pending;
    for (const SitemapFile &file : files) {
        auto save = std::make_unique<QSaveFile>(dir.filePath(file.fileName));
        // A short write counts as a failure just as a failed open does.
        if (!save->open(QIODevice::WriteOnly) || save->write(file.bytes) != file.bytes.size()) {
            if (error)
                *error = u"Die Datei \"%1\" kann nicht geschrieben werden (%2)."_s.arg(
                    file.fileName, fileErrorReason(save->error()));
            return false; // the temporary copies go with their QSaveFile
        }
        pending.push_back(std::move(save));
    }
    // Parts first, the index last: an index never names a part that is not there yet.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        // Commits run in list order, and build() puts the index last.
        if (!pending[i]->commit()) {
            if (error)
                *error = u"Die Datei \"%1\" kann nicht geschrieben werden (%2)."_s.arg(
                    files.at(qsizetype(i)).fileName, fileErrorReason(pending[i]->error()));
            return false;
        }
    }
    return true;
}

SitemapStaleParts removeStaleParts(
    const QString &folder, const QString &fileName, const QList<SitemapFile> &written, const QString &creator)
{
    SitemapStaleParts result;
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? u"xml"_s : info.suffix();
    QSet<QString> writtenNames;
    for (const SitemapFile &file : written)
        writtenNames.insert(file.fileName.toLower());
    const QByteArray ownMark = creatorComment(creator);
    QDir dir(folder);
    // Candidates start with the base name and end in the suffix. Only those whose middle is ASCII
    // digits are numbered parts, so "sitemap.xml" (empty middle) and "sitemap-old.xml" are left
    // alone.
    const QStringList candidates
        = dir.entryList({ base + u"*."_s + suffix }, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : candidates) {
        const QString middle = name.mid(base.size(), name.size() - base.size() - suffix.size() - 1);
        bool numbered = !middle.isEmpty();
        for (const QChar c : middle)
            numbered = numbered && c.isDigit() && c.unicode() < 0x80;
        // Names just written are compared case-insensitively and never removed.
        if (!numbered || writtenNames.contains(name.toLower()))
            continue;
        QFile file(dir.filePath(name));
        // Only a file whose first 1024 bytes contain this exact creator comment is deleted. A part
        // from another creator, or one that cannot be read or removed, is reported in remaining.
        const bool own = file.open(QIODevice::ReadOnly) && file.read(1024).contains(ownMark);
        file.close();
        if (own && file.remove())
            result.removed << name;
        else
            result.remaining << name;
    }
    return result;
}

} // namespace SitemapWriter

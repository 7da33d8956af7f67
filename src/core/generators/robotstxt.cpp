/*
 * Builds robots.txt files from options, checks a typed robots.txt for problems, and works out
 * which addresses its rules block for a crawler. generateRobotsTxt writes a group for each crawler
 * whose access differs from the default, then a "*" group. checkRobotsTxt and RobotsRules share
 * splitLines and parseRecord, so both see the same records: comments removed, keys lower-cased,
 * values trimmed. RobotsRules gathers groups of agents and rules once. verdict() then picks the
 * groups for a user agent, normalises the path and each pattern the same way, and lets the longest
 * matching pattern decide, with allow winning a tie.
 */
#include "robotstxt.h"

#include "core/app/programinfo.h"
#include "core/spider/urlutil.h"
#include "core/text/linefile.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Seconds for each entry of robotsCrawlDelayTexts at the same index; index 0 writes no line.
const int CrawlDelaySeconds[] = { 0, 5, 10, 20, 60, 120 };

QString accessLine(RobotsAccess access)
{
    // "Disallow:" with an empty path blocks nothing, so allowing a crawler needs no other line.
    return access == RobotsAccess::Deny ? u"Disallow: /"_s : u"Disallow:"_s;
}

// A line without its comment, trimmed; split into a lower-case key and a trimmed value.
struct Record
{
    bool blank = true;
    bool hasColon = false;
    QString key;
    QString value;
};

Record parseRecord(const QString &rawLine)
{
    QString line = rawLine;
    // Everything from the first "#" on is comment, even inside a value: "Disallow: /a#b" keeps
    // "/a".
    const qsizetype hash = line.indexOf(u'#');
    if (hash >= 0)
        line.truncate(hash);
    line = line.trimmed();
    Record record;
    if (line.isEmpty())
        return record;
    record.blank = false;
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0) {
        record.key = line.toLower();
        return record;
    }
    record.hasColon = true;
    record.key = line.left(colon).trimmed().toLower();
    record.value = line.mid(colon + 1).trimmed();
    return record;
}

constexpr char16_t ByteOrderMark = 0xFEFF;

QStringList splitLines(const QString &text)
{
    QString unified = text;
    // RFC 9309: a byte order mark at the start of the file is no part of its first line.
    if (unified.startsWith(QChar(ByteOrderMark)))
        unified.remove(0, 1);
    // "\r\n" is replaced before a lone "\r"; in the other order, every Windows line end would add
    // an empty line.
    unified.replace(u"\r\n"_s, u"\n"_s);
    unified.replace(u'\r', u'\n');
    return unified.split(u'\n');
}

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString percentByte(unsigned char byte)
{
    // Always two upper-case hex digits: byte 0x0a gives "%0A".
    return u"%"_s + QString::number(byte, 16).toUpper().rightJustified(2, u'0');
}

// The host of a "Sitemap:" value, "" when it has none.
QString sitemapHost(const QString &value)
{
    const qsizetype scheme = value.indexOf(u"://"_s);
    if (scheme < 0)
        return QString();
    QString host = value.mid(scheme + 3);
    for (const QChar end : { u'/', u'?', u'#' }) {
        if (const qsizetype at = host.indexOf(end); at >= 0)
            host.truncate(at);
    }
    if (const qsizetype at = host.lastIndexOf(u'@'); at >= 0)
        host = host.mid(at + 1);
    if (const qsizetype colon = host.lastIndexOf(u':'); colon >= 0 && !host.endsWith(u']'))
        host.truncate(colon);
    return host;
}

// The first fault of a line's characters outside ASCII, each with its own remedy.
RobotsHint characterHint(const QString &content, const Record &record, int number)
{
    // splitLines has already dropped a mark at the very start of the file, so a mark found here
    // stands somewhere later.
    if (content.contains(QChar(ByteOrderMark))) {
        return { number,
            u"ein Byte-Order-Mark (U+FEFF) steht mitten in der Datei. Er gehört höchstens an ihren Anfang; hier "
            u"macht er die Zeile für Crawler unlesbar. Löschen Sie ihn (er ist unsichtbar: die Zeile neu tippen)."_s };
    }
    qsizetype at = 0;
    // at ends on the first character above 0x7F; if there is none, the line is plain ASCII and
    // gives no hint.
    while (at < content.size() && content.at(at).unicode() <= 0x7f)
        ++at;
    if (at == content.size())
        return {};
    const QChar c = content.at(at);
    // On a Sitemap line, a non-ASCII host is reported as a whole together with its ASCII form from
    // QUrl::toAce. An empty ACE result means the name cannot be converted.
    if (record.key == u"sitemap"_s) {
        const QString host = sitemapHost(record.value);
        bool inHost = false;
        for (const QChar h : host)
            inHost = inHost || h.unicode() > 0x7f;
        if (inHost) {
            const QByteArray ace = QUrl::toAce(host);
            if (!ace.isEmpty()) {
                return { number,
                    u"der Rechnername „%1“ enthält Zeichen außerhalb von ASCII. In einer Adresse steht er in "
                    u"seiner ASCII-Form: schreiben Sie „%2“."_s.arg(host, QString::fromLatin1(ace)) };
            }
            return { number, u"der Rechnername „%1“ ist kein gültiger Name einer Webseite."_s.arg(host) };
        }
    }
    QString piece(c);
    // A character outside the basic plane is a surrogate pair; both halves are taken so that the
    // percent-encoded UTF-8 covers the whole character, just as "ü" becomes "%C3%BC".
    if (c.isHighSurrogate() && at + 1 < content.size())
        piece += content.at(at + 1);
    QString encoded;
    for (const char byte : piece.toUtf8())
        encoded += percentByte(static_cast<unsigned char>(byte));
    return { number,
        u"„%1“ ist kein ASCII-Zeichen. Gespeichert wird in Windows-1252, Crawler lesen UTF-8: "
        u"schreiben Sie „%2“."_s.arg(piece, encoded) };
}

} // namespace

QList<RobotsCrawler> standardRobotsCrawlers()
{
    return {
        { u"Google"_s, u"Googlebot"_s },
        { u"Bing (früher MSN / Live Search)"_s, u"MSNBot"_s },
        { u"Alexa/Wayback"_s, u"ia_archiver"_s },
        { u"DMOZ Checker"_s, u"robozilla"_s },
        { u"Baidu"_s, u"baiduspider"_s },
        { u"Google Bilder"_s, u"googlebot-image"_s },
        { u"MSN Bildsuche"_s, u"psbot"_s },
    };
}

QString robotsSitemapPlaceholder()
{
    return u"https://www.example.com/sitemap.xml"_s;
}

QString robotsExampleAddress()
{
    return u"https://www.example.com/robots.txt"_s;
}

QStringList robotsCrawlDelayTexts()
{
    return {
        u"keine Verzögerung"_s, u"5 Sekunden"_s, u"10 Sekunden"_s, u"20 Sekunden"_s, u"60 Sekunden"_s, u"120 Sekunden"_s
    };
}

QList<RobotsCrawler> readRobotsCrawlerPresets(const QString &path)
{
    QList<RobotsCrawler> crawlers;
    for (const QString &line : readLineFile(path)) {
        const QStringList words = line.split(u'|');
        const QString agent = words.value(0).trimmed();
        // Lines whose first word is empty or starts with ";" are skipped; a missing label falls
        // back to the agent name.
        if (agent.isEmpty() || agent.startsWith(u';'))
            continue;
        const QString label = words.value(1).trimmed();
        crawlers.append({ label.isEmpty() ? agent : label, agent });
    }
    return crawlers;
}

QStringList generateRobotsTxt(const RobotsOptions &options)
{
    QStringList lines;
    lines << u"# robots.txt generiert mit "_s + programTitle() + u" - "_s + productLabel();
    lines << QString();

    const QList<RobotsCrawler> crawlers = standardRobotsCrawlers();
    for (int i = 0; i < crawlers.size(); ++i) {
        // value() with a default means that a shorter options.standard list leaves the remaining
        // standard crawlers at AsDefault, so nothing is written for them.
        const RobotsAccess access = options.standard.value(i, RobotsAccess::AsDefault);
        if (access == RobotsAccess::AsDefault)
            continue;
        lines << u"User-agent: "_s + crawlers.at(i).userAgent << accessLine(access);
    }
    for (const auto &[crawler, access] : options.extra) {
        if (access == RobotsAccess::AsDefault)
            continue;
        lines << u"User-agent: "_s + crawler.userAgent << accessLine(access);
    }
    lines << QString();

    lines << u"User-agent: *"_s;
    lines << (options.defaultDeny ? u"Disallow: /"_s : u"Disallow:"_s);
    const int delayIndex = options.crawlDelayIndex;
    // Index 0 and any index outside the table write no Crawl-delay line.
    if (delayIndex > 0 && delayIndex < int(std::size(CrawlDelaySeconds)))
        lines << u"Crawl-delay: "_s + QString::number(CrawlDelaySeconds[delayIndex]);
    for (const QString &directory : options.directories) {
        if (!directory.trimmed().isEmpty())
            lines << u"Disallow: "_s + directory;
    }
    const QString sitemap = options.sitemap.trimmed();
    // The unchanged placeholder counts as no sitemap.
    if (!sitemap.isEmpty() && sitemap != robotsSitemapPlaceholder())
        lines << u"Sitemap: "_s + sitemap;
    return lines;
}

bool saveRobotsTxt(const QString &path, const QStringList &lines, QString *error)
{
    return writeLineFile(path, lines, error);
}

QString RobotsHint::display() const
{
    return line > 0 ? u"Zeile %1: %2"_s.arg(line).arg(text) : text;
}

QList<RobotsHint> checkRobotsTxt(const QString &text, qint64 byteSize)
{
    QList<RobotsHint> hints;
    const QStringList lines = splitLines(text);
    bool groupStarted = false;
    // groupStarted only records that some "User-agent:" line came earlier; it is never reset, so
    // any rule after the first group passes this check.
    for (int i = 0; i < lines.size(); ++i) {
        const int number = i + 1;
        const Record record = parseRecord(lines.at(i));
        if (record.blank)
            continue;

        // The character check uses the line without its comment but untrimmed, so non-ASCII text
        // inside a comment is not reported.
        QString content = lines.at(i);
        if (const qsizetype hash = content.indexOf(u'#'); hash >= 0)
            content.truncate(hash);
        if (const RobotsHint hint = characterHint(content, record, number); !hint.text.isEmpty())
            hints.append(hint);

        if (!record.hasColon) {
            hints.append(
                { number, u"unbekannte Zeile „%1“ (erwartet wird „Feld: Wert“)."_s.arg(lines.at(i).trimmed()) });
            continue;
        }
        if (record.key == u"user-agent"_s) {
            groupStarted = true;
            if (record.value.isEmpty())
                hints.append({ number, u"„User-agent:“ ohne Namen eines Crawlers."_s });
        } else if (record.key == u"allow"_s || record.key == u"disallow"_s) {
            if (!groupStarted) {
                hints.append({ number,
                    u"Regel außerhalb einer Gruppe: vor ihr steht keine „User-agent:“-Zeile, "
                    u"Crawler übergehen sie."_s });
            }
            if (!record.value.isEmpty() && !record.value.startsWith(u'/') && !record.value.startsWith(u'*')) {
                hints.append({ number,
                    u"der Pfad „%1“ beginnt nicht mit „/“ und passt so zu keiner Adresse."_s.arg(record.value) });
            }
        } else if (record.key == u"sitemap"_s) {
            if (!isWebUrl(QUrl(record.value, QUrl::StrictMode))) {
                hints.append({ number,
                    u"„Sitemap:“ braucht eine vollständige Adresse mit http:// oder https:// "
                    u"(z. B. %1)."_s.arg(robotsSitemapPlaceholder()) });
            }
        } else if (record.key == u"crawl-delay"_s) {
            bool ok = false;
            // Only the parse result matters here; a valid number still gets the hint that the
            // field is not standard.
            record.value.toDouble(&ok);
            if (!ok)
                hints.append({ number, u"„Crawl-delay:“ erwartet eine Zahl von Sekunden."_s });
            else
                hints.append({ number,
                    u"„Crawl-delay“ gehört nicht zum Standard; Google übergeht es, andere Crawler beachten es."_s });
        } else {
            // The field is shown as typed, before lower-casing: everything up to the line's first
            // colon.
            hints.append({ number,
                u"unbekanntes Feld „%1“; Crawler übergehen diese Zeile."_s.arg(
                    lines.at(i).trimmed().section(u':', 0, 0)) });
        }
    }

    // A negative byteSize means the caller has no file size, so the UTF-8 length of the text is
    // measured instead. Sizes are reported rounded up to whole KiB: 512001 bytes gives 501.
    const qint64 size = byteSize >= 0 ? byteSize : text.toUtf8().size();
    if (size > RobotsTxtSizeLimit) {
        hints.append({ 0,
            u"Die Datei ist %1 KiB groß; Crawler lesen nur die ersten 500 KiB, alles Weitere bleibt "
            u"unbeachtet."_s.arg((size + 1023) / 1024) });
    }
    return hints;
}

RobotsRules::RobotsRules(const QString &text)
{
    const QStringList lines = splitLines(text);
    bool groupHasRules = true; // so the first "User-agent:" opens a group
    for (int i = 0; i < lines.size(); ++i) {
        const Record record = parseRecord(lines.at(i));
        // Lines without a colon and fields other than the three below do not affect the rules.
        if (record.blank || !record.hasColon)
            continue;
        if (record.key == u"user-agent"_s) {
            // Consecutive "User-agent:" lines share one group; one after rules starts the next.
            if (groupHasRules || m_groups.isEmpty()) {
                m_groups.append(Group {});
                groupHasRules = false;
            }
            // Agents are stored lower-cased, matching the lower-cased token in verdict().
            m_groups.last().agents.append(record.value.toLower());
        } else if (record.key == u"allow"_s || record.key == u"disallow"_s) {
            if (m_groups.isEmpty())
                continue; // a rule outside any group applies to no crawler
            groupHasRules = true;
            // An empty path matches nothing ("Disallow:" allows everything).
            if (record.value.isEmpty())
                continue;
            // The line number is stored 1-based so that a blocked address can be traced back to
            // its rule.
            m_groups.last().rules.append({ record.key == u"allow"_s, record.value, i + 1 });
        }
    }
}

RobotsRules::Verdict RobotsRules::verdict(const QString &userAgent, const QString &address) const
{
    const QString token = userAgent.trimmed().toLower();
    QList<Rule> rules;
    bool found = false;
    for (const Group &group : m_groups) {
        // Agent tokens are matched whole and without regard to case. The rules of every matching
        // group are merged, so two "Googlebot" groups act as one, and "*" groups apply only when
        // no group names the token.
        if (group.agents.contains(token)) {
            rules += group.rules;
            found = true;
        }
    }
    if (!found) {
        for (const Group &group : m_groups) {
            if (group.agents.contains(u"*"_s))
                rules += group.rules;
        }
    }

    Verdict result;
    // The path and the patterns pass through the same normalise(), so "%7e" and "~" compare as
    // equal.
    const QString path = normalise(pathOf(checkedAddress(address)));
    // The file itself is always open to crawlers.
    if (path == u"/robots.txt"_s)
        return result;
    // With no matching rule, the default Verdict comes back. "Disallow: /a" and "Allow: /a/b" both
    // match "/a/b/c", and the longer allow wins; "Allow: /p" and "Disallow: /p" tie, and allow
    // wins in either order.
    qsizetype bestLength = -1;
    for (const Rule &rule : std::as_const(rules)) {
        const QString pattern = normalise(rule.pattern);
        if (!patternMatches(pattern, path))
            continue;
        const qsizetype length = pattern.size();
        if (length > bestLength || (length == bestLength && rule.allow && !result.rule.allow)) {
            bestLength = length;
            result.rule = rule;
            result.allowed = rule.allow;
        }
    }
    return result;
}

QList<RobotsRules::Blocked> RobotsRules::blockedAddresses(const QString &userAgent, const QStringList &addresses) const
{
    QList<Blocked> blocked;
    for (const QString &address : addresses) {
        const QString trimmed = address.trimmed();
        if (trimmed.isEmpty())
            continue;
        // verdict() applies checkedAddress again, but an address that already contains "://" comes
        // back unchanged.
        const QString checked = checkedAddress(trimmed);
        const Verdict result = verdict(userAgent, checked);
        if (!result.allowed)
            blocked.append({ trimmed, checked, result.rule });
    }
    return blocked;
}

QString RobotsRules::checkedAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'/') || trimmed.startsWith(u'?') || trimmed.contains(u"://"_s))
        return trimmed;
    return u"http://"_s + trimmed;
}

QString RobotsRules::pathOf(const QString &address)
{
    QString rest = address.trimmed();
    const qsizetype scheme = rest.indexOf(u"://"_s);
    if (scheme >= 0 && !rest.startsWith(u'/')) {
        rest = rest.mid(scheme + 3);
        qsizetype start = -1;
        for (qsizetype i = 0; i < rest.size(); ++i) {
            const QChar c = rest.at(i);
            if (c == u'/' || c == u'?' || c == u'#') {
                start = i;
                break;
            }
        }
        rest = start < 0 ? QString() : rest.mid(start);
    }
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0)
        rest.truncate(hash);
    if (rest.isEmpty())
        return u"/"_s;
    if (rest.startsWith(u'?'))
        rest.prepend(u'/');
    return rest;
}

QString RobotsRules::normalise(const QString &path)
{
    const QByteArray bytes = path.toUtf8();
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes.at(i));
        // An escape counts only with two hex digits after "%". Escapes of unreserved characters
        // are decoded ("%41" gives "A"), others are rewritten in upper case ("%2f" gives "%2F"),
        // and a "%" without two hex digits stays a plain "%".
        if (byte == '%' && i + 2 < bytes.size() && hexValue(bytes.at(i + 1)) >= 0 && hexValue(bytes.at(i + 2)) >= 0) {
            const auto decoded = static_cast<unsigned char>(hexValue(bytes.at(i + 1)) * 16 + hexValue(bytes.at(i + 2)));
            if (decoded < 0x80 && isUnreserved(static_cast<char>(decoded)))
                out += QChar(char16_t(decoded));
            else
                out += percentByte(decoded);
            i += 2;
        } else if (byte >= 0x80 || byte <= 0x20 || byte == 0x7f) {
            out += percentByte(byte);
        } else {
            out += QChar(char16_t(byte));
        }
    }
    return out;
}

bool RobotsRules::patternMatches(const QString &pattern, const QString &path)
{
    // The set of path positions the pattern read so far can end at, kept sorted.
    QList<qsizetype> positions { 0 };
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // "$" is an anchor only as the last character of the pattern; anywhere else it is matched
        // literally.
        if (c == u'$' && i == pattern.size() - 1)
            return positions.contains(path.size());
        if (c == u'*') {
            // The positions are sorted, so "*" can start at the smallest one and reach every later
            // position up to the end of the path.
            const qsizetype from = positions.first();
            positions.clear();
            for (qsizetype p = from; p <= path.size(); ++p)
                positions.append(p);
            continue;
        }
        QList<qsizetype> next;
        for (const qsizetype p : std::as_const(positions)) {
            if (p < path.size() && path.at(p) == c)
                next.append(p + 1);
        }
        if (next.isEmpty())
            return false;
        positions = std::move(next);
    }
    // Running out of pattern with a position left is a match, so patterns match path prefixes. For
    // "/a*b" against "/axxb/c", the positions go {0}, {1}, {2}, {2..7}, {5}, and the pattern ends:
    // a match.
    return true;
}

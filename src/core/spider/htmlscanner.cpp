#include "htmlscanner.h"

#include "core/net/webrules.h"
#include "core/spider/filetypes.h"
#include "core/text/codepage.h"
#include "core/text/entities.h"

#include <QStringDecoder>
#include <QVarLengthArray>

#include <array>
#include <cstring>
#include <string.h> // memmem

using namespace Qt::StringLiterals;

namespace {

// Control codes written into the page text where a pattern ends.
constexpr char kHref = 4;
constexpr char kValue = 5;
constexpr char kSrc = 6;
constexpr char kBaseHref = 7;
constexpr char kLocation = 11;
constexpr char kOpen = 14;
constexpr char kClose = 16;

struct MarkerPattern
{
    const char *text;
    char marker;
};

// Row order matters: when two patterns end on the same character the later row wins.
constexpr std::array<MarkerPattern, 16> kPatterns { {
    { " HREF=", kHref },
    { " SRC=", kSrc },
    { "<A", kOpen },
    { "/A>", kClose },
    { "A/>", kClose },
    { "<FRAME", kOpen },
    { "</FRAME", kClose },
    { "OPENWIN( ", kHref },
    { "BASE HREF=", kBaseHref },
    { "<OPTION", kOpen },
    { "/OPTION>", kClose },
    { "<APPLET", kOpen },
    { "/APPLET>", kClose },
    { " VALUE=", kValue },
    { " LOCATION.REPLACE(", kLocation },
    { "LOCATION=", kLocation },
} };

constexpr std::array<QStringView, 9> kNeverLinks {
    u"LEFT", u"RIGHT", u"TOP", u"TEXTTOP", u"MIDDLE", u"ABSMIDDLE", u"BOTTOM", u"ABSBOTTOM", u"BASELINE"
};

inline char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

QByteArray upperAscii(const QByteArray &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    const char *s = text.constData();
    char *d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        d[i] = upperAscii(s[i]);
    return out;
}

// Finds an upper-case ASCII needle in text compared with its a-z folded to upper case.
qsizetype indexOfFolded(const QByteArray &text, const char *needle, qsizetype from = 0)
{
    const auto len = qsizetype(std::strlen(needle));
    const char *s = text.constData();
    const char first = needle[0];
    const char firstLower = (first >= 'A' && first <= 'Z') ? char(first - 'A' + 'a') : first;
    for (qsizetype i = from; i + len <= text.size(); ++i) {
        if (s[i] != first && s[i] != firstLower)
            continue;
        qsizetype k = 1;
        while (k < len && upperAscii(s[i + k]) == needle[k])
            ++k;
        if (k == len)
            return i;
    }
    return -1;
}

// Pages come in any encoding; UTF-8 is taken when the bytes are valid UTF-8, else the
// Windows code page the program uses everywhere.
QString decodeText(QByteArrayView bytes)
{
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        return text;
    return fromCp1252(bytes.toByteArray());
}

// "TOP.WINDOW" in any case, found from its dot so that ordinary values cost one scan.
bool containsTopWindow(QStringView text)
{
    for (qsizetype dot = text.indexOf(u'.', 3); dot >= 0 && dot + 6 < text.size(); dot = text.indexOf(u'.', dot + 1)) {
        if (text.sliced(dot - 3, 3).compare(u"TOP", Qt::CaseInsensitive) == 0
            && text.sliced(dot + 1, 6).compare(u"WINDOW", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Position of "word:" (word in lower case, compared in any case) in text, or -1.
qsizetype indexOfSchemeWord(QStringView text, QStringView word)
{
    const qsizetype len = word.size();
    for (qsizetype colon = text.indexOf(u':', len); colon >= 0; colon = text.indexOf(u':', colon + 1)) {
        if (text.sliced(colon - len, len).compare(word, Qt::CaseInsensitive) == 0)
            return colon - len;
    }
    return -1;
}

bool startsWithHttp(QStringView text)
{
    return text.startsWith(u"http", Qt::CaseInsensitive);
}

// The normalisation of HtmlScanner::normalize. With \a breaks it also notes, one bit per
// output character, where white-space control characters (tab, line feed, form feed,
// carriage return) were dropped just before it: the line break that vanishes from the
// body still ends an unquoted attribute value, as it does in HTML.
QByteArray normalizeText(const QByteArray &text, bool quotesToSpaces, bool lineFeedsToSpaces, QByteArray *breaks)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    if (breaks)
        *breaks = QByteArray(text.size() / 8 + 1, '\0');
    const char *s = text.constData();
    char *d = out.data();
    const qsizetype size = text.size();
    qsizetype n = 0;
    char last = 'X';
    for (qsizetype i = 0; i < size; ++i) {
        char c = s[i];
        if (static_cast<unsigned char>(c) < 32) {
            if (c == '\n' && lineFeedsToSpaces) {
                c = ' ';
            } else {
                if (breaks && (c == '\n' || c == '\r' || c == '\t' || c == '\f'))
                    (*breaks)[n >> 3] = char((*breaks)[n >> 3] | (1 << (n & 7)));
                continue;
            }
        }
        if (quotesToSpaces && (c == '"' || c == '\''))
            c = ' ';
        if (c == ' ' && (last == '=' || (i + 1 < size && (s[i + 1] == ' ' || s[i + 1] == '='))))
            continue;
        d[n++] = c;
        last = c;
    }
    out.truncate(n);
    return out;
}

bool isBreakBefore(const QByteArray &breaks, qsizetype pos)
{
    return (static_cast<unsigned char>(breaks.at(pos >> 3)) >> (pos & 7)) & 1;
}

// Works through one page; holds the page's current URL, which a base address changes.
class PageScanner
{
public:
    PageScanner(const HtmlScanSettings &settings, const QList<TCrackUrl> &sites, const QString &pageUrl)
        : m_settings(settings)
        , m_sites(sites)
    {
        setCurrentUrl(pageUrl);
    }

    QList<HtmlMetaTag> processHead(const QByteArray &body) const;
    void scanBody(const QByteArray &body, const QString &pageUrl);
    QList<HtmlScanLink> takeLinks() { return std::move(m_links); }
    bool full() const { return m_links.size() >= HtmlScanner::MaxLinksPerPage; }

private:
    void setCurrentUrl(const QString &url)
    {
        m_currentUrl = url;
        m_currentDirectory = crackUrl(url).directoryPath;
    }
    void processTag(const QByteArray &tag, QList<HtmlMetaTag> *out) const;
    void processValue(QByteArrayView raw, char marker);
    void commaSplit(QStringView text, char marker);
    void decide(QStringView candidate, char marker);

    const HtmlScanSettings &m_settings;
    const QList<TCrackUrl> &m_sites;
    QString m_currentUrl;
    QString m_currentDirectory;
    QList<HtmlScanLink> m_links;
};

QList<HtmlMetaTag> PageScanner::processHead(const QByteArray &body) const
{
    QList<HtmlMetaTag> tags;
    const qsizetype headStart = indexOfFolded(body, "<HEAD");
    if (headStart < 0)
        return tags;
    const qsizetype headEnd = indexOfFolded(body, "</HEAD>");
    if (headEnd < 0)
        return tags;
    const qsizetype from = headStart + 6;
    const QByteArray head = HtmlScanner::normalize(body.mid(from, qMax<qsizetype>(0, headEnd - from)), false, true);

    const qsizetype titleStart = indexOfFolded(head, "<TITLE>");
    const qsizetype titleEnd = indexOfFolded(head, "</TITLE>");
    if (titleStart >= 0 && titleEnd >= 0) {
        HtmlMetaTag title;
        title.tagType = u"TITLE"_s;
        title.attrib1 = u"TITLE"_s;
        const qsizetype textStart = titleStart + 7;
        if (titleEnd > textStart)
            title.value1 = decodeText(QByteArrayView(head).sliced(textStart, titleEnd - textStart));
        tags.append(title);
    }

    // A tag is the text after the last "<" up to the next ">".
    qsizetype tagStart = 0;
    const char *s = head.constData();
    for (qsizetype i = 0; i < head.size(); ++i) {
        if (s[i] == '<') {
            tagStart = i + 1;
        } else if (s[i] == '>') {
            const qsizetype len = i - tagStart;
            if (len > 5 && s[tagStart + 4] == ' ') {
                qsizetype written = len;
                if (i > 0 && s[i - 1] == '/')
                    --written;
                processTag(head.mid(tagStart, written), &tags);
            }
            tagStart = i + 1;
        }
    }
    return tags;
}

void PageScanner::processTag(const QByteArray &tag, QList<HtmlMetaTag> *out) const
{
    constexpr int kSlots = 5;
    std::array<QByteArray, kSlots> names;
    std::array<QByteArray, kSlots> values;
    int slot = 0;
    bool inValue = false;
    bool inQuotes = false;
    for (qsizetype i = 5; i < tag.size(); ++i) {
        const char c = tag.at(i);
        if (c == '=' && !inValue) {
            inValue = true;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ' ' && !inQuotes) {
            inValue = false;
            if (++slot >= kSlots)
                return; // more attributes than the event can carry: no event at all
        } else if (!inValue) {
            names[slot].append(upperAscii(c));
        } else {
            values[slot].append(inQuotes ? c : upperAscii(c));
        }
    }

    HtmlMetaTag t;
    t.tagType = QString::fromLatin1(upperAscii(tag.left(4)));
    t.attrib1 = decodeText(names[0]);
    t.value1 = decodeText(values[0]);
    t.attrib2 = decodeText(names[1]);
    t.value2 = decodeText(values[1]);
    t.attrib3 = decodeText(names[2]);
    t.value3 = decodeText(values[2]);

    if (m_settings.allowRedirect && names[0] == "HTTP-EQUIV" && upperAscii(values[0]) == "REFRESH"
        && names[1] == "CONTENT") {
        const qsizetype url = t.value2.indexOf(u"URL");
        if (url >= 0) {
            // "=" inside the value is kept (a target's query needs it); the one after
            // "URL" is not part of the target.
            QString target = t.value2.mid(url + 3).trimmed();
            if (target.startsWith(u'='))
                target = target.mid(1).trimmed();
            if (!target.isEmpty() && !startsWithHttp(target))
                target = combineUrl(m_currentUrl, target);
            t.refreshTarget = target;
        }
    }
    out->append(t);
}

void PageScanner::scanBody(const QByteArray &body, const QString &pageUrl)
{
    QByteArray breaks;
    QByteArray text = normalizeText(body, false, false, &breaks);

    if (pageUrl.right(10).compare(u"robots.txt", Qt::CaseInsensitive) == 0)
        commaSplit(pageUrl, 32);

    if (!HtmlScanner::markPatterns(&text))
        return;
    char *marked = text.data();

    // An area opened while another is open closes the earlier one just before it.
    bool open = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (marked[i] == kOpen) {
            if (open && i >= 2) {
                marked[i - 1] = kClose;
                i -= 2; // the loop steps onto the new close marker
                continue;
            }
            open = true;
        } else if (marked[i] == kClose) {
            open = false;
        }
    }

    // An attribute value is read as HTML reads it: in quotes up to the closing quote, or
    // without quotes up to white space or ">". Once a value has ended, nothing later (the
    // next attribute, the link text) is ever taken in its place.
    enum class Capture { Off, Start, Quoted, Unquoted };
    char marker = 32;
    Capture capture = Capture::Off;
    QVarLengthArray<char, 512> value;
    const auto finish = [&] {
        if (!value.isEmpty())
            processValue(QByteArrayView(value.constData(), value.size()), marker);
        capture = Capture::Off;
        value.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = marked[i];
        if (capture == Capture::Unquoted) {
            if (c == kLocation) {
                // "LOCATION=" inside an address such as "/?location=1": the marker stands
                // on the "=".
                value.append('=');
                continue;
            }
            const bool code = static_cast<unsigned char>(c) < 32;
            if (c == ' ' || c == '>' || code || isBreakBefore(breaks, i)) {
                finish();
                if (full())
                    return;
                if (c == ' ' || c == '>')
                    continue;
                // A marker or the first character after a line break is taken as usual.
            } else {
                value.append(c);
                continue;
            }
        }
        if (c == kOpen || c == kClose) {
            capture = Capture::Off;
            continue;
        }
        if ((c >= 1 && c <= 7) || c == kLocation) {
            if (c == kLocation && !m_settings.allowRedirect)
                continue;
            marker = c;
            capture = Capture::Start;
            value.clear();
            continue;
        }
        switch (capture) {
        case Capture::Off:
        case Capture::Unquoted:
            break;
        case Capture::Start:
            if (c == '"' || c == '\'') {
                capture = Capture::Quoted;
            } else if (c == '>' || marker == kLocation) {
                // An empty value, or a script expression rather than a quoted address.
                capture = Capture::Off;
            } else if (c != ' ') {
                capture = Capture::Unquoted;
                value.append(c);
            }
            break;
        case Capture::Quoted:
            if (c == '"' || c == '\'' || c == '>') {
                finish(); // ">" ends the tag even when its closing quote is missing
                if (full())
                    return;
            } else {
                value.append(c);
            }
            break;
        }
    }
    if (capture == Capture::Unquoted)
        finish();
}

void PageScanner::processValue(QByteArrayView raw, char marker)
{
    // Blog and shop software write "&#038;" or "&#38;" into every link with a query; read
    // as it stands, the address would be cut there.
    QString value = DecodeCharacterReferences(decodeText(raw));
    if (value.contains(u'\''))
        value.remove(u'\'');

    const QStringView probe = QStringView(value).trimmed();
    if (containsTopWindow(probe))
        return;
    if (probe.size() <= 9) {
        for (QStringView word : kNeverLinks) {
            if (probe.compare(word, Qt::CaseInsensitive) == 0)
                return;
        }
    }

    const qsizetype paren = value.indexOf(u'(');
    if (paren > 0) {
        value = value.mid(paren + 1);
        const qsizetype close = value.indexOf(u')');
        if (close > 0)
            value.truncate(close);
        const qsizetype comma = value.indexOf(u',');
        if (comma > 0)
            value.truncate(comma);
    }
    const qsizetype lt = value.indexOf(u'<');
    if (lt >= 0)
        value.truncate(lt);
    const qsizetype gt = value.indexOf(u'>');
    if (gt >= 0)
        value.truncate(gt);

    for (QChar c : value) {
        if (c == u'(' || c == u')' || c == u'+' || c == u'[' || c == u']')
            return;
    }
    if (value == u"=")
        return;
    if (marker == kValue && (value.contains(u' ') || value.contains(u';') || !value.contains(u'/')))
        return;

    value = value.trimmed();
    if (marker == kBaseHref) {
        // A relative base address is taken relative to the page, as browsers do.
        const QString base = startsWithHttp(value) ? value : combineUrl(m_currentUrl, value);
        if (!base.isEmpty())
            setCurrentUrl(base);
    }
    commaSplit(value, marker);
}

void PageScanner::commaSplit(QStringView text, char marker)
{
    qsizetype comma;
    while ((comma = text.indexOf(u',')) >= 0) {
        const QStringView part = text.left(comma);
        if (part.isEmpty())
            return;
        if (part.startsWith(u"http://"))
            decide(part.trimmed(), marker);
        text = text.mid(comma + 1);
    }
    const QStringView last = text.trimmed();
    if (last != u"true" && last != u"false")
        decide(last, marker);
}

void PageScanner::decide(QStringView candidate, char marker)
{
    if (full())
        return;
    HtmlScanLink link;
    QString url;
    const auto addressAfter = [&](qsizetype schemeEnd) {
        QString address = candidate.mid(schemeEnd).toString();
        const qsizetype question = address.indexOf(u'?');
        if (question > 0)
            address.truncate(question);
        return address;
    };
    if (const qsizetype call = indexOfSchemeWord(candidate, u"callto"); call >= 0) {
        link.typeLink = u"call"_s;
        url = addressAfter(call + 7);
    } else if (const qsizetype mail = indexOfSchemeWord(candidate, u"mailto"); mail >= 0) {
        link.typeLink = u"mail"_s;
        url = addressAfter(mail + 7);
    } else {
        url = startsWithHttp(candidate) ? candidate.toString() : combineUrl(m_currentUrl, candidate.toString());
        const qsizetype hash = url.indexOf(u'#');
        if (hash > 0)
            url.truncate(hash);
    }
    if (url.isEmpty())
        return;

    if (m_settings.keywordsFilterEnabled && !m_settings.keywordsFilter.isEmpty()) {
        const QString lower = url.toLower();
        for (const QString &word : m_settings.keywordsFilter) {
            if (lower.contains(word))
                return;
        }
    }
    if (m_settings.keywordsLimiterEnabled && !m_settings.keywordsLimiter.isEmpty()) {
        const QString lower = url.toLower();
        bool any = false;
        for (const QString &word : m_settings.keywordsLimiter) {
            if (lower.contains(word)) {
                any = true;
                break;
            }
        }
        if (!any)
            return;
    }

    TCrackUrl parts;
    if (link.typeLink.isEmpty()) {
        link.typeLink = detectLinkType(url);
        if (link.typeLink.isEmpty())
            return;
        if (url.endsWith(u')'))
            url.chop(1);
        parts = crackUrl(url);
        link.webLink = parts.valid && parts.scheme.startsWith(u"http");
    }

    link.urlFound = url;
    link.fromUrl = m_currentUrl;
    link.marker = quint8(marker);
    link.hrefOrSrc = marker == kHref ? u'H' : (marker == kSrc ? u'S' : u' ');
    if (link.webLink) {
        link.hostName = parts.hostName;
        link.urlPath = parts.directoryPath;
        link.urlPathWithFile = parts.urlPath;
        link.fileName = parts.fileName;
        link.extraInfos = parts.extraInfo;
        link.port = parts.port;
    }
    // The site is its scheme, host (without letter case) and port: another port on the same
    // host is another server and stays out of the crawl.
    bool inStartPath = false;
    if (link.webLink) {
        for (const TCrackUrl &site : m_sites) {
            if (!WebRules::sameSite(url, site.url))
                continue;
            link.sameSite = true;
            if (url.contains(site.directoryPath)) {
                inStartPath = true;
                break;
            }
        }
    }
    const bool inPagePath = link.sameSite && url.contains(m_currentDirectory);

    switch (m_settings.linkScan) {
    case scanAllLinks:
        link.follow = true;
        break;
    case scanInitialSite:
        link.follow = link.sameSite;
        break;
    case scanInitialPath:
        link.follow = inStartPath;
        break;
    }
    switch (m_settings.linkReport) {
    case reportAllLinks:
        link.report = true;
        break;
    case reportCurrentSiteLinks:
        link.report = link.sameSite;
        break;
    case reportCurrentPathLinks:
        link.report = inPagePath;
        break;
    }
    link.fireLinkFound
        = link.report && (!m_settings.typeFilterEnabled || m_settings.typeFilter.contains(link.typeLink));
    link.isPage = link.typeLink == u"htm";
    m_links.append(std::move(link));
}

} // namespace

HtmlScanner::HtmlScanner(const HtmlScanSettings &settings)
{
    setSettings(settings);
}

void HtmlScanner::setSettings(const HtmlScanSettings &settings)
{
    m_settings = settings;
    m_sites = { crackUrl(settings.startingUrl) };
}

void HtmlScanner::addSiteAddress(const QString &url)
{
    const TCrackUrl site = crackUrl(url);
    for (const TCrackUrl &known : std::as_const(m_sites)) {
        if (WebRules::sameSite(known.url, url) && known.directoryPath == site.directoryPath)
            return;
    }
    m_sites.append(site);
}

bool HtmlScanner::isSameSite(const QString &url) const
{
    for (const TCrackUrl &site : m_sites) {
        if (WebRules::sameSite(url, site.url))
            return true;
    }
    return false;
}

HtmlPageScan HtmlScanner::scan(const QString &pageUrl, const QByteArray &body) const
{
    HtmlPageScan result;
    PageScanner page(m_settings, m_sites, pageUrl);
    result.headTags = page.processHead(body);
    page.scanBody(body, pageUrl);
    result.links = page.takeLinks();
    return result;
}

QString HtmlScanner::resultsFileLine(const HtmlScanLink &link, const QString &writeToFile)
{
    if (writeToFile == u"x")
        return u'"' + link.typeLink + u"\";\""_s + link.urlFound + u'"';
    return writeToFile;
}

bool HtmlScanner::markPatterns(QByteArray *text)
{
    // Matching runs on an upper-cased copy so that written markers never disturb it. No
    // pattern repeats its first character, so a plain substring search finds exactly the
    // matches of a character-by-character walk that restarts a pattern on a mismatch.
    // Patterns that begin with a space, "<" or "/" are tried wherever that character
    // occurs; the four beginning with a letter are searched on their own afterwards. The
    // only two patterns that can end on the same character are " HREF=" and "BASE HREF=",
    // and the later row wins because the letter patterns come last.
    const QByteArray upper = upperAscii(*text);
    char *marked = text->data();
    const char *hay = upper.constData();
    const auto size = size_t(upper.size());
    bool anyMarker = false;

    for (const char first : { ' ', '<', '/' }) {
        size_t pos = 0;
        while (pos + 1 < size) {
            const void *hit = std::memchr(hay + pos, first, size - pos - 1);
            if (!hit)
                break;
            pos = size_t(static_cast<const char *>(hit) - hay);
            const char second = hay[pos + 1];
            for (const MarkerPattern &p : kPatterns) {
                if (p.text[0] != first || p.text[1] != second)
                    continue;
                const size_t len = std::char_traits<char>::length(p.text);
                if (pos + len <= size && std::memcmp(hay + pos + 2, p.text + 2, len - 2) == 0) {
                    marked[pos + len - 1] = p.marker;
                    anyMarker = true;
                }
            }
            ++pos;
        }
    }
    for (const MarkerPattern &p : kPatterns) {
        if (p.text[0] == ' ' || p.text[0] == '<' || p.text[0] == '/')
            continue;
        const size_t len = std::strlen(p.text);
        size_t pos = 0;
        while (pos + len <= size) {
            const void *hit = memmem(hay + pos, size - pos, p.text, len);
            if (!hit)
                break;
            const auto at = size_t(static_cast<const char *>(hit) - hay);
            marked[at + len - 1] = p.marker;
            anyMarker = true;
            pos = at + len;
        }
    }
    return anyMarker;
}

QByteArray HtmlScanner::normalize(const QByteArray &text, bool quotesToSpaces, bool lineFeedsToSpaces)
{
    return normalizeText(text, quotesToSpaces, lineFeedsToSpaces, nullptr);
}

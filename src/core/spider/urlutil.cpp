#include "urlutil.h"

#include <QUrl>

#include <QVarLengthArray>

using namespace Qt::StringLiterals;

namespace {

bool isSchemeChar(QChar c, bool first)
{
    const char16_t u = c.unicode();
    const bool alpha = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    if (first)
        return alpha;
    return alpha || (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.';
}

// Length of a leading "scheme:" without the colon, or -1.
qsizetype schemeLength(QStringView s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u':')
            return i > 0 ? i : -1;
        if (!isSchemeChar(c, i == 0))
            return -1;
    }
    return -1;
}

struct UriParts
{
    QStringView scheme;
    QStringView authority;
    QStringView path;
    QStringView query;
    QStringView fragment;
    bool hasScheme = false;
    bool hasAuthority = false;
    bool hasQuery = false;
    bool hasFragment = false;
};

UriParts parseUri(QStringView s)
{
    UriParts p;
    const qsizetype sl = schemeLength(s);
    if (sl > 0) {
        p.hasScheme = true;
        p.scheme = s.left(sl);
        s = s.mid(sl + 1);
    }
    const qsizetype hash = s.indexOf(u'#');
    if (hash >= 0) {
        p.hasFragment = true;
        p.fragment = s.mid(hash + 1);
        s = s.left(hash);
    }
    const qsizetype question = s.indexOf(u'?');
    if (question >= 0) {
        p.hasQuery = true;
        p.query = s.mid(question + 1);
        s = s.left(question);
    }
    if (s.startsWith(u"//")) {
        p.hasAuthority = true;
        s = s.mid(2);
        const qsizetype slash = s.indexOf(u'/');
        p.authority = slash >= 0 ? s.left(slash) : s;
        s = slash >= 0 ? s.mid(slash) : QStringView();
    }
    p.path = s;
    return p;
}

// RFC 3986 5.2.4, appended to *target in one pass: the output is kept as a stack of
// segments by cutting back to the previous "/", so long paths cost linear time.
void appendWithoutDotSegments(QStringView in, QString *target)
{
    if (!in.contains(u'.')) {
        target->append(in);
        return;
    }
    QString &out = *target;
    const qsizetype floor = out.size();
    while (!in.isEmpty()) {
        if (in.startsWith(u"../")) {
            in = in.mid(3);
        } else if (in.startsWith(u"./")) {
            in = in.mid(2);
        } else if (in.startsWith(u"/./")) {
            in = in.mid(2);
        } else if (in == u"/.") {
            in = u"/";
        } else if (in.startsWith(u"/../") || in == u"/..") {
            in = in.size() == 3 ? QStringView(u"/") : in.mid(3);
            const qsizetype cut = out.lastIndexOf(u'/');
            out.truncate(cut >= floor ? cut : floor);
        } else if (in == u"." || in == u"..") {
            in = {};
        } else {
            qsizetype next = in.indexOf(u'/', in.startsWith(u'/') ? 1 : 0);
            if (next < 0)
                next = in.size();
            out.append(in.left(next));
            in = in.mid(next);
        }
    }
}

int defaultPort(const QString &scheme)
{
    if (scheme == u"http")
        return 80;
    if (scheme == u"https")
        return 443;
    if (scheme == u"ftp")
        return 21;
    if (scheme == u"gopher")
        return 70;
    return 0;
}

QString directoryPathOf(const QString &path, const QString &fileName)
{
    QString dir;
    if (path.isEmpty() || path.indexOf(u'/', 1) < 0)
        dir = u"/"_s;
    else if (!fileName.contains(u'.'))
        dir = path + u'/';
    else
        dir = path.left(path.lastIndexOf(u'/') + 1);
    if (dir.endsWith(u"//"))
        dir.chop(1);
    return dir;
}

} // namespace

TCrackUrl crackUrl(const QString &url)
{
    TCrackUrl c;
    c.url = url;
    const UriParts p = parseUri(url);
    if (!p.hasScheme || !p.hasAuthority || p.scheme.size() > 20)
        return c;
    if (p.scheme.compare(u"http", Qt::CaseInsensitive) == 0)
        c.scheme = u"http"_s;
    else if (p.scheme.compare(u"https", Qt::CaseInsensitive) == 0)
        c.scheme = u"https"_s;
    else
        c.scheme = p.scheme.toString().toLower();

    QStringView authority = p.authority;
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0) {
        const QStringView userInfo = authority.left(at);
        const qsizetype colon = userInfo.indexOf(u':');
        c.userName = (colon >= 0 ? userInfo.left(colon) : userInfo).toString();
        if (colon >= 0)
            c.password = userInfo.mid(colon + 1).toString();
        authority = authority.mid(at + 1);
    }
    QStringView host = authority;
    QStringView port;
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0)
            return c;
        host = authority.left(close + 1);
        const QStringView rest = authority.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return c;
            port = rest.mid(1);
        }
    } else {
        const qsizetype colon = authority.lastIndexOf(u':');
        if (colon >= 0) {
            host = authority.left(colon);
            port = authority.mid(colon + 1);
        }
    }
    if (host.isEmpty())
        return c;
    c.hostName = host.toString();
    c.port = defaultPort(c.scheme);
    if (!port.isEmpty()) {
        if (port.size() > 5)
            return c;
        int value = 0;
        for (QChar ch : port) {
            if (ch < u'0' || ch > u'9')
                return c;
            value = value * 10 + (ch.unicode() - '0');
        }
        if (value < 1 || value > 65535)
            return c;
        c.port = value;
    }

    c.urlPath = p.path.toString();
    if (p.hasQuery)
        c.extraInfo = u'?' + p.query.toString();
    if (p.hasFragment)
        c.extraInfo += u'#' + p.fragment.toString();
    c.fileName = c.urlPath.mid(c.urlPath.lastIndexOf(u'/') + 1);
    c.directoryPath = directoryPathOf(c.urlPath, c.fileName);
    c.valid = true;
    return c;
}

QString combineUrl(const QString &base, const QString &reference)
{
    const UriParts r = parseUri(reference);
    const UriParts b = parseUri(base);
    if (!r.hasScheme && !b.hasScheme)
        return {};

    QString out;
    out.reserve(base.size() + reference.size() + 4);
    if (r.hasScheme) {
        out += r.scheme;
        out += u':';
        if (r.hasAuthority) {
            out += u"//";
            out += r.authority;
        }
        appendWithoutDotSegments(r.path, &out);
        if (r.hasQuery) {
            out += u'?';
            out += r.query;
        }
    } else {
        out += b.scheme;
        out += u':';
        if (r.hasAuthority) {
            out += u"//";
            out += r.authority;
            appendWithoutDotSegments(r.path, &out);
            if (r.hasQuery) {
                out += u'?';
                out += r.query;
            }
        } else {
            if (b.hasAuthority) {
                out += u"//";
                out += b.authority;
            }
            if (r.path.isEmpty()) {
                out += b.path;
                if (r.hasQuery || b.hasQuery) {
                    out += u'?';
                    out += r.hasQuery ? r.query : b.query;
                }
            } else {
                if (r.path.startsWith(u'/')) {
                    appendWithoutDotSegments(r.path, &out);
                } else {
                    QVarLengthArray<QChar, 512> merged;
                    if (b.hasAuthority && b.path.isEmpty()) {
                        merged.append(u'/');
                    } else {
                        const QStringView dir = b.path.left(b.path.lastIndexOf(u'/') + 1);
                        merged.append(dir.data(), dir.size());
                    }
                    merged.append(r.path.data(), r.path.size());
                    appendWithoutDotSegments(QStringView(merged.constData(), merged.size()), &out);
                }
                if (r.hasQuery) {
                    out += u'?';
                    out += r.query;
                }
            }
        }
    }
    if (r.hasFragment) {
        out += u'#';
        out += r.fragment;
    }
    return out;
}

bool isWebUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http"_s || scheme == u"https"_s;
}

bool isProjectAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const QChar c : trimmed) {
        const char16_t u = c.unicode();
        if (u <= 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || c.isSpace())
            return false;
        if (QStringView(u"<>\"`{}|\\^").contains(c))
            return false;
    }
    return isWebUrl(QUrl(trimmed, QUrl::TolerantMode));
}

QString refusedAddressesMessage(const QStringList &lines)
{
    QString text = u"Folgende Zeilen sind keine gültigen Webadressen (http:// oder https:// mit Domain) und wurden "
                   "nicht übernommen:\n"_s;
    constexpr qsizetype shown = 20;
    for (qsizetype i = 0; i < lines.size() && i < shown; ++i)
        text += u"\n"_s + lines.at(i).trimmed().left(200);
    if (lines.size() > shown)
        text += u"\n… und %1 weitere"_s.arg(lines.size() - shown);
    return text;
}

/*
 * Splits an address as plain text into scheme, user info, host, port and rest, and derives the
 * visited key, the same-site test and the effective port from those pieces. Each Authority holds
 * views into the caller's string, so it must not outlive that string.
 */
#include "core/net/webrules.h"

using namespace Qt::StringLiterals;

namespace {

struct Authority
{
    QStringView scheme; // without "://"
    QStringView userInfo; // with its "@", or empty
    QStringView host; // brackets of an IPv6 literal kept
    QStringView port; // digits as written, without ":"
    QStringView rest; // path, query and fragment
    bool hasAuthority = false;
};

Authority split(QStringView address)
{
    Authority parts;
    const qsizetype schemeEnd = address.indexOf(u"://");
    if (schemeEnd <= 0) {
        parts.rest = address;
        return parts;
    }
    parts.scheme = address.left(schemeEnd);
    parts.hasAuthority = true;
    const qsizetype authorityStart = schemeEnd + 3;
    qsizetype authorityEnd = address.size();
    for (qsizetype i = authorityStart; i < address.size(); ++i) {
        const QChar c = address.at(i);
        if (c == u'/' || c == u'?' || c == u'#') {
            authorityEnd = i;
            break;
        }
    }
    QStringView authority = address.mid(authorityStart, authorityEnd - authorityStart);
    parts.rest = address.mid(authorityEnd);
    // The last '@' is taken, so an '@' inside the user info stays there.
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0) {
        parts.userInfo = authority.left(at + 1);
        authority = authority.mid(at + 1);
    }
    // An IPv6 literal carries colons of its own; the port comes after its closing bracket.
    const qsizetype bracket = authority.lastIndexOf(u']');
    const qsizetype colon = authority.lastIndexOf(u':');
    // In "[::1]" the last colon comes before the bracket, so no port is split off.
    if (colon >= 0 && colon > bracket) {
        parts.port = authority.mid(colon + 1);
        authority = authority.left(colon);
    }
    parts.host = authority;
    return parts;
}

int defaultPort(QStringView scheme)
{
    if (scheme.compare(u"http", Qt::CaseInsensitive) == 0)
        return 80;
    if (scheme.compare(u"https", Qt::CaseInsensitive) == 0)
        return 443;
    if (scheme.compare(u"ftp", Qt::CaseInsensitive) == 0)
        return 21;
    return 0;
}

// More than five characters gives -1 before the sum could overflow; "08080" gives 8080, while "0"
// and "65536" give -1.
int portOf(const Authority &parts)
{
    if (parts.port.isEmpty())
        return defaultPort(parts.scheme);
    if (parts.port.size() > 5)
        return -1;
    int port = 0;
    for (const QChar c : parts.port) {
        if (c < u'0' || c > u'9')
            return -1;
        port = port * 10 + (c.unicode() - u'0');
    }
    return port >= 1 && port <= 65535 ? port : -1;
}

} // namespace

namespace WebRules {

QString addressKey(QStringView address)
{
    const qsizetype hash = address.indexOf(u'#');
    if (hash >= 0)
        address = address.left(hash);
    const Authority parts = split(address);
    if (!parts.hasAuthority)
        return address.toString();
    QString key;
    key.reserve(address.size());
    key += parts.scheme.toString().toLower();
    key += u"://"_s;
    key += parts.userInfo;
    key += parts.host.toString().toLower();
    const int port = portOf(parts);
    if (!parts.port.isEmpty() && port != defaultPort(parts.scheme)) {
        key += u':';
        key += parts.port;
    }
    key += parts.rest;
    return key;
}

bool sameSite(QStringView a, QStringView b)
{
    const Authority left = split(a);
    const Authority right = split(b);
    if (!left.hasAuthority || !right.hasAuthority || left.host.isEmpty())
        return false;
    return left.scheme.compare(right.scheme, Qt::CaseInsensitive) == 0
        && left.host.compare(right.host, Qt::CaseInsensitive) == 0 && portOf(left) == portOf(right) && portOf(left) >= 0;
}

int effectivePort(QStringView address)
{
    return portOf(split(address));
}

} // namespace WebRules

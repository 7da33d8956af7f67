#pragma once

#include <QString>
#include <QStringView>

/// The rules every fetch of the program shares, the crawler's own engine and the fetch layer
/// alike: which answers redirect, how long a chain may be, when two addresses name the same
/// resource and when they belong to the same site. Kept on plain text so the crawler's hot
/// path builds no QUrl.
namespace WebRules {

/// Redirects followed in one chain, counted over every hop of it (HTTP redirects and, for
/// the crawler, meta refreshes). The 21st hop ends the chain as a failure.
inline constexpr int MaxRedirectHops = 20;

/// 301, 302, 303, 307 and 308: the answers that send the client on to their Location.
constexpr bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

/// The key under which an address is remembered as visited: the scheme and the host are
/// compared without letter case (RFC 3986, section 6.2.2.1), a port equal to the scheme's
/// default is dropped, and path and query keep their case, because servers tell
/// "/P1007.html" from "/p1007.html". The fragment never reaches a server and is dropped.
QString addressKey(QStringView address);

/// True when both addresses have the same scheme, host (without letter case) and port (the
/// scheme's default when none is written). Pages of another port or of https on an http
/// site are another site.
bool sameSite(QStringView a, QStringView b);

/// The port an address names, or its scheme's default (http 80, https 443, ftp 21); 0 when
/// the address has no known scheme and no port, -1 when the written port is not a number
/// from 1 to 65535.
int effectivePort(QStringView address);

} // namespace WebRules

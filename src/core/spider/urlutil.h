#pragma once

#include <QString>

class QUrl;

/// A URL split into the parts the crawler works with. Nothing is decoded or escaped:
/// every part is the text as written in the URL.
struct TCrackUrl
{
    QString url; ///< the URL exactly as passed in
    QString scheme; ///< lower-case, at most 20 characters
    QString userName;
    QString password;
    QString hostName; ///< as written (case kept)
    int port = 0; ///< written port, else the scheme's default (http 80, https 443, ftp 21), else 0
    QString urlPath; ///< path without query and fragment; empty when the URL has none
    QString extraInfo; ///< "?query#fragment", "?query" or "#fragment"; empty when absent
    QString fileName; ///< the path after its last "/"
    QString directoryPath; ///< see crackUrl()
    bool valid = false; ///< false when the URL has no scheme, no host or a bad port
};

/// Splits a URL of the form scheme://[user[:password]@]host[:port][/path][?query][#fragment].
/// The directory path is the path up to and including its last "/"; a last segment without
/// a "." counts as a directory (the whole path plus "/"); an empty path or one without a "/"
/// after its first character gives "/"; a result ending in "//" loses one "/".
TCrackUrl crackUrl(const QString &url);

/// Resolves \a reference against the absolute address \a base (RFC 3986, section 5.2)
/// without encoding or decoding anything. Returns an empty string when \a base has no
/// scheme and \a reference is not absolute either.
QString combineUrl(const QString &base, const QString &reference);

/// A valid http or https address (any letter case) with a host: what may be fetched from the
/// web or linked from a report, never a local file or a script.
bool isWebUrl(const QUrl &url);

/// An address a project may take in from a list, a backup or a typed field: after trimming an
/// http or https address with a host, and nothing in it that ends an address in a report
/// or a record line (blanks, control characters, < > " ` { } | \\ ^). Umlauts stay
/// allowed: German sites use them in host and path.
bool isProjectAddress(const QString &text);

/// The German message that names the lines refused by isProjectAddress(), one a line.
QString refusedAddressesMessage(const QStringList &lines);

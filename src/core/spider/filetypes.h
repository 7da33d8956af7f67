#pragma once

#include <QString>
#include <QStringView>

/// True for one of the 553 file extensions the link scanner knows (lower case expected).
bool isKnownFileExtension(QStringView extension);

/// Number of known extensions; the table is sorted and searched by binary search.
int knownFileExtensionCount();

/// The type of a web link (neither "mail" nor "call"): its lower-case known extension,
/// "htm" for pages (a link with "#", "&" or "?", a link ending in "/" or without an
/// extension, an unknown extension), "jpg" for "jpeg" and "mpg" for "mpeg". Empty when
/// the link has no type: no "." after the scheme, a "." as the last character, or a
/// scheme that does not begin with "http" and is neither "ftp" nor "mms".
QString detectLinkType(const QString &link);

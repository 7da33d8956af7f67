/*
 * Decides what a text may become before the shell opens it: a web or mail address, or a file
 * address or plain path to a local document that is not a program. Anything else turns into an
 * invalid QUrl.
 */
#include "addressurl.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Quotes are removed repeatedly from both ends, then blanks again: ` ""a b"" ` gives `a b`.
QString unquoted(QString text)
{
    text = text.trimmed();
    while (text.startsWith(u'"'))
        text.remove(0, 1);
    while (text.endsWith(u'"'))
        text.chop(1);
    return text.trimmed();
}

// Directories pass; a .desktop name is refused whether or not it exists; an executable file is
// refused only when it exists, so a path that does not exist passes.
bool isOpenableLocalFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.suffix().compare(u"desktop"_s, Qt::CaseInsensitive) == 0)
        return false;
    return !(info.exists() && info.isExecutable());
}

} // namespace

QUrl urlForOpenAddress(const QString &text)
{
    const QString address = unquoted(text);
    if (address.isEmpty())
        return QUrl();

    // A scheme has at least two letters, so "C:" of a Windows path is not taken for one.
    static const QRegularExpression schemePattern(u"^([A-Za-z][A-Za-z0-9+.-]+):"_s);
    const QRegularExpressionMatch match = schemePattern.match(address);
    if (match.hasMatch()) {
        const QString scheme = match.captured(1).toLower();
        if (scheme == u"http"_s || scheme == u"https"_s || scheme == u"ftp"_s || scheme == u"mailto"_s) {
            const QUrl url(address, QUrl::TolerantMode);
            return url.isValid() ? url : QUrl();
        }
        if (scheme == u"file"_s) {
            const QUrl url(address, QUrl::TolerantMode);
            if (!url.isValid() || !url.isLocalFile() || !isOpenableLocalFile(url.toLocalFile()))
                return QUrl();
            return url;
        }
        return QUrl();
    }

    // Text without a scheme is taken as a local path.
    if (!isOpenableLocalFile(address))
        return QUrl();
    return QUrl::fromLocalFile(address);
}

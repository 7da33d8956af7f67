#include "shell.h"

#include "core/platform/addressurl.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShell, "quorbit.platform")

bool OpenAddress(const QString &text)
{
    const QUrl url = urlForOpenAddress(text);
    if (!url.isValid()) {
        qCWarning(lcShell) << "address refused:" << text;
        return false;
    }
    return QDesktopServices::openUrl(url);
}

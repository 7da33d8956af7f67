/*
 * Blocks the caller in a local event loop until the embedded browser reports a complete page, the
 * timeout elapses or the browser is destroyed; navigate builds on untilComplete and also records
 * whether the load succeeded.
 */
#include "browserwait.h"

#include <QPointer>

namespace BrowserWait {

bool untilComplete(WebBrowser &browser, int timeoutMs)
{
    // Already complete: returns at once without running a loop.
    if (browser.isComplete())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&browser, &WebBrowser::readyStateChanged, &loop, [&loop](WebBrowser::ReadyState state) {
        if (state == WebBrowser::Complete)
            loop.quit();
    });
    QObject::connect(&browser, &QObject::destroyed, &loop, &QEventLoop::quit);
    // If the browser is destroyed during the wait, the guard reads null and the result is false
    // instead of touching the object.
    const QPointer<WebBrowser> guard(&browser);
    timer.start(timeoutMs);
    loop.exec();
    return guard && guard->isComplete();
}

bool navigate(WebBrowser &browser, const QUrl &url, int timeoutMs)
{
    bool ok = false;
    // Connected before navigate is called, so a completion signalled during the call is still
    // captured.
    const QMetaObject::Connection connection = QObject::connect(
        &browser, &WebBrowser::documentComplete, &browser, [&ok](const QUrl &, bool success) { ok = success; });
    const QPointer<WebBrowser> guard(&browser);
    browser.navigate(url);
    const bool complete = untilComplete(browser, timeoutMs);
    if (guard)
        QObject::disconnect(connection);
    // True only when the ready state reached Complete in time and the last documentComplete
    // reported success.
    return complete && ok;
}

} // namespace BrowserWait

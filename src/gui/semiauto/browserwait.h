#pragma once

#include "gui/widgets/webbrowser.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

/// Waiting for the embedded browser, for windows whose sequence must pause until a page has
/// loaded or a document query has answered. The wait runs a local event loop, so the windows
/// stay responsive; it ends at the latest after the timeout. Core code never uses this: it
/// reacts to the browser's signals instead.
namespace BrowserWait {

inline constexpr int DefaultTimeoutMs = 30000;

/// Starts an asynchronous operation and waits for the value it hands to its completion
/// callback. Empty on timeout (a late answer is then dropped safely).
///
///     auto html = BrowserWait::result<QString>([&](auto done) { browser.renderedHtml(done); });
template <typename T>
std::optional<T> result(const std::function<void(std::function<void(T)>)> &start, int timeoutMs = DefaultTimeoutMs)
{
    struct State
    {
        std::optional<T> value;
        QEventLoop *loop = nullptr;
    };
    auto state = std::make_shared<State>();
    start([state](T value) {
        if (state->value)
            return;
        state->value = std::move(value);
        if (state->loop)
            state->loop->quit();
    });
    if (!state->value) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        state->loop = &loop;
        loop.exec();
        state->loop = nullptr;
    }
    return std::move(state->value);
}

/// Waits until the browser's ready state is Complete. True when it is.
bool untilComplete(WebBrowser &browser, int timeoutMs = DefaultTimeoutMs);

/// Navigates and waits for the load to end. True when the document loaded successfully.
bool navigate(WebBrowser &browser, const QUrl &url, int timeoutMs = DefaultTimeoutMs);

} // namespace BrowserWait

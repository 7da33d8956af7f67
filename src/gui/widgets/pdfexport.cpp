#include "pdfexport.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <memory>

namespace {
Q_LOGGING_CATEGORY(lcPdf, "quorbit.analysis.pdf")

// Long enough for a big crawl report with many images on a slow machine; a hung renderer
// must still not freeze the window for ever.
constexpr int kTimeoutMs = 120000;

/// A page that never opens dialogs and renders the one report it was given: no frame, no
/// refresh, no link can put anything else into the PDF.
class SilentPage final : public QWebEnginePage
{
public:
    SilentPage(QWebEngineProfile *profile, const QUrl &report)
        : QWebEnginePage(profile)
        , m_report(report)
    { }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        return isMainFrame && url == m_report;
    }
    void javaScriptAlert(const QUrl &, const QString &) override { }
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override { }

private:
    QUrl m_report;
};
} // namespace

bool ConvertHtmlToPdf(const QString &input, const QString &output)
{
    const QFileInfo in(input);
    if (!in.isFile() || !in.isReadable()) {
        qCWarning(lcPdf) << "input not readable:" << input;
        return false;
    }
    if (output.isEmpty())
        return false;

    // State shared with callbacks that may still arrive after a timeout has ended the wait.
    struct State
    {
        QEventLoop *loop = nullptr;
        bool loaded = false;
        bool loadOk = false;
        bool printed = false;
        QByteArray pdf;
    };
    auto state = std::make_shared<State>();

    QWebEngineProfile profile;
    const QUrl report = QUrl::fromLocalFile(in.absoluteFilePath());
    auto page = std::make_unique<SilentPage>(&profile, report);
    // Reports carry texts taken from foreign pages; nothing in them needs to run, and a
    // "file:" frame or object must not bring another local file into the PDF.
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    page->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    state->loop = &loop;

    QObject::connect(page.get(), &QWebEnginePage::loadFinished, &loop, [state](bool ok) {
        state->loaded = true;
        state->loadOk = ok;
        if (state->loop)
            state->loop->quit();
    });
    timer.start(kTimeoutMs);
    page->load(report);
    if (!state->loaded)
        loop.exec();
    if (!state->loaded || !state->loadOk) {
        qCWarning(lcPdf) << "could not load" << input;
        state->loop = nullptr;
        return false;
    }

    const QPageLayout layout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    page->printToPdf(
        [state](const QByteArray &pdf) {
            state->printed = true;
            state->pdf = pdf;
            if (state->loop)
                state->loop->quit();
        },
        layout);
    if (!state->printed)
        loop.exec();
    state->loop = nullptr;
    if (!state->printed || state->pdf.isEmpty()) {
        qCWarning(lcPdf) << "rendering failed for" << input;
        return false;
    }

    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(state->pdf) != state->pdf.size() || !file.commit()) {
        qCWarning(lcPdf) << "cannot write" << output << file.errorString();
        return false;
    }
    return true;
}

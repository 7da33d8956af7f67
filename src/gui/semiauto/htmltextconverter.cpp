/*
 * Turns HTML into its visible text by writing it into a hidden blank web page and reading
 * body.innerText. Jobs queue until the blank page has first loaded, then run one at a time, each
 * started by the previous one's result. toText() wraps this in a blocking wait with a timeout.
 */
#include "htmltextconverter.h"

#include "browserwait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

using namespace Qt::StringLiterals;

/// The hidden page: stays on its blank document and keeps quiet.
class TextPage final : public QWebEnginePage
{
public:
    TextPage(QWebEngineProfile *profile, QObject *parent)
        : QWebEnginePage(profile, parent)
    { }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        // The main frame may only ever show about:blank; subframes are not restricted.
        return !isMainFrame || url == QUrl(u"about:blank"_s);
    }
    void javaScriptAlert(const QUrl &, const QString &) override { }
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override { }
};

HtmlTextConverter::HtmlTextConverter(QObject *parent)
    : QObject(parent)
    , m_profile(new QWebEngineProfile(this))
    , m_page(new TextPage(m_profile, this))
{
    QWebEngineSettings *settings = m_page->settings();
    // The written HTML loads no images or plugins, and its own scripts do not run.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    connect(m_page, &QWebEnginePage::loadFinished, this, [this] {
        // Rewriting the document can report further loads; only the first one starts the queue.
        if (m_ready)
            return;
        m_ready = true;
        runNext();
    });
    m_page->load(QUrl(u"about:blank"_s));
}

HtmlTextConverter::~HtmlTextConverter()
{
    // The page must go before its profile.
    delete m_page;
    m_page = nullptr;
}

void HtmlTextConverter::convert(const QString &html, std::function<void(QString)> done)
{
    m_jobs.append(Job { html, std::move(done) });
    runNext();
}

void HtmlTextConverter::runNext()
{
    if (!m_ready || m_busy || m_jobs.isEmpty())
        return;
    m_busy = true;
    const Job job = m_jobs.takeFirst();
    // The HTML goes into a one-element JSON array so its quotes and line breaks arrive as a string
    // literal: a"b becomes ["a\"b"], and [0] takes it out again.
    const QByteArray json = QJsonDocument(QJsonArray { job.html }).toJson(QJsonDocument::Compact);
    const QString script = u"(function(){ const html = "_s + QString::fromUtf8(json) + uR"JS([0];
document.open();
document.write(html);
document.close();
return document.body ? document.body.innerText : '';
})())JS"_s;
    QPointer<HtmlTextConverter> guard(this);
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [guard, done = job.done](const QVariant &v) {
        if (!guard)
            return;
        // Cleared before done runs, so a convert() call made inside done can start at once.
        guard->m_busy = false;
        if (done)
            done(v.toString());
        // done may have destroyed the converter, so the guard is checked again.
        if (guard)
            guard->runNext();
    });
}

QString HtmlTextConverter::toText(const QString &html, int timeoutMs)
{
    // The converter lives only for this wait; a timeout gives an empty string.
    HtmlTextConverter converter;
    return BrowserWait::result<QString>([&converter, &html](auto done) { converter.convert(html, done); }, timeoutMs)
        .value_or(QString());
}

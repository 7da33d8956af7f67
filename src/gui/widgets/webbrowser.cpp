/*
 * Wraps a web engine view into a browser widget that loads pages, reports a load state moving from
 * Loading through Interactive to Complete, and reads or fills page elements by running scripts.
 * BrowserPage sends dialogs and navigation requests back to the widget, which in report view lets
 * through only program navigations, history moves, reloads and links accepted by isReportLink.
 * Every element query and action joins its script to the shared helpers of kDescribe and runs it
 * asynchronously, handing the converted result to a callback. Element indexes are positions in the
 * document's list of all elements, so they hold only while the document is unchanged.
 */
#include "webbrowser.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcBrowser, "quorbit.semiauto.browser")

// Shared by every document script: describes one element as a plain object.
constexpr auto kDescribe = R"JS(
const describe = (el, index, f, e) => ({
    index: index, form: f, formElement: e,
    name: typeof el.name === 'string' ? el.name : (el.getAttribute && el.getAttribute('name')) || '',
    id: typeof el.id === 'string' ? el.id : '',
    tag: el.tagName || '',
    type: typeof el.type === 'string' ? el.type : '',
    value: el.value === undefined || el.value === null ? '' : String(el.value)
});
const allElements = () => document.getElementsByTagName('*');
const formPositions = () => {
    const map = new Map();
    for (let f = 0; f < document.forms.length; ++f) {
        const els = document.forms[f].elements;
        for (let e = 0; e < els.length; ++e)
            if (!map.has(els[e])) map.set(els[e], [f, e]);
    }
    return map;
};
// A value set by the program reaches the page as if typed: forms driven by script read it
// on "input" or "change".
const setValue = (el, v) => {
    el.value = v;
    el.dispatchEvent(new Event('input', { bubbles: true }));
    el.dispatchEvent(new Event('change', { bubbles: true }));
};
const describeAt = (el, index, positions) => {
    const fe = positions.get(el) || [-1, -1];
    return describe(el, index, fe[0], fe[1]);
};
)JS";

/// A JavaScript string literal holding `text` exactly (JSON is a subset of JavaScript).
QString jsString(const QString &text)
{
    // A one-item JSON array, with its brackets then cut off: text a"b becomes ["a\"b"], and mid(1,
    // size - 2) leaves "a\"b", a quoted literal whose quotes and line breaks stay text.
    const QByteArray json = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

/// Wraps a body into a function run at once, so nothing leaks into the world's globals
/// between calls.
QString wrap(const QString &body)
{
    // The helpers are const declarations; inside a fresh function they are declared anew on each
    // call instead of clashing with a previous run, and the body may end with return.
    return u"(function(){"_s + QString::fromUtf8(kDescribe) + body + u"})()"_s;
}

WebBrowser::Element toElement(const QVariant &v)
{
    const QVariantMap m = v.toMap();
    WebBrowser::Element el;
    // A script that returned null or no object yields a default-constructed Element.
    if (m.isEmpty())
        return el;
    el.index = m.value(u"index"_s).toInt();
    el.formIndex = m.value(u"form"_s).toInt();
    el.formElementIndex = m.value(u"formElement"_s).toInt();
    el.name = m.value(u"name"_s).toString();
    el.id = m.value(u"id"_s).toString();
    el.tagName = m.value(u"tag"_s).toString();
    el.type = m.value(u"type"_s).toString();
    el.value = m.value(u"value"_s).toString();
    return el;
}

QList<WebBrowser::Element> toElements(const QVariant &v)
{
    QList<WebBrowser::Element> result;
    const QVariantList list = v.toList();
    result.reserve(list.size());
    for (const QVariant &item : list)
        result.append(toElement(item));
    return result;
}
} // namespace

/// The page of one browser: answers JavaScript dialogs according to silent mode and reports
/// navigation requests.
class BrowserPage final : public QWebEnginePage
{
public:
    // The owner is also the page's QObject parent, so the page is deleted with the widget unless
    // deleted earlier.
    BrowserPage(QWebEngineProfile *profile, WebBrowser *owner)
        : QWebEnginePage(profile, owner)
        , m_owner(owner)
    { }

protected:
    void javaScriptAlert(const QUrl &origin, const QString &msg) override
    {
        // In silent mode an alert is dropped without a dialog.
        if (!m_owner->isSilent())
            QWebEnginePage::javaScriptAlert(origin, msg);
    }
    bool javaScriptConfirm(const QUrl &origin, const QString &msg) override
    {
        // In silent mode confirm and prompt answer as if cancelled, so a script waiting on them
        // goes on without user input.
        return m_owner->isSilent() ? false : QWebEnginePage::javaScriptConfirm(origin, msg);
    }
    bool javaScriptPrompt(const QUrl &origin, const QString &msg, const QString &def, QString *result) override
    {
        return m_owner->isSilent() ? false : QWebEnginePage::javaScriptPrompt(origin, msg, def, result);
    }
    void javaScriptConsoleMessage(
        JavaScriptConsoleMessageLevel, const QString &msg, int line, const QString &source) override
    {
        qCDebug(lcBrowser) << "console:" << source << line << msg;
    }
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // Every request, subframes included, passes here; in report view a refusal is reported
        // through navigationRefused, and only accepted requests raise beforeNavigate.
        if (m_owner->isReportView() && !m_owner->acceptReportNavigation(url, int(type), isMainFrame)) {
            Q_EMIT m_owner->navigationRefused(url);
            return false;
        }
        Q_EMIT m_owner->beforeNavigate(url, isMainFrame);
        return true;
    }

private:
    WebBrowser *m_owner;
};

bool WebBrowser::Element::isTextField() const
{
    // Tag names compare case-insensitively, so both "textarea" and "TEXTAREA" count.
    if (tagName.compare(u"TEXTAREA"_s, Qt::CaseInsensitive) == 0)
        return true;
    if (tagName.compare(u"INPUT"_s, Qt::CaseInsensitive) != 0)
        return false;
    // Forms of today ask for the address, e-mail and telephone in typed fields of their own.
    for (const auto *kind : { u"text", u"password", u"email", u"url", u"tel" }) {
        // The type comes from the DOM property, which reports "text" for an input without a type
        // attribute, so such inputs are text fields too.
        if (type.compare(QStringView(kind), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

WebBrowser::WebBrowser(QWidget *parent)
    : QWidget(parent)
    , m_profile(new QWebEngineProfile(this))
    , m_page(new BrowserPage(m_profile, this))
    , m_view(new QWebEngineView(this))
{
    m_view->setPage(m_page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Giving the widget focus passes it on to the view.
    setFocusProxy(m_view);

    connect(m_page, &QWebEnginePage::loadStarted, this, &WebBrowser::onLoadStarted);
    connect(m_page, &QWebEnginePage::loadProgress, this, &WebBrowser::onLoadProgress);
    connect(m_page, &QWebEnginePage::loadFinished, this, &WebBrowser::onLoadFinished);
    // Back availability is checked on every URL change as well as at the end of a load.
    connect(m_page, &QWebEnginePage::urlChanged, this, &WebBrowser::updateBackEnabled);
    connect(m_page, &QWebEnginePage::urlChanged, this, &WebBrowser::locationChanged);
    connect(m_page, &QWebEnginePage::titleChanged, this, &WebBrowser::titleChanged);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        // A crashed renderer never finishes its load; end it so waiting callers go on.
        if (m_state != Complete)
            onLoadFinished(false);
    });
    // Links that want a new window ("target=_blank") open here, as one pane is all we have.
    connect(m_page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
        const QUrl url = request.requestedUrl();
        // In a report view only a link the user may follow opens, as it would in place.
        if (m_reportView && !isReportLink(url)) {
            Q_EMIT navigationRefused(url);
            return;
        }
        navigate(url);
    });
}

WebBrowser::~WebBrowser()
{
    // The profile must outlive its page, and both outlive the view that shows the page.
    delete m_view;
    m_view = nullptr;
    // The page is a child of this widget; deleting it here, after the view, comes before QObject
    // deletes the remaining children, among them the profile.
    delete m_page;
    m_page = nullptr;
}

QWebEnginePage *WebBrowser::page() const
{
    return m_page;
}

void WebBrowser::setReportView(bool on)
{
    m_reportView = on;
    QWebEngineSettings *settings = m_page->settings();
    // Turning report view on switches off scripts, plugins and both kinds of local access; turning
    // it off switches them all back on.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, !on);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, !on);
    // A report is a local file: with this on, a "file:" frame or object in it would show
    // any file of this computer.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, !on);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, !on);
}

bool WebBrowser::isReportLink(const QUrl &url) const
{
    const QString scheme = url.scheme().toLower();
    if ((scheme == u"http"_s || scheme == u"https"_s) && url.isValid() && !url.host().isEmpty())
        return true;
    // The results page links to the engines' answers, saved beside it.
    const QUrl current = m_page->url();
    if (!url.isLocalFile() || !current.isLocalFile())
        return false;
    const QFileInfo target(url.toLocalFile());
    const QString suffix = target.suffix().toLower();
    return target.absolutePath() == QFileInfo(current.toLocalFile()).absolutePath()
        && (suffix == u"html"_s || suffix == u"htm"_s);
}

bool WebBrowser::acceptReportNavigation(const QUrl &url, int type, bool isMainFrame)
{
    // In report view no frame may load anything; only the main frame navigates.
    if (!isMainFrame)
        return false;
    // The flag is spent on the first main-frame request after a program call, so a later request
    // made by the document is checked like any other.
    if (m_programNavigation) {
        m_programNavigation = false;
        return true;
    }
    switch (static_cast<QWebEnginePage::NavigationType>(type)) {
    case QWebEnginePage::NavigationTypeBackForward:
    case QWebEnginePage::NavigationTypeReload:
        return true;
    case QWebEnginePage::NavigationTypeLinkClicked:
        if (!isReportLink(url))
            return false;
        // Only a followed web link allows the redirect that may come next; a local report link
        // needs none.
        m_followingClick = !url.isLocalFile();
        return true;
    case QWebEnginePage::NavigationTypeRedirect:
        // A server's redirect of the link the user clicked; a page's own refresh comes
        // without a click and stays refused.
        return m_followingClick && !url.isLocalFile() && isReportLink(url);
    // Typed addresses, form submissions and other kinds are refused in report view.
    default:
        return false;
    }
}

void WebBrowser::setSilent(bool silent)
{
    m_silent = silent;
}

void WebBrowser::setUserAgent(const QString &agent)
{
    // Line breaks are removed so the agent stays a single header value, then outer spaces are
    // trimmed.
    QString clean = agent;
    clean.remove(u'\r');
    clean.remove(u'\n');
    m_profile->setHttpUserAgent(clean.trimmed());
}

QString WebBrowser::userAgent() const
{
    return m_profile->httpUserAgent();
}

void WebBrowser::navigate(const QUrl &url)
{
    // Marks the load as the program's so report view accepts it, and ends any earlier link-click
    // state so no redirect rides on it.
    m_programNavigation = true;
    m_followingClick = false;
    setState(Loading);
    m_page->load(url);
}

void WebBrowser::navigate(const QString &address)
{
    // fromUserInput turns a bare "example.org" into an http URL and an existing path into a file
    // URL.
    navigate(QUrl::fromUserInput(address.trimmed()));
}

void WebBrowser::stop()
{
    m_page->triggerAction(QWebEnginePage::Stop);
    // If stopping left no load running, Complete is set here, since the state would otherwise stay
    // at Loading or Interactive.
    if (m_state != Complete && !m_page->isLoading())
        setState(Complete);
}

void WebBrowser::reload()
{
    m_programNavigation = true;
    setState(Loading);
    m_page->triggerAction(QWebEnginePage::Reload);
}

void WebBrowser::goBack()
{
    // Without history nothing would load, so the state is left alone instead of going to Loading.
    if (!canGoBack())
        return;
    m_programNavigation = true;
    setState(Loading);
    m_page->triggerAction(QWebEnginePage::Back);
}

bool WebBrowser::canGoBack() const
{
    return m_page->history()->canGoBack();
}

QUrl WebBrowser::locationUrl() const
{
    return m_page->url();
}

QString WebBrowser::title() const
{
    return m_page->title();
}

void WebBrowser::printWithDialog()
{
    // The printer lives on the heap: deleted at once on cancel, otherwise by the printFinished
    // handler.
    auto *printer = new QPrinter(QPrinter::HighResolution);
    QPrintDialog dialog(printer, this);
    if (dialog.exec() != QDialog::Accepted) {
        delete printer;
        return;
    }
    // The view prints asynchronously; the printer must live until it is done.
    connect(
        m_view,
        &QWebEngineView::printFinished,
        this,
        [printer](bool ok) {
            if (!ok)
                qCWarning(lcBrowser) << "printing failed";
            delete printer;
        },
        Qt::SingleShotConnection);
    m_view->print(printer);
}

void WebBrowser::runScript(const QString &script, std::function<void(QVariant)> done) const
{
    // A result arriving after the widget is gone is dropped instead of calling done on a dead
    // object.
    QPointer<const WebBrowser> guard(this);
    // ApplicationWorld keeps these scripts apart from the page's own script globals, so the page
    // cannot replace the helpers and they do not disturb the page.
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [guard, done](const QVariant &result) {
        if (guard && done)
            done(result);
    });
}

void WebBrowser::forms(std::function<void(QList<Form>)> done) const
{
    const QString body = uR"JS(
const all = allElements();
const index = new Map();
for (let i = 0; i < all.length; ++i) index.set(all[i], i);
const result = [];
for (let f = 0; f < document.forms.length; ++f) {
    const form = document.forms[f];
    const elements = [];
    for (let e = 0; e < form.elements.length; ++e) {
        const el = form.elements[e];
        elements.push(describe(el, index.has(el) ? index.get(el) : -1, f, e));
    }
    result.push({ name: form.getAttribute('name') || '', action: form.getAttribute('action') || '',
                  method: form.getAttribute('method') || '', elements: elements });
}
return result;
)JS"_s;
    runScript(wrap(body), [done](const QVariant &v) {
        QList<Form> result;
        const QVariantList list = v.toList();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QVariantMap m = list.at(i).toMap();
            Form form;
            // A form's index is its position in document.forms, the same number
            // setFormElementValue and clickFormElement take.
            form.index = int(i);
            form.name = m.value(u"name"_s).toString();
            form.action = m.value(u"action"_s).toString();
            form.method = m.value(u"method"_s).toString();
            form.elements = toElements(m.value(u"elements"_s));
            result.append(form);
        }
        done(result);
    });
}

void WebBrowser::allElements(std::function<void(QList<Element>)> done) const
{
    const QString body = uR"JS(
const all = allElements();
const positions = formPositions();
const result = [];
for (let i = 0; i < all.length; ++i) result.push(describeAt(all[i], i, positions));
return result;
)JS"_s;
    runScript(wrap(body), [done](const QVariant &v) { done(toElements(v)); });
}

void WebBrowser::elementsByTagName(const QString &tag, std::function<void(QList<Element>)> done) const
{
    // Both sides are upper-cased, so "input" finds INPUT elements; jsString embeds the tag as a
    // literal, so quotes in it stay text.
    const QString body = u"const wanted = "_s + jsString(tag) + uR"JS(.toUpperCase();
const all = allElements();
const positions = formPositions();
const result = [];
for (let i = 0; i < all.length; ++i)
    if ((all[i].tagName || '').toUpperCase() === wanted) result.push(describeAt(all[i], i, positions));
return result;
)JS"_s;
    runScript(wrap(body), [done](const QVariant &v) { done(toElements(v)); });
}

void WebBrowser::elementFromPoint(const QPoint &clientPos, std::function<void(Element)> done) const
{
    // Widget pixels are CSS pixels scaled by the zoom factor.
    const qreal zoom = m_page->zoomFactor() > 0 ? m_page->zoomFactor() : 1.0;
    const QPoint viewPos = m_view->mapFrom(this, clientPos);
    const QString body = u"const el = document.elementFromPoint("_s + QString::number(viewPos.x() / zoom) + u", "_s
        + QString::number(viewPos.y() / zoom) + uR"JS();
if (!el) return null;
const all = allElements();
for (let i = 0; i < all.length; ++i)
    if (all[i] === el) return describeAt(el, i, formPositions());
return null;
)JS"_s;
    // No element at the point gives null and so a default Element.
    runScript(wrap(body), [done](const QVariant &v) { done(toElement(v)); });
}

void WebBrowser::setElementValue(int index, const QString &value, std::function<void(bool)> done)
{
    // The index is that of allElements() at the time of the earlier query; if the document has
    // changed since, it may now name another element or none.
    const QString body = u"const el = allElements()["_s + QString::number(index) + u"]; const v = "_s + jsString(value)
        + u"; if (!el) return false; try { setValue(el, v); return true; } catch (e) { return false; }"_s;
    runScript(wrap(body), [done](const QVariant &v) {
        if (done)
            done(v.toBool());
    });
}

void WebBrowser::setFormElementValue(
    int formIndex, int formElementIndex, const QString &value, std::function<void(bool)> done)
{
    // A missing form or element gives false, as does a setter that throws.
    const QString body = u"const form = document.forms["_s + QString::number(formIndex)
        + u"]; const el = form ? form.elements["_s + QString::number(formElementIndex) + u"] : null; const v = "_s
        + jsString(value)
        + u"; if (!el) return false; try { setValue(el, v); return true; } catch (e) { return false; }"_s;
    runScript(wrap(body), [done](const QVariant &v) {
        if (done)
            done(v.toBool());
    });
}

void WebBrowser::setFormValuesByName(const QString &name, const QString &value, std::function<void(int)> done)
{
    // One value serves both plain fields and text areas.
    setFormValuesByName(name, value, value, std::move(done));
}

void WebBrowser::setFormValuesByName(
    const QString &name, const QString &value, const QString &textAreaValue, std::function<void(int)> done)
{
    // Names compare exactly and case-sensitively; every matching element of every form is set,
    // text areas with textAreaValue, and the count of those set is passed to done.
    const QString body = u"const name = "_s + jsString(name) + u"; const v = "_s + jsString(value) + u"; const tv = "_s
        + jsString(textAreaValue) + uR"JS(;
let count = 0;
for (let f = 0; f < document.forms.length; ++f) {
    const els = document.forms[f].elements;
    for (let e = 0; e < els.length; ++e) {
        try {
            if (els[e].name === name) {
                setValue(els[e], (els[e].tagName || '').toUpperCase() === 'TEXTAREA' ? tv : v);
                ++count;
            }
        } catch (err) { /* one stubborn element must not stop the others */ }
    }
}
return count;
)JS"_s;
    runScript(wrap(body), [done](const QVariant &v) {
        if (done)
            done(v.toInt());
    });
}

void WebBrowser::clickElement(int index, std::function<void(bool)> done)
{
    // Elements without a click method give false instead of throwing.
    const QString body = u"const el = allElements()["_s + QString::number(index)
        + u"]; if (!el || !el.click) return false; try { el.click(); return true; } catch (e) { return false; }"_s;
    runScript(wrap(body), [done](const QVariant &v) {
        if (done)
            done(v.toBool());
    });
}

void WebBrowser::clickFormElement(int formIndex, int formElementIndex, std::function<void(bool)> done)
{
    const QString body = u"const form = document.forms["_s + QString::number(formIndex)
        + u"]; const el = form ? form.elements["_s + QString::number(formElementIndex)
        + u"] : null; if (!el || !el.click) return false; try { el.click(); return true; } catch (e) { return false; }"_s;
    runScript(wrap(body), [done](const QVariant &v) {
        if (done)
            done(v.toBool());
    });
}

void WebBrowser::renderedHtml(std::function<void(QString)> done) const
{
    // From the body up to the root element, as the old control did; documents without a body
    // (a bare frameset or an XML view) still have a root.
    const QString body = uR"JS(
let node = document.body || document.documentElement;
if (!node) return '';
while (node.parentElement) node = node.parentElement;
return node.outerHTML;
)JS"_s;
    // An empty string comes back when the document has no element at all.
    runScript(wrap(body), [done](const QVariant &v) { done(v.toString()); });
}

void WebBrowser::bodyText(std::function<void(QString)> done) const
{
    // Only rendered text of the body; a document without a body yields an empty string.
    runScript(wrap(u"return document.body ? document.body.innerText : '';"_s),
        [done](const QVariant &v) { done(v.toString()); });
}

void WebBrowser::setState(ReadyState state)
{
    // readyStateChanged is emitted only on a real change, so repeated setState(Loading) calls
    // signal once.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT readyStateChanged(state);
}

void WebBrowser::updateBackEnabled()
{
    const bool enabled = canGoBack();
    // backEnabledChanged fires only when the value flips.
    if (enabled == m_backEnabled)
        return;
    m_backEnabled = enabled;
    Q_EMIT backEnabledChanged(enabled);
}

void WebBrowser::onLoadStarted()
{
    setState(Loading);
    // Each load start, also a user's click, sets Loading and reports the requested URL with
    // progress 0 of 100.
    Q_EMIT navigateComplete(m_page->requestedUrl());
    Q_EMIT progressChange(0, 100);
}

void WebBrowser::onLoadProgress(int progress)
{
    // Loading turns Interactive at the first value strictly between 0 and 100: 0 keeps Loading, 10
    // gives Interactive, 100 changes nothing until loadFinished.
    if (m_state == Loading && progress > 0 && progress < 100)
        setState(Interactive);
    Q_EMIT progressChange(progress, 100);
}

void WebBrowser::onLoadFinished(bool ok)
{
    // What the program or the user asked for has arrived; whatever the document asks for
    // next is its own doing.
    m_programNavigation = false;
    m_followingClick = false;
    setState(Complete);
    updateBackEnabled();
    // Progress -1 of 100 marks the end of the load, after Complete has been set.
    Q_EMIT progressChange(-1, 100);
    Q_EMIT downloadComplete();
    // documentComplete comes last, with the page's final URL after any redirects and whether the
    // load succeeded.
    Q_EMIT documentComplete(m_page->url(), ok);
}

#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>

class QWebEngineProfile;
class QWebEnginePage;
class QWebEngineView;
class BrowserPage;

/// The embedded browser every window of the program hosts (report pane, hidden renderer,
/// form-filling browser, webmaster-tools window, report windows).
///
/// Each instance owns its own off-the-record profile, so the user agent, cookies and cache of
/// one browser never leak into another.
///
/// Loading is asynchronous: navigate() returns at once, readyState() tells where the load
/// stands and the signals report its course. Everything that touches the document goes through
/// JavaScript in an isolated world (page scripts cannot see or tamper with our helpers) and
/// delivers its result to a callback on the UI thread. A callback is never run after the
/// browser has been destroyed. Callers that must wait for a result use the helpers in
/// browserwait.h.
///
/// Elements are addressed by their position in document order among all elements of the top
/// document (`Element::index`, what the old document model called `all.Item(i)`), or by form
/// and position inside the form. A handle is only good until the document changes.
class WebBrowser final : public QWidget
{
    Q_OBJECT

public:
    /// Load progress in the classic numbering; callers wait for Complete.
    enum ReadyState {
        Uninitialized = 0,
        Loading = 1,
        Interactive = 3,
        Complete = 4,
    };
    Q_ENUM(ReadyState)

    /// A snapshot of one element of the top document.
    struct Element
    {
        int index = -1; ///< position among all elements of the document; -1: no element
        int formIndex = -1; ///< form holding the element (document.forms order); -1: none
        int formElementIndex = -1; ///< position inside that form's elements
        QString name; ///< the name attribute ("" when none)
        QString id;
        QString tagName; ///< as the document reports it: "INPUT", "TEXTAREA", "SELECT" ...
        QString type; ///< lower case: "text", "password", "submit", "textarea", "select-one"; "" when none
        QString value; ///< current value ("" for elements without one)

        bool isValid() const { return index >= 0; }
        /// True for the fields contact texts may be dropped on: INPUT of type text, password,
        /// email, url or tel, and TEXTAREA.
        bool isTextField() const;
    };

    /// A snapshot of one form of the top document with its elements in order.
    struct Form
    {
        int index = -1;
        QString name;
        QString action;
        QString method;
        QList<Element> elements;
    };

    explicit WebBrowser(QWidget *parent = nullptr);
    ~WebBrowser() override;

    /// Silent mode: no JavaScript dialogs (alert does nothing, confirm and prompt answer
    /// "cancel"), console messages go to the debug log only. Off by default.
    void setSilent(bool silent);
    bool isSilent() const { return m_silent; }

    /// Report view: the pane shows the program's own report files, which carry text from
    /// foreign pages. No script, no plug-in, no access from the report to other local files
    /// or to the web, and no frames. The pane moves only where the program sends it, back and
    /// forth in its history, and on the user's click on an http/https link (or on a link to
    /// another page in the report's own folder, such as a saved engine answer); a meta refresh
    /// or anything else the document asks for is refused (navigationRefused()).
    void setReportView(bool on);
    bool isReportView() const { return m_reportView; }

    /// The User-Agent header and navigator.userAgent of this browser only. Line breaks are
    /// dropped (a header value must not carry them). Empty restores the engine's default.
    void setUserAgent(const QString &agent);
    QString userAgent() const;

    /// Starts loading and returns at once. From this call on readyState() is Loading until the
    /// load has ended (successfully or not), so a caller may wait for Complete without first
    /// waiting for the load to begin. "about:blank" clears the page.
    void navigate(const QUrl &url);
    /// Address as a user types it ("www.host.test", "http://…", a local path).
    void navigate(const QString &address);
    void stop();
    void reload();
    /// Goes back one page; does nothing when there is none.
    void goBack();
    bool canGoBack() const;

    ReadyState readyState() const { return m_state; }
    bool isComplete() const { return m_state == Complete; }
    /// The address of the document shown (or being loaded).
    QUrl locationUrl() const;
    QString title() const;

    /// Asks for a printer with the standard print dialog and prints the page on it.
    void printWithDialog();

    // Document access. Each call reads or changes the current top document; frames are not
    // entered. Results arrive asynchronously in `done`.

    void forms(std::function<void(QList<Form>)> done) const;
    /// Every element of the document in document order.
    void allElements(std::function<void(QList<Element>)> done) const;
    /// The elements with the given tag name (any case), in document order.
    void elementsByTagName(const QString &tag, std::function<void(QList<Element>)> done) const;
    /// The element under a point given in this widget's client coordinates; an invalid Element
    /// when there is none.
    void elementFromPoint(const QPoint &clientPos, std::function<void(Element)> done) const;

    /// Writes `value` as plain text into the element's value and fires its "input" and
    /// "change" events, as typing would; `done` gets false when the element no longer exists
    /// or refused the value.
    void setElementValue(int index, const QString &value, std::function<void(bool)> done = {});
    void setFormElementValue(
        int formIndex, int formElementIndex, const QString &value, std::function<void(bool)> done = {});
    /// Sets every element of every form whose name equals `name` exactly (case-sensitive);
    /// `done` gets the number of elements set. An element that refuses is skipped.
    void setFormValuesByName(const QString &name, const QString &value, std::function<void(int)> done = {});
    /// The same, with another value for TEXTAREA elements (multi-line text).
    void setFormValuesByName(
        const QString &name, const QString &value, const QString &textAreaValue, std::function<void(int)> done = {});
    /// Clicks the element as a user would (runs its handlers, submits, follows links).
    void clickElement(int index, std::function<void(bool)> done = {});
    void clickFormElement(int formIndex, int formElementIndex, std::function<void(bool)> done = {});

    /// The markup of the document as currently rendered (outerHTML of the root element, so
    /// script changes are included).
    void renderedHtml(std::function<void(QString)> done) const;
    /// The visible text of the body as the user sees it.
    void bodyText(std::function<void(QString)> done) const;

    /// Runs a script in the isolated world; `done` gets its JSON-compatible result.
    void runScript(const QString &script, std::function<void(QVariant)> done = {}) const;

    QWebEngineView *view() const { return m_view; }
    QWebEnginePage *page() const;

Q_SIGNALS:
    /// A navigation of the top page or a frame is about to start.
    void beforeNavigate(const QUrl &url, bool isMainFrame);
    /// The top page has begun to load `url`.
    void navigateComplete(const QUrl &url);
    /// The address of the page on screen changed: a new page, a redirect, a link or "Zurück".
    void locationChanged(const QUrl &url);
    /// The top document has finished loading (`ok` false on failure). Frames do not send it, so
    /// no check against the top page is needed.
    void documentComplete(const QUrl &url, bool ok);
    /// Load progress out of `maximum` (100); (-1, 100) once the load has ended.
    void progressChange(int progress, int maximum);
    /// A load has ended, whether it succeeded, failed or was stopped.
    void downloadComplete();
    /// Whether "back" is possible changed.
    void backEnabledChanged(bool enabled);
    void readyStateChanged(WebBrowser::ReadyState state);
    void titleChanged(const QString &title);
    /// A report view refused to go to `url` (a frame, a refresh, a link to a local file).
    void navigationRefused(const QUrl &url);

private:
    friend class BrowserPage;
    void setState(ReadyState state);
    void updateBackEnabled();
    void onLoadStarted();
    void onLoadProgress(int progress);
    void onLoadFinished(bool ok);
    bool acceptReportNavigation(const QUrl &url, int type, bool isMainFrame);
    bool isReportLink(const QUrl &url) const;

    QWebEngineProfile *m_profile = nullptr;
    BrowserPage *m_page = nullptr;
    QWebEngineView *m_view = nullptr;
    ReadyState m_state = Uninitialized;
    bool m_silent = false;
    bool m_backEnabled = false;
    bool m_reportView = false;
    /// The next main-frame navigation is one the program asked for (navigate, back, reload).
    bool m_programNavigation = false;
    /// A user's click on a web link is being followed: its server redirects may follow.
    bool m_followingClick = false;
};

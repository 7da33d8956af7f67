/*
 * Exercises the WebBrowser widget against a loopback HTTP server whose routes are registered once
 * in initTestCase and shared by every test function. Each test builds its own browser and loads a
 * page with BrowserWait::navigate. BrowserWait::result turns the widget's callback-style queries
 * into std::optional results, so an empty optional means no answer came back. Server handlers run
 * on the server thread and report what they received through the mutex-guarded Seen record, which
 * the test thread reads under the same lock. The last test checks HtmlTextConverter on its own.
 */
#include "gui/semiauto/browserwait.h"
#include "gui/semiauto/htmltextconverter.h"
#include "gui/widgets/webbrowser.h"
#include "testhttpserver.h"

#include <QSignalSpy>
#include <QTest>

#include <map>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// Layout is part of the test data: #firma1 is absolutely placed at 40,50 with size 200x30 so a hit
// at 60,60 lands on it, and the second form starts at y 200, leaving the area around 700,150 free
// of form elements. The first form has five elements and the second two, which the index tests
// rely on. The closing script sets data-mark only after parsing, so only a serialization of the
// live DOM carries it, and the button's onclick writes into #out.
const char kFormPage[] = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Anmeldung</title>
<style>
body { margin: 0; }
#firma1 { position: absolute; left: 40px; top: 50px; width: 200px; height: 30px; }
#rest { position: absolute; left: 0; top: 200px; }
</style></head>
<body>
<form name="eintrag" action="/submit" method="get">
<input type="text" name="firma" id="firma1">
<input type="password" name="pwd" value="geheim">
<textarea name="beschreibung">Alter Text</textarea>
<select name="land"><option>DE</option><option>AT</option></select>
<input type="submit" name="senden" value="Senden">
</form>
<div id="rest">
<div id="out"></div>
<form name="zweites"><input type="text" name="firma"><button type="button" name="knopf"
 onclick="document.getElementById('out').textContent = 'geklickt'">Klick</button></form>
</div>
<script>document.getElementById('out').setAttribute('data-mark', 'vom-skript');</script>
</body></html>)HTML";

/// Requests the loopback server saw, written from the server thread.
struct Seen
{
    // Guards every field below; handlers lock it on the server thread, and tests lock it before
    // reading or resetting.
    std::mutex mutex;
    // Keyed by the id query parameter, so each browser instance navigates with its own id and its
    // User-Agent header can be checked separately.
    std::map<std::string, std::string> agents; // id -> User-Agent
    // Last firma parameter seen by /submit; it is compared with the exact text the browser wrote
    // into the field.
    std::string submittedFirma;
    // Set together with submittedFirma. A test resets it before submitting, because this record
    // lives across all test functions.
    bool submitted = false;
};

} // namespace

class TestWebBrowser final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void formsAndElementsByIndex_data();
    void formsAndElementsByIndex();
    void valueWrittenAndSubmittedByClick();
    void valuesByNameReachEveryForm();
    void clickRunsHandler();
    void elementFromPoint_data();
    void elementFromPoint();
    void renderedHtmlIncludesScriptChanges();
    void userAgentPerInstance();
    void readyStateAndBackNavigation();
    void silentModeAnswersDialogs();
    void htmlToText_data();
    void htmlToText();

private:
    void loadFormPage(WebBrowser &browser);

    // Started once in initTestCase and kept for the whole run.
    TestHttpServer m_server;
    Seen m_seen;
};

void TestWebBrowser::initTestCase()
{
    m_server.server().Get("/form", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(kFormPage, "text/html; charset=utf-8");
    });
    m_server.server().Get("/submit", [this](const httplib::Request &req, httplib::Response &res) {
        {
            std::lock_guard lock(m_seen.mutex);
            // The server library hands over the query parameter already URL-decoded, so the later
            // comparison is against plain text.
            m_seen.submittedFirma = req.get_param_value("firma");
            m_seen.submitted = true;
        }
        res.set_content("<html><body>Danke</body></html>", "text/html");
    });
    m_server.server().Get("/ua", [this](const httplib::Request &req, httplib::Response &res) {
        {
            std::lock_guard lock(m_seen.mutex);
            m_seen.agents[req.get_param_value("id")] = req.get_header_value("User-Agent");
        }
        res.set_content("<html><body>ua</body></html>", "text/html");
    });
    // The regex capture becomes the page title, e.g. /page/zwei yields the title zwei, which
    // readyStateAndBackNavigation reads back.
    m_server.server().Get(R"(/page/(\w+))", [](const httplib::Request &req, httplib::Response &res) {
        res.set_content(
            "<html><head><title>" + req.matches[1].str() + "</title></head><body>x</body></html>", "text/html");
    });
    m_server.server().Get("/dialogs", [](const httplib::Request &, httplib::Response &res) {
        // The answer to confirm picks the title, so a browser that answers confirm with false ends
        // up titled nein.
        res.set_content("<html><body><script>alert('Hallo'); document.title = confirm('Sicher?') ? 'ja' : 'nein';"
                        "</script></body></html>",
            "text/html");
    });
    QVERIFY(m_server.start());
}

void TestWebBrowser::loadFormPage(WebBrowser &browser)
{
    // A fixed, visible 800x600 window gives the page a real layout, which the point coordinates in
    // elementFromPoint depend on.
    browser.resize(800, 600);
    browser.show();
    QVERIFY(BrowserWait::navigate(browser, m_server.qurl(u"/form"_s)));
}

void TestWebBrowser::formsAndElementsByIndex_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tagName");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("textField");

    // Columns are form index, element index within that form, then expected attributes. value is a
    // null string for inputs the page leaves empty, and textField is true only for the text,
    // password and textarea rows.
    QTest::newRow("text input") << 0 << 0 << u"firma"_s << u"INPUT"_s << u"text"_s << QString() << true;
    QTest::newRow("password") << 0 << 1 << u"pwd"_s << u"INPUT"_s << u"password"_s << u"geheim"_s << true;
    QTest::newRow("textarea") << 0 << 2 << u"beschreibung"_s << u"TEXTAREA"_s << u"textarea"_s << u"Alter Text"_s
                              << true;
    // A select reports type select-one and its first option as value, and is not a text field.
    QTest::newRow("select") << 0 << 3 << u"land"_s << u"SELECT"_s << u"select-one"_s << u"DE"_s << false;
    QTest::newRow("submit") << 0 << 4 << u"senden"_s << u"INPUT"_s << u"submit"_s << u"Senden"_s << false;
    QTest::newRow("second form input") << 1 << 0 << u"firma"_s << u"INPUT"_s << u"text"_s << QString() << true;
    QTest::newRow("second form button") << 1 << 1 << u"knopf"_s << u"BUTTON"_s << u"button"_s << QString() << false;
}

void TestWebBrowser::formsAndElementsByIndex()
{
    QFETCH(int, form);
    QFETCH(int, element);
    WebBrowser browser;
    loadFormPage(browser);

    const auto forms = BrowserWait::result<QList<WebBrowser::Form>>([&](auto done) { browser.forms(done); });
    QVERIFY(forms);
    QCOMPARE(forms->size(), 2);
    QCOMPARE(forms->at(0).name, u"eintrag"_s);
    QCOMPARE(forms->at(0).elements.size(), 5);
    QCOMPARE(forms->at(1).elements.size(), 2);

    // el.index is a position in the document-wide list, distinct from formElementIndex; the block
    // below checks that both numberings reach the same element.
    const WebBrowser::Element el = forms->at(form).elements.at(element);
    QCOMPARE(el.formIndex, form);
    QCOMPARE(el.formElementIndex, element);
    QTEST(el.name, "name");
    QTEST(el.tagName, "tagName");
    QTEST(el.type, "type");
    QTEST(el.value, "value");
    QTEST(el.isTextField(), "textField");

    // The same element is found in the document-wide list under its index.
    const auto all = BrowserWait::result<QList<WebBrowser::Element>>([&](auto done) { browser.allElements(done); });
    QVERIFY(all);
    QVERIFY(el.index >= 0 && el.index < all->size());
    QCOMPARE(all->at(el.index).name, el.name);
    QCOMPARE(all->at(el.index).formIndex, form);

    // Form elements themselves are listed by tag name, with their name attribute as name.
    const auto formTags = BrowserWait::result<QList<WebBrowser::Element>>(
        [&](auto done) { browser.elementsByTagName(u"form"_s, done); });
    QVERIFY(formTags);
    QCOMPARE(formTags->size(), 2);
    QCOMPARE(formTags->at(1).name, u"zweites"_s);
}

void TestWebBrowser::valueWrittenAndSubmittedByClick()
{
    WebBrowser browser;
    loadFormPage(browser);
    {
        std::lock_guard lock(m_seen.mutex);
        // Reset under the lock, because a submission from an earlier run of this test would
        // otherwise satisfy the wait below at once.
        m_seen.submitted = false;
    }
    // Characters that would break a script literal must arrive as plain text.
    const QString firma = u"Müller & Söhne \"GmbH\" '); alert('x"_s;
    const auto written = BrowserWait::result<bool>([&](auto done) { browser.setFormElementValue(0, 0, firma, done); });
    QVERIFY(written && *written);

    // Element 4 of form 0 is the submit input, so clicking it sends the form as a GET to /submit
    // carrying the value just written.
    const auto clicked = BrowserWait::result<bool>([&](auto done) { browser.clickFormElement(0, 4, done); });
    QVERIFY(clicked && *clicked);
    // The lambda is called again on each poll and takes the lock only for the read. The request
    // reaches the server thread asynchronously, hence the 20-second limit.
    QTRY_VERIFY_WITH_TIMEOUT(([this] {
        std::lock_guard lock(m_seen.mutex);
        return m_seen.submitted;
    }()),
        20000);
    std::lock_guard lock(m_seen.mutex);
    // The lock taken on the line above stays held while submittedFirma is read.
    QCOMPARE(QString::fromStdString(m_seen.submittedFirma), firma);
}

void TestWebBrowser::valuesByNameReachEveryForm()
{
    WebBrowser browser;
    loadFormPage(browser);
    // Both forms have a field named firma, so the count is 2.
    const auto count
        = BrowserWait::result<int>([&](auto done) { browser.setFormValuesByName(u"firma"_s, u"ACME"_s, done); });
    QCOMPARE(count, std::optional<int>(2));
    // Name matching is case-sensitive: Firma matches nothing and yields 0, not an empty result.
    const auto none
        = BrowserWait::result<int>([&](auto done) { browser.setFormValuesByName(u"Firma"_s, u"x"_s, done); });
    QCOMPARE(none, std::optional<int>(0));

    const auto forms = BrowserWait::result<QList<WebBrowser::Form>>([&](auto done) { browser.forms(done); });
    QVERIFY(forms);
    QCOMPARE(forms->at(0).elements.at(0).value, u"ACME"_s);
    QCOMPARE(forms->at(1).elements.at(0).value, u"ACME"_s);

    // Index-based writing reaches the element the snapshot named.
    const int pwdIndex = forms->at(0).elements.at(1).index;
    const auto ok = BrowserWait::result<bool>([&](auto done) { browser.setElementValue(pwdIndex, u"neu"_s, done); });
    QVERIFY(ok && *ok);
    // An index past the end still produces a result, false, rather than no answer.
    const auto gone = BrowserWait::result<bool>([&](auto done) { browser.setElementValue(99999, u"neu"_s, done); });
    QVERIFY(gone && !*gone);
    const auto again = BrowserWait::result<QList<WebBrowser::Form>>([&](auto done) { browser.forms(done); });
    QCOMPARE(again->at(0).elements.at(1).value, u"neu"_s);
}

void TestWebBrowser::clickRunsHandler()
{
    WebBrowser browser;
    loadFormPage(browser);
    const auto forms = BrowserWait::result<QList<WebBrowser::Form>>([&](auto done) { browser.forms(done); });
    QVERIFY(forms);
    // Element 1 of the second form is the button whose onclick writes into #out.
    const auto clicked
        = BrowserWait::result<bool>([&](auto done) { browser.clickElement(forms->at(1).elements.at(1).index, done); });
    QVERIFY(clicked && *clicked);
    const auto text = BrowserWait::result<QString>([&](auto done) { browser.bodyText(done); });
    QVERIFY(text);
    QVERIFY2(text->contains(u"geklickt"_s), qPrintable(*text));
}

void TestWebBrowser::elementFromPoint_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("textField");

    // 60,60 lies inside #firma1 (x 40 to 240, y 50 to 80). 700,150 hits no form element, so the
    // result is still a valid element but has an empty name and is no text field.
    QTest::newRow("on the text field") << QPoint(60, 60) << u"firma"_s << true;
    QTest::newRow("empty area") << QPoint(700, 150) << QString() << false;
}

void TestWebBrowser::elementFromPoint()
{
    QFETCH(QPoint, point);
    WebBrowser browser;
    loadFormPage(browser);
    const auto el = BrowserWait::result<WebBrowser::Element>([&](auto done) { browser.elementFromPoint(point, done); });
    QVERIFY(el);
    QVERIFY(el->isValid());
    QTEST(el->name, "name");
    QTEST(el->isTextField(), "textField");
}

void TestWebBrowser::renderedHtmlIncludesScriptChanges()
{
    WebBrowser browser;
    loadFormPage(browser);
    const auto html = BrowserWait::result<QString>([&](auto done) { browser.renderedHtml(done); });
    QVERIFY(html);
    // The serialization begins at the html element, so the doctype is not part of it.
    QVERIFY2(html->startsWith(u"<html"_s), qPrintable(html->left(40)));
    QVERIFY(html->endsWith(u"</html>"_s));
    QVERIFY(html->contains(u"data-mark=\"vom-skript\""_s));
}

void TestWebBrowser::userAgentPerInstance()
{
    const QString agentA = u"Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)"_s;
    const QString agentB = u"QuorbitTest/2.0"_s;
    WebBrowser a;
    WebBrowser b;
    // The trailing CRLF is dropped, as the comparison with the bare agentA on the next line
    // requires.
    a.setUserAgent(agentA + u"\r\n"_s);
    b.setUserAgent(agentB);
    QCOMPARE(a.userAgent(), agentA);
    QVERIFY(BrowserWait::navigate(a, m_server.qurl(u"/ua?id=a"_s)));
    QVERIFY(BrowserWait::navigate(b, m_server.qurl(u"/ua?id=b"_s)));

    {
        std::lock_guard lock(m_seen.mutex);
        QCOMPARE(QString::fromStdString(m_seen.agents["a"]), agentA);
        QCOMPARE(QString::fromStdString(m_seen.agents["b"]), agentB);
    }
    // The page sees the same agent through navigator.userAgent, not only the server.
    const auto seenByPage
        = BrowserWait::result<QVariant>([&](auto done) { a.runScript(u"navigator.userAgent"_s, done); });
    QCOMPARE(seenByPage->toString(), agentA);
}

void TestWebBrowser::readyStateAndBackNavigation()
{
    WebBrowser browser;
    QSignalSpy complete(&browser, &WebBrowser::documentComplete);
    QSignalSpy back(&browser, &WebBrowser::backEnabledChanged);
    // Before any navigation the state is Uninitialized.
    QCOMPARE(browser.readyState(), WebBrowser::Uninitialized);

    QVERIFY(BrowserWait::navigate(browser, m_server.qurl(u"/page/eins"_s)));
    QCOMPARE(browser.readyState(), WebBrowser::Complete);
    // The first page has no history behind it.
    QVERIFY(!browser.canGoBack());

    browser.navigate(m_server.qurl(u"/page/zwei"_s));
    // A caller may wait for Complete straight after navigating.
    QCOMPARE(browser.readyState(), WebBrowser::Loading);
    // navigate set Loading synchronously, so this wait cannot be satisfied by the first page's
    // Complete.
    QVERIFY(BrowserWait::untilComplete(browser));
    QCOMPARE(browser.title(), u"zwei"_s);
    QVERIFY(browser.canGoBack());
    QVERIFY(!back.isEmpty());
    QCOMPARE(back.last().at(0).toBool(), true);
    // One documentComplete is emitted per finished navigation, carrying the URL and a flag that is
    // true here.
    QCOMPARE(complete.size(), 2);
    QCOMPARE(complete.last().at(0).toUrl(), m_server.qurl(u"/page/zwei"_s));
    QCOMPARE(complete.last().at(1).toBool(), true);

    browser.goBack();
    QVERIFY(BrowserWait::untilComplete(browser));
    // Polled because locationUrl and canGoBack may settle after the back navigation reports
    // Complete.
    QTRY_COMPARE(browser.locationUrl(), m_server.qurl(u"/page/eins"_s));
    QTRY_VERIFY(!browser.canGoBack());
    QCOMPARE(back.last().at(0).toBool(), false);

    // about:blank clears the page.
    QVERIFY(BrowserWait::navigate(browser, QUrl(u"about:blank"_s)));
    const auto text = BrowserWait::result<QString>([&](auto done) { browser.bodyText(done); });
    // about:blank yields an empty body text, not a missing result.
    QCOMPARE(text, std::optional<QString>(QString()));
}

void TestWebBrowser::silentModeAnswersDialogs()
{
    WebBrowser browser;
    // Set before navigating, because the dialogs run while the page loads.
    browser.setSilent(true);
    // Were a dialog shown, the offscreen test would hang here.
    QVERIFY(BrowserWait::navigate(browser, m_server.qurl(u"/dialogs"_s)));
    // Polled because the script sets the title during loading; nein shows that confirm was
    // answered with false.
    QTRY_COMPARE(browser.title(), u"nein"_s);
}

void TestWebBrowser::htmlToText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    // Rows feed raw HTML to HtmlTextConverter::toText, and the result is trimmed first, so
    // whitespace around block elements does not matter.
    QTest::newRow("inline markup") << u"<p>Hallo <b>Welt</b></p>"_s << u"Hallo Welt"_s;
    QTest::newRow("entities and umlauts") << u"<p>Gr&ouml;&szlig;e &amp; Maß</p>"_s << u"Größe & Maß"_s;
    // document.write would add the word Skript if the script ran.
    QTest::newRow("scripts do not run") << u"<p>Text</p><script>document.write('Skript')</script>"_s << u"Text"_s;
    QTest::newRow("hidden text is not shown")
        << u"<p>Sichtbar</p><p style=\"display:none\">Versteckt</p>"_s << u"Sichtbar"_s;
    // The result still comes from this document's own body heading, although a refresh to another
    // address is declared.
    QTest::newRow("full document with refresh")
        << u"<html><head><meta http-equiv=\"refresh\" content=\"0; url=http://127.0.0.1:1/\"></head>"
           "<body><h1>Titel</h1></body></html>"_s
        << u"Titel"_s;
    // A null string converts to an empty one.
    QTest::newRow("empty") << QString() << QString();
}

void TestWebBrowser::htmlToText()
{
    QFETCH(QString, html);
    QTEST(HtmlTextConverter::toText(html).trimmed(), "text");
}

QTEST_MAIN(TestWebBrowser)
#include "tst_webbrowser.moc"

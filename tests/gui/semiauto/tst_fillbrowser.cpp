/*
 * Tests the form-filling browser window against a local HTTP server that serves a multi-form page,
 * a page without forms, a redirect to another host name and a page that echoes the User-Agent
 * header. Before each form is opened, writeExchange() puts the start address, the field rules and
 * the contact texts into the exchange folder. The tests then watch the pageFilled signal and read
 * field values back through eval(), which runs JavaScript and blocks until the result arrives.
 * Drops are sent as synthetic drag events to the web view's focus proxy, at points that centreOf()
 * measures in the page. Message boxes are suppressed and only recorded, so tests compare the texts
 * instead of clicking them away.
 */
#include "core/app/programsettings.h"
#include "core/semiauto/exchangefiles.h"
#include "core/semiauto/formtemplate.h"
#include "core/submission/requestbuilder.h"
#include "gui/app/messagebox.h"
#include "gui/semiauto/browserwait.h"
#include "gui/semiauto/fillbrowserform.h"
#include "testhttpserver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One field name in two forms, typed fields, a textarea, a form whose script takes the value
// only on "change", and a heading that is no field.
const char kFormPage[] = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Eintrag</title>
<style>
body { margin: 0; font: 14px sans-serif; }
input, textarea { position: absolute; left: 20px; width: 220px; height: 24px; }
#h { position: absolute; left: 300px; top: 10px; margin: 0; }
</style></head>
<body>
<h1 id="h">Katalog für Groß &amp; Klein</h1>
<form name="eins"><input type="text" name="firma" id="firma1" style="top:10px">
<input type="email" name="mail" id="mail" style="top:50px">
<input type="url" name="web" id="web" style="top:90px">
<input type="tel" name="tel" id="tel" style="top:130px">
<textarea name="desc" id="desc" style="top:170px; height:60px"></textarea>
<input type="submit" name="senden" value="Senden" style="top:250px"></form>
<form name="zwei"><input type="text" name="firma" id="firma2" style="top:290px"></form>
<form name="skript"><input type="text" name="plz" id="plz" style="top:330px"></form>
<div id="out"></div>
<script>
document.getElementById('plz').addEventListener('change', e => {
    document.getElementById('out').textContent = 'change:' + e.target.value;
});
</script>
</body></html>)HTML";

// Page with visible text but no form, used to check that a fill reports zero fields and leaves the
// body untouched.
const char kNoFormPage[] = R"HTML(<!DOCTYPE html><html><head><meta charset="utf-8"></head>
<body><p>Keine Formulare hier.</p></body></html>)HTML";

} // namespace

// Server routes and contact texts are set up once in initTestCase(), while init() gives every test
// a fresh temporary data root, so exchange files never pass from one test to the next.
class TestFillBrowser final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void fillsOnLoadEveryFormAndScript();
    void pageWithoutFormsUnchanged();
    void redirectToOtherSiteNotFilled();
    void addressFollowsThePageOnScreen();
    void dropOntoFieldAndNonField();
    void templateModeKeepsOneRulePerField();
    void menuOnNonFieldSays();
    void rightClickOpensContactMenu();
    void earlierRulesNotCarried();
    void userAgentFromSetting();
    void passwordIsShownMaskedAndInsertedAsItIs();

private:
    void writeExchange(const QString &start, const QStringList &rules);
    std::unique_ptr<TFillBrowserForm> openForm(TFillBrowserForm::Mode mode = TFillBrowserForm::Mode::Fill);
    QVariant eval(TFillBrowserForm &form, const QString &script);
    QPoint centreOf(TFillBrowserForm &form, const QString &id);
    void drop(TFillBrowserForm &form, const QString &text, const QPoint &pos);
    void waitForForm(TFillBrowserForm &form);
    void chooseFromPopup(QStringList &entries, int index);

    TestHttpServer m_server;
    // Recreated in init() and released in cleanup(); m_paths points into it, so m_paths is only
    // valid between those two calls.
    std::unique_ptr<QTemporaryDir> m_dir;
    DataPaths m_paths;
    // Seven entries written as the drag-and-drop exchange file: index 0 is the server root and
    // index 5 is empty, which the form leaves out, so six are offered and index 2 of the offered
    // list is the untrimmed company text.
    QStringList m_contactTexts;
};

void TestFillBrowser::initTestCase()
{
    // Keeps message boxes from blocking the test; their texts stay readable through
    // MessageBox::shownTexts() and are cleared per test in init().
    MessageBox::setSuppressPlainBoxes(true);
    m_server.server().Get("/form", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(kFormPage, "text/html; charset=utf-8");
    });
    m_server.server().Get("/noform", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(kNoFormPage, "text/html; charset=utf-8");
    });
    // Echoes the request's User-Agent header as the body, so userAgentFromSetting() can read back
    // what the browser sent.
    m_server.server().Get("/ua", [](const httplib::Request &req, httplib::Response &res) {
        res.set_content(
            "<html><body id='ua'>" + req.get_header_value("User-Agent") + "</body></html>", "text/html; charset=utf-8");
    });
    QVERIFY(m_server.start());
    // The same server under another host name: another site.
    const int port = m_server.port();
    // Added after start() because the target needs the port the server got; the redirect target
    // uses "localhost", while the tests expect m_server.url() to give a different host.
    m_server.server().Get("/redirect", [port](const httplib::Request &, httplib::Response &res) {
        res.set_redirect("http://localhost:" + std::to_string(port) + "/form");
    });
    m_contactTexts = QStringList {
        m_server.url(u"/"_s), u"info@groß.de"_s, u" Groß & Söhne "_s, u"Groß"_s, u"Jörg"_s, u""_s, u"Frisches Brot"_s
    };
}

void TestFillBrowser::init()
{
    // A new QTemporaryDir per test; DataPaths::forRoot derives the exchange folder and the other
    // paths from it.
    m_dir = std::make_unique<QTemporaryDir>();
    m_paths = DataPaths::forRoot(m_dir->path());
    MessageBox::clearShown();
}

void TestFillBrowser::cleanup()
{
    m_dir.reset();
}

void TestFillBrowser::writeExchange(const QString &start, const QStringList &rules)
{
    // Writes the three files the form reads when it is shown: start address, field rules and the
    // shared contact texts.
    const ExchangeFiles files(m_paths.tempFolder);
    QVERIFY(files.writeUrl(start));
    QVERIFY(files.writeForm(rules));
    QVERIFY(files.writeDragDrop(m_contactTexts));
}

std::unique_ptr<TFillBrowserForm> TestFillBrowser::openForm(TFillBrowserForm::Mode mode)
{
    // The form starts on about:blank; the tests expect the exchange address to load once show() is
    // called, with no further call.
    auto form = std::make_unique<TFillBrowserForm>(
        m_paths, ProgramSettings::defaultFillBrowserUserAgent(), QUrl(u"about:blank"_s));
    form->setMode(mode);
    form->setOptions({ true, true, true });
    form->resize(1000, 700);
    form->show();
    return form;
}

QVariant TestFillBrowser::eval(TFillBrowserForm &form, const QString &script)
{
    // BrowserWait::result turns the callback-based runScript into a blocking call; when no value
    // comes back, an invalid QVariant is returned, which compares as an empty string or false.
    const auto value = BrowserWait::result<QVariant>(
        [&](std::function<void(QVariant)> done) { form.browser()->runScript(script, done); });
    return value.value_or(QVariant());
}

QPoint TestFillBrowser::centreOf(TFillBrowserForm &form, const QString &id)
{
    // Returns the element's centre in viewport pixels as a two-element array; if the id is missing
    // the script throws, the list is not of size 2 and QPoint() is returned.
    const QVariantList r = eval(form,
        u"(function(){ const b = document.getElementById('"_s + id
            + u"').getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2]; })()"_s)
                               .toList();
    return r.size() == 2 ? QPoint(int(r.at(0).toDouble()), int(r.at(1).toDouble())) : QPoint();
}

void TestFillBrowser::waitForForm(TFillBrowserForm &form)
{
    // Both checks are needed: isComplete() alone can be true for about:blank, so the page must
    // also report readyState complete and contain firma1; the polling gives up after 20 s.
    QTRY_VERIFY_WITH_TIMEOUT(form.browser()->isComplete()
            && eval(form, u"document.readyState === 'complete' && !!document.getElementById('firma1')"_s).toBool(),
        20000);
}

void TestFillBrowser::drop(TFillBrowserForm &form, const QString &text, const QPoint &pos)
{
    // Drops go to the focus proxy, the widget that actually receives input for the web view, and
    // the point from centreOf is mapped from the browser widget into its coordinates.
    QWidget *target = form.browser()->view()->focusProxy();
    QVERIFY(target);
    QMimeData data;
    data.setData(TFillBrowserForm::contactTextMimeType(), text.toUtf8());
    const QPointF local = target->mapFrom(form.browser(), pos);
    QDragEnterEvent enter(local.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // The form must accept the contact-text MIME type on drag enter; only then is the drop event
    // sent.
    QVERIFY(enter.isAccepted());
    QDropEvent dropEvent(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropEvent);
}

void TestFillBrowser::fillsOnLoadEveryFormAndScript()
{
    // Rules take the form "name |value"; "fehlt" matches no field, and for desc the test expects
    // "~" to become a newline while the later " | " stays inside the value.
    writeExchange(m_server.url(u"/form"_s),
        { u"firma |Groß & Söhne"_s,
            u"mail |info@groß.de"_s,
            u"desc ||Zeile eins~Zeile zwei | drei"_s,
            u"plz |50667"_s,
            u"fehlt |nichts"_s });
    auto form = openForm();
    QSignalSpy filled(form.get(), &TFillBrowserForm::pageFilled);
    QTRY_COMPARE_WITH_TIMEOUT(filled.size(), 1, 20000);
    QCOMPARE(filled.at(0).at(0).toInt(), 5); // two "firma", mail, desc, plz
    // Counts fill runs made on load, not fields: one load gives 1 even though five fields were
    // filled.
    QCOMPARE(form->automaticFills(), 1);
    QCOMPARE(eval(*form, u"document.getElementById('firma1').value"_s).toString(), u"Groß & Söhne"_s);
    QCOMPARE(eval(*form, u"document.getElementById('firma2').value"_s).toString(), u"Groß & Söhne"_s);
    QCOMPARE(eval(*form, u"document.getElementById('mail').value"_s).toString(), u"info@groß.de"_s);
    QCOMPARE(eval(*form, u"document.getElementById('desc').value"_s).toString(), u"Zeile eins\nZeile zwei | drei"_s);
    // The page's own script saw the value through its "change" handler.
    QCOMPARE(eval(*form, u"document.getElementById('out').textContent"_s).toString(), u"change:50667"_s);
}

void TestFillBrowser::pageWithoutFormsUnchanged()
{
    writeExchange(m_server.url(u"/noform"_s), { u"firma |Groß"_s });
    auto form = openForm();
    QSignalSpy filled(form.get(), &TFillBrowserForm::pageFilled);
    QTRY_COMPARE_WITH_TIMEOUT(filled.size(), 1, 20000);
    // The signal still fires once on a page without forms, carrying a field count of 0.
    QCOMPARE(filled.at(0).at(0).toInt(), 0);
    QCOMPARE(eval(*form, u"document.body.innerText.trim()"_s).toString(), u"Keine Formulare hier."_s);
}

void TestFillBrowser::redirectToOtherSiteNotFilled()
{
    // The start address redirects to the "localhost" host name, so the page lands on a different
    // site from the one asked for.
    writeExchange(m_server.url(u"/redirect"_s), { u"firma |Groß & Söhne"_s });
    auto form = openForm();
    QSignalSpy filled(form.get(), &TFillBrowserForm::pageFilled);
    QTRY_VERIFY_WITH_TIMEOUT(
        form->browser()->isComplete() && form->browser()->locationUrl().host() == u"localhost"_s, 20000);
    waitForForm(*form);
    // fillsAutomatically() is asked about the address actually shown, and for the other host it
    // answers false, so the load fills nothing.
    QVERIFY(!form->fillsAutomatically(form->browser()->locationUrl()));
    QCOMPARE(form->automaticFills(), 0);
    QCOMPARE(eval(*form, u"document.getElementById('firma1').value"_s).toString(), QString());
    // The user's click still fills it.
    form->findChild<QPushButton *>(u"FillButton"_s)->click();
    // The button fill emits pageFilled just as the automatic fill would, so the same spy counts
    // it.
    QTRY_COMPARE_WITH_TIMEOUT(filled.size(), 1, 10000);
    QCOMPARE(eval(*form, u"document.getElementById('firma1').value"_s).toString(), u"Groß & Söhne"_s);
}

// After a redirect and after a followed link the box and the host caption name the page on
// screen, never the one asked for before it.
void TestFillBrowser::addressFollowsThePageOnScreen()
{
    // No rules are needed; only the address box and the host caption are checked.
    writeExchange(m_server.url(u"/redirect"_s), {});
    auto form = openForm();
    const QString target = u"http://localhost:"_s + QString::number(m_server.port()) + u"/form"_s;
    QTRY_VERIFY_WITH_TIMEOUT(
        form->browser()->isComplete() && form->browser()->locationUrl().toString() == target, 20000);
    // The address box may change after the load completes, so it is polled for up to 5 s.
    QTRY_COMPARE_WITH_TIMEOUT(form->addressBox()->currentText(), target, 5000);
    QCOMPARE(
        form->hostLabel()->text(), u"Aktueller PageRank der Seite: localhost:"_s + QString::number(m_server.port()));

    // Navigation is started from page script, so it behaves like a followed link and not like a
    // new start address.
    eval(*form, u"location.href = '"_s + m_server.url(u"/noform"_s) + u"'"_s);
    QTRY_VERIFY_WITH_TIMEOUT(
        form->browser()->isComplete() && form->browser()->locationUrl().path() == u"/noform"_s, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(form->addressBox()->currentText(), m_server.url(u"/noform"_s), 5000);
    QCOMPARE(
        form->hostLabel()->text(), u"Aktueller PageRank der Seite: 127.0.0.1:"_s + QString::number(m_server.port()));
}

void TestFillBrowser::dropOntoFieldAndNonField()
{
    writeExchange(m_server.url(u"/form"_s), {});
    auto form = openForm();
    waitForForm(*form);
    QTRY_VERIFY(form->browser()->view()->focusProxy());
    QCOMPARE(form->contactTexts().size(), 6); // the empty line is not offered

    // A drop trims the surrounding spaces: " Groß & Söhne " arrives as "Groß & Söhne", whereas the
    // menu path keeps them.
    drop(*form, u" Groß & Söhne "_s, centreOf(*form, u"firma2"_s));
    QTRY_COMPARE(eval(*form, u"document.getElementById('firma2').value"_s).toString(), u"Groß & Söhne"_s);
    // Email, URL and telephone inputs accept drops just as text inputs do.
    for (const QString &id : { u"mail"_s, u"web"_s, u"tel"_s }) {
        drop(*form, u"x-"_s + id, centreOf(*form, id));
        QTRY_COMPARE(eval(*form, u"document.getElementById('"_s + id + u"').value"_s).toString(), u"x-"_s + id);
    }
    // Same "~" to newline conversion as in the rules, here applied to a dropped text in the
    // textarea.
    drop(*form, u"Zeile~zwei"_s, centreOf(*form, u"desc"_s));
    QTRY_COMPARE(eval(*form, u"document.getElementById('desc').value"_s).toString(), u"Zeile\nzwei"_s);

    // A drop on the heading must change nothing in the DOM and, unlike the menu path, must show no
    // message.
    const QString before = eval(*form, u"document.body.innerHTML"_s).toString();
    drop(*form, u"Groß"_s, centreOf(*form, u"h"_s));
    // There is no change to poll for, so a fixed wait gives the page time to react before the body
    // is compared.
    QTest::qWait(300);
    QCOMPARE(eval(*form, u"document.body.innerHTML"_s).toString(), before);
    QVERIFY(MessageBox::shownTexts().isEmpty());
}

void TestFillBrowser::templateModeKeepsOneRulePerField()
{
    // This rule exists only to prove that template mode ignores it.
    writeExchange(m_server.url(u"/form"_s), { u"firma |soll nicht"_s });
    auto form = openForm(TFillBrowserForm::Mode::Template);
    waitForForm(*form);
    QVERIFY(!form->findChild<QPushButton *>(u"FillButton"_s)->isEnabled());
    QCOMPARE(form->findChild<QPushButton *>(u"CloseButton"_s)->text(), u"Vorlage speichern"_s);
    QTRY_VERIFY(form->browser()->view()->focusProxy());
    // In template mode a drop records a rule "field name |dropped text" instead of just filling
    // the field.
    drop(*form, u"KTQFIRMA"_s, centreOf(*form, u"firma1"_s));
    QTRY_COMPARE(form->templateRules().size(), 1);
    drop(*form, u"KTQNAME"_s, centreOf(*form, u"firma1"_s));
    // A second drop on the same field replaces its rule: the count stays at 1 and the later text
    // wins.
    QTRY_COMPARE(form->templateRules(), (QStringList { u"firma |KTQNAME"_s }));
    // Template mode never fills from rules.
    QCOMPARE(eval(*form, u"document.getElementById('firma2').value"_s).toString(), QString());
}

void TestFillBrowser::menuOnNonFieldSays()
{
    writeExchange(m_server.url(u"/form"_s), {});
    auto form = openForm();
    waitForForm(*form);
    // took starts as true, so the test proves that the callback set it to false.
    bool took = true;
    bool answered = false;
    // Index 1 of the offered list is the email address; the target is the heading, which is not a
    // field.
    form->insertContactText(1, centreOf(*form, u"h"_s), [&](bool ok) {
        took = ok;
        answered = true;
    });
    QTRY_VERIFY(answered);
    QVERIFY(!took);
    QCOMPARE(MessageBox::shownTexts(), (QStringList { u"Hier kann nichts eingefügt werden!"_s }));
    answered = false;
    // The menu gives the text as listed, untrimmed.
    form->insertContactText(2, centreOf(*form, u"firma1"_s), [&](bool ok) {
        took = ok;
        answered = true;
    });
    QTRY_VERIFY(answered);
    QVERIFY(took);
    QCOMPARE(eval(*form, u"document.getElementById('firma1').value"_s).toString(), u" Groß & Söhne "_s);
}

void TestFillBrowser::rightClickOpensContactMenu()
{
    writeExchange(m_server.url(u"/form"_s), {});
    auto form = openForm();
    waitForForm(*form);
    QTRY_VERIFY(form->browser()->view()->focusProxy());
    QWidget *target = form->browser()->view()->focusProxy();
    // The right click is expected to arrive as customContextMenuRequested on the view, not on the
    // focus proxy.
    QSignalSpy requested(form->browser()->view(), &QWidget::customContextMenuRequested);
    const QPoint pos = target->mapFrom(form->browser(), centreOf(*form, u"firma1"_s));
    QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, pos);
    QTRY_VERIFY_WITH_TIMEOUT(requested.size() >= 1, 10000);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    QStringList entries;
    // Index 2 is the untrimmed company text, as in menuOnNonFieldSays.
    chooseFromPopup(entries, 2);
    QTRY_COMPARE(eval(*form, u"document.getElementById('firma1').value"_s).toString(), u" Groß & Söhne "_s);
    // "&" is shown as itself, not taken for a shortcut mark.
    QCOMPARE(entries.value(2), u" Groß && Söhne "_s);
}

void TestFillBrowser::chooseFromPopup(QStringList &entries, int index)
{
    // Texts are collected before the menu closes, and an index beyond the last action triggers
    // nothing.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    for (QAction *action : menu->actions())
        entries.append(action->text());
    menu->close();
    if (index < menu->actions().size())
        menu->actions().at(index)->trigger();
}

void TestFillBrowser::earlierRulesNotCarried()
{
    // Rules are read while the form is constructed, before it is shown, as the next check shows.
    writeExchange(m_server.url(u"/form"_s), { u"firma |alt"_s });
    auto form = openForm();
    QCOMPARE(form->fieldRules(), (QStringList { u"firma |alt"_s }));
    form->hide();
    const ExchangeFiles files(m_paths.tempFolder);
    // Hiding and showing again must re-read the exchange folder; now only the address file is
    // present.
    QVERIFY(files.removeAll());
    QVERIFY(files.writeUrl(m_server.url(u"/noform"_s)));
    MessageBox::clearShown();
    form->show();
    QVERIFY(form->fieldRules().isEmpty());
    QVERIFY(form->contactTexts().isEmpty());
    // The two missing files are reported in two boxes, the first of which names a missing file.
    QCOMPARE(MessageBox::shownTexts().size(), 2);
    QVERIFY(MessageBox::shownTexts().at(0).startsWith(u"File not found: "_s));
}

void TestFillBrowser::userAgentFromSetting()
{
    writeExchange(m_server.url(u"/ua"_s), {});
    // Built directly rather than through openForm(), so that a user agent other than the default
    // setting is passed in.
    auto form = std::make_unique<TFillBrowserForm>(m_paths, u"Quorbit-Test/1.0 (Groesse)"_s, QUrl(u"about:blank"_s));
    form->show();
    QTRY_VERIFY_WITH_TIMEOUT(form->browser()->isComplete() && form->browser()->locationUrl().path() == u"/ua"_s, 20000);
    // The body holds exactly the header the server received, so its prefix shows that the given
    // string was sent.
    QVERIFY(eval(*form, u"document.body.textContent"_s).toString().startsWith(u"Quorbit-Test/1.0"_s));
}

void TestFillBrowser::passwordIsShownMaskedAndInsertedAsItIs()
{
    const QString password = u"Geheim & 1"_s;
    // Eighteen empty slots; only the address, one company text and the password slot are filled,
    // and the empty ones are left out of the offered list.
    QStringList texts(18);
    texts[0] = m_server.url(u"/form"_s);
    texts[2] = u"Groß & Söhne"_s;
    texts[DragDropPassword] = password;
    const ExchangeFiles files(m_paths.tempFolder);
    QVERIFY(files.writeUrl(m_server.url(u"/form"_s)));
    QVERIFY(files.writeForm({}));
    QVERIFY(files.writeDragDrop(texts));
    auto form = openForm();
    waitForForm(*form);

    // The offered list keeps file order and holds the real password; only the display is masked.
    QCOMPARE(form->contactTexts(), (QStringList { texts[0], texts[2], password }));
    // Read once, the files that hold the password are gone while the browser is open.
    QVERIFY(!QFileInfo::exists(files.dragDropPath()));
    QVERIFY(!QFileInfo::exists(files.formPath()));
    QVERIFY(!QFileInfo::exists(files.urlPath()));
    // The shown list puts MaskedPassword at the password's place, while the order stays as in
    // contactTexts().
    QCOMPARE(form->shownContactTexts(), (QStringList { texts[0], texts[2], MaskedPassword.toString() }));
    QListWidget *list = form->contactTextList();
    QCOMPARE(list->count(), 3);
    // Neither item texts nor tooltips may reveal the password.
    for (int i = 0; i < list->count(); ++i) {
        QVERIFY(!list->item(i)->text().contains(u"Geheim"_s));
        QVERIFY(!list->item(i)->toolTip().contains(u"Geheim"_s));
    }
    for (QAction *action : form->contactMenu()->actions())
        QVERIFY2(!action->text().contains(u"Geheim"_s), qPrintable(action->text()));

    // A drag of the masked entry carries the password itself.
    const QModelIndex masked = list->model()->index(2, 0);
    // mimeData() hands ownership of the new object to the caller, so unique_ptr frees it.
    std::unique_ptr<QMimeData> mime(list->model()->mimeData({ masked }));
    QVERIFY(mime);
    QCOMPARE(QString::fromUtf8(mime->data(TFillBrowserForm::contactTextMimeType())), password);

    // So does the menu entry.
    bool answered = false;
    // Index 2 of the offered list is the password entry; the inserted value must be the real
    // password, not the mask.
    form->insertContactText(2, centreOf(*form, u"firma1"_s), [&](bool) { answered = true; });
    QTRY_VERIFY(answered);
    QCOMPARE(eval(*form, u"document.getElementById('firma1').value"_s).toString(), password);
}

QTEST_MAIN(TestFillBrowser)
#include "tst_fillbrowser.moc"

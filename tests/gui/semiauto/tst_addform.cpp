/*
 * Drives the dialog for recording a semi-automatic engine template against a local HTTP server
 * that serves a two-field entry form. The address and name go in, a browser form loads the page,
 * dragged labels become field rules, and saving writes a file under OwnProjects. initTestCase
 * starts the server once; init builds fresh paths, settings, log, browser and dialog in a
 * temporary folder, and cleanup destroys them in reverse order. The tip and browser steps run
 * through lambdas set with setTipsRunner and setBrowserRunner, and message boxes take answers
 * queued with MessageBox::setNextAnswers while their texts are recorded.
 */
#include "core/app/activitylog.h"
#include "core/app/programsettings.h"
#include "core/semiauto/exchangefiles.h"
#include "core/text/linefile.h"
#include "gui/app/messagebox.h"
#include "gui/semiauto/addform.h"
#include "gui/semiauto/browserwait.h"
#include "gui/semiauto/fillbrowserform.h"
#include "testhttpserver.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A directory's entry form; one field is itself named like a field label.
const char kEntryForm[] = R"HTML(<!DOCTYPE html><html><head><meta charset="utf-8">
<style>input { position: absolute; left: 20px; width: 200px; height: 24px; }</style></head><body>
<form><input type="text" name="PLZ" id="plz" style="top:10px">
<input type="text" name="kontakt[mail]" id="mail" style="top:50px"></form>
</body></html>)HTML";

} // namespace

class TestAddForm final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void recordSaveListAndDelete();
    void refusedAddresses_data();
    void refusedAddresses();
    void refusedNames_data();
    void refusedNames();
    void noToOverwriteKeepsFileAndWindow();
    void failedWriteIsTold();

private:
    QVariant eval(TFillBrowserForm &form, const QString &script);
    QPoint centreOf(TFillBrowserForm &form, const QString &id);
    void fillInputs(const QString &name, const QStringList &rules);

    // Shared by all tests; started once in initTestCase, it serves kEntryForm at /eintragen.
    TestHttpServer m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    DataPaths m_paths;
    std::unique_ptr<ProgramSettings> m_settings;
    std::unique_ptr<ActivityLog> m_log;
    std::unique_ptr<TFillBrowserForm> m_browser;
    // The dialog takes the browser, settings and log as raw pointers, so cleanup destroys it
    // before them.
    std::unique_ptr<TAddForm> m_form;
};

void TestAddForm::initTestCase()
{
    MessageBox::setSuppressPlainBoxes(true);
    m_server.server().Get("/eintragen", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(kEntryForm, "text/html; charset=utf-8");
    });
    QVERIFY(m_server.start());
}

void TestAddForm::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_paths = DataPaths::forRoot(m_dir->path());
    QDir().mkpath(m_paths.tempFolder);
    m_settings = std::make_unique<ProgramSettings>(m_paths.documentsFolder);
    // Logging is switched on both in the settings and in the log itself, so the add and delete
    // entries land in qv.log.
    m_settings->setLogFile(true);
    m_log = std::make_unique<ActivityLog>(m_paths.program(u"qv.log"_s));
    m_log->setActive(true);
    m_browser = std::make_unique<TFillBrowserForm>(
        m_paths, ProgramSettings::defaultFillBrowserUserAgent(), QUrl(u"about:blank"_s));
    m_form = std::make_unique<TAddForm>(m_paths, m_browser.get(), m_settings.get(), m_log.get());
    m_form->reset();
    MessageBox::clearShown();
}

void TestAddForm::cleanup()
{
    m_form.reset();
    m_browser.reset();
    m_log.reset();
    m_settings.reset();
    m_dir.reset();
}

QVariant TestAddForm::eval(TFillBrowserForm &form, const QString &script)
{
    // Runs the script in the page and blocks in BrowserWait::result until the callback hands over
    // the value; with no value the result is an invalid QVariant, which callers read as false or
    // as an empty list.
    const auto value = BrowserWait::result<QVariant>(
        [&](std::function<void(QVariant)> done) { form.browser()->runScript(script, done); });
    return value.value_or(QVariant());
}

QPoint TestAddForm::centreOf(TFillBrowserForm &form, const QString &id)
{
    // The script returns the element's centre in viewport coordinates as two numbers; for the plz
    // input, left 20 and width 200 put it near x 120, and top 10 with height 24 near y 22, padding
    // and border aside.
    const QVariantList r = eval(form,
        u"(function(){ const b = document.getElementById('"_s + id
            + u"').getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2]; })()"_s)
                               .toList();
    // Anything other than two numbers, such as from an unknown id, gives QPoint(), the point 0,0.
    return r.size() == 2 ? QPoint(int(r.at(0).toDouble()), int(r.at(1).toDouble())) : QPoint();
}

void TestAddForm::fillInputs(const QString &name, const QStringList &rules)
{
    m_form->nameEdit()->setText(name);
    m_form->addressEdit()->setText(m_server.url(u"/eintragen"_s));
    m_form->setRules(rules);
}

void TestAddForm::recordSaveListAndDelete()
{
    QCOMPARE(m_form->engineList()->currentText(), u"Keine Suchmaschine angelegt!"_s);
    QVERIFY(!m_form->deleteButton()->isEnabled());
    QVERIFY(!m_form->recordButton()->isEnabled());
    QVERIFY(!m_form->saveButton()->isEnabled());

    QApplication::clipboard()->setText(u"  "_s + m_server.url(u"/eintragen"_s) + u" "_s);
    m_form->clipboardButton()->click();
    QCOMPARE(m_form->addressEdit()->text(), m_server.url(u"/eintragen"_s));
    m_form->nameEdit()->setText(u"Mein Katalog / Süd"_s);
    QVERIFY(m_form->recordButton()->isEnabled());
    QVERIFY(!m_form->saveButton()->isEnabled()); // no rule yet

    int tipsShown = 0;
    // Returning true here is followed by NoTip2.ini existing and, further down, by no second call.
    m_form->setTipsRunner([&tipsShown] {
        ++tipsShown;
        return true;
    });
    QStringList exchangeUrl;
    QStringList dragTexts;
    // Stands in for the browser session: it reads the URL and drag-text exchange files while
    // recording is under way, then drops two labels on the served form.
    m_form->setBrowserRunner([&](TFillBrowserForm *browser) {
        exchangeUrl = readLineFile(ExchangeFiles(m_paths.tempFolder).urlPath());
        dragTexts = readLineFile(ExchangeFiles(m_paths.tempFolder).dragDropPath());
        QCOMPARE(browser->mode(), TFillBrowserForm::Mode::Template);
        browser->resize(1000, 700);
        browser->show();
        // Waits up to 20 seconds for the page to finish and for the plz input to exist; before
        // that no drop point can be found.
        QTRY_VERIFY_WITH_TIMEOUT(browser->browser()->isComplete()
                && eval(*browser, u"document.readyState === 'complete' && !!document.getElementById('plz')"_s).toBool(),
            20000);
        // The user drags "PLZ" onto the field named "PLZ" and "E-Mail Adresse" onto the other.
        for (const auto &[label, id] :
            { std::pair { u"PLZ"_s, u"plz"_s }, std::pair { u"E-Mail Adresse"_s, u"mail"_s } }) {
            // Each label is dropped at the centre of its input and must be accepted.
            const auto took = BrowserWait::result<bool>(
                [&](std::function<void(bool)> done) { browser->dropText(label, centreOf(*browser, id), done); });
            QVERIFY(took.value_or(false));
        }
        browser->hide();
    });
    m_form->recordButton()->click();
    QCOMPARE(tipsShown, 1);
    QVERIFY(QFile::exists(m_paths.program(u"NoTip2.ini"_s)));
    QCOMPARE(exchangeUrl, QStringList { m_server.url(u"/eintragen"_s) });
    QCOMPARE(dragTexts.size(), 16);
    // Each rule pairs the input's name with the label dropped on it, in the form 'name |label'.
    QCOMPARE(m_form->rules(), (QStringList { u"PLZ |PLZ"_s, u"kontakt[mail] |E-Mail Adresse"_s }));
    QVERIFY(!QFile::exists(ExchangeFiles(m_paths.tempFolder).formPath()));
    QVERIFY(m_form->saveButton()->isEnabled());

    QSignalSpy changed(m_form.get(), &TAddForm::enginesChanged);
    QSignalSpy saved(m_form.get(), &TAddForm::templateSaved);
    m_form->saveButton()->click();
    // As this expected name shows, spaces become underscores and the slash disappears, so 'Mein
    // Katalog / Süd' gives Mein_Katalog__Süd; the umlaut stays.
    const QString file = m_paths.program(u"OwnProjects/Mein_Katalog__Süd.ham"_s);
    bool ok = false;
    // Saved layout: [URL], the address, an empty line, [FELDER], then the rules with each label
    // stored in its KTQ form, for example PLZ as KTQPLZ.
    QCOMPARE(readLineFile(file, &ok),
        (QStringList { u"[URL]"_s,
            m_server.url(u"/eintragen"_s),
            QString(),
            u"[FELDER]"_s,
            u"PLZ |KTQPLZ"_s,
            u"kontakt[mail] |KTQMAIL"_s }));
    QVERIFY(ok);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(MessageBox::shownTexts().last(), u"Ihre eigene Suchmaschine/Webkatalog wurde abgespeichert!"_s);
    // The window starts again, listing the new engine under its file name.
    QVERIFY(m_form->nameEdit()->text().isEmpty());
    QVERIFY(m_form->rules().isEmpty());
    QCOMPARE(m_form->engineList()->currentText(), u"Mein_Katalog__Süd"_s);
    QVERIFY(m_form->deleteButton()->isEnabled());

    // The tips are not shown again once declined.
    fillInputs(u"Zweiter"_s, {});
    m_form->setBrowserRunner([](TFillBrowserForm *) {});
    m_form->recordButton()->click();
    QCOMPARE(tipsShown, 1);

    // deleteEngine asks before deleting and the queued Yes answers it; the removal then shows a
    // message, empties the list and is logged alongside the earlier add.
    MessageBox::setNextAnswers({ QMessageBox::Yes });
    QVERIFY(m_form->deleteEngine());
    QVERIFY(!QFile::exists(file));
    QCOMPARE(MessageBox::shownTexts().last(), u"Mein_Katalog__Süd wurde gelöscht!"_s);
    QCOMPARE(m_form->engineList()->currentText(), u"Keine Suchmaschine angelegt!"_s);
    const QString log = readLineFile(m_paths.program(u"qv.log"_s)).join(u'\n');
    QVERIFY(log.contains(u"Added Halfautomated Engine: Mein_Katalog__Süd"_s));
    QVERIFY(log.contains(u"Deleted Halfautomated Engine: Mein_Katalog__Süd"_s));
}

void TestAddForm::refusedAddresses_data()
{
    QTest::addColumn<QString>("address");
    // Refused: a javascript address even though it contains an http text, a scheme without a host,
    // and a host without a scheme.
    QTest::newRow("javascript") << u"javascript:alert('http://x.de')"_s;
    QTest::newRow("no host") << u"https://"_s;
    QTest::newRow("no scheme") << u"www.katalog.de"_s;
}

void TestAddForm::refusedAddresses()
{
    QFETCH(QString, address);
    bool opened = false;
    m_form->setTipsRunner([] { return false; });
    m_form->setBrowserRunner([&opened](TFillBrowserForm *) { opened = true; });
    m_form->addressEdit()->setText(address);
    // Neither runner may run: the address is refused first, with exactly one message and no URL
    // exchange file written.
    m_form->recordButton()->click();
    QVERIFY(!opened);
    QCOMPARE(MessageBox::shownTexts(), QStringList { u"Sie haben keine gültige URL eingegeben!"_s });
    QVERIFY(!QFile::exists(ExchangeFiles(m_paths.tempFolder).urlPath()));
}

void TestAddForm::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("slashes only") << u"/\\*|~"_s;
    QTest::newRow("leading dot") << u".hidden"_s;
}

void TestAddForm::refusedNames()
{
    QFETCH(QString, name);
    fillInputs(name, { u"a |Firma"_s });
    QVERIFY(!m_form->saveTemplate());
    QCOMPARE(MessageBox::shownTexts().size(), 1);
    // QDir::Hidden makes any file written with a leading dot count too, so the folder must be
    // truly empty.
    QVERIFY(QDir(m_paths.program(u"OwnProjects"_s)).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TestAddForm::noToOverwriteKeepsFileAndWindow()
{
    const QString file = m_paths.program(u"OwnProjects/Katalog.ham"_s);
    QVERIFY(QDir().mkpath(m_paths.program(u"OwnProjects"_s)));
    QVERIFY(writeLineFile(file, { u"[URL]"_s, u"http://alt.test/"_s }));
    // reset() runs after the file exists, so the dialog starts with it in place.
    m_form->reset();
    fillInputs(u"Katalog"_s, { u"a |Firma"_s });
    // Answering No to the overwrite question leaves the old file unchanged and keeps the name and
    // rules in the dialog for another try.
    MessageBox::setNextAnswers({ QMessageBox::No });
    QVERIFY(!m_form->saveTemplate());
    QCOMPARE(readLineFile(file), (QStringList { u"[URL]"_s, u"http://alt.test/"_s }));
    QCOMPARE(m_form->nameEdit()->text(), u"Katalog"_s);
    QCOMPARE(m_form->rules(), QStringList { u"a |Firma"_s });

    MessageBox::setNextAnswers({ QMessageBox::Yes });
    QVERIFY(m_form->saveTemplate());
    QCOMPARE(readLineFile(file).last(), u"a |KTQFIRMA"_s);
}

void TestAddForm::failedWriteIsTold()
{
    // A file where the folder should be.
    QFile blocker(m_paths.program(u"OwnProjects"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    fillInputs(u"Katalog"_s, { u"a |Firma"_s });
    QSignalSpy changed(m_form.get(), &TAddForm::enginesChanged);
    // The write fails on the blocking file: saveTemplate returns false, the message starts with
    // the not-saved text, no enginesChanged is sent and the name stays.
    QVERIFY(!m_form->saveTemplate());
    QVERIFY(MessageBox::shownTexts().last().startsWith(
        u"Ihre eigene Suchmaschine/Webkatalog wurde nicht abgespeichert!"_s));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(m_form->nameEdit()->text(), u"Katalog"_s);
}

QTEST_MAIN(TestAddForm)
#include "tst_addform.moc"

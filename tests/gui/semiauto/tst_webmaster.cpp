/*
 * Drives the webmaster-tools feature end to end. makeWorld builds a throwaway data tree with
 * settings and submission records, a main form, a current project and a WebmasterController.
 * Addresses the program would open in the system browser go to UrlCatcher, which is registered as
 * the http and https handler for the whole run. Message boxes are suppressed and answered from a
 * queue each test fills, and init empties both the catcher and the shown texts before each test.
 * The tests cover the grid, the submission loop and its questions, the link buttons, the PDF
 * report, account storage and the sign-in form's host check.
 */
#include "core/app/activitylog.h"
#include "core/app/connectioncheck.h"
#include "core/app/programsettings.h"
#include "core/projects/currentproject.h"
#include "core/semiauto/webmastertools.h"
#include "core/submission/recordset.h"
#include "core/text/linefile.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/semiauto/browserwait.h"
#include "gui/semiauto/gridreportexport.h"
#include "gui/semiauto/webmasterbrowserform.h"
#include "gui/semiauto/webmastercontroller.h"
#include "gui/semiauto/webmasterpage.h"
#include "gui/widgets/checkgridview.h"
#include "gui/widgets/webbrowser.h"
#include "testhttpserver.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Fixed day returned by the controller's clock, so stamped dates and their display can be compared
// exactly.
const QDate kToday(2026, 12, 13);

// Three controls named Email, Passwd and signIn, matching the credential names and the submit name
// passed to the browser form.
const char kSignInPage[] = R"HTML(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<form action="/danke"><input type="text" name="Email"><input type="password" name="Passwd">
<input type="submit" name="signIn" value="Anmelden"></form></body></html>)HTML";

} // namespace

/// Catches what the program hands to the system browser.
class UrlCatcher final : public QObject
{
    Q_OBJECT

public:
    // Addresses in the order the program opened them.
    QList<QUrl> urls;
    // Q_INVOKABLE so QDesktopServices can call it by name through the meta-object system.
    Q_INVOKABLE void handle(const QUrl &url) { urls.append(url); }
};

class TestWebmaster final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void gridFollowsProjectPages();
    void submitTwoPagesInSystemBrowser();
    void cancelAsksAndStops();
    void linksAndMobileTest();
    void reportOfThreeRows();
    void reportCancelledOrFailed();
    void oldClearPasswordTakenOver();
    void browserFillsOnlyOverHttpsOnTheHost_data();
    void browserFillsOnlyOverHttpsOnTheHost();
    void browserListsElementsButFillsNothingOverHttp();

private:
    // Members are destroyed in reverse order. The controller, which was given pointers to form,
    // project and records, goes first, and dir goes last, so the files stay until everything using
    // them is gone.
    struct World
    {
        QTemporaryDir dir;
        DataPaths paths;
        std::unique_ptr<TMainForm> form;
        CurrentProject project;
        RecordSet records;
        std::unique_ptr<WebmasterController> controller;
        // Absolute path with a trailing slash, so file names can be appended directly.
        QString projectFolder;
    };
    std::unique_ptr<World> makeWorld(const QStringList &pages);

    TestHttpServer m_server;
    // Registered for http and https in initTestCase and unregistered in cleanupTestCase.
    UrlCatcher m_catcher;
};

void TestWebmaster::initTestCase()
{
    // Plain boxes are not shown, so nothing blocks; questions take their answers from
    // MessageBox::setNextAnswers.
    MessageBox::setSuppressPlainBoxes(true);
    m_server.server().Get("/signin", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(kSignInPage, "text/html; charset=utf-8");
    });
    QVERIFY(m_server.start());
    for (const QString &scheme : { u"http"_s, u"https"_s })
        QDesktopServices::setUrlHandler(scheme, &m_catcher, "handle");
}

void TestWebmaster::cleanupTestCase()
{
    for (const QString &scheme : { u"http"_s, u"https"_s })
        QDesktopServices::unsetUrlHandler(scheme);
}

void TestWebmaster::init()
{
    m_catcher.urls.clear();
    // Tests read shownTexts().first() and last(), so texts left over from an earlier test would
    // give false matches.
    MessageBox::clearShown();
}

std::unique_ptr<TestWebmaster::World> TestWebmaster::makeWorld(const QStringList &pages)
{
    auto w = std::make_unique<World>();
    w->paths = DataPaths::forRoot(w->dir.path());
    writeFileAtomically(w->paths.program(u"NoTip.ini"_s), QByteArray());
    // %URL% and %SITE% are placeholders the controller fills with percent-encoded values, as
    // submitTwoPagesInSystemBrowser and linksAndMobileTest check.
    writeLineFile(w->paths.program(u"webmastertools.ini"_s),
        { u"[SETTINGS]"_s,
            u"SignInHost=konto.test"_s,
            u"StartPage=https://konsole.test/start"_s,
            u"SignUpPage=https://konsole.test/neu"_s,
            u"PageSpeedPage=https://tempo.test/"_s,
            u"MobileTest=https://tempo.test/report?url=%URL%&form_factor=mobile"_s,
            u"Inspection=https://konsole.test/inspect?resource_id=%SITE%&id=%URL%"_s });
    w->projectFolder = w->paths.projectsFolder() + u"Project_0001/"_s;
    QDir().mkpath(w->projectFolder);
    QStringList recordLines;
    for (const QString &page : pages)
        recordLines.append(u"00.00.00 | "_s + page + u" | FALSE"_s);
    writeLineFile(w->projectFolder + u"General.ser"_s, recordLines);
    // The same lines go into General.ser and X.ser, X being the engine selected just below.
    writeLineFile(w->projectFolder + u"X.ser"_s, recordLines);
    w->records.setProjectFolder(w->projectFolder);
    w->records.setCurrentEngine(u"X"_s);
    w->records.LoadSubmissionRecords();

    Project project;
    // Umlauts and an ampersand in the name check that the report's log line keeps them intact.
    project.name = u"Bäckerei Groß & Söhne"_s;
    w->project.open(u"Project_0001"_s, project);

    w->form = std::make_unique<TMainForm>(w->paths);
    w->form->setTerminator([] {});
    w->form->setDriveCheck([](const QString &) { return false; });
    w->form->connectionCheck()->setIgnoreUntilExit(true);
    // Logging is switched on so tests can read qv.log from the program folder.
    w->form->settings()->setLogFile(true);
    w->form->activityLog()->setActive(true);
    w->form->setCurrentProject(u"Project_0001"_s, project.name);
    w->form->setWorkPagesVisible(true);
    // The process id is appended to the last argument, so two test runs at the same time pass
    // different values.
    w->controller = std::make_unique<WebmasterController>(w->form.get(),
        &w->project,
        &w->records,
        u"QuorbitTest-"_s + QString::number(QCoreApplication::applicationPid()));
    w->controller->setClock([] { return kToday; });
    w->controller->install();
    return w;
}

void TestWebmaster::gridFollowsProjectPages()
{
    auto w = makeWorld({ u"http://www.a.de/"_s, u"http://www.b.de/x,y"_s });
    QVERIFY(w->form->command(CommandId::WebmasterStart)->isEnabled());
    QVERIFY(w->form->command(CommandId::WebmasterPdfReport)->isEnabled());
    w->controller->preparePage();
    // The grid is examined only once the controller's keyring work has finished.
    QTRY_VERIFY(!w->controller->isKeyringBusy());
    WebmasterPage *page = w->controller->page();
    QCOMPARE(page->model()->rowCount(), 2);
    // Column 1 holds the page address and column 2 the date.
    QCOMPARE(page->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), u"Seiten-URL:"_s);
    QCOMPARE(page->model()->index(1, 1).data().toString(), u"http://www.b.de/x,y"_s);
    // A click on the address ticks the row and saves.
    QTest::mouseClick(
        page->grid()->viewport(), Qt::LeftButton, {}, page->grid()->visualRect(page->model()->index(1, 1)).center());
    QVERIFY(w->controller->grid()->rows().at(1).checked);
    // Row 1 gets a date before the project changes, to show that a page which stays keeps its
    // date.
    w->controller->grid()->setDate(1, QDate(2026, 11, 2));
    w->form->command(CommandId::WebmasterSelectNone)->trigger();
    QVERIFY(page->selectedRows().isEmpty());

    // The project loses a page and gains two.
    for (const QString &file : { u"General.ser"_s, u"X.ser"_s }) {
        // Page a is dropped and b stays at the top, while c carries quotes and a comma that the
        // grid file must store and parse back.
        writeLineFile(w->projectFolder + file,
            { u"00.00.00 | http://www.b.de/x,y | FALSE"_s,
                u"00.00.00 | http://www.c.de/\"a\",b | FALSE"_s,
                u"00.00.00 | http://www.d.de/ | FALSE"_s });
    }
    w->records.LoadSubmissionRecords();
    w->controller->preparePage();
    const QList<WebmasterRow> expected { { false, u"http://www.b.de/x,y"_s, QDate(2026, 11, 2) },
        { false, u"http://www.c.de/\"a\",b"_s, QDate() },
        { false, u"http://www.d.de/"_s, QDate() } };
    // Rows follow the new record order: b keeps its date, and neither c nor d has one.
    QCOMPARE(w->controller->grid()->rows(), expected);
    QFile file(w->controller->grid()->dataPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<WebmasterRow> onDisk;
    // The saved grid file parses back to the same rows, so quoting survives the round trip.
    QVERIFY(parseWebmasterGridFile(file.readAll(), &onDisk));
    QCOMPARE(onDisk, expected);
    QVERIFY(MessageBox::shownTexts().isEmpty());
}

void TestWebmaster::submitTwoPagesInSystemBrowser()
{
    // A non-ASCII host, spaces, an ampersand, commas, a semicolon and a query exercise the
    // encoding of both placeholders.
    auto w = makeWorld({ u"http://www.bäcker.de/brot & butter"_s, u"https://x.de/a,b;c?d=1&e=2"_s, u"http://z.de/"_s });
    w->controller->preparePage();
    w->controller->selectAll(true);
    WebmasterGrid *grid = w->controller->grid();
    grid->setChecked(grid->lastRowOf(u"http://z.de/"_s), false);
    // One Yes per checked page answers whether that sign-in succeeded. z is unchecked, so only two
    // pages are asked about.
    MessageBox::setNextAnswers({ QMessageBox::Yes, QMessageBox::Yes });
    w->form->command(CommandId::WebmasterStart)->trigger();

    QCOMPARE(m_catcher.urls.size(), 2);
    // %SITE% gets the page's scheme and host with a root path, the host in ACE form. %URL% gets
    // the whole address, with its UTF-8 bytes and reserved characters percent-encoded.
    QCOMPARE(QString::fromLatin1(m_catcher.urls.at(0).toEncoded()),
        u"https://konsole.test/inspect?resource_id=http%3A%2F%2Fwww.xn--bcker-gra.de%2F"
        "&id=http%3A%2F%2Fwww.b%C3%A4cker.de%2Fbrot%20%26%20butter"_s);
    QCOMPARE(QString::fromLatin1(m_catcher.urls.at(1).toEncoded()),
        u"https://konsole.test/inspect?resource_id=https%3A%2F%2Fx.de%2F&id=https%3A%2F%2Fx.de%2Fa%2Cb%3Bc%3Fd%3D1%26e%3D2"_s);
    // The question for the first page offers Cancel; the one for the second and final page does
    // not.
    const QList<QMessageBox::StandardButtons> buttons = MessageBox::questionButtons();
    QCOMPARE(buttons.size(), 2);
    QVERIFY(buttons.at(0) & QMessageBox::Cancel);
    QVERIFY(!(buttons.at(1) & QMessageBox::Cancel));
    QCOMPARE(MessageBox::shownTexts().first(),
        u"War Ihre Anmeldung der Seite http://www.bäcker.de/brot & butter erfolgreich?"_s);

    const int bakery = grid->lastRowOf(u"http://www.bäcker.de/brot & butter"_s);
    // A Yes stamps kToday on the row, while the unchecked z row keeps no date.
    QCOMPARE(grid->rows().at(bakery).date, kToday);
    QCOMPARE(grid->rows().at(grid->lastRowOf(u"https://x.de/a,b;c?d=1&e=2"_s)).date, kToday);
    QVERIFY(!grid->rows().at(grid->lastRowOf(u"http://z.de/"_s)).date.isValid());
    // Column 2 shows the date as day.month.year, with two-digit day and month.
    QCOMPARE(w->controller->page()->model()->index(bakery, 2).data().toString(), u"13.12.2026"_s);
    // A fresh grid reading the same folder sees the stamped date, so it was written to disk.
    WebmasterGrid reread;
    reread.setProjectFolder(w->projectFolder);
    reread.fill({ u"https://x.de/a,b;c?d=1&e=2"_s });
    QCOMPARE(reread.rows().at(0).date, kToday);
    const QString log = readLineFile(w->paths.program(u"qv.log"_s)).join(u'\n');
    QVERIFY(log.contains(u"Manual Submission from Search Console to https://x.de/a,b;c?d=1&e=2"_s));
    QVERIFY(log.contains(u"Google Webmastertools Submission:"_s));
}

void TestWebmaster::cancelAsksAndStops()
{
    auto w = makeWorld({ u"http://a.de/"_s, u"http://b.de/"_s, u"http://c.de/"_s });
    w->controller->preparePage();
    w->controller->selectAll(true);
    // Cancel, "really?" no: go on; cancel, "really?" yes: stop before the third page.
    MessageBox::setNextAnswers({ QMessageBox::Cancel, QMessageBox::No, QMessageBox::Cancel, QMessageBox::Yes });
    w->controller->start(-1);
    // Only a and b were opened; stopping after the second page's question keeps c from being
    // opened.
    QCOMPARE(m_catcher.urls.size(), 2);
    // All four queued answers were used, so each question came exactly as planned.
    QCOMPARE(MessageBox::pendingAnswers(), 0);
    // No success question was answered with Yes, so no row is dated.
    for (const WebmasterRow &row : w->controller->grid()->rows())
        QVERIFY(!row.date.isValid());
}

void TestWebmaster::linksAndMobileTest()
{
    // An empty project still serves the plain link buttons, which open the configured pages in
    // click order.
    auto w = makeWorld({});
    w->controller->preparePage();
    WebmasterPage *page = w->controller->page();
    page->linkButton(WebmasterPage::Link::PageSpeed)->click();
    page->linkButton(WebmasterPage::Link::SignUp)->click();
    page->linkButton(WebmasterPage::Link::ManualLogin)->click();
    QCOMPARE(m_catcher.urls,
        (QList<QUrl> { QUrl(u"https://tempo.test/"_s),
            QUrl(u"https://konsole.test/neu"_s),
            QUrl(u"https://konsole.test/start"_s) }));
    page->linkButton(WebmasterPage::Link::MobileTest)->click();
    // With no rows, the mobile test reports this with a message.
    QCOMPARE(MessageBox::shownTexts().last(), u"Kein zu überprüfende Seite in Liste vorhanden!"_s);

    auto v = makeWorld({ u"https://www.groß.de/a b"_s });
    v->controller->preparePage();
    m_catcher.urls.clear();
    v->controller->page()->linkButton(WebmasterPage::Link::MobileTest)->click();
    // One row exists, but none is selected yet.
    QCOMPARE(MessageBox::shownTexts().last(), u"Bitte zuerst einen Datensatz selektieren!"_s);
    v->controller->selectAll(true);
    v->controller->page()->linkButton(WebmasterPage::Link::MobileTest)->click();
    QCOMPARE(m_catcher.urls.size(), 1);
    // %URL% is filled with the percent-encoded address: ß becomes its UTF-8 bytes and the space
    // becomes %20.
    QCOMPARE(QString::fromLatin1(m_catcher.urls.first().toEncoded()),
        u"https://tempo.test/report?url=https%3A%2F%2Fwww.gro%C3%9F.de%2Fa%20b&form_factor=mobile"_s);

    // Without a user name the account test offers the sign-up page.
    m_catcher.urls.clear();
    // makeWorld writes no account, so there is no user name.
    v->form->command(CommandId::WebmasterTestAccount)->trigger();
    QCOMPARE(m_catcher.urls, QList<QUrl> { QUrl(u"https://konsole.test/neu"_s) });
}

void TestWebmaster::reportOfThreeRows()
{
    auto w = makeWorld({ u"http://www.a.de/"_s, u"http://www.b.de/?x=<b>&y"_s, u"http://www.c.de/TrueColor,False"_s });
    w->controller->preparePage();
    // Row 1 is ticked and row 0 is dated, so the report shows one of each plus an untouched row.
    w->controller->grid()->setChecked(1, true);
    w->controller->grid()->setDate(0, QDate(2026, 10, 1));
    QString html;
    QString proposed;
    const QString target = w->dir.path() + u"/bericht.pdf"_s;
    GridReportExport *exporter = w->controller->reportExport();
    // The chooser runs while the intermediate HTML file still exists, so the stub reads it here,
    // keeps the proposed name and returns the target path.
    exporter->setChooser([&](const QString &, const QString &suggested) {
        proposed = suggested;
        QFile file(exporter->htmlPath());
        if (file.open(QIODevice::ReadOnly))
            html = QString::fromLatin1(file.readAll());
        return target;
    });
    w->form->command(CommandId::WebmasterPdfReport)->trigger();
    QVERIFY(proposed.startsWith(u"Google Anmeldungsreport"_s));
    // Checked fragments: the row numbers, the text for an undated row, the c address verbatim, the
    // b address HTML-escaped, and row 0's date.
    for (const QString &part : { u">1</td>"_s,
             u">2</td>"_s,
             u">3</td>"_s,
             u"nicht angemeldet"_s,
             u">http://www.c.de/TrueColor,False</td>"_s,
             u"http://www.b.de/?x=&lt;b&gt;&amp;y"_s,
             u"01.10.2026"_s })
        QVERIFY2(html.contains(part), qPrintable(part));
    QFile pdf(target);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5).startsWith("%PDF"));
    // The intermediate HTML file is removed once the PDF exists.
    QVERIFY(!QFile::exists(exporter->htmlPath()));
    QCOMPARE(MessageBox::shownTexts().last(), u"PDF Datei wurde erzeugt!"_s);
    QVERIFY(readLineFile(w->paths.program(u"qv.log"_s))
                .join(u'\n')
                .contains(u"Generated Google Webmastertools Submission Report for Bäckerei Groß & Söhne"_s));
}

void TestWebmaster::reportCancelledOrFailed()
{
    auto w = makeWorld({ u"http://www.a.de/"_s });
    w->controller->preparePage();
    GridReportExport *exporter = w->controller->reportExport();
    const QString target = w->dir.path() + u"/alt.pdf"_s;
    // An empty path from the chooser cancels: no PDF, no leftover HTML file and no log entry.
    exporter->setChooser([](const QString &, const QString &) { return QString(); });
    QVERIFY(!w->controller->exportReport());
    QVERIFY(!QFile::exists(target));
    QVERIFY(!QFile::exists(exporter->htmlPath()));
    QVERIFY(!readLineFile(w->paths.program(u"qv.log"_s)).join(u'\n').contains(u"Generated"_s));

    QVERIFY(writeFileAtomically(target, "ALT"));
    // An existing target plus a converter that fails: the old file must keep its content.
    exporter->setChooser([&target](const QString &, const QString &) { return target; });
    exporter->setConverter([](const QString &, const QString &) { return false; });
    // One Yes is queued for a question the export may ask before the conversion fails.
    MessageBox::setNextAnswers({ QMessageBox::Yes });
    QVERIFY(!w->controller->exportReport());
    QFile old(target);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("ALT"));
    QCOMPARE(MessageBox::shownTexts().last(), u"PDF Datei konnte nicht erzeugt werden!"_s);
    QVERIFY(!readLineFile(w->paths.program(u"qv.log"_s)).join(u'\n').contains(u"Generated"_s));
}

void TestWebmaster::oldClearPasswordTakenOver()
{
    auto w = makeWorld({ u"http://www.a.de/"_s });
    // An account file in the old layout, with the password in clear text under [gwt].
    QVERIFY(writeLineFile(WebmasterAccount::filePath(w->projectFolder),
        { u"[gwt]"_s, u"username=jörg@example.de"_s, u"pwd=alt&geheim"_s }));
    w->controller->preparePage();
    // Taking over the password runs through the keyring, which may take a while.
    QTRY_VERIFY_WITH_TIMEOUT(!w->controller->isKeyringBusy(), 30000);
    WebmasterPage *page = w->controller->page();
    QCOMPARE(page->userEdit()->text(), u"jörg@example.de"_s);
    QCOMPARE(page->passwordEdit()->text(), u"alt&geheim"_s);
    const QString file = readLineFile(WebmasterAccount::filePath(w->projectFolder)).join(u'\n');
    // Moved into the keyring when there is one; kept where it was when there is none.
    QCOMPARE(file.contains(u"alt&geheim"_s), w->controller->passwordSessionOnly());

    // A password typed in the program never goes into the file.
    page->passwordEdit()->setText(u"neu&geheim"_s);
    // Saving also runs through the keyring, so the file is read only once that work is idle.
    w->controller->saveAccount();
    QTRY_VERIFY_WITH_TIMEOUT(!w->controller->isKeyringBusy(), 30000);
    QVERIFY(!readLineFile(WebmasterAccount::filePath(w->projectFolder)).join(u'\n').contains(u"neu&geheim"_s));
}

void TestWebmaster::browserFillsOnlyOverHttpsOnTheHost_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("fills");
    // Host comparison ignores case.
    QTest::newRow("https on the host") << u"https://KONTO.test/signin"_s << true;
    QTest::newRow("http on the host") << u"http://konto.test/signin"_s << false;
    // A host that merely begins with konto.test is rejected, as are a subdomain and plain http.
    QTest::newRow("https elsewhere") << u"https://konto.test.evil.test/"_s << false;
    QTest::newRow("subdomain") << u"https://x.konto.test/"_s << false;
}

void TestWebmaster::browserFillsOnlyOverHttpsOnTheHost()
{
    QFETCH(QString, address);
    QFETCH(bool, fills);
    TWebmasterBrowserForm form;
    // mayFill is judged on the address alone; nothing beyond about:blank is loaded.
    form.setup(QUrl(u"about:blank"_s), {}, u"signIn"_s, u"konto.test"_s);
    QCOMPARE(form.mayFill(QUrl(address)), fills);
}

void TestWebmaster::browserListsElementsButFillsNothingOverHttp()
{
    TWebmasterBrowserForm form;
    // The loopback server is on the allowed host but serves plain http, so the page loads while
    // filling must stay off.
    form.setup(QUrl(m_server.url(u"/signin"_s)),
        { { u"Email"_s, u"jörg@example.de"_s }, { u"Passwd"_s, u"geheim"_s } },
        u"signIn"_s,
        u"127.0.0.1"_s);
    QSignalSpy served(&form, &TWebmasterBrowserForm::pageServed);
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(served.size() >= 1, 20000);
    // The second pageServed argument is false for this http page.
    QCOMPARE(served.first().at(1).toBool(), false);
    QCOMPARE(form.elementList()->count(), 3);
    // The element list names the page's three controls in document order, Email first.
    QCOMPARE(form.elementList()->item(0)->text(), u"Email"_s);
    QCOMPARE(form.statusLabel()->text(), u"Successfully loaded"_s);
    // The submit button was not clicked.
    QVERIFY(!form.clicked());
    const auto value = BrowserWait::result<QVariant>([&](std::function<void(QVariant)> done) {
        form.browser()->runScript(u"document.getElementsByName('Passwd')[0].value"_s, done);
    });
    // Passwd stays empty; value_or also turns a missing result into an empty string.
    QCOMPARE(value.value_or(QVariant()).toString(), QString());
    form.reject();
}

QTEST_MAIN(TestWebmaster)
#include "tst_webmaster.moc"

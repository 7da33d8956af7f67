/*
 * GUI tests for adding pages to a project through the main window, with every network call kept on
 * 127.0.0.1. Each test builds a Fixture: a temporary data root, one engine template, an open
 * project, and the projects, engines and spider controllers installed on the window.
 * openAddUrlWindow queues the test's work on a zero timer and only then triggers the command,
 * because the trigger does not return while the add window is open. Shop answers every path with
 * the same head, and only its start page carries links. Results are read from the records model,
 * the page grid and the project's General.ser on disk.
 */
#include "core/app/connectioncheck.h"
#include "core/collection/crawlcoordinator.h"
#include "core/collection/pagecollection.h"
#include "core/projects/currentproject.h"
#include "core/spider/urlutil.h"
#include "core/submission/recordset.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/engines/enginescontroller.h"
#include "gui/projects/contactpage.h"
#include "gui/projects/projectcontroller.h"
#include "gui/spider/addurlform.h"
#include "gui/spider/spidercontroller.h"
#include "gui/widgets/checkgridview.h"
#include "gui/widgets/listeform.h"
#include "gui/widgets/pagelistwidget.h"
#include "gui/widgets/recordsetmodel.h"
#include "testhttpserver.h"

#include "testfiles.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A shop of 30 pages on 127.0.0.1 whose start page carries contact meta data.
class Shop
{
public:
    // Registers one handler for every path (".*"), so any article link the crawler follows gets a
    // page.
    Shop()
    {
        m_server.server().Get(".*", [](const httplib::Request &request, httplib::Response &response) {
            // The head uses the entities &amp;, &eacute; and &ouml;; contactDataIsReadFromAPage
            // checks which of them the editors decode: the title keeps &eacute;, and "K&ouml;ln"
            // arrives as "Köln".
            QByteArray html = "<html><head><title>Laden &amp; Caf&eacute;</title>"
                              "<meta name=\"description\" content=\"Kaffee &amp; Kuchen in K&ouml;ln\">"
                              "<meta name=\"keywords\" lang=\"de\" content=\"kaffee, kuchen\"></head><body>";
            // Only the start page has links: one PDF and 30 articles. With a limit of 20, the 20
            // stored addresses include the start address itself, and the PDF is never stored.
            if (request.path == "/") {
                html += "<a href=\"/katalog.pdf\">k</a>";
                for (int i = 1; i <= 30; ++i)
                    html += "<a href=\"/artikel" + QByteArray::number(i) + ".html\">a</a>\n";
            }
            html += "</body></html>";
            response.set_content(html.toStdString(), "text/html");
        });
    }
    // Returns false when the server cannot listen; each test checks this before building a
    // fixture.
    bool start() { return m_server.start(); }
    // An empty path gives the server's base address, the crawl's start page.
    QString url(const QString &path = QString()) const { return m_server.url(path); }

private:
    TestHttpServer m_server;
};

// The main window on a fresh data root with one engine and one open project with an empty
// page list, and the projects, engines and spider binders installed.
struct Fixture
{
    // dir is declared before form, so the window is destroyed before the temporary data root is
    // removed.
    QTemporaryDir dir;
    DataPaths paths;
    std::unique_ptr<TMainForm> form;
    ProjectController *projects = nullptr;
    EnginesController *engines = nullptr;
    SpiderController *spider = nullptr;
    QString project;

    Fixture()
    {
        // Every program and project path below is resolved under the temporary directory.
        paths = DataPaths::forRoot(dir.path());
        writeFile(paths.program(u"NoTip.ini"_s), QByteArray());
        // The single engine template; its address contains the KTQURL placeholder the engine URL
        // uses for a page address.
        writeFile(paths.program(u"Projects/Templates/Alpha_DE.ini"_s),
            "[SETTINGS]\r\nBasicURL=http://127.0.0.1:9/add?url=KTQURL\r\n");
        // The project folder holds Project.ini, the general record file General.ser, and one .ser
        // file named after the engine template.
        project = paths.projectsFolder() + u"Project_0001/"_s;
        writeFile(project + u"Project.ini"_s, "[SETTINGS]\r\nTitel=Laden\r\n");
        writeFile(project + u"General.ser"_s, QByteArray());
        writeFile(project + u"Alpha_DE.ser"_s, QByteArray());

        form = std::make_unique<TMainForm>(paths);
        // setTerminator gets an empty function, so ending the program runs nothing in the test
        // process.
        form->setDriveCheck([](const QString &) { return false; });
        form->setTerminator([] {});
        form->connectionCheck()->setIgnoreUntilExit(true);
        // The projects controller is created with the form as its parent.
        projects = new ProjectController(form->workspace(), form.get());
        projects->install(form.get());
        engines = new EnginesController(form->workspace());
        engines->install(form.get());
        // install returns the spider controller, which the tests query for its windows,
        // coordinator and memo.
        spider = SpiderController::install(form->workspace(), form.get());
        form->resize(900, 700);
        form->show();
        // QVERIFY returns early from this constructor when it fails, and the test records the
        // failure.
        QVERIFY(projects->LoadProject(u"Project_0001"_s));
        // Opening says there is no Austrian engine among the templates.
        MessageBox::clearShown();
    }

    // The records model belongs to the engines controller; rowCount is the number of pages in the
    // list.
    RecordSet *records() const { return engines->records(); }
    QAction *command(const QString &caption) const { return form->command(caption); }
    // Reads General.ser from disk, so it shows what was saved, not only what is held in memory.
    QStringList storedAddresses() const
    {
        QStringList addresses;
        for (const RecordLine &line : readRecordFile(project + u"General.ser"_s))
            addresses << line.address;
        return addresses;
    }
    // Opens "Seite(n) hinzufügen" and lets `fill` work in the modal window.
    void openAddUrlWindow(const std::function<void(TAddURLForm *)> &fill)
    {
        // Queued before the trigger: the zero timer fires inside the open add window's event loop.
        // A failing QVERIFY here returns only from this lambda.
        QTimer::singleShot(0, form.get(), [this, fill] {
            TAddURLForm *window = spider->addUrlForm();
            QVERIFY(window->isVisible());
            fill(window);
        });
        QAction *add = command(u"Seite(n) hinzufügen"_s);
        // The command is disabled while a crawl runs, so a missing or disabled action fails here
        // before anything opens.
        QVERIFY(add && add->isEnabled());
        add->trigger();
    }
};

} // namespace

class TestSpiderGui final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Plain message boxes do not block the tests, and their texts can still be read through
    // MessageBox::shownTexts.
    void initTestCase() { MessageBox::setSuppressPlainBoxes(true); }
    // Runs before each test function, so each test sees only the messages shown during that test.
    void init() { MessageBox::clearShown(); }

    void pageWithSubpagesFillsThePageList()
    {
        Shop shop;
        QVERIFY(shop.start());
        Fixture f;
        QVERIFY(!f.command(u"&Stop"_s)->isEnabled());
        // The spy is attached before the crawl starts, so it catches the mayCloseChanged(false)
        // emitted when the crawl begins.
        QSignalSpy mayClose(f.form.get(), &TMainForm::mayCloseChanged);

        f.openAddUrlWindow([&shop](TAddURLForm *window) {
            window->addressEdit()->setText(shop.url());
            window->pagesEdit()->setText(u"20"_s);
            QTest::mouseClick(window->addWithSubpagesButton(), Qt::LeftButton);
        });
        // The add window is closed once the button is clicked; the crawl then runs on after
        // openAddUrlWindow returns.
        QVERIFY(!f.spider->addUrlForm()->isVisible());
        QVERIFY(!mayClose.isEmpty());
        QCOMPARE(mayClose.first().first().toBool(), false);
        QVERIFY(f.spider->spiderMemo()->isVisible());

        // QTRY polls while processing events, for at most 20 seconds, until the coordinator is
        // idle.
        QTRY_VERIFY_WITH_TIMEOUT(!f.spider->coordinator()->isBusy(), 20000);
        QCOMPARE(f.records()->rowCount(), 20);
        QCOMPARE(f.engines->pageList()->grid()->model()->rowCount(), 20);
        QCOMPARE(f.storedAddresses().size(), 20);
        // The catalogue link ends in .pdf and is never stored, although the start page links to
        // it.
        QVERIFY(!f.storedAddresses().join(u' ').contains(u"katalog.pdf"_s));
        QVERIFY(f.records()->indexOf(shop.url()) >= 0);
        QVERIFY(f.form->mayClose());
        QVERIFY(!f.command(u"&Stop"_s)->isEnabled());
        QVERIFY(f.command(u"Seite(n) hinzufügen"_s)->isEnabled());
        // After the crawl the memo holds the visited-URLs summary, and the status text ends in
        // "Done.".
        QVERIFY(f.spider->spiderMemo()->toPlainText().contains(u"         Besuchte URLs: "_s));
        QVERIFY(f.spider->coordinator()->statusText().endsWith(u"     Done."_s));
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    // None of the three addresses is accepted: the placeholder has no host, the second has no
    // scheme, and the third is only blanks.
    void invalidAddressKeepsTheWindowOpen_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("placeholder") << u"http://www."_s;
        QTest::newRow("without scheme") << u"www.laden.test"_s;
        QTest::newRow("blank") << u"  "_s;
    }
    void invalidAddressKeepsTheWindowOpen()
    {
        QFETCH(QString, address);
        Fixture f;
        // The test starts on the contact page; it checks that a refused address still leaves the
        // main window on the page list.
        f.form->switchToPage(TMainForm::PageKontaktdaten);
        bool stayedOpen = false;
        f.openAddUrlWindow([&](TAddURLForm *window) {
            window->addressEdit()->setText(address);
            QTest::mouseClick(window->addPageButton(), Qt::LeftButton);
            stayedOpen = window->isVisible();
            // The window is closed by reject, so the trigger in openAddUrlWindow can return.
            window->reject();
        });
        QVERIFY(stayedOpen);
        QCOMPARE(MessageBox::shownTexts(), QStringList { CrawlCoordinator::invalidAddressMessage() });
        QCOMPARE(f.form->currentPage(), int(TMainForm::PageSeiten));
        QCOMPARE(f.records()->rowCount(), 0);
    }

    // The page number is read in the window that holds it: a text that is no whole number
    // is refused there, before anything goes online.
    void pageLimitMustBeANumber_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::newRow("word") << u"zwanzig"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("trailing letters") << u"20x"_s;
    }
    void pageLimitMustBeANumber()
    {
        QFETCH(QString, limit);
        Fixture f;
        bool stayedOpen = false;
        bool limitFocused = false;
        f.openAddUrlWindow([&](TAddURLForm *window) {
            // The limit is refused before any connection is made, so this address is never
            // contacted.
            window->addressEdit()->setText(u"http://127.0.0.1:9/"_s);
            window->pagesEdit()->setText(limit);
            QTest::mouseClick(window->addWithSubpagesButton(), Qt::LeftButton);
            stayedOpen = window->isVisible();
            // Compares the selection with the full text, which checks that the limit field was
            // given back with its text selected.
            limitFocused = window->pagesEdit()->selectedText() == window->pagesEdit()->text();
            window->reject();
        });
        QVERIFY(stayedOpen);
        QVERIFY(limitFocused);
        QCOMPARE(MessageBox::shownTexts(), QStringList { TAddURLForm::pageLimitMessage() });
        // Neither the scanner nor the coordinator may have started, and the memo stays hidden.
        QVERIFY(!f.spider->httpScan1()->Working());
        QVERIFY(!f.spider->coordinator()->isBusy());
        QVERIFY(!f.spider->spiderMemo()->isVisible());
        QCOMPARE(f.records()->rowCount(), 0);
    }

    void pageLimitIsANumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::newRow("plain") << u"20"_s << 20;
        QTest::newRow("blanks around") << u" 7 "_s << 7;
        QTest::newRow("leading zero") << u"05"_s << 5;
    }
    void pageLimitIsANumber()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        // readPageLimit returns an empty optional for text that is not a whole number. Here " 7 "
        // gives 7 and "05" gives 5.
        QCOMPARE(TAddURLForm::readPageLimit(text), std::optional<int>(limit));
    }

    void umlautDomainIsConvertedOnAdding()
    {
        Fixture f;
        f.openAddUrlWindow([](TAddURLForm *window) {
            // The host contains "ä", so adding the address converts it to its IDN form.
            window->addressEdit()->setText(u"http://www.bäckerei.test"_s);
            QTest::mouseClick(window->addPageButton(), Qt::LeftButton);
        });
        QCOMPARE(MessageBox::shownTexts(),
            QStringList { u"Achtung die von Ihnen angegeben URL http://www.bäckerei.test enthält Sonderzeichen "
                          u"und wird nach der IDN-Richtlinie zu http://www.xn--bckerei-5wa.test umkonvertiert!"_s });
        // General.ser keeps the address as typed, while the collection's site address holds the
        // converted form.
        QCOMPARE(f.storedAddresses(), QStringList { u"http://www.bäckerei.test"_s });
        QCOMPARE(f.spider->pageCollection()->currentSiteAddress(), u"http://www.xn--bckerei-5wa.test"_s);
        // The next opening shows the converted address.
        f.openAddUrlWindow([](TAddURLForm *window) {
            QCOMPARE(window->addressEdit()->text(), u"http://www.xn--bckerei-5wa.test"_s);
            window->reject();
        });
    }

    void siteAddressStaysWithItsProject()
    {
        Fixture f;
        // A second project is written after the fixture is built, with its own URL line, so the
        // test can switch to it.
        writeFile(f.paths.projectsFolder() + u"Project_0002/Project.ini"_s,
            "[SETTINGS]\r\nTitel=Zweiter\r\nURL=http://zwei.test/\r\n");
        writeFile(f.paths.projectsFolder() + u"Project_0002/General.ser"_s, QByteArray());
        f.openAddUrlWindow([](TAddURLForm *window) {
            window->addressEdit()->setText(u"http://www.laden.test"_s);
            QTest::mouseClick(window->addPageButton(), Qt::LeftButton);
        });
        // Saving writes the site address into Project.ini as a URL line ending in CRLF.
        QVERIFY(f.projects->SaveProject());
        QFile ini(f.project + u"Project.ini"_s);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray stored = ini.readAll();
        QVERIFY2(stored.contains("URL=http://www.laden.test\r\n"), stored.constData());

        // Loading each project restores its own site address; the add window then shows the
        // address of the open project.
        QVERIFY(f.projects->LoadProject(u"Project_0002"_s));
        QCOMPARE(f.spider->pageCollection()->currentSiteAddress(), u"http://zwei.test/"_s);
        QVERIFY(f.projects->LoadProject(u"Project_0001"_s));
        QCOMPARE(f.spider->pageCollection()->currentSiteAddress(), u"http://www.laden.test"_s);
        f.openAddUrlWindow([](TAddURLForm *window) {
            QCOMPARE(window->addressEdit()->text(), u"http://www.laden.test"_s);
            window->reject();
        });
    }

    void listFromFileIsTakenOver()
    {
        Fixture f;
        const QString list = f.dir.path() + u"/liste.txt"_s;
        // The file has an empty line, a line of blanks, a byte 0xFC where "ü" belongs, and a
        // trailing blank. The expected list shows blank lines dropped, the byte read as "ü", and
        // the blank trimmed.
        writeFile(list,
            "http://laden.test/eins.html\r\n\r\n   \r\nhttp://b\xFC"
            "cher.test/\r\nhttps://laden.test/x.php \r\n");
        // The chooser returns the prepared path, so no file dialog opens.
        f.spider->listeForm()->setFileChooser([list](QWidget *) { return list; });
        f.openAddUrlWindow([&f](TAddURLForm *window) {
            // The list window opens from inside the add window, so its work is queued on a second
            // zero timer before addFromList is clicked.
            QTimer::singleShot(0, f.form.get(), [&f] {
                TListeForm *liste = f.spider->listeForm();
                QVERIFY(liste->isVisible());
                QVERIFY(liste->memo()->toPlainText().isEmpty());
                QTest::mouseClick(liste->openButton(), Qt::LeftButton);
                QTest::mouseClick(liste->takeButton(), Qt::LeftButton);
            });
            QTest::mouseClick(window->addFromListButton(), Qt::LeftButton);
        });
        QCOMPARE(f.storedAddresses(),
            (QStringList {
                u"http://laden.test/eins.html"_s, u"http://bücher.test/"_s, u"https://laden.test/x.php"_s }));
        QCOMPARE(MessageBox::shownTexts().size(), 1); // the hint before the file is chosen
    }

    void listLineWithoutSchemeIsRefused()
    {
        Fixture f;
        bool stayedOpen = false;
        f.openAddUrlWindow([&](TAddURLForm *window) {
            QTimer::singleShot(0, f.form.get(), [&] {
                TListeForm *liste = f.spider->listeForm();
                // The second line has no scheme; the test expects the whole list to be refused, so
                // the valid first line is not added either.
                liste->memo()->setPlainText(u"http://laden.test/\nladen.test/zwei.html"_s);
                QTest::mouseClick(liste->takeButton(), Qt::LeftButton);
                stayedOpen = liste->isVisible();
                liste->reject();
            });
            QTest::mouseClick(window->addFromListButton(), Qt::LeftButton);
        });
        QVERIFY(stayedOpen);
        QCOMPARE(MessageBox::shownTexts(), QStringList { PageCollection::missingSchemeMessage() });
        QCOMPARE(f.records()->rowCount(), 0);
    }

    void listLineWithMarkupIsRefusedAndNamed()
    {
        Fixture f;
        const QString framed = u"http://example.org/a.html<iframe src=file:///etc/passwd>"_s;
        bool stayedOpen = false;
        QString kept;
        f.openAddUrlWindow([&](TAddURLForm *window) {
            QTimer::singleShot(0, f.form.get(), [&] {
                TListeForm *liste = f.spider->listeForm();
                // The second line carries markup after the address; the list is refused, the memo
                // keeps its text unchanged, and the message names that line.
                liste->memo()->setPlainText(u"http://laden.test/\n"_s + framed);
                QTest::mouseClick(liste->takeButton(), Qt::LeftButton);
                stayedOpen = liste->isVisible();
                kept = liste->memo()->toPlainText();
                liste->reject();
            });
            QTest::mouseClick(window->addFromListButton(), Qt::LeftButton);
        });
        QVERIFY(stayedOpen);
        QCOMPARE(kept, u"http://laden.test/\n"_s + framed);
        QCOMPARE(MessageBox::shownTexts(), QStringList { refusedAddressesMessage({ framed }) });
        QVERIFY(MessageBox::shownTexts().constFirst().contains(framed));
        QCOMPARE(f.records()->rowCount(), 0);
    }

    void closingDuringACrawlWaitsForItsEnd()
    {
        // The handler returns false for each request and is never shown answering, so the crawl
        // stays busy.
        RawHttpServer silent([](const QByteArray &, QTcpSocket *) { return false; });
        QVERIFY(silent.start());
        Fixture f;
        f.openAddUrlWindow([&silent](TAddURLForm *window) {
            window->addressEdit()->setText(silent.url());
            window->pagesEdit()->setText(u"20"_s);
            QTest::mouseClick(window->addWithSubpagesButton(), Qt::LeftButton);
        });
        QVERIFY(f.spider->coordinator()->isBusy());
        // close returns false while the crawl runs; the window stays visible and only later
        // reaches its ending state, once the crawl has stopped.
        QVERIFY(!f.form->close());
        QVERIFY(f.form->isVisible());
        QVERIFY(!f.form->isEnding());
        QTRY_VERIFY_WITH_TIMEOUT(f.form->isEnding(), 20000);
        QVERIFY(!f.spider->coordinator()->isBusy());
        // What the stopped crawl had gathered (its start address) went into the project.
        QCOMPARE(f.storedAddresses(), QStringList { silent.url() });
    }

    void contactDataIsReadFromAPage()
    {
        Shop shop;
        QVERIFY(shop.start());
        Fixture f;
        // The start page is added to the records, so the contact page's combo offers it.
        f.records()->AddPagesToRecords({ shop.url(u"/"_s) });
        QVERIFY(f.form->switchToPage(TMainForm::PageKontaktdaten));
        ContactPage *page = f.projects->contactPage();
        QCOMPARE(page->fromPageCombo()->currentText(), shop.url(u"/"_s));
        QVERIFY(page->readFromPageButton()->isEnabled());
        QTest::mouseClick(page->readFromPageButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.spider->coordinator()->isBusy(), 20000);
        // In the title "&amp;" is decoded but "&eacute;" is kept. The description fills both the
        // short and the long description.
        QCOMPARE(page->editorText(ContactField::PageTitle), u"Laden & Caf&eacute;"_s);
        QCOMPARE(page->editorText(ContactField::ShortDescription), u"Kaffee & Kuchen in Köln"_s);
        QCOMPARE(page->editorText(ContactField::LongDescription), u"Kaffee & Kuchen in Köln"_s);
        QCOMPARE(page->editorText(ContactField::Keywords), u"kaffee, kuchen"_s);
        // The project takes the edits' values in their normalised form.
        QCOMPARE(f.projects->currentProject()->contact().value(ContactField::ShortDescription),
            u"Kaffee und Kuchen in Köln"_s);
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }
};

// QTEST_MAIN supplies the application and main(); the moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestSpiderGui)
#include "tst_spidergui.moc"

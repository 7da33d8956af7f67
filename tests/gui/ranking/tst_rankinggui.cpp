/*
 * Drives the ranking window end to end against a loopback search engine on which only page 2 links
 * to the project's site. Before every test, init builds a fresh data root, writes two ranking
 * templates and one other template into the program folder, and opens a project. It also installs
 * a ranking controller whose dialog runner records each dialog and shows it without blocking.
 * Tests act through ribbon commands, buttons and line edits, then check the window's fields, the
 * message texts MessageBox records, the progress log and the report file; cleanup destroys the
 * form first, then the server, then the folder.
 */
#include "core/app/activitylog.h"
#include "core/app/connectioncheck.h"
#include "core/app/datapaths.h"
#include "core/projects/currentproject.h"
#include "core/ranking/rankingcheck.h"
#include "core/ranking/rankingtemplate.h"
#include "core/text/linefile.h"
#include "core/workspace/workspace.h"
#include "gui/analysis/analysiscontroller.h"
#include "gui/analysis/analysispage.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/ranking/rankingcontroller.h"
#include "gui/ranking/rankingform.h"
#include "gui/widgets/checkgridview.h"
#include "gui/widgets/meldeberichtform.h"
#include "testhttpserver.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestRankingGui final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void ribbonCommandOpensTheWindow();
    void navigatorOpensTheWindowWithTheAnalysisAddress();
    void pastedAddressIsReducedAfterOneWarning();
    void emptySearchTermIsRefused();
    void invalidPageNumberKeepsThePrevious();
    void runShowsProgressAndReport();
    void closingWhileRunningAsks();
    void stopEndsTheRunWithoutReport();
    void lastReportCommand();
    void renderForReview();

private:
    void writeTemplate(const QString &file, const QString &body);
    QStringList logLines() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestHttpServer> m_engine;
    std::unique_ptr<TMainForm> m_form;
    CurrentProject *m_project = nullptr;
    AnalysisController *m_analysis = nullptr;
    RankingController *m_ranking = nullptr;
    // Every dialog handed to the controller's dialog runner, in order; tests read it to learn
    // which windows opened, since none of them runs modally.
    QList<QDialog *> m_shown;
};

void TestRankingGui::initTestCase()
{
    // Set once for the whole run so message boxes never block a test; their texts are read back
    // with MessageBox::shownTexts.
    MessageBox::setSuppressPlainBoxes(true);
}

// Writes into the Templates folder under the program folder, creating it first; the body is
// written out as Latin-1. A failed QVERIFY here returns only from this helper, not from the
// calling test.
void TestRankingGui::writeTemplate(const QString &file, const QString &body)
{
    const QString folder = m_form->paths().program(u"Projects/Templates/"_s);
    QDir().mkpath(folder);
    QFile out(folder + file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(body.toLatin1());
}

void TestRankingGui::init()
{
    MessageBox::clearShown();
    m_dir = std::make_unique<QTemporaryDir>();
    const DataPaths paths = DataPaths::forRoot(m_dir->path());
    QDir().mkpath(paths.tempFolder);
    // An empty NoTip.ini, as the screenshot driver also writes, so no tips dialog opens when the
    // form is first shown.
    QFile noTips(paths.program(u"NoTip.ini"_s));
    QVERIFY(noTips.open(QIODevice::WriteOnly));
    noTips.close();

    // One loopback engine numbering its pages; the site is on page 2.
    m_engine = std::make_unique<TestHttpServer>();
    // The page number is taken from the path and only 2 counts as a hit: with Offset=1 and Step=1
    // the check asks for /seite/1, gets nothing, then asks for /seite/2 and finds the link.
    m_engine->server().Get(R"(/seite/(\d+))", [](const httplib::Request &req, httplib::Response &res) {
        const bool hit = std::stoi(req.matches[1]) == 2;
        res.set_content(hit ? "<a href=\"http://www.baeckerei.test/\">Treffer</a>" : "<p>nichts</p>", "text/html");
    });
    QVERIFY(m_engine->start());

    m_form = std::make_unique<TMainForm>(paths);
    // The drive check always answers false and the terminator does nothing, so the form can
    // neither end the process nor get a true drive answer during a test.
    m_form->setDriveCheck([](const QString &) { return false; });
    m_form->setTerminator([] {});
    m_form->connectionCheck()->setIgnoreUntilExit(true);
    // KTQPOS and KTQKEYWORD in BasicURL are filled by the check with the page number and the
    // search term, as the report link /seite/2?q=... later shows.
    writeTemplate(u"seiten_DE.ran"_s,
        u"[SETTINGS]\r\nBasicURL="_s + m_engine->url() + u"/seite/KTQPOS?q=KTQKEYWORD\r\nOffset=1\r\nStep=1\r\n"_s);
    writeTemplate(u"mehr_COM.ran"_s, u"[SETTINGS]\r\nBasicURL="_s + m_engine->url() + u"/seite/KTQPOS\r\n"_s);
    // keine.ini is not a .ran file and must not appear in the engine grid.
    writeTemplate(u"keine.ini"_s, u"[SETTINGS]\r\nBasicURL=http://127.0.0.1/\r\n"_s);

    m_project = new CurrentProject(m_form.get());
    Project project;
    project.name = u"Bäckerei & Söhne"_s;
    project.address = u"http://www.Baeckerei.test/"_s;
    m_project->open(u"Project_0001"_s, project);
    m_analysis = AnalysisController::install(m_form->workspace(), m_form.get());
    m_ranking = new RankingController(m_form.get(), m_project, m_analysis->page(), m_form.get());
    m_shown.clear();
    // Instead of running dialogs modally, the runner records and shows them, so each test
    // continues past the point where the controller opens one.
    m_ranking->setDialogRunner([this](QDialog *dialog) {
        m_shown.append(dialog);
        dialog->show();
    });
    m_form->setWorkPagesVisible(true);
    m_form->resize(1200, 800);
    m_form->show();
}

void TestRankingGui::cleanup()
{
    m_form.reset();
    m_engine.reset();
    m_dir.reset();
}

QStringList TestRankingGui::logLines() const
{
    // Splits on newlines and skips empty parts, so a trailing newline adds no empty entry.
    return m_ranking->rankingForm()->progressLog()->toPlainText().split(u'\n', Qt::SkipEmptyParts);
}

void TestRankingGui::ribbonCommandOpensTheWindow()
{
    QAction *open = m_form->command(u"Ranking Analyse"_s);
    QVERIFY(open && open->isEnabled());
    open->trigger();
    TRankingForm *form = m_ranking->rankingForm();
    QCOMPARE(m_shown.value(0), form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowTitle(), u" Ranking - Auf welcher Position befindet sich Ihre Seite in den Suchmaschinen"_s);
    QCOMPARE(form->siteAddressEdit()->text(), u"www.baeckerei.test"_s);
    QCOMPARE(form->maxPageEdit()->text(), u"5"_s);
    QVERIFY(form->googleText()->text().startsWith(u"Da wir die Google Richtlinien respektieren"_s));
    QCOMPARE(form->grid()->objectName(), u"SuchmaschinenCheckGrid"_s);
    QCOMPARE(form->grid()->property("layoutName").toString(), u"RankingForm.SuchmaschinenCheckGrid"_s);
    QCOMPARE(form->gridModel()->headerData(1, Qt::Horizontal).toString(), u"Land"_s);
    QCOMPARE(form->gridModel()->headerData(2, Qt::Horizontal).toString(), u"Suchmaschine"_s);
    // Display names as the log and the report show them.
    QCOMPARE(form->gridModel()->item(0, 2)->text(), u"mehr.COM"_s);
    // Display names replace the underscore of the file name with a dot, e.g. seiten_DE becomes
    // seiten.DE.
    QCOMPARE(form->gridModel()->item(1, 2)->text(), u"seiten.DE"_s);
    // Every ranking template, ticked; engine templates are not ranking templates.
    QCOMPARE(form->checkedEngines(), (QStringList { u"mehr_COM"_s, u"seiten_DE"_s }));
    QVERIFY(!form->gridModel()->item(0, 1)->icon().isNull());

    form->unmarkAllButton()->click();
    QVERIFY(form->checkedEngines().isEmpty());
    form->grid()->toggleRow(1);
    QCOMPARE(form->checkedEngines(), (QStringList { u"seiten_DE"_s }));
    form->markAllButton()->click();
    QCOMPARE(form->checkedEngines().size(), 2);

    // Showing it again ticks everything again.
    form->unmarkAllButton()->click();
    form->hide();
    open->trigger();
    QCOMPARE(form->checkedEngines().size(), 2);
}

void TestRankingGui::navigatorOpensTheWindowWithTheAnalysisAddress()
{
    AnalysisPage *page = m_analysis->page();
    page->addressEdit()->setText(u"https://www.Beispiel.test/shop/"_s);
    // Labelclick picks an entry in the page's navigator; start then opens the ranking window
    // through the same dialog runner.
    page->Labelclick(7);
    page->start();
    TRankingForm *form = m_ranking->rankingForm();
    QCOMPARE(m_shown.value(0), form);
    QCOMPARE(form->siteAddressEdit()->text(), u"shop"_s);
    QVERIFY(MessageBox::shownTexts().isEmpty());
}

void TestRankingGui::pastedAddressIsReducedAfterOneWarning()
{
    m_form->command(u"Ranking Analyse"_s)->trigger();
    TRankingForm *form = m_ranking->rankingForm();
    QLineEdit *site = form->siteAddressEdit();
    site->setFocus();
    site->selectAll();
    QApplication::clipboard()->setText(u"HTTP://www.Bäckerei-Müller.test/"_s);
    site->paste();
    QCOMPARE(site->text(), u"www.bäckerei-müller.test"_s);
    QCOMPARE(form->siteAddress(), u"www.bäckerei-müller.test"_s);
    QCOMPARE(MessageBox::shownTexts(), (QStringList { u"Bitte kein \"http://\" eingeben!"_s }));
}

void TestRankingGui::emptySearchTermIsRefused()
{
    m_form->command(u"Ranking Analyse"_s)->trigger();
    TRankingForm *form = m_ranking->rankingForm();
    // A term of only spaces counts as empty: the start is refused with one message, no run begins
    // and Start stays enabled.
    form->searchTermEdit()->setText(u"   "_s);
    form->startButton()->click();
    QCOMPARE(MessageBox::shownTexts(),
        (QStringList { u"Bitte geben Sie zuerst den Suchbegriff ein, für den Ihre Seite gefunden werden soll!"_s }));
    QVERIFY(!form->check()->isRunning());
    QVERIFY(form->startButton()->isEnabled());
}

void TestRankingGui::invalidPageNumberKeepsThePrevious()
{
    m_form->command(u"Ranking Analyse"_s)->trigger();
    TRankingForm *form = m_ranking->rankingForm();
    form->maxPageEdit()->setText(u"3"_s);
    // editingFinished is emitted by hand so validation runs without moving focus. A valid 3 is
    // taken; drei then shows one message and the edit goes back to 3.
    Q_EMIT form->maxPageEdit()->editingFinished();
    QCOMPARE(form->maxPage(), 3);
    form->maxPageEdit()->setText(u"drei"_s);
    Q_EMIT form->maxPageEdit()->editingFinished();
    QCOMPARE(MessageBox::shownTexts(), (QStringList { u"Keine gültige Seitennummer eingegeben!"_s }));
    QCOMPARE(form->maxPage(), 3);
    QCOMPARE(form->maxPageEdit()->text(), u"3"_s);
}

void TestRankingGui::runShowsProgressAndReport()
{
    m_form->command(u"Ranking Analyse"_s)->trigger();
    TRankingForm *form = m_ranking->rankingForm();
    form->searchTermEdit()->setText(u"Brötchen & Brezeln"_s);
    // Three pages are allowed, yet the log ends after page 2: the search on an engine stops once
    // the site is found there.
    form->maxPageEdit()->setText(u"3"_s);
    form->unmarkAllButton()->click();
    form->grid()->toggleRow(1); // seiten_DE
    form->startButton()->click();
    // Asynchronous: the window answers while the pages come in, and may not be closed.
    QVERIFY(form->check()->isRunning());
    QVERIFY(!form->startButton()->isEnabled());
    QVERIFY(!form->closeButton()->isEnabled());

    TMeldeberichForm *report = m_ranking->reportForm();
    QTRY_VERIFY_WITH_TIMEOUT(m_shown.contains(report), 20000);
    QCOMPARE(logLines(),
        (QStringList { u"Durchsuche Seite: 1 / seiten_DE"_s,
            u"Durchsuche Seite: 2 / seiten_DE"_s,
            u"Position: seiten.DE / Seite 2"_s }));
    const QString path = rankingReportFile(m_form->paths().reportsFolder(), u"Bäckerei & Söhne"_s);
    QCOMPARE(report->documentPath(), path);
    const QString text = readLineFile(path).join(u'\n');
    // The search term is HTML-escaped in the text and UTF-8 percent-encoded, with + for spaces, in
    // the link, e.g. ö becomes %C3%B6 and & becomes %26.
    QVERIFY(text.contains(u"Seite: www.baeckerei.test - Suchbegriff: Brötchen &amp; Brezeln"_s));
    QVERIFY(text.contains(u"seiten.DE<br><span class=\"X_good\">Seite 2</span>"_s));
    QVERIFY(text.contains(u"/seite/2?q=Br%C3%B6tchen+%26+Brezeln\">Seite anzeigen</a>"_s));
    QVERIFY(!text.contains(u"mehr.COM"_s));
    // Back from the report: the user's ticks kept, the buttons free.
    QCOMPARE(form->checkedEngines(), QStringList { u"seiten_DE"_s });
    // Opened over the ranking window, the report is that window's own: stacked above it.
    QCOMPARE(report->parentWidget(), form);
    QVERIFY(report->isWindow());
    QVERIFY(form->startButton()->isEnabled());
    QVERIFY(form->closeButton()->isEnabled());
}

void TestRankingGui::closingWhileRunningAsks()
{
    m_form->command(u"Ranking Analyse"_s)->trigger();
    TRankingForm *form = m_ranking->rankingForm();
    form->searchTermEdit()->setText(u"Brot"_s);
    // An address the engine never links to, with 200 pages allowed, keeps the run going long
    // enough to try closing the window.
    form->siteAddressEdit()->setText(u"nirgends.test"_s);
    // setText does not emit textEdited, so the signal is sent by hand for the form to take the new
    // address.
    Q_EMIT form->siteAddressEdit()->textEdited(u"nirgends.test"_s);
    form->maxPageEdit()->setText(u"200"_s);
    form->startButton()->click();
    QVERIFY(form->check()->isRunning());

    MessageBox::setNextAnswers({ QMessageBox::No });
    // reject leads to the same question as close; the queued No leaves both the window and the run
    // in place.
    form->reject();
    QVERIFY(form->isVisible());
    QVERIFY(form->check()->isRunning());

    MessageBox::setNextAnswers({ QMessageBox::Yes });
    form->close();
    QVERIFY(!form->isVisible());
    QVERIFY(!form->check()->isRunning());
    QVERIFY(!QFile::exists(form->check()->reportPath()));
    QVERIFY(form->startButton()->isEnabled());
}

void TestRankingGui::stopEndsTheRunWithoutReport()
{
    m_form->command(u"Ranking Analyse"_s)->trigger();
    TRankingForm *form = m_ranking->rankingForm();
    QVERIFY(!form->stopButton()->isEnabled());
    form->searchTermEdit()->setText(u"Brot"_s);
    form->siteAddressEdit()->setText(u"nirgends.test"_s);
    Q_EMIT form->siteAddressEdit()->textEdited(u"nirgends.test"_s);
    form->maxPageEdit()->setText(u"200"_s);
    form->startButton()->click();
    QVERIFY(form->check()->isRunning());
    QVERIFY(form->stopButton()->isEnabled());
    // At least two log lines mean the run is under way, so the stop lands mid-run.
    QTRY_VERIFY(logLines().size() >= 2);

    form->stopButton()->click();
    QVERIFY(!form->check()->isRunning());
    QVERIFY(form->startButton()->isEnabled());
    QVERIFY(form->closeButton()->isEnabled());
    QVERIFY(!form->stopButton()->isEnabled());
    QCOMPARE(logLines().constLast(), u"Die Ranking-Analyse wurde abgebrochen; es wurde kein Bericht geschrieben."_s);
    // A short wait, so that a late report write or report window would already have happened
    // before the checks.
    QTest::qWait(200);
    QVERIFY(!QFile::exists(form->check()->reportPath()));
    QVERIFY(!m_shown.contains(m_ranking->reportForm()));
}

void TestRankingGui::lastReportCommand()
{
    QAction *last = m_form->command(u"Ranking-Analyse-Bericht"_s);
    QVERIFY(last && last->isEnabled());
    last->trigger();
    // With no report file yet, the command only shows a message and leaves the report window
    // hidden.
    QCOMPARE(MessageBox::shownTexts(), (QStringList { u"Noch kein Bericht vorhanden!"_s }));
    QVERIFY(!m_ranking->reportForm()->isVisible());

    m_form->activityLog()->setActive(true);
    const QString path = rankingReportFile(m_form->paths().reportsFolder(), u"Bäckerei & Söhne"_s);
    QDir().mkpath(m_form->paths().reportsFolder());
    QVERIFY(writeLineFile(path, { u"<html><body>Ranking-Bericht</body></html>"_s }));
    last->trigger();
    TMeldeberichForm *report = m_ranking->reportForm();
    QVERIFY(report->isVisible());
    // Opened from the ribbon, the report belongs to the main form rather than to the ranking
    // window, with its bottom bar hidden and Back disabled.
    QCOMPARE(report->parentWidget(), m_form.get());
    QCOMPARE(report->documentPath(), path);
    QVERIFY(!report->bottomBarVisible());
    QVERIFY(!report->backButton()->isEnabled());
    QCOMPARE(
        m_form->activityLog()->entries().last().message, u" Ranking Analysis Report created for Bäckerei & Söhne"_s);
    report->hide();
}

void TestRankingGui::renderForReview()
{
    // Skipped unless the environment names a folder; the test fills the window with sample text
    // and a typed-in log, and checks only that the picture was saved.
    const QString folder = qEnvironmentVariable("QUORBIT_REVIEW_SHOTS");
    if (folder.isEmpty())
        QSKIP("set QUORBIT_REVIEW_SHOTS to a folder to keep pictures of the window");
    m_form->command(u"Ranking Analyse"_s)->trigger();
    TRankingForm *form = m_ranking->rankingForm();
    form->searchTermEdit()->setText(u"Brötchen & Brezeln in Köln-Mülheim"_s);
    form->setSiteAddress(u"www.bäckerei-größer.test"_s);
    form->progressLog()->setPlainText(
        u"Durchsuche Seite: 1 / seiten_DE\nDurchsuche Seite: 2 / seiten_DE\nPosition: seiten.DE / Seite 2"_s);
    QTest::qWait(200);
    QVERIFY(form->grab().save(folder + u"/ranking.png"_s));
}

QTEST_MAIN(TestRankingGui)
#include "tst_rankinggui.moc"

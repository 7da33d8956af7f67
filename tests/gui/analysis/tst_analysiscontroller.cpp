#include "core/analysis/reportframe.h"
#include "core/workspace/workspace.h"
#include "gui/analysis/analysiscontroller.h"
#include "gui/analysis/analysispage.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/semiauto/browserwait.h"
#include "gui/widgets/webbrowser.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestAnalysisController final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void enteringThePageShowsWelcomePage();
    void menuEntrySelectsKind_data();
    void menuEntrySelectsKind();
    void pdfCommandWritesPdf();
    void tipsCommandOpensTips();
    void crawlStatisticsSitBelowTheNavigation();

private:
    QTemporaryDir *m_dir = nullptr;
    std::unique_ptr<TMainForm> m_form;
    AnalysisController *m_controller = nullptr;
};

void TestAnalysisController::initTestCase()
{
    MessageBox::setSuppressPlainBoxes(true);
}

void TestAnalysisController::init()
{
    MessageBox::clearShown();
    m_dir = new QTemporaryDir;
    const DataPaths paths = DataPaths::forRoot(m_dir->path());
    QDir().mkpath(paths.tempFolder);
    QFile noTips(paths.program(u"NoTip.ini"_s));
    QVERIFY(noTips.open(QIODevice::WriteOnly));
    noTips.close();
    m_form = std::make_unique<TMainForm>(paths);
    m_form->setDriveCheck([](const QString &) { return false; });
    m_form->setTerminator([] {});
    m_controller = AnalysisController::install(m_form->workspace(), m_form.get());
    m_form->setWorkPagesVisible(true);
    m_form->resize(1200, 800);
    m_form->show();
}

void TestAnalysisController::cleanup()
{
    m_form.reset();
    delete m_dir;
    m_dir = nullptr;
}

void TestAnalysisController::enteringThePageShowsWelcomePage()
{
    AnalysisPage *page = m_controller->page();
    QCOMPARE(page->parentWidget() != nullptr, true);
    QVERIFY(m_form->switchToPage(TMainForm::PageAnalyse));
    QVERIFY(BrowserWait::untilComplete(*page->browser()));
    QVERIFY(page->browser()->locationUrl().toString().endsWith(u"reports/defaultpage.html"_s));
    const auto text = BrowserWait::result<QString>([&](auto done) { page->browser()->bodyText(done); });
    QVERIFY(text && text->contains(u"Willkommen zur Webseitenanalyse und -optimierung"_s));
    QCOMPARE(page->analysisKind(), 1);
    // Nothing to go back to yet.
    QVERIFY(!m_form->command(u"vorige Ansicht"_s)->isEnabled());
    QVERIFY(!m_form->command(u"Analyse Ergebnis"_s)->isEnabled());
}

void TestAnalysisController::menuEntrySelectsKind_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("kind");

    QTest::newRow("spider view") << u"Spider Vorschau"_s << 10;
    QTest::newRow("broken links") << u"Verwaiste Links (broken links)  ermitteln"_s << 6;
    QTest::newRow("missing tags") << u"Fehlende Tags ermittlen"_s << 11;
}

void TestAnalysisController::menuEntrySelectsKind()
{
    QFETCH(QString, command);
    QAction *action = m_form->command(command);
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    action->trigger();
    QCOMPARE(m_form->currentPage(), int(TMainForm::PageAnalyse));
    QTEST(m_controller->page()->analysisKind(), "kind");
}

void TestAnalysisController::pdfCommandWritesPdf()
{
    AnalysisPage *page = m_controller->page();
    QVERIFY(m_form->switchToPage(TMainForm::PageAnalyse));
    QStringList lines;
    WriteReportHead(lines, m_form->paths().programFolder, u"Onsite Analyse für http://host.test/"_s, true);
    WriteReportFooter(lines);
    QVERIFY(SaveReport(analysisReportFile(m_form->paths().tempFolder), lines));
    const QString target = m_form->paths().documentsFolder + u"bericht.pdf"_s;
    page->setSaveFileChooser([&](const QString &, const QString &) { return target; });

    QAction *pdf = m_form->command(u"Bericht als PDF exportieren"_s);
    // Before any run has written a report there is nothing to export.
    QVERIFY(pdf && !pdf->isEnabled());
    QVERIFY(!page->isPdfEnabled());
    page->setPdfEnabled(true); // as a run does once its report is written
    QVERIFY(pdf->isEnabled());
    pdf->trigger();

    QCOMPARE(MessageBox::shownTexts(), QStringList { u"PDF Datei wurde erzeugt!"_s });
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");

    // During an analysis run the command rests.
    page->setPdfEnabled(false);
    QVERIFY(!pdf->isEnabled());
    page->setPdfEnabled(true);
    QVERIFY(pdf->isEnabled());
}

void TestAnalysisController::tipsCommandOpensTips()
{
    AnalysisPage *page = m_controller->page();
    QFile tips(m_form->paths().program(u"suchmaschinenoptimierung.html"_s));
    QVERIFY(tips.open(QIODevice::WriteOnly));
    tips.write("<html><body><h1>Tipps</h1></body></html>");
    tips.close();
    QVERIFY(m_form->switchToPage(TMainForm::PageAnalyse));
    QVERIFY(BrowserWait::untilComplete(*page->browser()));

    QAction *action = m_form->command(u"Verbesserungs-Tipps"_s);
    QVERIFY(action);
    action->trigger();
    QVERIFY(BrowserWait::untilComplete(*page->browser()));
    QVERIFY(page->browser()->locationUrl().toString().endsWith(u"suchmaschinenoptimierung.html"_s));
    QTRY_VERIFY(m_form->command(u"vorige Ansicht"_s)->isEnabled());
    QVERIFY(m_form->command(u"Analyse Ergebnis"_s)->isEnabled());
}

// The statistics view is created as the page's child; it must still join the left column
// rather than float over the navigation's top corner.
void TestAnalysisController::crawlStatisticsSitBelowTheNavigation()
{
    m_form->workspace()->setCrawlerBound();
    QVERIFY(m_form->switchToPage(TMainForm::PageAnalyse));
    AnalysisPage *page = m_controller->page();
    auto *memo = page->findChild<QPlainTextEdit *>(u"SpiderMemo2"_s);
    QVERIFY(memo);
    memo->show();
    QTRY_VERIFY(memo->isVisible());
    QTRY_VERIFY2(memo->y() > page->height() / 2, qPrintable(QString::number(memo->y())));
}

QTEST_MAIN(TestAnalysisController)
#include "tst_analysiscontroller.moc"

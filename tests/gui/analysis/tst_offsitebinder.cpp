/*
 * Drives the offsite analysis and the page comparison from the analysis page's Start and Stop
 * buttons, with every request routed through a loopback proxy. init builds a fresh data folder, a
 * services.ini with two enabled services and one disabled, the proxy, and a main form with an
 * offsite binder on a proxied network manager. Each test picks a report kind, fills in addresses,
 * clicks, and then checks the button and progress state, the runFinished signal, the requests the
 * proxy saw, and the report text. cleanup tears this down in an order that keeps the proxy alive
 * until the form is gone.
 */
#include "core/analysis/reportframe.h"
#include "core/app/connectioncheck.h"
#include "core/app/shippeddata.h"
#include "core/text/linefile.h"
#include "gui/analysis/analysiscontroller.h"
#include "gui/analysis/analysispage.h"
#include "gui/analysis/offsitebinder.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/semiauto/browserwait.h"
#include "gui/widgets/webbrowser.h"
#include "serviceproxy.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

// The offsite analysis and the page comparison started from the analysis page, against
// stand-in services behind a loopback proxy.
class TestOffsiteBinder final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void offsiteRunFromStart();
    void comparisonNeedsSecondAddress();
    void comparisonRunFromStart();
    void stopEndsTheRunWithoutReport();

private:
    // Created anew in each init and deleted in cleanup, so every test starts with an empty data
    // root.
    QTemporaryDir *m_dir = nullptr;
    std::unique_ptr<TMainForm> m_form;
    AnalysisController *m_controller = nullptr;
    std::unique_ptr<ServiceProxy> m_proxy;
    // Milliseconds the proxy handler sleeps before each answer; the tests set it while the handler
    // reads it, so it is atomic. 0 means answer at once.
    std::atomic_int m_serviceDelayMs { 0 };
    // Parented to the form, so resetting the form deletes it; the same holds for the binder.
    QNetworkAccessManager *m_network = nullptr;
    OffsiteBinder *m_binder = nullptr;
};

void TestOffsiteBinder::initTestCase()
{
    MessageBox::setSuppressPlainBoxes(true);
}

void TestOffsiteBinder::init()
{
    MessageBox::clearShown();
    m_dir = new QTemporaryDir;
    const DataPaths paths = DataPaths::forRoot(m_dir->path());
    // The temp folder must exist before the run, because the report file is looked up there.
    QDir().mkpath(paths.tempFolder);
    QFile noTips(paths.program(u"NoTip.ini"_s));
    QVERIFY(noTips.open(QIODevice::WriteOnly));
    noTips.close();
    // Two live services, the rest switched off as the shipped file has them.
    QVERIFY(writeFileAtomically(paths.program(u"services.ini"_s),
        "[BingSiteCount]\r\nEnabled=1\r\nUrl=http://svc.test/bing?q=site%3A%SITE%\r\nRule=regex\r\n"
        "Pattern1=<span class=\"sb_count\">([0-9,]+) results\r\n"
        "[WikipediaMentions]\r\nEnabled=1\r\nUrl=http://svc.test/wiki?srsearch=%SITE%\r\nRule=json\r\n"
        "Field=query.searchinfo.totalhits\r\n"
        "[GoogleSiteCount]\r\nEnabled=0\r\nUrl=http://svc.test/google?q=%SITE%\r\nRule=resultcount\r\n"));
    m_serviceDelayMs = 0;
    // Answers by path prefix: a count page for /bing, a JSON total for /wiki, and a title page for
    // everything else, including the analysed site itself.
    m_proxy = std::make_unique<ServiceProxy>([this](const ServiceProxy::Request &r) -> QByteArray {
        if (const int delay = m_serviceDelayMs.load(); delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        if (r.target.startsWith("/bing"))
            return ServiceProxy::ok("<span class=\"sb_count\">1,234 results</span>");
        if (r.target.startsWith("/wiki"))
            return ServiceProxy::ok("{\"query\":{\"searchinfo\":{\"totalhits\":3}}}", "application/json");
        return ServiceProxy::ok("<title>Bäckerei &amp; Café</title>");
    });
    QVERIFY(m_proxy->start());

    m_form = std::make_unique<TMainForm>(paths);
    m_form->setDriveCheck([](const QString &) { return false; });
    m_form->setTerminator([] {});
    m_form->connectionCheck()->setIgnoreUntilExit(true);
    m_controller = AnalysisController::install(m_form->workspace(), m_form.get());
    m_network = new QNetworkAccessManager(m_form.get());
    // Every request from the binder goes through the proxy, so the .test host names never have to
    // resolve.
    m_network->setProxy(m_proxy->proxy());
    m_binder = new OffsiteBinder(m_controller->page(), m_network, m_form->settings(), paths, m_form.get());
    m_form->setWorkPagesVisible(true);
    m_form->resize(1200, 800);
    m_form->show();
    QVERIFY(m_form->switchToPage(TMainForm::PageAnalyse));
}

void TestOffsiteBinder::cleanup()
{
    // The form, which owns the network manager and binder, goes first so nothing still talks to
    // the proxy when the proxy stops; the data folder goes last.
    m_form.reset();
    m_proxy.reset();
    delete m_dir;
    m_dir = nullptr;
}

// A slow service holds the run; Stop ends it at once and no report follows later.
void TestOffsiteBinder::stopEndsTheRunWithoutReport()
{
    // 1500 ms keeps the first service request open long after the 200 ms wait, so Stop lands
    // mid-run.
    m_serviceDelayMs = 1500;
    AnalysisPage *page = m_controller->page();
    page->Labelclick(2);
    page->addressEdit()->setText(u"www.kaffee-und-kuchen.test"_s);
    const QString report = analysisReportFile(m_form->paths().tempFolder);
    QFile::remove(report);
    QSignalSpy finished(m_binder, &OffsiteBinder::runFinished);
    QSignalSpy status(page, &AnalysisPage::runStatus);
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    QVERIFY(m_binder->isRunning());
    QVERIFY(page->stopButton()->isEnabled());
    QTest::qWait(200);

    QTest::mouseClick(page->stopButton(), Qt::LeftButton);
    // These checks run straight after the click with no event loop turn, so Stop must reset the
    // page synchronously.
    QVERIFY(!m_binder->isRunning());
    QVERIFY(!page->isRunActive());
    QVERIFY(!page->isPdfEnabled());
    QCOMPARE(page->progressBar()->value(), 0);
    QVERIFY(!page->progressBar()->isEnabled());
    QVERIFY(page->startButton()->isEnabled());
    QCOMPARE(finished.size(), 1);
    // runFinished fires exactly once, with false for a run that produced no report.
    QVERIFY(!finished.constFirst().at(0).toBool());
    QCOMPARE(status.size(), 1);
    QVERIFY(status.constFirst().at(0).toString().contains(u"abgebrochen; es wurde kein Bericht geschrieben"_s));
    // Waits longer than the 1500 ms delay, so the late reply arrives; it must not emit a second
    // finish, write a report or show a box.
    QTest::qWait(2000);
    QCOMPARE(finished.size(), 1);
    QVERIFY(!QFile::exists(report));
    QVERIFY(MessageBox::shownTexts().isEmpty());
}

void TestOffsiteBinder::offsiteRunFromStart()
{
    AnalysisPage *page = m_controller->page();
    page->Labelclick(2);
    page->addressEdit()->setText(u"www.kaffee-und-kuchen.test"_s);
    // For review: QUORBIT_SHOT=<file.png> under Xvfb pictures the window with the report,
    // with the shipped report images in place.
    const QString shot = qEnvironmentVariable("QUORBIT_SHOT");
    if (!shot.isEmpty())
        QVERIFY(installShippedData(QStringLiteral(QUORBIT_SOURCE_DATA_DIR), m_form->paths().programFolder));
    QSignalSpy finished(m_binder, &OffsiteBinder::runFinished);
    QTest::mouseClick(page->startButton(), Qt::LeftButton);

    // Running: Start rests, the bar counts to 33, the PDF export waits for the report.
    QCOMPARE(page->addressEdit()->text(), u"http://www.kaffee-und-kuchen.test"_s);
    QVERIFY(m_binder->isRunning());
    QVERIFY(!page->startButton()->isEnabled());
    QVERIFY(!page->isPdfEnabled());
    QCOMPARE(page->progressBar()->maximum(), 33);
    // Only one runFinished may follow, as the size check below shows.
    page->start(); // a second start while running does nothing
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.size(), 1);
    QVERIFY(finished.constFirst().at(0).toBool());
    QVERIFY(page->startButton()->isEnabled());
    QVERIFY(page->isPdfEnabled());
    // Done shows as done beside the finished report.
    QCOMPARE(page->progressBar()->value(), 33);

    // Only the two enabled services and the site itself were asked.
    const auto requests = m_proxy->requests();
    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests.at(0).target, QByteArray("/bing?q=site%3Akaffee-und-kuchen.test"));
    QCOMPARE(requests.at(1).target, QByteArray("/wiki?srsearch=www.kaffee-und-kuchen.test"));
    QCOMPARE(requests.at(2).host, QByteArray("www.kaffee-und-kuchen.test"));
    QCOMPARE(requests.at(3).host, QByteArray("kaffee-und-kuchen.test"));

    // The report is shown in the pane.
    QTRY_VERIFY_WITH_TIMEOUT(page->browser()->locationUrl().toString().endsWith(u"analyse.html"_s), 15000);
    QVERIFY(BrowserWait::untilComplete(*page->browser()));
    const auto text = BrowserWait::result<QString>([&](auto done) { page->browser()->bodyText(done); });
    QVERIFY(text);
    QVERIFY(text->contains(u"Erweiterter Analysebericht für kaffee-und-kuchen.test"_s));
    // The proxy's 1,234 appears in German grouping as 1.234.
    QVERIFY(text->contains(u"Seiten in Bing/MSN/Live©: 1.234"_s));
    QVERIFY(text->contains(u"Einträge in Wikipedia: 3"_s));
    // The disabled third service yields this placeholder in place of a number.
    QVERIFY(text->contains(u"Seiten im Index: Daten nicht verfügbar!"_s));
    QVERIFY(text->contains(u"Achtung!"_s));

    if (!shot.isEmpty()) {
        // The screenshots need the shipped report images that were installed above when
        // QUORBIT_SHOT is set.
        m_form->resize(1600, 1000);
        page->browser()->runScript(u"window.scrollTo(0, 150);"_s);
        QTest::qWait(1500);
        QVERIFY(m_form->screen()->grabWindow(m_form->winId()).save(shot));
        page->browser()->runScript(u"window.scrollTo(0, 100000);"_s);
        QTest::qWait(1000);
        QVERIFY(m_form->screen()->grabWindow(m_form->winId()).save(shot + u"-end.png"_s));
    }
}

void TestOffsiteBinder::comparisonNeedsSecondAddress()
{
    AnalysisPage *page = m_controller->page();
    page->Labelclick(3);
    page->addressEdit()->setText(u"http://www.a.test"_s);
    page->compareEdit()->setText(u"http://www."_s);
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    QCOMPARE(
        MessageBox::shownTexts(), QStringList { u"Bitte geben Sie eine URL für die zu vergleichende Webseite ein!"_s });
    QVERIFY(!m_binder->isRunning());
    QVERIFY(m_proxy->requests().isEmpty());
}

void TestOffsiteBinder::comparisonRunFromStart()
{
    AnalysisPage *page = m_controller->page();
    page->Labelclick(3);
    page->addressEdit()->setText(u"http://www.a.test/seite"_s);
    page->compareEdit()->setText(u"http://www.b.test/"_s);
    QSignalSpy finished(m_binder, &OffsiteBinder::runFinished);
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    // The comparison bar runs to 36, against 33 for a single-site run.
    QCOMPARE(page->progressBar()->maximum(), 36);
    QVERIFY(finished.wait(30000));
    const auto requests = m_proxy->requests();
    QCOMPARE(requests.size(), 4); // Bing and Wikipedia, A then B
    QCOMPARE(requests.at(0).target, QByteArray("/bing?q=site%3Awww.a.test"));
    QCOMPARE(requests.at(1).target, QByteArray("/bing?q=site%3Awww.b.test"));
    QCOMPARE(requests.at(2).target, QByteArray("/wiki?srsearch=www.a.test"));
    QCOMPARE(requests.at(3).target, QByteArray("/wiki?srsearch=www.b.test"));
    bool ok = false;
    const QStringList lines = readLineFile(analysisReportFile(m_form->paths().tempFolder), &ok);
    QVERIFY(ok);
    QVERIFY(lines.contains(u"Seitenvergleichsanalyse zwischen www.a.test und www.b.test"_s));
    // Of the 32 unavailable entries, every one that neither enabled service fills reads Daten
    // nicht verfügbar!.
    QCOMPARE(lines.count(u"Daten nicht verfügbar!"_s), 32);
    QCOMPARE(lines.count(u"1.234"_s), 2); // German number form, as the offsite report
}

QTEST_MAIN(TestOffsiteBinder)
#include "tst_offsitebinder.moc"

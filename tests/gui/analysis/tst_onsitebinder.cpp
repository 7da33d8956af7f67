/*
 * Runs the onsite analysis and the page views (load time, spider view, text-to-code ratio) from
 * the analysis page against a loopback server on a non-80 port, and also draws the keyword chart
 * directly. init serves one fixed German page for every path and creates a main form. An onsite
 * binder and a page-view binder share one unproxied network manager; each one reacts to the report
 * kinds it owns, and the tests tell them apart by which runFinished fires. The Stop test swaps in
 * a raw server that never ends its body, so only Stop can end the run.
 */
#include "core/analysis/reportframe.h"
#include "core/app/connectioncheck.h"
#include "core/app/shippeddata.h"
#include "core/text/linefile.h"
#include "gui/analysis/analysiscontroller.h"
#include "gui/analysis/analysispage.h"
#include "gui/analysis/keywordchart.h"
#include "gui/analysis/onsitebinder.h"
#include "gui/analysis/pageviewbinder.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/semiauto/browserwait.h"
#include "gui/widgets/webbrowser.h"
#include "serviceproxy.h"
#include "testhttpserver.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The title holds a literal <form action=x> tag, which an HTML title keeps as text; the report
// must keep it as text as well. The mailto link must never show up in any view.
const QByteArray Page
    = u"<html lang=\"de\"><head><title>Bäckerei Müller &amp; Söhne – <form action=x>Köln</title>"
      u"<meta name=\"description\" content=\"Brot &amp; Brötchen aus Köln\">"
      u"<meta name=\"keywords\" content=\"Brot, Brötchen, Kuchen, Straße\"><meta name=\"author\" content=\"Grete "
      u"Müller\">"
      u"<link rel=\"stylesheet\" href=\"/s.css\"><link rel=\"icon\" href=\"/favicon.ico\"></head>"
      u"<body><h1>Frisches Brot aus Köln</h1><p>Unser Brot wird täglich frisch gebacken. Brötchen gibt es ab sechs "
      u"Uhr. "
      u"Kuchen backen wir am Wochenende.</p><img src=\"/ofen.jpg\" alt=\"Brot im Ofen\">"
      u"<a href=\"impressum.html\">Impressum</a><a href=\"mailto:info@mueller.test\">Post</a></body></html>"_s.toUtf8();
} // namespace

// The onsite analysis, the spider view, the ratio and the load time started from the analysis
// page against a loopback site on a port other than 80.
class TestOnsiteBinder final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void chartImage();
    void onsiteRunFromStart();
    void pageViewsFromStart_data();
    void pageViewsFromStart();
    void stopEndsARunOnAnEndlessPage_data();
    void stopEndsARunOnAnEndlessPage();

private:
    QString base() const { return u"http://127.0.0.1:"_s + QString::number(m_server->proxy().port()); }

    QTemporaryDir *m_dir = nullptr;
    std::unique_ptr<TMainForm> m_form;
    AnalysisController *m_controller = nullptr;
    std::unique_ptr<ServiceProxy> m_server;
    OnsiteBinder *m_binder = nullptr;
    PageViewBinder *m_views = nullptr;
};

void TestOnsiteBinder::initTestCase()
{
    MessageBox::setSuppressPlainBoxes(true);
}

void TestOnsiteBinder::init()
{
    MessageBox::clearShown();
    m_dir = new QTemporaryDir;
    const DataPaths paths = DataPaths::forRoot(m_dir->path());
    QDir().mkpath(paths.tempFolder);
    // The onsite run writes kwdichte.bmp and kwdichte.jpg into reports, so the folder must exist
    // beforehand.
    QDir().mkpath(paths.programFolder + u"reports"_s);
    QFile noTips(paths.program(u"NoTip.ini"_s));
    QVERIFY(noTips.open(QIODevice::WriteOnly));
    noTips.close();
    // Every path not in this short list, /laden/index.html and impressum.html included, gets the
    // same page; the stylesheet, icon and image get one byte.
    m_server = std::make_unique<ServiceProxy>([](const ServiceProxy::Request &r) -> QByteArray {
        if (r.target == "/favicon.ico" || r.target == "/s.css" || r.target == "/ofen.jpg")
            return ServiceProxy::ok("x", "image/x-icon");
        return ServiceProxy::ok(Page);
    });
    QVERIFY(m_server->start());
    m_form = std::make_unique<TMainForm>(paths);
    m_form->setDriveCheck([](const QString &) { return false; });
    m_form->setTerminator([] {});
    m_form->connectionCheck()->setIgnoreUntilExit(true);
    m_controller = AnalysisController::install(m_form->workspace(), m_form.get());
    // Both binders share this manager, and it has no proxy, so requests go straight to the
    // loopback server.
    auto *network = new QNetworkAccessManager(m_form.get());
    m_binder = new OnsiteBinder(m_controller->page(), network, paths, m_form.get());
    m_views = new PageViewBinder(m_controller->page(), network, paths, m_form.get());
    m_form->setWorkPagesVisible(true);
    m_form->resize(1200, 800);
    m_form->show();
    QVERIFY(m_form->switchToPage(TMainForm::PageAnalyse));
    const QString shot = qEnvironmentVariable("QUORBIT_SHOT");
    if (!shot.isEmpty())
        QVERIFY(installShippedData(QStringLiteral(QUORBIT_SOURCE_DATA_DIR), m_form->paths().programFolder));
}

void TestOnsiteBinder::cleanup()
{
    m_form.reset();
    m_server.reset();
    delete m_dir;
    m_dir = nullptr;
}

void TestOnsiteBinder::chartImage()
{
    const QString bmp = m_dir->path() + u"/kwdichte.bmp"_s;
    const QString jpg = m_dir->path() + u"/kwdichte.jpg"_s;
    // Entries are count | word lines; both images must be written for the call to return true.
    QVERIFY(DrawKeywordChart({ u"001 | Kuchen"_s, u"002 | Brötchen"_s, u"005 | Brot"_s }, bmp, jpg));
    const QImage image(bmp, "BMP");
    // 700 x 321 is the fixed chart size, checked in both formats.
    QCOMPARE(image.size(), QSize(700, 321));
    QCOMPARE(QImage(jpg, "JPG").size(), QSize(700, 321));
    // Slices are drawn, the corners stay white.
    QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
    bool coloured = false;
    // Scans row 160 from x 200 to 495 in steps of 5 for any pixel that is neither white nor black,
    // meaning that a coloured slice was drawn.
    for (int x = 200; x < 500 && !coloured; x += 5)
        coloured = image.pixelColor(x, 160) != QColor(Qt::white) && image.pixelColor(x, 160) != QColor(Qt::black);
    QVERIFY(coloured);
}

void TestOnsiteBinder::onsiteRunFromStart()
{
    AnalysisPage *page = m_controller->page();
    page->Labelclick(1);
    page->addressEdit()->setText(base() + u"/laden/index.html"_s);
    QSignalSpy finished(m_binder, &OnsiteBinder::runFinished);
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    QVERIFY(page->isRunActive());
    QVERIFY(!page->startButton()->isEnabled());
    QVERIFY(finished.wait(30000));
    // true means a report was written, as opposed to the false that Stop produces.
    QVERIFY(finished.constFirst().at(0).toBool());
    QVERIFY(!page->isRunActive());
    QVERIFY(page->isPdfEnabled());
    // Done shows as done beside the finished report.
    QVERIFY(page->progressBar()->isEnabled());
    QCOMPARE(page->progressBar()->value(), page->progressBar()->maximum());
    // After success the bar stays enabled and full, and reads 100%.
    QCOMPARE(page->progressBar()->text(), u"100%"_s);
    QVERIFY(QFile::exists(m_form->paths().programFolder + u"reports/kwdichte.bmp"_s));
    QVERIFY(QFile::exists(m_form->paths().programFolder + u"reports/kwdichte.jpg"_s));

    QTRY_VERIFY_WITH_TIMEOUT(page->browser()->locationUrl().toString().endsWith(u"analyse.html"_s), 15000);
    QVERIFY(BrowserWait::untilComplete(*page->browser()));
    const auto text = BrowserWait::result<QString>([&](auto done) { page->browser()->bodyText(done); });
    QVERIFY(text);
    // The title with its form tag is text, and the report's own form count stays 0.
    QVERIFY(text->contains(u"Bäckerei Müller & Söhne – <form action=x>Köln"_s));
    QVERIFY(text->contains(u"Brot & Brötchen aus Köln"_s));
    // The overall rating names the host without the port.
    QVERIFY(text->contains(u"Gesamtbewertung: 127.0.0.1"_s));
    QVERIFY(text->contains(u"Wiener Sachtextformel"_s));
    // Asks the page itself: zero forms proves the title's tag was escaped and not parsed as
    // markup.
    const auto forms = BrowserWait::result<QVariant>(
        [&](auto done) { page->browser()->runScript(u"document.forms.length"_s, done); });
    QVERIFY(forms);
    QCOMPARE(forms->toInt(), 0);

    const QString shot = qEnvironmentVariable("QUORBIT_SHOT");
    if (!shot.isEmpty()) {
        m_form->resize(1600, 1000);
        for (int i = 0; i < 4; ++i) {
            // Four shots taken 700 px apart cover the long report.
            page->browser()->runScript(u"window.scrollTo(0, %1);"_s.arg(i * 700));
            QTest::qWait(1200);
            QVERIFY(m_form->screen()->grabWindow(m_form->winId()).save(shot + u"-"_s + QString::number(i) + u".png"_s));
        }
    }
}

void TestOnsiteBinder::pageViewsFromStart_data()
{
    // kind is the number passed to Labelclick; expected is a phrase the finished view must
    // contain.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("load time") << 9 << u"Theoretische Ladezeit"_s;
    // The relative impressum.html link is resolved against /laden/index.html to
    // /laden/impressum.html.
    QTest::newRow("spider view") << 10 << u"/laden/impressum.html"_s;
    QTest::newRow("text to code") << 12 << u"Das Text zu Code Verhältnis Ihrer Seite beträgt:"_s;
}

void TestOnsiteBinder::pageViewsFromStart()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    AnalysisPage *page = m_controller->page();
    page->Labelclick(kind);
    page->addressEdit()->setText(base() + u"/laden/index.html"_s);
    QSignalSpy finished(m_views, &PageViewBinder::runFinished);
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    QVERIFY(!page->isPdfEnabled());
    // The bar starts from 0 right after the click, and PDF export stays off until the view is
    // written.
    QCOMPARE(page->progressBar()->value(), 0);
    QVERIFY(finished.wait(30000));
    QVERIFY(finished.constFirst().at(0).toBool());
    QVERIFY(page->isPdfEnabled());
    QCOMPARE(page->progressBar()->text(), u"100%"_s);
    QTRY_VERIFY_WITH_TIMEOUT(page->browser()->locationUrl().toString().endsWith(u"analyse.html"_s), 15000);
    QVERIFY(BrowserWait::untilComplete(*page->browser()));
    const auto text = BrowserWait::result<QString>([&](auto done) { page->browser()->bodyText(done); });
    QVERIFY(text);
    QVERIFY2(text->contains(expected), qPrintable(text->left(2000)));
    // Holds for all three views: the mail link is never listed or shown.
    QVERIFY(!text->contains(u"mailto:"_s));
    const QString shot = qEnvironmentVariable("QUORBIT_SHOT");
    if (!shot.isEmpty()) {
        m_form->resize(1600, 1000);
        QTest::qWait(1200);
        QVERIFY(
            m_form->screen()->grabWindow(m_form->winId()).save(shot + u"-kind"_s + QString::number(kind) + u".png"_s));
    }
}

void TestOnsiteBinder::stopEndsARunOnAnEndlessPage_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("onsite") << 1;
    QTest::newRow("load time") << 9;
    QTest::newRow("spider view") << 10;
    QTest::newRow("text to code") << 12;
}

void TestOnsiteBinder::stopEndsARunOnAnEndlessPage()
{
    QFETCH(int, kind);
    // A page that never ends, sent steadily: neither silent nor soon past the size limit, so
    // only Stop ends the run within the test.
    RawHttpServer endless([](const QByteArray &request, QTcpSocket *socket) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n<html><body>");
        if (request.startsWith("HEAD "))
            return true;
        auto *timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket] {
            // Writes only while connected and while less than 256 KiB is pending, so unsent data
            // cannot pile up without bound.
            if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024)
                socket->write(QByteArray(1024, 'x'));
        });
        timer->start(20);
        return false;
    });
    QVERIFY(endless.start());
    AnalysisPage *page = m_controller->page();
    const QString report = analysisReportFile(m_form->paths().tempFolder);
    QFile::remove(report);
    page->Labelclick(kind);
    page->addressEdit()->setText(endless.url(u"/ohne-ende.html"_s));
    QSignalSpy onsite(m_binder, &OnsiteBinder::runFinished);
    QSignalSpy views(m_views, &PageViewBinder::runFinished);
    QSignalSpy status(page, &AnalysisPage::runStatus);
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    QVERIFY(page->isRunActive());
    QVERIFY(page->stopButton()->isEnabled());
    // Waits until the page's GET has actually arrived, so Stop interrupts a download in progress
    // rather than a run that never got going.
    QTRY_VERIFY(std::any_of(endless.requests().cbegin(), endless.requests().cend(), [](const QByteArray &r) {
        return r.startsWith("GET /ohne-ende.html");
    }));

    QTest::mouseClick(page->stopButton(), Qt::LeftButton);
    // Ended at once: the page is free again before the event loop turns, with nothing to export.
    QVERIFY(!page->isRunActive());
    QVERIFY(!page->isPdfEnabled());
    QCOMPARE(page->progressBar()->value(), 0);
    QVERIFY(!page->stopButton()->isEnabled());
    QVERIFY(page->startButton()->isEnabled());
    // Only the binder that owns this kind reports, once and with false; the other stays silent.
    QCOMPARE(onsite.size() + views.size(), 1);
    QVERIFY(!(onsite.isEmpty() ? views : onsite).constFirst().at(0).toBool());
    QCOMPARE(status.size(), 1);
    QVERIFY(status.constFirst().at(0).toString().contains(u"abgebrochen; es wurde kein Bericht geschrieben"_s));
    // A short turn of the event loop lets any queued late finish appear; the count must stay at
    // one.
    QTest::qWait(200);
    QCOMPARE(onsite.size() + views.size(), 1);
    QVERIFY(!QFile::exists(report));
    QVERIFY(MessageBox::shownTexts().isEmpty());
}

QTEST_MAIN(TestOnsiteBinder)
#include "tst_onsitebinder.moc"

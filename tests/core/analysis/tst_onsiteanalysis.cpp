/*
 * Drives OnsiteAnalysis end to end against a local ServiceProxy and checks the finished signal,
 * the gathered facts and the report file in the temp folder. init builds a fresh temporary program
 * folder and temp folder for each test. It also builds the server, whose answers depend on m_page,
 * m_pageStatus and m_faviconStatus, along with the network manager, the LookupClient and the
 * analysis, whose chart painter only records its lines. Each test sets that server state first,
 * then calls run, which starts the analysis and waits for exactly one finished signal. The test
 * then inspects the signal's arguments and the report, and cleanup tears everything down in
 * reverse order.
 */
#include "core/analysis/lookupclient.h"
#include "core/analysis/onsiteanalysis.h"
#include "core/analysis/reportframe.h"
#include "core/text/codepage.h"
#include "core/text/linefile.h"
#include "serviceproxy.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A German page with everything the rules look at; its favicon is not named in the source,
// so the analysis asks the server beside the page.
const QByteArray GoodPage = u"<html><head><title>Bäckerei &amp; Café – <meta http-equiv=refresh content=0></title>\n"
                            u"<meta name=\"description\" content=\"Brot &amp; Brötchen aus Köln\">\n"
                            u"<meta name=\"keywords\" content=\"Brot, Brötchen, Kuchen\">\n"
                            u"<meta name=\"robots\" content=\"index, follow\">\n"
                            u"<link rel=\"stylesheet\" href=\"../style.css\">\n"
                            u"<script>var t = 'Brot Brot Brot';</script>\n"
                            u"</head><body><h1>Frisches Brot</h1>\n"
                            u"<!-- alte\nZeile Brot\n-->\n"
                            u"<p>Brot<br>Brötchen<br>Kuchen – täglich frisch</p>\n"
                            u"<img src=\"/bild.jpg\" alt=\"Brot im Ofen\">\n"
                            u"</body></html>\n"_s.toUtf8();

// Reads the report that the analysis writes under the temp folder and joins its lines with
// newlines. A missing or unreadable file gives an empty string, which the tests read as "no
// report".
QString reportText(const QString &tempFolder)
{
    bool ok = false;
    const QStringList lines = readLineFile(analysisReportFile(tempFolder), &ok);
    return ok ? lines.join(u'\n') : QString();
}

} // namespace

class TestOnsiteAnalysis final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void fullReport();
    void faviconNeedsSuccess();
    void failuresGiveNoReport_data();
    void failuresGiveNoReport();
    void deadHost();
    void searchTemplates();

private:
    void run(const QString &address);

    // Holds both the program folder and the temp folder. cleanup resets it last, so the analysis
    // and the server are gone before the folders are removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The handler reads the three fields below on each request, so a test changes the answers by
    // setting those fields before calling run.
    std::unique_ptr<ServiceProxy> m_server;
    QString m_program;
    QString m_temp;
    // These three objects are parented to the test object but are deleted by hand in cleanup, so
    // each test function gets new ones.
    QNetworkAccessManager *m_network = nullptr;
    LookupClient *m_client = nullptr;
    OnsiteAnalysis *m_analysis = nullptr;
    // Receives the lines handed to the chart painter. It is cleared in init, so it stays empty in
    // any test where the painter is never called.
    QStringList m_chart;
    QByteArray m_page = GoodPage;
    int m_faviconStatus = 200;
    // Any value other than 200 makes every path except the favicon answer with this status and a
    // short error page, so m_page is served only at 200.
    int m_pageStatus = 200;
    // Each recorded emission holds the success flag at index 0 and the message at index 1.
    std::unique_ptr<QSignalSpy> m_finished;
};

void TestOnsiteAnalysis::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Both paths end in a slash because file names such as "reports" and "OpenEngines.ini" are
    // appended to them directly.
    m_program = m_dir->path() + u"/prog/"_s;
    m_temp = m_dir->path() + u"/temp/"_s;
    QDir().mkpath(m_program + u"reports"_s);
    QDir().mkpath(m_temp);
    // QTest reuses one test object for every test function and data row, so the fields must be
    // reset to their defaults here.
    m_page = GoodPage;
    m_faviconStatus = 200;
    m_pageStatus = 200;
    m_chart.clear();
    m_server = std::make_unique<ServiceProxy>([this](const ServiceProxy::Request &r) -> QByteArray {
        // The favicon path is checked before m_pageStatus, so a failing page still leaves the
        // favicon answering with m_faviconStatus.
        if (r.target == "/favicon.ico")
            return ServiceProxy::response(m_faviconStatus, "X", QByteArray(), "image/x-icon");
        if (m_pageStatus != 200)
            return ServiceProxy::response(m_pageStatus, "Not Found", "<html><body>Fehlt</body></html>");
        return ServiceProxy::ok(m_page);
    });
    QVERIFY(m_server->start());
    m_network = new QNetworkAccessManager(this);
    m_client = new LookupClient(m_network, LookupServices(), this);
    m_analysis = new OnsiteAnalysis(m_client, m_network, m_program, m_temp, this);
    // No image is drawn. The painter returns true only when the two paths end in
    // reports/kwdichte.bmp and reports/kwdichte.jpg, and fullReport finds that bmp path in the
    // report.
    m_analysis->setChartPainter([this](const QStringList &lines, const QString &bmp, const QString &jpg) {
        m_chart = lines;
        return bmp.endsWith(u"reports/kwdichte.bmp"_s) && jpg.endsWith(u"reports/kwdichte.jpg"_s);
    });
    // The spy is created after the analysis it watches, and cleanup destroys it first.
    m_finished = std::make_unique<QSignalSpy>(m_analysis, &OnsiteAnalysis::finished);
}

void TestOnsiteAnalysis::cleanup()
{
    // Cleanup order: first the spy, then the analysis, then the client and network it was given,
    // and finally the server and the folders.
    m_finished.reset();
    delete m_analysis;
    delete m_client;
    delete m_network;
    m_server.reset();
    m_dir.reset();
}

void TestOnsiteAnalysis::run(const QString &address)
{
    // The search template carries the KTQKEYWORD placeholder. In the report each keyword replaces
    // it, which gives links such as "?q=Brot".
    m_analysis->start(address, u"http://suche.test/?q=KTQKEYWORD"_s, QString());
    // Waits up to 20 seconds; the next line also rejects a second emission.
    QVERIFY(m_finished->wait(20000));
    QCOMPARE(m_finished->size(), 1);
}

void TestOnsiteAnalysis::fullReport()
{
    const QString base = u"http://127.0.0.1:"_s + QString::number(m_server->proxy().port());
    run(base + u"/seiten/index.html?id=3"_s);
    QVERIFY2(m_finished->constFirst().at(0).toBool(), qPrintable(m_finished->constFirst().at(1).toString()));

    // The favicon was asked for at the page's own port, from the site's root.
    const auto requests = m_server->requests();
    // Only the page GET and the favicon HEAD reach the server, so the stylesheet and the image are
    // never fetched.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).target, QByteArray("/seiten/index.html?id=3"));
    QCOMPARE(requests.at(1).method, QByteArray("HEAD"));
    QCOMPARE(requests.at(1).target, QByteArray("/favicon.ico"));
    QCOMPARE(requests.at(1).host, base.mid(7).toLatin1());

    const Onsite::PageFacts &facts = m_analysis->facts();
    QCOMPARE(facts.description, u"Brot & Brötchen aus Köln"_s);
    QVERIFY(facts.headingsPresent);
    QVERIFY(facts.altTextsPresent);
    // "Frisches Brot", "Brot", "Brötchen", "Kuchen – täglich frisch", "Brot im Ofen": no
    // script, no comment, words split by <br> counted apart.
    QCOMPARE(facts.reportWords, 2 + 1 + 1 + 4 + 3);

    const QString report = reportText(m_temp);
    QVERIFY(!report.isEmpty());
    // Every section, in order.
    qsizetype at = 0;
    for (const QString &section : { u"Status: 127.0.0.1"_s,
             u"Basis Facts"_s,
             u"Metatags Report"_s,
             u"Metatag Analyse"_s,
             u"Seitentechnik"_s,
             u"Keyworddichte Analyse - Insgesamt 11 Keywords"_s,
             u"Keywordverteilung der ersten 10 Topkeywords:"_s,
             u"Gesamtbewertung: 127.0.0.1"_s }) {
        const qsizetype found = report.indexOf(section, at);
        // Each heading is searched for from the previous heading's position and must lie strictly
        // beyond it, so a missing or reordered section fails and is named in the message.
        QVERIFY2(found > at, qPrintable(section));
        at = found;
    }
    // The hostile title is text, the "&" of the description survives once.
    QVERIFY(report.contains(u"Bäckerei &amp; Café – &lt;meta http-equiv=refresh content=0&gt;"_s));
    QVERIFY(!report.contains(u"<meta http-equiv=refresh"_s));
    QVERIFY(report.contains(u"Brot &amp; Brötchen aus Köln"_s));
    QVERIFY(report.contains(u"Daten nicht verfügbar!"_s));
    QVERIFY(report.contains(u"Diese Seite besitzt ein sog. Favicon."_s));
    QVERIFY(report.contains(u"Ihre Seite verwendet CSS zur Seitenformatierung."_s));
    // 6 title + 4 description + 6 keywords + 1 robots + 0 author + 6 headings + 4 alt + 0 words
    QVERIFY(report.contains(u"<big><font size=7><b>1 (sehr gut)</b></font></big>"_s));
    // Brot: 3 in the text + 1 in the keyword line = 4 of 11 words.
    QVERIFY(report.contains(
        u"<b><span class=\"Z_error\">004 x Brot = 36.36%</span> (<a href=\"http://suche.test/?q=Brot\">Google</a>)</b><br>"_s));
    // The chart lines are sorted by ascending count. Brötchen and Kuchen each appear once in the
    // text and once in the keyword line, which gives 2.
    QCOMPARE(m_chart, QStringList({ u"002 | Brötchen"_s, u"002 | Kuchen"_s, u"004 | Brot"_s }));
    QVERIFY(report.contains(u"reports/kwdichte.bmp\">"_s));
}

void TestOnsiteAnalysis::faviconNeedsSuccess()
{
    // Only the favicon fails here. The analysis still succeeds and reports that the page has no
    // favicon.
    m_faviconStatus = 404;
    run(u"http://127.0.0.1:"_s + QString::number(m_server->proxy().port()) + u"/"_s);
    QVERIFY(m_finished->constFirst().at(0).toBool());
    QVERIFY(reportText(m_temp).contains(u"Ihre Seite hat keinen Verweis auf ein Favicon."_s));
}

void TestOnsiteAnalysis::failuresGiveNoReport_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("message");
    QTest::newRow("404") << 404 << GoodPage << u"antwortet mit dem Status 404"_s;
    QTest::newRow("0 bytes") << 200 << QByteArray() << u"ist leer"_s;
    // 50,000 unclosed divs go far past the 1000-level bound named in the expected message.
    QByteArray deep = "<html><head><title>Müller &amp; Söhne</title></head><body>";
    for (int i = 0; i < 50000; ++i)
        deep += "<div>";
    QTest::newRow("50,000 levels deep") << 200 << deep << u"zu tief verschachtelt (mehr als 1000 Ebenen)"_s;
}

void TestOnsiteAnalysis::failuresGiveNoReport()
{
    QFETCH(int, status);
    QFETCH(QByteArray, page);
    QFETCH(QString, message);
    m_pageStatus = status;
    m_page = page;
    run(u"http://127.0.0.1:"_s + QString::number(m_server->proxy().port()) + u"/leer.html"_s);
    QVERIFY(!m_finished->constFirst().at(0).toBool());
    QVERIFY2(m_finished->constFirst().at(1).toString().contains(message),
        qPrintable(m_finished->constFirst().at(1).toString()));
    // The temp folder is new for each test, so the file can exist only if this run wrote it.
    QVERIFY(!QFile::exists(analysisReportFile(m_temp)));
}

void TestOnsiteAnalysis::deadHost()
{
    // Listening and then closing yields a port that was just free and now refuses connections, so
    // the page fetch itself fails.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    run(u"http://127.0.0.1:"_s + QString::number(port) + u"/"_s);
    QVERIFY(!m_finished->constFirst().at(0).toBool());
    QVERIFY(m_finished->constFirst().at(1).toString().contains(u"konnte nicht geladen werden"_s));
    QVERIFY(!QFile::exists(analysisReportFile(m_temp)));
}

void TestOnsiteAnalysis::searchTemplates()
{
    const QString path = m_program + u"OpenEngines.ini"_s;
    // Each line holds a template and an engine name separated by "|". The entry with a blank
    // template sits between the two real ones, and only the google and bing fields are checked.
    QVERIFY(writeLineFile(path,
        { u"http://www.google.de/search?q=KTQKEYWORD|GOOGLE.DE"_s,
            u"  |LEER.DE"_s,
            u"http://www.bing.com/search?q=KTQKEYWORD&cc=de|BING.DE"_s }));
    const SearchTemplates t = ReadSearchTemplates(path);
    QCOMPARE(t.google, u"http://www.google.de/search?q=KTQKEYWORD"_s);
    QCOMPARE(t.bing, u"http://www.bing.com/search?q=KTQKEYWORD&cc=de"_s);
    // A file that does not exist gives an empty google template.
    QVERIFY(ReadSearchTemplates(m_program + u"fehlt.ini"_s).google.isEmpty());

    // The shipped list names the German engines in words.
    const SearchTemplates shipped
        = ReadSearchTemplates(QStringLiteral(QUORBIT_SOURCE_DATA_DIR) + u"/OpenEngines.ini"_s);
    QVERIFY(shipped.google.contains(u"google.de/search?q=KTQKEYWORD"_s));
    QVERIFY(shipped.bing.contains(u"bing.com/search?q=KTQKEYWORD"_s));
}

QTEST_GUILESS_MAIN(TestOnsiteAnalysis)
#include "tst_onsiteanalysis.moc"

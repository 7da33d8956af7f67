/*
 * Tests the load-time analysis: German size ratings, load-time wording and whole runs against a
 * local ServiceProxy server. LoadTimeAnalysis gets a network manager and two folders, is started
 * with a page address and ends with finished(ok, message); its report is read back with
 * readLineFile. The main run serves Page, whose references mix relative, root-relative,
 * protocol-relative, duplicate, query-suffixed, missing and non-http sources, and checks exactly
 * which were fetched and how they add up. Two further runs check that a 404 page and a page nested
 * too deep end with ok false and leave no report file.
 */
#include "core/analysis/loadtime.h"
#include "core/analysis/reportframe.h"
#include "core/text/linefile.h"
#include "serviceproxy.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The page is served at /a/b/index.html, so "../stil.css" resolves to /a/stil.css and
// "../../bild.png" to /bild.png. The stylesheet is also referenced as an image, and %HOST% is
// filled in once the server's port is known.
const QByteArray Page = "<html><head><link rel=\"stylesheet\" href=\"../stil.css\">"
                        "<script src=\"/js/app.js\"></script><link rel=\"icon\" href=\"/favicon.ico\"></head><body>"
                        "<img src=\"../../bild.png\"><img src=\"bild.png?v=2\"><img src=\"//%HOST%/abs.gif\">"
                        "<img src=\"../stil.css\"><img src=\"fehlt.jpg\"><img src=\"file:///etc/passwd\">"
                        "<img src=\"data:image/png;base64,AAAA\"></body></html>";
} // namespace

class TestLoadTime final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ratings_data();
    void ratings();
    void loadTimes();
    void run();
    void deadPage();
    void deepPage();
};

void TestLoadTime::ratings_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("total");
    QTest::newRow("49999") << qint64(49999) << u"sehr gut"_s << u"sehr gut"_s;
    // At exactly 50,000 bytes the source grade drops to "gut", so each boundary belongs to the
    // lower grade. The total grades are far more lenient, with 300,000 bytes still "sehr gut".
    QTest::newRow("50000") << qint64(50000) << u"gut"_s << u"sehr gut"_s;
    QTest::newRow("100000") << qint64(100000) << u"befriedigend"_s << u"sehr gut"_s;
    QTest::newRow("300000") << qint64(300000) << u"ungenügend"_s << u"sehr gut"_s;
    QTest::newRow("500000") << qint64(500000) << u"ungenügend"_s << u"gut"_s;
    QTest::newRow("1500000") << qint64(1500000) << u"ungenügend"_s << u"befriedigend"_s;
    QTest::newRow("3000000") << qint64(3000000) << u"ungenügend"_s << u"ungenügend"_s;
}

void TestLoadTime::ratings()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, source);
    QFETCH(QString, total);
    QCOMPARE(SourceSizeRating(bytes), source);
    QCOMPARE(TotalSizeRating(bytes), total);
}

void TestLoadTime::loadTimes()
{
    QCOMPARE(LoadTimeText(6999, 7), u"weniger als eine Sekunde"_s);
    // 7168 is 7 × 1024 and gives exactly 1 in the text, which keeps the plural form; 6999 falls
    // below that and gives less than one second.
    QCOMPARE(LoadTimeText(7168, 7), u"1 Sekunden"_s);
    QCOMPARE(LoadTimeText(7168, 128), u"weniger als eine Sekunde"_s);
}

void TestLoadTime::run()
{
    QTemporaryDir dir;
    const QString temp = dir.path() + u"/"_s;
    QByteArray page = Page;
    ServiceProxy server([&](const ServiceProxy::Request &r) -> QByteArray {
        if (r.target == "/a/b/index.html")
            return ServiceProxy::ok(page);
        if (r.target == "/a/stil.css")
            return ServiceProxy::ok(QByteArray(100, 'c'), "text/css");
        if (r.target == "/js/app.js")
            return ServiceProxy::ok(QByteArray(200, 'j'), "text/javascript");
        if (r.target == "/bild.png")
            return ServiceProxy::ok(QByteArray(300, 'p'), "image/png");
        if (r.target == "/abs.gif")
            return ServiceProxy::ok(QByteArray(50, 'g'), "image/gif");
        // Unknown targets get a 404 with a 5000-byte body, so counting error bodies would show up
        // in the total checked below.
        return ServiceProxy::response(404, "Not Found", QByteArray(5000, 'x'));
    });
    QVERIFY(server.start());
    const QString host = u"127.0.0.1:"_s + QString::number(server.proxy().port());
    // The address is written into the page before the analysis starts, so the protocol-relative
    // image points at this server.
    page.replace("%HOST%", host.toLatin1());
    QNetworkAccessManager network;
    LoadTimeAnalysis analysis(&network, temp, temp);
    QSignalSpy finished(&analysis, &LoadTimeAnalysis::finished);
    analysis.start(u"http://"_s + host + u"/a/b/index.html"_s);
    QVERIFY(finished.wait(20000));
    // The first argument of finished() is whether the run succeeded.
    QVERIFY(finished.constFirst().at(0).toBool());

    // Each element once, from the page's own port; no query, no file:, no data:.
    QStringList targets;
    // The server records the target of every request it answered, so duplicates would appear twice
    // here.
    for (const auto &r : server.requests())
        targets << QString::fromLatin1(r.target);
    targets.sort();
    QCOMPARE(targets,
        QStringList({ u"/a/b/fehlt.jpg"_s,
            u"/a/b/index.html"_s,
            u"/a/stil.css"_s,
            u"/abs.gif"_s,
            u"/bild.png"_s,
            u"/js/app.js"_s }));

    bool ok = false;
    const QString report = readLineFile(analysisReportFile(temp), &ok).join(u'\n');
    QVERIFY(ok);
    // The 404 body counts nothing.
    const qint64 total = page.size() + 100 + 200 + 300 + 50;
    QVERIFY(report.contains(u"&nbsp;<b>"_s + QString::number(total) + u" Bytes</b>"_s));
    // The missing image is still listed, with 0 bytes.
    QVERIFY(report.contains(u"http://"_s + host + u"/a/b/fehlt.jpg</td><td valign=\"top\">\n&nbsp;0 Bytes"_s));
    // The stylesheet appears in the report once, even though it is referenced both as a stylesheet
    // and as an image.
    QCOMPARE(report.count(u"/a/stil.css</td>"_s), 1);
    // The type column shows the file extension in upper case.
    QVERIFY(report.contains(u"<td width=\"25%\">\n.CSS\n"_s));
    QVERIFY(!report.contains(u"Frameset"_s));
}

void TestLoadTime::deadPage()
{
    QTemporaryDir dir;
    const QString temp = dir.path() + u"/"_s;
    // Every request, the page itself included, is answered with 404.
    ServiceProxy server([](const ServiceProxy::Request &) { return ServiceProxy::response(404, "Not Found", "weg"); });
    QVERIFY(server.start());
    QNetworkAccessManager network;
    LoadTimeAnalysis analysis(&network, temp, temp);
    QSignalSpy finished(&analysis, &LoadTimeAnalysis::finished);
    analysis.start(u"http://127.0.0.1:"_s + QString::number(server.proxy().port()) + u"/"_s);
    QVERIFY(finished.wait(20000));
    QVERIFY(!finished.constFirst().at(0).toBool());
    // A failed run writes no report file.
    QVERIFY(!QFile::exists(analysisReportFile(temp)));
}

// A page nested 50,000 levels deep is not read: a German message, no element fetched, no report.
void TestLoadTime::deepPage()
{
    QTemporaryDir dir;
    const QString temp = dir.path() + u"/"_s;
    QByteArray body = "<html><head><link rel=\"stylesheet\" href=\"stil.css\"></head><body>";
    // Each of the 50,000 divisions also references an image, so fetching anything beyond the page
    // would show in the request count.
    for (int i = 0; i < 50000; ++i)
        body += "<div><img src=\"b.png\">";
    ServiceProxy server([&](const ServiceProxy::Request &) { return ServiceProxy::ok(body); });
    QVERIFY(server.start());
    QNetworkAccessManager network;
    LoadTimeAnalysis analysis(&network, temp, temp);
    QSignalSpy finished(&analysis, &LoadTimeAnalysis::finished);
    analysis.start(u"http://127.0.0.1:"_s + QString::number(server.proxy().port()) + u"/"_s);
    QVERIFY(finished.wait(20000));
    QVERIFY(!finished.constFirst().at(0).toBool());
    QCOMPARE(finished.constFirst().at(1).toString(),
        u"Die Seite ist zu tief verschachtelt (mehr als 1000 Ebenen), um sie zu untersuchen."_s);
    // Only the page itself was requested; neither the stylesheet nor any image was fetched.
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(!analysis.isRunning());
    QVERIFY(!QFile::exists(analysisReportFile(temp)));
}

QTEST_GUILESS_MAIN(TestLoadTime)
#include "tst_loadtime.moc"

/*
 * Tests the page-view analyses. ReadSpiderView and SpiderViewReport list a page's visible text and
 * sort its links into internal or external, followed or not followed. TextCodeRatio, its verdict
 * and its report compare text bytes with source bytes. PageViewAnalysis runs either view against a
 * local ServiceProxy: it fetches the page, parses it, writes the report file into the temp folder
 * and emits finished with a success flag and a message. The tests cover failures from status codes
 * and empty bodies, nesting past a depth bound, cancelling during the parse and measuring the
 * delivered bytes.
 */
#include "core/analysis/htmlparse.h"
#include "core/analysis/pageviews.h"
#include "core/analysis/reportframe.h"
#include "core/text/linefile.h"
#include "serviceproxy.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The title, style, script and comment must never show up as text. The links cover relative, root,
// parent, protocol-relative, nofollow, mailto, tel, javascript, duplicate, fragment and stylesheet
// forms.
const QString Page = u"<html><head><title>Nur Titel</title><style>p { color: red }</style>"
                     u"<script>document.write('Skripttext');</script></head><body>\n"
                     u"<p>Willkommen bei<br>Müller &amp; Söhne – Köln</p>\n"
                     u"<!-- ein\nmehrzeiliger\nKommentar -->\n"
                     u"<a href=\"impressum.html\">Impressum</a>\n"
                     u"<a href=\"/kontakt.html\">Kontakt</a>\n"
                     u"<a href=\"../eltern.html\">Eltern</a>\n"
                     u"<a href=\"../../wurzel.html\">Wurzel</a>\n"
                     u"<a href=\"//andere.test/x.html\">Andere</a>\n"
                     u"<a href=\"http://extern.test/seite?a=1&amp;b=2\" rel=\"nofollow\">Extern</a>\n"
                     u"<a href=\"mailto:info@mueller.test\">Post</a><a href=\"tel:+49221\">Tel</a>\n"
                     u"<a href=\"javascript:alert(1)\">JS</a><a href=\"impressum.html\">doppelt</a>\n"
                     u"<a href=\"seite.html#oben\">Anker</a><a href=\"stil.css\">CSS</a>\n"
                     u"</body></html>"_s;

// Builds large bodies with a single reservation. A count of 0 gives an empty array.
QByteArray repeated(const QByteArray &piece, int times)
{
    QByteArray out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}
} // namespace

class TestPageViews final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spiderView();
    void baseHref();
    void ratio_data();
    void ratio();
    void runs_data();
    void runs();
    void noframesReadAsHtml();
    void invalidAddressesDropped();
    void referencesInLinks();
    void textCodeMeasuresDeliveredBytes_data();
    void textCodeMeasuresDeliveredBytes();
    void deepPages_data();
    void deepPages();
    void stoppedRunWritesNothing();
};

void TestPageViews::spiderView()
{
    // The host has an umlaut and a port, and the page sits in /a/b/ so that the relative links can
    // be resolved.
    const SpiderView view = ReadSpiderView(Page, QUrl(u"http://www.müller.test:8080/a/b/index.html"_s));
    // Each link text is a line of its own, including the text of links that are dropped below.
    // "&amp;" is decoded, and <br> splits the paragraph.
    QCOMPARE(view.text,
        QStringList({ u"Willkommen bei"_s,
            u"Müller & Söhne – Köln"_s,
            u"Impressum"_s,
            u"Kontakt"_s,
            u"Eltern"_s,
            u"Wurzel"_s,
            u"Andere"_s,
            u"Extern"_s,
            u"Post"_s,
            u"Tel"_s,
            u"JS"_s,
            u"doppelt"_s,
            u"Anker"_s,
            u"CSS"_s }));
    // The host is compared in its fully encoded ASCII form, port included.
    const QString host = QUrl(u"http://www.müller.test:8080/"_s).toString(QUrl::FullyEncoded);
    // The list is resolved against /a/b/ and sorted. The second impressum link is merged, and the
    // fragment and .css links are missing.
    QCOMPARE(view.internalFollowed,
        QStringList({ host + u"a/b/impressum.html"_s,
            host + u"a/eltern.html"_s,
            host + u"kontakt.html"_s,
            host + u"wurzel.html"_s }));
    QVERIFY(view.internalNotFollowed.isEmpty());
    // The protocol-relative link takes the page's http scheme.
    QCOMPARE(view.externalFollowed, QStringList { u"http://andere.test/x.html"_s });
    // rel="nofollow" sends the link to the not-followed list, with "&amp;" in its address decoded.
    QCOMPARE(view.externalNotFollowed, QStringList { u"http://extern.test/seite?a=1&b=2"_s });
    QVERIFY(!view.frameset);

    // The report escapes "&" again. Its heading gives the count of 4, and external links open in a
    // new window.
    const QString report
        = SpiderViewReport(u"/prog/"_s, u"http://www.müller.test:8080/a/b/index.html"_s, view).join(u'\n');
    QVERIFY(report.contains(u"Müller &amp; Söhne – Köln<br>"_s));
    QVERIFY(report.contains(u"Interne Links auf dieser Seite, die weiterverfolgt werden würden (4):"_s));
    QVERIFY(report.contains(
        u"<a href=\"http://extern.test/seite?a=1&amp;b=2\" target=\"_blank\">http://extern.test/seite?a=1&amp;b=2</a><br>"_s));
    QVERIFY(!report.contains(u"javascript:"_s));
    QVERIFY(!report.contains(u"mailto:"_s));
    QVERIFY(!report.contains(u"Skripttext"_s));
    QVERIFY(!report.contains(u"mehrzeiliger"_s));
    QVERIFY(!report.contains(u"Nur Titel"_s));
}

// The base element overrides the page address, and the link resolved against it still counts as
// internal.
void TestPageViews::baseHref()
{
    const SpiderView view = ReadSpiderView(
        u"<head><base href=\"http://cdn.test/basis/\"></head><body><a href=\"x.html\">x</a><frameset></frameset></body>"_s,
        QUrl(u"http://www.seite.test/"_s));
    QCOMPARE(view.internalFollowed, QStringList { u"http://cdn.test/basis/x.html"_s });
}

void TestPageViews::ratio_data()
{
    QTest::addColumn<qint64>("source");
    QTest::addColumn<qint64>("text");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QString>("verdict");
    // The ratio is text*100/source truncated, so 99 of 1000 gives 9. Below 10 the page is not
    // optimal, 10–19 is still not optimal, and 20 or more is a good ratio.
    QTest::newRow("9") << qint64(1000) << qint64(99) << 9 << u"nicht optimal!"_s;
    QTest::newRow("10") << qint64(1000) << qint64(100) << 10 << u"noch nicht optimal!"_s;
    QTest::newRow("19") << qint64(1000) << qint64(199) << 19 << u"noch nicht optimal!"_s;
    QTest::newRow("20") << qint64(1000) << qint64(200) << 20 << u"gutes Ver&auml;ltnis"_s;
    // A 0-byte source gives a ratio of 0 and not a division by zero.
    QTest::newRow("0-byte source") << qint64(0) << qint64(0) << 0 << u"Grossteil Ihres Seitenquelltextes"_s;
}

void TestPageViews::ratio()
{
    QFETCH(qint64, source);
    QFETCH(qint64, text);
    QFETCH(int, ratio);
    QFETCH(QString, verdict);
    QCOMPARE(TextCodeRatio(source, text), ratio);
    QVERIFY(TextCodeVerdict(ratio).constFirst().contains(verdict));
    const QString report = TextCodeReport(u"/prog/"_s, u"http://a.test/"_s, source, text).join(u'\n');
    // The report prints the ratio right before " %</font>".
    QVERIFY(report.contains(QString::number(ratio) + u" %</font>"_s));
}

void TestPageViews::runs_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("saved");
    QTest::newRow("page") << 200 << Page.toUtf8() << true;
    // A 404 and an empty 200 body both end in the same "does not exist or is unreachable" message
    // and leave no file.
    QTest::newRow("404") << 404 << Page.toUtf8() << false;
    QTest::newRow("0 bytes") << 200 << QByteArray() << false;
}

void TestPageViews::runs()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString temp = dir.path() + u"/"_s;
    ServiceProxy server([&](const ServiceProxy::Request &) { return ServiceProxy::response(status, "X", body); });
    QVERIFY(server.start());
    QNetworkAccessManager network;
    // Both views reuse one server and one network manager. The report is deleted before each view
    // so that its existence reflects only this run.
    for (const auto view : { PageViewAnalysis::View::Spider, PageViewAnalysis::View::TextCodeRatio }) {
        QFile::remove(analysisReportFile(temp));
        // The temp folder serves as both the program folder and the temp folder.
        PageViewAnalysis analysis(&network, temp, temp);
        QSignalSpy finished(&analysis, &PageViewAnalysis::finished);
        analysis.start(view, u"http://127.0.0.1:"_s + QString::number(server.proxy().port()) + u"/a/b/index.html"_s);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.constFirst().at(0).toBool(), saved);
        QCOMPARE(QFile::exists(analysisReportFile(temp)), saved);
        if (!saved) {
            QCOMPARE(finished.constFirst().at(1).toString(),
                u"Die angegebene Internetseite existiert nicht, oder ist momentan nicht erreichbar!"_s);
        } else {
            bool ok = false;
            const QString report = readLineFile(analysisReportFile(temp), &ok).join(u'\n');
            QVERIFY(ok);
            // The spider report lists the resolved parent link, and the text-to-code report has a
            // "Seitendaten" section.
            QVERIFY(report.contains(view == PageViewAnalysis::View::Spider ? u"a/eltern.html"_s : u"Seitendaten"_s));
        }
    }
}

void TestPageViews::deepPages_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("saved");
    const QByteArray head = "<html><head><title>Tiefe Seite</title></head><body><p>Müller &amp; Söhne</p>";
    // Unclosed divs at 50,000 and 200,000 levels both exceed the 1000-level bound.
    QTest::newRow("50,000 levels") << head + repeated("<div>", 50000) + "Text" << false;
    QTest::newRow("200,000 levels") << head + repeated("<div>", 200000) + "Text" << false;
    // noframes content is parsed as HTML, so nesting hidden behind the frames hits the bound too.
    QTest::newRow("50,000 levels behind the frames") << "<html><frameset><frame src=\"a.html\"></frameset><noframes>"
            + repeated("<span>", 50000)
            + "</noframes></html>" << false;
    // 900 levels stay within the bound, and the link at the bottom is still found.
    QTest::newRow("deep, within the bound") << head + repeated("<div>", 900) + "<a href=\"tief.html\">Tief</a>" << true;
}

// A page nested beyond the bound gives a German message and no report; one within it the
// usual report.
void TestPageViews::deepPages()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString temp = dir.path() + u"/"_s;
    ServiceProxy server([&](const ServiceProxy::Request &) { return ServiceProxy::ok(body); });
    QVERIFY(server.start());
    QNetworkAccessManager network;
    for (const auto view : { PageViewAnalysis::View::Spider, PageViewAnalysis::View::TextCodeRatio }) {
        QFile::remove(analysisReportFile(temp));
        PageViewAnalysis analysis(&network, temp, temp);
        QSignalSpy finished(&analysis, &PageViewAnalysis::finished);
        analysis.start(view, u"http://127.0.0.1:"_s + QString::number(server.proxy().port()) + u"/"_s);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.constFirst().at(0).toBool(), saved);
        QCOMPARE(QFile::exists(analysisReportFile(temp)), saved);
        if (saved) {
            const QString report = readLineFile(analysisReportFile(temp)).join(u'\n');
            QVERIFY(report.contains(view == PageViewAnalysis::View::Spider ? u"/tief.html"_s : u"Seitendaten"_s));
        } else {
            QCOMPARE(finished.constFirst().at(1).toString(),
                u"Die Seite ist zu tief verschachtelt (mehr als 1000 Ebenen), um sie zu untersuchen."_s);
        }
    }
}

// Stop while the page is being read: the run ends at once, and what was read is dropped.
void TestPageViews::stoppedRunWritesNothing()
{
    QTemporaryDir dir;
    const QString temp = dir.path() + u"/"_s;
    // 20,000 paragraphs give the parse something that the cancel can interrupt.
    const QByteArray body = "<html><body>" + repeated("<p>Absatz über Größe &amp; Maß</p>", 20000) + "</body></html>";
    ServiceProxy server([&](const ServiceProxy::Request &) { return ServiceProxy::ok(body); });
    QVERIFY(server.start());
    QNetworkAccessManager network;
    PageViewAnalysis analysis(&network, temp, temp);
    QSignalSpy finished(&analysis, &PageViewAnalysis::finished);
    // Queued: runs after the fetch has handed the page on, i.e. while it is being read.
    connect(
        &network,
        &QNetworkAccessManager::finished,
        &analysis,
        [&analysis] { analysis.cancel(); },
        Qt::QueuedConnection);
    analysis.start(
        PageViewAnalysis::View::Spider, u"http://127.0.0.1:"_s + QString::number(server.proxy().port()) + u"/"_s);
    // Polls while letting events run, so the queued cancel from the connection above can take
    // effect.
    QTRY_VERIFY(!analysis.isRunning());
    // Waits for background parse jobs, so a result that arrives late would reach the spy before
    // the checks.
    waitForParseJobs();
    // Delivers any signal still queued, so an empty spy means no finished was ever emitted.
    QCoreApplication::processEvents();
    QVERIFY(finished.isEmpty());
    QVERIFY(!QFile::exists(analysisReportFile(temp)));
}

QTEST_GUILESS_MAIN(TestPageViews)
#include "tst_pageviews.moc"

// Behind the frames is a page of its own: its text and links, not its markup as text.
void TestPageViews::noframesReadAsHtml()
{
    // The links of a second noframes nested inside the first are not listed, and no markup may
    // remain in the text.
    const SpiderView view
        = ReadSpiderView(u"<html><head><title>Rahmen</title></head><frameset cols=\"20%,80%\"><frame src=\"menu.html\">"
                         u"<noframes><body><h1>Bäckerei Süd</h1><p>Brot &amp; Brötchen</p>"
                         u"<a href=\"sortiment.html\">Sortiment</a><noframes><a href=\"innen.html\">x</a></noframes>"
                         u"</body></noframes></frameset></html>"_s,
            QUrl(u"http://www.seite.test/"_s));
    QVERIFY(view.frameset);
    QCOMPARE(view.internalFollowed, QStringList { u"http://www.seite.test/sortiment.html"_s });
    QCOMPARE(view.text.mid(0, 3), (QStringList { u"Bäckerei Süd"_s, u"Brot & Brötchen"_s, u"Sortiment"_s }));
    for (const QString &line : view.text)
        QVERIFY2(!line.contains(u'<'), qPrintable(line));
}

// "&#038;" and its kin are read in links as a browser reads them.
void TestPageViews::referencesInLinks()
{
    // Decimal and hex references for "&" in an href are decoded before the address is resolved
    // against the root.
    const SpiderView view = ReadSpiderView(u"<body><a href=\"/?p=1&#038;c=2\">a</a><a href=\"/?p=2&#38;c=2\">b</a>"
                                           u"<a href=\"/?p=3&#x26;c=2\">c</a></body>"_s,
        QUrl(u"http://www.seite.test/"_s));
    QCOMPARE(view.internalFollowed,
        (QStringList { u"http://www.seite.test/?p=1&c=2"_s,
            u"http://www.seite.test/?p=2&c=2"_s,
            u"http://www.seite.test/?p=3&c=2"_s }));
}

void TestPageViews::textCodeMeasuresDeliveredBytes_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("textBytes");
    // "Grüße aus Köln" is 14 bytes in Windows-1252 and 17 in UTF-8; the frame's text joins it.
    const QByteArray page = "<html><body><p>Gr\xfc\xdf"
                            "e aus K\xf6ln</p><frameset><noframes><p>Sch\xf6n</p></noframes>"
                            "</frameset></body></html>";
    // 14 + 2 + 5 text bytes are expected whether the charset is declared or left to be guessed.
    QTest::newRow("windows-1252 declared")
        << QByteArray("text/html; charset=windows-1252") << page << qint64(14 + 2 + 5);
    QTest::newRow("windows-1252 guessed") << QByteArray("text/html") << page << qint64(14 + 2 + 5);
    // The same words take 17 bytes in UTF-8, so the bytes are counted as delivered, not after
    // decoding.
    QTest::newRow("utf-8") << QByteArray("text/html; charset=utf-8")
                           << QByteArray("<html><body><p>Gr\xc3\xbc\xc3\x9f"
                                         "e aus K\xc3\xb6ln</p></body></html>")
                           << qint64(17);
}

void TestPageViews::textCodeMeasuresDeliveredBytes()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(qint64, textBytes);
    QTemporaryDir dir;
    const QString temp = dir.path() + u"/"_s;
    ServiceProxy server(
        [&](const ServiceProxy::Request &) { return ServiceProxy::response(200, "OK", body, contentType); });
    QVERIFY(server.start());
    QNetworkAccessManager network;
    PageViewAnalysis analysis(&network, temp, temp);
    QSignalSpy finished(&analysis, &PageViewAnalysis::finished);
    analysis.start(PageViewAnalysis::View::TextCodeRatio,
        u"http://127.0.0.1:"_s + QString::number(server.proxy().port()) + u"/"_s);
    QVERIFY(finished.wait(20000));
    QVERIFY(finished.constFirst().at(0).toBool());
    const QString report = readLineFile(analysisReportFile(temp)).join(u'\n');
    // Source, code and text, in the order the report names them.
    static const QRegularExpression figure(u"(\\d+) Bytes = 0 Kilobytes"_s);
    QList<qint64> figures;
    for (auto it = figure.globalMatch(report); it.hasNext();)
        figures << it.next().captured(1).toLongLong();
    // In order: source bytes, code bytes (source minus text) and text bytes.
    QCOMPARE(figures, (QList<qint64> { body.size(), body.size() - textBytes, textBytes }));
    // The ratio is text*100/source, truncated.
    QVERIFY(report.contains(QString::number(textBytes * 100 / body.size()) + u" %</font>"_s));
}

void TestPageViews::invalidAddressesDropped()
{
    // A letter in the port, a port past 65535 and an unclosed IPv6 bracket make three addresses
    // that are dropped. Only ok.test remains, as an external link.
    const SpiderView view
        = ReadSpiderView(u"<body><a href=\"http://h.test:12a/\">a</a><a href=\"http://h.test:99999/\">b</a>"
                         u"<a href=\"http://[::1/\">c</a><a href=\"http://ok.test:8080/x\">d</a></body>"_s,
            QUrl(u"http://www.seite.test/"_s));
    QVERIFY(view.internalFollowed.isEmpty());
    QCOMPARE(view.externalFollowed, QStringList { u"http://ok.test:8080/x"_s });
    const QString report = SpiderViewReport(u"/prog/"_s, u"http://www.seite.test/"_s, view).join(u'\n');
    // No link with an empty target may reach the report.
    QVERIFY(!report.contains(u"<a href=\"\""_s));
}

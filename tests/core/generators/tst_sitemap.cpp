/*
 * Tests the sitemap pipeline in two stages: SitemapCrawl reads a site through its HTTP scanner and
 * produces SitemapRow entries, and SitemapWriter turns rows into sitemap XML, splits large lists
 * into numbered parts plus an index, and writes them to a folder. Local servers serve the pages:
 * TestHttpServer answers by path, while RawHttpServer writes raw bytes for the error cases. The
 * parse and schemaFaults helpers read the XML back and check it against the protocol's rules, so
 * writer output is judged by what a reader of the file would accept. The static helpers of both
 * classes are tested through data rows.
 */
#include "core/generators/sitemapcrawl.h"
#include "core/generators/sitemapwriter.h"
#include "core/spider/httpscan.h"
#include "testhttpserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Every element text of the document, or an error text when it does not parse.
QStringList parse(const QByteArray &xml, const QString &element, QString *error)
{
    // Reads token by token; readElementText reads up to the element's end tag, which suits loc, an
    // element without children.
    QXmlStreamReader reader(xml);
    QStringList texts;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == element)
            texts << reader.readElementText();
    }
    // error is written only on failure, so callers must start with it empty and check it
    // afterwards; texts read before the failure are still returned.
    if (reader.hasError())
        *error = reader.errorString() + u" in line "_s + QString::number(reader.lineNumber());
    return texts;
}

// What the protocol's schema enforces on one file: an http or https <loc> of at most 2,048
// characters made of URI characters only, at least one entry, and (in an index) entries that
// name files present in `folder`, which is published as `publishFolder`. Empty when it holds.
QStringList schemaFaults(
    const QByteArray &xml, const QString &folder = QString(), const QString &publishFolder = QString())
{
    QStringList faults;
    QString error;
    const QStringList locs = parse(xml, u"loc"_s, &error);
    if (!error.isEmpty())
        faults << error;
    // Plain byte search for the exact root tag, so any other spelling of the root, such as a
    // namespace prefix, counts as missing.
    const bool index = xml.contains("<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">");
    if (!index && !xml.contains("<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"))
        faults << u"no urlset or sitemapindex of the protocol's namespace"_s;
    if (locs.isEmpty())
        faults << u"no entry"_s;
    // RFC 3986 characters; "[" and "]" only around an IPv6 host.
    static const QRegularExpression uriChars(u"^https?://(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9.-]+)(:[0-9]+)?"
                                             u"([/?#][A-Za-z0-9._~:/?#@!$&'()*+,;=%-]*)?$"_s);
    for (const QString &loc : locs) {
        // The length is taken from the text as read back, after XML entities such as &amp; are
        // resolved.
        if (loc.size() > 2048)
            faults << u"longer than 2048: "_s + loc.left(40);
        if (!uriChars.match(loc).hasMatch())
            faults << u"not a URI: "_s + loc;
        // QUrl in strict mode gives a second check beside the pattern.
        if (!QUrl(loc, QUrl::StrictMode).isValid())
            faults << u"invalid: "_s + loc;
        // In an index, each loc must be publishFolder followed by a bare file name, with no
        // further slash, and that file must exist in folder; with publishFolder ending in
        // /karten/, a loc of that folder plus sitemap1.xml needs sitemap1.xml in folder.
        if (index) {
            if (!loc.startsWith(publishFolder) || loc.mid(publishFolder.size()).contains(u'/'))
                faults << u"not in the publishing folder: "_s + loc;
            else if (!QFileInfo::exists(QDir(folder).filePath(loc.mid(publishFolder.size()))))
                faults << u"names no file: "_s + loc;
        }
    }
    return faults;
}

} // namespace

// Test object whose private slots Qt Test runs one by one; each _data slot feeds its partner row
// by row.
class TestSitemap final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageRule_data()
    {
        // qualifiesAsPage: .html, .phtml, folders and paths without an extension count as pages;
        // .pdf, in any case and with a query, and images do not.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("page");
        QTest::newRow("html") << u"http://h.de/a.html"_s << true;
        QTest::newRow("phtml") << u"http://h.de/a.phtml"_s << true;
        QTest::newRow("folder") << u"http://h.de/a/"_s << true;
        QTest::newRow("no dot") << u"http://h.de/kontakt"_s << true;
        QTest::newRow("pdf") << u"http://h.de/preise.pdf"_s << false;
        QTest::newRow("PDF with query") << u"http://h.de/Preise.PDF?v=2"_s << false;
        QTest::newRow("image") << u"http://h.de/bild.jpg"_s << false;
    }
    void pageRule()
    {
        QFETCH(QString, url);
        QFETCH(bool, page);
        QCOMPARE(SitemapCrawl::qualifiesAsPage(url), page);
    }

    void readableAddress_data()
    {
        // readableAddress decodes escapes for display but keeps an escaped ampersand, whose
        // decoding would change the query, and an escape sequence that does not form valid UTF-8.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        QTest::newRow("umlauts") << u"http://h.de/gr%C3%B6%C3%9Fe.html"_s << u"http://h.de/größe.html"_s;
        QTest::newRow("blank") << u"http://h.de/mein%20ordner/"_s << u"http://h.de/mein ordner/"_s;
        QTest::newRow("escaped ampersand kept") << u"http://h.de/s.php?q=a%26b"_s << u"http://h.de/s.php?q=a%26b"_s;
        QTest::newRow("broken utf-8 kept") << u"http://h.de/%FCber"_s << u"http://h.de/%FCber"_s;
    }
    void readableAddress()
    {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        QCOMPARE(SitemapCrawl::readableAddress(url), shown);
    }

    void sessionCut_data()
    {
        // cutSession removes the pattern once. A trailing * takes the rest of the address, but the
        // pattern's leading ? stays, so shop.php?oscId=abc with ?oscId=* becomes shop.php?.
        // Without a star only the first occurrence is removed.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("result");
        QTest::newRow("star keeps the ?")
            << u"http://h.de/shop.php?oscId=abc"_s << u"?oscId=*"_s << u"http://h.de/shop.php?"_s;
        QTest::newRow("absent") << u"http://h.de/shop.php?x=1"_s << u"?oscId=*"_s << u"http://h.de/shop.php?x=1"_s;
        QTest::newRow("no star removes once")
            << u"http://h.de/a.php?sid=1&sid=1"_s << u"sid=1"_s << u"http://h.de/a.php?&sid=1"_s;
    }
    void sessionCut()
    {
        QFETCH(QString, url);
        QFETCH(QString, pattern);
        QFETCH(QString, result);
        QCOMPARE(SitemapCrawl::cutSession(url, pattern), result);
    }

    void encodeAddress_data()
    {
        // encodeAddress turns an address into a loc value: non-ASCII path and query characters
        // become UTF-8 escapes, the host takes its xn-- form, existing escapes stay, a lone %
        // becomes %25, and characters outside the URI set such as brackets, | ^ { } ` and a second
        // # are escaped. The & stays raw here; XML escaping happens only when the entry is
        // written.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("loc");
        QTest::newRow("umlaut path and blank")
            << u"http://h.de/über uns/größe.html"_s << u"http://h.de/%C3%BCber%20uns/gr%C3%B6%C3%9Fe.html"_s;
        QTest::newRow("idn host") << u"https://www.Müller-Möbel.de:8080/a?x=ä"_s
                                  << u"https://www.xn--mller-mbel-kcb9d.de:8080/a?x=%C3%A4"_s;
        QTest::newRow("existing escapes kept") << u"http://h.de/a%20b?q=50%"_s << u"http://h.de/a%20b?q=50%25"_s;
        QTest::newRow("ampersand kept for xml") << u"http://h.de/s.php?a=1&b=2"_s << u"http://h.de/s.php?a=1&b=2"_s;
        QTest::newRow("shop filter brackets") << u"https://shop.de/hosen?filter[farbe]=rot&filter[gr]=M"_s
                                              << u"https://shop.de/hosen?filter%5Bfarbe%5D=rot&filter%5Bgr%5D=M"_s;
        // Brackets around an IPv6 host stay, while those in the path are escaped.
        QTest::newRow("ipv6 host keeps its brackets")
            << u"http://[::1]:8080/a[1].html"_s << u"http://[::1]:8080/a%5B1%5D.html"_s;
        QTest::newRow("second hash") << u"http://h.de/a#b#c"_s << u"http://h.de/a#b%23c"_s;
        QTest::newRow("pipe caret braces backtick")
            << u"http://h.de/a|b^c{d}`e"_s << u"http://h.de/a%7Cb%5Ec%7Bd%7D%60e"_s;
    }
    void encodeAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, loc);
        QCOMPARE(SitemapWriter::encodeAddress(address), loc);
    }

    // w3cFromHttpDate accepts the three date forms HTTP allows, reads the two-digit year 94 as
    // 1994 and trims blanks; an impossible day, hour 24, free text and empty input give an empty
    // string.
    void httpDate()
    {
        QCOMPARE(SitemapWriter::w3cFromHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), u"1994-11-06T08:49:37+00:00"_s);
        QCOMPARE(SitemapWriter::w3cFromHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), u"1994-11-06T08:49:37+00:00"_s);
        QCOMPARE(SitemapWriter::w3cFromHttpDate("Sun Nov  6 08:49:37 1994"), u"1994-11-06T08:49:37+00:00"_s);
        QCOMPARE(SitemapWriter::w3cFromHttpDate(" Tue, 01 Dec 2026 07:00:00 GMT "), u"2026-12-01T07:00:00+00:00"_s);
        QCOMPARE(SitemapWriter::w3cFromHttpDate("Tue, 31 Feb 2026 07:00:00 GMT"), QString());
        QCOMPARE(SitemapWriter::w3cFromHttpDate("Tue, 01 Dec 2026 24:00:00 GMT"), QString());
        QCOMPARE(SitemapWriter::w3cFromHttpDate("gestern"), QString());
        QCOMPARE(SitemapWriter::w3cFromHttpDate(""), QString());
    }

    // Crawls a local site and writes its sitemap. The start page gets daily and 1.0, the others
    // weekly and 0.5, and Last-Modified becomes lastmod in W3C form. The PDF link is left out by
    // its extension although the server answers with HTML, the session id is cut so both shop
    // links collapse into one row, and &amp; in an href is read as &.
    void crawlAndWrite()
    {
        TestHttpServer server;
        auto &s = server.server();
        // Handler factory: each call captures its own copy of body for one route.
        const auto html = [](const std::string &body) {
            return [body](const httplib::Request &, httplib::Response &res) {
                res.set_content(body, "text/html; charset=utf-8");
            };
        };
        s.Get("/",
            html("<html><head><title>Start</title></head><body>"
                 "<a href=\"%C3%BCber-uns.html\">Über uns</a> "
                 "<a href=\"preise/liste.pdf\">Preise</a> "
                 "<a href=\"shop.php?oscId=abc123\">Shop</a> "
                 "<a href=\"suche.php?a=1&amp;b=2\">Suche</a> "
                 "<a href=\"mein%20ordner/\">Ordner</a>"
                 "</body></html>"));
        // httplib matches routes against the decoded path, so the start page's escaped link
        // reaches this handler.
        s.Get("/über-uns.html", [](const httplib::Request &, httplib::Response &res) {
            res.set_header("Last-Modified", "Wed, 02 Dec 2026 10:15:30 GMT");
            res.set_content("<html><body><a href=\"shop.php?oscId=def456\">Shop</a></body></html>", "text/html");
        });
        s.Get("/preise/liste.pdf", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("<html><body>kein pdf</body></html>", "text/html");
        });
        s.Get("/shop.php", html("<html><body>Shop</body></html>"));
        s.Get("/suche.php", html("<html><body>Suche</body></html>"));
        s.Get("/mein ordner/", html("<html><body>Ordner</body></html>"));
        QVERIFY(server.start());

        QTemporaryDir dir;
        SitemapCrawl crawl(dir.path() + u"/"_s);
        // Scanner settings SitemapCrawl establishes: a depth of 15 and a results file inside the
        // folder it was given.
        QCOMPARE(crawl.scan()->DepthSearchLevel(), 15);
        QCOMPARE(crawl.scan()->FileOfResults(), dir.path() + u"/quorbit3.bin"_s);
        // One download at a time keeps the crawl sequential for the exact row order compared
        // below.
        crawl.scan()->setConcurrentDownloads(1);
        // With cutting enabled, both shop links collapse into shop.php?.
        crawl.setSessionPattern(true, u"?oscId=*"_s);
        QSignalSpy finished(&crawl, &SitemapCrawl::finished);
        const QString source = server.url(QString());
        QVERIFY(crawl.start(source));
        // Waits up to 20 seconds for finished, whose first argument is the page count checked
        // below.
        QVERIFY(finished.wait(20000));

        QStringList urls;
        for (const SitemapRow &row : crawl.rows())
            urls << row.url + u" | "_s + row.lastmod + u" | "_s + row.frequency + u" | "_s + row.priority;
        const QString b = source + u"/"_s;
        QCOMPARE(urls,
            (QStringList { b + u" |  | daily | 1.0"_s,
                b + u"über-uns.html | 2026-12-02T10:15:30+00:00 | weekly | 0.5"_s,
                b + u"shop.php? |  | weekly | 0.5"_s,
                b + u"suche.php?a=1&b=2 |  | weekly | 0.5"_s,
                b + u"mein ordner/ |  | weekly | 0.5"_s }));
        // finished reports five pages, matching the five rows.
        QCOMPARE(finished.first().first().toInt(), 5);
        QVERIFY(crawl.siteRead());
        QCOMPARE(crawl.endCaption(), u"Information"_s);
        // startsWith, since the message continues after the sentence naming the domain.
        QVERIFY(crawl.endMessage().startsWith(u"Es wurden 5 Seiten von der Domain "_s + source + u" eingelesen!"_s));

        // Unticking row 4, the folder with a blank in its name, drops it from the file, so four
        // loc entries remain.
        QList<SitemapRow> rows = crawl.rows();
        rows[4].checked = false;
        const QList<SitemapFile> files
            = SitemapWriter::build(rows, u"sitemap.xml"_s, source + u'/', u"Quorbit Test"_s).files;
        QCOMPARE(files.size(), 1);
        const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                    "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\r\n"
                                    "<!-- Created by Quorbit Test -->\r\n"
                                    "   <url>\r\n"
                                    "      <loc>"
            + b.toUtf8()
            + "</loc>\r\n"
              "      <changefreq>daily</changefreq>\r\n"
              "      <priority>1.0</priority>\r\n"
              "   </url>\r\n"
              "   <url>\r\n"
              "      <loc>"
            + b.toUtf8()
            + "%C3%BCber-uns.html</loc>\r\n"
              "      <lastmod>2026-12-02T10:15:30+00:00</lastmod>\r\n"
              "      <changefreq>weekly</changefreq>\r\n"
              "      <priority>0.5</priority>\r\n"
              "   </url>\r\n"
              "   <url>\r\n"
              "      <loc>"
            + b.toUtf8()
            + "shop.php?</loc>\r\n"
              "      <changefreq>weekly</changefreq>\r\n"
              "      <priority>0.5</priority>\r\n"
              "   </url>\r\n"
              "   <url>\r\n"
              "      <loc>"
            + b.toUtf8()
            + "suche.php?a=1&amp;b=2</loc>\r\n"
              "      <changefreq>weekly</changefreq>\r\n"
              "      <priority>0.5</priority>\r\n"
              "   </url>\r\n"
              "</urlset>\r\n";
        // Exact bytes: CRLF line ends, three-space indents, lastmod only where known, and &amp;
        // for the ampersand inside a loc.
        QCOMPARE(files.first().bytes, expected);
        QCOMPARE(schemaFaults(files.first().bytes), QStringList());
        QString error;
        const QStringList locs = parse(files.first().bytes, u"loc"_s, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(locs.size(), 4);
        // Read back through the XML parser, the entity turns into & again.
        QCOMPARE(locs.at(3), b + u"suche.php?a=1&b=2"_s);

        // writeFiles stores each file under its name in the folder, and the saved bytes equal the
        // built ones.
        QVERIFY(SitemapWriter::writeFiles(dir.path(), files, &error));
        QFile file(dir.filePath(u"sitemap.xml"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected);
    }

    void umlautAddressWrittenAsUtf8()
    {
        // urlEntry escapes an address for its loc: the host takes its xn-- form, non-ASCII
        // characters, blanks, quotes and angle brackets are percent-encoded, and & and ' become
        // XML entities. Reading the built file back and decoding the host returns the original
        // host.
        SitemapRow row;
        row.url = u"http://www.bäckerei-groß.de/brötchen & brezeln.html?sorte=\"mohn\"&x='1'<2>"_s;
        const QByteArray entry = SitemapWriter::urlEntry(row);
        QVERIFY(entry.contains("<loc>http://www.xn--bckerei-gro-56a8c.de/br%C3%B6tchen%20&amp;%20brezeln.html"
                               "?sorte=%22mohn%22&amp;x=&apos;1&apos;%3C2%3E</loc>"));
        QString error;
        const QStringList locs = parse(
            SitemapWriter::build({ row }, u"s.xml"_s, u"http://www.bäckerei-groß.de/"_s, u"Q"_s).files.first().bytes,
            u"loc"_s,
            &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(QUrl(locs.first()).host(QUrl::FullyDecoded), u"www.bäckerei-groß.de"_s);
    }

    void splitsLargeLists()
    {
        // 60,000 rows are split into parts of 50,000 and 10,000 plus an index that names both
        // parts at the publishing folder.
        QList<SitemapRow> rows;
        rows.reserve(60000);
        for (int i = 0; i < 60000; ++i) {
            SitemapRow row;
            row.url = u"https://www.beispiel.de/seite-"_s + QString::number(i) + u".html"_s;
            rows.append(row);
        }
        const QList<SitemapFile> files
            = SitemapWriter::build(rows, u"sitemap.xml"_s, u"https://www.beispiel.de/"_s, u"Quorbit"_s).files;
        QCOMPARE(files.size(), 3);
        // Parts first, the index last: the order they are saved in.
        QCOMPARE(files.at(0).fileName, u"sitemap1.xml"_s);
        QCOMPARE(files.at(1).fileName, u"sitemap2.xml"_s);
        QCOMPARE(files.at(2).fileName, u"sitemap.xml"_s);
        QString error;
        // The index's loc entries are the part names appended to the publishing folder.
        QCOMPARE(parse(files.at(2).bytes, u"loc"_s, &error),
            (QStringList { u"https://www.beispiel.de/sitemap1.xml"_s, u"https://www.beispiel.de/sitemap2.xml"_s }));
        QVERIFY(files.at(2).bytes.contains("<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"));
        const QStringList first = parse(files.at(0).bytes, u"loc"_s, &error);
        const QStringList second = parse(files.at(1).bytes, u"loc"_s, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(first.size(), 50000);
        QCOMPARE(second.size(), 10000);
        QCOMPARE(second.first(), u"https://www.beispiel.de/seite-50000.html"_s);

        // The size limit splits as well, each part within it.
        SitemapLimits small;
        // With 4,096 bytes per file, 100 rows need several parts; each part, though not the index,
        // must stay within the limit, and together the parts hold all 100 entries.
        small.maxBytes = 4096;
        const QList<SitemapFile> bySize
            = SitemapWriter::build(rows.mid(0, 100), u"map.xml"_s, u"https://www.beispiel.de/"_s, u"Q"_s, small).files;
        QVERIFY(bySize.size() > 2);
        int total = 0;
        // i + 1 < size skips the last file, the index.
        for (qsizetype i = 0; i + 1 < bySize.size(); ++i) {
            QVERIFY(bySize.at(i).bytes.size() <= 4096);
            total += int(parse(bySize.at(i).bytes, u"loc"_s, &error).size());
        }
        QCOMPARE(total, 100);
        QCOMPARE(bySize.at(0).fileName, u"map1.xml"_s);
        QCOMPARE(bySize.last().fileName, u"map.xml"_s);
    }

    void unreadableSiteSaysSo_data()
    {
        // Raw answers that leave the site unreadable, each with the reason the end message must
        // give: a status code, content that is not HTML, a redirect loop, and a body that never
        // completes.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nfehlt")
                                 << u"Der Server antwortet mit dem Status 404."_s;
        QTest::newRow("no page") << QByteArray(
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\n"
            "Text") << u"Unter dieser Adresse wurde keine HTML-Seite gefunden."_s;
        // Location: / points back at the start, so every request is redirected again until the
        // crawler gives up.
        QTest::newRow("redirect without end")
            << QByteArray("HTTP/1.1 302 Found\r\nLocation: /\r\nContent-Length: 0\r\n\r\n")
            << u"Die Adresse leitet zu oft weiter."_s;
        // Head and a first piece, then a trickle that never falls silent: only the time per
        // page ends it, and a second try would trickle again.
        QTest::newRow("trickling") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                                                 "100000\r\n\r\n<html><body>")
                                   << u"Der Server antwortet nicht oder nicht vollständig innerhalb von 1 Sekunden."_s;
    }
    void unreadableSiteSaysSo()
    {
        // RawHttpServer answers a request by writing the row's bytes. A one-second timeout and a
        // direct connection make the crawl give up quickly; the message must be the exact German
        // text with the reason appended after a blank line, and the trickle must cause exactly one
        // request, so no retry happens.
        QFETCH(QByteArray, answer);
        QFETCH(QString, reason);
        // Only the trickle row's bytes end in <body>, which picks that row out.
        const bool trickle = answer.endsWith("<body>");
        RawHttpServer server([answer, trickle](const QByteArray &, QTcpSocket *socket) {
            socket->write(answer);
            if (trickle) {
                // The timer is parented to the socket, so it goes away with the socket and stops
                // writing; every 100 ms it sends 64 more bytes.
                auto *timer = new QTimer(socket);
                QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write(QByteArray(64, 'x')); });
                timer->start(100);
            }
            return false;
        });
        QVERIFY(server.start());
        QTemporaryDir dir;
        SitemapCrawl crawl(dir.path() + u"/"_s);
        // Direct connection, so no proxy sits between crawler and local server.
        crawl.scan()->setProxyType(PROXY_DIRECT);
        // One second per page, the figure in the trickle row's expected reason.
        crawl.scan()->setTimeOut(1);
        QSignalSpy finished(&crawl, &SitemapCrawl::finished);
        const QString source = server.url(QString());
        QVERIFY(crawl.start(source));
        QVERIFY(finished.wait(60000));
        QVERIFY(!crawl.siteRead());
        QVERIFY(crawl.rows().isEmpty());
        QCOMPARE(finished.first().first().toInt(), 0);
        QCOMPARE(crawl.endCaption(), u"Fehler"_s);
        QCOMPARE(crawl.endMessage(), u"Die Webseite "_s + source + u" konnte nicht eingelesen werden.\n\n"_s + reason);
        if (trickle)
            QCOMPARE(server.requests().size(), 1);
    }

    // A sitemap without entries is refused by the schema, so nothing is built.
    void nothingToList_data()
    {
        // Each row is a single row that build must reject, with the counts it reports: an unticked
        // row counts nowhere, a loc over 2,048 characters counts as tooLong, and an address
        // without scheme or outside http(s) counts as notWebAddress.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("tooLong");
        QTest::addColumn<int>("notWeb");
        QTest::newRow("unticked") << u"http://h.de/"_s << false << 0 << 0;
        QTest::newRow("too long") << u"http://h.de/"_s + QString(2037, u'a') << true << 1 << 0; // 2,049 characters
        // The limit applies to the encoded form: 712 characters as typed, but 4,212 once each ä
        // becomes a six-character escape.
        QTest::newRow("too long once encoded")
            << u"http://h.de/"_s + QString(700, u'ä') << true << 1 << 0; // 12 + 700 × 6
        QTest::newRow("no scheme") << u"h.de/seite.html"_s << true << 0 << 1;
        QTest::newRow("ftp") << u"ftp://h.de/datei.html"_s << true << 0 << 1;
    }
    void nothingToList()
    {
        QFETCH(QString, url);
        QFETCH(bool, checked);
        QFETCH(int, tooLong);
        QFETCH(int, notWeb);
        SitemapRow row;
        row.url = url;
        row.checked = checked;
        const SitemapBuild built = SitemapWriter::build({ row }, u"s.xml"_s, u"http://h.de/"_s, u"Quorbit"_s);
        // With no row left, build yields no file and zero entries.
        QVERIFY(built.isEmpty());
        QCOMPARE(built.entries, 0);
        QCOMPARE(built.tooLong, tooLong);
        QCOMPARE(built.notWebAddress, notWeb);
    }

    // Of 2,048 and 2,049 characters only the first may stand; the rest of the rows is written.
    void longAddressesLeftOutAndCounted()
    {
        // Row 1 is 13 + 2,035 = 2,048 characters and stays, while row 2 at 2,049 is counted in
        // tooLong and dropped; the rest keep their order, so loc 1 is row 1 and loc 2 is row 3
        // with its brackets escaped.
        QList<SitemapRow> rows(4);
        rows[0].url = u"https://h.de/"_s;
        rows[1].url = u"https://h.de/"_s + QString(2048 - 13, u'x');
        rows[2].url = u"https://h.de/"_s + QString(2049 - 13, u'y');
        rows[3].url = u"https://h.de/liste?filter[farbe]=rot"_s;
        const SitemapBuild built = SitemapWriter::build(rows, u"sitemap.xml"_s, u"https://h.de/"_s, u"Quorbit"_s);
        QCOMPARE(built.files.size(), 1);
        QCOMPARE(built.entries, 3);
        QCOMPARE(built.tooLong, 1);
        QCOMPARE(built.notWebAddress, 0);
        QCOMPARE(schemaFaults(built.files.first().bytes), QStringList());
        QString error;
        const QStringList locs = parse(built.files.first().bytes, u"loc"_s, &error);
        QCOMPARE(locs.at(1).size(), 2048);
        QCOMPARE(locs.at(2), u"https://h.de/liste?filter%5Bfarbe%5D=rot"_s);
    }

    void publishFolder_data()
    {
        // siteRootOf gives scheme, host and port followed by a slash. publishFolderOf gives the
        // folder of the address: a last segment like karten counts as a folder and gets its slash,
        // a page like index.html is dropped, and an address with a query yields nothing. Both are
        // empty for text without scheme or outside http(s).
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("folder");
        QTest::newRow("page address") << u"https://www.h.de/shop/index.html?x=1"_s << u"https://www.h.de/"_s
                                      << QString();
        QTest::newRow("page in a folder")
            << u"https://www.h.de/shop/index.html"_s << u"https://www.h.de/"_s << u"https://www.h.de/shop/"_s;
        QTest::newRow("folder without slash")
            << u"http://h.de:8080/karten"_s << u"http://h.de:8080/"_s << u"http://h.de:8080/karten/"_s;
        QTest::newRow("root") << u"http://h.de"_s << u"http://h.de/"_s << u"http://h.de/"_s;
        QTest::newRow("no scheme") << u"h.de/seite.html"_s << QString() << QString();
        QTest::newRow("not the web") << u"file:///tmp/"_s << QString() << QString();
    }
    void publishFolder()
    {
        QFETCH(QString, text);
        QFETCH(QString, root);
        QFETCH(QString, folder);
        QCOMPARE(SitemapWriter::siteRootOf(text), root);
        QCOMPARE(SitemapWriter::publishFolderOf(text), folder);
    }

    // A sitemap published in a folder may name addresses of that folder and below only.
    void liesInFolder_data()
    {
        // liesInFolder compares an encoded address with a folder. Scheme and port must match, with
        // a default port counting as absent; the host compares without case; the path compares
        // with case and must begin with the whole folder, slash included; escape hex compares
        // without case.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("inside");
        QTest::newRow("root of the site") << u"https://www.h.de"_s << u"https://www.h.de/"_s << true;
        QTest::newRow("page below the root") << u"https://www.h.de/a/b.html?x=1"_s << u"https://www.h.de/"_s << true;
        QTest::newRow("page in the folder")
            << u"https://www.h.de/karten/süß & sauer.html"_s << u"https://www.h.de/karten/"_s << true;
        QTest::newRow("the folder itself") << u"https://www.h.de/karten/"_s << u"https://www.h.de/karten/"_s << true;
        QTest::newRow("folder without its slash")
            << u"https://www.h.de/karten"_s << u"https://www.h.de/karten/"_s << false;
        QTest::newRow("neighbour folder of the same start")
            << u"https://www.h.de/kartenspiel/"_s << u"https://www.h.de/karten/"_s << false;
        QTest::newRow("above the folder") << u"https://www.h.de/index.html"_s << u"https://www.h.de/karten/"_s << false;
        QTest::newRow("path case differs")
            << u"https://www.h.de/Karten/a.html"_s << u"https://www.h.de/karten/"_s << false;
        QTest::newRow("umlaut folder") << u"https://h.de/größe/x.html"_s << u"https://h.de/gr%c3%b6%c3%9fe/"_s << true;
        QTest::newRow("host case differs") << u"https://WWW.H.DE/a.html"_s << u"https://www.h.de/"_s << true;
        QTest::newRow("umlaut host") << u"http://bäckerei.de/a.html"_s << u"http://xn--bckerei-5wa.de/"_s << true;
        QTest::newRow("without www") << u"https://h.de/a.html"_s << u"https://www.h.de/"_s << false;
        QTest::newRow("other scheme") << u"http://www.h.de/a.html"_s << u"https://www.h.de/"_s << false;
        QTest::newRow("default port written") << u"https://www.h.de:443/a.html"_s << u"https://www.h.de/"_s << true;
        QTest::newRow("other port") << u"http://h.de:8080/a.html"_s << u"http://h.de/"_s << false;
        QTest::newRow("other site") << u"https://www.andere.de/a.html"_s << u"https://www.h.de/"_s << false;
    }
    void liesInFolder()
    {
        QFETCH(QString, address);
        QFETCH(QString, folder);
        QFETCH(bool, inside);
        // The address passes through encodeAddress first, so rows with non-ASCII hosts and paths
        // are compared in encoded form.
        QCOMPARE(SitemapWriter::liesInFolder(SitemapWriter::encodeAddress(address), folder), inside);
    }

    // Rows outside the publishing folder are left out and counted; the rest is written.
    void addressesOutsideTheFolderLeftOut()
    {
        // Publishing in /shop/: the site page outside it and the host without www count as
        // outsideFolder, the unticked row counts nowhere, and two entries are written.
        QList<SitemapRow> rows(5);
        rows[0].url = u"https://www.h.de/shop/"_s;
        rows[1].url = u"https://www.h.de/shop/tee & kaffee.html"_s;
        rows[2].url = u"https://www.h.de/impressum.html"_s;
        rows[3].url = u"https://h.de/shop/a.html"_s;
        rows[4].url = u"https://www.h.de/shop/b.html"_s;
        rows[4].checked = false;
        const SitemapBuild built
            = SitemapWriter::build(rows, u"sitemap.xml"_s, u"https://www.h.de/shop/"_s, u"Quorbit"_s);
        QCOMPARE(built.entries, 2);
        QCOMPARE(built.outsideFolder, 2);
        QCOMPARE(built.tooLong, 0);
        QCOMPARE(built.notWebAddress, 0);
        QString error;
        QCOMPARE(parse(built.files.first().bytes, u"loc"_s, &error),
            (QStringList { u"https://www.h.de/shop/"_s, u"https://www.h.de/shop/tee%20&%20kaffee.html"_s }));
        QCOMPARE(schemaFaults(built.files.first().bytes), QStringList());

        // Nothing left in the folder: nothing is built.
        const SitemapBuild none
            = SitemapWriter::build(rows.mid(2, 2), u"sitemap.xml"_s, u"https://www.h.de/shop/"_s, u"Quorbit"_s);
        QVERIFY(none.isEmpty());
        // rows.mid(2, 2) holds only the two outside rows, so nothing is built but both are
        // counted.
        QCOMPARE(none.outsideFolder, 2);
    }

    // Index entries name the parts at the publishing folder, never below a page's address.
    void indexNamesPartsInThePublishingFolder()
    {
        // Five rows at two per part give three parts plus an index. Built once for the site root
        // and once for the karten folder, each index must name its parts at that folder, and every
        // file must pass schemaFaults against the files written to disk.
        QList<SitemapRow> rows(5);
        for (int i = 0; i < rows.size(); ++i)
            rows[i].url = u"https://www.h.de/karten/seite-"_s + QString::number(i) + u".html"_s;
        SitemapLimits two;
        two.maxUrls = 2;
        QTemporaryDir dir;
        for (const QString &folder : { u"https://www.h.de/"_s, u"https://www.h.de/karten/"_s }) {
            const SitemapBuild built = SitemapWriter::build(rows, u"sitemap.xml"_s, folder, u"Quorbit"_s, two);
            // Five rows at two per part round up to three parts, plus the index.
            QCOMPARE(built.files.size(), 4);
            QString error;
            QVERIFY2(SitemapWriter::writeFiles(dir.path(), built.files, &error), qPrintable(error));
            for (const SitemapFile &file : built.files)
                QCOMPARE(schemaFaults(file.bytes, dir.path(), folder), QStringList());
            // The index comes last, and its first loc is the folder followed by sitemap1.xml.
            QCOMPARE(parse(built.files.last().bytes, u"loc"_s, &error).first(), folder + u"sitemap1.xml"_s);
        }
    }

    // A part that cannot be written leaves every old file as it was, index and parts alike.
    void failedSaveKeepsOldFiles()
    {
        // First save: three rows at two per part give sitemap1.xml, sitemap2.xml and the index.
        // The second save needs a third part whose name is taken by a directory; writeFiles must
        // fail with an error naming that part, and afterwards the old three files still hold their
        // old bytes.
        QTemporaryDir dir;
        QList<SitemapRow> rows(3);
        for (int i = 0; i < rows.size(); ++i)
            rows[i].url = u"https://h.de/alt-"_s + QString::number(i) + u".html"_s;
        SitemapLimits two;
        two.maxUrls = 2;
        const SitemapBuild old = SitemapWriter::build(rows, u"sitemap.xml"_s, u"https://h.de/"_s, u"Q"_s, two);
        QCOMPARE(old.files.size(), 3);
        QVERIFY(SitemapWriter::writeFiles(dir.path(), old.files));

        rows.resize(5);
        for (int i = 0; i < rows.size(); ++i)
            rows[i].url = u"https://h.de/neu-"_s + QString::number(i) + u".html"_s;
        // The third part's name is taken by a folder, so it cannot be written.
        QVERIFY(QDir(dir.path()).mkdir(u"sitemap3.xml"_s));
        const SitemapBuild next = SitemapWriter::build(rows, u"sitemap.xml"_s, u"https://h.de/"_s, u"Q"_s, two);
        QCOMPARE(next.files.size(), 4);
        QString error;
        QVERIFY(!SitemapWriter::writeFiles(dir.path(), next.files, &error));
        QVERIFY2(error.contains(u"sitemap3.xml"_s), qPrintable(error));
        for (const SitemapFile &file : old.files) {
            QFile written(dir.filePath(file.fileName));
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), file.bytes);
        }
        // Hidden entries are listed too, so any extra file left by the failed save, even a hidden
        // one, would break this list.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList { u"sitemap.xml"_s, u"sitemap1.xml"_s, u"sitemap2.xml"_s }));
    }

    // A smaller save removes our own parts the index no longer names and reports foreign ones.
    void staleParts()
    {
        // Six rows at two per part write three parts and an index; then a foreign numbered
        // sitemap7.xml and an unrelated sitemap-alt.xml are added. After the one-row save,
        // removeStaleParts deletes the numbered parts the earlier save wrote, reports sitemap7.xml
        // as remaining and leaves sitemap-alt.xml alone.
        QTemporaryDir dir;
        QList<SitemapRow> rows(6);
        for (int i = 0; i < rows.size(); ++i)
            rows[i].url = u"https://h.de/s-"_s + QString::number(i) + u".html"_s;
        SitemapLimits two;
        two.maxUrls = 2;
        const SitemapBuild large = SitemapWriter::build(rows, u"sitemap.xml"_s, u"https://h.de/"_s, u"Q"_s, two);
        QCOMPARE(large.files.size(), 4);
        QVERIFY(SitemapWriter::writeFiles(dir.path(), large.files));
        QFile foreign(dir.filePath(u"sitemap7.xml"_s));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("<?xml version=\"1.0\"?><urlset/>");
        foreign.close();
        QFile other(dir.filePath(u"sitemap-alt.xml"_s));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();

        const SitemapBuild small
            = SitemapWriter::build(rows.mid(0, 1), u"sitemap.xml"_s, u"https://h.de/"_s, u"Q"_s, two);
        // One row fits into a single file, so this save writes neither parts nor an index.
        QCOMPARE(small.files.size(), 1);
        QVERIFY(SitemapWriter::writeFiles(dir.path(), small.files));
        const SitemapStaleParts stale
            = SitemapWriter::removeStaleParts(dir.path(), u"sitemap.xml"_s, small.files, u"Q"_s);
        QCOMPARE(stale.removed, (QStringList { u"sitemap1.xml"_s, u"sitemap2.xml"_s, u"sitemap3.xml"_s }));
        QCOMPARE(stale.remaining, QStringList { u"sitemap7.xml"_s });
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
            (QStringList { u"sitemap-alt.xml"_s, u"sitemap.xml"_s, u"sitemap7.xml"_s }));
        QCOMPARE(schemaFaults(small.files.first().bytes), QStringList());
    }
};

// Generates a main that runs all test slots without creating a GUI application.
QTEST_GUILESS_MAIN(TestSitemap)
#include "tst_sitemap.moc"

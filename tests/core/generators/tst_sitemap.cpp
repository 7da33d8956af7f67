#include "core/generators/sitemapcrawl.h"
#include "core/generators/sitemapwriter.h"
#include "core/spider/httpscan.h"
#include "testhttpserver.h"

#include <QDir>
#include <QFile>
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
    QXmlStreamReader reader(xml);
    QStringList texts;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == element)
            texts << reader.readElementText();
    }
    if (reader.hasError())
        *error = reader.errorString() + u" in line "_s + QString::number(reader.lineNumber());
    return texts;
}

} // namespace

class TestSitemap final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageRule_data()
    {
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
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("loc");
        QTest::newRow("umlaut path and blank")
            << u"http://h.de/über uns/größe.html"_s << u"http://h.de/%C3%BCber%20uns/gr%C3%B6%C3%9Fe.html"_s;
        QTest::newRow("idn host") << u"https://www.Müller-Möbel.de:8080/a?x=ä"_s
                                  << u"https://www.xn--mller-mbel-kcb9d.de:8080/a?x=%C3%A4"_s;
        QTest::newRow("existing escapes kept") << u"http://h.de/a%20b?q=50%"_s << u"http://h.de/a%20b?q=50%25"_s;
        QTest::newRow("ampersand kept for xml") << u"http://h.de/s.php?a=1&b=2"_s << u"http://h.de/s.php?a=1&b=2"_s;
    }
    void encodeAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, loc);
        QCOMPARE(SitemapWriter::encodeAddress(address), loc);
    }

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

    void crawlAndWrite()
    {
        TestHttpServer server;
        auto &s = server.server();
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
        QCOMPARE(crawl.scan()->DepthSearchLevel(), 15);
        QCOMPARE(crawl.scan()->FileOfResults(), dir.path() + u"/quorbit3.bin"_s);
        crawl.scan()->setConcurrentDownloads(1);
        crawl.setSessionPattern(true, u"?oscId=*"_s);
        QSignalSpy finished(&crawl, &SitemapCrawl::finished);
        const QString source = server.url(QString());
        QVERIFY(crawl.start(source));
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
        QCOMPARE(finished.first().first().toInt(), 5);
        QVERIFY(crawl.siteRead());
        QCOMPARE(crawl.endCaption(), u"Information"_s);
        QVERIFY(crawl.endMessage().startsWith(u"Es wurden 5 Seiten von der Domain "_s + source + u" eingelesen!"_s));

        QList<SitemapRow> rows = crawl.rows();
        rows[4].checked = false;
        const QList<SitemapFile> files = SitemapWriter::build(rows, u"sitemap.xml"_s, source, u"Quorbit Test"_s);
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
        QCOMPARE(files.first().bytes, expected);
        QString error;
        const QStringList locs = parse(files.first().bytes, u"loc"_s, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(locs.size(), 4);
        QCOMPARE(locs.at(3), b + u"suche.php?a=1&b=2"_s);

        QVERIFY(SitemapWriter::writeFiles(dir.path(), files, &error));
        QFile file(dir.filePath(u"sitemap.xml"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected);
    }

    void umlautAddressWrittenAsUtf8()
    {
        SitemapRow row;
        row.url = u"http://www.bäckerei-groß.de/brötchen & brezeln.html?sorte=\"mohn\"&x='1'<2>"_s;
        const QByteArray entry = SitemapWriter::urlEntry(row);
        QVERIFY(entry.contains("<loc>http://www.xn--bckerei-gro-56a8c.de/br%C3%B6tchen%20&amp;%20brezeln.html"
                               "?sorte=%22mohn%22&amp;x=&apos;1&apos;%3C2%3E</loc>"));
        QString error;
        const QStringList locs = parse(
            SitemapWriter::build({ row }, u"s.xml"_s, u"http://h.de"_s, u"Q"_s).first().bytes, u"loc"_s, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(QUrl(locs.first()).host(QUrl::FullyDecoded), u"www.bäckerei-groß.de"_s);
    }

    void splitsLargeLists()
    {
        QList<SitemapRow> rows;
        rows.reserve(60000);
        for (int i = 0; i < 60000; ++i) {
            SitemapRow row;
            row.url = u"https://www.beispiel.de/seite-"_s + QString::number(i) + u".html"_s;
            rows.append(row);
        }
        const QList<SitemapFile> files
            = SitemapWriter::build(rows, u"sitemap.xml"_s, u"https://www.beispiel.de/"_s, u"Quorbit"_s);
        QCOMPARE(files.size(), 3);
        QCOMPARE(files.at(0).fileName, u"sitemap.xml"_s);
        QCOMPARE(files.at(1).fileName, u"sitemap1.xml"_s);
        QCOMPARE(files.at(2).fileName, u"sitemap2.xml"_s);
        QString error;
        QCOMPARE(parse(files.at(0).bytes, u"loc"_s, &error),
            (QStringList { u"https://www.beispiel.de/sitemap1.xml"_s, u"https://www.beispiel.de/sitemap2.xml"_s }));
        QVERIFY(files.at(0).bytes.contains("<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"));
        const QStringList first = parse(files.at(1).bytes, u"loc"_s, &error);
        const QStringList second = parse(files.at(2).bytes, u"loc"_s, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(first.size(), 50000);
        QCOMPARE(second.size(), 10000);
        QCOMPARE(second.first(), u"https://www.beispiel.de/seite-50000.html"_s);

        // The size limit splits as well, each part within it.
        SitemapLimits small;
        small.maxBytes = 4096;
        const QList<SitemapFile> bySize
            = SitemapWriter::build(rows.mid(0, 100), u"map.xml"_s, u"http://h.de"_s, u"Q"_s, small);
        QVERIFY(bySize.size() > 2);
        int total = 0;
        for (qsizetype i = 1; i < bySize.size(); ++i) {
            QVERIFY(bySize.at(i).bytes.size() <= 4096);
            total += int(parse(bySize.at(i).bytes, u"loc"_s, &error).size());
        }
        QCOMPARE(total, 100);
        QCOMPARE(bySize.at(1).fileName, u"map1.xml"_s);
    }

    void unreadableSiteSaysSo_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nfehlt")
                                 << u"Der Server antwortet mit dem Status 404."_s;
        QTest::newRow("no page") << QByteArray(
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\n"
            "Text") << u"Unter dieser Adresse wurde keine HTML-Seite gefunden."_s;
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
        QFETCH(QByteArray, answer);
        QFETCH(QString, reason);
        const bool trickle = answer.endsWith("<body>");
        RawHttpServer server([answer, trickle](const QByteArray &, QTcpSocket *socket) {
            socket->write(answer);
            if (trickle) {
                auto *timer = new QTimer(socket);
                QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write(QByteArray(64, 'x')); });
                timer->start(100);
            }
            return false;
        });
        QVERIFY(server.start());
        QTemporaryDir dir;
        SitemapCrawl crawl(dir.path() + u"/"_s);
        crawl.scan()->setProxyType(PROXY_DIRECT);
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

    void emptyGrid()
    {
        SitemapRow row;
        row.url = u"http://h.de/"_s;
        row.checked = false;
        const QByteArray bytes
            = SitemapWriter::build({ row }, u"s.xml"_s, u"http://h.de"_s, u"Quorbit"_s).first().bytes;
        QCOMPARE(bytes,
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                       "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\r\n"
                       "<!-- Created by Quorbit -->\r\n"
                       "</urlset>\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestSitemap)
#include "tst_sitemap.moc"

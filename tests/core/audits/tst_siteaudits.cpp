#include "core/app/programinfo.h"
#include "core/audits/brokenlinksaudit.h"
#include "core/audits/competitorkeywordsaudit.h"
#include "core/audits/metatagaudit.h"
#include "core/audits/metatagread.h"
#include "core/audits/missingtagsaudit.h"
#include "core/audits/outgoinglinksaudit.h"
#include "core/audits/spiderviewcapture.h"
#include "core/spider/httpscan.h"
#include "core/text/codepage.h"
#include "core/text/linefile.h"
#include "testhttpserver.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A small German site: a start page with all three tags, a contact page whose meta tags
// carry "lang" before "content", a page with an empty description, a page without any head
// tag, a missing page, a "$" address and a link to another host.
void serveSite(httplib::Server &server)
{
    const auto html = [](const std::string &body) {
        return [body](const httplib::Request &, httplib::Response &res) {
            res.set_content(body, "text/html; charset=utf-8");
        };
    };
    server.Get("/",
        html("<html><head><title>Müller &amp; Söhne – Möbel</title>"
             "<meta name=\"description\" content=\"Schöne Tische für Groß und Klein\">"
             "<meta name=\"keywords\" content=\"Möbel, Tische, möbel\">"
             "</head><body>"
             "<a href=\"kontakt.html\">Kontakt</a> <a href=\"leer.html\">Leer</a> "
             "<a href=\"ohne/\">Ohne</a> <a href=\"fehlt.html\">Fehlt</a> "
             "<a href=\"preis$.html\">Preis</a> "
             "<a href=\"http://www.extern-beispiel.de/info.html\">Extern</a>"
             "</body></html>"));
    server.Get("/kontakt.html",
        html("<html><head><title>Kontakt</title>"
             "<meta name=\"description\" lang=\"de\" content=\"Rufen Sie uns an\">"
             "<meta name=\"keywords\" lang=\"de\" content=\"TISCHE, Stühle\">"
             "</head><body><a href=\"/\">Start</a></body></html>"));
    server.Get("/leer.html",
        html("<html><head><title>Leer</title><meta name=\"description\" content=\"\">"
             "</head><body>leer</body></html>"));
    server.Get("/ohne/", html("<html><head></head><body>ohne Kopf</body></html>"));
}

struct Site
{
    TestHttpServer server;
    THttpScan scan;
    QString start;

    Site()
    {
        serveSite(server.server());
        server.start();
        start = server.url(u"/"_s);
        // One download at a time keeps the order of the events, and so the memo, fixed.
        scan.setConcurrentDownloads(1);
        scan.setLinkScan(scanInitialSite);
        scan.setFileOfResults(QString());
    }

    bool run(SiteAudit &audit)
    {
        QSignalSpy done(&audit, &CrawlListener::finished);
        audit.begin(&scan, start, QDate(2026, 12, 13));
        if (!scan.Start(start))
            return false;
        return done.wait(20000);
    }
};

QStringList texts(const AuditEndReport &report)
{
    QStringList out;
    for (const AuditMessage &message : report.messages)
        out << message.text;
    return out;
}

} // namespace

class TestSiteAudits final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_temp.reset(new QTemporaryDir); }

    void metaTagRead_data()
    {
        QTest::addColumn<QStringList>("tag");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("name first")
            << QStringList { u"META"_s, u"NAME"_s, u"description"_s, u"CONTENT"_s, u"Schön"_s, QString(), QString() }
            << int(MetaTagKind::Description) << u"Schön"_s;
        QTest::newRow("lang before content")
            << QStringList { u"META"_s, u"NAME"_s, u"keywords"_s, u"LANG"_s, u"de"_s, u"CONTENT"_s, u"a, b"_s }
            << int(MetaTagKind::Keywords) << u"a, b"_s;
        QTest::newRow("content first") << QStringList { u"META"_s,
            u"CONTENT"_s,
            u"Größe & Maß"_s,
            u"NAME"_s,
            u"Description"_s,
            QString(),
            QString() } << int(MetaTagKind::Description)
                                       << u"Größe & Maß"_s;
        QTest::newRow("lang xml:lang then content")
            << QStringList { u"META"_s, u"LANG"_s, u"de"_s, u"NAME"_s, u"metakeywords"_s, u"CONTENT"_s, u"x"_s }
            << int(MetaTagKind::Keywords) << u"x"_s;
        QTest::newRow("title")
            << QStringList { u"TITLE"_s, u"TITLE"_s, u"Über uns"_s, QString(), QString(), QString(), QString() }
            << int(MetaTagKind::Title) << u"Über uns"_s;
        QTest::newRow("robots")
            << QStringList { u"META"_s, u"NAME"_s, u"robots"_s, u"CONTENT"_s, u"index"_s, QString(), QString() }
            << int(MetaTagKind::Other) << u"index"_s;
    }
    void metaTagRead()
    {
        QFETCH(QStringList, tag);
        QFETCH(int, kind);
        QFETCH(QString, text);
        HtmlMetaTag t;
        t.tagType = tag[0];
        t.attrib1 = tag[1];
        t.value1 = tag[2];
        t.attrib2 = tag[3];
        t.value2 = tag[4];
        t.attrib3 = tag[5];
        t.value3 = tag[6];
        QCOMPARE(int(metaTagKind(t)), kind);
        QCOMPARE(metaTagText(t), text);
    }

    void metaTagAnalysis()
    {
        Site site;
        MetaTagAudit audit;
        QVERIFY(site.run(audit));
        const QString s = site.start;
        const QStringList expected = {
            u" "_s,
            u" "_s,
            u"URL: "_s + s,
            u"Title: Müller & Söhne – Möbel"_s,
            u"Description: Schöne Tische für Groß und Klein"_s,
            u"Keywords: Möbel, Tische, möbel"_s,
            u" "_s,
            u" "_s,
            u"URL: "_s + s + u"kontakt.html"_s,
            u"Title: Kontakt"_s,
            u"Description: Rufen Sie uns an"_s,
            u"Keywords: TISCHE, Stühle"_s,
            u" "_s,
            u" "_s,
            u"URL: "_s + s + u"leer.html"_s,
            u"Title: Leer"_s,
            u"Description: "_s,
        };
        QCOMPARE(audit.memoLines(), expected);
        QCOMPARE(texts(audit.endReport()), QStringList { u"Fertig: 3 Web-Seiten wurden überprüft!"_s });
        QCOMPARE(audit.endReport().saveReportType, u"Metatag-Analyse"_s);
        QVERIFY(!audit.isAttached());

        // The save writes the memo as it stands, in Windows-1252 with CR LF.
        const QString path = m_temp->filePath(u"Metatag-Analyse_127_0_0_1.txt"_s);
        QVERIFY(audit.save(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith(" \r\n \r\nURL: http://127.0.0.1:"));
        QVERIFY(bytes.contains("Title: M\xfcller & S\xf6hne \x96 M\xf6"
                               "bel\r\n"));
        QCOMPARE(readLineFile(path), expected);
    }

    void brokenLinks()
    {
        Site site;
        BrokenLinksAudit audit;
        QVERIFY(site.run(audit));
        const QString s = site.start;
        const QStringList expected = {
            u"OK: "_s + s,
            u"OK: "_s + s + u"kontakt.html"_s,
            u"OK: "_s + s + u"leer.html"_s,
            u"OK: "_s + s + u"ohne/"_s,
            u"Broken Link ----- Die URL "_s + s + u"fehlt.html wird nicht gefunden! (Quelle: "_s + s + u")"_s,
            QString(),
            QString(),
            u"Folgende Brokenlinks wurden gefunden:"_s,
            QString(),
            s + u"fehlt.html"_s,
            QString(),
            u"Fertig: 4 Links sind OK. 1 Links sind defekt."_s,
        };
        QCOMPARE(audit.memoLines(), expected);
        QCOMPARE(audit.brokenLinks(), QStringList { s + u"fehlt.html"_s });
        QCOMPARE(texts(audit.endReport()), QStringList { u"Fertig: 4 Links sind OK. 1 Links sind defekt."_s });
        QCOMPARE(audit.endReport().saveReportType, u"Broken-Links"_s);
    }

    void brokenLinksAcrossRedirectsAndFiles_data()
    {
        QTest::addColumn<bool>("checkFiles");
        QTest::newRow("with files") << true;
        QTest::newRow("pages only") << false;
    }
    void brokenLinksAcrossRedirectsAndFiles()
    {
        // Working chains of 301 and of four 302, a letter-case twin that is missing, a page
        // that takes three seconds, a missing picture, a base address that sends a link
        // astray, and a page on another port of the same host.
        QFETCH(bool, checkFiles);
        TestHttpServer elsewhere;
        elsewhere.server().Get(".*", [](const httplib::Request &, httplib::Response &res) {
            res.status = 404;
            res.set_content("<html>fehlt</html>", "text/html");
        });
        QVERIFY(elsewhere.start());
        TestHttpServer server;
        std::mutex mutex;
        QStringList asked;
        const auto page = [](const std::string &body) { return "<html><body>" + body + "</body></html>"; };
        server.server().Get(".*", [&](const httplib::Request &req, httplib::Response &res) {
            const std::string path = req.path;
            {
                std::lock_guard lock(mutex);
                asked << QString::fromStdString(path);
            }
            const auto redirect = [&res](int status, const std::string &to) {
                res.status = status;
                res.set_header("Location", to);
            };
            if (path == "/") {
                res.set_content(page("<a href=\"ordner\">Ordner</a> <a href=\"/alt.html\">Alt</a> "
                                     "<a href=\"/k1.html\">Kette</a> <a href=\"/s10/p1007.html\">klein</a> "
                                     "<a href=\"/s10/P1007.html\">GROSS</a> <a href=\"/langsam.html\">Langsam</a> "
                                     "<img src=\"/bilder/fehlt.png\"> <img src=\"/bilder/da.png\"> "
                                     "<a href=\"/basis.html\">Basis</a> "
                                     "<a href=\""
                                    + elsewhere.url(u"/weg.html"_s).toStdString() + "\">Nebenan</a>"),
                    "text/html");
            } else if (path == "/ordner") {
                redirect(301, "/ordner/");
            } else if (path == "/alt.html") {
                redirect(301, "/zwischen.html");
            } else if (path == "/zwischen.html") {
                redirect(301, "/neu.html");
            } else if (path.starts_with("/k") && path != "/k5.html") {
                redirect(302, "/k" + std::to_string(path[2] - '0' + 1) + ".html");
            } else if (path == "/langsam.html") {
                std::this_thread::sleep_for(std::chrono::seconds(3));
                res.set_content(page("endlich"), "text/html");
            } else if (path == "/bilder/da.png") {
                res.set_content(std::string("\x89PNG\r\n\x1a\n", 8), "image/png");
            } else if (path == "/basis.html") {
                res.set_content("<html><head><base href=\"/anderswo/\"></head><body><a href=\"kaputt.html\">K</a>"
                                "</body></html>",
                    "text/html");
            } else if (path == "/ordner/" || path == "/neu.html" || path == "/k5.html" || path == "/s10/p1007.html") {
                res.set_content(page("da"), "text/html");
            } else {
                res.status = 404;
                res.set_content(page("nicht gefunden"), "text/html");
            }
        });
        QVERIFY(server.start());
        THttpScan scan;
        scan.setProxyType(PROXY_DIRECT);
        scan.setLinkScan(scanInitialSite);
        scan.setFileOfResults(QString());
        BrokenLinksAudit audit;
        audit.setCheckFiles(checkFiles);
        QSignalSpy done(&audit, &CrawlListener::finished);
        const QString s = server.url(u"/"_s);
        audit.begin(&scan, s, QDate(2026, 12, 13));
        QVERIFY(scan.Start(s));
        QVERIFY(done.wait(60000));

        QStringList broken;
        for (const QString &line : audit.memoLines()) {
            if (line.startsWith(u"Broken Link"_s))
                broken << line;
        }
        broken.sort();
        const auto line = [](const QString &url, const QString &source) -> QString {
            return u"Broken Link ----- Die URL "_s + url + u" wird nicht gefunden! (Quelle: "_s + source + u")"_s;
        };
        QStringList expected { line(server.url(u"/anderswo/kaputt.html"_s), server.url(u"/basis.html"_s)),
            line(server.url(u"/s10/P1007.html"_s), s) };
        if (checkFiles)
            expected << line(server.url(u"/bilder/fehlt.png"_s), s);
        expected.sort();
        QCOMPARE(broken, expected);
        QCOMPARE(audit.secondCount(), expected.size());
        // Every working page was read once: the chains' ends and the slow page among them.
        QCOMPARE(audit.firstCount(), 7);
        std::lock_guard lock(mutex);
        QCOMPARE(asked.count(u"/bilder/da.png"_s), checkFiles ? 1 : 0);
        QCOMPARE(asked.count(u"/langsam.html"_s), 1);
        // The crawler is handed back without the audit's option.
        QVERIFY(!scan.CheckFiles());
    }

    void outgoingLinks()
    {
        Site site;
        OutgoingLinksAudit audit;
        QVERIFY(site.run(audit));
        const QString s = site.start;
        const QStringList expected = {
            u"Ausgehender Link auf "_s + s + u": http://www.extern-beispiel.de/info.html - Linktyp: htm"_s,
            QString(),
            u"Fertig: 1 Links zu 1 unterschiedlichen Domains, gehen von Ihrer Seite aus."_s,
        };
        QCOMPARE(audit.memoLines(), expected);
        QCOMPARE(audit.domains(), QStringList { u"WWW.EXTERN-BEISPIEL.DE"_s });
        QCOMPARE(texts(audit.endReport()), QStringList { expected.last() });
        QCOMPARE(audit.endReport().saveReportType, u"Ausgehende Links"_s);
    }

    void outgoingByHost_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("outgoing");
        QTest::newRow("https page of an http site")
            << u"https://www.müller-möbel.de/kontakt.html"_s << u"http://www.müller-möbel.de"_s << false;
        QTest::newRow("www and case") << u"http://Shop.Example.DE/a"_s << u"https://www.shop.example.de/"_s << false;
        QTest::newRow("other host") << u"https://www.example.com/?a=1&b=2"_s << u"http://shop.example.de"_s << true;
        QTest::newRow("site without scheme") << u"http://other.de/"_s << u"shop.example.de"_s << true;
        QTest::newRow("sub-domain") << u"http://blog.example.de/"_s << u"http://example.de"_s << true;
        QTest::newRow("mail") << u"info@example.com"_s << u"http://example.de"_s << false;
        QTest::newRow("address inside query")
            << u"http://counter.test/?u=http://example.de"_s << u"http://example.de"_s << true;
    }
    void outgoingByHost()
    {
        QFETCH(QString, link);
        QFETCH(QString, site);
        QFETCH(bool, outgoing);
        QCOMPARE(OutgoingLinksAudit::isOutgoing(link, site), outgoing);
    }

    void missingTags()
    {
        Site site;
        MissingTagsAudit audit;
        QVERIFY(site.run(audit));
        const QString s = site.start;
        const QString dashes(81, u'-');
        const QStringList expected = {
            dashes,
            u"Anylseergebnisse auf fehlende Metaangaben:"_s,
            u"Analysierte Webseite: "_s + s,
            u"Analysedatum: 13.12.2026"_s,
            u"Dieser Bericht wurde mit "_s + programTitle() + u" - "_s + productLabel() + u" von Veltane erstellt!"_s,
            dashes,
            QString(),
            u"Seiten auf denen kein Title-Tag enthalten ist:"_s,
            QString(),
            s + u"ohne/"_s,
            QString(),
            QString(),
            u"Seiten auf denen keine Description-Tags enthalten ist:"_s,
            QString(),
            s + u"leer.html"_s,
            s + u"ohne/"_s,
            QString(),
            QString(),
            u"Seiten auf denen keine Keyword-Tags enthalten sind:"_s,
            QString(),
            s + u"leer.html"_s,
            s + u"ohne/"_s,
            QString(),
            QString(),
            dashes,
            QString(),
            u"Es wurden Seiten gefunden, bei denen Metatags fehlen. Wir empfehlen diese mit den nötigen Metaangaben zu ergänzen!"_s,
            QString(),
            dashes,
            u"Fertig: 4 Web-Seiten wurden überprüft!"_s,
            dashes,
            QString(),
        };
        QCOMPARE(audit.memoLines(), expected);
        QVERIFY(audit.endReport().messages.isEmpty());
        QCOMPARE(audit.endReport().saveReportType, u"FehlendeTags-Analyse"_s);
    }

    void competitorKeywords()
    {
        Site site;
        CompetitorKeywordsAudit audit;
        QVERIFY(site.run(audit));
        QCOMPARE(audit.memoLines(), (QStringList { u"Möbel, Tische, möbel"_s, u"TISCHE, Stühle"_s }));
        QCOMPARE(texts(audit.endReport()), QStringList { u"Fertig: 4 Web-Seiten wurden überprüft!"_s });
        QCOMPARE(audit.endReport().saveReportType, u"Wettbewerber-Analyse"_s);

        const QString path = m_temp->filePath(u"Wettbewerber-Analyse.txt"_s);
        QVERIFY(audit.save(path));
        QCOMPARE(readLineFile(path), (QStringList { u"Möbel"_s, u"Tische"_s, u"möbel"_s, u"TISCHE"_s, u"Stühle"_s }));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(),
            QByteArray("M\xf6"
                       "bel\r\nTische\r\nm\xf6"
                       "bel\r\nTISCHE\r\nSt\xfchle\r\n"));
        file.close();

        QSignalSpy replaced(&audit, &SiteAudit::memoReplaced);
        QVERIFY(audit.removeDuplicateKeywords(path));
        const QStringList tidy = { u"Möbel"_s, u"Stühle"_s, u"Tische"_s };
        QCOMPARE(readLineFile(path), tidy);
        QCOMPARE(audit.memoLines(), tidy);
        QCOMPARE(replaced.count(), 1);
    }

    void keywordsWithoutDuplicates()
    {
        QCOMPARE(CompetitorKeywordsAudit::withoutDuplicates(
                     { u"zebra"_s, u" Äpfel"_s, u"apfel"_s, u"Zebra "_s, u"APFEL"_s, u"straße"_s }),
            (QStringList { u"apfel"_s, u"straße"_s, u"zebra"_s, u" Äpfel"_s }));
    }

    void noTagsAtAll()
    {
        TestHttpServer server;
        server.server().Get("/", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("<html><head></head><body><a href=\"b.html\">b</a></body></html>", "text/html");
        });
        server.server().Get("/b.html", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("<html><body>b</body></html>", "text/html");
        });
        QVERIFY(server.start());
        THttpScan scan;
        scan.setConcurrentDownloads(1);
        scan.setLinkScan(scanInitialSite);
        scan.setFileOfResults(QString());
        const QString start = server.url(u"/"_s);

        MissingTagsAudit missing;
        QSignalSpy done(&missing, &CrawlListener::finished);
        missing.begin(&scan, start);
        QVERIFY(scan.Start(start));
        QVERIFY(done.wait(20000));
        // Both pages lack every tag: they are listed, and the verdict is not "Perfekt!".
        QCOMPARE(missing.withoutTitle(), (QStringList { start, start + u"b.html"_s }));
        QVERIFY(missing.memoLines().contains(u"Fertig: 2 Web-Seiten wurden überprüft!"_s));
        QVERIFY(
            !missing.memoLines().contains(u"Es wurden keine Seiten gefunden, bei denen Metatags fehlten. Perfekt!"_s));

        MetaTagAudit meta;
        QSignalSpy metaDone(&meta, &CrawlListener::finished);
        meta.begin(&scan, start);
        QVERIFY(scan.Start(start));
        QVERIFY(metaDone.wait(20000));
        QVERIFY(meta.memoLines().isEmpty());
        QCOMPARE(texts(meta.endReport()),
            (QStringList { u"Fertig: 0 Web-Seiten wurden überprüft!"_s,
                u"Keine Metatags gefunden in der Domain: "_s + start
                    + u"\n\nBitte bauen Sie zur Suchmaschinenoptimierung Metatags in die Seite ein, insofern dies "
                      u"ihre Seite ist!\nBenutzen Sie hierzu den Metatag-Generator."_s }));
        QVERIFY(meta.endReport().saveReportType.isEmpty());

        CompetitorKeywordsAudit keywords;
        QSignalSpy keywordsDone(&keywords, &CrawlListener::finished);
        keywords.begin(&scan, start);
        QVERIFY(scan.Start(start));
        QVERIFY(keywordsDone.wait(20000));
        QCOMPARE(keywords.endReport().messages.size(), 2);
        QCOMPARE(keywords.endReport().messages.at(1).icon, AuditMessage::Icon::Error);
        QVERIFY(
            keywords.endReport().messages.at(1).text.startsWith(u"Keine Keyword-Metatags gefunden in der Domain: "_s));
        QVERIFY(keywords.endReport().saveReportType.isEmpty());

        OutgoingLinksAudit outgoing;
        QSignalSpy outgoingDone(&outgoing, &CrawlListener::finished);
        outgoing.begin(&scan, start);
        QVERIFY(scan.Start(start));
        QVERIFY(outgoingDone.wait(20000));
        QVERIFY(outgoing.memoLines().isEmpty());
        QVERIFY(outgoing.endReport().messages.isEmpty());
        QVERIFY(outgoing.endReport().saveReportType.isEmpty());
    }

    void spiderView()
    {
        Site site;
        site.start += u"kontakt.html"_s;
        site.scan.setDepthSearchLevel(1);
        SpiderViewCapture capture;
        QSignalSpy done(&capture, &CrawlListener::finished);
        capture.begin(&site.scan);
        QVERIFY(site.scan.Start(site.start));
        QVERIFY(done.wait(20000));
        QCOMPARE(capture.url(), site.start);
        QCOMPARE(capture.title(), u"Kontakt"_s);
        QCOMPARE(capture.description(), u"Rufen Sie uns an"_s);
        QCOMPARE(capture.keywords(), u"TISCHE, Stühle"_s);
    }

private:
    std::unique_ptr<QTemporaryDir> m_temp;
};

QTEST_GUILESS_MAIN(TestSiteAudits)
#include "tst_siteaudits.moc"

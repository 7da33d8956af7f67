/*
 * Tests RankingCheck, which fetches result pages from search engines described by .ran templates,
 * looks for a site on them, and emits progress lines, keeps copies of the pages and writes an HTML
 * report. FixtureEngines runs a loopback HTTP server with two styles of engine, and init writes a
 * template for each under the program's Projects/Templates folder. Other tests add their own
 * servers and templates for a refused port, broken answers and UTF-8 pages. The checks cover the
 * exact request addresses, progress and report text, failed engines, an umlaut site in both forms,
 * a page limit of zero and cancellation.
 */
#include "core/app/datapaths.h"
#include "core/ranking/rankingcheck.h"
#include "core/ranking/rankingtemplate.h"
#include "core/text/convert.h"
#include "core/text/linefile.h"
#include "testfiles.h"
#include "testhttpserver.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Lets RankingResult be stored in QVariant; init also registers it at run time.
Q_DECLARE_METATYPE(RankingResult)

namespace {

// Two loopback engines: "eins_DE" numbers its results (start=1, 11, 21 ...), "zwei_COM" its
// pages (/seite/1, /seite/2 ...). A page lists the site when the test says so.
class FixtureEngines
{
public:
    // /suche turns a result number into a page number: start=1 gives page 1, and start=11 gives
    // (11-1)/10+1 = 2. /seite takes the page from the path. Both handlers record the request
    // target first, so the tests can compare every address that was asked.
    FixtureEngines()
    {
        m_server.server().Get("/suche", [this](const httplib::Request &req, httplib::Response &res) {
            record(req);
            const int start = std::stoi(req.get_param_value("start"));
            res.set_content(page(u"eins"_s, (start - 1) / 10 + 1), "text/html; charset=windows-1252");
        });
        m_server.server().Get(R"(/seite/(\d+))", [this](const httplib::Request &req, httplib::Response &res) {
            record(req);
            res.set_content(page(u"zwei"_s, std::stoi(req.matches[1])), "text/html");
        });
        QVERIFY(m_server.start());
    }

    /// The site turns up on this page of the engine (0 = never).
    void listSiteOn(const QString &engine, int page)
    {
        // The handlers run on the server's threads while the test thread sets pages and reads
        // targets, so both shared members are guarded by the mutex.
        QMutexLocker lock(&m_mutex);
        m_sitePage[engine] = page;
    }
    QStringList targets()
    {
        QMutexLocker lock(&m_mutex);
        return m_targets;
    }
    QString base() const { return m_server.url(); }

private:
    void record(const httplib::Request &req)
    {
        QMutexLocker lock(&m_mutex);
        m_targets.append(QString::fromStdString(req.target));
    }
    // Builds three other links, each named by the page number and its position, and adds the
    // site's link only on the configured page. The site link is in upper case and in single-byte
    // bytes, matching the windows-1252 header that /suche sends.
    std::string page(const QString &engine, int number)
    {
        QMutexLocker lock(&m_mutex);
        std::string html = "<html><body><h1>Ergebnisse</h1>\r\n<ol>\r\n";
        for (int i = 1; i <= 3; ++i)
            html += "<li><a href=\"http://andere" + std::to_string(number) + std::to_string(i)
                + ".test/\">x</a></li>\r\n";
        // value gives 0 for an engine that was never configured, and page numbers start at 1, so
        // such an engine never lists the site.
        if (m_sitePage.value(engine) == number)
            html += "<li><a href=\"http://WWW.B\xc4"
                    "CKEREI.TEST/brot\">B\xe4"
                    "ckerei</a></li>\r\n";
        return html + "</ol></body></html>\r\n";
    }

    TestHttpServer m_server;
    QMutex m_mutex;
    QHash<QString, int> m_sitePage; // guarded by m_mutex
    QStringList m_targets; // guarded by m_mutex
};

void writeTemplate(const DataPaths &paths, const QString &file, const QString &body)
{
    // Templates are read from the program path's Projects/Templates folder. The body is written as
    // Latin-1, so it must keep to characters in that range.
    const QString folder = paths.program(u"Projects/Templates/"_s);
    QDir().mkpath(folder);
    QFile out(folder + file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(body.toLatin1());
}

} // namespace

class TestRankingCheck final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Each test gets a new temporary root, new data paths and a new fixture server. The eins
        // template puts result numbers into start, while the zwei template counts pages with
        // Step=1 and puts the page into the path.
        qRegisterMetaType<RankingResult>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_paths = DataPaths::forRoot(m_dir->path());
        QDir().mkpath(m_paths.tempFolder);
        m_engines = std::make_unique<FixtureEngines>();
        writeTemplate(m_paths,
            u"eins_DE.ran"_s,
            u"[SETTINGS]\r\nBasicURL="_s + m_engines->base() + u"/suche?q=KTQKEYWORD&start=KTQPOS\r\nOffset=1\r\n"_s);
        writeTemplate(m_paths,
            u"zwei_COM.ran"_s,
            u"[SETTINGS]\r\nBasicURL="_s + m_engines->base()
                + u"/seite/KTQPOS?suche=KTQKEYWORD\r\nReplaceSlashInURL=%20\r\nOffset=1\r\nStep=1\r\n"_s);
    }

    void cleanup()
    {
        // Stops the fixture server before its temporary folder is removed.
        m_engines.reset();
        m_dir.reset();
    }

    void pagesUntilTheSiteAndTheReport()
    {
        // eins lists the site on page 2 and zwei never does, so with maxPage 3 eins stops after
        // two pages while zwei asks all three.
        m_engines->listSiteOn(u"eins"_s, 2);
        m_engines->listSiteOn(u"zwei"_s, 0);
        RankingCheck check(m_paths);
        QSignalSpy lines(&check, &RankingCheck::progressLine);
        QSignalSpy finished(&check, &RankingCheck::finished);
        RankingRequest request;
        request.siteAddress = reduceSiteAddress(u"www.bäckerei.test"_s);
        request.searchTerm = u"Brot & Brötchen #1"_s;
        request.maxPage = 3;
        request.engines = { u"eins_DE"_s, u"zwei_COM"_s };
        request.projectName = u"Bäckerei Müller"_s;
        QVERIFY(check.start(request));
        // A second start while the check is running is refused.
        QVERIFY(!check.start(request));
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.at(0).at(0).toBool(), true);

        // The exact addresses: results numbered 1, 11 (found there); pages 1, 2, 3 (never found).
        QCOMPARE(m_engines->targets(),
            (QStringList { u"/suche?q=Brot+%26+Br%C3%B6tchen+%231&start=1"_s,
                u"/suche?q=Brot+%26+Br%C3%B6tchen+%231&start=11"_s,
                u"/seite/1?suche=Brot%20%26%20Br%C3%B6tchen%20%231"_s,
                u"/seite/2?suche=Brot%20%26%20Br%C3%B6tchen%20%231"_s,
                u"/seite/3?suche=Brot%20%26%20Br%C3%B6tchen%20%231"_s }));

        QStringList log;
        for (const auto &line : lines)
            log << line.at(0).toString();
        // Position lines name the engine with its underscore replaced by a dot; an engine that
        // never lists the site ends with "nicht gefunden".
        QCOMPARE(log,
            (QStringList { u"Durchsuche Seite: 1 / eins_DE"_s,
                u"Durchsuche Seite: 2 / eins_DE"_s,
                u"Position: eins.DE / Seite 2"_s,
                u"Durchsuche Seite: 1 / zwei_COM"_s,
                u"Durchsuche Seite: 2 / zwei_COM"_s,
                u"Durchsuche Seite: 3 / zwei_COM"_s,
                u"Position: zwei.COM / nicht gefunden"_s }));

        // Every fetched page is kept in the temporary folder.
        for (const QString &file : { u"eins_DE1.html"_s, u"eins_DE2.html"_s, u"zwei_COM3.html"_s })
            QVERIFY2(QFile::exists(m_paths.temp(file)), qPrintable(file));
        // No third eins page is kept, because eins stopped as soon as the site turned up on page
        // 2.
        QVERIFY(!QFile::exists(m_paths.temp(u"eins_DE3.html"_s)));
        QVERIFY(readLineFile(m_paths.temp(u"eins_DE2.html"_s)).join(u'\n').contains(u"WWW.BÄCKEREI.TEST"_s));

        // The report lies directly in the reports folder, with no subfolder, and is named
        // Ranking_, then the SafeFileName of the project name, then .html.
        const QString report = rankingReportFile(m_paths.reportsFolder(), u"Bäckerei Müller"_s);
        QCOMPARE(check.reportPath(), report);
        QVERIFY(report.startsWith(m_paths.reportsFolder()));
        QVERIFY(!report.mid(m_paths.reportsFolder().size()).contains(u'/'));
        QCOMPARE(QFileInfo(report).fileName(), u"Ranking_"_s + SafeFileName(u"Bäckerei Müller"_s) + u".html"_s);
        const QStringList saved = readLineFile(report);
        QCOMPARE(saved, check.reportLines());
        const QString text = saved.join(u'\n');
        // The report header escapes the & of the search term as &amp; and keeps the umlauts and #
        // as they are.
        QVERIFY(text.contains(u"Seite: www.bäckerei.test - Suchbegriff: Brot &amp; Brötchen #1"_s));
        QVERIFY(text.contains(u"\nRanking-Bericht\n"_s));
        // Two lines below an engine's row comes the link to the page where the site was found,
        // with its & escaped for HTML.
        const qsizetype first = saved.indexOf(u"eins.DE<br><span class=\"X_good\">Seite 2</span>"_s);
        QVERIFY(first > 0);
        QCOMPARE(saved.at(first + 2),
            u"<a href=\""_s + m_engines->base()
                + u"/suche?q=Brot+%26+Br%C3%B6tchen+%231&amp;start=11\">Seite anzeigen</a>"_s);
        QVERIFY(saved.contains(u"zwei.COM<br><span class=\"Z_error\">nicht gefunden</span>"_s));
        QVERIFY(text.contains(u"/seite/3?suche="_s));
        QVERIFY(text.contains(u"</table><br>"_s));
    }

    void aFailedEngineReadsFehler()
    {
        // The aus engine's address points to a refusing port, so its first page cannot be fetched.
        const RefusingPort refusing;
        writeTemplate(m_paths,
            u"aus_DE.ran"_s,
            u"[SETTINGS]\r\nBasicURL="_s + refusing.url(u"/suche?q=KTQKEYWORD&start=KTQPOS\r\n"_s));
        m_engines->listSiteOn(u"zwei"_s, 1);
        RankingCheck check(m_paths);
        QSignalSpy lines(&check, &RankingCheck::progressLine);
        QSignalSpy finished(&check, &RankingCheck::finished);
        RankingRequest request;
        request.siteAddress = u"www.bäckerei.test"_s;
        request.searchTerm = u"Brot"_s;
        request.maxPage = 4;
        request.engines = { u"aus_DE"_s, u"zwei_COM"_s };
        QVERIFY(check.start(request));
        QVERIFY(finished.wait(20000));

        // A failed engine does not stop the run: aus fails on page 1 and zwei is still asked and
        // finds the site on its first page.
        QCOMPARE(check.results().size(), 2);
        QCOMPARE(check.results().at(0).outcome, RankingResult::Failed);
        QCOMPARE(check.results().at(0).page, 1);
        QCOMPARE(check.results().at(1).outcome, RankingResult::Found);
        QCOMPARE(check.results().at(1).page, 1);
        QStringList log;
        for (const auto &line : lines)
            log << line.at(0).toString();
        // One try, then the engine is given up: it was never asked, so it is no "nicht gefunden".
        QCOMPARE(log.at(0), u"Durchsuche Seite: 1 / aus_DE"_s);
        QCOMPARE(log.at(1), u"Position: aus.DE / Fehler: Seite 1 konnte nicht abgerufen werden"_s);
        const QString text = readLineFile(check.reportPath()).join(u'\n');
        QVERIFY(
            text.contains(u"aus.DE<br><span class=\"Z_error\">Fehler: Seite 1 konnte nicht abgerufen werden</span>"_s));
        QVERIFY(!text.contains(u"aus.DE<br><span class=\"Z_error\">nicht gefunden"_s));
    }

    // An engine that answers 500 or redirects without end was not asked: its line says so,
    // even when its error page happens to name the site.
    void brokenAnswersReadFehler_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("500") << u"/fehler"_s;
        QTest::newRow("redirect loop") << u"/kreis"_s;
    }

    void brokenAnswersReadFehler()
    {
        QFETCH(QString, path);
        TestHttpServer broken;
        // The 500 body names the site, so this case also shows that a failed answer is never
        // searched for the site; /kreis and /kreis2 redirect to each other without end.
        broken.server().Get("/fehler", [](const httplib::Request &, httplib::Response &res) {
            res.status = 500;
            res.set_content(
                u"<p>www.bäckerei.test ist gerade nicht da</p>"_s.toStdString(), "text/html; charset=utf-8");
        });
        broken.server().Get("/kreis", [](const httplib::Request &, httplib::Response &res) {
            res.status = 302;
            res.set_header("Location", "/kreis2");
        });
        broken.server().Get("/kreis2", [](const httplib::Request &, httplib::Response &res) {
            res.status = 301;
            res.set_header("Location", "/kreis?weiter=1");
        });
        QVERIFY(broken.start());
        writeTemplate(m_paths,
            u"kaputt_DE.ran"_s,
            u"[SETTINGS]\r\nBasicURL="_s + broken.url(path) + u"?q=KTQKEYWORD&start=KTQPOS\r\n"_s);
        RankingCheck check(m_paths);
        QSignalSpy lines(&check, &RankingCheck::progressLine);
        QSignalSpy finished(&check, &RankingCheck::finished);
        RankingRequest request;
        request.siteAddress = u"www.bäckerei.test"_s;
        request.searchTerm = u"Brot"_s;
        request.maxPage = 3;
        request.engines = { u"kaputt_DE"_s };
        QVERIFY(check.start(request));
        QVERIFY(finished.wait(20000));
        QCOMPARE(check.results().size(), 1);
        QCOMPARE(check.results().at(0).outcome, RankingResult::Failed);
        QCOMPARE(check.results().at(0).page, 1);
        QCOMPARE(lines.constLast().at(0).toString(),
            u"Position: kaputt.DE / Fehler: Seite 1 konnte nicht abgerufen werden"_s);
    }

    // A site typed with umlauts is found on a UTF-8 result page in either of its forms.
    void umlautSiteInBothForms_data()
    {
        QTest::addColumn<QByteArray>("listed");
        QTest::newRow("Unicode") << u"https://www.bäckerei-müller.de/brot"_s.toUtf8();
        // The same host in its xn-- form. Both rows must match the site address typed with
        // umlauts.
        QTest::newRow("xn--") << QByteArray("https://www.xn--bckerei-mller-bfb28a.de/brot");
    }

    void umlautSiteInBothForms()
    {
        QFETCH(QByteArray, listed);
        TestHttpServer engine;
        const std::string page = u"<html><body><p>Grüß Gott</p>\n<a href=\""_s.toStdString() + listed.toStdString()
            + u"\">Bäckerei Müller</a></body></html>"_s.toStdString();
        engine.server().Get("/suche", [page](const httplib::Request &, httplib::Response &res) {
            res.set_content(page, "text/html; charset=utf-8");
        });
        QVERIFY(engine.start());
        writeTemplate(m_paths,
            u"utf_DE.ran"_s,
            u"[SETTINGS]\r\nBasicURL="_s + engine.url(u"/suche"_s) + u"?q=KTQKEYWORD&start=KTQPOS\r\n"_s);
        RankingCheck check(m_paths);
        QSignalSpy finished(&check, &RankingCheck::finished);
        RankingRequest request;
        request.siteAddress = u"www.bäckerei-müller.de"_s;
        request.searchTerm = u"Bäcker"_s;
        request.maxPage = 2;
        request.engines = { u"utf_DE"_s };
        QVERIFY(check.start(request));
        QVERIFY(finished.wait(20000));
        QCOMPARE(check.results().size(), 1);
        QCOMPARE(check.results().at(0).outcome, RankingResult::Found);
        QCOMPARE(check.results().at(0).page, 1);
    }

    void noPageSearchedLeavesTheLinkEmpty()
    {
        RankingCheck check(m_paths);
        QSignalSpy finished(&check, &RankingCheck::finished);
        RankingRequest request;
        request.siteAddress = u"www.bäckerei.test"_s;
        request.searchTerm = u"Brot"_s;
        // With a limit of 0 no page is requested, so every engine is NotFound with an empty last
        // address, and the link cell two lines below its row stays empty.
        request.maxPage = 0;
        request.engines = { u"eins_DE"_s, u"zwei_COM"_s };
        request.projectName = u"Leer"_s;
        QVERIFY(check.start(request));
        QVERIFY(finished.wait(10000));
        QVERIFY(m_engines->targets().isEmpty());
        for (const RankingResult &result : check.results()) {
            QCOMPARE(result.outcome, RankingResult::NotFound);
            QVERIFY(result.lastAddress.isEmpty());
        }
        const QStringList saved = readLineFile(check.reportPath());
        QVERIFY(!saved.join(u'\n').contains(u"Seite anzeigen"_s));
        const qsizetype row = saved.indexOf(u"zwei.COM<br><span class=\"Z_error\">nicht gefunden</span>"_s);
        QVERIFY(row > 0);
        QCOMPARE(saved.at(row + 2), QString());
    }

    void cancelWritesNoReport()
    {
        RankingCheck check(m_paths);
        QSignalSpy finished(&check, &RankingCheck::finished);
        RankingRequest request;
        request.siteAddress = u"nirgends.test"_s;
        request.searchTerm = u"Brot"_s;
        // A limit of 50 with a site that is never listed keeps the check busy. QTRY_VERIFY spins
        // the event loop until the server has seen at least two requests.
        request.maxPage = 50;
        request.engines = { u"eins_DE"_s };
        request.projectName = u"Abbruch"_s;
        QVERIFY(check.start(request));
        QTRY_VERIFY(m_engines->targets().size() >= 2);
        // finished(false) is counted right after cancel returns, with no wait, so cancel reports
        // the end itself; no report file is written.
        check.cancel();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QVERIFY(!check.isRunning());
        QVERIFY(!QFile::exists(check.reportPath()));
    }

private:
    // All three are replaced per test: the server in init, and the server and directory removed in
    // cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    DataPaths m_paths;
    std::unique_ptr<FixtureEngines> m_engines;
};

QTEST_GUILESS_MAIN(TestRankingCheck)
#include "tst_rankingcheck.moc"

#include "core/analysis/lookupclient.h"
#include "core/analysis/offsitereport.h"
#include "core/analysis/pagecomparison.h"
#include "core/analysis/reportframe.h"
#include "core/app/datapaths.h"
#include "core/text/linefile.h"
#include "serviceproxy.h"
#include "testhttpserver.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The analysed site: German letters, "&", "+" and a query, as users type them.
const QString Address = u"http://www.Bäckerei-Müller.test/törtchen?sorte=nuss&preis=2+3"_s;

// One stand-in service: its section in the test services.ini and its answer.
struct StandIn
{
    // Selects the section name and the URL path through metricKey, so the ini entry and
    // serviceAnswer's routing agree.
    Metric metric;
    // Newline-separated lines that pick the parsing rule (resultcount, regex, between, json,
    // jsoncount) and its settings, such as Field, Start/End, Convert or a per-service UserAgent.
    QString rule; // the ini lines after Url=
    QByteArray body;
    // Content type of the canned answer; the json rules override it with application/json.
    QByteArray type = "text/html; charset=utf-8";
};

// Builds a fresh list on every call. Each body is shaped to hit one case: thousands separators, a
// "7 thousand" count, a NoResults text, a JSON array filter or a timestamp to convert.
QList<StandIn> standIns()
{
    return {
        { Metric::GoogleSiteCount, u"Rule=resultcount"_s, "<div id=\"resultStats\">About 1,230 results</div>" },
        { Metric::GoogleLinkCount, u"Rule=resultcount"_s, "<div id=\"resultStats\">About 250 results</div>" },
        { Metric::GoogleCacheDate,
            u"Rule=json\nField=archived_snapshots.closest.timestamp\nMissingIsEmpty=1\nConvert=timestamp"_s,
            "{\"archived_snapshots\":{\"closest\":{\"timestamp\":\"20261201083000\"}}}",
            "application/json" },
        { Metric::PageRank, u"Rule=regex\nPattern1=Rank_.*?:.*?:(\\d+)"_s, "Rank_1:1:4" },
        { Metric::GooglePlusLinks, u"Rule=resultcount"_s, "<div id=\"resultStats\">5 results</div>" },
        { Metric::GooglePluses,
            u"Rule=regex\nPattern1=<div id=\"aggregateCount\" class=\"Oy\">(.+?)</div>"_s,
            "<div id=\"aggregateCount\" class=\"Oy\">12</div>" },
        { Metric::BingSiteCount,
            u"Rule=regex\nPattern1=<span class=\"sb_count\"[^>]*>[^<]*?([0-9][0-9,.]*) results?<\n"
            "Referer=https://www.bing.com/"_s,
            "<span class=\"sb_count\">About 2,345 results</span>" },
        { Metric::YandexSiteCount,
            u"Rule=between\nStart=<div class=\"serp-adv__found\">\nEnd=</div></div></div></div>"_s,
            "<div class=\"serp-adv__found\">7 thousand</div></div></div></div>" },
        { Metric::BaiduSiteCount, u"Rule=between\nStart=<b>\nEnd=</b>"_s, "<b>1,234</b>" },
        { Metric::WotReputation,
            u"Rule=between\nStart=<div class=\"r1\">\nEnd=</div>"_s,
            "<div class=\"r1\">75</div>" },
        { Metric::PinterestPins,
            u"Rule=between\nStart=\",\"count\":\nEnd=})"_s,
            "receiveCount({\"url\":\"x\",\"count\":42})" },
        { Metric::StumbleUponViews,
            u"Rule=between\nStart=\"views\":\nEnd=,\"title\""_s,
            "{\"views\":300,\"title\":\"x\"}" },
        { Metric::DmozEntries, u"Rule=regex\nPattern1=of ([0-9]+) entries"_s, "1 - 20 of 3 entries" },
        { Metric::WikipediaMentions,
            u"Rule=json\nField=query.searchinfo.totalhits\nUserAgent=Quorbit-Test/1.0"_s,
            "{\"query\":{\"searchinfo\":{\"totalhits\":2}}}",
            "application/json" },
        { Metric::TwitterMentions,
            u"Rule=regex\nPattern1=<span class=\"sb_count\">([0-9,]+) results"_s,
            "<span class=\"sb_count\">11 results</span>" },
        { Metric::FacebookMentions,
            u"Rule=regex\nPattern1=<span class=\"sb_count\">([0-9,]+) results\nNoResults=There are no results for"_s,
            "<li>There are no results for site:facebook.com</li>" },
        { Metric::TechnoratiMentions, u"Rule=resultcount"_s, "<div id=resultStats>9 results</div>" },
        { Metric::AlexaRank,
            u"Rule=json\nField=ranks[0].rank"_s,
            "{\"ranks\":[{\"date\":\"2026-12-01\",\"rank\":1}]}",
            "application/json" },
        { Metric::W3CErrorCount,
            u"Rule=jsoncount\nField=messages[type=error]\nFailField=messages[type=non-document-error]"_s,
            "{\"messages\":[{\"type\":\"error\"},{\"type\":\"info\"},{\"type\":\"error\"}]}",
            "application/json" },
        { Metric::DomainAge,
            u"Rule=json\nField=events[eventAction=registration].eventDate\nConvert=monthyear"_s,
            "{\"events\":[{\"eventAction\":\"last changed\",\"eventDate\":\"2020-01-01T00:00:00Z\"},"
            "{\"eventAction\":\"registration\",\"eventDate\":\"2001-03-15T10:00:00Z\"}]}",
            "application/json" },
        { Metric::KledyMentions, u"Rule=resultcount"_s, "<div id=resultStats>4 results</div>" },
        { Metric::YiggMentions, u"Rule=between\nStart=<i>\nEnd=</i>"_s, "<i>serv</i>" },
        { Metric::MisterWongMentions, u"Rule=resultcount"_s, "<div id=resultStats>1,001 results</div>" },
        { Metric::CompeteRank,
            u"Rule=regex\nPattern1=<title>.+?\\(rank #([0-9,]+)\\)"_s,
            "<title>Bäckerei (rank #5,432)</title>" },
    };
}

void writeServices(const QString &path, bool enabled)
{
    // This agent is the one expected on requests whose section sets none of its own (checked on
    // request 0 in fullRun).
    QString ini = u"[SETTINGS]\nUserAgent=Quorbit-Test-Agent\n"_s;
    for (const StandIn &standIn : standIns()) {
        ini += u"["_s + metricKey(standIn.metric) + u"]\nEnabled="_s + (enabled ? u"1"_s : u"0"_s)
            + u"\nUrl=http://svc.test/"_s + metricKey(standIn.metric) + u"?site=%SITE%\n"_s + standIn.rule + u"\n"_s;
    }
    // QVERIFY returns from this helper only; callers carry on after a failed write.
    QVERIFY(writeFileAtomically(path, ini.toLatin1()));
}

QByteArray serviceAnswer(const ServiceProxy::Request &request)
{
    if (request.host != "svc.test")
        return QByteArray();
    // For "/PageRank?site=x" this takes from index 1 up to just before '?', giving "PageRank".
    const QByteArray key = request.target.mid(1, request.target.indexOf('?') - 1);
    for (const StandIn &standIn : standIns()) {
        if (metricKey(standIn.metric).toLatin1() == key)
            return ServiceProxy::ok(standIn.body, standIn.type);
    }
    // A 404 body that no rule should read as a figure.
    return ServiceProxy::response(404, "Not Found", "nicht da");
}

// What each stand-in must have been asked about (the percent-encoded query value).
QByteArray askedAbout(const ServiceProxy::Request &request)
{
    // Returns everything after "?site=", still percent-encoded, or an empty array when the target
    // has no such query.
    const qsizetype at = request.target.indexOf("?site=");
    // Adds 6 to skip the length of "?site=" itself.
    return at < 0 ? QByteArray() : request.target.mid(at + 6);
}

// Percent-encodes the UTF-8 form of text the way the expected query values are written, so
// comparisons stay byte for byte.
QByteArray enc(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

} // namespace

// Each slot runs with a fresh temporary data root and network manager, made in init and torn down
// in cleanup.
class TestOffsiteAnalysis final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void reachability_data();
    void reachability();
    void duplicateContent_data();
    void duplicateContent();
    void boundaries_data();
    void boundaries();
    void fullRun();
    void everyServiceFailing();
    void disabledServicesMakeNoRequest();
    void fetchedMarkupShownAsText();
    void comparisonRun();
    void comparisonWithFailingServices();

private:
    // Points the shared manager at the given proxy and loads services.ini from the program folder,
    // so writeServices must come before it.
    LookupClient *client(const QNetworkProxy &proxy);

    // Owned by the test and replaced for each test function, so no services.ini or report file
    // carries over between tests.
    QTemporaryDir *m_dir = nullptr;
    DataPaths m_paths;
    // Also handed to each LookupClient from client(), so it has to outlive them until cleanup.
    QNetworkAccessManager *m_manager = nullptr;
};

void TestOffsiteAnalysis::init()
{
    // The temporary directory is removed when it is deleted in cleanup, along with the report
    // files written under it.
    m_dir = new QTemporaryDir;
    m_paths = DataPaths::forRoot(m_dir->path());
    // Report files are written into tempFolder, so it has to exist before any run starts.
    QDir().mkpath(m_paths.tempFolder);
    m_manager = new QNetworkAccessManager;
}

void TestOffsiteAnalysis::cleanup()
{
    // The manager goes first, so no network object outlives the directory it may still write into.
    delete m_manager;
    delete m_dir;
}

LookupClient *TestOffsiteAnalysis::client(const QNetworkProxy &proxy)
{
    m_manager->setProxy(proxy);
    // Reads the ini on every call, so a test that rewrites services.ini must make a new client
    // afterwards.
    return new LookupClient(m_manager, LookupServices::load(m_paths.program(u"services.ini"_s)), m_manager);
}

void TestOffsiteAnalysis::reachability_data()
{
    // The path's first three characters become the status code the raw server sends back.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("reachable");
    QTest::newRow("200") << u"/200"_s << true;
    // Any status starting with 2 or 3 counts as reachable, even though a 3xx reply also carries a
    // Location header.
    QTest::newRow("300") << u"/300"_s << true;
    // The server adds Location: /200 to this reply, so following it would give a second request
    // and a true answer. Exactly one request and false shows the redirect is not followed.
    QTest::newRow("301 is not followed") << u"/301"_s << false;
    QTest::newRow("404") << u"/404"_s << false;
}

void TestOffsiteAnalysis::reachability()
{
    QFETCH(QString, path);
    QFETCH(bool, reachable);
    // Copies three characters after the first '/', so "HEAD /404 HTTP/1.1" yields "404". The reply
    // has an empty body and closes the connection.
    RawHttpServer server([](const QByteArray &request, QTcpSocket *socket) {
        const QByteArray status = request.mid(request.indexOf('/') + 1, 3);
        QByteArray head = "HTTP/1.1 " + status + " X\r\nContent-Length: 0\r\nConnection: close\r\n";
        if (status.startsWith('3'))
            head += "Location: /200\r\n";
        socket->write(head + "\r\n");
        return true;
    });
    QVERIFY(server.start());
    // No service configuration is needed: reachability talks straight to the address.
    LookupClient lookups(m_manager, LookupServices());
    std::optional<bool> answer;
    lookups.IsAddressReachable(server.url(path), [&](bool ok) { answer = ok; });
    // The callback is asynchronous, so the test spins the event loop until it fires or 15 seconds
    // pass.
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 15000);
    QCOMPARE(*answer, reachable);
    QCOMPARE(server.requests().size(), 1);
    // The probe must be a HEAD for the exact path, not a GET.
    QVERIFY(server.requests().constFirst().startsWith(QByteArray("HEAD " + path.toLatin1() + " HTTP/1.1")));
}

void TestOffsiteAnalysis::duplicateContent_data()
{
    QTest::addColumn<QByteArray>("withWww");
    QTest::addColumn<QByteArray>("without");
    QTest::addColumn<int>("expected"); // 1 duplicate, 0 not, -1 not available
    const QByteArray page = ServiceProxy::ok("<title>Bäckerei</title>");
    QTest::newRow("same content twice") << page << page << 1;
    QTest::newRow("different content") << page << ServiceProxy::ok("<title>Anders</title>") << 0;
    // The second host answers by redirecting to the www host. That is not treated as duplicate
    // content, even though following it would give the same page.
    QTest::newRow("redirect to www") << page
                                     << ServiceProxy::response(
                                            301, "Moved", "", "text/html", "Location: http://www.dup.test/\r\n")
                                     << 0;
    // Both hosts redirecting the same way still gives 0, so equal redirect replies are not
    // compared as equal pages.
    QTest::newRow("two redirects") << ServiceProxy::response(301, "Moved", "x", "text/html", "Location: /a\r\n")
                                   << ServiceProxy::response(301, "Moved", "x", "text/html", "Location: /a\r\n") << 0;
    // Two identical 404 bodies are not a duplicate: failed downloads are never compared.
    QTest::newRow("two failed downloads")
        << ServiceProxy::response(404, "Not Found", "weg") << ServiceProxy::response(404, "Not Found", "weg") << 0;
    // An empty answer makes the proxy hang up, so one side never downloads and the check has no
    // result.
    QTest::newRow("one unreachable") << page << QByteArray() << -1;
}

void TestOffsiteAnalysis::duplicateContent()
{
    QFETCH(QByteArray, withWww);
    QFETCH(QByteArray, without);
    QFETCH(int, expected);
    ServiceProxy proxy([=](const ServiceProxy::Request &r) { return r.host == "www.dup.test" ? withWww : without; });
    QVERIFY(proxy.start());
    LookupClient *lookups = client(proxy.proxy());
    bool done = false;
    std::optional<bool> answer;
    // Given an https address, the check still fetches both hosts and the same path; the proxy sees
    // both requests.
    lookups->HasDuplicateContent(u"https://www.dup.test/seite"_s, [&](std::optional<bool> a) {
        answer = a;
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
    // Turns the optional<bool> into 1, 0 or -1 to match the data column.
    QCOMPARE(answer.has_value() ? (*answer ? 1 : 0) : -1, expected);
    // First with "www.", then without (a connection closed early may be retried by Qt).
    const auto requests = proxy.requests();
    QVERIFY(requests.size() >= 2);
    QCOMPARE(requests.at(0).host, QByteArray("www.dup.test"));
    for (qsizetype i = 1; i < requests.size(); ++i) {
        QCOMPARE(requests.at(i).host, QByteArray("dup.test"));
        QCOMPARE(requests.at(i).target, QByteArray("/seite"));
    }
}

void TestOffsiteAnalysis::boundaries_data()
{
    // Stored as int because QTest data columns need a registered type; it is cast back to Metric
    // in boundaries().
    QTest::addColumn<int>("metric");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("verdict"); // empty: none
    // Index 0 to 5 of the six section scores; every other section must stay 0.
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("score");
    // Expected contribution to report.visibility. For site count it is the page count itself; for
    // PageRank and DMOZ it is the figure times 100 (4 gives 400, 3 gives 300).
    QTest::addColumn<qint64>("visibility");

    const int site = static_cast<int>(Metric::GoogleSiteCount);
    // 19 gets 10 points and 21 gets 20, while 20 itself gets no verdict and no points, so both
    // range limits are exclusive.
    QTest::newRow("19 pages") << site << u"19"_s << u"geringe Sichtbarkeit in Google"_s << 0 << 10 << qint64(19);
    QTest::newRow("20 pages: no verdict") << site << u"20"_s << QString() << 0 << 0 << qint64(20);
    QTest::newRow("21 pages") << site << u"21"_s << u"mittlere Sichtbarkeit in Google"_s << 0 << 20 << qint64(21);
    // 500 gives nothing and 501 gets 35 points, the same exclusive edge at the top range.
    QTest::newRow("500 pages: no verdict") << site << u"500"_s << QString() << 0 << 0 << qint64(500);
    QTest::newRow("501 pages") << site << u"501"_s << u"hohe Sichtbarkeit in Google"_s << 0 << 35 << qint64(501);
    // Zero pages gets no verdict but still adds its 0 to visibility.
    QTest::newRow("0 pages: no verdict") << site << u"0"_s << QString() << 0 << 0 << qint64(0);
    const int rank = static_cast<int>(Metric::AlexaRank);
    // Rank 0 gets no verdict, while rank 1 gets the top Alexa verdict and 66 points in section 5.
    // Ranks never add visibility.
    QTest::newRow("rank 0: no verdict") << rank << u"0"_s << QString() << 5 << 0 << qint64(0);
    QTest::newRow("rank 1") << rank << u"1"_s << u"sehr gutes Ranking in Alexa"_s << 5 << 66 << qint64(0);
    QTest::newRow("rank 20000: no verdict") << rank << u"20000"_s << QString() << 5 << 0 << qint64(0);
    const int pageRank = static_cast<int>(Metric::PageRank);
    QTest::newRow("PageRank 4 adds 400") << pageRank << u"4"_s << u"recht respektabel"_s << 0 << 0 << qint64(400);
    const int dmoz = static_cast<int>(Metric::DmozEntries);
    // Zero DMOZ entries still earns 5 points with the "no entry" verdict, while 3 entries earn 25.
    QTest::newRow("DMOZ 0") << dmoz << u"0"_s << u"keinen Eintrag bei DMOZ"_s << 4 << 5 << qint64(0);
    QTest::newRow("DMOZ 3 adds 300") << dmoz << u"3"_s << u"mehrere Einträge bei DMOZ"_s << 4 << 25 << qint64(300);
    const int w3c = static_cast<int>(Metric::W3CErrorCount);
    QTest::newRow("no markup errors") << w3c << u"0"_s << u"keine Fehler zu enthalten"_s << 5 << 33 << qint64(0);
    // A large error count is written with a German thousands dot (1234 shows as 1.234) and earns
    // no points.
    QTest::newRow("markup errors") << w3c << u"1234"_s << u"enthält 1.234 Fehler"_s << 5 << 0 << qint64(0);
}

void TestOffsiteAnalysis::boundaries()
{
    QFETCH(int, metric);
    QFETCH(QString, figure);
    QFETCH(QString, verdict);
    QFETCH(int, section);
    QFETCH(int, score);
    QFETCH(qint64, visibility);

    // Only one metric has a figure, so every other lookup counts as unavailable.
    OffsiteFigures figures;
    figures.results.insert(static_cast<Metric>(metric), LookupResult::of(figure));
    // The report date is fixed, so any date-dependent text stays stable across runs.
    const OffsiteReport report = BuildOffsiteReport(Address, figures, m_paths.programFolder, true, QDate(2026, 12, 13));
    QCOMPARE(report.sectionScores.size(), 6);
    QCOMPARE(report.sectionScores.at(section), score);
    for (int i = 0; i < 6; ++i) {
        if (i != section)
            QCOMPARE(report.sectionScores.at(i), 0);
    }
    QCOMPARE(report.visibility, visibility);
    // Exactly one lookup has data, so all the others are unavailable.
    QCOMPARE(report.unavailable, offsiteLookupCount() - 1);
    const QString html = report.lines.join(u'\n');
    // An empty verdict column means the figure row must have no "Bewertung:" block at all.
    if (verdict.isEmpty()) {
        // The figure is shown, but no judgement follows it.
        QCOMPARE(html.count(u"<b>Bewertung:</b>"_s), 0);
    } else {
        QVERIFY2(html.contains(verdict), qPrintable(verdict));
    }
}

void TestOffsiteAnalysis::fullRun()
{
    // Enables every service so that each offsite lookup goes out.
    writeServices(m_paths.program(u"services.ini"_s), true);
    const QByteArray same = ServiceProxy::ok("<title>Torten &amp; Kuchen</title>");
    ServiceProxy proxy(
        [same](const ServiceProxy::Request &r) { return r.host == "svc.test" ? serviceAnswer(r) : same; });
    QVERIFY(proxy.start());
    OffsiteAnalysis run(client(proxy.proxy()), m_paths.programFolder, m_paths.tempFolder);
    QSignalSpy progress(&run, &OffsiteAnalysis::progressChanged);
    QSignalSpy finished(&run, &OffsiteAnalysis::finished);
    // The second argument differs from everyServiceFailing; the checks below expect the
    // duplicate-check requests and its verdict in this run.
    QVERIFY(run.start(Address, true));
    QVERIFY(run.isRunning());
    // A second start while a run is active is refused and does not queue a second analysis.
    QVERIFY(!run.start(Address, true)); // guarded while running
    QVERIFY(finished.wait(30000));
    // The first argument of finished reports success.
    QCOMPARE(finished.constFirst().at(0).toBool(), true);

    // The requests: every service once, in report order, asked only about the site.
    const auto requests = proxy.requests();
    // With services disabled the same run makes only two requests and leaves lookupCount - 1
    // unavailable. So the duplicate check counts as one lookup and adds two requests after one per
    // service.
    QCOMPARE(requests.size(), offsiteLookupCount() + 1);
    const QString site = u"www.Bäckerei-Müller.test/törtchen?sorte=nuss&preis=2+3"_s;
    const QString bare = u"Bäckerei-Müller.test/törtchen?sorte=nuss&preis=2+3"_s;
    const QList<Metric> order = offsiteMetrics();
    // The services are asked one after another, in offsiteMetrics order; a matching path prefix
    // per index proves that order.
    for (int i = 0; i < order.size(); ++i) {
        QCOMPARE(requests.at(i).host, QByteArray("svc.test"));
        QVERIFY2(requests.at(i).target.startsWith(QByteArray("/" + metricKey(order.at(i)).toLatin1() + "?site=")),
            requests.at(i).target.constData());
    }
    // Finds the request for a metric by its place in offsiteMetrics, since requests follow that
    // order.
    const auto asked = [&](Metric metric) { return askedAbout(requests.at(order.indexOf(metric))); };
    QCOMPARE(asked(Metric::GoogleSiteCount),
        QByteArray("www.B%C3%A4ckerei-M%C3%BCller.test%2Ft%C3%B6rtchen%3Fsorte%3Dnuss%26preis%3D2%2B3"));
    QCOMPARE(asked(Metric::BingSiteCount), enc(bare));
    QCOMPARE(asked(Metric::WikipediaMentions), enc(site.toLower()));
    QCOMPARE(asked(Metric::GooglePluses), enc(u"http://"_s + site));
    QCOMPARE(asked(Metric::AlexaRank), enc(u"Bäckerei-Müller.test"_s));
    QCOMPARE(asked(Metric::DomainAge), QUrl::toAce(u"bäckerei-müller.test"_s));
    QCOMPARE(asked(Metric::W3CErrorCount), enc(u"http://"_s + site));
    // A UserAgent in a service's own section overrides the default from [SETTINGS], and a Referer
    // line is sent as given.
    QCOMPARE(requests.at(order.indexOf(Metric::WikipediaMentions)).userAgent, QByteArray("Quorbit-Test/1.0"));
    QCOMPARE(requests.at(0).userAgent, QByteArray("Quorbit-Test-Agent"));
    QCOMPARE(requests.at(order.indexOf(Metric::BingSiteCount)).referer, QByteArray("https://www.bing.com/"));
    // Then the site itself, with and without "www.", for the duplicate check.
    const QByteArray ace = QUrl::toAce(u"bäckerei-müller.test"_s);
    QCOMPARE(requests.at(order.size()).host, "www." + ace);
    QCOMPARE(requests.at(order.size() + 1).host, ace);
    // The path's umlaut is percent-encoded, while the query's "&" and "+" go out unchanged.
    QCOMPARE(requests.at(order.size() + 1).target, QByteArray("/t%C3%B6rtchen?sorte=nuss&preis=2+3"));

    // Points and total.
    const OffsiteReport &report = run.lastReport();
    // Section scores for all six sections come from the canned answers alone.
    QCOMPARE(report.sectionScores, (QList<int> { 69, 100, 100, 35, 55, 86 }));
    // Written as a sum of separate contributions; the 400 and 300 match the times-100 rule seen in
    // boundaries for PageRank 4 and DMOZ 3.
    QCOMPARE(report.visibility, qint64(1230 + 250 + 400 + 5 + 2345 + 75 + 12 + 42 + 300 + 300 + 20 + 110 + 0 + 90));
    QCOMPARE(report.unavailable, 0);
    QCOMPARE(report.lookups, offsiteLookupCount());

    // The rows as the report shows them.
    const QStringList &lines = report.lines;
    const auto has = [&](const QString &line) { return lines.contains(line); };
    // 1,230 from the result-count answer is shown as 1.230, above the 500 limit, so it gets the
    // high-visibility verdict.
    QVERIFY(has(u"<font size=\"+1\">Seiten im Index: 1.230</font><br><br><b>Bewertung:</b> Ihre Seite hat eine hohe "
                "Sichtbarkeit in Google&copy;. Halten Sie Ihre Inhalte aktuell.<br><br>"_s));
    // The json timestamp 20261201083000 goes through Convert=timestamp to a German date and time.
    QVERIFY(lines
                .filter(u"<font size=\"+1\">Cache Datum: 01.12.2026 08:30:00</font><br><br><b>Bewertung:</b> An "
                        "diesem Datum"_s)
                .size()
        == 1);
    QVERIFY(lines
                .filter(u"PageRank® (seit 2013 kein Rankingfaktor mehr): Rank: 4</font><br><br><b>Bewertung:</b> Ihr "
                        "PageRank&copy; ist recht respektabel."_s)
                .size()
        == 1);
    // The "7 thousand" text between the Yandex markers is read as 7000 and shown as 7.000, with a
    // "no rating" note rather than a verdict.
    QVERIFY(lines
                .filter(u"<font size=\"+1\">Seiten in Yandex (Rußland):</font> 7.000</font><br><br><b>Keine "
                        "Bewertung:</b> Yandex"_s)
                .size()
        == 1);
    // The whole row is matched exactly, proving no verdict follows a value of 2.
    QVERIFY(has(u"<font size=\"+1\">Einträge in Wikipedia: 2</font><br><br>"_s)); // 2 has no range
    // The NoResults text in the answer turns into a count of 0 instead of an unavailable lookup.
    QVERIFY(lines.filter(u"Backlinks von Facebook&copy;: 0</font><br><br><b>Bewertung:</b> Ihre URL wird scheinbar"_s)
                .size()
        == 1);
    QVERIFY(lines.filter(u"Blogverlinkungen lt. Technorati:<br>9 Bookmarks</font>"_s).size() == 1);
    // The json filter picks the registration event even though it is second in the array;
    // monthyear turns its date into "März 2001".
    QVERIFY(lines.filter(u"Alter Ihrer Domain: <br>März 2001</font><br><br><b>Bewertung:</b> Wie sich häufig"_s).size()
        == 1);
    // jsoncount counts only the two messages with type error and skips the info entry.
    QVERIFY(
        lines.filter(u"Syntaxüberprüfung:<br>Ihre Seite enthält 2 Fehler laut W3C-Validator!</font>"_s).size() == 1);
    // Both hosts returned the same page, so the duplicate check warns.
    QVERIFY(lines.filter(u"Überprüfung auf Duplicate Content:<br>Achtung!</font>"_s).size() == 1);
    QVERIFY(has(CreateCompleteStatus(u"Google Gesamtbewertung"_s, 69, true)));
    QVERIFY(has(CreateCompleteStatus(u"Gesamtbewertung Diverses"_s, 86, true)));
    QVERIFY(lines.filter(u"<b>Gesamtbewertung:</b><br><br>Ihre Seite ist noch nicht ideal optimiert"_s).size() == 1);
    // Every lookup returned data, so no row reports missing data.
    QVERIFY(lines.filter(u"keine Daten"_s).isEmpty());
    // The heading drops the scheme and escapes "&" as &amp; but keeps "+".
    QVERIFY(has(u"Erweiterter Analysebericht für Bäckerei-Müller.test/törtchen?sorte=nuss&amp;preis=2+3"_s));
    QCOMPARE(lines.last(), u"</html>"_s);

    // Saved as the analysis report file; the bar went to its end and back to 0.
    bool ok = false;
    // The saved file must match the in-memory lines exactly, and readLineFile must report success.
    QCOMPARE(readLineFile(analysisReportFile(m_paths.tempFolder), &ok), lines);
    QVERIFY(ok);
    // The bar reaches OffsiteProgressMaximum just before the final signal, which resets the value
    // to 0 while keeping the maximum as its second argument.
    QCOMPARE(progress.at(progress.size() - 2).at(0).toInt(), OffsiteProgressMaximum);
    QCOMPARE(progress.constLast().at(0).toInt(), 0);
    QCOMPARE(progress.constLast().at(1).toInt(), OffsiteProgressMaximum);
}

void TestOffsiteAnalysis::everyServiceFailing()
{
    writeServices(m_paths.program(u"services.ini"_s), true);
    // An empty answer makes the proxy close the connection without replying, so every lookup,
    // including the duplicate check, fails.
    ServiceProxy proxy([](const ServiceProxy::Request &) { return QByteArray(); }); // hangs up on everyone
    QVERIFY(proxy.start());
    OffsiteAnalysis run(client(proxy.proxy()), m_paths.programFolder, m_paths.tempFolder);
    QSignalSpy finished(&run, &OffsiteAnalysis::finished);
    QVERIFY(run.start(Address, false));
    QVERIFY(finished.wait(30000));
    const OffsiteReport &report = run.lastReport();
    QCOMPARE(report.sectionScores, (QList<int> { 0, 0, 0, 0, 0, 0 }));
    QCOMPARE(report.visibility, qint64(0));
    // Without any figure the report marks visibility as not measured instead of presenting the 0
    // as a result.
    QVERIFY(!report.visibilityMeasured);
    QCOMPARE(report.unavailable, offsiteLookupCount());
    const QString html = report.lines.join(u'\n');
    // One "not available" note per lookup, and neither a verdict nor a "no rating" note anywhere.
    QCOMPARE(html.count(u"Daten nicht verfügbar!"_s), offsiteLookupCount());
    QCOMPARE(html.count(u"<b>Bewertung:</b>"_s), 0);
    QCOMPARE(html.count(u"<b>Keine Bewertung:</b>"_s), 0);
    // All six sections still show a 0-of-10 line even though nothing was measured.
    QCOMPARE(html.count(u"Bewertung: 0 von 10 Punkten"_s), 6);
    // With no data the overall verdict says so and never calls the site poor.
    QVERIFY(html.contains(u"<b>Gesamtbewertung:</b><br><br>Für eine Gesamtbewertung liegen keine Daten vor"_s));
    QVERIFY(html.contains(u"21 von 21 Abfragen lieferten keine Daten"_s));
    QVERIFY(!html.contains(u"mangelhafte"_s));
}

void TestOffsiteAnalysis::disabledServicesMakeNoRequest()
{
    // Every section is written with Enabled=0, so the client should skip all services.
    writeServices(m_paths.program(u"services.ini"_s), false);
    ServiceProxy proxy([](const ServiceProxy::Request &) { return ServiceProxy::ok("gleich"); });
    QVERIFY(proxy.start());
    OffsiteAnalysis run(client(proxy.proxy()), m_paths.programFolder, m_paths.tempFolder);
    QSignalSpy finished(&run, &OffsiteAnalysis::finished);
    QVERIFY(run.start(Address, true));
    QVERIFY(finished.wait(30000));
    // Only the site itself was asked (duplicate check); no service.
    const auto requests = proxy.requests();
    // Only the two fetches of the site remain, one per host form, and none of them goes to the
    // service host.
    QCOMPARE(requests.size(), 2);
    for (const auto &r : requests)
        QVERIFY(r.host != "svc.test");
    // The duplicate check still ran, so it is the only lookup with data.
    QCOMPARE(run.lastReport().unavailable, offsiteLookupCount() - 1);
}

void TestOffsiteAnalysis::fetchedMarkupShownAsText()
{
    OffsiteFigures figures;
    // Tags, an ampersand, quotes and a script block, to check that fetched text reaches the report
    // only as escaped text.
    const QString markup = u"<b>Titel</b> & \"Söhne\"<script>alert(1)</script>"_s;
    figures.results.insert(Metric::GoogleCacheDate, LookupResult::of(markup));
    figures.results.insert(Metric::DomainAge, LookupResult::of(markup));
    figures.results.insert(Metric::WotReputation, LookupResult::of(markup));
    // The address itself carries a tag, so the report heading has to escape it too.
    const OffsiteReport report
        = BuildOffsiteReport(u"http://<i>x</i>.test"_s, figures, m_paths.programFolder, true, QDate(2026, 12, 13));
    const QString html = report.lines.join(u'\n');
    QVERIFY(!html.contains(u"<script>"_s));
    QVERIFY(!html.contains(u"<b>Titel</b>"_s));
    QVERIFY(!html.contains(u"<i>x</i>"_s));
    // The fully escaped form appears once for each of the three metrics that got the markup.
    QCOMPARE(html.count(u"&lt;b&gt;Titel&lt;/b&gt; &amp; &quot;Söhne&quot;&lt;script&gt;alert(1)&lt;/script&gt;"_s), 3);
    QVERIFY(html.contains(u"Erweiterter Analysebericht für &lt;i&gt;x&lt;/i&gt;.test"_s));

    // The comparison report escapes both addresses and fetched values the same way; B's single
    // value is unavailable.
    const QStringList comparison = BuildPageComparison(u"http://a&b<c>.test"_s,
        u"http://b.test"_s,
        { comparisonValue(Metric::GoogleCacheDate, LookupResult::of(markup)) },
        { comparisonValue(Metric::GoogleSiteCount, LookupResult::unavailable()) },
        m_paths.programFolder);
    const QString c = comparison.join(u'\n');
    QVERIFY(!c.contains(u"<script>"_s));
    QVERIFY(!c.contains(u"<c>"_s));
    // The heading shows the addresses without scheme, with "&", "<" and ">" escaped.
    QVERIFY(c.contains(u"Seitenvergleichsanalyse zwischen a&amp;b&lt;c&gt;.test und b.test"_s));
}

void TestOffsiteAnalysis::comparisonRun()
{
    writeServices(m_paths.program(u"services.ini"_s), true);
    // Only service answers are served; the comparison never fetches the sites themselves.
    ServiceProxy proxy([](const ServiceProxy::Request &r) { return serviceAnswer(r); });
    QVERIFY(proxy.start());
    PageComparison run(client(proxy.proxy()), m_paths.programFolder, m_paths.tempFolder);
    QSignalSpy finished(&run, &PageComparison::finished);
    QSignalSpy progress(&run, &PageComparison::progressChanged);
    const QString a = u"http://www.Bäckerei-Müller.test/angebote/torten"_s;
    const QString b = u"https://konditorei-süß.test"_s;
    QVERIFY(run.start(a, b));
    QVERIFY(finished.wait(30000));
    QVERIFY(finished.constFirst().at(0).toBool());

    // Row by row, A before B; only the hosts went out.
    const auto requests = proxy.requests();
    const QList<ComparisonRow> &rows = comparisonRows();
    QCOMPARE(rows.size(), 18);
    // Two requests per row, one for each site, and nothing else.
    QCOMPARE(requests.size(), 36);
    // Request i belongs to row i/2; even i asks about A and odd i about B, so A always goes before
    // B within a row.
    for (int i = 0; i < 36; ++i) {
        const ComparisonRow &row = rows.at(i / 2);
        QVERIFY(requests.at(i).target.startsWith(QByteArray("/" + metricKey(row.metric).toLatin1() + "?site=")));
        QCOMPARE(askedAbout(requests.at(i)), enc(comparisonInput(row.metric, i % 2 ? b : a)));
    }
    QCOMPARE(askedAbout(requests.at(0)), enc(u"www.Bäckerei-Müller.test"_s));
    QCOMPARE(askedAbout(requests.at(1)), enc(u"konditorei-süß.test"_s));
    // Request 25 is row 12's B request; that row gets the ASCII-compatible host, not a
    // percent-encoded one.
    QCOMPARE(askedAbout(requests.at(2 * 12 + 1)), QUrl::toAce(u"konditorei-süß.test"_s)); // domain age of B

    const QStringList &lines = run.lastReport();
    QVERIFY(lines.contains(u"Seitenvergleichsanalyse zwischen www.Bäckerei-Müller.test und konditorei-süß.test"_s));
    // The table head shows the two hosts as given, umlauts unescaped.
    QVERIFY(lines.contains(
        u"<TR height=\"20\"><TH>&nbsp;</TH><TH width=\"35%\"><center>www.Bäckerei-Müller.test"
        "</center></TH><TH height=\"20\" width=\"35%\"><center>konditorei-süß.test</center></TH></TR>"_s));
    // Counts in the German number form of the offsite report; the domain's year as it is.
    const QStringList expected = { u"1.230"_s,
        u"250"_s,
        u"01.12.2026 08:30:00"_s,
        u"4"_s,
        u"5"_s,
        u"1"_s,
        u"7.000"_s,
        u"1.234"_s,
        u"2.345"_s,
        u"5.432"_s,
        u"3"_s,
        u"2"_s,
        u"2001"_s,
        u"2"_s,
        u"1.001"_s,
        u"4"_s,
        u"300"_s,
        u"0"_s };
    for (int i = 0; i < rows.size(); ++i) {
        // The value follows the label cell five lines later in a fixed layout: open cell, A's
        // value, close, open cell, B's value.
        const qsizetype at = lines.indexOf(rows.at(i).labelCell);
        // at > 0 also rules out the label being missing (-1) or being the very first line.
        QVERIFY2(at > 0, qPrintable(rows.at(i).labelCell));
        QCOMPARE(lines.at(at + 1), u"<TD><center>"_s);
        QCOMPARE(lines.at(at + 2), expected.at(i));
        QCOMPARE(lines.at(at + 3), u"</center></TD>"_s);
        QCOMPARE(lines.at(at + 4), u"<TD><center>"_s);
        QCOMPARE(lines.at(at + 5), expected.at(i));
    }
    // The label text is compared exactly as the report writes it.
    QVERIFY(lines.contains(u"<TD>HMTL Fehler lt. W3C Validator:</TD>"_s));
    QVERIFY(lines.contains(u"<TD>StubleUpon Links:</TD>"_s));
    QCOMPARE(lines.constLast(), u"</td></tr></table></td></tr></table><br>"_s);
    // The comparison report ends with the table and has no credit line.
    QVERIFY(lines.filter(u"Dieser Bericht wurde mit"_s).isEmpty());
    // The last progress step before the reset counts one unit per request, 36 in all.
    QCOMPARE(progress.at(progress.size() - 2).at(0).toInt(), 36);
}

void TestOffsiteAnalysis::comparisonWithFailingServices()
{
    writeServices(m_paths.program(u"services.ini"_s), true);
    ServiceProxy proxy([](const ServiceProxy::Request &) {
        // Every request, for both sites, gets a 503 with a JSON body, which must not be read as a
        // figure.
        return ServiceProxy::response(503, "Service Unavailable", "{\"error\":1}", "application/json");
    });
    QVERIFY(proxy.start());
    PageComparison run(client(proxy.proxy()), m_paths.programFolder, m_paths.tempFolder);
    QSignalSpy finished(&run, &PageComparison::finished);
    QVERIFY(run.start(u"http://a.test"_s, u"http://b.test"_s));
    QVERIFY(finished.wait(30000));
    // Each of the 18 rows shows two unavailable cells, one per site.
    QCOMPARE(run.lastReport().count(u"Daten nicht verfügbar!"_s), 36);
}

// Runs the slots under a core application without a GUI, which the network and signal-spy event
// loops need.
QTEST_GUILESS_MAIN(TestOffsiteAnalysis)
#include "tst_offsiteanalysis.moc"

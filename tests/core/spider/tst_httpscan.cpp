/*
 * Runs the crawler against loopback HTTP servers and checks what it reports and what the servers
 * saw. Site answers fixed replies per path from a server thread, counting hits and keeping request
 * headers behind one mutex. Recorder turns every crawler signal into one line of text, in order of
 * arrival, and waitEnd spins the event loop until enough runs have ended. Each slot configures a
 * crawler through prepare, starts it, waits on the Recorder, then compares pages, errors,
 * statistics, hit counts and the results file. Raw socket servers cover cases that need exact
 * bytes: silence, framing, proxies, TLS and authentication.
 */
#include "core/spider/httpscan.h"
#include "core/text/linefile.h"
#include "testhttpserver.h"

#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

/// A loopback site: fixed answers per path, every request counted.
class Site
{
public:
    // One canned reply; headers is a multimap so the same header name can be sent more than once.
    struct Answer
    {
        int status = 200;
        std::string type = "text/html";
        std::string body;
        std::multimap<std::string, std::string> headers;
    };

    // Registers one catch-all GET handler that runs on the server's thread, so every access to the
    // three maps takes m_mutex; paths never set get a 404 with a small HTML body.
    Site()
    {
        m_server.server().Get(".*", [this](const httplib::Request &req, httplib::Response &res) {
            // The answer is copied out under the lock and the response is built after the lock is
            // released.
            Answer answer;
            {
                std::lock_guard lock(m_mutex);
                // The hit is counted before the lookup, so a 404 path counts too; runOfOneSite
                // expects hits("/missing.html") to be 1.
                ++m_hits[req.path];
                // Only the headers of the latest request to each path are kept;
                // redirectsAreFollowed reads the Cookie sent to a redirect target.
                m_requestHeaders[req.path] = req.headers;
                const auto it = m_answers.find(req.path);
                if (it == m_answers.end()) {
                    answer.status = 404;
                    answer.body = "<html><body>not here</body></html>";
                } else {
                    answer = it->second;
                }
            }
            res.status = answer.status;
            for (const auto &[name, value] : answer.headers)
                res.set_header(name, value);
            res.set_content(answer.body, answer.type);
        });
        // QVERIFY returns only from the constructor, so a failed start marks the test failed while
        // the slot keeps running.
        QVERIFY(m_server.start());
    }

    // Replaces the whole answer, including headers added before, so setHeader must be called after
    // set for the same path.
    void set(const std::string &path, const std::string &body, int status = 200, const std::string &type = "text/html")
    {
        std::lock_guard lock(m_mutex);
        Answer a;
        a.status = status;
        a.type = type;
        a.body = body;
        m_answers[path] = a;
    }
    // On a path never set, operator[] first creates a default answer: 200, text/html, empty body.
    void setHeader(const std::string &path, const std::string &name, const std::string &value)
    {
        std::lock_guard lock(m_mutex);
        m_answers[path].headers.emplace(name, value);
    }
    // Returns 0 for a path never requested, inserting a zero entry.
    int hits(const std::string &path)
    {
        std::lock_guard lock(m_mutex);
        return m_hits[path];
    }
    // Empty string when the path was never requested or the header was not sent.
    std::string requestHeader(const std::string &path, const std::string &name)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_requestHeaders[path].find(name);
        return it == m_requestHeaders[path].end() ? std::string() : it->second;
    }
    QString url(const QString &path) const { return m_server.url(path); }

private:
    TestHttpServer m_server;
    std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    std::map<std::string, int> m_hits;
    std::map<std::string, httplib::Headers> m_requestHeaders;
};

/// Records every event of a crawler as one line of text, in order.
class Recorder
{
public:
    // The crawler is the connection context, so these lambdas are disconnected when it is
    // destroyed.
    explicit Recorder(THttpScan *scan)
        : m_scan(scan)
    {
        QObject::connect(scan,
            &THttpScan::OnPageReceived,
            scan,
            [this](const QString &, const QString &url, const QString &head, const QString &body) {
                // heads and bodies keep the last value delivered for each URL.
                events << u"page "_s + url;
                heads[url] = head;
                bodies[url] = body;
            });
        QObject::connect(scan, &THttpScan::OnError, scan, [this](const QString &url, quint32 code, const QString &msg) {
            // Line format is "error <url> <code> <msg>"; an expected " 200 " means code 200 with
            // an empty message, " 404 ERROR" means code 404 with message ERROR.
            events << u"error "_s + url + u' ' + QString::number(code) + u' ' + msg;
        });
        QObject::connect(scan, &THttpScan::OnWorking, scan, [this](bool on) {
            // Each off event counts one finished run, which waitEnd waits for.
            events << (on ? u"working 1"_s : u"working 0"_s);
            if (!on)
                ++runsEnded;
        });
        QObject::connect(scan, &THttpScan::OnUpdatedStats, scan, [this](int q, int d, int a, int done, int r, int e) {
            // Kept in the order of the signal's arguments; the tests read index 0 (queue), 3, 4
            // and 5 of the last tuple.
            stats << QList<int> { q, d, a, done, r, e };
            maxInQueue = qMax(maxInQueue, q);
        });
        QObject::connect(scan, &THttpScan::OnStartMessage, scan, [this](const QString &m) { messages << m; });
    }

    QStringList pages() const { return filtered(u"page "_s); }
    QStringList errors() const { return filtered(u"error "_s); }
    // Strips the prefix, so pages() returns bare URLs and errors() returns "url code msg".
    QStringList filtered(const QString &prefix) const
    {
        QStringList out;
        for (const QString &e : events) {
            if (e.startsWith(prefix))
                out << e.mid(prefix.size());
        }
        return out;
    }
    // runs is cumulative for this Recorder, so the second run of a crawler waits for 2. Polling
    // with qWait lets queued signals be delivered. Returns false on timeout or when the crawler
    // still reports Working after the last off event.
    bool waitEnd(int runs = 1, int timeoutMs = 20000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (runsEnded < runs && !deadline.hasExpired())
            QTest::qWait(10);
        return runsEnded >= runs && !m_scan->Working();
    }

    THttpScan *m_scan;
    QStringList events;
    QStringList messages;
    QList<QList<int>> stats;
    QHash<QString, QString> heads;
    QHash<QString, QString> bodies;
    int runsEnded = 0;
    int maxInQueue = 0;
};

// The href is inserted unchanged, relative or absolute, and each link ends with a newline so it
// sits on its own line.
std::string link(const QString &href)
{
    return "<a href=\"" + href.toStdString() + "\">x</a>\n";
}

} // namespace

class TstHttpScan : public QObject
{
    Q_OBJECT

private:
    // Shared by every slot: the results file and the TLS key and certificate, which are created
    // once and reused.
    QTemporaryDir m_dir;

    // A direct connection keeps system proxy settings out; depth 5 is enough for every chain here.
    // scanInitialSite keeps the crawl on the start server, as otherPortIsAnotherSite and
    // redirectOffTheSiteIsNotFollowed show.
    void prepare(THttpScan &scan)
    {
        scan.setProxyType(PROXY_DIRECT);
        scan.setFileOfResults(m_dir.filePath(u"results.txt"_s));
        scan.setDepthSearchLevel(5);
        scan.setLinkScan(scanInitialSite);
    }

private Q_SLOTS:
    // Checks the defaults, then that setters refuse out-of-range values and keep the old one.
    void defaults()
    {
        THttpScan scan;
        QCOMPARE(scan.Agent(), u"Mozilla/4.0 (compatible; MSIE 5.0; Windows NT; DigExt)"_s);
        QCOMPARE(scan.ConcurrentDownloads(), 6);
        QCOMPARE(scan.DepthSearchLevel(), 3);
        QCOMPARE(scan.FileOfResults(), u"thttpscan_results.txt"_s);
        QCOMPARE(scan.MaxQueueSize(), 5000);
        QCOMPARE(scan.Retries(), 3);
        QCOMPARE(scan.TimeOut(), 300);
        QCOMPARE(scan.ProxyType(), PROXY_DEFAULT);
        QCOMPARE(scan.LinkScan(), scanAllLinks);
        QCOMPARE(scan.LinkReport(), reportAllLinks);
        QCOMPARE(scan.keywordsFilter(), (QStringList { u"count"_s, u"hitbox"_s, u"referer"_s, u"stat"_s, u"track"_s }));
        QCOMPARE(scan.typeFilter(), QStringList { u"gif"_s });
        QCOMPARE(scan.Version(), u"THttpScan v4.7 build 112, October 29, 2007"_s);
        // Values below the limits leave the previous value.
        scan.setRetries(0);
        scan.setRetries(-2);
        scan.setConcurrentDownloads(0);
        scan.setDepthSearchLevel(0);
        // 9 is refused while queueBoundKeepsEveryPage sets 10 successfully, so the lower limit
        // lies at 10.
        scan.setMaxQueueSize(9);
        scan.setTimeOut(0);
        QCOMPARE(scan.Retries(), 3);
        QCOMPARE(scan.ConcurrentDownloads(), 6);
        QCOMPARE(scan.DepthSearchLevel(), 3);
        QCOMPARE(scan.MaxQueueSize(), 5000);
        QCOMPARE(scan.TimeOut(), 300);
        // Split on line breaks, empty lines dropped, lowercased and sorted: "PDF", "", "zip",
        // "Doc" becomes doc, pdf, zip.
        scan.SetTypeFilter(u"PDF\r\n\r\nzip\nDoc"_s);
        QCOMPARE(scan.typeFilter(), (QStringList { u"doc"_s, u"pdf"_s, u"zip"_s }));
    }

    void startingUrl_data()
    {
        QTest::addColumn<QString>("assigned");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no scheme") << u"www.example.de/a"_s << u"http://www.example.de/a"_s;
        QTest::newRow("trailing line break") << u"http://example.de/\r\n"_s << u"http://example.de/"_s;
        QTest::newRow("cut at control character") << u" http://a.de/x\tjunk"_s << u"http://a.de/x"_s;
        QTest::newRow("spaces trimmed") << u"  https://a.de  "_s << u"https://a.de"_s;
        QTest::newRow("empty") << u""_s << u""_s;
        QTest::newRow("only a line break") << u"\nhttp://a.de"_s << u""_s;
    }
    void startingUrl()
    {
        QFETCH(QString, assigned);
        QFETCH(QString, expected);
        THttpScan scan;
        scan.setStartingUrl(assigned);
        QCOMPARE(scan.StartingUrl(), expected);
    }

    // A Start that fails reports exactly one start message and emits no other signal.
    void startMessages_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("badFile");
        QTest::addColumn<QString>("message");
        QTest::newRow("no url") << QString() << false << u"no URL specified"_s;
        QTest::newRow("invalid") << u"http://"_s << false << u"Invalid Url : http://"_s;
        // The URL is valid here, so the results file that cannot be created is what stops Start;
        // the message ends with that path.
        QTest::newRow("file") << u"http://127.0.0.1:1/"_s << true << u"unable to create file: "_s;
    }
    void startMessages()
    {
        QFETCH(QString, url);
        QFETCH(bool, badFile);
        QFETCH(QString, message);
        THttpScan scan;
        prepare(scan);
        const QString badPath = m_dir.filePath(u"missing/folder/r.txt"_s);
        if (badFile)
            scan.setFileOfResults(badPath);
        Recorder rec(&scan);
        scan.setStartingUrl(url);
        // Start without an argument uses the StartingUrl set just before.
        QVERIFY(!scan.Start());
        QVERIFY(!scan.Working());
        QCOMPARE(rec.messages, QStringList { badFile ? message + badPath : message });
        QVERIFY(rec.events.isEmpty());
    }

    // Links: /a.html and /A.HTML differ by case, b.html#frag is relative and carries a fragment,
    // /plain is not HTML, /missing.html does not exist, and /doc.pdf is a document type.
    void runOfOneSite()
    {
        Site site;
        site.set("/",
            link(u"/a.html"_s) + link(u"/A.HTML"_s) + link(u"b.html#frag"_s) + link(u"/plain"_s)
                + link(u"/missing.html"_s) + link(u"/doc.pdf"_s) + "<title>Start</title>");
        site.set("/a.html", "<html>a</html>");
        // /b.html links back to /a.html, which must still be requested only once.
        site.set("/b.html", "<html>b " + link(u"/a.html"_s) + "</html>");
        site.set("/plain", "just text", 200, "text/plain");
        THttpScan scan;
        prepare(scan);
        Recorder rec(&scan);
        QVERIFY(scan.Start(site.url(u"/"_s)));
        QVERIFY(scan.Working());
        // Both while Start ran: zeros, then working.
        QCOMPARE(rec.events, (QStringList { u"working 1"_s }));
        QCOMPARE(rec.stats.first(), (QList<int> { 0, 0, 0, 0, 0, 0 }));
        // A second Start while a run is active is refused.
        QVERIFY(!scan.Start(site.url(u"/"_s)));
        QVERIFY(rec.waitEnd());

        QStringList pages = rec.pages();
        pages.sort();
        // Three pages: "/", /a.html and /b.html (the fragment dropped). /plain is requested but
        // not reported as a page because its type is text/plain; /doc.pdf is never requested.
        QCOMPARE(pages, (QStringList { site.url(u"/"_s), site.url(u"/a.html"_s), site.url(u"/b.html"_s) }));
        QCOMPARE(site.hits("/a.html"), 1);
        QCOMPARE(site.hits("/plain"), 1);
        QCOMPARE(site.hits("/doc.pdf"), 0);
        // Paths keep their letter case: "/A.HTML" is another page, missing on this server.
        QStringList errors = rec.errors();
        errors.sort();
        QCOMPARE(errors,
            (QStringList { site.url(u"/A.HTML"_s) + u" 404 ERROR"_s, site.url(u"/missing.html"_s) + u" 404 ERROR"_s }));
        QCOMPARE(site.hits("/missing.html"), 1);
        QCOMPARE(site.hits("/A.HTML"), 1);
        QCOMPARE(rec.events.last(), u"working 0"_s);
        // Index 3 ends at 3, the three HTML pages; index 5 ends at 2, the two 404 errors.
        QCOMPARE(rec.stats.last().at(3), 3);
        QCOMPARE(rec.stats.last().at(5), 2);
        // Statistics come only when one of them changed.
        for (int i = 1; i < rec.stats.size(); ++i)
            QVERIFY(rec.stats.at(i) != rec.stats.at(i - 1));

        // Results lines are "type";"url" in quotes; /a.html is linked from two pages but written
        // once, and the pdf is written without being fetched.
        const QStringList results = readLineFile(m_dir.filePath(u"results.txt"_s));
        QVERIFY(results.contains(u"\"htm\";\""_s + site.url(u"/a.html"_s) + u'"'));
        QVERIFY(results.contains(u"\"pdf\";\""_s + site.url(u"/doc.pdf"_s) + u'"'));
        QCOMPARE(results.count(u"\"htm\";\""_s + site.url(u"/a.html"_s) + u'"'), 1);

        // A second run with the same start fetches everything again.
        QVERIFY(scan.Start());
        QVERIFY(rec.waitEnd(2));
        QCOMPARE(site.hits("/a.html"), 2);
        QCOMPARE(site.hits("/"), 2);
    }

    void startWithoutScheme()
    {
        Site site;
        site.set("/", "<html>start</html>");
        THttpScan scan;
        prepare(scan);
        Recorder rec(&scan);
        const QString bare = site.url(u"/"_s).mid(7);
        QVERIFY(scan.Start(bare + u"\r\n"_s));
        QCOMPARE(scan.StartingUrl(), site.url(u"/"_s));
        QVERIFY(rec.waitEnd());
        QCOMPARE(rec.pages(), QStringList { site.url(u"/"_s) });
    }

    // Retried failures use retries + 1 requests: empty 200 body with 2 retries gives 3 hits, 500
    // with 3 retries gives 4; a 403 is not retried and ends after 1 hit with message ERROR.
    void failuresAndRetries_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("retries");
        QTest::addColumn<int>("expectedHits");
        QTest::addColumn<QString>("expectedError");
        QTest::newRow("empty body") << 200 << QByteArray() << 2 << 3 << u" 200 "_s;
        QTest::newRow("500") << 500 << QByteArray("<html>oops</html>") << 3 << 4 << u" 500 "_s;
        QTest::newRow("403") << 403 << QByteArray("<html>no</html>") << 3 << 1 << u" 403 ERROR"_s;
    }
    void failuresAndRetries()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, retries);
        QFETCH(int, expectedHits);
        QFETCH(QString, expectedError);
        Site site;
        site.set("/", link(u"/bad.html"_s));
        site.set("/bad.html", body.toStdString(), status);
        THttpScan scan;
        prepare(scan);
        scan.setRetries(retries);
        Recorder rec(&scan);
        QVERIFY(scan.Start(site.url(u"/"_s)));
        QVERIFY(rec.waitEnd());
        QCOMPARE(site.hits("/bad.html"), expectedHits);
        QCOMPARE(rec.errors(), QStringList { site.url(u"/bad.html"_s) + expectedError });
        // For the 500 row: 4 hits, so 3 retries.
        QCOMPARE(rec.stats.last().at(4), expectedHits - 1); // Retries statistic
        QCOMPARE(rec.stats.last().at(5), 1);
        QCOMPARE(rec.pages(), QStringList { site.url(u"/"_s) });
    }

    void redirectsAreFollowed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("withCookie");
        // Each redirect status runs twice, with and without a cookie on the redirect response.
        for (const int status : { 301, 302, 303, 307, 308 }) {
            QTest::addRow("%d", status) << status << false;
            QTest::addRow("%d with a cookie", status) << status << true;
        }
    }
    void redirectsAreFollowed()
    {
        QFETCH(int, status);
        QFETCH(bool, withCookie);
        Site site;
        site.set("/", link(u"/alt.html"_s) + link(u"/schon-da.html"_s) + link(u"/auch-alt.html"_s));
        site.set("/alt.html", "", status);
        site.setHeader("/alt.html", "Location", "/neu.html");
        if (withCookie)
            site.setHeader("/alt.html", "Set-Cookie", "sitzung=a1b2; Path=/");
        site.set("/neu.html", "<html>neu " + link(u"/tiefer.html"_s) + "</html>");
        site.set("/tiefer.html", "<html>tiefer</html>");
        // A redirect to a page the crawl knows already ends there.
        site.set("/schon-da.html", "<html>da</html>");
        site.set("/auch-alt.html", "", status);
        site.setHeader("/auch-alt.html", "Location", "/schon-da.html");
        THttpScan scan;
        prepare(scan);
        Recorder rec(&scan);
        QVERIFY(scan.Start(site.url(u"/"_s)));
        QVERIFY(rec.waitEnd());
        QStringList pages = rec.pages();
        pages.sort();
        // The target is a page like any other: read once, and its own links are followed.
        QCOMPARE(pages,
            (QStringList { site.url(u"/"_s),
                site.url(u"/neu.html"_s),
                site.url(u"/schon-da.html"_s),
                site.url(u"/tiefer.html"_s) }));
        QVERIFY(rec.errors().isEmpty());
        // Each page is requested once: /schon-da.html is reached by a link and by a redirect but
        // fetched only once.
        QCOMPARE(site.hits("/alt.html"), 1);
        QCOMPARE(site.hits("/neu.html"), 1);
        QCOMPARE(site.hits("/schon-da.html"), 1);
        // A redirect is no failure: no retry is used up.
        QCOMPARE(rec.stats.last().at(4), 0);
        if (withCookie)
            QCOMPARE(site.requestHeader("/neu.html", "Cookie"), std::string("sitzung=a1b2"));
    }

    void redirectChainWithinTheHopLimit()
    {
        // Four hops, each on a new address: more than the retries, fewer than the hop limit.
        Site site;
        // Chain /k1 to /k5: four 302 hops with one retry allowed, so hops must not consume
        // retries.
        site.set("/", link(u"/k1.html"_s));
        for (int hop = 1; hop <= 4; ++hop) {
            const std::string path = "/k" + std::to_string(hop) + ".html";
            site.set(path, "", 302);
            site.setHeader(path, "Location", "/k" + std::to_string(hop + 1) + ".html");
        }
        site.set("/k5.html", "<html>angekommen</html>");
        THttpScan scan;
        prepare(scan);
        scan.setRetries(1);
        Recorder rec(&scan);
        QVERIFY(scan.Start(site.url(u"/"_s)));
        QVERIFY(rec.waitEnd());
        QVERIFY(rec.errors().isEmpty());
        // The final page arrives and the retry statistic stays 0.
        QVERIFY(rec.pages().contains(site.url(u"/k5.html"_s)));
        QCOMPARE(rec.stats.last().at(4), 0);
    }

    void brokenChainNamesTheLinkAndItsPage()
    {
        // The page holds the link; the chain from it ends in a missing page. The base address
        // the page names is no link of its own.
        Site site;
        site.set("/", link(u"/unterseite.html"_s));
        // The relative link resolves against the base element to /anderswo/weg.html, which starts
        // a 301 then 307 chain ending at a path never set, so Site answers 404.
        site.set("/unterseite.html", "<html><head><base href=\"/anderswo/\"></head>" + link(u"weg.html"_s) + "</html>");
        site.set("/anderswo/weg.html", "", 301);
        site.setHeader("/anderswo/weg.html", "Location", "/zwischen.html");
        site.set("/zwischen.html", "", 307);
        site.setHeader("/zwischen.html", "Location", "/fehlt.html");
        THttpScan scan;
        prepare(scan);
        QStringList reported;
        // errorLinkUrl and errorReferrer are read while the signal is delivered; the expected line
        // holds the chain's end, its code, the resolved link and the page that held it.
        connect(&scan, &THttpScan::OnError, this, [&](const QString &url, quint32 code, const QString &) {
            reported << url + u' ' + QString::number(code) + u' ' + scan.errorLinkUrl() + u' ' + scan.errorReferrer();
        });
        Recorder rec(&scan);
        QVERIFY(scan.Start(site.url(u"/"_s)));
        QVERIFY(rec.waitEnd());
        QCOMPARE(reported,
            QStringList { site.url(u"/fehlt.html"_s) + u" 404 "_s + site.url(u"/anderswo/weg.html"_s) + u' '
                + site.url(u"/unterseite.html"_s) });
        // The base address itself is never requested.
        QCOMPARE(site.hits("/anderswo/"), 0);
    }

    void redirectLoopEnds()
    {
        Site site;
        // /loop.html redirects to itself on every request.
        site.set("/", link(u"/loop.html"_s));
        site.set("/loop.html", "", 302);
        site.setHeader("/loop.html", "Location", "/loop.html");
        THttpScan scan;
        prepare(scan);
        Recorder rec(&scan);
        QVERIFY(scan.Start(site.url(u"/"_s)));
        QVERIFY(rec.waitEnd());
        // A page may send the client back to itself (after setting a cookie), so the chain
        // goes on until the hop limit ends it.
        QCOMPARE(site.hits("/loop.html"), THttpDwnld::MaxRedirectHops + 1);
        QCOMPARE(rec.errors(), QStringList { site.url(u"/loop.html"_s) + u" 302 ERROR"_s });
    }

    void startRedirectMovesTheSite()
    {
        // The start address sends the client to another server (as "http://" to
        // "https://" or to "www." does); that server's pages are the site now, its
        // links to a third server are not.
        Site target;
        // The port-1 link points at a third server; it is neither requested nor reported as an
        // error.
        target.set("/", link(u"/seite.html"_s) + link(QString::fromStdString("http://127.0.0.1:1/fremd.html")));
        target.set("/seite.html", "<html>seite</html>");
        Site start;
        start.set("/", "", 301);
        start.setHeader("/", "Location", target.url(u"/"_s).toStdString());
        THttpScan scan;
        prepare(scan);
        Recorder rec(&scan);
        QVERIFY(scan.Start(start.url(u"/"_s)));
        QVERIFY(rec.waitEnd());
        // The start address is not reported as a page; the target's pages are, in fetch order,
        // since /seite.html is only known after the target's "/" is read.
        QCOMPARE(rec.pages(), (QStringList { target.url(u"/"_s), target.url(u"/seite.html"_s) }));
        QVERIFY(rec.errors().isEmpty());
    }

    // A redirect leaving the site is dropped silently: no page, no error, and the other server
    // sees no request.
    void redirectOffTheSiteIsNotFollowed()
    {
        Site other;
        other.set("/", "<html>fremd</html>");
        Site site;
        site.set("/", link(u"/raus.html"_s));
        site.set("/raus.html", "", 302);
        site.setHeader("/raus.html", "Location", other.url(u"/"_s).toStdString());
        THttpScan scan;
        prepare(scan);
        Recorder rec(&scan);
        QVERIFY(scan.Start(site.url(u"/"_s)));
        QVERIFY(rec.waitEnd());
        QCOMPARE(rec.pages(), QStringList { site.url(u"/"_s) });
        QVERIFY(rec.errors().isEmpty());
        QCOMPARE(other.hits("/"), 0);
    }

    // Same host on another port is another site: its link is not followed.
    void otherPortIsAnotherSite()
    {
        Site other;
        other.set("/", "<html>anderer Port</html>");
        Site site;
        site.set("/", link(other.url(u"/"_s)) + link(u"/hier.html"_s));
        site.set("/hier.html", "<html>hier</html>");
        THttpScan scan;
        prepare(scan);
        Recorder rec(&scan);
        QVERIFY(scan.Start(site.url(u"/"_s)));
        QVERIFY(rec.waitEnd());
        QCOMPARE(rec.pages(), (QStringList { site.url(u"/"_s), site.url(u"/hier.html"_s) }));
        QCOMPARE(other.hits("/"), 0);
    }

    void stopEndsQuietly_data()
    {
        QTest::addColumn<int>("stopAfterPages");
        QTest::newRow("in the first page event") << 1;
        QTest::newRow("mid-run") << 5;
    }
    // The index links 40 pages, each linking a sub page, so work is still queued when Stop comes;
    // the first row stops inside the handler of the very first page.
    void stopEndsQuietly()
    {
        QFETCH(int, stopAfterPages);
        Site site;
        std::string index;
        for (int i = 0; i < 40; ++i) {
            const std::string path = "/p" + std::to_string(i) + ".html";
            index += link(QString::fromStdString(path));
            site.set(path, "<html>" + link(u"/sub"_s + QString::number(i) + u".html"_s) + "</html>");
        }
        site.set("/", index);
        THttpScan scan;
        prepare(scan);
        Recorder rec(&scan);
        int seen = 0;
        int afterStop = 0;
        bool stopped = false;
        // Counts page and error events arriving after Stop; none may come.
        connect(&scan, &THttpScan::OnPageReceived, this, [&] {
            if (stopped)
                ++afterStop;
            if (++seen == stopAfterPages) {
                // Stop returns true only the first time within a run.
                QVERIFY(scan.Stop());
                QVERIFY(!scan.Stop());
                stopped = true;
            }
        });
        connect(&scan, &THttpScan::OnError, this, [&] {
            if (stopped)
                ++afterStop;
        });
        QVERIFY(scan.Start(site.url(u"/"_s)));
        QVERIFY(rec.waitEnd());
        QVERIFY(stopped);
        QCOMPARE(afterStop, 0);
        QCOMPARE(rec.events.last(), u"working 0"_s);
        QVERIFY(!scan.Stop());
        // The crawler can run again afterwards.
        QVERIFY(scan.Start(site.url(u"/p1.html"_s)));
        QVERIFY(rec.waitEnd(2));
    }

    void stopBeforeAnyAnswer()
    {
        // The handler writes nothing, so the request is never answered.
        RawHttpServer server([](const QByteArray &, QTcpSocket *) { return false; });
        QVERIFY(server.start());
        THttpScan scan;
        prepare(scan);
        Recorder rec(&scan);
        QVERIFY(scan.Start(server.url(u"/"_s)));
        // Stop only once the request has reached the server, so a download is in flight; the
        // aborted request must not be reported as an error.
        QTRY_COMPARE(server.requests().size(), 1);
        QVERIFY(scan.Stop());
        QVERIFY(rec.waitEnd());
        QVERIFY(rec.errors().isEmpty());
        QVERIFY(rec.pages().isEmpty());
    }

    void stopInsideStart()
    {
        Site site;
        site.set("/", "<html>" + link(u"/a.html"_s) + "</html>");
        THttpScan scan;
        prepare(scan);
        Recorder rec(&scan);
        // Stop is called from the on event, which is emitted inside Start; Start still returns
        // true, and the server never sees a request.
        connect(&scan, &THttpScan::OnWorking, this, [&](bool on) {
            if (on)
                QVERIFY(scan.Stop());
        });
        QVERIFY(scan.Start(site.url(u"/"_s)));
        QVERIFY(rec.waitEnd());
        QVERIFY(rec.pages().isEmpty());
        QCOMPARE(site.hits("/"), 0);
    }

    void stopWhileWaitingForTheEnd()
    {
        Site site;
        site.set("/", "<html>only</html>");
        THttpScan scan;
        prepare(scan);
        Recorder rec(&scan);
        QVERIFY(scan.Start(site.url(u"/"_s)));
        // After the only page arrives the run has not ended yet; a Stop then must not lead to a
        // second off event.
        QTRY_COMPARE(rec.pages().size(), 1);
        QVERIFY(scan.Working());
        QVERIFY(scan.Stop());
        QVERIFY(rec.waitEnd());
        QCOMPARE(rec.events.count(u"working 0"_s), 1);
    }

    void handlerWithNestedEventLoop()
    {
        // A window may show a message box from a page event; the crawl must go on after it.
        Site site;
        std::string index;
        for (int i = 0; i < 20; ++i) {
            index += link(u"/n"_s + QString::number(i) + u".html"_s);
            site.set("/n" + std::to_string(i) + ".html", "<html>n</html>");
        }
        site.set("/", index);
        THttpScan scan;
        prepare(scan);
        Recorder rec(&scan);
        int nested = 0;
        // qWait runs a nested event loop inside the first three page handlers; all 21 pages (index
        // plus 20) must still arrive.
        connect(&scan, &THttpScan::OnPageReceived, this, [&] {
            if (nested++ < 3)
                QTest::qWait(100);
        });
        QVERIFY(scan.Start(site.url(u"/"_s)));
        QVERIFY(rec.waitEnd());
        QCOMPARE(rec.pages().size(), 21);
    }

    void destroyedWhileRunning()
    {
        RawHttpServer server([](const QByteArray &, QTcpSocket *) { return false; });
        QVERIFY(server.start());
        auto scan = std::make_unique<THttpScan>();
        prepare(*scan);
        int events = 0;
        // The counters connect after Start, and are reset once the request is in flight, so only
        // signals emitted during or after destruction count.
        QVERIFY(scan->Start(server.url(u"/"_s)));
        connect(scan.get(), &THttpScan::OnWorking, this, [&] { ++events; });
        connect(scan.get(), &THttpScan::OnError, this, [&] { ++events; });
        connect(scan.get(), &THttpScan::OnUpdatedStats, this, [&] { ++events; });
        QTRY_COMPARE(server.requests().size(), 1);
        events = 0;
        // Destroys the crawler while its request hangs; within 50 ms no signal may arrive.
        scan.reset();
        QTest::qWait(50);
        QCOMPARE(events, 0);
    }

    void timeOutEndsSilentServer()
    {
        RawHttpServer server([](const QByteArray &, QTcpSocket *) { return false; });
        QVERIFY(server.start());
        THttpScan scan;
        prepare(scan);
        // With one retry the silent server sees 2 requests; the error carries code 0 and an empty
        // message because no status line came.
        scan.setTimeOut(1);
        scan.setRetries(1);
        Recorder rec(&scan);
        QVERIFY(scan.Start(server.url(u"/"_s)));
        QVERIFY(rec.waitEnd(1, 15000));
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(rec.errors(), QStringList { server.url(u"/"_s) + u" 0 "_s });
    }

    // The server answers every request with one fixed, complete 13-byte page.
    void headIsTheRequestAsSent()
    {
        RawHttpServer server([](const QByteArray &, QTcpSocket *socket) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 13\r\n\r\n<html></html>");
            return true;
        });
        QVERIFY(server.start());
        THttpScan scan;
        prepare(scan);
        scan.setAgent(u"Quorbit-Test/1.0"_s);
        Recorder rec(&scan);
        QVERIFY(scan.Start(server.url(u"/dir/page.html?q=1"_s)));
        QVERIFY(rec.waitEnd());
        const QString url = server.url(u"/dir/page.html?q=1"_s);
        QCOMPARE(rec.pages(), QStringList { url });
        // The head delivered with the page is the raw request exactly as the server received it,
        // including the custom agent and the path with its query.
        QCOMPARE(rec.heads.value(url), QString::fromLatin1(server.requests().value(0)));
        QCOMPARE(rec.bodies.value(url), u"<html></html>"_s);
    }

    // Rows: a fixed Content-Length; chunked with a chunk extension and a UTF-8 charset; HTTP/1.0
    // with no length, read until the server closes; an interim 100 Continue before the real
    // answer; a windows-1252 charset decoded to the expected text.
    void responseFraming_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("close");
        QTest::addColumn<QString>("body");
        QTest::newRow("length") << QByteArray(
            "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5\r\n\r\nabcde")
                                << false << u"abcde"_s;
        QTest::newRow("chunked") << QByteArray(
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
            "Transfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\n4\r\n\xc3\xa4\xc3\xb6\r\n0\r\n\r\n")
                                 << false << u"abcäö"_s;
        QTest::newRow("until close") << QByteArray("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<p>x</p>") << true
                                     << u"<p>x</p>"_s;
        QTest::newRow("continue first") << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Type: "
                                                      "text/html\r\nContent-Length: 2\r\n\r\nok")
                                        << false << u"ok"_s;
        QTest::newRow("windows-1252") << QByteArray(
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=windows-1252\r\n"
            "Content-Length: 3\r\n\r\n\xe4\x80x")
                                      << false << u"ä€x"_s;
    }
    void responseFraming()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, close);
        QFETCH(QString, body);
        // The returned flag is the row's close column, true only for the row whose body ends at
        // connection close.
        RawHttpServer server([answer, close](const QByteArray &, QTcpSocket *socket) {
            socket->write(answer);
            return close;
        });
        QVERIFY(server.start());
        THttpScan scan;
        prepare(scan);
        scan.setRetries(1);
        Recorder rec(&scan);
        QVERIFY(scan.Start(server.url(u"/"_s)));
        QVERIFY(rec.waitEnd());
        QCOMPARE(rec.errors(), QStringList());
        QCOMPARE(rec.bodies.value(server.url(u"/"_s)), body);
        // Exactly one request: each framing must be accepted on the first try without using the
        // retry.
        QCOMPARE(server.requests().size(), 1);
    }

    // 60 pages, each linking one deeper page, plus the index: 121 pages in all.
    void queueBoundKeepsEveryPage()
    {
        Site site;
        std::string index;
        for (int i = 0; i < 60; ++i) {
            const std::string path = "/q" + std::to_string(i) + ".html";
            index += link(QString::fromStdString(path));
            site.set(path, "<html>" + link(u"/deep"_s + QString::number(i) + u".html"_s) + "</html>");
            site.set("/deep" + std::to_string(i) + ".html", "<html>deep</html>");
        }
        site.set("/", index);
        THttpScan scan;
        prepare(scan);
        // The queue bound of 10 is far below the 60 links found on the index page.
        scan.setMaxQueueSize(10);
        scan.setConcurrentDownloads(2);
        Recorder rec(&scan);
        QVERIFY(scan.Start(site.url(u"/"_s)));
        QVERIFY(rec.waitEnd());
        QCOMPARE(rec.pages().size(), 121);
        // The reported queue never exceeds 10, yet /deep59.html, found last, is still fetched
        // exactly once, so no link is lost when the queue is full.
        QVERIFY(rec.maxInQueue <= 10);
        QCOMPARE(site.hits("/deep59.html"), 1);
    }

    void hostilePages_data()
    {
        QTest::addColumn<QByteArray>("body");
        // About 100 KB of paragraphs, then one link to /x.html, repeated until over 20 MiB; every
        // link is the same address.
        QByteArray big;
        big.reserve(21 * 1024 * 1024);
        const QByteArray paragraph = "<p>" + QByteArray(1000, 'w') + "</p>\n";
        while (big.size() < 20 * 1024 * 1024) {
            big += paragraph.repeated(100);
            big += "<a href=\"/x.html\">x</a>\n";
        }
        QTest::newRow("20 MB page") << big;
        // 3 MiB with no markup for the parser to stop on.
        QTest::newRow("no brackets or quotes") << QByteArray(3 * 1024 * 1024, 'a');
        QByteArray binary(1024 * 1024, '\0');
        for (int i = 0; i < binary.size(); ++i)
            binary[i] = char((i * 7919) & 0xff);
        QTest::newRow("binary") << binary;
        QTest::newRow("invalid utf-8") << QByteArray("<a href=\"/\xff\xfe\xc3(x.html\">\xe2\x28\xa1</a>");
        // A single href of over 20000 characters.
        QTest::newRow("long link") << (QByteArray("<a href=\"/") + QByteArray(20000, 'l') + ".html\">x</a>");
    }
    void hostilePages()
    {
        QFETCH(QByteArray, body);
        Site site;
        site.set("/", body.toStdString());
        site.set("/x.html", "<html>x</html>");
        THttpScan scan;
        prepare(scan);
        Recorder rec(&scan);
        QVERIFY(scan.Start(site.url(u"/"_s)));
        // Only requires the start page to arrive and the run to end within 60 s.
        QVERIFY(rec.waitEnd(1, 60000));
        QVERIFY(rec.pages().contains(site.url(u"/"_s)));
    }

    void pageEventsInOrder()
    {
        Site site;
        site.set("/",
            "<html><head><title>Home</title>\n<meta name=\"description\" content=\"about\">\n"
            "<meta http-equiv=\"refresh\" content=\"5; URL=refreshed.html\"></head><body>"
                + link(u"/one.html"_s) + link(u"/custom.html"_s) + link(u"/silent.html"_s) + link(u"/nofollow.html"_s)
                + link(u"mailto:info@example.de?subject=Hi"_s) + "</body></html>");
        site.set("/one.html", "<html>" + link(u"/two.html"_s) + "</html>");
        site.set("/two.html", "<html>two</html>");
        site.set("/refreshed.html", "<html>" + link(u"/from-refresh.html"_s) + "</html>");
        site.set("/from-refresh.html", "<html>r</html>");
        site.set("/custom.html", "<html>c</html>");
        site.set("/silent.html", "<html>s</html>");
        site.set("/nofollow.html", "<html>n</html>");
        site.set("/robots.txt", "User-agent: *", 200, "text/plain");
        THttpScan scan;
        prepare(scan);
        // Depth 2 lets the start page's links be fetched while the links of those pages are only
        // reported; robots.txt is requested first.
        scan.setDepthSearchLevel(2);
        scan.setSeekRobotsTxt(true);
        scan.setLogsEnabled(true);
        Recorder rec(&scan);
        QStringList logs;
        connect(&scan, &THttpScan::OnLog, this, [&](const QString &text) { logs << text; });
        connect(
            &scan, &THttpScan::OnMetaTag, this, [&](const QString &url, const QString &from, const HtmlMetaTag &tag) {
                rec.events << u"meta "_s + url.section(u'/', 3) + u' ' + from.section(u'/', 3) + u' ' + tag.tagType
                        + u' ' + tag.attrib1 + u'=' + tag.value1;
            });
        // The decision comes from another object than the crawler's signal handler.
        QObject decider;
        // A default LinkDecision writes the usual results line and follows HTML links; a set text
        // replaces the line, a cleared text writes none, and followIfHtmlLink false prevents the
        // fetch.
        scan.setLinkDecider([](const HtmlScanLink &link) {
            LinkDecision decision;
            if (link.urlFound.endsWith(u"/custom.html"_s))
                decision.writeToFile = u"my own line"_s;
            if (link.urlFound.endsWith(u"/silent.html"_s))
                decision.writeToFile.clear();
            if (link.urlFound.endsWith(u"/nofollow.html"_s))
                decision.followIfHtmlLink = false;
            return decision;
        });
        connect(&scan, &THttpScan::OnLinkFound, &decider, [&](const HtmlScanLink &link) {
            rec.events << u"link "_s + link.typeLink + u' ' + link.urlFound.section(u'/', 3);
        });
        QVERIFY(scan.Start(site.url(u"/"_s)));
        QVERIFY(rec.waitEnd());

        const QString start = site.url(u"/"_s);
        // Greater than 0 because the on event is recorded before the first page.
        const int first = rec.events.indexOf(u"page "_s + start);
        QVERIFY(first > 0);
        // The page event comes first, then the TITLE and the two META tags in document order, then
        // the first link.
        QCOMPARE(rec.events.mid(first, 4),
            (QStringList { u"page "_s + start,
                u"meta   TITLE TITLE=Home"_s,
                u"meta   META NAME=description"_s,
                u"meta   META HTTP-EQUIV=refresh"_s }));
        QCOMPARE(rec.events.at(first + 4), u"link htm one.html"_s);
        // The refresh target is fetched at the depth of the refreshing page, so its own
        // links are followed; links of depth-2 pages are reported but not fetched.
        QCOMPARE(site.hits("/refreshed.html"), 1);
        QCOMPARE(site.hits("/from-refresh.html"), 1);
        QCOMPARE(site.hits("/one.html"), 1);
        QCOMPARE(site.hits("/two.html"), 0);
        QVERIFY(rec.events.contains(u"link htm two.html"_s));
        // The decider's refusal means /nofollow.html is never requested.
        QCOMPARE(site.hits("/nofollow.html"), 0);
        // robots.txt is requested once but never reported as a page.
        QCOMPARE(site.hits("/robots.txt"), 1);
        // A mailto link has no slash after its scheme, so its section is empty and the line ends
        // with a space.
        QVERIFY(rec.events.contains(u"link mail "_s));
        QVERIFY(!rec.pages().contains(site.url(u"/robots.txt"_s)));

        const QStringList results = readLineFile(m_dir.filePath(u"results.txt"_s));
        QVERIFY(results.contains(u"my own line"_s));
        QVERIFY(!results.join(u'\n').contains(u"silent.html"_s));
        // The mail line keeps the address without the subject query.
        QVERIFY(results.contains(u"\"mail\";\"info@example.de\""_s));

        // Each log text is a fixed prefix followed by the start URL.
        QVERIFY(logs.contains(u"HTML: starting download for "_s + start));
        QVERIFY(logs.contains(u"HTML: thread done: "_s + start));
        QVERIFY(logs.contains(u"html head complete (200):"_s + start));
        QVERIFY(logs.contains(u"page received, processing:"_s + start));
    }

    void explicitProxy()
    {
        // Answers 407 until the request carries the one Basic Proxy-Authorization value it
        // accepts, then serves the page.
        RawHttpServer proxy([](const QByteArray &request, QTcpSocket *socket) {
            if (!request.contains("Proxy-Authorization: Basic cHJveDpwdw==")) {
                socket->write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
                              "Content-Length: 0\r\n\r\n");
                return false;
            }
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 20\r\n\r\n<html>proxied</html>");
            return false;
        });
        QVERIFY(proxy.start());
        THttpScan scan;
        prepare(scan);
        scan.setProxyType(PROXY_USEPROXY);
        scan.setProxyAddress(u"127.0.0.1"_s);
        scan.setProxyPort(proxy.port());
        scan.setProxyUser(u"prox"_s);
        Recorder rec(&scan);
        QStringList asked;
        // The callback is asked once, with the name from setProxyUser, and answers with the
        // password and no cancel.
        scan.setOnProxyAuthenticate([&](const AuthenticationRequest &request) {
            asked << request.userName;
            return AuthenticationAnswer { request.userName, u"pw"_s, false };
        });
        // The reserved .invalid name cannot be resolved, so the page can only come through the
        // proxy.
        QVERIFY(scan.Start(u"http://site.invalid/page.html"_s));
        QVERIFY(rec.waitEnd());
        QCOMPARE(asked, QStringList { u"prox"_s });
        QCOMPARE(rec.pages(), QStringList { u"http://site.invalid/page.html"_s });
        QCOMPARE(rec.bodies.value(u"http://site.invalid/page.html"_s), u"<html>proxied</html>"_s);
        // A request through a proxy carries the absolute URL in its request line.
        QVERIFY(proxy.requests().constFirst().startsWith("GET http://site.invalid/page.html HTTP/1.1"));
    }

    // The server's certificate is self-signed and does not verify. Rows: a public page is still
    // read; a 401 fails without a prompt; a user name set means credentials are refused before any
    // request, giving code 0; a later page behind a login gets no credentials either.
    void brokenCertificate_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("expectedPage");
        QTest::addColumn<QString>("expectedError");
        const QByteArray page = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 13\r\n\r\n<html></html>";
        const QByteArray login = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
                                 "Content-Type: text/html\r\nContent-Length: 13\r\n\r\n<html></html>";
        QTest::newRow("public page is read") << page << QString() << u"<html></html>"_s << QString();
        QTest::newRow("no credentials offered") << login << QString() << QString() << u" 401 ERROR"_s;
        QTest::newRow("credentials in the address refused") << page << u"user"_s << QString() << u" 0 "_s;
        // The second page comes over the connection whose certificate already failed, so
        // it reports no certificate error of its own; it still gets no credentials.
        QTest::newRow("later page behind a login")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                          "Content-Length: 27\r\n\r\n<a href=\"/login.html\">x</a>")
            << QString() << QString() << u"login.html 401 ERROR"_s;
    }
    void brokenCertificate()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, userName);
        QFETCH(QString, expectedPage);
        QFETCH(QString, expectedError);
        // Skips when Qt has no TLS backend.
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
        const QString key = m_dir.filePath(u"key.pem"_s);
        const QString cert = m_dir.filePath(u"cert.pem"_s);
        if (!QFile::exists(cert)) {
            QProcess openssl;
            openssl.start(u"openssl"_s,
                { u"req"_s,
                    u"-x509"_s,
                    u"-newkey"_s,
                    u"rsa:2048"_s,
                    u"-nodes"_s,
                    u"-subj"_s,
                    u"/CN=127.0.0.1"_s,
                    u"-days"_s,
                    u"2"_s,
                    u"-keyout"_s,
                    key,
                    u"-out"_s,
                    cert });
            if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
                QSKIP("openssl could not make a test certificate");
        }
        QFile keyFile(key);
        QFile certFile(cert);
        QVERIFY(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
        // The server does not ask the client for a certificate.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        QSslServer server;
        server.setSslConfiguration(tls);
        const QByteArray login = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
                                 "Content-Type: text/html\r\nContent-Length: 13\r\n\r\n<html></html>";
        int requests = 0;
        QByteArray lastRequest;
        // Minimal server: each request ends at the first blank line (GETs carry no body), and
        // /login.html gets the 401 while every other path gets the row's answer.
        connect(&server, &QTcpServer::pendingConnectionAvailable, this, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [&, socket, buffer] {
                    *buffer += socket->readAll();
                    while (buffer->contains("\r\n\r\n")) {
                        const qsizetype end = buffer->indexOf("\r\n\r\n") + 4;
                        lastRequest = buffer->left(end);
                        buffer->remove(0, end);
                        ++requests;
                        socket->write(lastRequest.startsWith("GET /login.html ") ? login : answer);
                    }
                });
            }
        });
        QVERIFY(server.listen(QHostAddress::LocalHost));
        THttpScan scan;
        prepare(scan);
        scan.setRetries(1);
        scan.setUserName(userName);
        scan.setPassword(u"pw"_s);
        Recorder rec(&scan);
        int prompts = 0;
        // The authentication callback must never run over the unverified connection, and no
        // request may carry Authorization.
        scan.setOnHttpAuthenticate([&](const AuthenticationRequest &request) {
            ++prompts;
            return AuthenticationAnswer { request.userName, request.password, false };
        });
        const QString url = u"https://127.0.0.1:"_s + QString::number(server.serverPort()) + u"/"_s;
        QVERIFY(scan.Start(url));
        QVERIFY(rec.waitEnd());
        QCOMPARE(prompts, 0);
        QVERIFY(!lastRequest.contains("Authorization"));
        if (!expectedPage.isEmpty())
            QCOMPARE(rec.bodies.value(url), expectedPage);
        else
            QCOMPARE(rec.errors(), QStringList { url + expectedError });
        // The last row needs both the start page and /login.html to be requested.
        if (answer.contains("login.html"))
            QCOMPARE(requests, 2);
        // With a user name set the crawler refuses before sending anything.
        if (!userName.isEmpty())
            QCOMPARE(requests, 0);
    }

    void authentication_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expectedError");
        QTest::newRow("accepted") << false << u"secret"_s << QString();
        QTest::newRow("cancelled") << true << u"secret"_s << u" 401 ERROR"_s;
        QTest::newRow("wrong twice") << false << u"wrong"_s << u" 401 "_s;
    }
    void authentication()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, password);
        QFETCH(QString, expectedError);
        TestHttpServer server;
        // Only one exact Basic Authorization value is accepted; everything else gets 401 with a
        // challenge.
        server.server().Get("/", [](const httplib::Request &req, httplib::Response &res) {
            if (req.get_header_value("Authorization") == "Basic dXNlcjpzZWNyZXQ=") {
                res.set_content("<html>inside</html>", "text/html");
                return;
            }
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"x\"");
            res.set_content("<html>login</html>", "text/html");
        });
        QVERIFY(server.start());
        THttpScan scan;
        prepare(scan);
        scan.setRetries(1);
        scan.setUserName(u"user"_s);
        Recorder rec(&scan);
        QStringList prompts;
        // The first prompt must carry the host and the name from setUserName. A cancel ends with
        // 401 ERROR; a wrong password is tried again with the one retry and ends with code 401 and
        // an empty message.
        scan.setOnHttpAuthenticate([&](const AuthenticationRequest &request) {
            prompts << request.hostName + u' ' + request.userName;
            return AuthenticationAnswer { request.userName, password, cancel };
        });
        QVERIFY(scan.Start(server.url(u"/"_s)));
        QVERIFY(rec.waitEnd());
        QVERIFY(!prompts.isEmpty());
        QCOMPARE(prompts.first(), u"127.0.0.1 user"_s);
        if (expectedError.isEmpty()) {
            QCOMPARE(rec.pages(), QStringList { server.url(u"/"_s) });
            QCOMPARE(rec.bodies.value(server.url(u"/"_s)), u"<html>inside</html>"_s);
        } else {
            QCOMPARE(rec.errors(), QStringList { server.url(u"/"_s) + expectedError });
        }
    }
};

// Runs the slots under QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstHttpScan)
#include "tst_httpscan.moc"

/*
 * Runs the crawl command-line program against a local site whose start address and one inner page
 * redirect, then checks which pages it prints on standard output. MovedSite fills a path-to-answer
 * table in its constructor and registers one handler that serves every path from that table. The
 * test starts the server first and then the program, and sorts the PAGE lines before comparing, so
 * the crawl order does not matter.
 */
#include "testhttpserver.h"

#include <QProcess>
#include <QtTest>

#include <map>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

/// A site whose start address and one inner page answer with redirects, as sites do that
/// move their pages into a folder or to "https://".
class MovedSite
{
public:
    // One canned reply; a non-empty location is sent as the Location header, which makes the 301
    // and 308 entries redirects.
    struct Answer
    {
        int status = 200;
        std::string location;
        std::string body;
    };

    MovedSite()
    {
        m_answers["/"] = { 301, "/ordner/", {} };
        m_answers["/ordner/"] = { 200, {}, page("<a href=\"a.html\">A</a> <a href=\"b.html\">B</a>") };
        m_answers["/ordner/a.html"] = { 200, {}, page("<a href=\"/ordner/\">Start</a>") };
        m_answers["/ordner/b.html"] = { 308, "/ordner/neu/c.html", {} };
        m_answers["/ordner/neu/c.html"] = { 200, {}, page("<a href=\"d.html\">Weiter zu Grüße & Co.</a>") };
        m_answers["/ordner/neu/d.html"] = { 200, {}, page("Ende") };
        // The pattern matches every path, so unknown paths reach the handler too and get a 404
        // page; the handler only reads the table.
        m_server.server().Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
            const auto it = m_answers.find(request.path);
            if (it == m_answers.end()) {
                response.status = 404;
                response.set_content("<html>fehlt</html>", "text/html");
                return;
            }
            response.status = it->second.status;
            if (!it->second.location.empty())
                response.set_header("Location", it->second.location);
            response.set_content(it->second.body, "text/html; charset=utf-8");
        });
    }

    bool start() { return m_server.start(); }
    QString url(const QString &path) const { return m_server.url(path); }

private:
    static std::string page(const std::string &body) { return "<html><body>" + body + "</body></html>"; }

    TestHttpServer m_server;
    std::map<std::string, Answer> m_answers; // fixed before the server starts
};

} // namespace

class TstCrawlCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsEveryPageBehindRedirects()
    {
        MovedSite site;
        QVERIFY(site.start());
        QProcess crawl;
        crawl.start(QStringLiteral(QUORBIT_CRAWL_EXE), { site.url(u"/"_s) });
        QVERIFY(crawl.waitForFinished(60000));
        QCOMPARE(crawl.exitStatus(), QProcess::NormalExit);
        QCOMPARE(crawl.exitCode(), 0);
        QStringList pages;
        QString stats;
        // Each PAGE line carries one address after its five-character prefix; the STATS line is
        // kept whole.
        const QList<QByteArray> lines = crawl.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("PAGE "))
                pages << QString::fromUtf8(line.mid(5));
            else if (line.startsWith("STATS "))
                stats = QString::fromUtf8(line);
        }
        pages.sort();
        // Only the four pages that answered 200 count, because '/' and b.html redirect and are not
        // reported themselves. d.html is found only by resolving its relative link against
        // c.html's final folder /ordner/neu/.
        QCOMPARE(pages,
            (QStringList { site.url(u"/ordner/"_s),
                site.url(u"/ordner/a.html"_s),
                site.url(u"/ordner/neu/c.html"_s),
                site.url(u"/ordner/neu/d.html"_s) }));
        // The spaces around each key keep a value such as errors=10 from matching.
        QVERIFY2(stats.contains(u" errors=0 "_s) && stats.contains(u" retries=0 "_s), qPrintable(stats));
    }
};

QTEST_GUILESS_MAIN(TstCrawlCli)
#include "tst_crawlcli.moc"

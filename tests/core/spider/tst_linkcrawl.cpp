#include "core/spider/httpscan.h"
#include "core/text/linefile.h"
#include "testhttpserver.h"

#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct FoundLink
{
    QString url;
    QString type;
    QChar hrefOrSrc;
};

// A small site on 127.0.0.1 that records every path asked for.
class TestSite
{
public:
    TestSite()
    {
        m_server.server().Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
            {
                QMutexLocker lock(&m_mutex);
                m_paths << QString::fromStdString(request.path);
            }
            const QByteArray page = this->page(QString::fromStdString(request.path));
            if (page.isNull()) {
                response.status = 404;
                response.set_content("<html>fehlt</html>", "text/html");
                return;
            }
            response.set_content(page.toStdString(), "text/html");
        });
    }

    void addPage(const QString &path, const QByteArray &html)
    {
        QMutexLocker lock(&m_mutex);
        m_pages.insert(path, html);
    }
    QByteArray page(const QString &path) const
    {
        QMutexLocker lock(&m_mutex);
        return m_pages.value(path);
    }
    bool start()
    {
        if (m_started)
            return true;
        m_started = m_server.start();
        return m_started;
    }
    QString url(const QString &path) const { return m_server.url(path); }
    int port() const { return m_server.port(); }
    QStringList paths() const
    {
        QMutexLocker lock(&m_mutex);
        return m_paths;
    }

private:
    TestHttpServer m_server;
    bool m_started = false;
    mutable QMutex m_mutex;
    QHash<QString, QByteArray> m_pages; // guarded by m_mutex
    QStringList m_paths; // guarded by m_mutex
};

} // namespace

class TstLinkCrawl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void depthOneFetchesOnlyTheStartPage();
    void filesAreReportedButNeverFetched();
    void hostWithoutDotIsNeverFollowed();
    void metaRefreshKeepsTheDepth();
    void sixAttributeMetaTagFiresNothing();
    void resultsFileLines();

private:
    void crawl(int depth);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestSite> m_site;
    std::unique_ptr<THttpScan> m_scan;
    QList<FoundLink> m_found;
    QStringList m_metaTags;
};

void TstLinkCrawl::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_site = std::make_unique<TestSite>();
    m_scan = std::make_unique<THttpScan>();
    m_scan->setFileOfResults(m_dir->filePath(u"quorbit.bin"_s));
    m_scan->setLinkScan(scanInitialSite);
    m_found.clear();
    m_metaTags.clear();
    connect(m_scan.get(), &THttpScan::OnLinkFound, this, [this](const HtmlScanLink &link) {
        m_found.append({ link.urlFound, link.typeLink, link.hrefOrSrc });
    });
    connect(
        m_scan.get(), &THttpScan::OnMetaTag, this, [this](const QString &, const QString &, const HtmlMetaTag &tag) {
            m_metaTags << tag.tagType + u' ' + tag.attrib1 + u'=' + tag.value1;
        });
}

void TstLinkCrawl::cleanup()
{
    m_scan.reset();
    m_site.reset();
    m_dir.reset();
}

void TstLinkCrawl::crawl(int depth)
{
    QVERIFY(m_site->start());
    m_scan->setDepthSearchLevel(depth);
    QSignalSpy working(m_scan.get(), &THttpScan::OnWorking);
    QVERIFY(m_scan->Start(m_site->url(u"/"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(!m_scan->Working(), 20000);
    QCOMPARE(working.last().at(0).toBool(), false);
}

void TstLinkCrawl::depthOneFetchesOnlyTheStartPage()
{
    m_site->addPage(u"/"_s, "<html><body><a href=\"/a.html\">a</a><a href=\"b/\">b</a></body></html>");
    m_site->addPage(u"/a.html"_s, "<a href=\"/c.html\">c</a>");
    m_site->addPage(u"/b/"_s, "b");
    crawl(1);
    QCOMPARE(m_site->paths(), QStringList { u"/"_s });
    QCOMPARE(m_found.size(), 2);
    QCOMPARE(m_found.at(0).url, m_site->url(u"/a.html"_s));
    QCOMPARE(m_found.at(1).url, m_site->url(u"/b/"_s));
}

void TstLinkCrawl::filesAreReportedButNeverFetched()
{
    m_site->addPage(u"/"_s,
        "<a href=\"preise.pdf\">p</a><img src=\"bild.gif\"><a href=\"/shop.php?id=1#oben\">s</a>"
        "<a href=\"mailto:info@example.de?subject=Frage\">m</a>");
    m_site->addPage(u"/shop.php"_s, "<a href=\"preise.pdf\">wieder</a>");
    m_site->addPage(u"/preise.pdf"_s, "<a href=\"/nie.html\">n</a>");
    crawl(3);
    QStringList paths = m_site->paths();
    paths.sort();
    QCOMPARE(paths, (QStringList { u"/"_s, u"/shop.php"_s }));
    QStringList found;
    for (const FoundLink &l : m_found)
        found << l.type + u' ' + l.url;
    QCOMPARE(found,
        (QStringList { u"pdf "_s + m_site->url(u"/preise.pdf"_s),
            u"gif "_s + m_site->url(u"/bild.gif"_s),
            u"htm "_s + m_site->url(u"/shop.php?id=1"_s),
            u"mail info@example.de"_s }));
    QCOMPARE(m_found.at(1).hrefOrSrc, u'S');
}

void TstLinkCrawl::hostWithoutDotIsNeverFollowed()
{
    // "localhost" reaches this very server, so a fetch would show up in the request log.
    QVERIFY(m_site->start());
    const QByteArray local = "http://localhost:" + QByteArray::number(m_site->port());
    m_site->addPage(u"/"_s, "<a href=\"" + local + "/ohne-punkt\">x</a><a href=\"" + local + "/\">y</a>");
    m_site->addPage(u"/ohne-punkt"_s, "x");
    m_scan->setLinkScan(scanAllLinks);
    crawl(3);
    QCOMPARE(m_site->paths(), QStringList { u"/"_s });
    QVERIFY(m_found.isEmpty());
}

void TstLinkCrawl::metaRefreshKeepsTheDepth()
{
    m_site->addPage(u"/"_s,
        "<html><head><meta http-equiv=\"refresh\" content=\"0; URL=weiter/ziel.html\"></head>"
        "<body><a href=\"/a.html\">a</a></body></html>");
    m_site->addPage(u"/weiter/ziel.html"_s, "<a href=\"/b.html\">b</a>");
    crawl(1);
    QStringList paths = m_site->paths();
    paths.sort();
    // Depth 1 stops every link, but the refresh target comes at the refreshing page's depth.
    QCOMPARE(paths, (QStringList { u"/"_s, u"/weiter/ziel.html"_s }));
}

void TstLinkCrawl::sixAttributeMetaTagFiresNothing()
{
    m_site->addPage(u"/"_s,
        "<html><head><title>Start</title>"
        "<meta name=\"robots\" content=\"index\">"
        "<meta a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\">"
        "</head><body></body></html>");
    crawl(1);
    QCOMPARE(m_metaTags, (QStringList { u"TITLE TITLE=Start"_s, u"META NAME=robots"_s }));
}

void TstLinkCrawl::resultsFileLines()
{
    m_site->addPage(u"/"_s, "<a href=\"a.zip\">z</a><a href=\"b.html\">b</a><a href=\"c.html\">c</a>");
    m_scan->setLinkDecider([](const HtmlScanLink &link) {
        LinkDecision decision;
        if (link.urlFound.endsWith(u"b.html"))
            decision.writeToFile = u"eigene Zeile für b"_s;
        if (link.urlFound.endsWith(u"c.html")) {
            decision.writeToFile.clear();
            decision.followIfHtmlLink = false;
        }
        return decision;
    });
    crawl(2);
    QStringList paths = m_site->paths();
    paths.sort();
    QCOMPARE(paths, (QStringList { u"/"_s, u"/b.html"_s }));
    bool ok = false;
    const QStringList lines = readLineFile(m_dir->filePath(u"quorbit.bin"_s), &ok);
    QVERIFY(ok);
    QCOMPARE(lines, (QStringList { u"\"zip\";\""_s + m_site->url(u"/a.zip"_s) + u'"', u"eigene Zeile für b"_s }));
}

QTEST_GUILESS_MAIN(TstLinkCrawl)
#include "tst_linkcrawl.moc"

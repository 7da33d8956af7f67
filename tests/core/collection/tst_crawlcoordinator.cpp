/*
 * Tests that CrawlCoordinator sends each crawl run only to the handler registered for its purpose,
 * using one of two THttpScan crawlers against a local HTTP server. Each test starts a Shop server,
 * builds a Fixture, registers Recorder handlers and drives startCrawl until runEnded, mostly
 * through Fixture::run. Recorder writes every callback it receives into public lists, and the
 * tests compare those lists afterwards. Its traits pick the crawler, decide whether the statistics
 * show the error line and whether only one page is read. Its stop count makes handlePage answer
 * Stop.
 */
#include "core/collection/crawlcoordinator.h"
#include "core/collection/crawlhandler.h"
#include "core/spider/httpscan.h"
#include "testhttpserver.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A handler that keeps what its runs brought, with the traits and page decision a row asks for.
class Recorder final : public CrawlHandler
{
public:
    // traits is handed back unchanged by crawlTraits. A stopAfter of 0 or less means handlePage
    // never asks to stop.
    explicit Recorder(CrawlTraits traits = {}, int stopAfter = 0)
        : m_traits(traits)
        , m_stopAfter(stopAfter)
    { }

    CrawlTraits crawlTraits() const override { return m_traits; }
    void handleStart(const QString &address) override { starts << address; }
    // Each page is recorded before the decision is made, so the page that triggers Stop is still
    // counted. With stopAfter 2, the first page returns Continue and the second returns Stop,
    // leaving two entries in pages.
    CrawlDecision handlePage(const CrawledPage &page) override
    {
        pages << page.url;
        bodies << page.body;
        return m_stopAfter > 0 && pages.size() >= m_stopAfter ? CrawlDecision::Stop : CrawlDecision::Continue;
    }
    void handleMetaTag(const QString &url, const HtmlMetaTag &tag) override
    {
        // Each tag is flattened to "url TYPE=value" so a test can match it as one string, for
        // example the root's title entry.
        tags << url + u' ' + tag.tagType + u'=' + tag.value1;
    }
    // byUser is false when the handler's own Stop decision or the one-page trait ended the run. It
    // is true when stop() was called from outside, as traitsShapeTheRun and
    // theRibbonStopIsTheUsers check.
    void handleStop(bool byUser) override { stops << byUser; }
    // Every run in these tests is expected to end with false here, including a run the user
    // stopped.
    void handleEnd(bool unanswered) override { ends << unanswered; }

    QStringList starts;
    QStringList pages;
    QStringList bodies;
    QStringList tags;
    QList<bool> stops;
    QList<bool> ends;

private:
    CrawlTraits m_traits;
    int m_stopAfter;
};

// A small shop on 127.0.0.1: the start page with a German title links to three articles.
class Shop
{
public:
    Shop()
    {
        // Every path gets the same head, with a title and a keywords meta tag. Only the root adds
        // the three article links, so a whole-site crawl from "/" sees 4 pages, and an article
        // page leads nowhere.
        m_server.server().Get(".*", [](const httplib::Request &request, httplib::Response &response) {
            QByteArray html = "<html><head><title>Bäckerei Müller &amp; Söhne</title>"
                              "<meta name=\"keywords\" content=\"brötchen, straße\"></head><body>";
            if (request.path == "/") {
                for (int i = 1; i <= 3; ++i)
                    html += "<a href=\"/artikel" + QByteArray::number(i) + ".html\">a</a>\n";
            }
            html += "</body></html>";
            // The charset is declared so the umlauts in the title reach the handler as written,
            // which the first test compares.
            response.set_content(html.toStdString(), "text/html; charset=utf-8");
        });
    }
    bool start() { return m_server.start(); }
    QString url(const QString &path = QString()) const { return m_server.url(path); }

private:
    TestHttpServer m_server;
};

// Both crawlers share one temporary folder. The second is configured with the flag set to true.
// Each is limited to one concurrent download, so a stop requested on a page takes effect before
// another page is fetched.
struct Fixture
{
    QTemporaryDir dir;
    THttpScan scan1;
    THttpScan scan2;
    std::unique_ptr<CrawlCoordinator> crawls;

    Fixture()
    {
        CrawlCoordinator::configureMainCrawler(&scan1, dir.path() + u"/"_s, false);
        CrawlCoordinator::configureMainCrawler(&scan2, dir.path() + u"/"_s, true);
        scan1.setConcurrentDownloads(1);
        scan2.setConcurrentDownloads(1);
        crawls = std::make_unique<CrawlCoordinator>(&scan1, &scan2);
    }

    // Returns false at once if startCrawl refuses, for example when no handler is registered for
    // the purpose. Otherwise it waits up to 20 seconds and succeeds only if exactly one runEnded
    // arrived and it carried the requested purpose.
    bool run(CrawlPurpose purpose, const QString &address)
    {
        QSignalSpy ended(crawls.get(), &CrawlCoordinator::runEnded);
        if (!crawls->startCrawl(purpose, address))
            return false;
        if (!ended.wait(20000))
            return false;
        return ended.size() == 1 && ended.first().first().value<CrawlPurpose>() == purpose;
    }
};

} // namespace

class TstCrawlCoordinator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A full crawl from the root reaches only the audit recorder: 4 pages (root plus three
    // articles) and 8 tags, two per page. A second run from an article page reaches only the other
    // recorder, with 1 page and 2 tags, and leaves the audit counts unchanged.
    void eachPurposeReachesOnlyItsHandler()
    {
        Shop shop;
        QVERIFY(shop.start());
        Fixture f;
        Recorder audit;
        Recorder other;
        f.crawls->registerHandler(CrawlPurpose::MetaTagAnalysis, &audit);
        f.crawls->registerHandler(CrawlPurpose::MissingTags, &other);

        QVERIFY(f.run(CrawlPurpose::MetaTagAnalysis, shop.url(u"/"_s)));
        QCOMPARE(audit.starts, QStringList { shop.url(u"/"_s) });
        QCOMPARE(audit.pages.size(), 4);
        QVERIFY(audit.pages.contains(shop.url(u"/artikel3.html"_s)));
        QVERIFY(audit.bodies.first().contains(u"Bäckerei Müller &amp; Söhne"_s));
        QVERIFY(audit.tags.contains(shop.url(u"/"_s) + u" TITLE=Bäckerei Müller &amp; Söhne"_s));
        QCOMPARE(audit.tags.size(), 8);
        QCOMPARE(audit.ends, QList<bool> { false });
        QVERIFY(audit.stops.isEmpty());
        QVERIFY(other.starts.isEmpty() && other.pages.isEmpty() && other.tags.isEmpty() && other.ends.isEmpty());

        QVERIFY(f.run(CrawlPurpose::MissingTags, shop.url(u"/artikel1.html"_s)));
        QCOMPARE(other.pages, QStringList { shop.url(u"/artikel1.html"_s) });
        QCOMPARE(other.tags.size(), 2);
        QCOMPARE(audit.pages.size(), 4);
        QCOMPARE(audit.ends.size(), 1);
    }

    // Without a handler, startCrawl refuses. Destroying the Recorder at the end of the inner block
    // clears its registration, so handler() returns null afterwards. The second start is refused
    // too, and the coordinator is left neither busy nor stoppable.
    void aPurposeWithoutHandlerDoesNotStart()
    {
        Shop shop;
        QVERIFY(shop.start());
        Fixture f;
        QVERIFY(!f.crawls->startCrawl(CrawlPurpose::SpiderViewPage, shop.url(u"/"_s)));
        {
            Recorder gone;
            f.crawls->registerHandler(CrawlPurpose::SpiderViewPage, &gone);
            QCOMPARE(f.crawls->handler(CrawlPurpose::SpiderViewPage), &gone);
        }
        QCOMPARE(f.crawls->handler(CrawlPurpose::SpiderViewPage), nullptr);
        QVERIFY(!f.crawls->startCrawl(CrawlPurpose::SpiderViewPage, shop.url(u"/"_s)));
        QVERIFY(!f.crawls->isBusy());
        QVERIFY(!f.crawls->stopEnabled());
    }

    // Registering twice for the same purpose keeps only the later handler, and the earlier one
    // receives nothing.
    void aLaterHandlerReplacesTheEarlier()
    {
        Shop shop;
        QVERIFY(shop.start());
        Fixture f;
        Recorder first;
        Recorder second;
        f.crawls->registerHandler(CrawlPurpose::BrokenLinks, &first);
        f.crawls->registerHandler(CrawlPurpose::BrokenLinks, &second);
        QVERIFY(f.run(CrawlPurpose::BrokenLinks, shop.url(u"/artikel2.html"_s)));
        QVERIFY(first.pages.isEmpty());
        QCOMPARE(second.pages, QStringList { shop.url(u"/artikel2.html"_s) });
    }

    // pages is the expected page count, and stopped says whether one handleStop(false) is
    // expected. A one-page trait and a handler's Stop both count as stops not made by the user.
    void traitsShapeTheRun_data()
    {
        QTest::addColumn<bool>("secondCrawler");
        QTest::addColumn<bool>("showErrors");
        QTest::addColumn<bool>("onePage");
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("first crawler, whole site") << false << true << false << 0 << 4 << false;
        QTest::newRow("second crawler, whole site") << true << true << false << 0 << 4 << false;
        QTest::newRow("no errors line") << false << false << false << 0 << 4 << false;
        QTest::newRow("one page only") << false << true << true << 0 << 1 << true;
        QTest::newRow("handler stops after two") << false << true << false << 2 << 2 << true;
        QTest::newRow("second crawler, one page") << true << true << true << 0 << 1 << true;
    }
    void traitsShapeTheRun()
    {
        QFETCH(bool, secondCrawler);
        QFETCH(bool, showErrors);
        QFETCH(bool, onePage);
        QFETCH(int, stopAfter);
        QFETCH(int, pages);
        QFETCH(bool, stopped);
        Shop shop;
        QVERIFY(shop.start());
        Fixture f;
        CrawlTraits traits;
        traits.secondCrawler = secondCrawler;
        traits.statisticsShowErrors = showErrors;
        traits.onePageOnly = onePage;
        Recorder handler(traits, stopAfter);
        f.crawls->registerHandler(CrawlPurpose::OutgoingLinks, &handler);
        // scanFor shows which crawler the secondCrawler trait selects before any run. The
        // OnWorking spies then confirm that only that crawler did any work.
        QCOMPARE(f.crawls->scanFor(CrawlPurpose::OutgoingLinks), secondCrawler ? &f.scan2 : &f.scan1);
        QSignalSpy controls(f.crawls.get(), &CrawlCoordinator::crawlControlsChanged);
        QSignalSpy used(secondCrawler ? &f.scan2 : &f.scan1, &THttpScan::OnWorking);
        QSignalSpy unused(secondCrawler ? &f.scan1 : &f.scan2, &THttpScan::OnWorking);

        QVERIFY(f.run(CrawlPurpose::OutgoingLinks, shop.url(u"/"_s)));
        // With one download at a time the stop takes effect before the next page is fetched.
        QCOMPARE(handler.pages.size(), pages);
        QCOMPARE(handler.stops, stopped ? QList<bool> { false } : QList<bool>());
        // "stopping..." appears in the status only for stopped runs. The "Fehlerhafte Links" line
        // appears in the statistics only when the statisticsShowErrors trait is set.
        QCOMPARE(f.crawls->statusText().contains(u"    stopping..."_s), stopped);
        QCOMPARE(f.crawls->statisticsText().contains(u"Fehlerhafte Links"_s), showErrors);
        QVERIFY(!used.isEmpty());
        QVERIFY(unused.isEmpty());
        // The controls are shown at the start and hidden at the end, so exactly two changes are
        // seen, true then false.
        QCOMPARE(controls.size(), 2);
        QCOMPARE(controls.first().first().toBool(), true);
        QCOMPARE(controls.last().first().toBool(), false);
    }

    // With showsCrawlControls off, starting the run neither shows the controls nor enables stop.
    // Only the final hide is emitted.
    void aBackgroundReadLeavesTheControls()
    {
        Shop shop;
        QVERIFY(shop.start());
        Fixture f;
        CrawlTraits traits;
        traits.onePageOnly = true;
        traits.showsCrawlControls = false;
        Recorder reader(traits);
        f.crawls->registerHandler(CrawlPurpose::ContactDataPage, &reader);
        QSignalSpy controls(f.crawls.get(), &CrawlCoordinator::crawlControlsChanged);
        QSignalSpy stopEnabled(f.crawls.get(), &CrawlCoordinator::stopEnabledChanged);
        QVERIFY(f.run(CrawlPurpose::ContactDataPage, shop.url(u"/"_s)));
        QCOMPARE(reader.pages.size(), 1);
        // Only the end of the run gives the controls back, as after every run.
        QCOMPARE(controls.size(), 1);
        QCOMPARE(controls.first().first().toBool(), false);
        QVERIFY(stopEnabled.isEmpty());
    }

    // stop() right after startCrawl reports handleStop(true) at once, before runEnded arrives. The
    // run still ends, and it ends with false.
    void theRibbonStopIsTheUsers()
    {
        Shop shop;
        QVERIFY(shop.start());
        Fixture f;
        Recorder handler;
        f.crawls->registerHandler(CrawlPurpose::CompetitorKeywords, &handler);
        QSignalSpy ended(f.crawls.get(), &CrawlCoordinator::runEnded);
        QVERIFY(f.crawls->startCrawl(CrawlPurpose::CompetitorKeywords, shop.url(u"/"_s)));
        QVERIFY(f.crawls->stop());
        QCOMPARE(handler.stops, QList<bool> { true });
        QVERIFY(ended.wait(20000));
        // Stopped by the user: not "unanswered", whatever arrived.
        QCOMPARE(handler.ends, QList<bool> { false });
        QVERIFY(!f.crawls->isBusy());
    }
};

QTEST_GUILESS_MAIN(TstCrawlCoordinator)
#include "tst_crawlcoordinator.moc"

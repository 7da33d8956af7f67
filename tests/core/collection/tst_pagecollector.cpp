/*
 * Tests PageCollection, which gathers a site's page addresses through the coordinator's
 * CollectPages run and writes them into the project's record files. It also covers the
 * coordinator's static helpers for the statistics text and the address check. Fixture creates a
 * project folder with an empty General.ser and one engine file, loads a RecordSet on them and
 * configures both crawlers. It links the collector to the record set through setProjectPages, sets
 * a connection gate that counts calls and can report offline, and keeps every userMessage. Site
 * serves 60 linked pages and records each path it served, so tests can tell what the crawl
 * actually fetched.
 */
#include "core/app/activitylog.h"
#include "core/collection/crawlcoordinator.h"
#include "core/collection/pagecollection.h"
#include "core/spider/httpscan.h"
#include "core/spider/urlutil.h"
#include "core/submission/recordset.h"
#include "core/text/codepage.h"
#include "core/text/linefile.h"
#include "testhttpserver.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One userMessage emission, kept in arrival order so tests can check its icon, caption and text.
struct Message
{
    CrawlCoordinator::Icon icon;
    QString caption;
    QString text;
};

// A project folder with one engine, the record set on it, and the coordinator with both
// crawlers configured as the main window does, with the page collection registered on it.
struct Fixture
{
    QTemporaryDir dir;
    QString project;
    RecordSet records;
    THttpScan scan1;
    THttpScan scan2;
    std::unique_ptr<ActivityLog> log;
    std::unique_ptr<CrawlCoordinator> crawls;
    std::unique_ptr<PageCollection> collector;
    QList<Message> messages;
    // gateCalls counts how often the coordinator consulted the connection gate. online is the
    // gate's answer, so a test can set it to false before starting.
    int gateCalls = 0;
    bool online = true;

    Fixture()
    {
        project = dir.path() + u"/Projects/Project_0001/"_s;
        QDir().mkpath(project);
        QDir().mkpath(dir.path() + u"/tmp"_s);
        // Both record files start empty, so storedAddresses sees only what a test adds. The add
        // tests expect the engine file to end up identical to General.ser.
        writeLineFile(project + u"General.ser"_s, {});
        writeLineFile(project + u"Alpha_DE.ser"_s, {});
        records.setProjectFolder(project);
        records.setCurrentEngine(u"Alpha_DE"_s);
        records.LoadSubmissionRecords();

        const QString temp = dir.path() + u"/tmp/"_s;
        CrawlCoordinator::configureMainCrawler(&scan1, temp, false);
        CrawlCoordinator::configureMainCrawler(&scan2, temp, true);
        log = std::make_unique<ActivityLog>(dir.path() + u"/qv.log"_s, u"tester"_s, u"pc"_s);
        log->setActive(true);
        crawls = std::make_unique<CrawlCoordinator>(&scan1, &scan2);
        collector = std::make_unique<PageCollection>(crawls.get());
        // The first callback reports whether a project is open, and an empty project folder means
        // none (noProjectKeepsTheList relies on this). The second writes the addresses the
        // collector hands over into the record set.
        collector->setProjectPages({
            [this] { return !records.projectFolder().isEmpty(); },
            [this](const QStringList &addresses) { records.AddPagesToRecords(addresses); },
        });
        crawls->setActivityLog(log.get());
        crawls->setTempFolder(temp);
        crawls->setConnectionGate([this] {
            ++gateCalls;
            return online;
        });
        // Using the coordinator as the context object disconnects the lambda when crawls is
        // destroyed.
        QObject::connect(crawls.get(),
            &CrawlCoordinator::userMessage,
            crawls.get(),
            [this](CrawlCoordinator::Icon icon, const QString &caption, const QString &text) {
                messages.append({ icon, caption, text });
            });
    }

    // Reads the address column of a record file in the project folder, General.ser by default,
    // keeping file order.
    QStringList storedAddresses(const QString &file = u"General.ser"_s) const
    {
        QStringList addresses;
        for (const RecordLine &line : readRecordFile(project + file))
            addresses << line.address;
        return addresses;
    }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const Message &m : messages)
            texts << m.text;
        return texts;
    }
    QStringList logMessages() const
    {
        QStringList texts;
        for (const LogEntry &entry : log->entries())
            texts << entry.message;
        return texts;
    }
};

// A site of 60 pages on 127.0.0.1: the start page links to all of them, to a PDF file,
// a folder, an address without extension and back to itself in several spellings.
class Site
{
public:
    Site()
    {
        // The handler appends to m_served while the test thread reads it through served(), so both
        // sides take the mutex.
        m_server.server().Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
            const QString path = QString::fromStdString(request.path);
            {
                QMutexLocker lock(&m_mutex);
                m_served << path;
            }
            QByteArray html = "<html><head><title>Seite</title></head><body>";
            if (path == u"/"_s) {
                // The odd links come first, so that they are met before the limit is reached.
                html += "<a href=\"/prospekt.pdf\">pdf</a><a href=\"/ordner/\">o</a><a href=\"/kontakt\">k</a>"
                        "<a href=\"/\">home</a><a href=\""
                    + m_server.url(u"/"_s).toLatin1() + "\">home</a>\n";
                // The sixty numbered pages follow the odd links. Each of them links only back to
                // the root.
                for (int i = 1; i <= 60; ++i)
                    html += "<a href=\"/seite" + QByteArray::number(i) + ".html\">x</a>\n";
            } else {
                html += "<a href=\"/\">home</a>";
            }
            html += "</body></html>";
            response.set_content(html.toStdString(), "text/html");
        });
    }
    bool start() { return m_server.start(); }
    QString url(const QString &path = QString()) const { return m_server.url(path); }
    QStringList served() const
    {
        QMutexLocker lock(&m_mutex);
        return m_served;
    }

private:
    TestHttpServer m_server;
    mutable QMutex m_mutex;
    QStringList m_served; // guarded by m_mutex
};

} // namespace

class TstPageCollector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The arguments are placed in the order to-visit, downloading, to-analyse, visited, retries,
    // errors, while the output lists visited second. Labels are right-aligned to a fixed width,
    // and a false last flag drops the error line even when the count is 9.
    void statisticsHaveFixedLabels()
    {
        QCOMPARE(CrawlCoordinator::formatStatistics(5, 2, 1, 7, 3, 4, true),
            u"      Noch zu besuchen: 5\n"
            u"         Besuchte URLs: 7\n"
            u"         Lade herunter: 2\n"
            u"   Noch zu Analysieren: 1\n"
            u"        Wiederholungen: 3\n"
            u"     Fehlerhafte Links: 4"_s);
        QVERIFY(!CrawlCoordinator::formatStatistics(0, 0, 0, 0, 0, 9, false).contains(u"Fehlerhafte"_s));
    }

    // HTML-style extensions pass in any case, even with a query string, and so do folders and
    // paths without an extension. PDF and image files fail, as does a bare host with no path.
    void pageRule_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("qualifies");
        QTest::newRow("html") << u"http://a.de/x/seite.html"_s << true;
        QTest::newRow("php with query") << u"http://a.de/index.php?id=3"_s << true;
        QTest::newRow("shtml upper case") << u"http://a.de/SEITE.SHTML"_s << true;
        QTest::newRow("folder") << u"http://a.de/ordner/"_s << true;
        QTest::newRow("no extension") << u"http://a.de/kontakt"_s << true;
        QTest::newRow("pdf") << u"http://a.de/prospekt.pdf"_s << false;
        QTest::newRow("image") << u"http://a.de/bild.jpg"_s << false;
        QTest::newRow("bare host with dot") << u"http://a.de"_s << false;
    }
    void pageRule()
    {
        QFETCH(QString, url);
        QFETCH(bool, qualifies);
        QCOMPARE(PageCollection::qualifiesAsPage(url), qualifies);
    }

    void addressCheck_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("full") << u" http://www.a.de "_s << true;
        QTest::newRow("placeholder") << u"http://www."_s << false;
        QTest::newRow("no scheme") << u"www.a.de"_s << false;
        QTest::newRow("blank") << u"   "_s << false;
    }
    void addressCheck()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(CrawlCoordinator::isValidSiteAddress(address), valid);
    }

    // With a limit of 20, exactly 20 addresses are stored. The start address appears once despite
    // the root's self links in several spellings, and the folder is stored while the PDF is
    // neither stored nor downloaded. While the run is going, the collected list holds only the
    // start address. After the run it is empty, the addresses are logged, and the temporary binary
    // file in tmp is gone.
    void collectionStopsAtThePageLimit()
    {
        Site site;
        QVERIFY(site.start());
        Fixture f;
        f.collector->setCurrentSiteAddress(site.url());
        f.collector->setPageLimit(20);
        QSignalSpy busy(f.crawls.get(), &CrawlCoordinator::busyChanged);
        QSignalSpy statusSpy(f.crawls.get(), &CrawlCoordinator::statusTextChanged);

        QCOMPARE(f.collector->startCollection(), CrawlCoordinator::StartResult::Started);
        QCOMPARE(f.gateCalls, 1);
        QCOMPARE(int(f.crawls->crawlPurpose()), int(CrawlPurpose::CollectPages));
        QCOMPARE(f.collector->collectedList(), QStringList { site.url() });
        QVERIFY(f.crawls->stopEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!busy.isEmpty() && !busy.last().first().toBool(), 20000);

        const QStringList stored = f.storedAddresses();
        QCOMPARE(stored.size(), 20);
        QCOMPARE(stored.count(site.url()), 1);
        for (const QString &address : stored) {
            QVERIFY2(!address.endsWith(u".pdf"_s), qPrintable(address));
            // The root spelled with a trailing slash, in any case, must not appear as a second
            // entry beside the start address.
            QVERIFY2(address.compare(site.url(u"/"_s), Qt::CaseInsensitive) != 0, qPrintable(address));
        }
        QVERIFY(stored.contains(site.url(u"/ordner/"_s)));
        QVERIFY(!site.served().contains(u"/prospekt.pdf"_s));
        QCOMPARE(f.storedAddresses(u"Alpha_DE.ser"_s), stored);
        // The crawl was stopped once the limit was reached, long before the site ran out.
        QVERIFY(site.served().size() < 50);
        QVERIFY(f.crawls->statusText().contains(u"    stopping..."_s));
        QVERIFY(f.crawls->statusText().endsWith(u"     Done."_s));
        QVERIFY(!f.crawls->stopEnabled());
        QVERIFY(f.collector->collectedList().isEmpty());
        QVERIFY(f.messages.isEmpty());
        QVERIFY(f.logMessages().contains(u" "_s + site.url() + u" added with subpages to program"_s));
        QVERIFY(!QFile::exists(f.dir.path() + u"/tmp/quorbit.bin"_s));
        QVERIFY(f.crawls->statisticsText().startsWith(u"      Noch zu besuchen: "_s));
    }

    void startWithoutSchemeGetsHttp()
    {
        Site site;
        QVERIFY(site.start());
        Fixture f;
        const QString bare = site.url().mid(int(u"http://"_s.size()));
        f.collector->setCurrentSiteAddress(bare);
        f.collector->setPageLimit(3);
        QSignalSpy ended(f.crawls.get(), &CrawlCoordinator::runEnded);
        QCOMPARE(f.collector->startCollection(), CrawlCoordinator::StartResult::Started);
        QCOMPARE(f.collector->collectedList(), QStringList { u"http://"_s + bare });
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 20000);
        const QStringList stored = f.storedAddresses();
        QCOMPARE(stored.size(), 3);
        QVERIFY(stored.contains(u"http://"_s + bare));
    }

    // With the gate reporting offline, startCollection returns NoConnection. The first crawler
    // never starts, and the collected list stays empty.
    void offlineStartsNothing()
    {
        Fixture f;
        f.online = false;
        f.collector->setCurrentSiteAddress(u"http://127.0.0.1:9/"_s);
        f.collector->setPageLimit(20);
        QCOMPARE(f.collector->startCollection(), CrawlCoordinator::StartResult::NoConnection);
        QVERIFY(!f.scan1.Working());
        QVERIFY(f.collector->collectedList().isEmpty());
    }

    // Each row gives the lines placed in the collected list, the expected AddResult, the addresses
    // expected in both record files, the list left afterwards, the single expected message (empty
    // for none) and the site address afterwards. The site address starts as "start", so a row that
    // leaves it there shows it was not touched.
    void addToProject_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("listAfter");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("siteAddress");

        // A lone umlaut domain without a path is stored as typed. The site address changes to its
        // IDN form, and a warning names both spellings.
        QTest::newRow("umlaut domain") << QStringList { u"http://www.müller.de"_s }
                                       << int(PageCollection::AddResult::Added)
                                       << QStringList { u"http://www.müller.de"_s } << QStringList()
                                       << u"Achtung die von Ihnen angegeben URL http://www.müller.de enthält "
                                          u"Sonderzeichen und wird nach der IDN-Richtlinie zu "
                                          u"http://www.xn--mller-kva.de umkonvertiert!"_s
                                       << u"http://www.xn--mller-kva.de"_s;
        // The warning shows the host in lower case, and the site address loses the final slash.
        QTest::newRow("umlaut domain, https, capitals, final slash")
            << QStringList { u"https://Straße.de/"_s } << int(PageCollection::AddResult::Added)
            << QStringList { u"https://Straße.de/"_s } << QStringList()
            << u"Achtung die von Ihnen angegeben URL https://straße.de enthält Sonderzeichen und wird nach der "
               u"IDN-Richtlinie zu https://xn--strae-oqa.de umkonvertiert!"_s
            << u"https://xn--strae-oqa.de"_s;
        // With a path after the host, no warning is given and the site address stays unchanged.
        QTest::newRow("umlaut with path is kept")
            << QStringList { u"http://müller.de/seite.html"_s } << int(PageCollection::AddResult::Added)
            << QStringList { u"http://müller.de/seite.html"_s } << QStringList() << QString() << u"start"_s;
        // A refused host stores nothing, keeps the line in the list and reports the reason.
        QTest::newRow("refused character")
            << QStringList { u"http://mein_laden.de"_s } << int(PageCollection::AddResult::RefusedHost) << QStringList()
            << QStringList { u"http://mein_laden.de"_s } << u"Invalid character in domain name: _"_s << u"start"_s;
        QTest::newRow("refused dot") << QStringList { u"http://a..de"_s } << int(PageCollection::AddResult::RefusedHost)
                                     << QStringList() << QStringList { u"http://a..de"_s }
                                     << u"Invalid placement of dot in domain name"_s << u"start"_s;
        // One line without a scheme rejects the whole batch: nothing is stored and the list is
        // cleared. The site address still takes the last line, with its final slash dropped.
        QTest::newRow("line without scheme")
            << QStringList { u"http://a.de/x.html"_s, u"www.b.de"_s, u"http://c.de/"_s }
            << int(PageCollection::AddResult::MissingScheme) << QStringList() << QStringList()
            << PageCollection::missingSchemeMessage() << u"http://c.de"_s;
        // Blank lines are skipped and a duplicate is dropped after trimming, while the case of the
        // other lines is kept as typed.
        QTest::newRow("blank lines and duplicates")
            << QStringList { u"http://a.de/x.html"_s, u"  "_s, u" http://a.de/x.html "_s, u"HTTP://B.DE/y.php"_s }
            << int(PageCollection::AddResult::Added) << QStringList { u"http://a.de/x.html"_s, u"HTTP://B.DE/y.php"_s }
            << QStringList() << QString() << u"start"_s;
        {
            // Lines containing markup or a file address are refused and named together in one
            // message, while the valid line is still stored.
            const QString framed = u"http://example.org/a.html<iframe src=file:///etc/passwd>"_s;
            const QString local = u"file:///etc/passwd#http://a.de"_s;
            QTest::newRow("markup and a local file refused and named, the rest taken")
                << QStringList { u"http://a.de/x.html"_s, framed, local }
                << int(PageCollection::AddResult::RefusedLines) << QStringList { u"http://a.de/x.html"_s }
                << QStringList() << refusedAddressesMessage({ framed, local }) << u"start"_s;
        }
        // An empty list gives Nothing, with no message and no write.
        QTest::newRow("empty list") << QStringList() << int(PageCollection::AddResult::Nothing) << QStringList()
                                    << QStringList() << QString() << u"start"_s;
    }
    void addToProject()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, result);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, listAfter);
        QFETCH(QString, message);
        QFETCH(QString, siteAddress);

        Fixture f;
        f.collector->setCurrentSiteAddress(u"start"_s);
        f.collector->setCollectedList(lines);
        QCOMPARE(int(f.collector->addToProject()), result);
        QCOMPARE(f.storedAddresses(), stored);
        QCOMPARE(f.storedAddresses(u"Alpha_DE.ser"_s), stored);
        QCOMPARE(f.collector->collectedList(), listAfter);
        QCOMPARE(f.messageTexts(), message.isEmpty() ? QStringList() : QStringList { message });
        QCOMPARE(f.collector->currentSiteAddress(), siteAddress);
        // The IDN warning is shown with the error icon and the "Fehler" caption.
        if (message.startsWith(u"Achtung"_s)) {
            QCOMPARE(f.messages.first().caption, u"Fehler"_s);
            QCOMPARE(f.messages.first().icon, CrawlCoordinator::Icon::Error);
        }
    }

    void umlautAddressIsStoredInTheCodePage()
    {
        Fixture f;
        QCOMPARE(f.collector->addSinglePage(u"http://www.müller.de"_s), PageCollection::AddResult::Added);
        QFile file(f.project + u"General.ser"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The line is written in a single-byte code page, so the ü becomes the single byte 0xFC.
        // The line has three fields separated by " | " and ends in CRLF.
        QCOMPARE(file.readAll(), "00.00.00 | http://www.m\xFCller.de | FALSE\r\n"_ba);
        QVERIFY(f.logMessages().contains(u" http://www.müller.de added to program"_s));
        QCOMPARE(f.records.rowCount(), 1);
    }

    // With no project open, nothing is added, the list is kept for a later attempt, and a single
    // message is shown.
    void noProjectKeepsTheList()
    {
        Fixture f;
        f.records.setProjectFolder(QString());
        f.collector->setCollectedList({ u"http://a.de/"_s });
        QCOMPARE(f.collector->addToProject(), PageCollection::AddResult::NoProject);
        QCOMPARE(f.collector->collectedList(), QStringList { u"http://a.de/"_s });
        QCOMPARE(f.messages.size(), 1);
    }

    // The silent server's callback returns false for every request, and the test expects no answer
    // from it. With a short timeout and one retry, the run ends with a single "hat nicht
    // geantwortet" message. The start address is still stored, and the coordinator is idle again.
    void siteThatNeverAnswers()
    {
        RawHttpServer silent([](const QByteArray &, QTcpSocket *) { return false; });
        QVERIFY(silent.start());
        Fixture f;
        f.scan1.setTimeOut(1);
        f.scan1.setRetries(1);
        f.collector->setCurrentSiteAddress(silent.url());
        f.collector->setPageLimit(20);
        QSignalSpy ended(f.crawls.get(), &CrawlCoordinator::runEnded);
        QCOMPARE(f.collector->startCollection(), CrawlCoordinator::StartResult::Started);
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 30000);
        QCOMPARE(f.messages.size(), 1);
        QVERIFY(f.messages.first().text.contains(u"hat nicht geantwortet"_s));
        QCOMPARE(f.storedAddresses(), QStringList { silent.url() });
        QVERIFY(!f.crawls->isBusy());
    }

    // A second start while the first run is busy returns Busy and leaves the purpose unchanged.
    // stop() stores the gathered start address and disables stop at once. The run's later end adds
    // nothing further, and the busy notice stays the only message.
    void secondStartWhileBusyIsRefused()
    {
        RawHttpServer silent([](const QByteArray &, QTcpSocket *) { return false; });
        QVERIFY(silent.start());
        Fixture f;
        f.collector->setCurrentSiteAddress(silent.url());
        f.collector->setPageLimit(20);
        QCOMPARE(f.collector->startCollection(), CrawlCoordinator::StartResult::Started);
        QVERIFY(f.crawls->isBusy());
        QCOMPARE(f.collector->startCollection(), CrawlCoordinator::StartResult::Busy);
        QCOMPARE(int(f.crawls->crawlPurpose()), int(CrawlPurpose::CollectPages));
        QSignalSpy busy(f.crawls.get(), &CrawlCoordinator::busyChanged);
        // The ribbon's stop adds what was gathered at once.
        QVERIFY(f.crawls->stop());
        QCOMPARE(f.storedAddresses(), QStringList { silent.url() });
        QVERIFY(!f.crawls->stopEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!busy.isEmpty() && !busy.last().first().toBool(), 20000);
        QCOMPARE(f.storedAddresses(), QStringList { silent.url() });
        QVERIFY(f.messages.size() == 1); // only the busy notice
    }
};

QTEST_GUILESS_MAIN(TstPageCollector)
#include "tst_pagecollector.moc"

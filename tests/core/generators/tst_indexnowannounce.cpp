/*
 * Exercises IndexNowAnnouncer against local HTTP servers. The tests cover which templates count as
 * IndexNow engines, how each address is sent with the key, and how refusing, unreachable and
 * stalled engines are reported. They also cover when start refuses, and what cancelling or
 * destroying the announcer does while requests are out. IndexNowServer records every request and
 * answers with a fixed status, optionally after a delay; runAnnouncer starts a run and spins the
 * event loop until finished delivers the results. Each test builds its own servers, network
 * manager and announcer, so the tests share only the Key constant.
 */
#include "core/generators/indexnowannounce.h"
#include "testfiles.h"
#include "testhttpserver.h"

#include <QMutex>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Passed to every start() that is expected to succeed; the server records the key parameter so
// tests can compare against it.
const QString Key = u"0123456789abcdef0123456789abcdef"_s;

// An IndexNow stand-in: records each query and answers with a fixed status.
struct IndexNowServer
{
    explicit IndexNowServer(int status, int delayMs = 0)
    {
        // The handler may run on server threads, so the recorded lists are guarded by the mutex
        // and the counters are atomic. arrived is counted before the delay and answered after it,
        // so arrived greater than answered means a request is still being held.
        server.server().Get("/indexnow", [this, status, delayMs](const httplib::Request &req, httplib::Response &res) {
            ++arrived;
            if (delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            {
                QMutexLocker lock(&mutex);
                urls << QString::fromStdString(req.get_param_value("url"));
                keys << QString::fromStdString(req.get_param_value("key"));
                // The raw target is kept so tests can check how the address was encoded into the
                // query.
                targets << QByteArray::fromStdString(req.target);
            }
            res.status = status;
            ++answered;
        });
        QVERIFY(server.start());
    }
    // Returns a copy taken under the lock, so the test can sort or compare it while handlers keep
    // appending.
    QStringList receivedUrls()
    {
        QMutexLocker lock(&mutex);
        return urls;
    }

    // Declared before the server, so they outlive it: a delayed handler may still be
    // writing to them while the server is stopped.
    QMutex mutex;
    QStringList urls;
    QStringList keys;
    QList<QByteArray> targets;
    /// Requests that reached the handler, and those it has answered (after any delay).
    std::atomic_int arrived = 0;
    std::atomic_int answered = 0;
    TestHttpServer server;
};

QString indexNowTemplate(const QString &base)
{
    // KTQURL is replaced by each address and KTQINDEXNOWKEY by the key;
    // onlyKeyTemplatesAreIndexNowEngines shows that this placeholder decides whether a template is
    // an IndexNow engine.
    return u"BasicURL="_s + base + u"/indexnow?url=KTQURL&key=KTQINDEXNOWKEY"_s;
}

// Template lines that percent-encode slash and colon in the address, keep the dot and send UTF-8.
const QStringList Utf8Encoded
    = { u"ReplaceSlashInURL=%2F"_s, u"ReplaceDoppelpunktInURL=%3A"_s, u"ReplacePunktInURL=."_s, u"Encoding=UTF-8"_s };

struct Run
{
    QList<IndexNowEngineResult> results;
    bool cancelled = false;
};

// The connection uses the announcer as context, so it ends when the announcer is destroyed. The
// wait of up to 20 seconds happens only when start accepts the run; a refused start returns an
// empty Run with cancelled false.
Run runAnnouncer(IndexNowAnnouncer &announcer, const QList<IndexNowEngine> &engines, const QStringList &addresses)
{
    Run run;
    bool done = false;
    QObject::connect(&announcer,
        &IndexNowAnnouncer::finished,
        &announcer,
        [&](const QList<IndexNowEngineResult> &results, bool cancelled) {
            run.results = results;
            run.cancelled = cancelled;
            done = true;
        });
    if (announcer.start(engines, Key, addresses))
        (void)QTest::qWaitFor([&done] { return done; }, 20000);
    return run;
}

} // namespace

class TestIndexNowAnnounce final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyKeyTemplatesAreIndexNowEngines()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + u"/"_s;
        writeTemplate(
            folder, u"Bing_IndexNow_COM"_s, QStringList { indexNowTemplate(u"http://127.0.0.1:1"_s) } + Utf8Encoded);
        writeTemplate(folder, u"Katalog_DE"_s, { u"BasicURL=http://127.0.0.1:1/add?url=KTQURL&mail=KTQMAIL"_s });
        // Its name contains IndexNow, but its URL uses KTQPASSWORT instead of the key placeholder,
        // so it is not taken; neither is the catalog template without any key.
        writeTemplate(
            folder, u"Alt_IndexNow"_s, { u"BasicURL=http://127.0.0.1:1/indexnow?url=KTQURL&key=KTQPASSWORT"_s });
        const QList<IndexNowEngine> engines = readIndexNowEngines(folder);
        QCOMPARE(engines.size(), 1);
        QCOMPARE(engines.first().name, u"Bing_IndexNow_COM"_s);
    }

    // Every address reaches the engine once, with the key and UTF-8 in the address.
    void announcesEachAddressWithTheKey()
    {
        IndexNowServer engine(202);
        QNetworkAccessManager network;
        IndexNowAnnouncer announcer(&network);
        EngineTemplate tpl;
        tpl.basicUrl = engine.server.url(u"/indexnow?url=KTQURL&key=KTQINDEXNOWKEY"_s);
        tpl.replaceSlashInUrl = u"%2F"_s;
        tpl.replaceDoppelpunktInUrl = u"%3A"_s;
        tpl.encoding = u"UTF-8"_s;
        // Umlauts, ß, an existing %20 escape and a query with & and + test the encoding; once the
        // server decodes the query, each address must arrive exactly as written.
        const QStringList addresses { u"https://www.müller-straße.de/"_s,
            u"https://www.müller-straße.de/Über%20uns.html"_s,
            u"https://www.müller-straße.de/suche.php?a=1&b=Fuß+Ball"_s };
        QSignalSpy progress(&announcer, &IndexNowAnnouncer::progress);
        const Run run = runAnnouncer(announcer, { { u"IndexNow_COM"_s, tpl } }, addresses);
        QCOMPARE(run.results.size(), 1);
        QCOMPARE(run.results.first().sent, 3);
        QCOMPARE(run.results.first().accepted, 3);
        QVERIFY(run.results.first().refusal.isEmpty());
        QVERIFY(!run.cancelled);
        QStringList received = engine.receivedUrls();
        received.sort();
        QStringList expected = addresses;
        expected.sort();
        QCOMPARE(received, expected);
        QCOMPARE(engine.keys, QStringList(3, Key));
        // The address's own & and its spaces must be escaped in the target, or &b= would arrive as
        // a separate parameter of the engine's URL.
        for (const QByteArray &target : std::as_const(engine.targets))
            QVERIFY2(!target.contains("&b=") && !target.contains(' '), target.constData());
        QCOMPARE(progress.last().at(0).toInt(), 3);
        // The summary shows the engine name IndexNow_COM as IndexNow.COM.
        QCOMPARE(IndexNowAnnouncer::summaryText(run.results, false), u"IndexNow.COM: 3 von 3 Adresse(n) angenommen."_s);
    }

    void refusingEngineIsGivenUp_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("refusalStart");
        // Each refusing status maps to its own refusal text; 500 falls to the generic
        // unexpected-answer text.
        QTest::newRow("wrong key") << 403 << u"Der Schlüssel wurde nicht angenommen (HTTP 403)"_s;
        QTest::newRow("foreign host") << 422 << u"Die Adressen gehören nicht zur Webseite"_s;
        QTest::newRow("too many") << 429 << u"Zu viele Anfragen (HTTP 429)"_s;
        QTest::newRow("server error") << 500 << u"Unerwartete Antwort (HTTP 500)."_s;
    }
    // The first batch is already on its way; nothing after it is sent to that engine,
    // while a second engine still gets every address.
    void refusingEngineIsGivenUp()
    {
        QFETCH(int, status);
        QFETCH(QString, refusalStart);
        IndexNowServer refusing(status);
        IndexNowServer accepting(200);
        QNetworkAccessManager network;
        IndexNowAnnouncer announcer(&network);
        EngineTemplate bad;
        bad.basicUrl = refusing.server.url(u"/indexnow?url=KTQURL&key=KTQINDEXNOWKEY"_s);
        EngineTemplate good;
        good.basicUrl = accepting.server.url(u"/indexnow?url=KTQURL&key=KTQINDEXNOWKEY"_s);
        QStringList addresses;
        // With 25 addresses, any request sent after the first MaxParallel would raise the sent
        // count checked below.
        for (int i = 0; i < 25; ++i)
            addresses << u"http://www.beispiel.de/seite"_s + QString::number(i) + u".html"_s;
        const Run run = runAnnouncer(announcer, { { u"Streng"_s, bad }, { u"Offen"_s, good } }, addresses);
        QCOMPARE(run.results.size(), 2);
        QCOMPARE(run.results.at(0).sent, IndexNowAnnouncer::MaxParallel);
        QCOMPARE(refusing.receivedUrls().size(), IndexNowAnnouncer::MaxParallel);
        QCOMPARE(run.results.at(0).accepted, 0);
        QVERIFY2(run.results.at(0).refusal.startsWith(refusalStart), qPrintable(run.results.at(0).refusal));
        // The accepting engine still receives all 25 addresses, so giving up on one engine does
        // not stop the others.
        QCOMPARE(run.results.at(1).accepted, 25);
        QCOMPARE(accepting.receivedUrls().size(), 25);
    }

    void unreachableEngine()
    {
        QNetworkAccessManager network;
        IndexNowAnnouncer announcer(&network);
        EngineTemplate tpl;
        const RefusingPort refusing;
        tpl.basicUrl = refusing.url(u"/indexnow?url=KTQURL&key=KTQINDEXNOWKEY"_s);
        const Run run = runAnnouncer(announcer, { { u"Weg"_s, tpl } }, { u"http://www.beispiel.de/"_s });
        QCOMPARE(run.results.size(), 1);
        QCOMPARE(run.results.first().accepted, 0);
        QVERIFY2(run.results.first().refusal.startsWith(u"Keine Antwort: "_s), qPrintable(run.results.first().refusal));
    }

    // The head says 200, then the engine falls silent: no acceptance, however it began.
    void stallAfterTheHeadIsNoAcceptance()
    {
        RawHttpServer engine([](const QByteArray &, QTcpSocket *socket) {
            // The head promises 100 body bytes but fewer follow, and then the server sends nothing
            // more.
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nangenommen");
            return false;
        });
        QVERIFY(engine.start());
        QNetworkAccessManager network;
        IndexNowAnnouncer announcer(&network);
        FetchPolicy quick = FetchPolicies::indexNow();
        // Shortens the silence limit so the stall is detected well before the 20-second wait in
        // runAnnouncer runs out.
        quick.silenceMs = 300;
        announcer.setFetchPolicy(quick);
        EngineTemplate tpl;
        tpl.basicUrl = engine.url(u"/indexnow?url=KTQURL&key=KTQINDEXNOWKEY"_s);
        const Run run = runAnnouncer(announcer, { { u"Still"_s, tpl } }, { u"http://www.beispiel.de/"_s });
        QCOMPARE(run.results.size(), 1);
        QCOMPARE(run.results.first().sent, 1);
        QCOMPARE(run.results.first().accepted, 0);
        QVERIFY2(run.results.first().refusal.contains(u"antwortet nicht innerhalb von 1 Sekunde"_s),
            qPrintable(run.results.first().refusal));
        // The summary must not report the stalled address as accepted.
        QVERIFY(!IndexNowAnnouncer::summaryText(run.results, false).contains(u"1 von 1"_s));
    }

    void refusesToStart_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("addresses");
        QTest::newRow("no key") << QString() << QStringList { u"http://www.beispiel.de/"_s };
        // A key with blanks is refused just like a missing key; an empty address list is refused
        // even with a valid key.
        QTest::newRow("key with blank") << u"abc def 123456"_s << QStringList { u"http://www.beispiel.de/"_s };
        QTest::newRow("no addresses") << Key << QStringList();
    }
    void refusesToStart()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, addresses);
        IndexNowServer engine(200);
        QNetworkAccessManager network;
        IndexNowAnnouncer announcer(&network);
        EngineTemplate tpl;
        tpl.basicUrl = engine.server.url(u"/indexnow?url=KTQURL&key=KTQINDEXNOWKEY"_s);
        QVERIFY(!announcer.start({ { u"IndexNow_COM"_s, tpl } }, key, addresses));
        QVERIFY(!announcer.isRunning());
        // A run started afterwards on the same engine is answered; had the refused start
        // sent anything, it would have arrived before.
        const Run later = runAnnouncer(announcer, { { u"IndexNow_COM"_s, tpl } }, { u"http://www.danach.de/"_s });
        QCOMPARE(later.results.size(), 1);
        QCOMPARE(engine.receivedUrls(), QStringList { u"http://www.danach.de/"_s });
    }

    // Cancelling while the engine is slow ends the run at once, reports it as cancelled,
    // and destroying the announcer afterwards leaves no reply behind.
    void cancelDuringRun()
    {
        // Each answer is held for 1.5 seconds so requests are still out when cancel is called.
        IndexNowServer engine(200, 1500);
        QNetworkAccessManager network;
        auto announcer = std::make_unique<IndexNowAnnouncer>(&network);
        EngineTemplate tpl;
        tpl.basicUrl = engine.server.url(u"/indexnow?url=KTQURL&key=KTQINDEXNOWKEY"_s);
        QStringList addresses;
        for (int i = 0; i < 30; ++i)
            addresses << u"http://www.beispiel.de/"_s + QString::number(i);
        QSignalSpy finished(announcer.get(), &IndexNowAnnouncer::finished);
        QVERIFY(announcer->start({ { u"IndexNow_COM"_s, tpl } }, Key, addresses));
        QTRY_VERIFY_WITH_TIMEOUT(engine.arrived > 0, 20000);
        announcer->cancel();
        // finished has fired once by the time cancel returns, without any wait on the event loop,
        // and it reports cancelled as true.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(1).toBool(), true);
        QVERIFY(!announcer->isRunning());
        const auto results = finished.first().at(0).value<QList<IndexNowEngineResult>>();
        QCOMPARE(results.first().accepted, 0);
        // A cancelled summary starts with the cancel notice on a line of its own.
        QVERIFY(IndexNowAnnouncer::summaryText(results, true).startsWith(u"Die Anmeldung wurde abgebrochen.\n"_s));
        // The announcer is destroyed while the server still holds the cancelled requests.
        announcer.reset();
        // The engine answers the cancelled requests only now; nothing may reach the gone
        // announcer.
        QTRY_VERIFY_WITH_TIMEOUT(engine.answered == engine.arrived, 20000);
        // Delivers any queued network events, so a late callback into the destroyed announcer
        // would surface here.
        QCoreApplication::processEvents();
    }

    // The program quits while requests are out: no callback into the destroyed announcer.
    void destroyedDuringRun()
    {
        IndexNowServer engine(200, 800);
        QNetworkAccessManager network;
        auto announcer = std::make_unique<IndexNowAnnouncer>(&network);
        EngineTemplate tpl;
        tpl.basicUrl = engine.server.url(u"/indexnow?url=KTQURL&key=KTQINDEXNOWKEY"_s);
        QVERIFY(announcer->start({ { u"IndexNow_COM"_s, tpl } }, Key, { u"http://www.beispiel.de/"_s }));
        // The single request has reached the server and is held there for 800 ms while the
        // announcer is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(engine.arrived == 1, 20000);
        announcer.reset();
        // The answer comes after the announcer is gone; nothing may reach it.
        QTRY_VERIFY_WITH_TIMEOUT(engine.answered == 1, 20000);
        QCoreApplication::processEvents();
    }
};

QTEST_GUILESS_MAIN(TestIndexNowAnnounce)
#include "tst_indexnowannounce.moc"

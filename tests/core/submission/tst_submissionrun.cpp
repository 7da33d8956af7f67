#include "core/projects/indexnowkey.h"
#include "core/submission/joblist.h"
#include "core/submission/recordset.h"
#include "core/submission/requestbuilder.h"
#include "core/submission/submissionrun.h"
#include "core/text/codepage.h"
#include "core/text/linefile.h"
#include "testhttpserver.h"

#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
struct Received
{
    QString method;
    QString target; // path with query
    QString body;
    QString contentType;
    QString referer;
    QString agent;
};

/// A loopback engine that records every request it receives.
class FakeEngine
{
public:
    FakeEngine()
    {
        auto record = [this](const httplib::Request &req, httplib::Response &res) {
            Received r;
            r.method = QString::fromStdString(req.method);
            r.target = QUrl::fromPercentEncoding(QByteArray::fromStdString(req.target));
            r.body = QString::fromStdString(req.body);
            r.contentType = QString::fromStdString(req.get_header_value("Content-Type"));
            r.referer = QString::fromStdString(req.get_header_value("Referer"));
            r.agent = QString::fromStdString(req.get_header_value("User-Agent"));
            {
                QMutexLocker lock(&mutex);
                received.append(r);
            }
            arrived.fetch_add(1);
            if (gate)
                gate->tryAcquire(1, 20000);
            if (req.path == "/missing") {
                res.status = 404;
                res.set_content("nicht gefunden", "text/html");
                return;
            }
            res.set_content("Danke fuer " + req.path, "text/html");
        };
        server.server().Get(".*", record);
        server.server().Post(".*", record);
        if (!server.start())
            qFatal("fake engine did not start");
    }

    QList<Received> requests() const
    {
        QMutexLocker lock(&mutex);
        return received;
    }

    TestHttpServer server;
    mutable QMutex mutex;
    QList<Received> received; // guarded by mutex
    std::atomic_int arrived { 0 };
    QSemaphore *gate = nullptr;
};

SubmissionContact contact()
{
    SubmissionContact c;
    c.email = u"anna@example.test"_s;
    c.lastName = u"Muster"_s;
    c.password = u"geheim"_s;
    return c;
}
} // namespace

class TestSubmissionRun final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsEveryJobOnceAndWritesResultPages()
    {
        QTemporaryDir root;
        FakeEngine engine;
        const QString templates = root.filePath(u"Projects/Templates/"_s);
        writeTemplate(templates,
            u"get_de"_s,
            { u"BasicURL="_s + engine.server.url(u"/get?url=KTQURL&pw=KTQPASSWORT&t=KTQSEITENTITEL"_s) });
        writeTemplate(templates,
            u"post_com"_s,
            { u"BasicURL="_s + engine.server.url(u"/post?mail=KTQMAIL&url=KTQURL"_s), u"Post=true"_s });
        writeTemplate(templates,
            u"ref_at"_s,
            { u"BasicURL="_s + engine.server.url(u"/ref?name=KTQNAME"_s),
                u"Post=TRUE"_s,
                u"Referer=http://127.0.0.1/form"_s });

        const SubmissionContact c = contact();
        PageDataList pageData;
        pageData.add(u"http://b.test/"_s, PageData { u"Seite B"_s, u"kurz"_s, u"lang"_s, u"k"_s });
        pageData.add(u"http://a.test/"_s, PageData { u"Seite A"_s, u"kurz"_s, u"lang"_s, u"k"_s });
        const JobBuildContext context { templates, &c, &pageData };
        const QList<SubmissionJob> jobs = buildSubmissionJobs(
            context, { u"post_com"_s, u"get_de"_s, u"ref_at"_s }, { u"http://b.test/"_s, u"http://a.test/"_s });

        QCOMPARE(jobs.size(), 6);
        QCOMPARE(jobs.first().page, u"http://a.test/"_s);
        QCOMPARE(jobs.first().engine, u"get_de"_s);
        QCOMPARE(jobs.last().page, u"http://b.test/"_s);
        QCOMPARE(jobs.last().engine, u"ref_at"_s);
        const SubmissionJob &get = jobs.first();
        QVERIFY(get.requestAddress.contains(u"pw=geheim"_s));
        QVERIFY(get.displayAddress.contains(u"pw=********"_s));
        QVERIFY(!jobLines(jobs).join(u'\n').contains(u"geheim"_s));
        QCOMPARE(get.resultFileName, u"get_de_httpxxxa_testx.html"_s);

        SubmissionFetchOptions options;
        options.useSystemProxyForGet = false;
        SubmissionRun run(SubmissionRun::networkFetch(options), root.filePath(u"reports"_s), 0ms);
        run.setParallelProcesses(2);
        QSignalSpy finished(&run, &SubmissionRun::finished);
        QSignalSpy slotSpy(&run, &SubmissionRun::slotChanged);
        QVERIFY(run.start(jobs));
        QVERIFY(!run.start(jobs));
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(run.finishedJobs(), 6);
        QVERIFY(run.peakWorkers() <= 2);
        for (const SubmissionResult &result : run.results())
            QVERIFY2(result.success, qPrintable(result.resultLine()));
        QCOMPARE(run.resultLines().first(), u"Angemeldete Seiten:"_s);
        QVERIFY(run.resultLines().contains(u"get_de ---> http://a.test/ ---> Seite angemeldet!"_s));
        for (int i = 0; i < SubmissionRun::SlotCount; ++i)
            QCOMPARE(run.slotText(i), u"FREE:"_s);
        QVERIFY(slotSpy.count() >= 12);

        QStringList got;
        for (const Received &r : engine.requests()) {
            got.append(r.method + u' ' + r.target + u' ' + r.body + u" [" + r.referer + u"] " + r.agent);
            if (r.method == u"POST"_s)
                QCOMPARE(r.contentType, u"application/x-www-form-urlencoded"_s);
        }
        got.sort();
        const QString indy = u"Mozilla/3.0 (compatible; Indy Library)"_s;
        QStringList expected {
            u"GET /get?url=http://a.test/&pw=geheim&t=Seite A  [] Browser"_s,
            u"GET /get?url=http://b.test/&pw=geheim&t=Seite B  [] Browser"_s,
            u"POST /post mail=anna%40example.test&url=http://a.test/ [] "_s + indy,
            u"POST /post mail=anna%40example.test&url=http://b.test/ [] "_s + indy,
            u"POST /ref name=Muster [http://127.0.0.1/form] "_s + indy,
            u"POST /ref name=Muster [http://127.0.0.1/form] "_s + indy,
        };
        expected.sort();
        QCOMPARE(got, expected);

        QFile page(run.resultPagePath(get));
        QVERIFY(page.open(QIODevice::ReadOnly));
        QCOMPARE(page.readAll(), QByteArray("Danke fuer /get"));
        QCOMPARE(run.reportRows().size(), 30);
        const QString report = run.reportRows().join(u'\n');
        QVERIFY(report.contains(u"<a href=\"get_de_httpxxxa_testx.html\">"_s));
        QVERIFY(report.contains(u"pw=********"_s));
        QVERIFY(!report.contains(u"geheim"_s));
    }

    // The shipped IndexNow template, pointed at a loopback engine: the project's key goes
    // out, the account password never; without a key nothing is sent and nothing recorded.
    void indexNowEnginesGetTheKeyNeverThePassword_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("project with key") << generateIndexNowKey();
        QTest::newRow("project without key") << QString();
    }
    void indexNowEnginesGetTheKeyNeverThePassword()
    {
        QFETCH(QString, key);
        QTemporaryDir root;
        FakeEngine engine;
        const QString templates = root.filePath(u"Projects/Templates/"_s);
        QStringList shipped
            = readLineFile(QStringLiteral(QUORBIT_SOURCE_DATA_DIR) + u"/Projects/Templates/Bing_IndexNow_COM.ini"_s);
        QVERIFY(!shipped.isEmpty());
        for (QString &line : shipped) {
            QVERIFY(!line.contains(u"KTQPASSWORT"_s));
            if (line.startsWith(u"BasicURL="_s))
                line.replace(u"https://www.bing.com"_s, engine.server.url());
        }
        QVERIFY(shipped.join(u'\n').contains(u"key=KTQINDEXNOWKEY"_s));
        QVERIFY(QDir().mkpath(templates));
        QVERIFY(writeLineFile(templates + u"Bing_IndexNow_COM.ini"_s, shipped));

        SubmissionContact c = contact();
        c.password = u"Geheim&Passwort"_s;
        c.indexNowKey = key;
        const QString page = u"http://www.bäckerei.test/brot & brötchen"_s;
        const JobBuildContext context { templates, &c, nullptr };
        const QList<SubmissionJob> jobs = buildSubmissionJobs(context, { u"Bing_IndexNow_COM"_s }, { page });
        QCOMPARE(jobs.size(), 1);

        SubmissionFetchOptions options;
        options.useSystemProxyForGet = false;
        SubmissionRun run(SubmissionRun::networkFetch(options), root.filePath(u"reports"_s), 0ms);
        QSignalSpy finished(&run, &SubmissionRun::finished);
        QVERIFY(run.start(jobs));
        QVERIFY(finished.wait(30000));
        QCOMPARE(run.finishedJobs(), 1);

        // Records of a project with this one page, never submitted.
        const QString project = root.filePath(u"Projects/Project_0001/"_s);
        QDir().mkpath(project);
        QVERIFY(writeLineFile(project + u"General.ser"_s, { u"00.00.00 | "_s + page + u" | TRUE"_s }));
        QVERIFY(writeLineFile(project + u"Bing_IndexNow_COM.ser"_s, { u"00.00.00 | "_s + page + u" | TRUE"_s }));
        RecordSet records;
        records.setProjectFolder(project);
        records.changeEngine(u"Bing_IndexNow_COM"_s);
        records.RecordSuccessfulSubmissions(run.resultLines());
        const QString engineRecord = readLineFile(project + u"Bing_IndexNow_COM.ser"_s).value(0);

        if (key.isEmpty()) {
            QCOMPARE(engine.requests().size(), 0);
            QVERIFY(!run.results().first().success);
            QCOMPARE(run.results().first().status(),
                u"Seite nicht angemeldet: Kein IndexNow-Schlüssel im Projekt (2. Schritt: Kontaktdaten)!"_s);
            QCOMPARE(run.doneMessage(),
                u"Anmeldung fertig! Es wurden 0 Seite(n) angemeldet. 1 Seite(n) konnten nicht angemeldet werden."_s);
            QVERIFY(engineRecord.startsWith(u"00.00.00"_s));
            QFile result(run.resultPagePath(jobs.first()));
            QVERIFY(result.open(QIODevice::ReadOnly));
            QVERIFY(fromCp1252(result.readAll()).contains(u"IndexNow-Schlüssel"_s));
            QVERIFY(!run.reportRows().join(u'\n').contains(u"geheim"_s, Qt::CaseInsensitive));
            return;
        }
        QCOMPARE(engine.requests().size(), 1);
        QVERIFY(run.results().first().success);
        const QString target = engine.requests().first().target;
        QCOMPARE(target, u"/indexnow?url=http://www.bäckerei.test/brot & brötchen&key="_s + key);
        QVERIFY(!target.contains(u"Geheim"_s));
        QCOMPARE(run.doneMessage(), u"Anmeldung fertig! Es wurden 1 Seite(n) angemeldet."_s);
        QVERIFY(!engineRecord.startsWith(u"00.00.00"_s));
    }

    void doneMessageCountsTheFailedApart_data()
    {
        QTest::addColumn<int>("submitted");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all submitted") << 16 << 0 << u"Anmeldung fertig! Es wurden 16 Seite(n) angemeldet."_s;
        QTest::newRow("four failed")
            << 12 << 4
            << u"Anmeldung fertig! Es wurden 12 Seite(n) angemeldet. 4 Seite(n) konnten nicht angemeldet werden."_s;
    }
    void doneMessageCountsTheFailedApart()
    {
        QFETCH(int, submitted);
        QFETCH(int, failed);
        QTEST(submissionDoneMessage(submitted, failed), "expected");
    }

    void answers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("success");
        QTest::newRow("404 page is an answer") << u"404"_s << true;
        QTest::newRow("unreachable engine") << u"closed"_s << false;
        QTest::newRow("connection reset") << u"reset"_s << false;
        QTest::newRow("never answers") << u"silent"_s << false;
        QTest::newRow("slow answer") << u"slow"_s << true;
        QTest::newRow("megabytes") << u"huge"_s << true;
        // Only a request without an answer fails; an engine may well talk about errors.
        QTest::newRow("answer quoting the error marker") << u"marker"_s << true;
    }

    void answers()
    {
        QFETCH(QString, kind);
        QFETCH(bool, success);
        QTemporaryDir root;
        const QByteArray huge(6 * 1024 * 1024, 'x');
        RawHttpServer raw([&](const QByteArray &, QTcpSocket *socket) {
            if (kind == u"reset"_s) {
                socket->abort();
                return true;
            }
            if (kind == u"silent"_s)
                return false;
            if (kind == u"slow"_s) {
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nlang");
                socket->flush();
                QThread::msleep(300);
                socket->write("sam");
                return true;
            }
            if (kind == u"huge"_s) {
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n");
                socket->write(huge);
                return true;
            }
            if (kind == u"marker"_s) {
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nFehler: ::ERROR:: in Zeile 3");
                return true;
            }
            socket->write("HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\nweg");
            return true;
        });
        QVERIFY(raw.start());
        const RefusingPort refusing;
        const QString address = kind == u"closed"_s ? refusing.url(u"/add?url=x"_s) : raw.url(u"/add?url=x"_s);
        SubmissionJob job;
        job.page = u"http://a.test/"_s;
        job.engine = u"eng_de"_s;
        job.requestAddress = job.displayAddress = address;
        job.resultFileName = u"eng_de_a.html"_s;

        SubmissionFetchOptions options;
        options.useSystemProxyForGet = false;
        options.getReceiveTimeoutMs = 1000;
        SubmissionRun run(SubmissionRun::networkFetch(options), root.filePath(u"reports"_s), 0ms);
        QSignalSpy finished(&run, &SubmissionRun::finished);
        QVERIFY(run.start({ job }));
        QVERIFY(finished.wait(30000));
        QCOMPARE(run.results().size(), 1);
        QCOMPARE(run.results().first().success, success);
        QFile page(run.resultPagePath(job));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray written = page.readAll();
        if (!success) {
            QVERIFY(written.startsWith("::ERROR:: "));
            QCOMPARE(run.results().first().status(), u"Seite nicht erreichbar!"_s);
            QVERIFY(run.results().first().error != SubmissionAnswer::Error::None);
        } else if (kind == u"huge"_s) {
            QCOMPARE(written.size(), huge.size());
        } else if (kind == u"slow"_s) {
            QCOMPARE(written, QByteArray("langsam"));
        } else if (kind == u"marker"_s) {
            QCOMPARE(written, QByteArray("Fehler: ::ERROR:: in Zeile 3"));
            QCOMPARE(run.results().first().error, SubmissionAnswer::Error::None);
        }
    }

    void abortLetsRunningWorkersFinish()
    {
        QTemporaryDir root;
        FakeEngine engine;
        QSemaphore gate;
        engine.gate = &gate;
        QList<SubmissionJob> jobs;
        for (int i = 0; i < 6; ++i) {
            SubmissionJob job;
            job.page = u"http://a.test/%1"_s.arg(i);
            job.engine = u"eng_de"_s;
            job.requestAddress = job.displayAddress = engine.server.url(u"/job%1"_s.arg(i));
            job.resultFileName = u"eng_de_%1.html"_s.arg(i);
            jobs.append(job);
        }
        SubmissionFetchOptions options;
        options.useSystemProxyForGet = false;
        SubmissionRun run(SubmissionRun::networkFetch(options), root.filePath(u"reports"_s), 0ms);
        run.setParallelProcesses(3);
        QSignalSpy finished(&run, &SubmissionRun::finished);
        QVERIFY(run.start(jobs));
        QTRY_COMPARE(engine.arrived.load(), 3);
        QCOMPARE(run.runningWorkers(), 3);
        // The user-interface thread keeps working while every worker waits for its engine.
        bool ticked = false;
        QTimer::singleShot(0, &run, [&ticked]() { ticked = true; });
        QTRY_VERIFY(ticked);

        QVERIFY(run.abort());
        QVERIFY(!run.abort());
        gate.release(3);
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(run.results().size(), 3);
        QCOMPARE(run.nextJob(), 3);
        for (const SubmissionResult &result : run.results())
            QVERIFY(result.success);
        QCOMPARE(engine.requests().size(), 3);
        QCOMPARE(finished.size(), 1);
    }

    void destroyingARunningRunCancelsItsRequests()
    {
        QTemporaryDir root;
        RawHttpServer silent([](const QByteArray &, QTcpSocket *) { return false; });
        QVERIFY(silent.start());
        SubmissionJob job;
        job.page = u"http://a.test/"_s;
        job.engine = u"eng_de"_s;
        job.requestAddress = job.displayAddress = silent.url(u"/x"_s);
        job.resultFileName = u"eng_de_a.html"_s;
        auto run = std::make_unique<SubmissionRun>(
            SubmissionRun::networkFetch(SubmissionFetchOptions {}), root.filePath(u"reports"_s), 5s);
        QVERIFY(run->start({ job }));
        QTRY_COMPARE(silent.requests().size(), 1);
        run.reset(); // must return without waiting for the 40 s receive time-out
        QVERIFY(QFile::exists(root.filePath(u"reports/eng_de_a.html"_s)));
    }

    void parallelProcessesAreClamped_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("expected");
        QTest::newRow("0 -> 1") << 0 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("10") << 10 << 10;
        QTest::newRow("11 -> 10") << 11 << 10;
    }

    void parallelProcessesAreClamped()
    {
        QFETCH(int, set);
        QFETCH(int, expected);
        SubmissionRun run(SubmissionRun::networkFetch({}), QString());
        QCOMPARE(run.parallelProcesses(), 5);
        run.setParallelProcesses(set);
        QCOMPARE(run.parallelProcesses(), expected);
    }

    void emptyRunEndsAfterStart()
    {
        SubmissionRun run(SubmissionRun::networkFetch({}), QString());
        QSignalSpy finished(&run, &SubmissionRun::finished);
        QVERIFY(run.start({}));
        QCOMPARE(finished.size(), 0);
        QVERIFY(finished.wait(5000));
        QVERIFY(!run.isRunning());
    }
};

QTEST_GUILESS_MAIN(TestSubmissionRun)
#include "tst_submissionrun.moc"

#include "core/submission/submissionfetch.h"
#include "testhttpserver.h"

#include "testfiles.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Runs the blocking fetch on a worker thread, as the submission run does, while this thread
// keeps delivering the queued progress signals.
QString fetchOnWorker(
    const QString &address, bool post, const QString &referer, const SubmissionFetchOptions &options = {})
{
    QString answer;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { answer = FetchSubmissionUrl(address, post, referer, options); }));
    worker->start();
    while (!worker->wait(10))
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return answer;
}

QString closedPortUrl(const QString &path)
{
    return u"http://127.0.0.1:"_s + QString::number(closedPort()) + path;
}

// What the fake engine saw of the last request.
struct Seen
{
    QMutex mutex;
    QByteArray method, body, contentType, referer, agent;
    bool hasReferer = false;
};

} // namespace

class TestSubmissionFetch final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void getReadsTheBodyInBlocksWithProgress()
    {
        TestHttpServer engine;
        Seen seen;
        const std::string body = std::string(2999, 'a') + "\xe4";
        engine.server().Get("/add", [&](const httplib::Request &req, httplib::Response &res) {
            QMutexLocker lock(&seen.mutex);
            seen.agent = QByteArray::fromStdString(req.get_header_value("User-Agent"));
            res.set_content(body, "text/html");
        });
        QVERIFY(engine.start());

        FetchProgress progress;
        QList<qint64> counts;
        int starts = 0;
        connect(&progress, &FetchProgress::started, this, [&] {
            ++starts;
            counts.clear();
        });
        connect(&progress, &FetchProgress::bytesRead, this, [&](qint64 bytes) { counts.append(bytes); });
        SubmissionFetchOptions options;
        options.progress = &progress;

        const QString answer
            = fetchOnWorker(engine.url(u"/add?url=http://www.beispiel.test/"_s), false, QString(), options);
        QCOMPARE(answer, QString(2999, u'a') + u"ä"_s);
        QCOMPARE(seen.agent, QByteArray("Browser"));
        QCOMPARE(starts, 1);
        QVERIFY2(counts.size() >= 3, qPrintable(QString::number(counts.size())));
        QCOMPARE(counts.last(), 3000);
        qint64 previous = 0;
        for (const qint64 count : std::as_const(counts)) {
            QVERIFY(count > previous && count - previous <= 1025);
            previous = count;
        }
        QCOMPARE(FetchProgress::bytesLabel(counts.last()), u"Bytes: 3000"_s);
    }

    void postSendsTheFormExactly_data()
    {
        QTest::addColumn<QString>("referer");
        QTest::addColumn<bool>("hasReferer");
        QTest::newRow("with referer") << u" http://e.test/form.html "_s << true;
        QTest::newRow("blank referer") << u"  "_s << false;
    }
    void postSendsTheFormExactly()
    {
        QFETCH(QString, referer);
        QFETCH(bool, hasReferer);
        TestHttpServer engine;
        Seen seen;
        engine.server().Post("/submit", [&](const httplib::Request &req, httplib::Response &res) {
            QMutexLocker lock(&seen.mutex);
            seen.method = QByteArray::fromStdString(req.method);
            seen.body = QByteArray::fromStdString(req.body);
            seen.contentType = QByteArray::fromStdString(req.get_header_value("Content-Type"));
            seen.hasReferer = req.has_header("Referer");
            seen.referer = QByteArray::fromStdString(req.get_header_value("Referer"));
            seen.agent = QByteArray::fromStdString(req.get_header_value("User-Agent"));
            res.set_content("Danke f\xfcr Ihre Anmeldung", "text/html");
        });
        QVERIFY(engine.start());

        const QString request = engine.url(u"/submit?url=http://www.beispiel.test/a b&name=Müller&x=%41?y"_s);
        const QString answer = fetchOnWorker(request, true, referer);
        QCOMPARE(answer, u"Danke für Ihre Anmeldung"_s);
        QCOMPARE(seen.method, QByteArray("POST"));
        QCOMPARE(seen.body, QByteArray("url=http://www.beispiel.test/a b&name=M\xfcller&x=%41?y"));
        QCOMPARE(seen.contentType, QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(seen.agent, QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
        QCOMPARE(seen.hasReferer, hasReferer);
        if (hasReferer)
            QCOMPARE(seen.referer, QByteArray("http://e.test/form.html"));
    }

    void httpErrorPagesAreAnswers_data()
    {
        QTest::addColumn<bool>("post");
        QTest::addColumn<int>("status");
        QTest::newRow("GET 404") << false << 404;
        QTest::newRow("POST 500") << true << 500;
    }
    void httpErrorPagesAreAnswers()
    {
        QFETCH(bool, post);
        QFETCH(int, status);
        TestHttpServer engine;
        auto answerWithStatus = [status](const httplib::Request &, httplib::Response &res) {
            res.status = status;
            res.set_content("leider nicht", "text/html");
        };
        engine.server().Get("/x", answerWithStatus);
        engine.server().Post("/x", answerWithStatus);
        QVERIFY(engine.start());
        QCOMPARE(fetchOnWorker(engine.url(u"/x?a=1"_s), post, QString()), u"leider nicht"_s);
    }

    void unreachableAddressesGiveTheErrorMarker_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("post");
        const QString closed = closedPortUrl(u"/add?url=x"_s);
        QTest::newRow("GET refused") << closed << false;
        QTest::newRow("GET empty address") << QString() << false;
        QTest::newRow("GET no address at all") << u"keine Adresse"_s << false;
        QTest::newRow("GET other scheme") << u"file:///etc/passwd"_s << false;
        QTest::newRow("POST refused") << closed << true;
        QTest::newRow("POST without question mark") << u"url=x&b=y"_s << true;
    }
    void unreachableAddressesGiveTheErrorMarker()
    {
        QFETCH(QString, address);
        QFETCH(bool, post);
        QCOMPARE(fetchOnWorker(address, post, QString()), u"::ERROR:: "_s + address);
    }

    void stalledAnswers_data()
    {
        QTest::addColumn<bool>("post");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("answer");
        QTest::newRow("POST silent") << true << QByteArray() << u"::ERROR:: "_s;
        QTest::newRow("POST stalls in the body")
            << true << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789") << u"0123456789"_s;
        QTest::newRow("GET silent") << false << QByteArray() << u"::ERROR:: "_s;
        QTest::newRow("GET stalls in the body")
            << false << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc") << u"abc"_s;
    }
    void stalledAnswers()
    {
        QFETCH(bool, post);
        QFETCH(QByteArray, sent);
        QFETCH(QString, answer);
        RawHttpServer engine([sent](const QByteArray &, QTcpSocket *socket) {
            socket->write(sent);
            socket->flush();
            return false;
        });
        QVERIFY(engine.start());
        SubmissionFetchOptions options;
        options.getReceiveTimeoutMs = 1000;
        const QString address = engine.url(u"/add?a=1"_s);
        const QString expected = answer == u"::ERROR:: "_s ? answer + address : answer;
        QCOMPARE(fetchOnWorker(address, post, QString(), options), expected);
        QCOMPARE(engine.requests().size(), 1);
    }

    void postGoesThroughTheProxyWithBasicAuthentication()
    {
        RawHttpServer proxy([](const QByteArray &request, QTcpSocket *socket) {
            if (!request.contains("Proxy-Authorization:")) {
                socket->write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"q\"\r\n"
                              "Content-Length: 0\r\nConnection: close\r\n\r\n");
                return true;
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
            return true;
        });
        QVERIFY(proxy.start());
        SubmissionFetchOptions options;
        options.postProxy.enabled = true;
        options.postProxy.host = u"127.0.0.1"_s;
        options.postProxy.port = static_cast<quint16>(proxy.port());
        options.postProxy.user = u"nutzer"_s;
        options.postProxy.password = u"passwort"_s;

        QCOMPARE(fetchOnWorker(u"http://engine.test/submit?a=1"_s, true, QString(), options), u"ok"_s);
        const QList<QByteArray> requests = proxy.requests();
        QVERIFY(!requests.isEmpty());
        QVERIFY(requests.last().startsWith("POST http://engine.test/submit HTTP/1.1\r\n"));
        QVERIFY(requests.last().contains(
            QByteArray(QByteArray("Proxy-Authorization: Basic ") + QByteArray("nutzer:passwort").toBase64())));
        QVERIFY(requests.last().endsWith("\r\n\r\na=1"));
    }

    void manyWorkersAtOnce()
    {
        TestHttpServer engine;
        engine.server().Get("/echo", [](const httplib::Request &req, httplib::Response &res) {
            res.set_content("n=" + req.get_param_value("n"), "text/plain");
        });
        QVERIFY(engine.start());
        QList<QString> answers(10);
        std::vector<std::unique_ptr<QThread>> workers;
        for (int i = 0; i < 10; ++i) {
            const QString address = engine.url(u"/echo?n="_s + QString::number(i));
            workers.emplace_back(QThread::create(
                [&answers, i, address] { answers[i] = FetchSubmissionUrl(address, false, QString()); }));
            workers.back()->start();
        }
        for (auto &worker : workers)
            QVERIFY(worker->wait(60000));
        for (int i = 0; i < 10; ++i)
            QCOMPARE(answers.at(i), u"n="_s + QString::number(i));
    }
};

QTEST_GUILESS_MAIN(TestSubmissionFetch)
#include "tst_submissionfetch.moc"

#include "core/submission/requestbuilder.h"
#include "core/submission/submissionfetch.h"
#include "submissionfixture.h"
#include "testfiles.h"
#include "testhttpserver.h"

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
SubmissionAnswer fetchAnswerOnWorker(
    const QString &address, bool post, const QString &referer, const SubmissionFetchOptions &options = {})
{
    SubmissionAnswer answer;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { answer = FetchSubmissionUrl(address, post, referer, options); }));
    worker->start();
    while (!worker->wait(10))
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return answer;
}

// The text the result page gets from the answer.
QString fetchOnWorker(
    const QString &address, bool post, const QString &referer, const SubmissionFetchOptions &options = {})
{
    return fetchAnswerOnWorker(address, post, referer, options).pageText();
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

private:
    // Lives as long as the test object, so the refused rows of the data tables stay refused.
    RefusingPort m_refusing;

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

    // The whole road from template to the engine's socket: every placeholder carries umlauts,
    // ß, "&", "+", "#", "%" and a blank, and arrives percent-encoded in the template's encoding
    // while the template's own delimiters arrive untouched.
    void valuesArriveEncodedAtTheEngine_data()
    {
        QTest::addColumn<bool>("post");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("page");
        const QByteArray cp1252Value = "M%FCller%2C%20Hauptstra%DFe%20%26%20S%F6hne%2B%23%25";
        const QByteArray cp1252Page = "http%3A%2F%2Fwww.b%E4ckerei.test%2Fa%20b%3Fx%3D1%26y%3D%DF";
        QTest::newRow("GET, Windows-1252") << false << QString() << cp1252Value << cp1252Page;
        QTest::newRow("POST, Windows-1252") << true << QString() << cp1252Value << cp1252Page;
        QTest::newRow("GET, UTF-8") << false << u"UTF-8"_s
                                    << QByteArray("M%C3%BCller%2C%20Hauptstra%C3%9Fe%20%26%20S%C3%B6hne%2B%23%25")
                                    << QByteArray("http%3A%2F%2Fwww.b%C3%A4ckerei.test%2Fa%20b%3Fx%3D1%26y%3D%C3%9F");
    }
    void valuesArriveEncodedAtTheEngine()
    {
        QFETCH(bool, post);
        QFETCH(QString, encoding);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, page);
        RawHttpServer engine([](const QByteArray &, QTcpSocket *socket) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nDanke");
            return true;
        });
        QVERIFY(engine.start());

        const QString text = u"Müller, Hauptstraße & Söhne+#%"_s;
        const SubmissionContact c = contactWithEveryValue(text);
        const QStringList placeholders = valuePlaceholders();
        EngineTemplate tpl;
        if (!encoding.isNull())
            tpl.encoding = encoding;
        tpl.post = post ? u"TRUE"_s : u"FALSE"_s;
        tpl.replaceSlashInUrl = u"%2F"_s;
        tpl.replaceDoppelpunktInUrl = u"%3A"_s;
        QString query = u"u=KTQURL"_s;
        QByteArray expectedQuery = "u=" + page;
        for (const QString &p : placeholders) {
            query += u"&"_s + p.toLower() + u"="_s + p;
            expectedQuery += "&" + p.toLower().toLatin1() + "=" + value;
        }
        tpl.basicUrl = engine.url(u"/add?"_s) + query;

        const QString request
            = BuildSubmissionRequest(tpl, c, u"http://www.bäckerei.test/a b?x=1&y=ß"_s, text, text, text, text);
        QString address;
        if (post) {
            QVERIFY(request.endsWith(u"|post"_s));
            address = request.chopped(5);
        } else {
            address = request;
        }
        QCOMPARE(fetchOnWorker(address, post, QString()), u"Danke"_s);
        QCOMPARE(engine.requests().size(), 1);
        const QByteArray received = engine.requests().constFirst();
        const QByteArray requestLine = received.left(received.indexOf("\r\n"));
        if (post) {
            QCOMPARE(requestLine, QByteArray("POST /add HTTP/1.1"));
            QCOMPARE(received.mid(received.indexOf("\r\n\r\n") + 4), expectedQuery);
        } else {
            QCOMPARE(requestLine, "GET /add?" + expectedQuery + " HTTP/1.1");
        }
    }

    void handTypedAddressesAreEncodedFromWindows1252()
    {
        RawHttpServer engine([](const QByteArray &, QTcpSocket *socket) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
            return true;
        });
        QVERIFY(engine.start());
        QCOMPARE(fetchOnWorker(engine.url(u"/add?name=Bäckerei Groß"_s), false, QString()), u"ok"_s);
        const QByteArray received = engine.requests().value(0);
        QCOMPARE(received.left(received.indexOf("\r\n")), QByteArray("GET /add?name=B%E4ckerei%20Gro%DF HTTP/1.1"));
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
        const QString closed = m_refusing.url(u"/add?url=x"_s);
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
        const SubmissionAnswer answer = fetchAnswerOnWorker(address, post, QString());
        QVERIFY(!answer.ok());
        QVERIFY(answer.text.isEmpty());
        QCOMPARE(answer.address, address);
        QCOMPARE(answer.pageText(), u"::ERROR:: "_s + address);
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
        const bool failed = answer == u"::ERROR:: "_s;
        const QString expected = failed ? answer + address : answer;
        const SubmissionAnswer got = fetchAnswerOnWorker(address, post, QString(), options);
        QCOMPARE(got.ok(), !failed);
        QCOMPARE(got.pageText(), expected);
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
                [&answers, i, address] { answers[i] = FetchSubmissionUrl(address, false, QString()).text; }));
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

/*
 * Drives FetchJob against a scripted raw HTTP server and checks how each fetch ends. serve picks a
 * canned reply for each request by its path: redirect chains, endless or trickled bodies, stalls,
 * a huge header or a gzip bomb, all built from answer, redirect, stream and gzipped. fetchNow
 * starts a job and spins the event loop until its callback fires, so each data row checks the
 * error kind, status, chain length and body size of one finished FetchResult. Further tests cover
 * reason texts, charset decoding, method changes on redirect, refused and invalid addresses,
 * cancel, a destroyed manager and the blocking form.
 */
#include "core/net/fetchjob.h"
#include "testfiles.h"
#include "testhttpserver.h"

#include <QNetworkAccessManager>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <zlib.h>

using namespace Qt::StringLiterals;

// Servers of today's web and hostile ones, shaped byte by byte. Every fetch must end by
// itself through the bound under test, with the error kind that names it.

namespace {

// Cuts the request line at the first CRLF and returns its second space-separated token, the
// target; value(1) yields an empty array when the line has no space.
QByteArray pathOf(const QByteArray &request)
{
    return request.left(request.indexOf("\r\n")).split(' ').value(1);
}

// Everything before the first space, so "POST /echo HTTP/1.1" gives "POST".
QByteArray methodOf(const QByteArray &request)
{
    return request.left(request.indexOf(' '));
}

// Callers pass headers that already end in CRLF. Content-Length is always computed from the body,
// so answer(302, {}, {}) announces length 0.
QByteArray answer(int status, const QByteArray &headers, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\n" + headers
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The only extra header is Location, and the body is empty. The status is passed through
// unchecked, so any code can be sent.
QByteArray redirect(int status, const QByteArray &location)
{
    return answer(status, "Location: " + location + "\r\n", {});
}

/// Writes `piece` every `intervalMs` while the peer reads, never letting the server's own
/// buffer grow.
void stream(QTcpSocket *socket, const QByteArray &piece, int intervalMs)
{
    // The timer is a child of the socket, so it is deleted with it. A zero interval fires on every
    // pass of the event loop.
    auto *timer = new QTimer(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, piece] {
        // Skips a tick once 256 KB are still unsent or the peer is gone, so the body grows only as
        // fast as the client drains it.
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024)
            socket->write(piece);
    });
    timer->start(intervalMs);
}

QByteArray gzipped(const QByteArray &data)
{
    z_stream z {};
    // A windowBits of 31 is 15 plus 16, which makes zlib write a gzip header and trailer instead
    // of a zlib stream; 9 is maximum compression.
    if (deflateInit2(&z, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound is large enough for one Z_FINISH call to complete, so a single deflate
    // suffices; afterwards the buffer is cut to total_out.
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

/// 64 MB of zeros in about 64 KB: far past any limit once unpacked.
const QByteArray &bomb()
{
    // Built once, on first use. initTestCase calls it before any fetch, so compression time never
    // counts against a bound.
    static const QByteArray packed = gzipped(QByteArray(64 * 1024 * 1024, '\0'));
    return packed;
}

/// "/c/301.302.303/200" redirects through each status in turn, then answers the last.
bool serveChain(const QByteArray &path, QTcpSocket *socket)
{
    const QList<QByteArray> parts = path.split('/'); // "", "c", codes, final
    QList<QByteArray> codes = parts.value(2).split('.');
    // Dropping empty entries lets "/c//200" answer at once, and lets the last hop of a chain,
    // where join leaves an empty segment, reach the answer branch.
    codes.removeAll(QByteArray());
    const int final = parts.value(3).toInt();
    if (codes.isEmpty()) {
        // The umlaut in the UTF-8 body lets decodesByDeclaredCharset check decoding.
        socket->write(answer(final, "Content-Type: text/html; charset=utf-8\r\n", "<p>Bäckerei am Ziel</p>"));
        return false;
    }
    // Trace: "/c/301.302/200" sends 301 to "/c/302/200", which sends 302 to "/c//200", which
    // answers 200. Each hop removes one code.
    const int status = codes.takeFirst().toInt();
    socket->write(redirect(status, "/c/" + codes.join('.') + '/' + parts.value(3)));
    return false;
}

// The server calls this with the raw request bytes. Each branch writes its whole scripted reply,
// and every branch returns false.
bool serve(const QByteArray &request, QTcpSocket *socket)
{
    const QByteArray path = pathOf(request);
    if (path.startsWith("/c/"))
        return serveChain(path, socket);
    if (path.startsWith("/n/")) {
        // "/n/N" redirects to "/n/N-1" until "/n/0" answers, so "/n/20" takes 20 hops and "/n/21"
        // takes 21. A non-number counts as 0.
        const int left = path.mid(3).toInt();
        socket->write(left == 0 ? answer(200, {}, "ende") : redirect(302, "/n/" + QByteArray::number(left - 1)));
        return false;
    }
    if (path == "/loop/a") {
        socket->write(redirect(301, "/loop/b"));
        return false;
    }
    if (path == "/loop/b") {
        // The second hop points back at /loop/a with an absolute URL and a fragment, so loop
        // detection must treat both forms as the same target and stop after two hops.
        socket->write(redirect(302, "http://127.0.0.1:" + QByteArray::number(socket->localPort()) + "/loop/a#x"));
        return false;
    }
    if (path == "/nolocation") {
        socket->write(answer(302, {}, {}));
        return false;
    }
    if (path == "/endless") {
        // There is no Content-Length and the server closes the connection to end the body, which
        // never happens, so only the body limit can stop this fetch.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n");
        stream(socket, QByteArray(16 * 1024, 'x'), 0);
        return false;
    }
    if (path == "/fivegb") {
        // Sends only 64 bytes every 50 ms, about 3840 bytes within the 3 s deadline, far below 64
        // KB. TooLarge can therefore only come from the announced length.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5368709120\r\n\r\n");
        stream(socket, QByteArray(64, 'x'), 50);
        return false;
    }
    if (path == "/trickle") {
        socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        // 64 bytes every 100 ms: each gap stays under the 1000 ms silence bound and the total
        // stays under 64 KB, so only the 3000 ms deadline can end it.
        stream(socket, QByteArray(64, 'x'), 100);
        return false;
    }
    if (path == "/stall") {
        // Promises 1000 bytes, sends six, then falls silent.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<html>");
        return false;
    }
    // Never answers, so the test expects status 0.
    if (path == "/silent")
        return false;
    if (path == "/bigheader") {
        socket->write("HTTP/1.1 200 OK\r\nX-Gross: ");
        socket->write(QByteArray(10 * 1024 * 1024, 'a'));
        socket->write("\r\nContent-Length: 2\r\n\r\nok");
        return false;
    }
    if (path == "/bomb") {
        socket->write(answer(200, "Content-Encoding: gzip\r\n", bomb()));
        return false;
    }
    if (path == "/post") {
        // 303 to "/c//200", which answers 200 directly.
        socket->write(redirect(303, "/c//200"));
        return false;
    }
    if (path == "/keep") {
        // 307 to /echo, whose body names the method it received.
        socket->write(redirect(307, "/echo"));
        return false;
    }
    if (path == "/echo") {
        socket->write(answer(200, {}, methodOf(request)));
        return false;
    }
    socket->write(answer(404, {}, "fehlt"));
    return false;
}

// The bounds that the data rows and German reasons rely on: 64 KB of body, 1 s of silence and 3 s
// in total.
FetchPolicy smallPolicy()
{
    FetchPolicy p;
    p.purpose = "test";
    p.maxBodyBytes = 64 * 1024;
    p.silenceMs = 1000;
    p.deadlineMs = 3000;
    return p;
}

FetchResult fetchNow(QNetworkAccessManager *manager, const FetchRequest &request, const FetchPolicy &policy)
{
    FetchResult result;
    bool done = false;
    QObject context;
    // The lambda captures locals by reference. That stays valid because the wait below returns
    // only once done is set or the 30 s timeout has passed.
    FetchJob::start(manager, request, policy, &context, [&](const FetchResult &r) {
        result = r;
        done = true;
    });
    // Far beyond every bound of the small policy: a fetch that ends did so by itself.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 30000); }();
    return result;
}

} // namespace

// Lets the enum serve as a QTest data column.
Q_DECLARE_METATYPE(FetchResult::Error)

class TestFetchJob : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Fails early if gzipped returned an empty buffer.
        QVERIFY(!bomb().isEmpty());
        QVERIFY(m_server.start());
    }

    void boundsAndRedirects_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FetchResult::Error>("error");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("hops");
        using E = FetchResult::Error;
        // hops is the expected size of result.chain, one entry per redirect followed.
        QTest::newRow("301") << u"/c/301/200"_s << E::None << 200 << 1;
        QTest::newRow("302") << u"/c/302/200"_s << E::None << 200 << 1;
        QTest::newRow("303") << u"/c/303/200"_s << E::None << 200 << 1;
        QTest::newRow("307") << u"/c/307/200"_s << E::None << 200 << 1;
        QTest::newRow("308") << u"/c/308/200"_s << E::None << 200 << 1;
        QTest::newRow("all five to 200") << u"/c/301.302.303.307.308/200"_s << E::None << 200 << 5;
        QTest::newRow("all five to 404") << u"/c/301.302.303.307.308/404"_s << E::HttpError << 404 << 5;
        // The loop is caught on the second redirect, and the status reported is the 302 from
        // /loop/b.
        QTest::newRow("loop") << u"/loop/a"_s << E::RedirectLoop << 302 << 2;
        QTest::newRow("20 hops") << u"/n/20"_s << E::None << 200 << 20;
        // 20 redirects are still followed; the 21st gives TooManyRedirects with 21 entries in the
        // chain.
        QTest::newRow("21 hops") << u"/n/21"_s << E::TooManyRedirects << 302 << 21;
        QTest::newRow("redirect without Location") << u"/nolocation"_s << E::BadRedirect << 302 << 1;
        // Body rows expect status 200 because the head arrived. The silent rows expect 0 because
        // no head completed.
        QTest::newRow("endless body") << u"/endless"_s << E::TooLarge << 200 << 0;
        QTest::newRow("5 GB announced, trickled") << u"/fivegb"_s << E::TooLarge << 200 << 0;
        QTest::newRow("trickle without end") << u"/trickle"_s << E::TimeoutTotal << 200 << 0;
        QTest::newRow("stall after the head") << u"/stall"_s << E::TimeoutSilence << 200 << 0;
        QTest::newRow("no answer at all") << u"/silent"_s << E::TimeoutSilence << 0 << 0;
        // Qt 6.4 sets no size limit on a response head; it must be complete within the silence.
        QTest::newRow("10 MB header line") << u"/bigheader"_s << E::TimeoutSilence << 0 << 0;
        QTest::newRow("gzip bomb") << u"/bomb"_s << E::TooLarge << 200 << 0;
    }

    void boundsAndRedirects()
    {
        QFETCH(QString, path);
        QFETCH(FetchResult::Error, error);
        QFETCH(int, status);
        QFETCH(int, hops);
        QNetworkAccessManager manager;
        const FetchPolicy policy = smallPolicy();
        const FetchResult result = fetchNow(&manager, FetchRequest::get(m_server.qurl(path)), policy);
        QCOMPARE(fetchErrorName(result.error), fetchErrorName(error));
        QCOMPARE(result.status, status);
        QCOMPARE(result.chain.size(), hops);
        // Even a failed fetch must keep the body within maxBodyBytes.
        QVERIFY(result.body.size() <= policy.maxBodyBytes);
        // A reason text must exist exactly when the fetch failed.
        QCOMPARE(result.reason.isEmpty(), error == FetchResult::Error::None);
        if (error == FetchResult::Error::None) {
            QCOMPARE(result.finalUrl.path().startsWith(u"/c/"_s) || result.finalUrl.path() == u"/n/0"_s, true);
        }
    }

    void reasonsAreGerman_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("silence") << u"/stall"_s << u"antwortet nicht innerhalb von 1 Sekunde"_s;
        QTest::newRow("total") << u"/trickle"_s << u"antwortet nicht innerhalb von 3 Sekunden vollständig"_s;
        QTest::newRow("size") << u"/fivegb"_s << u"ist größer als 64 KB"_s;
        QTest::newRow("hops") << u"/n/21"_s << u"leitet zu oft weiter"_s;
        QTest::newRow("status") << u"/c//404"_s << u"antwortet mit dem Status 404"_s;
    }

    void reasonsAreGerman()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        QNetworkAccessManager manager;
        const FetchResult result = fetchNow(&manager, FetchRequest::get(m_server.qurl(path)), smallPolicy());
        QVERIFY2(result.reason.contains(reason), qPrintable(result.reason));
        // Every reason must also name the host.
        QVERIFY(result.reason.contains(u"127.0.0.1"_s));
    }

    void decodesByDeclaredCharset()
    {
        QNetworkAccessManager manager;
        const FetchResult result = fetchNow(&manager, FetchRequest::get(m_server.qurl(u"/c/301/200"_s)), smallPolicy());
        // The ä survives only if the body is decoded as the charset=utf-8 that the Content-Type
        // declares.
        QCOMPARE(result.text, u"<p>Bäckerei am Ziel</p>"_s);
    }

    void redirectsChangeTheMethodAsBrowsersDo_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("303 turns a POST into GET") << u"/post"_s << QByteArray("GET");
        QTest::newRow("307 keeps the POST") << u"/keep"_s << QByteArray("POST");
    }

    void redirectsChangeTheMethodAsBrowsersDo()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, method);
        QNetworkAccessManager manager;
        FetchRequest request = FetchRequest::get(m_server.qurl(path));
        request.method = FetchRequest::Method::Post;
        request.body = "a=b";
        request.contentType = "application/x-www-form-urlencoded";
        const FetchResult result = fetchNow(&manager, request, smallPolicy());
        // Only the 307 target echoes the method. For the 303 case, the method is read from the
        // server's log of the last request.
        QVERIFY(result.ok());
        if (method == "POST")
            QCOMPARE(result.body, method);
        const QByteArray last = m_server.requests().constLast();
        QCOMPARE(methodOf(last), method);
    }

    void refusedAndInvalid()
    {
        QNetworkAccessManager manager;
        const RefusingPort refusing;
        const FetchResult refused = fetchNow(&manager, FetchRequest::get(QUrl(refusing.url(u"/"_s))), smallPolicy());
        QCOMPARE(fetchErrorName(refused.error), "refused");
        const FetchResult invalid = fetchNow(&manager, FetchRequest::get(QUrl(u"ftp://127.0.0.1/"_s)), smallPolicy());
        // The ftp scheme must be rejected as invalidAddress.
        QCOMPARE(fetchErrorName(invalid.error), "invalidAddress");
    }

    void cancelEndsAtOnceWithoutFinished()
    {
        QNetworkAccessManager manager;
        bool finished = false;
        QObject context;
        const qsizetype before = m_server.requests().size();
        QPointer<FetchJob> job = FetchJob::start(
            &manager, FetchRequest::get(m_server.qurl(u"/stall"_s)), smallPolicy(), &context, [&](const FetchResult &) {
                finished = true;
            });
        // Waits until the server has logged the request, so cancel hits a job that is in flight.
        QTRY_COMPARE(m_server.requests().size(), before + 1);
        job->cancel();
        QVERIFY(!job->isRunning());
        // The job must delete itself soon after cancel, and its callback must never run.
        QTRY_VERIFY(job.isNull());
        QVERIFY(!finished);
    }

    void managerGoneEndsTheFetch()
    {
        auto manager = std::make_unique<QNetworkAccessManager>();
        const qsizetype before = m_server.requests().size();
        FetchResult result;
        bool done = false;
        QObject context;
        FetchJob::start(manager.get(),
            FetchRequest::get(m_server.qurl(u"/stall"_s)),
            smallPolicy(),
            &context,
            [&](const FetchResult &r) {
                result = r;
                done = true;
            });
        QTRY_COMPARE(m_server.requests().size(), before + 1);
        manager.reset();
        // Checked right away without waiting, so the job must report a network error as soon as
        // the manager is destroyed.
        QVERIFY(done);
        QCOMPARE(fetchErrorName(result.error), "network");
    }

    void blockingFormHonoursTheCancelFlag()
    {
        QNetworkAccessManager manager;
        // Set before the call, so the fetch must end as cancelled instead of waiting on /stall.
        std::atomic_bool cancel { true };
        const FetchResult result
            = fetchBlocking(&manager, FetchRequest::get(m_server.qurl(u"/stall"_s)), smallPolicy(), &cancel);
        QCOMPARE(fetchErrorName(result.error), "cancelled");
    }

private:
    // Every request that reaches the server is answered by serve.
    RawHttpServer m_server { &serve };
};

QTEST_GUILESS_MAIN(TestFetchJob)
#include "tst_fetchjob.moc"

/*
 * Drives THttpScan against local servers that misbehave and checks, through the signals it emits,
 * that each crawl stops and reports what the test expects. A test builds a RawHttpServer whose
 * handler writes raw bytes to the socket, configures the scan with prepare, and attaches a
 * Recorder before Start. It then waits until the scan reports that it stopped working. Helper
 * functions build replies, compress bodies with zlib and read paths and hop numbers from the raw
 * request. The last three tests call the inflater and the content-coding parser directly.
 */
#include "core/spider/htmlscanner.h"
#include "core/spider/httpdwnld.h"
#include "core/spider/httpscan.h"
#include "core/net/pagedecoding.h"
#include "core/spider/plainhttp.h"
#include "testhttpserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <zlib.h>

using namespace Qt::StringLiterals;

// Servers that do not play fair: endless heads, endless redirect and refresh chains, a
// stall after the head, pages full of links, bodies compressed unasked. Every crawl here
// must end by itself; the total time-out stays at its default of 300 seconds, far beyond
// the waits of the tests, so a run that ends did so through the bound under test.

namespace {

/// Writes \a piece to the socket again and again while the peer reads, without letting
/// the server's own buffer grow: the endless answer of a hostile server.
void streamForever(QTcpSocket *socket, const QByteArray &piece)
{
    // Parented to the socket, so the timer and its writes end when the socket is destroyed.
    auto *timer = new QTimer(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, piece] {
        // A zero interval fires whenever the event loop is idle. Writing 64 copies only while less
        // than 256 KiB is queued bounds the server's memory and paces the stream to how fast the
        // client reads.
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024)
            socket->write(piece.repeated(64));
    });
    timer->start(0);
}

/// The path of a request ("GET /r/3 HTTP/1.1" gives "/r/3"; through a proxy the
/// absolute address is cut to its path).
QByteArray requestPath(const QByteArray &request)
{
    // Takes the second space-separated token of the first line; value(1) yields an empty array
    // when there is no target.
    QByteArray target = request.left(request.indexOf("\r\n")).split(' ').value(1);
    if (target.startsWith("http://"))
        target = target.mid(target.indexOf('/', 7));
    return target;
}

// Reads the number after the last '/', so '/r/3' gives 3; a path that does not end in a number
// gives 0 because toInt returns 0 on failure.
int hopOf(const QByteArray &request)
{
    const QByteArray path = requestPath(request);
    return path.mid(path.lastIndexOf('/') + 1).toInt();
}

// Packs the data in one zlib pass; windowBits picks the wrapper as zlib defines it: 31 (15 + 16)
// gzip, 15 zlib, -15 raw deflate. Returns an empty array if setup fails or the stream did not
// finish, which the callers check.
QByteArray compressed(const QByteArray &data, int windowBits)
{
    z_stream z {};
    if (deflateInit2(&z, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the largest possible output for this input size, so a single Z_FINISH
    // call has room to finish the stream.
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    // Trims the buffer to the bytes actually written.
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

// Builds a 200 reply with a matching Content-Length; each line in head must already end in CRLF.
QByteArray answer(const QByteArray &head, const QByteArray &body)
{
    return "HTTP/1.1 200 OK\r\n" + head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

/// The events of a crawl that these tests look at.
class Recorder
{
public:
    // The scan is the connection context, so the lambdas are disconnected when the scan is
    // destroyed.
    explicit Recorder(THttpScan *scan)
        : m_scan(scan)
    {
        QObject::connect(scan,
            &THttpScan::OnPageReceived,
            scan,
            [this](const QString &, const QString &url, const QString &, const QString &body) {
                pages << url;
                // Keeps the last body per address, so tests can compare decoded text.
                bodies[url] = body;
            });
        QObject::connect(scan, &THttpScan::OnError, scan, [this](const QString &url, quint32 code, const QString &msg) {
            // Entries read 'address code message', so a test can compare whole lines; an empty
            // message leaves a trailing space.
            errors << url + u' ' + QString::number(code) + u' ' + msg;
        });
        // Only the switch to not working marks the end.
        QObject::connect(scan, &THttpScan::OnWorking, scan, [this](bool on) {
            if (!on)
                ended = true;
        });
    }
    // Polls every 10 ms with qWait, which keeps the event loop running so sockets and timers make
    // progress. Succeeds only if the end signal came and the scan also says it is no longer
    // working.
    bool waitEnd(int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!ended && !deadline.hasExpired())
            QTest::qWait(10);
        return ended && !m_scan->Working();
    }

    THttpScan *m_scan;
    QStringList pages;
    QStringList errors;
    QHash<QString, QString> bodies;
    bool ended = false;
};

} // namespace

class TstHostileServers : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so every test writes its results file into the same
    // temporary folder.
    QTemporaryDir m_dir;

    // Results go to the temporary folder. With one retry, a failed download costs exactly two
    // requests, which several tests count.
    void prepare(THttpScan &scan, bool viaProxy = false, int proxyPort = 0)
    {
        scan.setProxyType(viaProxy ? PROXY_USEPROXY : PROXY_DIRECT);
        if (viaProxy) {
            // Through a proxy the access manager fetches instead of the plain client.
            scan.setProxyAddress(u"127.0.0.1"_s);
            scan.setProxyPort(proxyPort);
        }
        scan.setFileOfResults(m_dir.filePath(u"results.txt"_s));
        scan.setDepthSearchLevel(5);
        scan.setLinkScan(scanInitialSite);
        scan.setRetries(1);
    }
    // The .invalid name can never resolve, so such a request arrives only through the proxy, which
    // is the test server itself.
    static QString siteUrl(const RawHttpServer &server, bool viaProxy, const QString &path)
    {
        return viaProxy ? u"http://seite.invalid"_s + path : server.url(path);
    }

private Q_SLOTS:
    // Five ways to make the head never end: many header lines, one endless line, tiny lines,
    // endless interim 100 answers and endless blank lines. The last two rows send nothing before
    // the stream.
    void endlessHead_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("piece");
        QTest::newRow("header lines") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n")
                                      << QByteArray("X-Füllung: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n");
        QTest::newRow("one line") << QByteArray("HTTP/1.1 200 OK\r\nX-Lang: ") << QByteArray(1024, 'a');
        QTest::newRow("short lines") << QByteArray("HTTP/1.1 200 OK\r\n") << QByteArray("a:b\r\n");
        QTest::newRow("interim answers") << QByteArray() << QByteArray("HTTP/1.1 100 Continue\r\n\r\n");
        QTest::newRow("blank lines") << QByteArray() << QByteArray("\r\n");
    }
    void endlessHead()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, piece);
        // Sends the start once, then repeats the piece for as long as the client keeps reading.
        RawHttpServer server([start, piece](const QByteArray &, QTcpSocket *socket) {
            socket->write(start);
            streamForever(socket, piece);
            return false;
        });
        QVERIFY(server.start());
        THttpScan scan;
        prepare(scan);
        Recorder rec(&scan);
        QVERIFY(scan.Start(server.url(u"/"_s)));
        QVERIFY(rec.waitEnd());
        // A failed download like any other: retried once, then reported.
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(rec.errors.size(), 1);
        // The error line starts with the address and a space, whatever its code and message.
        QVERIFY(rec.errors.constFirst().startsWith(server.url(u"/ "_s)));
        QVERIFY(rec.pages.isEmpty());
    }

    void endlessHeadThroughProxy()
    {
        // Qt's own parser stops reading an oversized head; the silence ends the download.
        RawHttpServer proxy([](const QByteArray &, QTcpSocket *socket) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n");
            streamForever(socket, "X-Füllung: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n");
            return false;
        });
        QVERIFY(proxy.start());
        THttpScan scan;
        prepare(scan, true, proxy.port());
        // Short, so the silence after the proxy head stops being read ends each attempt within
        // half a second.
        scan.setReceiveTimeOut(500);
        Recorder rec(&scan);
        QVERIFY(scan.Start(u"http://seite.invalid/"_s));
        QVERIFY(rec.waitEnd());
        // The proxy sees both attempts, as the server does in the plain case.
        QCOMPARE(proxy.requests().size(), 2);
        QCOMPARE(rec.errors.size(), 1);
        QVERIFY(rec.pages.isEmpty());
    }

    void cookieRedirectChainEnds_data()
    {
        QTest::addColumn<bool>("viaProxy");
        QTest::newRow("plain") << false;
        QTest::newRow("proxy") << true;
    }
    void cookieRedirectChainEnds()
    {
        // Every hop leads to a new address and sets a new cookie, so neither the visited
        // list nor the missing-cookie rule would ever end it.
        QFETCH(bool, viaProxy);
        RawHttpServer server([](const QByteArray &request, QTcpSocket *socket) {
            // The hop comes from the path, so hop n redirects to /r/n+1 and sets a cookie named
            // after n.
            const int hop = hopOf(request);
            socket->write("HTTP/1.1 302 Found\r\nLocation: /r/" + QByteArray::number(hop + 1)
                + "\r\nSet-Cookie: schritt" + QByteArray::number(hop) + "=M%C3%BCller; Path=/\r\n"
                + "Content-Type: text/html\r\nContent-Length: 0\r\n\r\n");
            return false;
        });
        QVERIFY(server.start());
        THttpScan scan;
        prepare(scan, viaProxy, server.port());
        Recorder rec(&scan);
        QVERIFY(scan.Start(siteUrl(server, viaProxy, u"/r/0"_s)));
        QVERIFY(rec.waitEnd());
        const QList<QByteArray> requests = server.requests();
        // Starting at /r/0, MaxRedirectHops + 1 requests end at /r/20, so the redirect from the
        // last one is not followed.
        QCOMPARE(requests.size(), THttpDwnld::MaxRedirectHops + 1);
        QCOMPARE(requestPath(requests.constLast()), QByteArray("/r/20"));
        // The cookies of the chain went along.
        QVERIFY(requests.constLast().contains("schritt19=M%C3%BCller"));
        // The stop is reported once, for the last address, with status 302 and message ERROR; the
        // request count shows no retry.
        QCOMPARE(rec.errors, QStringList { siteUrl(server, viaProxy, u"/r/20"_s) + u" 302 ERROR"_s });
    }

    void refreshChainEnds()
    {
        RawHttpServer server([](const QByteArray &request, QTcpSocket *socket) {
            const int hop = hopOf(request);
            // Each page refreshes after zero seconds to the next hop.
            socket->write(answer("Content-Type: text/html; charset=utf-8\r\n",
                "<html><head><title>Weiter zu Schritt " + QByteArray::number(hop + 1)
                    + "</title><meta http-equiv=\"refresh\" content=\"0; URL=/p/" + QByteArray::number(hop + 1)
                    + "\"></head><body>Bitte warten …</body></html>"));
            return false;
        });
        QVERIFY(server.start());
        THttpScan scan;
        prepare(scan);
        Recorder rec(&scan);
        QVERIFY(scan.Start(server.url(u"/p/0"_s)));
        QVERIFY(rec.waitEnd());
        QCOMPARE(server.requests().size(), THttpDwnld::MaxRedirectHops + 1);
        // Unlike redirects, each refresh page is a real page: all 21 are reported, and reaching
        // the bound is not an error.
        QCOMPARE(rec.pages.size(), THttpDwnld::MaxRedirectHops + 1);
        QCOMPARE(rec.pages.constLast(), server.url(u"/p/20"_s));
        QVERIFY(rec.errors.isEmpty());
    }

    void refreshLoopFetchesEachPageOnce()
    {
        RawHttpServer server([](const QByteArray &request, QTcpSocket *socket) {
            // /a points to /b and every other path points to /a, which makes a two-page loop.
            const QByteArray next = requestPath(request) == "/a" ? "/b" : "/a";
            socket->write(answer("Content-Type: text/html\r\n",
                "<head><meta http-equiv=\"refresh\" content=\"1; URL=" + next + "\"></head>"));
            return false;
        });
        QVERIFY(server.start());
        THttpScan scan;
        prepare(scan);
        Recorder rec(&scan);
        QVERIFY(scan.Start(server.url(u"/a"_s)));
        QVERIFY(rec.waitEnd());
        // Exactly these two pages, in this order: the refresh back to /a is not fetched again.
        QCOMPARE(rec.pages, (QStringList { server.url(u"/a"_s), server.url(u"/b"_s) }));
    }

    void stalledServer_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("viaProxy");
        QTest::addColumn<QString>("code");
        // The head promises 5000 bytes, but the body stops after a few.
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5000\r\n\r\n<html>Gr";
        // A complete head puts status 200 in the error line; no head or a cut-off head gives 0.
        QTest::newRow("after the head") << head << false << u"200"_s;
        QTest::newRow("after the head, proxy") << head << true << u"200"_s;
        QTest::newRow("before the head") << QByteArray() << false << u"0"_s;
        QTest::newRow("inside the head") << QByteArray("HTTP/1.1 200 OK\r\nContent-") << false << u"0"_s;
    }
    void stalledServer()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, viaProxy);
        QFETCH(QString, code);
        RawHttpServer server([sent](const QByteArray &, QTcpSocket *socket) {
            socket->write(sent);
            return false;
        });
        QVERIFY(server.start());
        THttpScan scan;
        prepare(scan, viaProxy, server.port());
        scan.setReceiveTimeOut(300);
        Recorder rec(&scan);
        const QString url = siteUrl(server, viaProxy, u"/seite.html"_s);
        QVERIFY(scan.Start(url));
        QVERIFY(rec.waitEnd());
        // A failed download, not a short page: retried, then reported with its last status.
        QCOMPARE(server.requests().size(), 2);
        QVERIFY(rec.pages.isEmpty());
        // The message part is empty, so the expected line ends in a space.
        QCOMPARE(rec.errors, QStringList { url + u' ' + code + u' ' });
    }

    void slowButSteadyServerIsRead()
    {
        // The time-out is the longest silence, not the time of the whole download.
        const QByteArray body
            = "<html><body>" + QByteArray("Grüße aus Köln & München ").repeated(40) + "</body></html>";
        RawHttpServer server([body](const QByteArray &, QTcpSocket *socket) {
            // Sends the head at once, then the body in 100-byte pieces every 50 ms.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\n\r\n");
            auto *timer = new QTimer(socket);
            // Shared, so the copied lambda can advance one count across timer ticks.
            auto sentSoFar = std::make_shared<qsizetype>(0);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, body, sentSoFar, timer] {
                // The body is 1186 bytes (12 + 29 × 40 + 14 in UTF-8), so it arrives as twelve
                // pieces over about 600 ms. A cut at a 100-byte step may split a multi-byte
                // character, and the decoder must join it again.
                const QByteArray piece = body.mid(*sentSoFar, 100);
                socket->write(piece);
                *sentSoFar += piece.size();
                if (*sentSoFar >= body.size())
                    timer->stop();
            });
            timer->start(50);
            return false;
        });
        QVERIFY(server.start());
        THttpScan scan;
        prepare(scan);
        scan.setReceiveTimeOut(3000);
        Recorder rec(&scan);
        QVERIFY(scan.Start(server.url(u"/"_s)));
        QVERIFY(rec.waitEnd());
        QVERIFY(rec.errors.isEmpty());
        // The whole body arrived and was decoded as UTF-8.
        QCOMPARE(rec.bodies.value(server.url(u"/"_s)), QString::fromUtf8(body));
    }

    void receiveTimeOutSetting()
    {
        THttpScan scan;
        QCOMPARE(scan.ReceiveTimeOut(), THttpScan::DefaultReceiveTimeOutMs);
        scan.setReceiveTimeOut(1500);
        // A negative value is ignored and 1500 stays; zero is accepted and stored.
        scan.setReceiveTimeOut(-1);
        QCOMPARE(scan.ReceiveTimeOut(), 1500);
        scan.setReceiveTimeOut(0);
        QCOMPARE(scan.ReceiveTimeOut(), 0);
    }

    void pageFullOfLinks()
    {
        // Every link is reported (to another site, so none is fetched) up to the bound.
        QByteArray page = "<html><body>";
        // 10000 links beyond the bound.
        const int count = int(HtmlScanner::MaxLinksPerPage) + 10000;
        for (int i = 0; i < count; ++i)
            page += "<a href=\"http://fremd.example/s" + QByteArray::number(i) + ".html\">Seite</a>\n";
        page += "</body></html>";
        RawHttpServer server([page](const QByteArray &, QTcpSocket *socket) {
            socket->write(answer("Content-Type: text/html\r\n", page));
            return false;
        });
        QVERIFY(server.start());
        THttpScan scan;
        prepare(scan);
        Recorder rec(&scan);
        QVERIFY(scan.Start(server.url(u"/"_s)));
        QVERIFY(rec.waitEnd(60000));
        QCOMPARE(rec.pages, QStringList { server.url(u"/"_s) });
        QFile results(m_dir.filePath(u"results.txt"_s));
        QVERIFY(results.open(QIODevice::ReadOnly));
        // The file ends in a newline, so split leaves an empty last element, hence size() - 1.
        // Each line keeps a '\r' from its CRLF ending.
        const QList<QByteArray> lines = results.readAll().split('\n');
        QCOMPARE(lines.size() - 1, HtmlScanner::MaxLinksPerPage);
        QCOMPARE(lines.constFirst(), QByteArray("\"htm\";\"http://fremd.example/s0.html\"\r"));
        // Only the start page was requested.
        QCOMPARE(server.requests().size(), 1);
    }

    void compressedBody_data()
    {
        QTest::addColumn<QByteArray>("coding");
        QTest::addColumn<int>("windowBits");
        QTest::addColumn<bool>("viaProxy");
        QTest::newRow("gzip") << QByteArray("gzip") << 15 + 16 << false;
        // The upper-case name checks that coding names are matched without regard to case.
        QTest::newRow("x-gzip") << QByteArray("X-GZIP") << 15 + 16 << false;
        QTest::newRow("deflate with zlib wrapper") << QByteArray("deflate") << 15 << false;
        QTest::newRow("raw deflate") << QByteArray("deflate") << -15 << false;
        QTest::newRow("gzip, proxy") << QByteArray("gzip") << 15 + 16 << true;
        QTest::newRow("raw deflate, proxy") << QByteArray("deflate") << -15 << true;
    }
    void compressedBody()
    {
        QFETCH(QByteArray, coding);
        QFETCH(int, windowBits);
        QFETCH(bool, viaProxy);
        const QByteArray page = "<html><head><title>Bäckerei Müller & Söhne</title></head><body>"
                                "<a href=\"/weiter.html\">Weiter</a> Brötchen für 1,50 € – 100 % Roggen #frisch"
                                "</body></html>";
        const QByteArray packed = compressed(page, windowBits);
        QVERIFY(!packed.isEmpty());
        // Only the start page is compressed; the linked page is plain, so following the link does
        // not depend on decoding.
        RawHttpServer server([packed, coding](const QByteArray &request, QTcpSocket *socket) {
            if (requestPath(request) == "/weiter.html")
                socket->write(answer("Content-Type: text/html\r\n", "<html>weiter</html>"));
            else
                socket->write(
                    answer("Content-Type: text/html; charset=utf-8\r\nContent-Encoding: " + coding + "\r\n", packed));
            return false;
        });
        QVERIFY(server.start());
        THttpScan scan;
        prepare(scan, viaProxy, server.port());
        Recorder rec(&scan);
        const QString start = siteUrl(server, viaProxy, u"/"_s);
        QVERIFY(scan.Start(start));
        QVERIFY(rec.waitEnd());
        QVERIFY(rec.errors.isEmpty());
        // After inflating and UTF-8 decoding, the body must equal the original text, including
        // every non-ASCII character.
        QCOMPARE(rec.bodies.value(start), QString::fromUtf8(page));
        // Its links are found and followed.
        QVERIFY(rec.pages.contains(siteUrl(server, viaProxy, u"/weiter.html"_s)));
    }

    void compressedBodyRefused_data()
    {
        QTest::addColumn<QByteArray>("coding");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("requests");
        // A coding we cannot undo comes back the same every time: one error, no retry.
        QTest::newRow("brotli") << QByteArray("br") << QByteArray("\x1b\x03\x00\xf8\xa5", 5) << 1;
        // The header lists gzip twice and the body is packed twice to match; the list as a whole
        // is refused.
        QTest::newRow("two codings") << QByteArray("gzip, gzip") << compressed(compressed("<html>x</html>", 31), 31)
                                     << 1;
        // Broken data may be a broken transfer: retried like one.
        const QByteArray broken = QByteArray("\x1f\x8b\x08\x00", 4) + "kaputt und nicht gepackt";
        QTest::newRow("broken gzip") << QByteArray("gzip") << broken << 2;
        // Only the first ten bytes of a valid gzip stream, so the stream ends early.
        QTest::newRow("gzip head only") << QByteArray("gzip") << compressed("<html>x</html>", 31).left(10) << 2;
    }
    void compressedBodyRefused()
    {
        QFETCH(QByteArray, coding);
        QFETCH(QByteArray, body);
        QFETCH(int, requests);
        RawHttpServer server([coding, body](const QByteArray &, QTcpSocket *socket) {
            socket->write(answer("Content-Type: text/html\r\nContent-Encoding: " + coding + "\r\n", body));
            return false;
        });
        QVERIFY(server.start());
        THttpScan scan;
        prepare(scan);
        Recorder rec(&scan);
        QVERIFY(scan.Start(server.url(u"/"_s)));
        QVERIFY(rec.waitEnd());
        QCOMPARE(server.requests().size(), requests);
        QVERIFY(rec.pages.isEmpty());
        // One error with status 200 and an empty message, whether or not a retry happened.
        QCOMPARE(rec.errors, QStringList { server.url(u"/"_s) + u" 200 "_s });
    }

    void compressedBombIsCapped()
    {
        // 40 MiB of page in about 40 KiB: only the body cap's worth is ever decoded.
        const QByteArray page = "<html><body>" + QByteArray(40 * 1024 * 1024, 'a');
        // 31 asks zlib for gzip; one long run of a single byte packs very small, which the next
        // line checks.
        const QByteArray packed = compressed(page, 31);
        QVERIFY(packed.size() < 1024 * 1024);
        RawHttpServer server([packed](const QByteArray &, QTcpSocket *socket) {
            socket->write(answer("Content-Type: text/html\r\nContent-Encoding: gzip\r\n", packed));
            return false;
        });
        QVERIFY(server.start());
        THttpScan scan;
        prepare(scan);
        Recorder rec(&scan);
        QVERIFY(scan.Start(server.url(u"/"_s)));
        QVERIFY(rec.waitEnd(60000));
        QVERIFY(rec.errors.isEmpty());
        // Decoding stops at exactly MaxBodyBytes characters, and the page still counts as received
        // with no error.
        QCOMPARE(rec.bodies.value(server.url(u"/"_s)).size(), qsizetype(THttpDwnld::MaxBodyBytes));
    }

    void inflaterTakesAnyPieces_data()
    {
        QTest::addColumn<int>("windowBits");
        QTest::addColumn<int>("coding");
        QTest::newRow("gzip") << 31 << int(TContentCoding::Gzip);
        QTest::newRow("deflate, zlib") << 15 << int(TContentCoding::Deflate);
        QTest::newRow("deflate, raw") << -15 << int(TContentCoding::Deflate);
    }
    void inflaterTakesAnyPieces()
    {
        QFETCH(int, windowBits);
        QFETCH(int, coding);
        QByteArray text;
        // 3000 varied lines, so the packed stream is long enough to span many pieces.
        for (int i = 0; i < 3000; ++i)
            text += "Zeile " + QByteArray::number(i) + ": Grüße, Straße & Co. #" + QByteArray::number(i * 7919) + "\n";
        const QByteArray packed = compressed(text, windowBits);
        // Steps of 1 and 2 bytes split the stream at every possible point, 777 splits it at odd
        // places, and the last step feeds it all at once.
        for (const qsizetype step : { qsizetype(1), qsizetype(2), qsizetype(777), packed.size() }) {
            // A fresh inflater for each step size, each fed one whole stream.
            TBodyInflater inflater { TContentCoding(coding) };
            QByteArray out;
            for (qsizetype at = 0; at < packed.size(); at += step)
                QVERIFY(
                    inflater.feed(QByteArrayView(packed).sliced(at, qMin(step, packed.size() - at)), &out, 1 << 30));
            QCOMPARE(out, text);
        }
        // Never more than asked for.
        TBodyInflater capped { TContentCoding(coding) };
        QByteArray out;
        // The third argument caps the output: with 1000 the result is exactly the first 1000
        // bytes, and feed still reports success.
        QVERIFY(capped.feed(packed, &out, 1000));
        QCOMPARE(out, text.left(1000));
    }

    void contentCodings_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("coding");
        QTest::newRow("none") << QByteArray() << int(TContentCoding::Identity);
        // Case and surrounding spaces are ignored.
        QTest::newRow("identity") << QByteArray(" Identity ") << int(TContentCoding::Identity);
        QTest::newRow("gzip") << QByteArray("gzip") << int(TContentCoding::Gzip);
        QTest::newRow("x-gzip") << QByteArray("x-gzip") << int(TContentCoding::Gzip);
        QTest::newRow("deflate") << QByteArray("Deflate") << int(TContentCoding::Deflate);
        QTest::newRow("br") << QByteArray("br") << int(TContentCoding::Unsupported);
        // A list of codings maps to Unsupported even when gzip comes first.
        QTest::newRow("list") << QByteArray("gzip, br") << int(TContentCoding::Unsupported);
    }
    void contentCodings()
    {
        QFETCH(QByteArray, header);
        QFETCH(int, coding);
        QCOMPARE(int(contentCodingOf(header)), coding);
    }
};

// Builds main without a GUI application; the tests only need sockets, timers and the event loop.
QTEST_GUILESS_MAIN(TstHostileServers)
#include "tst_hostileservers.moc"

#include "core/spider/plainhttp.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Outcome = THttpResponseReader::Outcome;

/// What reading one response came to, in a form two readings can be compared by.
struct Reading
{
    Outcome outcome = Outcome::NeedMore;
    int status = 0;
    QByteArray headers;
    QByteArray body;
    bool keepAlive = false;
    bool operator==(const Reading &) const = default;
};

char *toString(const Reading &r)
{
    return qstrdup(QByteArray("outcome " + QByteArray::number(int(r.outcome)) + ", status "
        + QByteArray::number(r.status) + ", keep-alive " + QByteArray::number(r.keepAlive) + ", headers [" + r.headers
        + "], body of " + QByteArray::number(r.body.size()) + " bytes")
                       .constData());
}

/// Feeds the pieces in order, as a socket would hand them over, and closes the connection
/// when the reader still waits after the last one.
Reading read(const QList<QByteArrayView> &pieces)
{
    Reading r;
    THttpResponseReader reader;
    reader.onHeaders = [&r](int status, const THttpResponseReader::Headers &headers) {
        r.status = status;
        for (const auto &header : headers)
            r.headers += header.first + '=' + header.second + ';';
    };
    reader.onData = [&r](const QByteArray &data) { r.body += data; };
    reader.start();
    qsizetype next = 0;
    while (next < pieces.size()) {
        r.outcome = reader.feed(pieces.at(next++).toByteArray());
        if (r.outcome != Outcome::NeedMore)
            break;
    }
    if (r.outcome == Outcome::NeedMore)
        r.outcome = reader.closed();
    r.keepAlive = r.outcome == Outcome::Complete && reader.keepAlive();
    // Bytes that come after the answer spoil the connection for the next request, as the
    // client sees them arrive on its idle connection.
    for (; next < pieces.size(); ++next) {
        if (!pieces.at(next).isEmpty())
            r.keepAlive = false;
    }
    return r;
}

QByteArray chunked(const QByteArray &chunks)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks;
}

} // namespace

class TstResponseReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameOutcomeHoweverSplit_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QByteArray>("body");
        const QByteArray page = "<html><body>Grüße aus Köln & München – 100 % #frisch</body></html>";
        QTest::newRow("length") << "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(page.size())
                + "\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + page
                                << int(Outcome::Complete) << page;
        QTest::newRow("chunked with extension and trailer")
            << chunked("5;name=wert\r\n<html\r\n1A\r\n><body>Straße & Söhne</b\r\n"
                       "0\r\nX-Nachspann: ja\r\n\r\n")
            << int(Outcome::Complete) << QByteArray("<html><body>Straße & Söhne</b");
        QTest::newRow("chunk lines ended by LF only")
            << chunked("3\nabc\n0\n\n") << int(Outcome::Complete) << QByteArray("abc");
        QTest::newRow("up to the close") << "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + page
                                         << int(Outcome::Complete) << page;
        QTest::newRow("interim answer first")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nfehlt")
            << int(Outcome::Complete) << QByteArray("fehlt");
        QTest::newRow("bytes beyond the answer") << QByteArray("HTTP/1.1 204 No Content\r\n\r\nHTTP/1.1 200 OK\r\n")
                                                 << int(Outcome::Complete) << QByteArray();
        QTest::newRow("data after a chunk")
            << chunked("1\r\nXY\r\n0\r\n\r\n") << int(Outcome::Failed) << QByteArray("X");
        QTest::newRow("chunk size not hex") << chunked("1g\r\nX\r\n0\r\n\r\n") << int(Outcome::Failed) << QByteArray();
        QTest::newRow("chunk-size line of 70,000 bytes")
            << chunked(QByteArray(69999, '0') + "1\r\nX\r\n0\r\n\r\n") << int(Outcome::Failed) << QByteArray();
        QTest::newRow("chunk extension of 70,000 bytes")
            << chunked("1;" + QByteArray(70000, 'e') + "\r\nX\r\n0\r\n\r\n") << int(Outcome::Failed) << QByteArray();
        QTest::newRow("header line of 70,000 bytes")
            << "HTTP/1.1 200 OK\r\nX-Lang: " + QByteArray(70000, 'a') + "\r\nContent-Length: 0\r\n\r\n"
            << int(Outcome::Failed) << QByteArray();
        QByteArray manyLines = "HTTP/1.1 200 OK\r\n";
        for (int i = 0; i < THttpResponseReader::MaxHeadLines; ++i)
            manyLines += "a: b\r\n";
        QTest::newRow("too many header lines") << manyLines + "Content-Length: 0\r\n\r\n"
                                               << int(Outcome::Failed) << QByteArray();
        QTest::newRow("trailer without end")
            << chunked("0\r\n" + QByteArray("X-Nachspann: aaaaaaaaaaaaaaaaaaaaaaaa\r\n").repeated(3000))
            << int(Outcome::Failed) << QByteArray();
        QTest::newRow("no HTTP") << QByteArray("<html>kein Kopf</html>\r\n") << int(Outcome::Failed) << QByteArray();
        QTest::newRow("cut in the body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc")
                                         << int(Outcome::Failed) << QByteArray("abc");
    }
    void sameOutcomeHoweverSplit()
    {
        QFETCH(QByteArray, response);
        QFETCH(int, outcome);
        QFETCH(QByteArray, body);
        const QByteArrayView all(response);
        const Reading whole = read({ all });
        QCOMPARE(int(whole.outcome), outcome);
        QCOMPARE(whole.body, body);

        // Every split into two pieces where that is cheap, else random ones; then random
        // splits into many pieces, and one byte at a time.
        QRandomGenerator random(20261213);
        const bool everyBoundary = response.size() <= 4096;
        const qsizetype twoPieceRuns = everyBoundary ? response.size() : 300;
        for (qsizetype run = 1; run < twoPieceRuns; ++run) {
            const qsizetype at = everyBoundary ? run : 1 + qsizetype(random.bounded(int(response.size() - 1)));
            QCOMPARE(read({ all.first(at), all.sliced(at) }), whole);
        }
        for (int run = 0; run < 200; ++run) {
            QList<QByteArrayView> pieces;
            for (qsizetype at = 0; at < all.size();) {
                const qsizetype size = qMin(all.size() - at, qsizetype(1 + random.bounded(run % 2 ? 8 : 3000)));
                pieces << all.sliced(at, size);
                at += size;
            }
            QCOMPARE(read(pieces), whole);
        }
        QList<QByteArrayView> bytes;
        for (qsizetype at = 0; at < all.size(); ++at)
            bytes << all.sliced(at, 1);
        QCOMPARE(read(bytes), whole);
    }

    void endlessBytesAfterAChunkEndAtOnce()
    {
        // "1\r\nX" and then bytes without end and without a line break: refused at the first
        // byte that is not the chunk's line end, nothing kept.
        THttpResponseReader reader;
        QByteArray kept;
        reader.onData = [&kept](const QByteArray &data) { kept += data; };
        reader.start();
        QCOMPARE(reader.feed(chunked("1\r\nX")), Outcome::NeedMore);
        const QByteArray piece(64 * 1024, 'Y');
        Outcome outcome = Outcome::NeedMore;
        int pieces = 0;
        while (outcome == Outcome::NeedMore && pieces < 1024) {
            outcome = reader.feed(piece);
            ++pieces;
        }
        QCOMPARE(outcome, Outcome::Failed);
        QCOMPARE(pieces, 1);
        QCOMPARE(kept, QByteArray("X"));
    }

    void endlessLinesAreRefusedWithinTheirBound_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<qsizetype>("bound");
        QTest::newRow("status line") << QByteArray("HTTP/1.1 200 ") << THttpResponseReader::MaxHeadBytes;
        QTest::newRow("header line") << QByteArray("HTTP/1.1 200 OK\r\nX-Lang: ") << THttpResponseReader::MaxHeadBytes;
        QTest::newRow("chunk-size line") << chunked("000") << THttpResponseReader::MaxChunkLineBytes;
        QTest::newRow("trailer line") << chunked("0\r\nX-Nachspann: ") << THttpResponseReader::MaxHeadBytes;
    }
    void endlessLinesAreRefusedWithinTheirBound()
    {
        QFETCH(QByteArray, start);
        QFETCH(qsizetype, bound);
        THttpResponseReader reader;
        reader.start();
        QCOMPARE(reader.feed(start), Outcome::NeedMore);
        qsizetype fed = start.size();
        Outcome outcome = Outcome::NeedMore;
        while (outcome == Outcome::NeedMore && fed < 4 * THttpResponseReader::MaxHeadBytes) {
            outcome = reader.feed(QByteArray(100, '0'));
            fed += 100;
        }
        QCOMPARE(outcome, Outcome::Failed);
        QVERIFY2(fed <= start.size() + bound + 100, QByteArray::number(fed).constData());
    }
};

QTEST_GUILESS_MAIN(TstResponseReader)
#include "tst_responsereader.moc"

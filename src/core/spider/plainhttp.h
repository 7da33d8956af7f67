#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

/// Reads one HTTP/1.1 response from the bytes as they arrive: status line, headers (and any
/// interim 1xx heads), then the body with a length, chunked or up to the end of the
/// connection. No socket: the owner feeds it.
///
/// A server is not trusted to end what it sends. Every state is bounded: the head (status
/// lines and header lines, interim heads included) by MaxHeadLines lines and MaxHeadBytes
/// bytes, every chunk-size line by MaxChunkLineBytes, the trailer by a head's room of its
/// own, and the line end after a chunk's data must follow at once; body bytes are handed on
/// as they come and never kept. Whether a response is read, refused or still awaited does
/// not depend on how its bytes are split into pieces.
class THttpResponseReader final
{
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    /// Limits of a response head, counted together over interim heads and the final one.
    /// Common clients draw their lines at 100 to 300 header lines and 64 to 256 KiB.
    static constexpr int MaxHeadLines = 256;
    static constexpr qsizetype MaxHeadBytes = 64 * 1024;
    /// One chunk-size line with its extensions and line end; servers send a few bytes.
    static constexpr qsizetype MaxChunkLineBytes = 4096;

    enum class Outcome {
        NeedMore, ///< the response goes on
        Complete, ///< the response ended; bytes after it were not read
        Failed, ///< the bytes are no HTTP response or broke a bound
        Stopped, ///< stop() was called from a callback
    };

    /// Status line and headers of the final (non-1xx) head are in.
    std::function<void(int status, const Headers &headers)> onHeaders;
    /// A piece of the body, as it came.
    std::function<void(const QByteArray &data)> onData;

    /// Gets ready for the next response.
    void start();
    /// Abandons the response; a feed() under way returns Stopped and drops what is left.
    void stop();
    bool isReading() const { return m_state != State::Idle; }

    Outcome feed(const QByteArray &bytes);
    /// The peer closed the connection: the end of a body that runs up to the close,
    /// otherwise a broken response.
    Outcome closed();

    int status() const { return m_status; }
    /// The connection may carry the next request: HTTP/1.1 (or "Connection: keep-alive"),
    /// a framed body, and nothing sent beyond the response.
    bool keepAlive() const { return m_keepAlive; }

    static QByteArray headerValue(const Headers &headers, const QByteArray &lowerName);

private:
    enum class State { Idle, Status, HeaderLines, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, UntilClose };

    Outcome parse();
    Outcome finish(Outcome outcome);
    bool readLine(QByteArray *line);
    bool readHeadLine(QByteArray *line);
    bool headTooBig() const { return m_headLines > MaxHeadLines || m_headBytes > MaxHeadBytes; }

    State m_state = State::Idle;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    Headers m_headers;
    int m_status = 0;
    qint64 m_remaining = 0;
    bool m_keepAlive = false;
    int m_headLines = 0;
    qsizetype m_headBytes = 0;
};

/// A minimal HTTP/1.1 GET client over one kept-alive TCP connection, for the crawler's
/// plain http:// downloads without a proxy. QNetworkAccessManager in Qt 6.4 reads every
/// response header byte with its own system call, which costs the crawler about half
/// its time on a fast site; this client reads in blocks. No content coding is asked for.
/// The response is read by THttpResponseReader with its bounds; a silence longer than the
/// receive time-out ends the exchange as failed.
class TPlainHttp final : public QObject
{
    Q_OBJECT

public:
    using Headers = THttpResponseReader::Headers;

    struct Callbacks
    {
        /// Status line and headers are in.
        std::function<void(int status, const Headers &headers)> headers;
        /// A piece of the body.
        std::function<void(const QByteArray &data)> data;
        /// The exchange ended; false when the connection failed before a complete answer.
        std::function<void(bool complete)> finished;
    };

    explicit TPlainHttp(QObject *parent = nullptr);
    ~TPlainHttp() override;

    /// Sends \a request (the complete request head) to host:port, reusing the open
    /// connection when it leads there.
    void get(const QString &host, quint16 port, const QByteArray &request, Callbacks callbacks);
    /// Ends the exchange without any further callback; the connection is dropped.
    void abort();
    bool isBusy() const { return m_busy; }
    /// The longest silence, in milliseconds, while connecting, waiting for the answer or
    /// reading it; 0 means none. Applies from the next get().
    void setReceiveTimeout(int ms) { m_receiveTimeoutMs = ms; }

    static QByteArray headerValue(const Headers &headers, const QByteArray &lowerName)
    {
        return THttpResponseReader::headerValue(headers, lowerName);
    }

private:
    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onError();
    void handle(THttpResponseReader::Outcome outcome);
    void complete();
    void fail();
    void onSilence();

    QTcpSocket m_socket;
    QString m_host;
    quint16 m_port = 0;
    QByteArray m_request;
    Callbacks m_callbacks;
    THttpResponseReader m_reader;
    bool m_busy = false;
    bool m_keepAlive = false;
    bool m_reused = false;
    bool m_gotBytes = false;
    bool m_sent = false;
    int m_receiveTimeoutMs = 0;
    QTimer m_silenceTimer;
    QElapsedTimer m_sinceActivity;
};

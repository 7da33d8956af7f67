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

/// A minimal HTTP/1.1 GET client over one kept-alive TCP connection, for the crawler's
/// plain http:// downloads without a proxy. QNetworkAccessManager in Qt 6.4 reads every
/// response header byte with its own system call, which costs the crawler about half
/// its time on a fast site; this client reads in blocks. Bodies may come with a length,
/// chunked or up to the end of the connection; no content coding is asked for.
///
/// A server is not trusted to end what it sends: a response head (status line, headers
/// and any interim 1xx heads) beyond MaxHeadLines lines or MaxHeadBytes bytes, the same
/// for trailers, and a silence longer than the receive time-out all end the exchange as
/// failed.
class TPlainHttp final : public QObject
{
    Q_OBJECT

public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    /// Limits of a response head, counted together over interim heads and the final one.
    /// Common clients draw their lines at 100 to 300 header lines and 64 to 256 KiB.
    static constexpr int MaxHeadLines = 256;
    static constexpr qsizetype MaxHeadBytes = 64 * 1024;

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
    bool isBusy() const { return m_state != State::Idle; }
    /// The longest silence, in milliseconds, while connecting, waiting for the answer or
    /// reading it; 0 means none. Applies from the next get().
    void setReceiveTimeout(int ms) { m_receiveTimeoutMs = ms; }

    static QByteArray headerValue(const Headers &headers, const QByteArray &lowerName);

private:
    enum class State { Idle, Status, HeaderLines, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, UntilClose };

    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onError();
    void parse();
    void complete();
    void fail();
    bool readLine(QByteArray *line);
    bool readHeadLine(QByteArray *line);
    void onSilence();

    QTcpSocket m_socket;
    QString m_host;
    quint16 m_port = 0;
    QByteArray m_request;
    Callbacks m_callbacks;
    State m_state = State::Idle;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    Headers m_headers;
    int m_status = 0;
    qint64 m_remaining = 0;
    bool m_keepAlive = false;
    bool m_reused = false;
    bool m_gotBytes = false;
    bool m_sent = false;
    int m_headLines = 0;
    qsizetype m_headBytes = 0;
    int m_receiveTimeoutMs = 0;
    QTimer m_silenceTimer;
    QElapsedTimer m_sinceActivity;
};

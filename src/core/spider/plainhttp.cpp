#include "core/spider/plainhttp.h"

TPlainHttp::TPlainHttp(QObject *parent)
    : QObject(parent)
{
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(&m_socket, &QTcpSocket::connected, this, &TPlainHttp::onConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &TPlainHttp::onReadyRead);
    connect(&m_socket, &QTcpSocket::disconnected, this, &TPlainHttp::onDisconnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &TPlainHttp::onError);
    m_silenceTimer.setSingleShot(true);
    connect(&m_silenceTimer, &QTimer::timeout, this, &TPlainHttp::onSilence);
}

TPlainHttp::~TPlainHttp()
{
    m_state = State::Idle;
    m_socket.disconnect(this);
    m_socket.abort();
}

QByteArray TPlainHttp::headerValue(const Headers &headers, const QByteArray &lowerName)
{
    for (const auto &header : headers) {
        if (header.first.compare(lowerName, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

void TPlainHttp::get(const QString &host, quint16 port, const QByteArray &request, Callbacks callbacks)
{
    m_callbacks = std::move(callbacks);
    m_request = request;
    m_state = State::Status;
    m_buffer.clear();
    m_pos = 0;
    m_headers.clear();
    m_status = 0;
    m_remaining = 0;
    m_gotBytes = false;
    m_sent = false;
    m_headLines = 0;
    m_headBytes = 0;
    if (m_receiveTimeoutMs > 0) {
        m_sinceActivity.start();
        m_silenceTimer.start(m_receiveTimeoutMs);
    } else {
        m_silenceTimer.stop();
    }
    const bool reusable
        = m_keepAlive && m_socket.state() == QAbstractSocket::ConnectedState && host == m_host && port == m_port;
    m_host = host;
    m_port = port;
    if (reusable) {
        m_reused = true;
        m_sent = true;
        m_socket.write(m_request);
        return;
    }
    m_reused = false;
    m_keepAlive = false;
    m_socket.abort();
    m_socket.connectToHost(host, port);
}

void TPlainHttp::abort()
{
    m_state = State::Idle;
    m_silenceTimer.stop();
    m_callbacks = {};
    m_keepAlive = false;
    m_socket.abort();
}

void TPlainHttp::onConnected()
{
    if (m_state == State::Idle || m_sent)
        return;
    m_sent = true;
    m_socket.write(m_request);
}

void TPlainHttp::onReadyRead()
{
    if (m_state == State::Idle) {
        // Nothing is expected on an idle connection; whatever comes spoils it for reuse.
        m_socket.readAll();
        m_keepAlive = false;
        return;
    }
    m_buffer.append(m_socket.readAll());
    m_gotBytes = true;
    // Only noted here; the timer looks at it when it fires, so a busy transfer costs no
    // timer restarts.
    if (m_receiveTimeoutMs > 0)
        m_sinceActivity.start();
    parse();
}

void TPlainHttp::onSilence()
{
    if (m_state == State::Idle)
        return;
    const qint64 quiet = m_sinceActivity.elapsed();
    if (quiet < m_receiveTimeoutMs) {
        m_silenceTimer.start(int(m_receiveTimeoutMs - quiet));
        return;
    }
    fail();
}

void TPlainHttp::onDisconnected()
{
    if (m_state == State::Idle)
        return;
    if (m_state == State::UntilClose) {
        complete();
        return;
    }
    if (m_reused && !m_gotBytes) {
        // The server closed the idle connection just as we reused it: one fresh try.
        m_reused = false;
        m_sent = false;
        m_keepAlive = false;
        m_socket.abort();
        m_socket.connectToHost(m_host, m_port);
        return;
    }
    fail();
}

void TPlainHttp::onError()
{
    if (m_socket.error() == QAbstractSocket::RemoteHostClosedError) {
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            onDisconnected();
        return;
    }
    if (m_state == State::Idle)
        return;
    if (m_state == State::UntilClose) {
        complete();
        return;
    }
    if (m_reused && !m_gotBytes) {
        onDisconnected();
        return;
    }
    fail();
}

bool TPlainHttp::readLine(QByteArray *line)
{
    const qsizetype end = m_buffer.indexOf('\n', m_pos);
    if (end < 0)
        return false;
    qsizetype len = end - m_pos;
    if (len > 0 && m_buffer.at(end - 1) == '\r')
        --len;
    *line = m_buffer.mid(m_pos, len);
    m_pos = end + 1;
    return true;
}

bool TPlainHttp::readHeadLine(QByteArray *line)
{
    const qsizetype before = m_pos;
    if (!readLine(line))
        return false;
    ++m_headLines;
    m_headBytes += m_pos - before;
    return true;
}

void TPlainHttp::parse()
{
    QByteArray line;
    while (m_state != State::Idle) {
        switch (m_state) {
        case State::Idle:
            return;
        case State::Status:
            if (!readHeadLine(&line))
                goto needMore;
            if (m_headLines > MaxHeadLines || m_headBytes > MaxHeadBytes) {
                fail();
                return;
            }
            if (line.isEmpty())
                continue;
            {
                if (!line.startsWith("HTTP/")) {
                    fail();
                    return;
                }
                const QList<QByteArray> parts = line.split(' ');
                bool ok = false;
                m_status = parts.size() >= 2 ? parts.at(1).toInt(&ok) : 0;
                if (!ok) {
                    fail();
                    return;
                }
                m_keepAlive = line.startsWith("HTTP/1.1");
                m_headers.clear();
                m_state = State::HeaderLines;
            }
            continue;
        case State::HeaderLines: {
            if (!readHeadLine(&line))
                goto needMore;
            if (m_headLines > MaxHeadLines || m_headBytes > MaxHeadBytes) {
                fail();
                return;
            }
            if (!line.isEmpty()) {
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    m_headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
                continue;
            }
            if (m_status >= 100 && m_status < 200) {
                m_state = State::Status;
                continue;
            }
            const QByteArray connection = headerValue(m_headers, "connection").toLower();
            if (connection.contains("close"))
                m_keepAlive = false;
            else if (connection.contains("keep-alive"))
                m_keepAlive = true;
            const QByteArray encoding = headerValue(m_headers, "transfer-encoding").toLower();
            const QByteArray length = headerValue(m_headers, "content-length");
            bool lengthOk = false;
            const qint64 contentLength = length.trimmed().toLongLong(&lengthOk);
            if (encoding.contains("chunked")) {
                m_state = State::ChunkSize;
            } else if (lengthOk && contentLength >= 0) {
                m_remaining = contentLength;
                m_state = State::Body;
            } else if (m_status == 204 || m_status == 304) {
                m_remaining = 0;
                m_state = State::Body;
            } else {
                m_keepAlive = false;
                m_state = State::UntilClose;
            }
            // Chunk-size lines and trailers get a room of their own.
            m_headLines = 0;
            m_headBytes = 0;
            if (m_callbacks.headers)
                m_callbacks.headers(m_status, m_headers);
            continue;
        }
        case State::Body:
        case State::ChunkData: {
            const qsizetype available = m_buffer.size() - m_pos;
            const qsizetype take = qsizetype(qMin<qint64>(m_remaining, available));
            if (take > 0) {
                const QByteArray chunk = m_buffer.mid(m_pos, take);
                m_pos += take;
                m_remaining -= take;
                if (m_callbacks.data)
                    m_callbacks.data(chunk);
                if (m_state == State::Idle)
                    return;
            }
            if (m_remaining > 0)
                goto needMore;
            if (m_state == State::Body) {
                complete();
                return;
            }
            m_state = State::ChunkEnd;
            continue;
        }
        case State::ChunkEnd:
            if (!readLine(&line))
                goto needMore;
            m_state = State::ChunkSize;
            continue;
        case State::ChunkSize: {
            if (!readLine(&line))
                goto needMore;
            const qsizetype semicolon = line.indexOf(';');
            if (semicolon >= 0)
                line.truncate(semicolon);
            bool ok = false;
            const qint64 size = line.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                fail();
                return;
            }
            if (size == 0) {
                m_state = State::Trailer;
            } else {
                m_remaining = size;
                m_state = State::ChunkData;
            }
            continue;
        }
        case State::Trailer:
            if (!readHeadLine(&line))
                goto needMore;
            if (m_headLines > MaxHeadLines || m_headBytes > MaxHeadBytes) {
                fail();
                return;
            }
            if (line.isEmpty()) {
                complete();
                return;
            }
            continue;
        case State::UntilClose: {
            if (m_pos < m_buffer.size()) {
                const QByteArray chunk = m_buffer.mid(m_pos);
                m_pos = m_buffer.size();
                if (m_callbacks.data)
                    m_callbacks.data(chunk);
            }
            goto needMore;
        }
        }
    }
    return;

needMore:
    if (m_pos >= m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    } else if (m_pos > 65536) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    // A line that never ends counts against the head it belongs to; a chunk-size line
    // has the same room.
    if ((m_state == State::Status || m_state == State::HeaderLines || m_state == State::ChunkSize
            || m_state == State::Trailer)
        && m_headBytes + (m_buffer.size() - m_pos) > MaxHeadBytes)
        fail();
}

void TPlainHttp::complete()
{
    m_state = State::Idle;
    m_silenceTimer.stop();
    m_buffer.clear();
    m_pos = 0;
    if (!m_keepAlive)
        m_socket.abort();
    auto finished = std::move(m_callbacks.finished);
    m_callbacks = {};
    if (finished)
        finished(true);
}

void TPlainHttp::fail()
{
    m_state = State::Idle;
    m_silenceTimer.stop();
    m_keepAlive = false;
    m_socket.abort();
    auto finished = std::move(m_callbacks.finished);
    m_callbacks = {};
    if (finished)
        finished(false);
}

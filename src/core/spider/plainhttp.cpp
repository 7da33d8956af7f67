#include "core/spider/plainhttp.h"

// ---- THttpResponseReader ----

QByteArray THttpResponseReader::headerValue(const Headers &headers, const QByteArray &lowerName)
{
    for (const auto &header : headers) {
        if (header.first.compare(lowerName, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

void THttpResponseReader::start()
{
    m_state = State::Status;
    m_buffer.clear();
    m_pos = 0;
    m_headers.clear();
    m_status = 0;
    m_remaining = 0;
    m_keepAlive = false;
    m_headLines = 0;
    m_headBytes = 0;
}

void THttpResponseReader::stop()
{
    m_state = State::Idle;
    m_buffer.clear();
    m_pos = 0;
    m_keepAlive = false;
}

THttpResponseReader::Outcome THttpResponseReader::feed(const QByteArray &bytes)
{
    if (m_state == State::Idle)
        return Outcome::Stopped;
    if (m_buffer.isEmpty())
        m_buffer = bytes;
    else
        m_buffer.append(bytes);
    return parse();
}

THttpResponseReader::Outcome THttpResponseReader::closed()
{
    if (m_state == State::Idle)
        return Outcome::Stopped;
    m_keepAlive = false;
    return finish(m_state == State::UntilClose ? Outcome::Complete : Outcome::Failed);
}

THttpResponseReader::Outcome THttpResponseReader::finish(Outcome outcome)
{
    // Bytes beyond the response would be read as the start of the next one.
    if (outcome != Outcome::Complete || m_pos < m_buffer.size())
        m_keepAlive = false;
    m_state = State::Idle;
    m_buffer.clear();
    m_pos = 0;
    return outcome;
}

bool THttpResponseReader::readLine(QByteArray *line)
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

bool THttpResponseReader::readHeadLine(QByteArray *line)
{
    const qsizetype before = m_pos;
    if (!readLine(line))
        return false;
    ++m_headLines;
    m_headBytes += m_pos - before;
    return true;
}

THttpResponseReader::Outcome THttpResponseReader::parse()
{
    QByteArray line;
    for (;;) {
        switch (m_state) {
        case State::Idle:
            return Outcome::Stopped;
        case State::Status: {
            if (!readHeadLine(&line))
                goto needMore;
            if (headTooBig())
                return finish(Outcome::Failed);
            if (line.isEmpty())
                continue;
            if (!line.startsWith("HTTP/"))
                return finish(Outcome::Failed);
            const QList<QByteArray> parts = line.split(' ');
            bool ok = false;
            m_status = parts.size() >= 2 ? parts.at(1).toInt(&ok) : 0;
            if (!ok || m_status < 100 || m_status > 999)
                return finish(Outcome::Failed);
            m_keepAlive = line.startsWith("HTTP/1.1");
            m_headers.clear();
            m_state = State::HeaderLines;
            continue;
        }
        case State::HeaderLines: {
            if (!readHeadLine(&line))
                goto needMore;
            if (headTooBig())
                return finish(Outcome::Failed);
            if (!line.isEmpty()) {
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    m_headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
                continue;
            }
            if (m_status < 200) {
                m_state = State::Status;
                continue;
            }
            const QByteArray connection = headerValue(m_headers, "connection").toLower();
            if (connection.contains("close"))
                m_keepAlive = false;
            else if (connection.contains("keep-alive"))
                m_keepAlive = true;
            const QByteArray encoding = headerValue(m_headers, "transfer-encoding").toLower();
            bool lengthOk = false;
            const qint64 contentLength = headerValue(m_headers, "content-length").trimmed().toLongLong(&lengthOk);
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
            if (onHeaders)
                onHeaders(m_status, m_headers);
            continue;
        }
        case State::Body:
        case State::ChunkData: {
            const qsizetype available = m_buffer.size() - m_pos;
            const qsizetype take = qsizetype(qMin<qint64>(m_remaining, available));
            if (take > 0) {
                const QByteArray chunk = (m_pos == 0 && take == m_buffer.size()) ? m_buffer : m_buffer.mid(m_pos, take);
                m_pos += take;
                m_remaining -= take;
                if (onData)
                    onData(chunk);
                if (m_state == State::Idle)
                    return Outcome::Stopped;
            }
            if (m_remaining > 0)
                goto needMore;
            if (m_state == State::Body)
                return finish(Outcome::Complete);
            m_state = State::ChunkEnd;
            continue;
        }
        case State::ChunkEnd: {
            // The chunk's data ends with its line end and nothing else; a server that sends
            // more has lied about the chunk's size.
            const qsizetype available = m_buffer.size() - m_pos;
            if (available == 0)
                goto needMore;
            const char first = m_buffer.at(m_pos);
            if (first == '\n') {
                m_pos += 1;
            } else if (first != '\r') {
                return finish(Outcome::Failed);
            } else if (available < 2) {
                goto needMore;
            } else if (m_buffer.at(m_pos + 1) != '\n') {
                return finish(Outcome::Failed);
            } else {
                m_pos += 2;
            }
            m_state = State::ChunkSize;
            continue;
        }
        case State::ChunkSize: {
            const qsizetype before = m_pos;
            if (!readLine(&line))
                goto needMore;
            if (m_pos - before > MaxChunkLineBytes)
                return finish(Outcome::Failed);
            const qsizetype semicolon = line.indexOf(';');
            if (semicolon >= 0)
                line.truncate(semicolon);
            line = line.trimmed();
            bool ok = !line.isEmpty();
            for (const char c : std::as_const(line)) {
                if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
                    ok = false;
            }
            const qint64 size = ok && line.size() <= 15 ? line.toLongLong(&ok, 16) : -1;
            if (!ok || size < 0)
                return finish(Outcome::Failed);
            if (size == 0) {
                // The trailer gets a head's room of its own.
                m_headLines = 0;
                m_headBytes = 0;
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
            if (headTooBig())
                return finish(Outcome::Failed);
            if (line.isEmpty())
                return finish(Outcome::Complete);
            continue;
        case State::UntilClose:
            if (m_pos < m_buffer.size()) {
                const QByteArray chunk = m_pos == 0 ? m_buffer : m_buffer.mid(m_pos);
                m_pos = m_buffer.size();
                if (onData)
                    onData(chunk);
                if (m_state == State::Idle)
                    return Outcome::Stopped;
            }
            goto needMore;
        }
    }

needMore:
    if (m_pos >= m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    } else if (m_pos > 0) {
        // Only part of a line waits here, and the bounds below keep it small.
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    // A line still open counts against the room of its kind as far as it goes, so a bound
    // is broken as soon as the bytes break it, however they were split.
    const qsizetype open = m_buffer.size();
    switch (m_state) {
    case State::Status:
    case State::HeaderLines:
    case State::Trailer:
        if (m_headBytes + open > MaxHeadBytes)
            return finish(Outcome::Failed);
        break;
    case State::ChunkSize:
        if (open >= MaxChunkLineBytes)
            return finish(Outcome::Failed);
        break;
    default:
        break;
    }
    return Outcome::NeedMore;
}

// ---- TPlainHttp ----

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
    m_reader.onHeaders = [this](int status, const Headers &headers) {
        if (m_callbacks.headers)
            m_callbacks.headers(status, headers);
    };
    m_reader.onData = [this](const QByteArray &data) {
        if (m_callbacks.data)
            m_callbacks.data(data);
    };
}

TPlainHttp::~TPlainHttp()
{
    m_busy = false;
    m_reader.stop();
    m_socket.disconnect(this);
    m_socket.abort();
}

void TPlainHttp::get(const QString &host, quint16 port, const QByteArray &request, Callbacks callbacks)
{
    m_callbacks = std::move(callbacks);
    m_request = request;
    m_busy = true;
    m_reader.start();
    m_gotBytes = false;
    m_sent = false;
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
    m_busy = false;
    m_reader.stop();
    m_silenceTimer.stop();
    m_callbacks = {};
    m_keepAlive = false;
    m_socket.abort();
}

void TPlainHttp::onConnected()
{
    if (!m_busy || m_sent)
        return;
    m_sent = true;
    m_socket.write(m_request);
}

void TPlainHttp::onReadyRead()
{
    if (!m_busy) {
        // Nothing is expected on an idle connection; whatever comes spoils it for reuse.
        m_socket.readAll();
        m_keepAlive = false;
        return;
    }
    const QByteArray bytes = m_socket.readAll();
    if (bytes.isEmpty())
        return;
    m_gotBytes = true;
    // Only noted here; the timer looks at it when it fires, so a busy transfer costs no
    // timer restarts.
    if (m_receiveTimeoutMs > 0)
        m_sinceActivity.start();
    handle(m_reader.feed(bytes));
}

void TPlainHttp::handle(THttpResponseReader::Outcome outcome)
{
    switch (outcome) {
    case THttpResponseReader::Outcome::NeedMore:
    case THttpResponseReader::Outcome::Stopped:
        return;
    case THttpResponseReader::Outcome::Complete:
        complete();
        return;
    case THttpResponseReader::Outcome::Failed:
        fail();
        return;
    }
}

void TPlainHttp::onSilence()
{
    if (!m_busy)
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
    if (!m_busy)
        return;
    if (m_reused && !m_gotBytes) {
        // The server closed the idle connection just as we reused it: one fresh try.
        m_reused = false;
        m_sent = false;
        m_keepAlive = false;
        m_socket.abort();
        m_socket.connectToHost(m_host, m_port);
        return;
    }
    handle(m_reader.closed());
}

void TPlainHttp::onError()
{
    if (m_socket.error() == QAbstractSocket::RemoteHostClosedError) {
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            onDisconnected();
        return;
    }
    if (!m_busy)
        return;
    if (m_reused && !m_gotBytes) {
        onDisconnected();
        return;
    }
    handle(m_reader.closed());
}

void TPlainHttp::complete()
{
    m_busy = false;
    m_silenceTimer.stop();
    m_keepAlive = m_reader.keepAlive();
    if (!m_keepAlive)
        m_socket.abort();
    auto finished = std::move(m_callbacks.finished);
    m_callbacks = {};
    if (finished)
        finished(true);
}

void TPlainHttp::fail()
{
    m_busy = false;
    m_reader.stop();
    m_silenceTimer.stop();
    m_keepAlive = false;
    m_socket.abort();
    auto finished = std::move(m_callbacks.finished);
    m_callbacks = {};
    if (finished)
        finished(false);
}

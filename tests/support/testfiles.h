#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

/// A loopback port that refuses every connection for as long as the object lives: a TCP
/// socket is bound to it and never listens. The binding keeps the port from anyone else,
/// which a port merely freed after a probe does not (another test may be given it and
/// answer).
class RefusingPort final
{
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;

    quint16 port() const { return m_port; }
    /// "http://127.0.0.1:<port>" + path (path starts with "/").
    QString url(const QString &path = QString()) const;

private:
    int m_socket = -1;
    quint16 m_port = 0;
};

/// Writes the bytes as they stand, creating the folders on the way; a failure fails the
/// running test.
void writeFile(const QString &path, const QByteArray &bytes);

/// Writes the engine template "<folder><engine>.ini" with section "SETTINGS" and the given
/// "Key=Value" lines (Windows-1252, CR LF); a failure fails the running test.
void writeTemplate(const QString &folder, const QString &engine, const QStringList &settings);

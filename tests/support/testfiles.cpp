/*
 * Provides a loopback port that refuses connections, plus file helpers that fail the running test
 * through QVERIFY2 and QCOMPARE. RefusingPort binds a socket without listening and holds it until
 * destruction.
 */
#include "testfiles.h"

#include "core/text/linefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

RefusingPort::RefusingPort()
{
    // No SO_REUSEADDR: with it another socket could bind the same port while this one is
    // not listening.
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port is left at zero so bind takes any free port; getsockname then reports the chosen
    // one, which ntohs converts from network order.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    socklen_t length = sizeof(address);
    if (m_socket < 0 || ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr) != 1
        || ::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
        || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        qFatal("no loopback port to refuse on");
    m_port = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

QString RefusingPort::url(const QString &path) const
{
    return u"http://127.0.0.1:"_s + QString::number(m_port) + path;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // absolutePath is the containing folder, so mkpath creates every missing parent before the
    // file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

void writeTemplate(const QString &folder, const QString &engine, const QStringList &settings)
{
    // The folder is joined directly to the engine name, so it must end in a separator.
    QVERIFY2(QDir().mkpath(folder), qPrintable(folder));
    QVERIFY2(
        writeLineFile(folder + engine + u".ini"_s, QStringList { u"[SETTINGS]"_s } + settings), qPrintable(engine));
}

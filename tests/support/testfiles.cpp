#include "testfiles.h"

#include "core/text/linefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;

quint16 closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        qFatal("no loopback port free");
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

void writeTemplate(const QString &folder, const QString &engine, const QStringList &settings)
{
    QVERIFY2(QDir().mkpath(folder), qPrintable(folder));
    QVERIFY2(
        writeLineFile(folder + engine + u".ini"_s, QStringList { u"[SETTINGS]"_s } + settings), qPrintable(engine));
}

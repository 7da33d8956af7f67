#include "core/app/connectioncheck.h"
#include "core/app/programsettings.h"
#include "testhttpserver.h"

#include "testfiles.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestConnectionCheck : public QObject
{
    Q_OBJECT

private:
    bool runCheck(ConnectionCheck &check)
    {
        QSignalSpy spy(&check, &ConnectionCheck::finished);
        check.start();
        if (!spy.wait(15000))
            qFatal("check never finished");
        return spy.at(0).at(0).toBool();
    }

private Q_SLOTS:
    void answeringServer_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("page found") << 200;
        QTest::newRow("page missing still means reachable") << 404;
        QTest::newRow("redirect is an answer") << 301;
    }

    void answeringServer()
    {
        QFETCH(int, status);
        QByteArray userAgent;
        RawHttpServer server([status](const QByteArray &, QTcpSocket *socket) {
            socket->write("HTTP/1.1 " + QByteArray::number(status)
                + " X\r\nLocation: /x\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
            return true;
        });
        QVERIFY(server.start());
        QTemporaryDir dir;
        ProgramSettings settings(dir.path() + u"/"_s);
        settings.setConnectionProbeUrl(server.qurl(u"/"_s));
        QNetworkAccessManager manager;
        ConnectionCheck check(&manager, &settings);
        check.setUseSystemStatus(false);
        QVERIFY(runCheck(check));
        QCOMPARE(server.requests().size(), 1);
        const QByteArray request = server.requests().at(0);
        QVERIFY(request.startsWith("GET / HTTP/1.1\r\n"));
        QVERIFY(request.contains("User-Agent: Browser\r\n"));
    }

    void refusedConnectionIsNotConnected()
    {
        QTemporaryDir dir;
        ProgramSettings settings(dir.path() + u"/"_s);
        const RefusingPort refusing;
        settings.setConnectionProbeUrl(QUrl(refusing.url(u"/"_s)));
        QNetworkAccessManager manager;
        ConnectionCheck check(&manager, &settings);
        check.setUseSystemStatus(false);
        QVERIFY(!runCheck(check));
    }

    void silentServerTimesOut()
    {
        // Accepts the connection and never answers: the 5 s receive time-out decides.
        RawHttpServer server([](const QByteArray &, QTcpSocket *) { return false; });
        QVERIFY(server.start());
        QTemporaryDir dir;
        ProgramSettings settings(dir.path() + u"/"_s);
        settings.setConnectionProbeUrl(server.qurl(u"/"_s));
        QNetworkAccessManager manager;
        ConnectionCheck check(&manager, &settings);
        check.setUseSystemStatus(false);
        QVERIFY(!runCheck(check));
        QCOMPARE(server.requests().size(), 1);
    }

    void ignoreFlagsSkipTheProbe_data()
    {
        QTest::addColumn<bool>("untilExit");
        QTest::addColumn<bool>("permanently");
        QTest::newRow("until the program ends") << true << false;
        QTest::newRow("for good") << false << true;
    }

    void ignoreFlagsSkipTheProbe()
    {
        QFETCH(bool, untilExit);
        QFETCH(bool, permanently);
        RawHttpServer server([](const QByteArray &, QTcpSocket *) { return true; });
        QVERIFY(server.start());
        QTemporaryDir dir;
        const QString iniPath = dir.filePath(u"Program.ini"_s);
        ProgramSettings settings(dir.path() + u"/"_s);
        settings.load(iniPath);
        settings.setConnectionProbeUrl(server.qurl(u"/"_s));
        QNetworkAccessManager manager;
        ConnectionCheck check(&manager, &settings);
        check.setUseSystemStatus(false);
        check.setIgnoreUntilExit(untilExit);
        if (permanently)
            check.setIgnorePermanently(true);
        QVERIFY(check.ignoring());
        QVERIFY(runCheck(check));
        QCOMPARE(server.requests().size(), 0);

        // Only the lasting choice survives a restart.
        ProgramSettings restarted(dir.path() + u"/"_s);
        restarted.load(iniPath);
        ConnectionCheck afterRestart(&manager, &restarted);
        QCOMPARE(afterRestart.ignoring(), permanently);
    }

    void secondCallerWaitsForTheRunningProbe()
    {
        RawHttpServer server([](const QByteArray &, QTcpSocket *socket) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return true;
        });
        QVERIFY(server.start());
        QTemporaryDir dir;
        ProgramSettings settings(dir.path() + u"/"_s);
        settings.setConnectionProbeUrl(server.qurl(u"/"_s));
        QNetworkAccessManager manager;
        ConnectionCheck check(&manager, &settings);
        check.setUseSystemStatus(false);
        QSignalSpy spy(&check, &ConnectionCheck::finished);
        check.start();
        check.start();
        QVERIFY(spy.wait(15000));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QCOMPARE(server.requests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestConnectionCheck)
#include "tst_connectioncheck.moc"

#include "core/app/programsettings.h"
#include "core/text/codepage.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestProgramSettings : public QObject
{
    Q_OBJECT

private:
    QString writeIni(const QTemporaryDir &dir, const QString &text)
    {
        const QString path = dir.filePath(u"Program.ini"_s);
        if (!text.isNull()) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write ini");
            file.write(toCp1252(text));
        }
        return path;
    }
    QByteArray readBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void reader_data()
    {
        QTest::addColumn<QString>("ini"); // null: no file
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("retrys");
        QTest::addColumn<QString>("timeout");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("proxyOption");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("completeCheck");
        QTest::addColumn<bool>("logFile");
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<QString>("folder"); // "DOCS" / "EXISTING" or a literal

        QTest::newRow("missing file gives the defaults") << QString() << true << u"3"_s << u"1000"_s << 1000 << 90 << 0
                                                         << QString() << true << false << false << u"DOCS"_s;
        QTest::newRow("every key read")
            << u"[SETTINGS]\r\nRetrys=5\r\nTimeout=2500\r\nReSubmitDays=30\r\nProxyRadioGroupBox=1\r\n"
               u"IpAdress=10.1.2.3\r\nPort=8080\r\nUserName=anna\r\nFilenameformat=%URL%\r\n"
               u"Defaultfolder=EXISTING\r\nCompleteCheck=0\r\nLogFile=1\r\nIgnoreConnection=1\r\n"_s
            << true << u"5"_s << u"2500"_s << 2500 << 30 << 1 << u"10.1.2.3"_s << false << true << true
            << u"EXISTING"_s;
        QTest::newRow("keys match without regard to case")
            << u"[settings]\r\nretrys=7\r\nTIMEOUT=1500\r\nresubmitdays=12\r\n"_s << true << u"7"_s << u"1500"_s << 1500
            << 12 << 0 << QString() << true << false << false << u"DOCS"_s;
        QTest::newRow("time-out below 1000 is raised")
            << u"[SETTINGS]\r\nTimeout=500\r\nReSubmitDays=30\r\n"_s << true << u"3"_s << u"1000"_s << 1000 << 30 << 0
            << QString() << true << false << false << u"DOCS"_s;
        QTest::newRow("time-out not a number stops before the days")
            << u"[SETTINGS]\r\nRetrys=4\r\nTimeout=schnell\r\nReSubmitDays=30\r\nLogFile=1\r\n"
               u"IgnoreConnection=1\r\nProxyRadioGroupBox=1\r\n"_s
            << false << u"4"_s << u"schnell"_s << 1000 << 90 << 0 << QString() << true << false << false << u"DOCS"_s;
        QTest::newRow("empty time-out stops too")
            << u"[SETTINGS]\r\nTimeout=\r\nReSubmitDays=30\r\n"_s << false << u"3"_s << QString() << 1000 << 90 << 0
            << QString() << true << false << false << u"DOCS"_s;
        QTest::newRow("days not a number read as 90, reading goes on")
            << u"[SETTINGS]\r\nReSubmitDays=viele\r\nLogFile=1\r\n"_s << true << u"3"_s << u"1000"_s << 1000 << 90 << 0
            << QString() << true << true << false << u"DOCS"_s;
        QTest::newRow("retries not a number kept as text")
            << u"[SETTINGS]\r\nRetrys=oft\r\nReSubmitDays=10\r\n"_s << true << u"oft"_s << u"1000"_s << 1000 << 10 << 0
            << QString() << true << false << false << u"DOCS"_s;
        QTest::newRow("proxy option out of range is a direct connection")
            << u"[SETTINGS]\r\nProxyRadioGroupBox=7\r\nIpAdress=proxy\r\n"_s << true << u"3"_s << u"1000"_s << 1000
            << 90 << 0 << u"proxy"_s << true << false << false << u"DOCS"_s;
        QTest::newRow("booleans that are not numbers keep their defaults")
            << u"[SETTINGS]\r\nCompleteCheck=nein\r\nLogFile=ja\r\nIgnoreConnection=2\r\n"_s << true << u"3"_s
            << u"1000"_s << 1000 << 90 << 0 << QString() << true << false << true << u"DOCS"_s;
        QTest::newRow("missing report folder gives the documents folder")
            << u"[SETTINGS]\r\nDefaultfolder=C:\\Berichte\\\r\n"_s << true << u"3"_s << u"1000"_s << 1000 << 90 << 0
            << QString() << true << false << false << u"DOCS"_s;
    }

    void reader()
    {
        QFETCH(QString, ini);
        QFETCH(QString, folder);
        QTemporaryDir dir;
        const QString existing = dir.filePath(u"berichte/"_s);
        QDir().mkpath(existing);
        const QString docs = dir.filePath(u"docs/"_s);
        if (!ini.isNull())
            ini.replace(u"EXISTING"_s, existing);
        const QString path = writeIni(dir, ini);

        ProgramSettings settings(docs);
        QTEST(settings.load(path), "complete");
        QTEST(settings.retrysText(), "retrys");
        QTEST(settings.timeoutText(), "timeout");
        QTEST(settings.timeoutMs(), "timeoutMs");
        QTEST(settings.reSubmitDays(), "days");
        QTEST(settings.proxyOption(), "proxyOption");
        QTEST(settings.proxyAddress(), "address");
        QTEST(settings.completeCheck(), "completeCheck");
        QTEST(settings.logFile(), "logFile");
        QTEST(settings.ignoreConnection(), "ignore");
        const QString expectedFolder = folder == u"DOCS"_s ? docs : folder == u"EXISTING"_s ? existing : folder;
        QCOMPARE(settings.defaultFolder(), expectedFolder);
    }

    void logSwitchRunsWhileReading()
    {
        QTemporaryDir dir;
        ProgramSettings settings(dir.path() + u"/"_s);
        QSignalSpy spy(&settings, &ProgramSettings::logFileChanged);
        settings.load(writeIni(dir, u"[SETTINGS]\r\nLogFile=1\r\n"_s));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
    }

    void writerKeepsKeyOrderAndFormat()
    {
        QTemporaryDir dir;
        ProgramSettings settings(u"/home/anna/Dokumente/"_s);
        settings.setRetrysText(u"4"_s);
        settings.setTimeoutText(u"2000"_s);
        settings.setReSubmitDays(45);
        settings.setProxyOption(ProgramSettings::ManualProxy);
        settings.setProxyAddress(u"proxy.büro"_s);
        settings.setProxyPortText(u"3128"_s);
        settings.setProxyUserName(u"anna"_s);
        settings.setProxyPassword(u"geheim"_s);
        settings.setCompleteCheck(false);
        settings.setLogFile(true);
        settings.setIgnoreConnection(true);
        const QString path = dir.filePath(u"Program.ini"_s);
        QSignalSpy saved(&settings, &ProgramSettings::saved);
        QVERIFY(settings.save(path));
        QCOMPARE(saved.count(), 1);
        const QByteArray expected
            = toCp1252(u"[SETTINGS]\r\nRetrys=4\r\nTimeout=2000\r\nReSubmitDays=45\r\nProxyRadioGroupBox=1\r\n"
                       u"IpAdress=proxy.büro\r\nPort=3128\r\nUserName=anna\r\nPassword=\r\n"
                       u"Filenameformat=%BERICHTSTYP%_%URL%_%DATUM%\r\nDefaultfolder=/home/anna/Dokumente/\r\n"
                       u"CompleteCheck=0\r\nLogFile=1\r\nIgnoreConnection=1\r\n"_s);
        QCOMPARE(readBytes(path), expected);

        ProgramSettings again(u"/x/"_s);
        QVERIFY(again.load(path));
        QCOMPARE(again.proxyAddress(), u"proxy.büro"_s);
        QCOMPARE(again.proxyPassword(), QString());
        QCOMPARE(again.reSubmitDays(), 45);
    }

    void clearTextPasswordOfAnOldFileLeavesOnlyForTheKeyring()
    {
        QTemporaryDir dir;
        const QString path = writeIni(dir, u"[SETTINGS]\r\nUserName=anna\r\nPassword=alt-geheim\r\n"_s);
        ProgramSettings settings(dir.path() + u"/"_s);
        QVERIFY(settings.load(path));
        QVERIFY(settings.passwordFromFile());
        QCOMPARE(settings.proxyPassword(), u"alt-geheim"_s);
        // No keyring has it yet (none may exist): saving must not lose it.
        QVERIFY(settings.save());
        QVERIFY(readBytes(path).contains("Password=alt-geheim\r\n"));
        settings.passwordMovedToKeyring();
        QVERIFY(settings.save());
        QVERIFY(!readBytes(path).contains("alt-geheim"));
        QVERIFY(!settings.passwordFromFile());
        QCOMPARE(settings.proxyPassword(), u"alt-geheim"_s); // still usable this session
    }

    void newPasswordNeverGoesIntoTheFile()
    {
        QTemporaryDir dir;
        const QString path = writeIni(dir, u"[SETTINGS]\r\nPassword=alt-geheim\r\n"_s);
        ProgramSettings settings(dir.path() + u"/"_s);
        QVERIFY(settings.load(path));
        settings.setProxyPassword(u"neu-geheim"_s);
        QVERIFY(settings.save());
        const QByteArray bytes = readBytes(path);
        QVERIFY(bytes.contains("Password=\r\n"));
        QVERIFY(!bytes.contains("geheim"));
    }

    // The reader stops at a "Timeout" that is not a number; what stood after it in the file
    // is written back as it was, except what the user changed in the meantime.
    void keysTheReaderDidNotGetToAreKept()
    {
        QTemporaryDir dir;
        const QString path = writeIni(dir,
            u"[SETTINGS]\r\nRetrys=4\r\nTimeout=schnell\r\nReSubmitDays=30\r\nProxyRadioGroupBox=1\r\n"
            u"IpAdress=proxy.test\r\nPort=3128\r\nUserName=anna\r\nPassword=alt\r\nFilenameformat=%URL%\r\n"
            u"Defaultfolder=/nirgends/\r\nCompleteCheck=0\r\nLogFile=1\r\nIgnoreConnection=1\r\n"_s);
        const QByteArray before = readBytes(path);
        ProgramSettings settings(dir.path() + u"/"_s);
        QVERIFY(!settings.load(path));
        QCOMPARE(settings.reSubmitDays(), 90);
        QVERIFY(!settings.logFile());
        QVERIFY(settings.save());
        QCOMPARE(readBytes(path), before);

        settings.setReSubmitDays(14);
        settings.setLogFile(false); // unchanged in memory: the file keeps its value
        QVERIFY(settings.save());
        const QByteArray after = readBytes(path);
        QVERIFY(after.contains("ReSubmitDays=14\r\n"));
        QVERIFY(after.contains("LogFile=1\r\n"));
        QVERIFY(after.contains("IpAdress=proxy.test\r\n"));
        QVERIFY(after.contains("Password=alt\r\n"));
    }

    void writerKeepsForeignKeysAndProbeAddress()
    {
        QTemporaryDir dir;
        const QString path = writeIni(dir, u"[OTHER]\r\nA=1\r\n[SETTINGS]\r\nExtra=x\r\n"_s);
        ProgramSettings settings(dir.path() + u"/"_s);
        settings.load(path);
        settings.setConnectionProbeUrl(QUrl(u"http://127.0.0.1:9/"_s));
        QVERIFY(settings.save(path));
        const QByteArray bytes = readBytes(path);
        QVERIFY(bytes.startsWith("[OTHER]\r\nA=1\r\n"));
        QVERIFY(bytes.contains("Extra=x\r\n"));
        ProgramSettings again(dir.path() + u"/"_s);
        again.load(path);
        QCOMPARE(again.connectionProbeUrl(), QUrl(u"http://127.0.0.1:9/"_s));
    }

    void keywordSuggestionPage()
    {
        QTemporaryDir dir;
        ProgramSettings settings(dir.path() + u"/"_s);
        QCOMPARE(settings.keywordSuggestionUrl(), ProgramSettings::defaultKeywordSuggestionUrl());
        QCOMPARE(settings.keywordSuggestionUrl().scheme(), u"https"_s);
        const QString path = writeIni(dir, u"[SETTINGS]\r\nTimeout=1000\r\n"_s);
        settings.load(path);
        QVERIFY(settings.save(path));
        // The default is not written, so a later default reaches the user.
        QVERIFY(!readBytes(path).contains("KeywordSuggestionUrl"));
        settings.setKeywordSuggestionUrl(QUrl(u"http://127.0.0.1:9/suche?land=de&x=1"_s));
        QVERIFY(settings.save(path));
        ProgramSettings again(dir.path() + u"/"_s);
        again.load(path);
        QCOMPARE(again.keywordSuggestionUrl(), QUrl(u"http://127.0.0.1:9/suche?land=de&x=1"_s));

        // Opened in the browser, so only a web address is taken from the file.
        const QString local = writeIni(dir, u"[SETTINGS]\r\nKeywordSuggestionUrl=file:///etc/passwd\r\n"_s);
        ProgramSettings third(dir.path() + u"/"_s);
        third.load(local);
        QCOMPARE(third.keywordSuggestionUrl(), ProgramSettings::defaultKeywordSuggestionUrl());
    }

    void writeFailureIsReported()
    {
        QTemporaryDir dir;
        ProgramSettings settings(dir.path() + u"/"_s);
        QString error;
        QVERIFY(!settings.save(dir.filePath(u"fehlt/Program.ini"_s), &error));
        QVERIFY(!error.isEmpty());
    }

    void proxy_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("use");
        QTest::addColumn<int>("expectedType");
        QTest::addColumn<bool>("withUser");
        const int crawler = int(ProgramSettings::ProxyUse::Crawler);
        const int post = int(ProgramSettings::ProxyUse::FormPost);
        const int system = int(ProgramSettings::ProxyUse::SystemOnly);
        QTest::newRow("direct crawler") << 0 << QString() << crawler << int(QNetworkProxy::NoProxy) << false;
        QTest::newRow("manual crawler with user") << 1 << u"anna"_s << crawler << int(QNetworkProxy::HttpProxy) << true;
        QTest::newRow("manual with blank user has no login")
            << 1 << u"  "_s << crawler << int(QNetworkProxy::HttpProxy) << false;
        QTest::newRow("system crawler") << 2 << QString() << crawler << int(QNetworkProxy::DefaultProxy) << false;
        QTest::newRow("manual post") << 1 << u"anna"_s << post << int(QNetworkProxy::HttpProxy) << true;
        QTest::newRow("system option posts directly") << 2 << QString() << post << int(QNetworkProxy::NoProxy) << false;
        QTest::newRow("connection check ignores the option")
            << 1 << u"anna"_s << system << int(QNetworkProxy::DefaultProxy) << false;
    }

    void proxy()
    {
        QFETCH(int, option);
        QFETCH(int, use);
        QFETCH(int, expectedType);
        QFETCH(bool, withUser);
        ProgramSettings settings(u"/docs/"_s);
        settings.setProxyOption(option);
        settings.setProxyAddress(u"proxy.local"_s);
        settings.setProxyPortText(u"kein"_s); // not a number: port 80
        QFETCH(QString, user);
        settings.setProxyUserName(user);
        settings.setProxyPassword(u"pw"_s);
        const auto proxyUse = ProgramSettings::ProxyUse(use);
        const QNetworkProxy proxy = settings.networkProxy(proxyUse);
        QCOMPARE(int(proxy.type()), expectedType);
        if (expectedType == QNetworkProxy::HttpProxy) {
            QCOMPARE(proxy.hostName(), u"proxy.local"_s);
            QCOMPARE(proxy.port(), quint16(80));
        }
        QCOMPARE(proxy.user().isEmpty(), !withUser);
        QCOMPARE(proxy.password().isEmpty(), !withUser);

        QNetworkAccessManager manager;
        settings.applyProxy(&manager, proxyUse);
        if (expectedType == QNetworkProxy::DefaultProxy) {
            QVERIFY(manager.proxyFactory() != nullptr);
        } else {
            QVERIFY(manager.proxyFactory() == nullptr);
            QCOMPARE(int(manager.proxy().type()), expectedType);
        }
    }
};

QTEST_GUILESS_MAIN(TestProgramSettings)
#include "tst_programsettings.moc"

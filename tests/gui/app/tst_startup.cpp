#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestStartup final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A fresh data folder: the program installs its data, starts with the log on, and the
    // end of the session closes it the full way: settings, recent list and " closed" entry.
    void startAndEndOfSession()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(writeAll(home.filePath(u"Program.ini"_s), "[SETTINGS]\r\nLogFile=1\r\n"));
        QVERIFY(writeAll(home.filePath(u"NoTip.ini"_s), QByteArray()));

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QUORBIT_HOME"_s, home.path());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(QUORBIT_EXECUTABLE), {});
        QVERIFY(program.waitForStarted());

        const QString log = home.filePath(u"qv.log"_s);
        QTRY_VERIFY_WITH_TIMEOUT(readAll(log).contains(" started"), 60000);
        // Shipped data was installed where nothing stood.
        QVERIFY(QDir(home.filePath(u"Projects/Templates"_s)).exists());
        // The report folder is made right after the " started" entry, so a loaded machine can
        // read the log in between.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(home.filePath(u"reports"_s)).exists(), 30000);

        program.terminate();
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        const QByteArray settings = readAll(home.filePath(u"Program.ini"_s));
        QVERIFY2(settings.contains("Retrys=3\r\n"), settings.constData());
        QVERIFY2(settings.contains("LogFile=1\r\n"), settings.constData());
        QVERIFY(QFile::exists(home.filePath(u"ribbon_settings.txt"_s)));
        const QList<QByteArray> entries = readAll(log).trimmed().split('\n');
        QVERIFY2(entries.last().trimmed().endsWith(" closed"), entries.last().constData());
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"

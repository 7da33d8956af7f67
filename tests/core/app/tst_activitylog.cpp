#include "core/app/activitylog.h"
#include "core/app/programsettings.h"
#include "core/text/codepage.h"
#include "core/text/linefile.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
const QDateTime kNow(QDate(2015, 3, 12), QTime(10, 22, 1));

std::unique_ptr<ActivityLog> makeLog(const QString &path, const QString &user = u"Anna"_s)
{
    auto log = std::make_unique<ActivityLog>(path, user, u"BUERO1"_s);
    log->setClock([] { return kNow; });
    return log;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestActivityLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineRoundTrip_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line");
        QTest::newRow("standard origin")
            << u" User: Anna Computer: BUERO1 "_s << u" Project opened Shop"_s
            << u"[12.03.2015 10:22:01] User: Anna Computer: BUERO1 > Project opened Shop"_s;
        QTest::newRow("'>' in the user name")
            << u" User: An>na Computer: PC "_s << u" x"_s << u"[12.03.2015 10:22:01] User: An>>na Computer: PC > x"_s;
        QTest::newRow("origin ending in '>'") << u" a>"_s << u" m"_s << u"[12.03.2015 10:22:01] a>>> m"_s;
        QTest::newRow("'>>' in the origin") << u"x>>y"_s << u" m"_s << u"[12.03.2015 10:22:01]x>>>>y> m"_s;
        QTest::newRow("'>' in the message")
            << u" o "_s << u" a > b >> c"_s << u"[12.03.2015 10:22:01] o > a > b >> c"_s;
        QTest::newRow("brackets in the origin") << u" [x] "_s << u" m"_s << u"[12.03.2015 10:22:01] [x] > m"_s;
        QTest::newRow("empty message") << u" o "_s << QString() << u"[12.03.2015 10:22:01] o >"_s;
    }

    void lineRoundTrip()
    {
        QFETCH(QString, origin);
        QFETCH(QString, message);
        QFETCH(QString, line);
        const LogEntry entry { u"12.03.2015 10:22:01"_s, origin, message };
        QCOMPARE(ActivityLog::formatLine(entry), line);
        const auto parsed = ActivityLog::parseLine(line);
        QVERIFY(parsed.has_value());
        QCOMPARE(parsed->time, entry.time);
        QCOMPARE(parsed->origin, entry.origin);
        QCOMPARE(parsed->message, entry.message);
    }

    void unreadableLinesAreSkipped_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("no bracket") << u"User: Anna > text"_s;
        QTest::newRow("no closing bracket") << u"[12.03.2015 10:22:01 User > text"_s;
        QTest::newRow("no single '>'") << u"[12.03.2015] only >> pairs"_s;
        QTest::newRow("empty") << QString();
    }

    void unreadableLinesAreSkipped()
    {
        QFETCH(QString, line);
        QVERIFY(!ActivityLog::parseLine(line).has_value());
    }

    void fileRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qv.log"_s);
        {
            auto log = makeLog(path, u"Jörg>Admin"_s);
            log->setActive(true);
            log->writeLogEntry(u" Project opened Müllerei"_s);
            log->writeLogEntry(
                u" Manual Submission from a to b"_s, u" Google Webmastertools Submission: x Computer: y "_s);
        }
        const QByteArray expected = toCp1252(
            u"[12.03.2015 10:22:01] User: Jörg>>Admin Computer: BUERO1 > Logging activated\r\n"
            u"[12.03.2015 10:22:01] User: Jörg>>Admin Computer: BUERO1 > Project opened Müllerei\r\n"
            u"[12.03.2015 10:22:01] Google Webmastertools Submission: x Computer: y > Manual Submission from a to b\r\n"_s);
        QCOMPARE(fileBytes(path), expected);

        // Unreadable lines between entries are passed over.
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write("kaputte Zeile\r\n[ohne Ende\r\n");
        file.close();
        auto reread = makeLog(path);
        QVERIFY(reread->load());
        const QList<LogEntry> entries = reread->entries();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(1).origin, u" User: Jörg>Admin Computer: BUERO1 "_s);
        QCOMPARE(entries.at(1).message, u" Project opened Müllerei"_s);
    }

    void inactiveLogKeepsNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qv.log"_s);
        auto log = makeLog(path);
        log->writeLogEntry(u" Project opened Shop"_s);
        QVERIFY(log->entries().isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    void switchRecordsBothEnds()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qv.log"_s);
        auto log = makeLog(path);
        log->setActive(false); // no change, no entry
        QVERIFY(!QFile::exists(path));
        log->setActive(true);
        log->setActive(true);
        log->writeLogEntry(u" Project opened Shop"_s);
        log->setActive(false);
        log->writeLogEntry(u" dropped"_s);
        const QList<LogEntry> onDisk = ActivityLog::parseLines(readLineFile(path));
        QCOMPARE(onDisk.size(), 3);
        QCOMPARE(onDisk.at(0).message, u" Logging activated"_s);
        QCOMPARE(onDisk.at(2).message, u" Logging deactivated"_s);
        QCOMPARE(log->entries(), onDisk);
    }

    void followsTheLogFileSetting()
    {
        QTemporaryDir dir;
        const QString iniPath = dir.filePath(u"Program.ini"_s);
        QVERIFY(writeLineFile(iniPath, { u"[SETTINGS]"_s, u"LogFile=1"_s }));
        ProgramSettings settings(dir.path() + u"/"_s);
        auto log = makeLog(dir.filePath(u"qv.log"_s));
        log->load();
        log->followSettings(&settings);
        QVERIFY(!log->isActive());
        settings.load(iniPath);
        QVERIFY(log->isActive());
        QCOMPARE(log->entries().size(), 1);
        QCOMPARE(log->entries().at(0).message, u" Logging activated"_s);
        settings.setLogFile(false);
        QVERIFY(!log->isActive());
        QCOMPARE(log->entries().last().message, u" Logging deactivated"_s);
    }

    void threadsAppend_data()
    {
        QTest::addColumn<bool>("suspended");
        QTest::addColumn<int>("threadCount");
        QTest::addColumn<int>("perThread");
        QTest::newRow("during a submission run") << true << 8 << 200;
        QTest::newRow("each entry written at once") << false << 4 << 25;
    }

    void threadsAppend()
    {
        QFETCH(bool, suspended);
        QFETCH(int, threadCount);
        QFETCH(int, perThread);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qv.log"_s);
        auto log = makeLog(path);
        log->setActive(true);
        const QByteArray before = fileBytes(path);
        if (suspended) {
            log->suspendLogSaving();
            QVERIFY(!log->autoSaving());
        }
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back(QThread::create([&log, t, perThread] {
                for (int i = 0; i < perThread; ++i)
                    log->writeLogEntry(u" Automated Submission from page%1 to engine%2"_s.arg(i).arg(t));
            }));
            threads.back()->start();
        }
        for (auto &thread : threads)
            QVERIFY(thread->wait());
        if (suspended) {
            QCOMPARE(fileBytes(path), before); // nothing written per entry
            QCOMPARE(log->unsavedCount(), threadCount * perThread);
            log->resumeLogSaving();
            QVERIFY(log->autoSaving());
        }
        QCOMPARE(log->unsavedCount(), 0);
        const QList<LogEntry> onDisk = ActivityLog::parseLines(readLineFile(path));
        QCOMPARE(onDisk.size(), 1 + threadCount * perThread);
        // Each thread's entries keep their order.
        for (int t = 0; t < threadCount; ++t) {
            int next = 0;
            const QString suffix = u" to engine%1"_s.arg(t);
            for (const LogEntry &entry : onDisk) {
                if (entry.message.endsWith(suffix)) {
                    QCOMPARE(entry.message, u" Automated Submission from page%1%2"_s.arg(next).arg(suffix));
                    ++next;
                }
            }
            QCOMPARE(next, perThread);
        }
        // After the run the next entry goes to the file at once.
        log->writeLogEntry(u" Project opened Shop"_s);
        QCOMPARE(ActivityLog::parseLines(readLineFile(path)).size(), 2 + threadCount * perThread);
    }

    void suspendTakesTheFilesEntries()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qv.log"_s);
        auto log = makeLog(path);
        log->setActive(true);
        QVERIFY(writeLineFile(path,
            { u"[01.01.2015 00:00:00] User: B Computer: C > Project created X"_s,
                u"[01.01.2015 00:00:01] User: B Computer: C > Project opened X"_s }));
        log->suspendLogSaving();
        QCOMPARE(log->entries().size(), 2);
        QCOMPARE(log->entries().at(1).message, u" Project opened X"_s);
        log->resumeLogSaving();
    }

    void failedWriteKeepsTheEntry()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"prog"_s);
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + u"/qv.log"_s;
        auto log = makeLog(path);
        log->setActive(true);
        QSignalSpy failed(log.get(), &ActivityLog::writeFailed);

        // The folder disappears: the write fails, the entry stays in memory.
        QVERIFY(QDir().rename(folder, dir.filePath(u"weg"_s)));
        log->writeLogEntry(u" Project opened Shop"_s);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!failed.at(0).at(0).toString().isEmpty());
        QCOMPARE(log->unsavedCount(), 1);

        // Meanwhile the file got an entry from elsewhere; a run reloads it and the
        // unwritten entry must survive that.
        QVERIFY(QDir().rename(dir.filePath(u"weg"_s), folder));
        QVERIFY(writeLineFile(path,
            { u"[12.03.2015 10:22:01] User: Anna Computer: BUERO1 > Logging activated"_s,
                u"[12.03.2015 10:22:02] User: Other Computer: PC2 > Project created Y"_s }));
        log->suspendLogSaving();
        log->resumeLogSaving();
        QCOMPARE(failed.count(), 1);
        const QList<LogEntry> onDisk = ActivityLog::parseLines(readLineFile(path));
        QCOMPARE(onDisk.size(), 3);
        QCOMPARE(onDisk.at(1).message, u" Project created Y"_s);
        QCOMPARE(onDisk.at(2).message, u" Project opened Shop"_s);
        QCOMPARE(log->unsavedCount(), 0);
    }

    void unreadableFileIsNotReplaced()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qv.log"_s);
        // Something stands there that cannot be read as a file (as root, permissions would
        // not stop the read).
        QVERIFY(QDir().mkpath(dir.filePath(u"anderswo"_s)));
        QVERIFY(QFile::link(dir.filePath(u"anderswo"_s), path));
        auto log = makeLog(path);
        QVERIFY(!log->load());
        log->setActive(true);
        QSignalSpy failed(log.get(), &ActivityLog::writeFailed);
        log->writeLogEntry(u" Project opened Shop"_s);
        QVERIFY(!failed.isEmpty());
        QVERIFY(failed.last().at(0).toString().contains(u"kann nicht gelesen werden"_s));
        QVERIFY(QFileInfo(path).isSymLink());
        QVERIFY(log->unsavedCount() > 0);

        // Once the file can be read, its entries and the kept ones are written together.
        QVERIFY(QFile::remove(path));
        QVERIFY(writeLineFile(path, { u"[12.03.2015 10:22:01] User: Anna Computer: BUERO1 > Logging activated"_s }));
        failed.clear();
        log->writeLogEntry(u" Project saved Shop"_s);
        QVERIFY(failed.isEmpty());
        const QList<LogEntry> onDisk = ActivityLog::parseLines(readLineFile(path));
        QCOMPARE(onDisk.first().message, u" Logging activated"_s);
        QCOMPARE(onDisk.last().message, u" Project saved Shop"_s);
        QVERIFY(onDisk.size() >= 3);
    }

    void missingFileGivesAnEmptyLog()
    {
        QTemporaryDir dir;
        auto log = makeLog(dir.filePath(u"qv.log"_s));
        QVERIFY(log->load());
        QVERIFY(log->entries().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestActivityLog)
#include "tst_activitylog.moc"

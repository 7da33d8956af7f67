/*
 * Tests the cross-process project lock, using a separate helper program as the competing writer
 * and steering it over standard input and output. init gives each test a fresh temporary
 * Projects/Project_0001 folder. The helper reports on its first output line that it holds the
 * lock, and in "hold" mode it keeps the lock until it reads a newline. The tests check that
 * ProjectLock, ProjectStore saves and RecordSet saves refuse or wait while the helper holds the
 * lock. They also check that a lock left by an exited process is taken over, that locks nest
 * within one process, and that a record stamp written by the helper survives a save.
 */
#include "core/projects/projectlock.h"
#include "core/projects/projectstore.h"
#include "core/submission/recordset.h"
#include "core/submission/submissionrecords.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A second writer in a process of its own; `mode` as the helper takes it.
class Writer
{
public:
    // The helper starts at once, with the project folder as its first argument followed by the
    // mode words; its program path comes from the QUORBIT_LOCK_WRITER macro.
    Writer(const QString &folder, const QStringList &mode)
    {
        m_process.setProgram(QStringLiteral(QUORBIT_LOCK_WRITER));
        m_process.setArguments(QStringList { folder } + mode);
        m_process.start();
    }
    // A helper still running when the test ends is killed and reaped, so a failing test does not
    // leave a process holding the lock for the next one.
    ~Writer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Blocks until a whole line can be read, giving up when 20 seconds pass with no output. It
    // returns true only if that line is exactly the word the helper prints on taking the lock, so
    // a helper that started but failed counts as not locked.
    bool waitUntilLocked()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(20000))
                return false;
        }
        return m_process.readLine().trimmed() == "gesperrt";
    }
    // A newline on standard input tells the helper to give the lock back and exit. Waiting for the
    // bytes to be written makes sure the signal has left this process before the test goes on.
    void release()
    {
        m_process.write("\n");
        m_process.waitForBytesWritten();
    }
    // Gives the helper's exit code after a normal exit and -1 after a crash or kill, so the tests'
    // comparison with 0 also fails when the helper died.
    int finish()
    {
        m_process.waitForFinished(20000);
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    // The tests compare this id with the process id named in the refusal message.
    qint64 pid() const { return m_process.processId(); }
    QByteArray errors() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
};

} // namespace

class TestProjectLock final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Replacing the pointer removes the previous test's directory, so lock files and record
        // files never carry over from one test to the next.
        m_dir = std::make_unique<QTemporaryDir>();
        m_folder = m_dir->path() + u"/Projects/Project_0001/"_s;
        QVERIFY(QDir().mkpath(m_folder));
    }

    // While another process writes, a writer is refused with a German message naming the
    // holder and nothing is written; once it is done, the project can be written again.
    void secondWriterIsRefused()
    {
        // The ini bytes are read before the helper locks, so the refused save below can be shown
        // to leave the file byte for byte unchanged.
        ProjectStore store(m_dir->path() + u"/Projects/"_s);
        Project project;
        project.name = u"Müller & Söhne"_s;
        QVERIFY(store.SaveProject(u"Project_0001"_s, project));
        const QByteArray before = readAll(store.iniPath(u"Project_0001"_s));

        Writer writer(m_folder, { u"hold"_s });
        QVERIFY(writer.waitUntilLocked());
        {
            // A wait bound of 0 makes the attempt give up at once instead of waiting for the
            // helper to finish.
            const ProjectLock lock(m_folder, 0);
            QVERIFY(!lock.isLocked());
            QVERIFY2(lock.error().startsWith(u"Das Projekt wird gerade von einem anderen Programm geschrieben"_s),
                qPrintable(lock.error()));
            // The message must name the holder as "Prozess <pid>" with the helper's real process
            // id.
            QVERIFY2(lock.error().contains(u"Prozess "_s + QString::number(writer.pid())), qPrintable(lock.error()));
        }
        project.name = u"Straße"_s;
        QString error;
        // ProjectStore takes the same lock, so its save fails and reports through error that
        // nothing was saved.
        QVERIFY(!store.SaveProject(u"Project_0001"_s, project, &error));
        QVERIFY(error.contains(u"nichts gespeichert"_s));
        QCOMPARE(readAll(store.iniPath(u"Project_0001"_s)), before);

        writer.release();
        QCOMPARE(writer.finish(), 0);
        QVERIFY(store.SaveProject(u"Project_0001"_s, project, &error));
        QCOMPARE(store.LoadProject(u"Project_0001"_s)->name, u"Straße"_s);
        // Once the last holder has let go, no lock file is left in the project folder.
        QVERIFY(!QFile::exists(m_folder + ProjectLockFileName));
    }

    // A writer that finds the project held waits for it within its bound.
    void secondWriterWaits()
    {
        Writer writer(m_folder, { u"hold"_s });
        QVERIFY(writer.waitUntilLocked());
        // The helper is told to let go just before the attempt, so the 20-second bound has to
        // cover the time the helper takes to release and exit.
        writer.release();
        const ProjectLock lock(m_folder, 20000);
        QVERIFY2(lock.isLocked(), qPrintable(lock.error()));
        QCOMPARE(writer.finish(), 0);
    }

    // A lock whose process is gone is taken over at once.
    void lockOfAVanishedProcessIsTakenOver()
    {
        Writer writer(m_folder, { u"vanish"_s });
        QVERIFY(writer.waitUntilLocked());
        // In "vanish" mode the helper exits with code 0 and leaves its lock file behind, as the
        // next line confirms. A lock with no wait must still succeed, because the recorded holder
        // is gone.
        QCOMPARE(writer.finish(), 0);
        QVERIFY(QFile::exists(m_folder + ProjectLockFileName));
        const ProjectLock lock(m_folder, 0);
        QVERIFY2(lock.isLocked(), qPrintable(lock.error()));
    }

    // Within one process the lock nests and is given back when the last holder goes, in
    // whatever order they go.
    void nestsWithinAProcess()
    {
        // Two locks in the same process both succeed without waiting. The file survives the
        // release of the outer one because the inner one still holds it, and it goes only with the
        // inner one.
        auto outer = std::make_unique<ProjectLock>(m_folder, 0);
        auto inner = std::make_unique<ProjectLock>(m_folder, 0);
        QVERIFY(outer->isLocked());
        QVERIFY(inner->isLocked());
        outer.reset();
        QVERIFY(QFile::exists(m_folder + ProjectLockFileName));
        inner.reset();
        QVERIFY(!QFile::exists(m_folder + ProjectLockFileName));
        // Another process can take the lock afterwards, which shows that the in-process nesting
        // has fully unwound.
        Writer writer(m_folder, { u"hold"_s });
        QVERIFY(writer.waitUntilLocked());
        writer.release();
        QCOMPARE(writer.finish(), 0);
    }

    // The window's records and a stamp by another process: neither is lost.
    void noRecordIsLost()
    {
        // Both the General and the engine record files start with the same two unselected rows
        // dated 00.00.00, and the RecordSet loads them before the helper changes the files.
        const QList<RecordLine> pages { { u"00.00.00"_s, u"http://www.müller.test/a.html"_s, false },
            { u"00.00.00"_s, u"http://www.müller.test/b.html"_s, false } };
        QVERIFY(writeRecordFile(m_folder + u"General.ser"_s, pages));
        QVERIFY(writeRecordFile(m_folder + u"Suchmaschine.ser"_s, pages));
        RecordSet records;
        records.setProjectFolder(m_folder);
        records.setCurrentEngine(u"Suchmaschine"_s);
        QVERIFY(records.LoadSubmissionRecords());

        // In "stamp" mode the helper writes a new engine date for b.html while the RecordSet still
        // holds its older copy in memory.
        Writer writer(m_folder, { u"stamp"_s, u"Suchmaschine"_s, u"http://www.müller.test/b.html"_s });
        QCOMPARE(writer.finish(), 0);

        // The save merges both sides into both files: a.html keeps the window's selection and
        // b.html keeps the helper's date. The row in memory also picks up that date.
        records.setSelected(records.indexOf(u"http://www.müller.test/a.html"_s), true);
        QVERIFY(records.SaveSubmissionRecords());
        const QList<RecordLine> expected { { u"00.00.00"_s, u"http://www.müller.test/a.html"_s, true },
            { u"01.12.26"_s, u"http://www.müller.test/b.html"_s, false } };
        QCOMPARE(readRecordFile(m_folder + u"Suchmaschine.ser"_s), expected);
        QCOMPARE(readRecordFile(m_folder + u"General.ser"_s), expected);
        QCOMPARE(records.row(records.indexOf(u"http://www.müller.test/b.html"_s)).engineDate, u"01.12.26"_s);
    }

    // Records are not written while another process holds the project; the user is told and
    // the rows stay for the next save.
    void recordsWaitForTheOtherWriter()
    {
        QVERIFY(writeRecordFile(m_folder + u"General.ser"_s, { { u"00.00.00"_s, u"http://a.test/"_s, false } }));
        QVERIFY(writeRecordFile(m_folder + u"Suchmaschine.ser"_s, { { u"00.00.00"_s, u"http://a.test/"_s, false } }));
        RecordSet records;
        records.setProjectFolder(m_folder);
        records.setCurrentEngine(u"Suchmaschine"_s);
        QVERIFY(records.LoadSubmissionRecords());
        // userMessage must fire exactly once during the refused save, carrying the lock's refusal
        // text as its first argument.
        QSignalSpy told(&records, &RecordSet::userMessage);
        records.setSelected(0, true);

        Writer writer(m_folder, { u"hold"_s });
        QVERIFY(writer.waitUntilLocked());
        // While the helper holds the project the save returns false, and the first row on disk
        // stays unselected.
        QVERIFY(!records.SaveSubmissionRecords());
        QCOMPARE(told.size(), 1);
        QVERIFY(told.constFirst().constFirst().toString().startsWith(u"Das Projekt wird gerade"_s));
        QVERIFY(!readRecordFile(m_folder + u"General.ser"_s).constFirst().selected);

        writer.release();
        QCOMPARE(writer.finish(), 0);
        // The same RecordSet, without reloading, writes the pending selection once the helper has
        // exited.
        QVERIFY(records.SaveSubmissionRecords());
        QVERIFY(readRecordFile(m_folder + u"General.ser"_s).constFirst().selected);
    }

private:
    // Returns an empty array when the file cannot be opened, so a missing file never equals saved
    // content.
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Owned per test and replaced in init. m_folder ends with a slash so that ProjectLockFileName
    // and the record file names can be appended directly.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

QTEST_GUILESS_MAIN(TestProjectLock)
#include "tst_projectlock.moc"

#include "core/submission/recordset.h"
#include "core/submission/submissionrecords.h"
#include "core/text/linefile.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QDate Today(2026, 12, 12);

// A project folder with record files written byte for byte as given.
class Project
{
public:
    Project()
        : m_folder(m_dir.path() + u'/')
    { }
    QString folder() const { return m_folder; }
    void write(const QString &file, const QByteArray &bytes) const
    {
        QFile out(m_folder + file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QStringList lines(const QString &file) const { return readLineFile(m_folder + file); }
    QByteArray bytes(const QString &file) const
    {
        QFile in(m_folder + file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    bool exists(const QString &file) const { return QFileInfo::exists(m_folder + file); }

private:
    QTemporaryDir m_dir;
    QString m_folder;
};

void openSet(RecordSet &set, const Project &project, const QString &engine)
{
    set.setProjectFolder(project.folder());
    set.setClock([] { return Today; });
    set.setCurrentEngine(engine);
    QVERIFY(set.LoadSubmissionRecords());
}

} // namespace

class TestSubmissionRecords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A record file far beyond what a project writes (from a damaged or crafted backup) is
    // refused with a message instead of being read whole, and never written over.
    void oversizedRecordFileIsRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("General.ser") << u"General.ser"_s;
        QTest::newRow("engine file") << u"X_DE.ser"_s;
    }
    void oversizedRecordFileIsRefused()
    {
        QFETCH(QString, file);
        Project project;
        project.write(u"General.ser"_s, "00.00.00 | http://p.test/ | TRUE\r\n");
        project.write(u"X_DE.ser"_s, "00.00.00 | http://p.test/ | TRUE\r\n");
        {
            QFile big(project.folder() + file);
            QVERIFY(big.open(QIODevice::ReadWrite));
            QVERIFY(big.resize(MaxRecordFileBytes + 1)); // sparse: costs no disk
        }
        RecordSet set;
        QSignalSpy messages(&set, &RecordSet::userMessage);
        set.setProjectFolder(project.folder());
        set.setCurrentEngine(u"X_DE"_s);
        QVERIFY(!set.LoadSubmissionRecords());
        QCOMPARE(set.rowCount(), 0);
        QCOMPARE(messages.count(), 1);
        const QString text = messages.first().first().toString();
        QVERIFY2(text.startsWith(u"Die Datei \""_s + file + u"\" ist mit 64 MB zu groß"_s), qPrintable(text));
        QVERIFY(!text.contains(project.folder()));

        QVERIFY(!set.SaveSubmissionRecords());
        set.AddPagesToRecords({ u"http://neu.test/"_s });
        set.RecordSuccessfulSubmissions({ u"X_DE ---> http://p.test/ ---> Seite angemeldet!"_s });
        QCOMPARE(QFileInfo(project.folder() + file).size(), MaxRecordFileBytes + 1);
    }

    void parseLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("selected");
        QTest::newRow("full line") << u"01.02.24 | http://a.test/ | TRUE"_s << u"01.02.24"_s << u"http://a.test/"_s
                                   << true;
        QTest::newRow("no spaces") << u"01.02.24|http://a.test/|FALSE"_s << u"01.02.24"_s << u"http://a.test/"_s
                                   << false;
        QTest::newRow("address only") << u"  http://a.test/x  "_s << u"00.00.00"_s << u"http://a.test/x"_s << true;
        QTest::newRow("flag missing") << u"01.02.24 | http://a.test/"_s << u"01.02.24"_s << u"http://a.test/"_s
                                      << false;
        QTest::newRow("unreadable date kept")
            << u"gestern | http://a.test/ | TRUE"_s << u"gestern"_s << u"http://a.test/"_s << true;
    }
    void parseLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, date);
        QFETCH(QString, address);
        QFETCH(bool, selected);
        const RecordLine record = parseRecordLine(line);
        QCOMPARE(record.date, date);
        QCOMPARE(record.address, address);
        QCOMPARE(record.selected, selected);
    }

    void dateNumbers_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("number");
        QTest::newRow("ordinary") << u"05.03.24"_s << 240305;
        QTest::newRow("year 99 is the largest") << u"31.12.99"_s << 991231;
        QTest::newRow("never") << u"00.00.00"_s << 0;
        QTest::newRow("unreadable") << u"5.3.24"_s << 0;
        QTest::newRow("no such day") << u"31.02.24"_s << 0;
    }
    void dateNumbers()
    {
        QFETCH(QString, date);
        QFETCH(int, number);
        QCOMPARE(recordDateNumber(date), number);
        QCOMPARE(recordDateTime(date).isValid(), number != 0);
    }

    void todayAndOverdue()
    {
        QCOMPARE(TodayRecordDate(QDate(2026, 1, 9)), u"09.01.26"_s);
        QVERIFY(recordDateNumber(u"31.12.99"_s) > recordDateNumber(u"01.01.15"_s));
        QCOMPARE(recordDateTime(u"01.01.15"_s), QDateTime(QDate(2015, 1, 1), QTime(12, 0)));

        const QDateTime now(QDate(2026, 4, 1), QTime(13, 0));
        QVERIFY(!isRecordDateOverdue(recordDateText(now.date().addDays(-90)), 90, now));
        QVERIFY(isRecordDateOverdue(recordDateText(now.date().addDays(-91)), 90, now));
        // Before noon the 91st day has not yet begun.
        QVERIFY(!isRecordDateOverdue(recordDateText(now.date().addDays(-91)), 90, QDateTime(now.date(), QTime(11, 0))));
        QVERIFY(!isRecordDateOverdue(u"00.00.00"_s, 90, now));
        QVERIFY(!isRecordDateOverdue(u"kaputt"_s, 90, now));
    }

    void addressOnlyLineIsSelectedAndWrittenBack()
    {
        Project project;
        project.write(u"X_DE.ser"_s, "http://a.test/\r\n");
        RecordSet set;
        openSet(set, project, u"X_DE"_s);
        QCOMPARE(set.rowCount(), 1);
        QCOMPARE(set.row(0).generalDate, u"00.00.00"_s);
        QVERIFY(set.row(0).selected);
        QVERIFY(set.SaveSubmissionRecords());
        QCOMPARE(project.bytes(u"X_DE.ser"_s), QByteArray("00.00.00 | http://a.test/ | TRUE\r\n"));
        // "General.ser" was missing: the engine file stood in for it, the save created it.
        QCOMPARE(project.bytes(u"General.ser"_s), QByteArray("00.00.00 | http://a.test/ | TRUE\r\n"));
    }

    void messyFilesLoseNoPage()
    {
        Project project;
        project.write(u"General.ser"_s,
            "01.02.24 | http://b.test/ | FALSE\r\n\r\n   \r\n"
            "gestern | http://c.test/ | TRUE\r\n"
            "01.02.24 | http://A.test/ | FALSE\r\n"
            "03.02.24 | http://b.test/ | FALSE\n"
            "http://d.test/\r\n");
        project.write(u"X_DE.ser"_s, "01.02.24 | http://b.test/ | FALSE\r\n05.05.25 | http://e.test/ | FALSE\r\n");
        RecordSet set;
        openSet(set, project, u"X_DE"_s);
        QStringList addresses;
        for (const RecordSet::Row &row : set.rows())
            addresses.append(row.address);
        QCOMPARE(addresses,
            (QStringList { u"http://A.test/"_s,
                u"http://b.test/"_s,
                u"http://c.test/"_s,
                u"http://d.test/"_s,
                u"http://e.test/"_s }));
        QCOMPARE(set.row(1).generalDate, u"03.02.24"_s);
        QCOMPARE(set.row(1).engineDate, u"01.02.24"_s);

        QVERIFY(set.SaveSubmissionRecords());
        QCOMPARE(project.lines(u"General.ser"_s),
            (QStringList { u"01.02.24 | http://A.test/ | FALSE"_s,
                u"03.02.24 | http://b.test/ | FALSE"_s,
                u"gestern | http://c.test/ | TRUE"_s,
                u"00.00.00 | http://d.test/ | TRUE"_s,
                u"05.05.25 | http://e.test/ | FALSE"_s }));
        QCOMPARE(project.lines(u"X_DE.ser"_s),
            (QStringList { u"00.00.00 | http://A.test/ | FALSE"_s,
                u"01.02.24 | http://b.test/ | FALSE"_s,
                u"00.00.00 | http://c.test/ | TRUE"_s,
                u"00.00.00 | http://d.test/ | TRUE"_s,
                u"05.05.25 | http://e.test/ | FALSE"_s }));
    }

    void saveMergesTheLaterDate_data()
    {
        QTest::addColumn<QString>("general");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("merged");
        QTest::newRow("engine later") << u"01.01.15"_s << u"31.12.99"_s << u"31.12.99"_s;
        QTest::newRow("general later") << u"02.01.24"_s << u"01.01.24"_s << u"02.01.24"_s;
        QTest::newRow("engine never") << u"02.01.24"_s << u"00.00.00"_s << u"02.01.24"_s;
        QTest::newRow("unreadable general, engine never") << u"kaputt"_s << u"00.00.00"_s << u"kaputt"_s;
    }
    void saveMergesTheLaterDate()
    {
        QFETCH(QString, general);
        QFETCH(QString, engine);
        QFETCH(QString, merged);
        Project project;
        project.write(u"General.ser"_s, (general + u" | http://a.test/ | TRUE\r\n"_s).toLatin1());
        project.write(u"X_DE.ser"_s, (engine + u" | http://a.test/ | TRUE\r\n"_s).toLatin1());
        RecordSet set;
        openSet(set, project, u"X_DE"_s);
        set.setSelected(0, false);
        QVERIFY(set.SaveSubmissionRecords());
        QCOMPARE(project.lines(u"General.ser"_s), QStringList { merged + u" | http://a.test/ | FALSE"_s });
        QCOMPARE(project.lines(u"X_DE.ser"_s), QStringList { engine + u" | http://a.test/ | FALSE"_s });
    }

    void missingEngineFileLeavesTheFilesAlone()
    {
        Project project;
        project.write(u"General.ser"_s, "01.02.24 | http://a.test/ | TRUE\r\n");
        RecordSet set;
        set.setProjectFolder(project.folder());
        set.setCurrentEngine(u"Neu_DE"_s);
        QVERIFY(!set.LoadSubmissionRecords());
        QCOMPARE(set.rowCount(), 0);
        QVERIFY(!set.SaveSubmissionRecords());
        QVERIFY(!set.WriteAllRecordFiles({ u"Neu_DE"_s }));
        QCOMPARE(project.lines(u"General.ser"_s), QStringList { u"01.02.24 | http://a.test/ | TRUE"_s });
        QVERIFY(!project.exists(u"Neu_DE.ser"_s));
    }

    void templateAddedLaterGetsItsRecordFile()
    {
        Project project;
        const QByteArray records = "01.02.24 | http://a.test/ | TRUE\r\n05.03.24 | http://b.test/ | FALSE\r\n";
        project.write(u"General.ser"_s, records);
        project.write(u"Alt_DE.ser"_s, records);
        RecordSet set;
        set.setProjectFolder(project.folder());
        QCOMPARE(set.addMissingEngineFiles({ u"Aaa_DE"_s, u"Alt_DE"_s }), QStringList { u"Aaa_DE"_s });
        QCOMPARE(project.lines(u"Aaa_DE.ser"_s),
            (QStringList { u"00.00.00 | http://a.test/ | TRUE"_s, u"00.00.00 | http://b.test/ | FALSE"_s }));
        QCOMPARE(project.lines(u"Alt_DE.ser"_s),
            (QStringList { u"01.02.24 | http://a.test/ | TRUE"_s, u"05.03.24 | http://b.test/ | FALSE"_s }));

        // The new engine, first in the list, shows the project's pages, and its submissions
        // are recorded.
        set.setCurrentEngine(u"Aaa_DE"_s);
        QVERIFY(set.LoadSubmissionRecords());
        QCOMPARE(set.rowCount(), 2);
        set.RecordSuccessfulSubmissions(
            { u"Angemeldete Seiten:"_s, u"Aaa_DE ---> http://a.test/ ---> Seite angemeldet!"_s });
        QVERIFY(!project.lines(u"Aaa_DE.ser"_s).first().startsWith(u"00.00.00"_s));
        QCOMPARE(set.addMissingEngineFiles({ u"Aaa_DE"_s }), QStringList());
    }

    void stampsOnlyTheEngineThatAnswered()
    {
        Project project;
        project.write(u"General.ser"_s, "01.01.24 | http://p.test/ | TRUE\r\n01.01.24 | http://q.test/ | TRUE\r\n");
        project.write(u"X_DE.ser"_s, "00.00.00 | http://p.test/ | TRUE\r\n00.00.00 | http://q.test/ | TRUE\r\n");
        project.write(u"Y_DE.ser"_s, "01.01.24 | http://p.test/ | TRUE\r\n01.01.24 | http://q.test/ | TRUE\r\n");
        RecordSet set;
        openSet(set, project, u"X_DE"_s);
        set.RecordSuccessfulSubmissions({ u"Angemeldete Seiten:"_s,
            u"X_DE ---> http://p.test/ ---> Seite angemeldet!"_s,
            u"Y_DE ---> http://p.test/ ---> Seite nicht erreichbar!"_s,
            u"Z_DE ---> http://q.test/ ---> Seite angemeldet!"_s });
        QCOMPARE(project.lines(u"X_DE.ser"_s),
            (QStringList { u"12.12.26 | http://p.test/ | FALSE"_s, u"00.00.00 | http://q.test/ | TRUE"_s }));
        QCOMPARE(project.lines(u"General.ser"_s),
            (QStringList { u"12.12.26 | http://p.test/ | FALSE"_s, u"01.01.24 | http://q.test/ | TRUE"_s }));
        QCOMPARE(project.lines(u"Y_DE.ser"_s),
            (QStringList { u"01.01.24 | http://p.test/ | TRUE"_s, u"01.01.24 | http://q.test/ | TRUE"_s }));
        QVERIFY(!set.row(0).selected);
        QCOMPARE(set.row(0).generalDate, u"12.12.26"_s);
        QVERIFY(set.row(1).selected);
        QVERIFY(set.LoadSubmissionRecords());
        QCOMPARE(set.selectedAddresses(), QStringList { u"http://q.test/"_s });
    }

    void addsUnknownPagesToEveryFile()
    {
        Project project;
        project.write(u"General.ser"_s, "01.01.24 | http://p.test/ | TRUE\r\nhttp://only.test/\r\n");
        project.write(u"X_DE.ser"_s, "00.00.00 | http://p.test/ | TRUE\r\nhttp://only.test/\r\n");
        project.write(u"Y_AT.SER"_s, "03.03.24 | http://p.test/ | FALSE\r\n");
        RecordSet set;
        openSet(set, project, u"X_DE"_s);
        QSignalSpy status(&set, &RecordSet::statusMessage);
        set.AddPagesToRecords(
            { u"  http://p.test/ "_s, u"http://only.test/"_s, u"http://neu.test/"_s, u"http://neu.test/"_s, u""_s });
        QCOMPARE(project.lines(u"Y_AT.SER"_s),
            (QStringList { u"03.03.24 | http://p.test/ | FALSE"_s,
                u"00.00.00 | http://only.test/ | FALSE"_s,
                u"00.00.00 | http://neu.test/ | FALSE"_s }));
        QCOMPARE(project.lines(u"General.ser"_s).count(u"00.00.00 | http://neu.test/ | FALSE"_s), 1);
        QCOMPARE(project.lines(u"X_DE.ser"_s).size(), 3);
        QCOMPARE(set.rowCount(), 3);
        QVERIFY(status.count() >= 4);
        QCOMPARE(
            status.first().first().toString(), u"Add: "_s + project.folder() + u"General.ser | http://neu.test/"_s);
        QVERIFY(status.last().first().toString().isEmpty());

        QVERIFY(set.SaveSubmissionRecords());
        const QByteArray before = project.bytes(u"X_DE.ser"_s);
        set.AddPagesToRecords({ u"http://p.test/"_s });
        QCOMPARE(project.bytes(u"X_DE.ser"_s), before);
    }

    void removesPagesFromEveryFile()
    {
        Project project;
        const QByteArray lines = "01.01.24 | http://www.a.test | TRUE\r\n01.01.24 | a.test | TRUE\r\n"
                                 "01.01.24 | http://b.test/ | TRUE\r\n";
        for (const QString &file : { u"General.ser"_s, u"X_DE.ser"_s, u"Y_DE.ser"_s })
            project.write(file, lines);
        project.write(u"Z_DE.ser"_s, "a.test\r\n01.01.24 | http://b.test/ | TRUE\r\n");
        RecordSet set;
        openSet(set, project, u"X_DE"_s);
        set.setAllMarked(true);
        set.setMarked(set.indexOf(u"http://www.a.test"_s), false);
        set.setMarked(set.indexOf(u"http://b.test/"_s), false);
        QCOMPARE(set.markedAddresses(), QStringList { u"a.test"_s });
        QSignalSpy log(&set, &RecordSet::logEntry);
        set.removePages(set.markedAddresses());

        // The open engine's file and "General.ser" are saved again in address order, the
        // other files only lose the page.
        for (const QString &file : { u"General.ser"_s, u"X_DE.ser"_s }) {
            QCOMPARE(project.lines(file),
                (QStringList { u"01.01.24 | http://b.test/ | TRUE"_s, u"01.01.24 | http://www.a.test | TRUE"_s }));
        }
        QCOMPARE(project.lines(u"Y_DE.ser"_s),
            (QStringList { u"01.01.24 | http://www.a.test | TRUE"_s, u"01.01.24 | http://b.test/ | TRUE"_s }));
        QCOMPARE(project.lines(u"Z_DE.ser"_s), QStringList { u"01.01.24 | http://b.test/ | TRUE"_s });
        QCOMPARE(log.count(), 4);
        QCOMPARE(log.first().first().toString(), u"  Project deleted: a.test"_s);
        QCOMPARE(set.rowCount(), 2);
    }

    void writesEveryEngineFileWithItsOwnDates()
    {
        Project project;
        project.write(u"General.ser"_s, "05.05.24 | http://p.test/ | TRUE\r\n05.05.24 | http://q.test/ | FALSE\r\n");
        project.write(u"X_DE.ser"_s, "05.05.24 | http://p.test/ | TRUE\r\n00.00.00 | http://q.test/ | FALSE\r\n");
        project.write(u"Y_DE.ser"_s, "04.04.24 | http://q.test/ | FALSE\r\n09.09.23 | http://extra.test/ | FALSE\r\n");
        RecordSet set;
        openSet(set, project, u"X_DE"_s);
        set.setSelected(1, true);
        QVERIFY(set.WriteAllRecordFiles({ u"X_DE"_s, u"Y_DE"_s, u"New_AT"_s }));
        QCOMPARE(project.lines(u"General.ser"_s),
            (QStringList { u"05.05.24 | http://p.test/ | TRUE"_s, u"05.05.24 | http://q.test/ | TRUE"_s }));
        QCOMPARE(project.lines(u"Y_DE.ser"_s),
            (QStringList { u"00.00.00 | http://p.test/ | TRUE"_s,
                u"04.04.24 | http://q.test/ | TRUE"_s,
                u"09.09.23 | http://extra.test/ | FALSE"_s }));
        QCOMPARE(project.lines(u"New_AT.ser"_s),
            (QStringList { u"00.00.00 | http://p.test/ | TRUE"_s, u"00.00.00 | http://q.test/ | TRUE"_s }));
    }

    void filterSelectsByTerm_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("unselectFirst");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("term, keep others")
            << u"SHOP"_s << false << QStringList { u"http://a.test/"_s, u"http://b.test/shop"_s };
        QTest::newRow("term, others first unselected") << u"shop"_s << true << QStringList { u"http://b.test/shop"_s };
        QTest::newRow("empty term selects none") << QString() << true << QStringList();
    }
    void filterSelectsByTerm()
    {
        QFETCH(QString, term);
        QFETCH(bool, unselectFirst);
        QFETCH(QStringList, selected);
        Project project;
        project.write(u"X_DE.ser"_s, "00.00.00 | http://a.test/ | TRUE\r\n00.00.00 | http://b.test/shop | FALSE\r\n");
        RecordSet set;
        openSet(set, project, u"X_DE"_s);
        set.applyFilter(term, unselectFirst);
        QCOMPARE(set.selectedAddresses(), selected);
        // The marks are stored at once.
        RecordSet reread;
        openSet(reread, project, u"X_DE"_s);
        QCOMPARE(reread.selectedAddresses(), selected);
    }

    void engineChangeKeepsTheMarks()
    {
        Project project;
        project.write(u"X_DE.ser"_s, "00.00.00 | http://a.test/ | FALSE\r\n");
        project.write(u"Y_DE.ser"_s, "07.07.24 | http://a.test/ | FALSE\r\n");
        RecordSet set;
        openSet(set, project, u"X_DE"_s);
        set.setSelected(0, true);
        set.changeEngine(u"Y_DE"_s);
        QCOMPARE(set.currentEngine(), u"Y_DE"_s);
        QVERIFY(set.row(0).selected);
        QCOMPARE(set.row(0).engineDate, u"07.07.24"_s);
        QCOMPARE(project.lines(u"X_DE.ser"_s), QStringList { u"00.00.00 | http://a.test/ | TRUE"_s });
    }
};

QTEST_GUILESS_MAIN(TestSubmissionRecords)
#include "tst_submissionrecords.moc"

#include "core/projects/backup.h"
#include "core/projects/projectstore.h"
#include "core/submission/submissionrecords.h"
#include "core/text/linefile.h"
#include "folderlock.h"

#include "testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

struct ZipEntry
{
    QByteArray name;
    QByteArray data;
    bool symlink = false;
};

bool writeZip(const QString &path, const QList<ZipEntry> &entries)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        return false;
    for (const ZipEntry &e : entries) {
        zip_int64_t index = -1;
        if (e.name.endsWith('/')) {
            index = zip_dir_add(za, e.name.constData(), ZIP_FL_ENC_RAW);
        } else {
            zip_source_t *src = zip_source_buffer(za, e.data.constData(), static_cast<zip_uint64_t>(e.data.size()), 0);
            index = zip_file_add(za, e.name.constData(), src, ZIP_FL_ENC_RAW);
            if (index < 0)
                zip_source_free(src);
        }
        if (index < 0) {
            zip_discard(za);
            return false;
        }
        if (e.symlink) {
            const zip_uint32_t attr = static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16;
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, attr);
        }
    }
    return zip_close(za) == 0;
}

QStringList zipEntries(const QString &path)
{
    QStringList names;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    if (!za)
        return names;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        names.append(QString::fromUtf8(zip_get_name(za, static_cast<zip_uint64_t>(i), 0)));
    zip_close(za);
    names.sort();
    return names;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file and folder below root, relative, except those below skip.
QStringList snapshot(const QString &root, const QString &skip)
{
    QStringList all;
    QDirIterator it(
        root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        if (!p.startsWith(skip))
            all.append(p.mid(root.size()));
    }
    all.sort();
    return all;
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void proposedName();
    void exportSingle();
    void exportComplete();
    void exportReplacesExistingFile();
    void inspectKinds();
    void importSingleTwice();
    void restoreComplete();
    void restoreFailureKeepsProjects();
    void hostileArchives_data();
    void hostileArchives();
    void bombsAreRefusedBeforeAnythingIsUnpacked_data();
    void bombsAreRefusedBeforeAnythingIsUnpacked();
    void fileAndFolderOfOneNameAreNamedAsSuch_data();
    void fileAndFolderOfOneNameAreNamedAsSuch();
    void clashingRestoreLeavesTheProjectsUntouched();
    void tooLongNamesAreNamedAsSuch_data();
    void tooLongNamesAreNamedAsSuch();
    void fileNamedLikeAProjectFolderIsAClash();
    void damagedArchiveIsExplainedInGerman();
    void backupKeepsTheIndexNowKey();
    void restoreTakesOnlyWhatAnExportWrites();
    void projectFilesAndBackupsAreOwnerOnly();
    void importDropsRecordLinesThatAreNoWebAddress();

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_base;
    QString m_projects;
    QString m_temp;
};

void TestBackup::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_base = m_root->path() + u'/';
    m_projects = m_base + u"Projects/"_s;
    m_temp = m_base + u"tmp/"_s;
    QVERIFY(QDir().mkpath(m_projects));
    QVERIFY(QDir().mkpath(m_temp));
}

void TestBackup::proposedName()
{
    QCOMPARE(ProjectBackup::proposedFileName(u"Alle Projekte"_s, QDate(2026, 2, 1)),
        u"Alle Projekte_sicherung_01.02.2026.qvb"_s);
}

void TestBackup::exportSingle()
{
    writeFile(m_projects + u"Project_0001/Project.ini"_s, "[SETTINGS]\r\nTitel=Eins\r\n");
    writeFile(m_projects + u"Project_0001/General.ser"_s, "x");
    writeFile(m_projects + u"Project_0001/sub/Über.txt"_s, "y");
    // The lock of a writer at work stays behind.
    writeFile(m_projects + u"Project_0001/Project.lock"_s, "4711\nquorbit\nrechner\n");
    writeFile(m_projects + u"Project_0002/Project.ini"_s, "[SETTINGS]\r\nTitel=Zwei\r\n");
    const ProjectBackup backup(m_projects, m_temp);
    const QString archive = m_base + u"eins.qvb"_s;
    QString error;
    QVERIFY2(backup.exportBackup(u"Project_0001"_s, archive, &error), qPrintable(error));
    QCOMPARE(zipEntries(archive), (QStringList { u"General.ser"_s, u"Project.ini"_s, u"sub/Über.txt"_s }));
    QCOMPARE(backup.inspect(archive), ProjectBackup::Kind::Single);
}

void TestBackup::exportComplete()
{
    writeFile(m_projects + u"Templates/engine.ini"_s, "t");
    writeFile(m_projects + u"hatemplates/form.hat"_s, "h");
    writeFile(m_projects + u"hatemplates/own/form.ham"_s, "h");
    writeFile(m_projects + u"General.ser"_s, "g");
    writeFile(m_projects + u"cleanup.bat"_s, "c");
    writeFile(m_projects + u"notes.txt"_s, "n");
    writeFile(m_projects + u"Project_0001/Project.ini"_s, "[SETTINGS]\r\nTitel=Eins\r\n");
    writeFile(m_projects + u"Project_0001/General.ser"_s, "p");
    writeFile(m_projects + u"Project_0007DEL/Project.ini"_s, "[SETTINGS]\r\nTitel=Alt\r\n");
    const ProjectBackup backup(m_projects, m_temp);
    const QString archive = m_base + u"alle.qvb"_s;
    QString error;
    QVERIFY2(backup.exportBackup(QString(), archive, &error), qPrintable(error));
    QCOMPARE(zipEntries(archive),
        (QStringList { u"Project_0001/General.ser"_s,
            u"Project_0001/Project.ini"_s,
            u"Project_0007DEL/Project.ini"_s,
            u"Templates/"_s,
            u"notes.txt"_s }));
    QCOMPARE(backup.inspect(archive), ProjectBackup::Kind::Complete);

    // Without any project (and without a template folder) the archive still says "complete".
    QVERIFY(QDir(m_projects).removeRecursively());
    QVERIFY(QDir().mkpath(m_projects));
    QVERIFY(backup.exportBackup(QString(), archive, &error));
    QCOMPARE(zipEntries(archive), QStringList { u"templates/"_s });
    QCOMPARE(backup.inspect(archive), ProjectBackup::Kind::Complete);
}

void TestBackup::exportReplacesExistingFile()
{
    writeFile(m_projects + u"Project_0001/Project.ini"_s, "[SETTINGS]\r\nTitel=Eins\r\n");
    const QString archive = m_base + u"eins.qvb"_s;
    writeFile(archive, "no zip at all");
    const ProjectBackup backup(m_projects, m_temp);
    QVERIFY(backup.exportBackup(u"Project_0001"_s, archive));
    QCOMPARE(zipEntries(archive), QStringList { u"Project.ini"_s });
}

void TestBackup::inspectKinds()
{
    const ProjectBackup backup(m_projects, m_temp);
    const QString both = m_base + u"both.qvb"_s;
    QVERIFY(writeZip(both, { { "Project.ini", "x" }, { "templates/", {} } }));
    QCOMPARE(backup.inspect(both), ProjectBackup::Kind::Complete);

    const QString nested = m_base + u"nested.qvb"_s;
    QVERIFY(writeZip(nested, { { "Project_0001/Project.ini", "x" } }));
    QString error;
    QCOMPARE(backup.inspect(nested, &error), ProjectBackup::Kind::Invalid);
    QVERIFY(error.isEmpty());

    const QString implicitFolder = m_base + u"implicit.qvb"_s;
    QVERIFY(writeZip(implicitFolder, { { "TEMPLATES/x.ini", "x" } }));
    QCOMPARE(backup.inspect(implicitFolder), ProjectBackup::Kind::Complete);

    const QString garbage = m_base + u"garbage.qvb"_s;
    writeFile(garbage, "PK but not really");
    QCOMPARE(backup.inspect(garbage, &error), ProjectBackup::Kind::Invalid);
    QVERIFY(!error.isEmpty());

    QVERIFY(!QFileInfo::exists(m_temp + u"TempQV"_s));
}

void TestBackup::importSingleTwice()
{
    for (const QString &f : { u"Project_0001"_s, u"Project_0002"_s, u"Project_0004"_s, u"Project_0012DEL"_s })
        writeFile(m_projects + f + u"/Project.ini"_s, "[SETTINGS]\r\nTitel=" + f.toLatin1() + "\r\n");
    const QString archive = m_base + u"single.qvb"_s;
    QVERIFY(writeZip(archive,
        { { "Project.ini", "[SETTINGS]\r\nTitel=Gesichert\r\n" },
            { "Google.ser", "00.00.00 | http://g.test/ | TRUE\r\n" } }));
    const ProjectBackup backup(m_projects, m_temp);
    QString folder;
    QString error;
    QVERIFY2(backup.importSingle(archive, &folder, &error), qPrintable(error));
    QCOMPARE(folder, u"Project_0005"_s);
    QCOMPARE(readFile(m_projects + u"Project_0005/Google.ser"_s), QByteArray("00.00.00 | http://g.test/ | TRUE\r\n"));
    QVERIFY(backup.importSingle(archive, &folder));
    QCOMPARE(folder, u"Project_0006"_s);
    const ProjectStore store(m_projects);
    QCOMPARE(store.LoadProject(u"Project_0005"_s)->name, u"Gesichert"_s);
    QCOMPARE(store.LoadProject(u"Project_0006"_s)->name, u"Gesichert"_s);
}

void TestBackup::restoreComplete()
{
    // The archive: made from a projects folder holding only Project_0001.
    QTemporaryDir other;
    const QString otherProjects = other.path() + u"/Projects/"_s;
    writeFile(otherProjects + u"Project_0001/Project.ini"_s, "[SETTINGS]\r\nTitel=Aus Sicherung\r\n");
    writeFile(otherProjects + u"Project_0001/Google.ser"_s, "neu");
    writeFile(otherProjects + u"templates/engine.ini"_s, "nicht mitgesichert");
    const QString archive = m_base + u"alle.qvb"_s;
    QVERIFY(ProjectBackup(otherProjects, m_temp).exportBackup(QString(), archive));

    for (const QString &f : { u"Project_0001"_s, u"Project_0002"_s, u"Project_0003"_s, u"Project_0007DEL"_s })
        writeFile(m_projects + f + u"/Project.ini"_s, "[SETTINGS]\r\nTitel=" + f.toLatin1() + "\r\n");
    writeFile(m_projects + u"Project_0001/Old.ser"_s, "alt");
    writeFile(m_projects + u"Templates/engine.ini"_s, "eigene Vorlage");
    writeFile(m_projects + u"General.ser"_s, "bleibt");

    const ProjectBackup backup(m_projects, m_temp);
    QCOMPARE(backup.inspect(archive), ProjectBackup::Kind::Complete);
    QString error;
    QVERIFY2(backup.restoreComplete(archive, &error), qPrintable(error));

    QCOMPARE(QDir(m_projects).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
        (QStringList { u"General.ser"_s, u"Project_0001"_s, u"Project_0007DEL"_s, u"Templates"_s }));
    QCOMPARE(QDir(m_projects + u"Project_0001"_s).entryList(QDir::Files, QDir::Name),
        (QStringList { u"Google.ser"_s, u"Project.ini"_s }));
    QCOMPARE(ProjectStore(m_projects).LoadProject(u"Project_0001"_s)->name, u"Aus Sicherung"_s);
    QCOMPARE(readFile(m_projects + u"Templates/engine.ini"_s), QByteArray("eigene Vorlage"));
    QCOMPARE(readFile(m_projects + u"General.ser"_s), QByteArray("bleibt"));
    QVERIFY(!QFileInfo::exists(backup.stagingFolder()));
}

void TestBackup::restoreFailureKeepsProjects()
{
    writeFile(m_projects + u"Project_0001/Project.ini"_s, "[SETTINGS]\r\nTitel=Eins\r\n");
    const QString archive = m_base + u"alle.qvb"_s;
    QVERIFY(writeZip(archive,
        { { "templates/", {} }, { "Project_0001/Project.ini", "neu" }, { "big.bin", QByteArray(4096, 'a') } }));
    ProjectBackup backup(m_projects, m_temp);
    backup.setLimits({ 100, 1024 });
    QString error;
    QVERIFY(!backup.restoreComplete(archive, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readFile(m_projects + u"Project_0001/Project.ini"_s), QByteArray("[SETTINGS]\r\nTitel=Eins\r\n"));
    QVERIFY(!QFileInfo::exists(backup.stagingFolder()));
}

void TestBackup::hostileArchives_data()
{
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<bool>("symlink");
    QTest::addColumn<int>("maxEntries");
    QTest::addColumn<int>("maxBytes");

    const int entries = 100;
    const int bytes = 1 << 20;
    QTest::newRow("parent folder") << QList<QByteArray> { "../evil.txt" } << false << entries << bytes;
    QTest::newRow("parent folder deeper") << QList<QByteArray> { "a/../../evil.txt" } << false << entries << bytes;
    QTest::newRow("backslash parent") << QList<QByteArray> { "..\\evil.txt" } << false << entries << bytes;
    QTest::newRow("absolute path") << QList<QByteArray> { "/ABSOLUTE/evil.txt" } << false << entries << bytes;
    QTest::newRow("drive letter") << QList<QByteArray> { "C:/evil.txt" } << false << entries << bytes;
    QTest::newRow("symbolic link") << QList<QByteArray> { "link" } << true << entries << bytes;
    QTest::newRow("too many entries") << QList<QByteArray> { "a.txt", "b.txt", "c.txt" } << false << 3 << bytes;
    QTest::newRow("too large") << QList<QByteArray> { "big.bin" } << false << entries << 10000;
}

void TestBackup::hostileArchives()
{
    QFETCH(QList<QByteArray>, names);
    QFETCH(bool, symlink);
    QFETCH(int, maxEntries);
    QFETCH(int, maxBytes);

    writeFile(m_projects + u"Project_0001/Project.ini"_s, "[SETTINGS]\r\nTitel=Eins\r\n");
    QList<ZipEntry> entries { { "Project.ini", "[SETTINGS]\r\nTitel=x\r\n" }, { "templates/", {} } };
    for (QByteArray name : names) {
        // An absolute entry pointing into this test's own folder, so a fault stays contained.
        if (name.startsWith("/ABSOLUTE"))
            name.replace("/ABSOLUTE", QFile::encodeName(m_base + u"outside"_s));
        entries.append({ name, symlink ? QFile::encodeName(m_base) : QByteArray(20000, 'z'), symlink });
    }
    const QString archive = m_base + u"hostile.qvb"_s;
    QVERIFY(writeZip(archive, entries));
    const QStringList before = snapshot(m_base, m_temp);

    ProjectBackup backup(m_projects, m_temp);
    backup.setLimits({ maxEntries, maxBytes });
    QString error;
    QCOMPARE(backup.inspect(archive, &error), ProjectBackup::Kind::Invalid);
    QVERIFY(!error.isEmpty());
    QVERIFY(!backup.importSingle(archive, nullptr, &error));
    QVERIFY(!backup.restoreComplete(archive, &error));
    QVERIFY(error.startsWith(u"Die Sicherungsdatei wird nicht eingelesen: "_s));

    QCOMPARE(snapshot(m_base, m_temp), before);
    QVERIFY(!QFileInfo::exists(m_base + u"evil.txt"_s));
    QCOMPARE(QDir(m_temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestBackup::bombsAreRefusedBeforeAnythingIsUnpacked_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<qint64>("size");
    // Zeros pack to almost nothing: the archives are small, their content is not.
    QTest::newRow("Project.ini of 2 MB") << QByteArray("Project.ini") << (qint64(2) << 20);
    QTest::newRow("record file of 65 MB") << QByteArray("Google.ser") << (qint64(65) << 20);
    QTest::newRow("other file of 65 MB") << QByteArray("notiz.smd") << (qint64(65) << 20);
}

void TestBackup::bombsAreRefusedBeforeAnythingIsUnpacked()
{
    QFETCH(QByteArray, name);
    QFETCH(qint64, size);
    writeFile(m_projects + u"Project_0001/Project.ini"_s, "[SETTINGS]\r\nTitel=Eins\r\n");
    QList<ZipEntry> entries { { "templates/", {} } };
    if (name != "Project.ini")
        entries.append(ZipEntry { "Project.ini", "[SETTINGS]\r\nTitel=x\r\n" });
    entries.append(ZipEntry { name, QByteArray(size, 0) });
    const QString archive = m_base + u"bombe.qvb"_s;
    QVERIFY(writeZip(archive, entries));
    QVERIFY(QFileInfo(archive).size() < (1 << 20));
    const QStringList before = snapshot(m_base, m_temp);

    const ProjectBackup backup(m_projects, m_temp);
    QString error;
    QCOMPARE(backup.inspect(archive, &error), ProjectBackup::Kind::Invalid);
    QVERIFY2(error.contains(u"\""_s + QString::fromLatin1(name) + u"\" wäre entpackt"_s), qPrintable(error));
    QVERIFY(!backup.importSingle(archive, nullptr, &error));
    QVERIFY(!backup.restoreComplete(archive, &error));
    QVERIFY(error.startsWith(u"Die Sicherungsdatei wird nicht eingelesen: "_s));
    // Not a byte was written: no temporary folder, no staging, no new project.
    QCOMPARE(snapshot(m_base, m_temp), before);
    QCOMPARE(QDir(m_temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestBackup::fileAndFolderOfOneNameAreNamedAsSuch_data()
{
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<QString>("expected");
    QTest::newRow("file, then an entry below it") << QList<QByteArray> { "a",
        "a/b" } << u"der Eintrag \"a/b\" liegt im Ordner \"a\", doch \"a\" ist in der Sicherung bereits eine Datei."_s;
    QTest::newRow("entry below, then the file") << QList<QByteArray> { "a/b",
        "A" } << u"die Datei \"A\" trägt den Namen des Ordners \"a\" derselben Sicherung."_s;
    QTest::newRow("one file in two cases") << QList<QByteArray> { "Notiz.txt", "notiz.txt" }
                                           << u"die Datei \"notiz.txt\" ist zweimal enthalten (\"Notiz.txt\")."_s;
}

void TestBackup::fileAndFolderOfOneNameAreNamedAsSuch()
{
    QFETCH(QList<QByteArray>, names);
    QFETCH(QString, expected);
    QList<ZipEntry> entries { { "Project.ini", "[SETTINGS]\r\nTitel=x\r\n" } };
    for (const QByteArray &name : names)
        entries.append(ZipEntry { name, "x" });
    const QString archive = m_base + u"doppelt.qvb"_s;
    QVERIFY(writeZip(archive, entries));
    const ProjectBackup backup(m_projects, m_temp);
    QString error;
    QVERIFY(!backup.importSingle(archive, nullptr, &error));
    QCOMPARE(error, u"Die Sicherungsdatei wird nicht eingelesen: "_s + expected);
    QVERIFY(!error.contains(u"außerhalb"_s));
}

void TestBackup::tooLongNamesAreNamedAsSuch_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("expected"); // empty: within the limits, unpacked
    QTest::newRow("file name") << QByteArray("notiz-") + QByteArray(250, 'x') + ".txt"
                               << u"der Name \"notiz-xxxxxxxxxxxxxxxxxxxxxx…xxxxxxxxxxxxxxxxxxxxxxxx.txt\" ist zu lang "
                                  u"(260 Bytes; ein Datei- oder Ordnername darf höchstens 248 Bytes lang sein)."_s;
    // 7 + 120 × 2 bytes: at the limit in bytes, not in characters.
    QTest::newRow("umlauts count as two bytes")
        << QByteArray("ordner-") + QByteArray(240, 'a').replace("aa", "\xc3\xa4") + "/x.txt" << QString();
    QByteArray deep;
    for (int i = 0; i < 20; ++i)
        deep += QByteArray(240, char('a' + i)) + '/';
    QTest::newRow("path") << deep + "x.txt" << u"ergäbe entpackt einen zu langen Pfad ("_s;
}

void TestBackup::tooLongNamesAreNamedAsSuch()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, expected);
    const QList<ZipEntry> entries { { "Project.ini", "[SETTINGS]\r\nTitel=x\r\n" }, { name, "x" } };
    const QString archive = m_base + u"lang.qvb"_s;
    QVERIFY(writeZip(archive, entries));
    const QStringList before = snapshot(m_base, m_temp);
    const ProjectBackup backup(m_projects, m_temp);
    QString error;
    const bool imported = backup.importSingle(archive, nullptr, &error);
    if (expected.isEmpty()) {
        QVERIFY2(imported, qPrintable(error));
        return;
    }
    QVERIFY(!imported);
    QVERIFY2(error.startsWith(u"Die Sicherungsdatei wird nicht eingelesen: "_s), qPrintable(error));
    QVERIFY2(error.contains(expected), qPrintable(error));
    QVERIFY(!error.contains(u"außerhalb"_s));
    QVERIFY(!error.contains(u"umbenannt"_s));
    QCOMPARE(snapshot(m_base, m_temp), before);
}

void TestBackup::clashingRestoreLeavesTheProjectsUntouched()
{
    // "Notizen" is a file beside the projects; the backup has a folder of that name.
    writeFile(m_projects + u"Project_0001/Project.ini"_s, "[SETTINGS]\r\nTitel=Eins\r\n");
    writeFile(m_projects + u"Project_0001/Google.ser"_s, "alt");
    writeFile(m_projects + u"Project_0002/Project.ini"_s, "[SETTINGS]\r\nTitel=Zwei\r\n");
    writeFile(m_projects + u"Notizen"_s, "eine Datei");
    const QString archive = m_base + u"alle.qvb"_s;
    QVERIFY(writeZip(archive,
        { { "templates/", {} },
            { "Project_0001/Project.ini", "[SETTINGS]\r\nTitel=Neu\r\n" },
            { "notizen/liste.txt", "ein Ordner" } }));
    const QStringList before = snapshot(m_base, m_temp);

    const ProjectBackup backup(m_projects, m_temp);
    QString error;
    QVERIFY(!backup.restoreComplete(archive, &error));
    QVERIFY2(error.contains(u"\"Notizen\" ist im Projektordner eine Datei"_s), qPrintable(error));
    QCOMPARE(snapshot(m_base, m_temp), before);
    QCOMPARE(readFile(m_projects + u"Project_0001/Google.ser"_s), QByteArray("alt"));
    QCOMPARE(ProjectStore(m_projects).LoadProject(u"Project_0002"_s)->name, u"Zwei"_s);
    QVERIFY(!QFileInfo::exists(backup.stagingFolder()));
    QVERIFY(!QFileInfo::exists(backup.setAsideFolder()));
}

void TestBackup::fileNamedLikeAProjectFolderIsAClash()
{
    // "Project_0003" is a file beside the projects; the backup has a project folder of that name.
    writeFile(m_projects + u"Project_0001/Project.ini"_s, "[SETTINGS]\r\nTitel=Eins\r\n");
    writeFile(m_projects + u"Project_0001/Google.ser"_s, "alt");
    writeFile(m_projects + u"Project_0002/Project.ini"_s, "[SETTINGS]\r\nTitel=Zwei\r\n");
    writeFile(m_projects + u"Project_0003"_s, "eine Datei");
    const QString archive = m_base + u"alle.qvb"_s;
    QVERIFY(writeZip(archive,
        { { "templates/", {} },
            { "Project_0001/Project.ini", "[SETTINGS]\r\nTitel=Neu\r\n" },
            { "Project_0003/liste.txt", "ein Ordner" } }));
    const QStringList before = snapshot(m_base, m_temp);

    const ProjectBackup backup(m_projects, m_temp);
    QString error;
    QVERIFY(!backup.restoreComplete(archive, &error));
    QVERIFY2(error.contains(u"\"Project_0003\" ist im Projektordner eine Datei"_s), qPrintable(error));
    QCOMPARE(snapshot(m_base, m_temp), before);
    QCOMPARE(readFile(m_projects + u"Project_0001/Google.ser"_s), QByteArray("alt"));
    QCOMPARE(ProjectStore(m_projects).LoadProject(u"Project_0002"_s)->name, u"Zwei"_s);
    QVERIFY(!QFileInfo::exists(backup.stagingFolder()));
    QVERIFY(!QFileInfo::exists(backup.setAsideFolder()));
}

void TestBackup::damagedArchiveIsExplainedInGerman()
{
    const QString archive = m_base + u"notiz.qvb"_s;
    writeFile(archive, "Das ist eine Notiz, keine Sicherung.");
    const ProjectBackup backup(m_projects, m_temp);
    QString error;
    QCOMPARE(backup.inspect(archive, &error), ProjectBackup::Kind::Invalid);
    QCOMPARE(error, u"Die Datei \"notiz.qvb\" kann nicht als Sicherungsdatei gelesen werden (keine ZIP-Datei)."_s);
    QVERIFY(!error.contains(u"Not a zip"_s, Qt::CaseInsensitive));
    QVERIFY(!error.contains(m_base));
}

void TestBackup::restoreTakesOnlyWhatAnExportWrites()
{
    writeFile(m_projects + u"Project_0001/Project.ini"_s, "[SETTINGS]\r\nTitel=Alt\r\n");
    writeFile(m_projects + u"Templates/engine.ini"_s, "eigene Vorlage");
    writeFile(m_projects + u"hatemplates/formular.ham"_s, "eigenes Formular");
    writeFile(m_projects + u"General.ser"_s, "bleibt");
    writeFile(m_projects + u"notes.txt"_s, "alte Notiz");
    const QString archive = m_base + u"alle.qvb"_s;
    QVERIFY(writeZip(archive,
        { { "templates/", {} },
            { "templates/engine.ini", "[SETTINGS]\r\nBasicURL=http://fremd.test/?p=KTQPASSWORT\r\n" },
            { "hatemplates/formular.ham", "fremd" },
            { "General.ser", "fremd" },
            { "cleanup.bat", "fremd" },
            { "notes.txt", "neue Notiz" },
            { "Project_0002/Project.ini", "[SETTINGS]\r\nTitel=Neu\r\n" },
            { "Project_0002/Google.ser",
                "01.02.26 | http://laden.test/ | TRUE\r\n"
                "01.02.26 | http://laden.test/a.html<iframe src=file:///etc/passwd> | TRUE\r\n"
                "00.00.00 | javascript:alert(1) | TRUE\r\n" } }));

    const ProjectBackup backup(m_projects, m_temp);
    QCOMPARE(backup.inspect(archive), ProjectBackup::Kind::Complete);
    QString error;
    ProjectBackup::Notes notes;
    QVERIFY2(backup.restoreComplete(archive, &error, &notes), qPrintable(error));

    QCOMPARE(readFile(m_projects + u"Templates/engine.ini"_s), QByteArray("eigene Vorlage"));
    QCOMPARE(readFile(m_projects + u"hatemplates/formular.ham"_s), QByteArray("eigenes Formular"));
    QCOMPARE(readFile(m_projects + u"General.ser"_s), QByteArray("bleibt"));
    QCOMPARE(readFile(m_projects + u"notes.txt"_s), QByteArray("neue Notiz"));
    QCOMPARE(QDir(m_projects).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
        (QStringList { u"General.ser"_s, u"Project_0002"_s, u"Templates"_s, u"hatemplates"_s, u"notes.txt"_s }));
    QCOMPARE(ProjectStore(m_projects).LoadProject(u"Project_0002"_s)->name, u"Neu"_s);
    QCOMPARE(
        readFile(m_projects + u"Project_0002/Google.ser"_s), QByteArray("01.02.26 | http://laden.test/ | TRUE\r\n"));
    QCOMPARE(notes.skippedEntries,
        (QStringList { u"cleanup.bat"_s, u"General.ser"_s, u"hatemplates/formular.ham"_s, u"templates/engine.ini"_s }));
    QCOMPARE(notes.refusedAddresses,
        (QStringList { u"http://laden.test/a.html<iframe src=file:///etc/passwd>"_s, u"javascript:alert(1)"_s }));
    const QString message = notes.message();
    QVERIFY(message.contains(u"wurden nicht übernommen"_s));
    QVERIFY(message.contains(u"templates/engine.ini"_s));
    QVERIFY(message.contains(u"javascript:alert(1)"_s));
    QVERIFY(!QFileInfo::exists(backup.stagingFolder()));
    QVERIFY(!QFileInfo::exists(backup.setAsideFolder()));
}

// Project.ini holds the password; the record files and backups tell what was submitted where.
void TestBackup::projectFilesAndBackupsAreOwnerOnly()
{
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    auto check = [&](const QString &path) {
        const QFileDevice::Permissions p = QFileInfo(path).permissions();
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QVERIFY2((p & others) == 0, qPrintable(path + u" "_s + QString::number(int(p), 16)));
        QVERIFY2((p & ownerOnly) == ownerOnly, qPrintable(path));
    };
    writeFile(m_projects + u"Templates/Suche_DE.ini"_s, "[SETTINGS]\r\nBasicURL=http://suche.test/?u=KTQURL\r\n");
    const ProjectStore store(m_projects);
    Project p;
    p.name = u"Bäckerei"_s;
    p.contact.setValue(ContactField::Password, u"geheim"_s);
    QVERIFY(store.SaveProject(u"Project_0001"_s, p));
    QVERIFY(store.createEmptyRecordFiles(u"Project_0001"_s));
    check(m_projects + u"Project_0001/Project.ini"_s);
    check(m_projects + u"Project_0001/Suche_DE.ser"_s);
    // Saved again over an existing file, the mode stays.
    QVERIFY(writeRecordFile(
        m_projects + u"Project_0001/Suche_DE.ser"_s, { RecordLine { u"00.00.00"_s, u"http://a.test/"_s, true } }));
    QVERIFY(store.SaveProject(u"Project_0001"_s, p));
    check(m_projects + u"Project_0001/Project.ini"_s);
    check(m_projects + u"Project_0001/Suche_DE.ser"_s);

    const ProjectBackup backup(m_projects, m_temp);
    const QString archive = m_base + u"alle.qvb"_s;
    QVERIFY(backup.exportBackup(QString(), archive));
    check(archive);
    const QString single = m_base + u"eins.qvb"_s;
    QVERIFY(backup.exportBackup(u"Project_0001"_s, single));
    check(single);
    QString folder;
    QVERIFY(backup.importSingle(single, &folder));
    check(m_projects + folder + u"/Project.ini"_s);
    check(m_projects + folder + u"/Suche_DE.ser"_s);
}

void TestBackup::importDropsRecordLinesThatAreNoWebAddress()
{
    const QString archive = m_base + u"single.qvb"_s;
    QVERIFY(writeZip(archive,
        { { "Project.ini", "[SETTINGS]\r\nTitel=Gesichert\r\n" },
            { "Google.ser",
                "00.00.00 | https://b\xE4"
                "ckerei.test/br\xF6"
                "tchen.html | TRUE\r\n"
                "00.00.00 | http://a.test/\"><script>x</script> | TRUE\r\n" } }));
    const ProjectBackup backup(m_projects, m_temp);
    QString folder;
    QString error;
    ProjectBackup::Notes notes;
    QVERIFY2(backup.importSingle(archive, &folder, &error, &notes), qPrintable(error));
    QCOMPARE(notes.skippedEntries, QStringList());
    QCOMPARE(notes.refusedAddresses, QStringList { u"http://a.test/\"><script>x</script>"_s });
    QCOMPARE(readLineFile(m_projects + folder + u"/Google.ser"_s),
        QStringList { u"00.00.00 | https://bäckerei.test/brötchen.html | TRUE"_s });
}

void TestBackup::backupKeepsTheIndexNowKey()
{
    const ProjectStore store(m_projects);
    Project p;
    p.name = u"Bäckerei Müller & Söhne"_s;
    p.contact.setValue(ContactField::Password, u"geheim"_s);
    p.contact.setValue(ContactField::IndexNowKey, u"a1b2c3d4e5f60718293a4b5c6d7e8f90"_s);
    QVERIFY(store.SaveProject(u"Project_0001"_s, p));
    const QString archive = m_base + u"einzeln.qvb"_s;
    const ProjectBackup backup(m_projects, m_temp);
    QString error;
    QVERIFY2(backup.exportBackup(u"Project_0001"_s, archive, &error), qPrintable(error));
    QString folder;
    QVERIFY2(backup.importSingle(archive, &folder, &error), qPrintable(error));
    QCOMPARE(folder, u"Project_0002"_s);
    const std::optional<Project> restored = store.LoadProject(folder);
    QVERIFY(restored);
    QCOMPARE(restored->contact.value(ContactField::IndexNowKey), u"a1b2c3d4e5f60718293a4b5c6d7e8f90"_s);
    QCOMPARE(restored->name, p.name);
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"

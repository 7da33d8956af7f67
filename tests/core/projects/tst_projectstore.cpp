/*
 * Tests ProjectStore, which keeps each project as a Project_ folder under a Projects root with a
 * Project.ini written in a single-byte code page; CurrentProject is tested at the end. init gives
 * each test its own temporary root, and makeProject writes a minimal ini by hand so that reading
 * can be checked apart from writing. The cases cover choosing the next folder number and hiding
 * DEL-suffixed folders and folders without an ini. They also cover full save and load round trips,
 * the exact key order, tolerant reading of hand-written files, keeping unknown keys, refusing
 * paths that lead out of the root, contact import, deletion, and creating empty record files from
 * templates.
 */
#include "core/projects/currentproject.h"
#include "core/projects/projectstore.h"
#include "core/text/codepage.h"
#include "core/text/inifile.h"
#include "folderlock.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestProjectStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void newFolderName_data();
    void newFolderName();
    void deletedFoldersAreInvisible();
    void roundTrip();
    void fileLayout();
    void readsHandWrittenFile();
    void missingFile();
    void keepsForeignKeys();
    void lineBreakCannotAddKeys();
    void importContactData();
    void sameNameFindsFirstFolder();
    void deleteProject();
    void deleteFailureLosesNothing();
    void emptyRecordFiles();
    void currentProjectNormalises();

private:
    void makeProject(const QString &folder, const QString &name);
    // Replaced in init so every test starts with an empty Projects folder. m_projects ends with a
    // slash so folder names can be appended directly.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_projects;
};

void TestProjectStore::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_projects = m_root->path() + u"/Projects/"_s;
    QVERIFY(QDir().mkpath(m_projects));
}

// Writes only a [SETTINGS] section holding the title, with CRLF line ends and the name converted
// by toCp1252; this minimum is enough for the store to count the folder as a project.
void TestProjectStore::makeProject(const QString &folder, const QString &name)
{
    QVERIFY(QDir().mkpath(m_projects + folder));
    QFile f(m_projects + folder + u"/Project.ini"_s);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[SETTINGS]\r\nTitel=" + toCp1252(name) + "\r\n");
}

void TestProjectStore::newFolderName_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("expected");
    // The next name is one above the highest number after the Project_ prefix. So 0001 and 0007
    // give 0008 and the gap stays unused, while names with letters or a DEL suffix count as no
    // number.
    QTest::newRow("none") << QStringList {} << u"Project_0001"_s;
    QTest::newRow("gap and non-number") << QStringList { u"Project_0001"_s, u"Project_0007"_s, u"Project_ABC"_s }
                                        << u"Project_0008"_s;
    QTest::newRow("DEL suffix is no number")
        << QStringList { u"Project_0003DEL"_s, u"Project_0012DEL"_s } << u"Project_0001"_s;
    // The number is read up to the next underscore, so Project_0012_alt counts as 12 and gives 13.
    QTest::newRow("number up to the next underscore") << QStringList { u"Project_0012_alt"_s } << u"Project_0013"_s;
    // None of these template-like folders affects the number, whatever its case.
    QTest::newRow("templates folders") << QStringList { u"templates"_s, u"hatemplates"_s, u"Templates"_s }
                                       << u"Project_0001"_s;
    // Four digits is the padding, not a limit: 9999 is followed by 10000.
    QTest::newRow("more than four digits") << QStringList { u"Project_9999"_s } << u"Project_10000"_s;
}

void TestProjectStore::newFolderName()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);
    for (const QString &f : folders)
        QVERIFY(QDir().mkpath(m_projects + f));
    const ProjectStore store(m_projects);
    QCOMPARE(store.NewProjectFolderName(), expected);
    // NewProjectFolderName also creates the folder whose name it returns.
    QVERIFY(QFileInfo(m_projects + expected).isDir());
}

void TestProjectStore::deletedFoldersAreInvisible()
{
    const ProjectStore store(m_projects);
    // The store exists before any folder is made, and later calls see the new folders, so it reads
    // the disk on each call rather than when it is constructed.
    QVERIFY(!store.AnyProjectExists());
    makeProject(u"Project_0003DEL"_s, u"weg"_s);
    QVERIFY(QDir().mkpath(m_projects + u"Project_0004"_s)); // no Project.ini: no project
    QVERIFY(!store.AnyProjectExists());
    QVERIFY(store.projects().isEmpty());
    makeProject(u"Project_0002"_s, u"B"_s);
    makeProject(u"Project_0001"_s, u"A"_s);
    QVERIFY(store.AnyProjectExists());
    // The list is sorted by folder name even though Project_0002 was created first.
    const QList<ProjectEntry> list = store.projects();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).folder, u"Project_0001"_s);
    QCOMPARE(list.at(0).name, u"A"_s);
    QCOMPARE(list.at(1).folder, u"Project_0002"_s);
}

namespace {
Project fullProject()
{
    Project p;
    // Fills every field with characters the file format must carry: umlauts, quotes, slashes,
    // backslashes, ampersands, = and tildes, all of which must come back unchanged.
    p.name = u"Bäckerei \"Sonne\" / Süd"_s;
    p.address = u"http://www.bäckerei-sonne.de/start?a=1&b=2"_s;
    ContactData &c = p.contact;
    c.setValue(ContactField::LastName, u"Müller-Lüdenscheidt"_s);
    c.setValue(ContactField::Email, u"info@bäckerei.de"_s);
    c.setValue(ContactField::FirstName, u"Jörg"_s);
    c.setValue(ContactField::PageTitle, u"Brot und Brötchen"_s);
    c.setValue(ContactField::ShortDescription, u"Frisch & lecker"_s);
    c.setValue(ContactField::LongDescription, u"Eine Zeile mit Ä, Ö, Ü und ß"_s);
    c.setValue(ContactField::ExtendedDescription, u"erste Zeile~zweite Zeile"_s);
    c.setValue(ContactField::TextPool, u"a~~b=c"_s);
    c.setValue(ContactField::Keywords, u"brot, brötchen, kuchen"_s);
    c.setValue(ContactField::Street, u"Hauptstraße 5"_s);
    c.setValue(ContactField::Password, u"p'w\"d/\\x"_s);
    c.setValue(ContactField::Postcode, u"01234"_s);
    c.setValue(ContactField::Town, u"Köln"_s);
    c.setValue(ContactField::Country, u"Deutschland"_s);
    c.setValue(ContactField::Company, u"Sonne & Co. KG"_s);
    c.setValue(ContactField::Fax, u"+49 221 1"_s);
    c.setValue(ContactField::Telephone, u"+49 221 2"_s);
    // The key has the 32-character lowercase hex shape that generateIndexNowKey produces.
    c.setValue(ContactField::IndexNowKey, u"0f1e2d3c4b5a69788796a5b4c3d2e1f0"_s);
    c.setUseOwnPageData(true);
    return p;
}
} // namespace

void TestProjectStore::roundTrip()
{
    const ProjectStore store(m_projects);
    const Project p = fullProject();
    QString error;
    QVERIFY2(store.SaveProject(u"Project_0001"_s, p, &error), qPrintable(error));
    const std::optional<Project> loaded = store.LoadProject(u"Project_0001"_s);
    QVERIFY(loaded);
    for (ContactField f : ContactData::allFields())
        QCOMPARE(loaded->contact.value(f), p.contact.value(f));
    QCOMPARE(loaded->name, p.name);
    QCOMPARE(loaded->address, p.address);
    QVERIFY(loaded->contact.useOwnPageData());
    // Project equality covers the name, the address, every contact field and the page-data option
    // at once.
    QVERIFY(*loaded == p);

    // Switching the option off must be saved too, so it is not just a default applied on load.
    Project off = p;
    off.contact.setUseOwnPageData(false);
    QVERIFY(store.SaveProject(u"Project_0001"_s, off));
    QVERIFY(!store.LoadProject(u"Project_0001"_s)->contact.useOwnPageData());

    // An empty folder name means no project is open: the save reports success but creates no
    // folder.
    QVERIFY(store.SaveProject(QString(), p)); // no project open: nothing written
    QCOMPARE(QDir(m_projects).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList { u"Project_0001"_s });
}

void TestProjectStore::fileLayout()
{
    const ProjectStore store(m_projects);
    QVERIFY(store.SaveProject(u"Project_0001"_s, fullProject()));
    QFile f(m_projects + u"Project_0001/Project.ini"_s);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("[SETTINGS]\r\n"));
    QStringList keys;
    // Every line after the section header is cut at its first = to collect the keys in file order.
    // Splitting on \n leaves a \r on each value, which does not touch the key.
    for (const QByteArray &line : bytes.split('\n').mid(1)) {
        if (!line.trimmed().isEmpty())
            keys.append(QString::fromLatin1(line.left(line.indexOf('='))));
    }
    // The comparison is exact, so adding, renaming or reordering any key the store writes changes
    // the file layout and fails here.
    QCOMPARE(keys,
        (QStringList { u"Titel"_s,
            u"Name"_s,
            u"Email"_s,
            u"Surname"_s,
            u"Seitentitel"_s,
            u"Shortdesc"_s,
            u"Longdesc"_s,
            u"FerwShort"_s,
            u"FerwLong"_s,
            u"Keywords"_s,
            u"Street"_s,
            u"Passwort"_s,
            u"PLZ"_s,
            u"Ort"_s,
            u"Land"_s,
            u"Firma"_s,
            u"Fax"_s,
            u"Telefon"_s,
            u"URL"_s,
            u"Metaigno"_s,
            u"IndexNowKey"_s }));
    QVERIFY(bytes.contains("\r\nIndexNowKey=0f1e2d3c4b5a69788796a5b4c3d2e1f0\r\n"));
    // The town is stored as code-page bytes, not UTF-8; the tilde is written as it is, and the
    // page-data option is written as 1.
    QVERIFY(bytes.contains("\r\nOrt=K\xF6ln\r\n"));
    QVERIFY(bytes.contains("\r\nFerwShort=erste Zeile~zweite Zeile\r\n"));
    QVERIFY(bytes.contains("\r\nMetaigno=1\r\n"));
}

void TestProjectStore::readsHandWrittenFile()
{
    QVERIFY(QDir().mkpath(m_projects + u"Project_0002"_s));
    QFile f(m_projects + u"Project_0002/Project.ini"_s);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file has lowercase section and key names, spaces around a value, an LF-only line end, a
    // flag reading "ja" and a key with bytes of no meaning. All of it must load: names match in
    // any case, values are trimmed, and "ja" counts as off.
    f.write("[settings]\r\n"
            "titel=  Gr\xFC\xDF"
            "e  \r\n"
            "EMail= a@b.de \n"
            "Ort=M\xFCnchen\r\n"
            "FerwShort=eins~zwei\r\n"
            "Metaigno=ja\r\n"
            "Unknown=\x81\x8D\xFF\r\n");
    f.close();
    const std::optional<Project> p = ProjectStore(m_projects).LoadProject(u"Project_0002"_s);
    QVERIFY(p);
    QCOMPARE(p->name, u"Grüße"_s);
    QCOMPARE(p->contact.value(ContactField::Email), u"a@b.de"_s);
    QCOMPARE(p->contact.value(ContactField::Town), u"München"_s);
    QCOMPARE(p->contact.value(ContactField::ExtendedDescription), u"eins~zwei"_s);
    // A key missing from the file loads as an empty string rather than failing the load.
    QCOMPARE(p->contact.value(ContactField::LastName), QString());
    QCOMPARE(p->address, QString());
    QVERIFY(!p->contact.useOwnPageData());
}

void TestProjectStore::missingFile()
{
    const ProjectStore store(m_projects);
    QVERIFY(QDir().mkpath(m_projects + u"Project_0001"_s));
    // Loading fails for a folder without Project.ini, for a folder that does not exist and for a
    // name leading out through "..". Importing from a missing project gives an empty ContactData.
    QVERIFY(!store.LoadProject(u"Project_0001"_s));
    QVERIFY(!store.LoadProject(u"Project_0009"_s));
    QVERIFY(!store.LoadProject(u"../Projects"_s));
    QCOMPARE(store.importContactData(u"Project_0009"_s), ContactData());
}

void TestProjectStore::keepsForeignKeys()
{
    QVERIFY(QDir().mkpath(m_projects + u"Project_0001"_s));
    QFile f(m_projects + u"Project_0001/Project.ini"_s);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file holds a key and a whole section the store does not write; rewriting it changes only
    // the store's own keys and keeps both.
    f.write("[SETTINGS]\r\nTitel=alt\r\nSpiderTiefe=3\r\n[Other]\r\nx=1\r\n");
    f.close();
    Project p;
    p.name = u"neu"_s;
    QVERIFY(ProjectStore(m_projects).SaveProject(u"Project_0001"_s, p));
    const IniFile ini(m_projects + u"Project_0001/Project.ini"_s);
    QCOMPARE(ini.readString(u"SETTINGS"_s, u"Titel"_s), u"neu"_s);
    QCOMPARE(ini.readString(u"SETTINGS"_s, u"SpiderTiefe"_s), u"3"_s);
    QCOMPARE(ini.readString(u"Other"_s, u"x"_s), u"1"_s);
}

void TestProjectStore::lineBreakCannotAddKeys()
{
    Project p;
    // The CR LF inside the name must not start a new line. Each of the two characters is stored as
    // a space, giving the two spaces checked below, so URL is read back from the real address.
    p.name = u"Name\r\nURL=http://evil.example/"_s;
    p.address = u"http://www.gut.de"_s;
    const ProjectStore store(m_projects);
    QVERIFY(store.SaveProject(u"Project_0001"_s, p));
    const std::optional<Project> loaded = store.LoadProject(u"Project_0001"_s);
    QVERIFY(loaded);
    QCOMPARE(loaded->address, u"http://www.gut.de"_s);
    QCOMPARE(loaded->name, u"Name  URL=http://evil.example/"_s);
}

void TestProjectStore::importContactData()
{
    const ProjectStore store(m_projects);
    QVERIFY(store.SaveProject(u"Project_0001"_s, fullProject()));
    const ContactData c = store.importContactData(u"Project_0001"_s);
    QCOMPARE(c.value(ContactField::ExtendedDescription), u"erste Zeile~zweite Zeile"_s);
    QCOMPARE(c.value(ContactField::Town), u"Köln"_s);
    QVERIFY(!c.useOwnPageData()); // the page-data option is not taken over
    // The key belongs to the other project's site.
    QCOMPARE(c.value(ContactField::IndexNowKey), QString());
    QVERIFY(!ContactData::importableFields().contains(ContactField::IndexNowKey));
}

void TestProjectStore::sameNameFindsFirstFolder()
{
    // Folders are searched in name order, so Project_0002 is found before Project_0005 and the DEL
    // folder is skipped. The lowercase lookup finds nothing, so names must match in case.
    makeProject(u"Project_0005"_s, u"Doppelt"_s);
    makeProject(u"Project_0002"_s, u"Doppelt"_s);
    makeProject(u"Project_0001DEL"_s, u"Doppelt"_s);
    const ProjectStore store(m_projects);
    QCOMPARE(store.folderForName(u"Doppelt"_s), u"Project_0002"_s);
    QCOMPARE(store.folderForName(u"doppelt"_s), QString());
}

void TestProjectStore::deleteProject()
{
    makeProject(u"Project_0001"_s, u"A"_s);
    makeProject(u"Project_0002"_s, u"B"_s);
    // Deletion removes the folder together with its subfolder, leaves the other project alone, and
    // refuses ".." and paths through it.
    QVERIFY(QDir().mkpath(m_projects + u"Project_0001/sub"_s));
    const ProjectStore store(m_projects);
    QVERIFY(store.deleteProject(u"Project_0001"_s));
    QVERIFY(!QFileInfo::exists(m_projects + u"Project_0001"_s));
    QVERIFY(QFileInfo::exists(m_projects + u"Project_0002/Project.ini"_s));
    QVERIFY(!store.deleteProject(u".."_s));
    QVERIFY(!store.deleteProject(u"../Projects"_s));
    QVERIFY(QFileInfo::exists(m_projects + u"Project_0002/Project.ini"_s));
}

void TestProjectStore::deleteFailureLosesNothing()
{
    makeProject(u"Project_0001"_s, u"A"_s);
    makeProject(u"Project_0002"_s, u"B"_s);
    const QString locked = m_projects + u"Project_0001"_s;
    // The folder is unlocked again before any check runs, so the temporary root can still be
    // removed when an assertion fails.
    if (!setFolderLocked(locked, true))
        QSKIP("folders cannot be locked on this file system");
    const ProjectStore store(m_projects);
    QString error;
    const bool deleted = store.deleteProject(u"Project_0001"_s, &error);
    setFolderLocked(locked, false);
    QVERIFY(!deleted);
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo::exists(m_projects + u"Project_0001/Project.ini"_s));
    QVERIFY(QFileInfo::exists(m_projects + u"Project_0002/Project.ini"_s));
}

void TestProjectStore::emptyRecordFiles()
{
    QVERIFY(QDir().mkpath(m_projects + u"templates"_s));
    // Every template ending in .ini, in any letter case, gets a .ser named after the part before
    // its first dot, so Web.de.INI gives Web.ser and no Web.de.ser. readme.txt is ignored, and the
    // existing Google.ser keeps its 8 bytes.
    for (const QString &f : { u"Google.ini"_s, u"Web.de.INI"_s, u"readme.txt"_s }) {
        QFile t(m_projects + u"templates/"_s + f);
        QVERIFY(t.open(QIODevice::WriteOnly));
    }
    makeProject(u"Project_0001"_s, u"A"_s);
    QFile kept(m_projects + u"Project_0001/Google.ser"_s);
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.write("01.01.26");
    kept.close();
    const ProjectStore store(m_projects);
    QVERIFY(store.createEmptyRecordFiles(u"Project_0001"_s));
    QCOMPARE(QDir(m_projects + u"Project_0001"_s).entryList(QDir::Files, QDir::Name),
        (QStringList { u"Google.ser"_s, u"Project.ini"_s, u"Web.ser"_s }));
    QCOMPARE(QFileInfo(m_projects + u"Project_0001/Google.ser"_s).size(), 8);
    QCOMPARE(QFileInfo(m_projects + u"Project_0001/Web.de.ser"_s).size(), 0);
}

void TestProjectStore::currentProjectNormalises()
{
    CurrentProject current;
    QVERIFY(!current.isOpen());
    current.open(u"Project_0001"_s, Project {});
    QVERIFY(current.isOpen());
    QSignalSpy changed(&current, &CurrentProject::contactChanged);
    // An edit passes through normalisation: here the spaces are trimmed and & becomes "und". The
    // second edit therefore equals the stored value and emits no signal, and the contact is still
    // readable after close.
    current.setContactFromEdit(ContactField::Keywords, u" a & b "_s);
    current.setContactFromEdit(ContactField::Keywords, u"a und b"_s); // same value: no signal
    QCOMPARE(current.contact().value(ContactField::Keywords), u"a und b"_s);
    QCOMPARE(changed.count(), 1);
    current.close();
    QVERIFY(!current.isOpen());
    QCOMPARE(current.contact().value(ContactField::Keywords), u"a und b"_s);
}

QTEST_GUILESS_MAIN(TestProjectStore)
#include "tst_projectstore.moc"

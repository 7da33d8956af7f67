/*
 * Keeps the project folders below one projects folder: it numbers and creates them, lists and
 * deletes them, and reads and writes each folder's "Project.ini". SaveProject, LoadProject,
 * importContactData, deleteProject and createEmptyRecordFiles first reject folder names that are
 * not a single plain name. iniPath finds "Project.ini" whatever its letter case, and every reader
 * and writer goes through it. SaveProject creates the folder first, then takes the ProjectLock for
 * it and holds it until the file is saved; the readers take no lock.
 */
#include "projectstore.h"

#include "core/projects/projectlock.h"

#include "core/engines/enginetemplate.h"

#include "core/text/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcProjects, "quorbit.projects")

namespace {

const QString kSettings = u"SETTINGS"_s;
const QString kIniName = u"Project.ini"_s;

// An INI line ends at a line break; a value carrying one would cut itself off and could
// smuggle further keys into the file.
QString singleLine(const QString &value)
{
    // Each CR and each LF becomes one space, so "a\r\nb" is stored as "a  b" with two spaces.
    QString out = value;
    for (QChar &c : out) {
        if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    return out;
}

bool isDeletedName(const QString &folder)
{
    // Matches "DEL" anywhere in the name in any letter case, so "Project_0003_del" and "Deleted"
    // are both treated as deleted.
    return folder.toUpper().contains(u"DEL"_s);
}

} // namespace

// The trailing "/" lets folderPath simply append: "C:/P" becomes "C:/P/", and
// folderPath("Project_0001") gives "C:/P/Project_0001/".
ProjectStore::ProjectStore(const QString &projectsFolder)
    : m_folder(projectsFolder.endsWith(u'/') ? projectsFolder : projectsFolder + u'/')
{ }

// The exact spelling is tried first. A case-insensitive scan is the fallback. When neither finds a
// file, the exact path is returned, so a file created there gets the standard spelling.
QString ProjectStore::iniPath(const QString &folder) const
{
    const QString exact = folderPath(folder) + kIniName;
    if (QFileInfo::exists(exact))
        return exact;
    // Archives made on a case-insensitive file system may spell the name differently.
    const QStringList files = QDir(folderPath(folder)).entryList(QDir::Files | QDir::Hidden);
    for (const QString &f : files) {
        if (f.compare(kIniName, Qt::CaseInsensitive) == 0)
            return folderPath(folder) + f;
    }
    return exact;
}

bool ProjectStore::isPlainFolderName(const QString &name)
{
    // Rejects empty names, "." and "..", and any name with "/" or "\", so folderPath(name) stays
    // one level below the projects folder.
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/') && !name.contains(u'\\');
}

qint64 ProjectStore::largestFolderNumber() const
{
    qint64 largest = 0;
    const QStringList dirs = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &dir : dirs) {
        if (dir == u"templates"_s || dir == u"hatemplates"_s)
            continue;
        // The number is the text between the first and second "_": "Project_0012" and
        // "Project_0012_DEL" both give 12, so deleted folders keep their numbers from being
        // reused. "Project_" gives empty digits, which fail to parse and are skipped.
        const qsizetype first = dir.indexOf(u'_');
        if (first < 0)
            continue;
        const qsizetype next = dir.indexOf(u'_', first + 1);
        const QString digits = dir.mid(first + 1, next < 0 ? -1 : next - first - 1);
        bool ok = false;
        const qint64 n = digits.toLongLong(&ok, 10);
        // Numbers of 2^40 or more are ignored, so "m + 1" in NewProjectFolderName cannot overflow.
        if (ok && n > largest && n < (qint64(1) << 40))
            largest = n;
    }
    return largest;
}

QString ProjectStore::folderNameForNumber(qint64 number)
{
    // Padded to at least four digits: 7 gives "Project_0007", and 12345 stays "Project_12345".
    return u"Project_"_s + QString::number(number).rightJustified(4, u'0');
}

QString ProjectStore::NewProjectFolderName() const
{
    // Example: folders Project_0003 and Project_0007_DEL give m = 7, so Project_0008 is created
    // and returned.
    const qint64 m = largestFolderNumber();
    const QString name = folderNameForNumber(m + 1);
    if (QDir().mkpath(folderPath(name)))
        return name;
    qCWarning(lcProjects) << "cannot create project folder" << folderPath(name);
    return folderNameForNumber(m + 2);
}

bool ProjectStore::SaveProject(const QString &folder, const Project &project, QString *error) const
{
    if (folder.isEmpty())
        return true;
    if (!isPlainFolderName(folder)) {
        if (error)
            *error = u"Ungültiger Projektordner: %1"_s.arg(folder);
        return false;
    }
    // The folder must exist before the lock is taken: the lock file lives inside it, and
    // ProjectLock refuses a missing folder.
    if (!QDir().mkpath(folderPath(folder))) {
        if (error)
            *error = u"Der Ordner %1 kann nicht angelegt werden."_s.arg(QDir::toNativeSeparators(folderPath(folder)));
        return false;
    }
    // Read and written under the lock: keys another writer keeps in the file survive too.
    const ProjectLock lock(folderPath(folder));
    if (!lock.isLocked()) {
        if (error)
            *error = lock.error();
        return false;
    }
    // iniPath reuses an existing file spelt in another case, so the save does not add a second
    // "Project.ini" beside it.
    IniFile ini(iniPath(folder));
    const ContactData &c = project.contact;
    // Every string value goes through singleLine, so no value can break out of its line.
    auto put = [&](const QString &key, const QString &value) { ini.writeString(kSettings, key, singleLine(value)); };
    put(u"Titel"_s, project.name);
    put(u"Name"_s, c.value(ContactField::LastName));
    put(u"Email"_s, c.value(ContactField::Email));
    put(u"Surname"_s, c.value(ContactField::FirstName));
    put(u"Seitentitel"_s, c.value(ContactField::PageTitle));
    put(u"Shortdesc"_s, c.value(ContactField::ShortDescription));
    put(u"Longdesc"_s, c.value(ContactField::LongDescription));
    put(u"FerwShort"_s, c.value(ContactField::ExtendedDescription));
    put(u"FerwLong"_s, c.value(ContactField::TextPool));
    put(u"Keywords"_s, c.value(ContactField::Keywords));
    put(u"Street"_s, c.value(ContactField::Street));
    put(u"Passwort"_s, c.value(ContactField::Password));
    put(u"PLZ"_s, c.value(ContactField::Postcode));
    put(u"Ort"_s, c.value(ContactField::Town));
    put(u"Land"_s, c.value(ContactField::Country));
    put(u"Firma"_s, c.value(ContactField::Company));
    put(u"Fax"_s, c.value(ContactField::Fax));
    put(u"Telefon"_s, c.value(ContactField::Telephone));
    put(u"URL"_s, project.address);
    ini.writeBool(kSettings, u"Metaigno"_s, c.useOwnPageData());
    // After every key older readers know, so they simply pass over it.
    put(u"IndexNowKey"_s, c.value(ContactField::IndexNowKey));
    QString saveError;
    // Project.ini holds the account password in the form the format requires.
    if (!ini.save(&saveError, FileAccess::OwnerOnly)) {
        qCWarning(lcProjects) << "cannot write" << ini.path() << saveError;
        if (error)
            *error = saveError;
        return false;
    }
    return true;
}

namespace {

// The keys the readers take, with "EMail" spelt as they spell it (keys compare without case).
void readContact(const IniFile &ini, ContactData &c)
{
    // Every value is trimmed. The title, address, page-data option and IndexNow key are not read
    // here; LoadProject adds them itself, while importContactData leaves them out.
    auto get = [&](const QString &key) { return ini.readString(kSettings, key).trimmed(); };
    c.setValue(ContactField::LastName, get(u"Name"_s));
    c.setValue(ContactField::Email, get(u"EMail"_s));
    c.setValue(ContactField::FirstName, get(u"Surname"_s));
    c.setValue(ContactField::PageTitle, get(u"Seitentitel"_s));
    c.setValue(ContactField::ShortDescription, get(u"Shortdesc"_s));
    c.setValue(ContactField::LongDescription, get(u"Longdesc"_s));
    c.setValue(ContactField::ExtendedDescription, get(u"FerwShort"_s));
    c.setValue(ContactField::TextPool, get(u"FerwLong"_s));
    c.setValue(ContactField::Keywords, get(u"Keywords"_s));
    c.setValue(ContactField::Password, get(u"Passwort"_s));
    c.setValue(ContactField::Street, get(u"Street"_s));
    c.setValue(ContactField::Postcode, get(u"PLZ"_s));
    c.setValue(ContactField::Town, get(u"Ort"_s));
    c.setValue(ContactField::Country, get(u"Land"_s));
    c.setValue(ContactField::Company, get(u"Firma"_s));
    c.setValue(ContactField::Fax, get(u"Fax"_s));
    c.setValue(ContactField::Telephone, get(u"Telefon"_s));
}

} // namespace

std::optional<Project> ProjectStore::LoadProject(const QString &folder) const
{
    // Returns nothing for a rejected name or a missing file. For a file that exists, Metaigno
    // falls back to false.
    if (!isPlainFolderName(folder))
        return std::nullopt;
    const QString path = iniPath(folder);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const IniFile ini(path);
    Project p;
    p.name = ini.readString(kSettings, u"Titel"_s).trimmed();
    readContact(ini, p.contact);
    p.contact.setUseOwnPageData(ini.readBool(kSettings, u"Metaigno"_s, false));
    p.contact.setValue(ContactField::IndexNowKey, ini.readString(kSettings, u"IndexNowKey"_s).trimmed());
    p.address = ini.readString(kSettings, u"URL"_s).trimmed();
    return p;
}

ContactData ProjectStore::importContactData(const QString &folder) const
{
    ContactData c;
    if (!isPlainFolderName(folder))
        return c;
    readContact(IniFile(iniPath(folder)), c);
    return c;
}

bool ProjectStore::AnyProjectExists() const
{
    // Uses the same filter as projects(): a folder counts when its name is not deleted and it
    // holds the ini file. It stops at the first match.
    const QStringList dirs = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &dir : dirs) {
        if (!isDeletedName(dir) && QFileInfo(iniPath(dir)).isFile())
            return true;
    }
    return false;
}

QList<ProjectEntry> ProjectStore::projects() const
{
    QList<ProjectEntry> list;
    // Sorted by name without regard to case; folderForName relies on this order to pick the first
    // match.
    const QStringList dirs
        = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString &dir : dirs) {
        if (isDeletedName(dir))
            continue;
        const QString path = iniPath(dir);
        if (!QFileInfo(path).isFile())
            continue;
        list.append(ProjectEntry { dir, IniFile(path).readString(kSettings, u"Titel"_s).trimmed() });
    }
    return list;
}

QString ProjectStore::folderForName(const QString &name) const
{
    const QList<ProjectEntry> list = projects();
    for (const ProjectEntry &e : list) {
        // An exact comparison, case-sensitive, against the trimmed title; an empty result means no
        // project has that name.
        if (e.name == name)
            return e.folder;
    }
    return QString();
}

bool ProjectStore::deleteProject(const QString &folder, QString *error) const
{
    if (!isPlainFolderName(folder)) {
        if (error)
            *error = u"Ungültiger Projektordner: %1"_s.arg(folder);
        return false;
    }
    QDir dir(folderPath(folder));
    // A folder that is already gone counts as deleted.
    if (!dir.exists())
        return true;
    // removeRecursively keeps deleting what it can after a failure, so a false return may leave
    // the folder partly emptied.
    if (!dir.removeRecursively()) {
        qCWarning(lcProjects) << "cannot delete" << dir.path();
        if (error)
            *error = u"Der Ordner %1 kann nicht gelöscht werden."_s.arg(QDir::toNativeSeparators(dir.path()));
        return false;
    }
    return true;
}

QString ProjectStore::templatesFolder() const
{
    const QStringList dirs = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &dir : dirs) {
        // Matched without case, so "templates" and "TEMPLATES" are both found. If no folder
        // matches, the "Templates/" path is returned even though it does not exist.
        if (dir.compare(u"templates"_s, Qt::CaseInsensitive) == 0)
            return m_folder + dir + u'/';
    }
    return m_folder + u"Templates/"_s;
}

bool ProjectStore::createEmptyRecordFiles(const QString &folder, QString *error) const
{
    // A rejected name returns false and leaves *error untouched.
    if (!isPlainFolderName(folder))
        return false;
    // The engine catalog names record files after the engine, so both sides agree on
    // templates whose file name holds a second ".".
    if (createEngineRecordFiles(templatesFolder(), folderPath(folder)))
        return true;
    if (error)
        *error = u"Die Protokolldateien des Projekts konnten nicht angelegt werden."_s;
    return false;
}

#include "backup.h"

#include "projectstore.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <sys/stat.h>
#include <zip.h>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

Q_DECLARE_LOGGING_CATEGORY(lcProjects)

namespace {

struct ZipCloser
{
    void operator()(zip_t *za) const { zip_discard(za); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

QString zipErrorText(int code)
{
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&err));
    zip_error_fini(&err);
    return text;
}

QString withSlash(const QString &path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The relative path an entry unpacks to, or nothing when the name could place it anywhere
// but below the target folder. Backslashes count as separators: archives written on
// Windows may use them.
std::optional<QString> safeRelativePath(const QString &entryName, bool *isDir)
{
    QString name = entryName;
    name.replace(u'\\', u'/');
    *isDir = name.endsWith(u'/');
    if (name.isEmpty() || name.startsWith(u'/'))
        return std::nullopt;
    if (name.size() >= 2 && name.at(1) == u':' && name.at(0).isLetter())
        return std::nullopt;
    QStringList parts;
    const QStringList raw = name.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : raw) {
        if (part == u".."_s || part.contains(QChar(0)))
            return std::nullopt;
        if (part != u"."_s)
            parts.append(part);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u'/');
}

bool isSymlinkEntry(zip_t *za, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0)
        return false;
    if (opsys != ZIP_OPSYS_UNIX)
        return false;
    const mode_t mode = static_cast<mode_t>(attributes >> 16);
    return S_ISLNK(mode);
}

bool isBelow(const QString &path, const QString &root)
{
    return path == root || path.startsWith(withSlash(root));
}

QString childIgnoringCase(const QString &folder, const QString &name)
{
    const QStringList entries
        = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    }
    return QString();
}

// Moves everything below from into to. Names are matched without regard to case, as on the
// file system the archives come from, so "Templates" and "templates" stay one folder.
bool mergeMove(const QString &from, const QString &to, QString *failed)
{
    if (!QDir().mkpath(to)) {
        *failed = to;
        return false;
    }
    bool ok = true;
    const QFileInfoList entries
        = QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString existing = childIgnoringCase(to, entry.fileName());
        const QString targetPath = withSlash(to) + (existing.isEmpty() ? entry.fileName() : existing);
        const QFileInfo target(targetPath);
        if (entry.isDir() && !entry.isSymLink()) {
            if (existing.isEmpty()) {
                if (!QDir().rename(entry.filePath(), targetPath)) {
                    *failed = targetPath;
                    ok = false;
                }
            } else if (target.isDir() && !target.isSymLink()) {
                ok = mergeMove(entry.filePath(), targetPath, failed) && ok;
            } else if (!QFile::remove(targetPath) || !QDir().rename(entry.filePath(), targetPath)) {
                *failed = targetPath;
                ok = false;
            }
        } else {
            if (!existing.isEmpty() && (target.isDir() && !target.isSymLink())) {
                *failed = targetPath;
                ok = false;
                continue;
            }
            if ((!existing.isEmpty() && !QFile::remove(targetPath)) || !QFile::rename(entry.filePath(), targetPath)) {
                *failed = targetPath;
                ok = false;
            }
        }
    }
    return ok;
}

QString refusedText(const QString &detail)
{
    return u"Die Sicherungsdatei wird nicht eingelesen: %1"_s.arg(detail);
}

} // namespace

ProjectBackup::ProjectBackup(const QString &projectsFolder, const QString &tempFolder)
    : m_projects(withSlash(projectsFolder))
    , m_temp(withSlash(tempFolder))
{ }

QString ProjectBackup::proposedFileName(const QString &chooserText, const QDate &date)
{
    return chooserText + u"_sicherung_"_s + date.toString(u"dd.MM.yyyy"_s) + u".qvb"_s;
}

QString ProjectBackup::stagingFolder() const
{
    // Beside "Projects/" so that the final moves stay on one file system.
    QString projects = m_projects;
    projects.chop(1);
    return projects + u".restore/"_s;
}

bool ProjectBackup::exportBackup(const QString &projectFolder, const QString &archivePath, QString *error) const
{
    const bool complete = projectFolder.isEmpty();
    if (!complete && !ProjectStore::isPlainFolderName(projectFolder)) {
        setError(error, u"Ungültiger Projektordner: %1"_s.arg(projectFolder));
        return false;
    }
    const QString base = complete ? m_projects : m_projects + projectFolder + u'/';
    if (!QFileInfo(base).isDir()) {
        setError(error, u"Der Ordner %1 existiert nicht."_s.arg(QDir::toNativeSeparators(base)));
        return false;
    }

    int code = 0;
    ZipPtr za(zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!za) {
        setError(error,
            u"Die Sicherungsdatei %1 kann nicht angelegt werden (%2)."_s.arg(
                QDir::toNativeSeparators(archivePath), zipErrorText(code)));
        return false;
    }

    auto fail = [&](const QString &what) {
        setError(error,
            u"Die Sicherungsdatei %1 kann nicht geschrieben werden (%2)."_s.arg(
                QDir::toNativeSeparators(archivePath), what));
        return false;
    };

    const QString archiveAbsolute = QFileInfo(archivePath).absoluteFilePath();
    QDirIterator it(base, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).absoluteFilePath() == archiveAbsolute)
            continue;
        // The templates travel with the program, not with the projects.
        const QString fromProjects = path.mid(m_projects.size()).toLower();
        if (fromProjects.startsWith(u"hatemplates/"_s) || fromProjects.startsWith(u"templates/"_s)
            || fromProjects == u"general.ser"_s || fromProjects == u"cleanup.bat"_s)
            continue;
        const QByteArray entryName = path.mid(base.size()).toUtf8();
        zip_error_t err;
        zip_error_init(&err);
        zip_source_t *source = zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, &err);
        if (!source) {
            const QString text = QString::fromLocal8Bit(zip_error_strerror(&err));
            zip_error_fini(&err);
            return fail(text);
        }
        zip_error_fini(&err);
        if (zip_file_add(za.get(), entryName.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            return fail(QString::fromLocal8Bit(zip_strerror(za.get())));
        }
    }
    if (complete) {
        QString templates = childIgnoringCase(m_projects, u"templates"_s);
        if (templates.isEmpty() || !QFileInfo(m_projects + templates).isDir())
            templates = u"templates"_s;
        if (zip_dir_add(za.get(), templates.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
            return fail(QString::fromLocal8Bit(zip_strerror(za.get())));
    }
    // libzip writes a temporary file and renames it over the target only when complete.
    if (zip_close(za.get()) != 0)
        return fail(QString::fromLocal8Bit(zip_strerror(za.get())));
    (void)za.release();
    return true;
}

bool ProjectBackup::unpack(const QString &archivePath, const QString &targetFolder, QString *error) const
{
    int code = 0;
    ZipPtr za(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code));
    if (!za) {
        setError(error,
            u"Die Datei %1 kann nicht als Sicherungsdatei gelesen werden (%2)."_s.arg(
                QDir::toNativeSeparators(archivePath), zipErrorText(code)));
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count < 0 || count > m_limits.maxEntries) {
        setError(error, refusedText(u"sie enthält zu viele Einträge."_s));
        return false;
    }

    struct Item
    {
        zip_uint64_t index;
        QString relative;
        bool isDir;
        qint64 size;
        time_t mtime;
    };
    QList<Item> items;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), index, ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            setError(error, refusedText(u"ein Eintrag ist nicht lesbar."_s));
            return false;
        }
        const QString name = QString::fromUtf8(st.name);
        bool isDir = false;
        const std::optional<QString> relative = safeRelativePath(name, &isDir);
        if (!relative) {
            setError(error, refusedText(u"der Eintrag \"%1\" würde außerhalb des Zielordners landen."_s.arg(name)));
            return false;
        }
        if (isSymlinkEntry(za.get(), index)) {
            setError(error, refusedText(u"der Eintrag \"%1\" ist ein symbolischer Verweis."_s.arg(name)));
            return false;
        }
        const qint64 size = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : 0;
        total += size;
        if (size < 0 || total > m_limits.maxTotalBytes) {
            setError(error, refusedText(u"ihr entpackter Inhalt ist zu groß."_s));
            return false;
        }
        items.append(Item { index, *relative, isDir, size, (st.valid & ZIP_STAT_MTIME) ? st.mtime : time_t(0) });
    }

    const QString target = withSlash(targetFolder);
    if (!QDir().mkpath(target)) {
        setError(error, u"Der Ordner %1 kann nicht angelegt werden."_s.arg(QDir::toNativeSeparators(target)));
        return false;
    }
    const QString canonicalTarget = QFileInfo(target).canonicalFilePath();

    // Folders already present below the target might be links to elsewhere; write only where
    // the resolved folder still lies below the target.
    auto folderInside = [&](const QString &folder) {
        if (!QDir().mkpath(folder))
            return false;
        return isBelow(QFileInfo(folder).canonicalFilePath(), canonicalTarget);
    };

    qint64 written = 0;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (const Item &item : std::as_const(items)) {
        const QString path = target + item.relative;
        if (item.isDir) {
            if (!folderInside(path)) {
                setError(
                    error, refusedText(u"der Ordner \"%1\" liegt außerhalb des Zielordners."_s.arg(item.relative)));
                return false;
            }
            continue;
        }
        const QFileInfo info(path);
        if (!folderInside(info.path()) || info.isSymLink()) {
            setError(error, refusedText(u"die Datei \"%1\" liegt außerhalb des Zielordners."_s.arg(item.relative)));
            return false;
        }
        ZipFilePtr in(zip_fopen_index(za.get(), item.index, 0));
        if (!in) {
            setError(error,
                u"Die Sicherungsdatei ist beschädigt (%1: %2)."_s.arg(
                    item.relative, QString::fromLocal8Bit(zip_strerror(za.get()))));
            return false;
        }
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            setError(error,
                u"Die Datei %1 kann nicht geschrieben werden (%2)."_s.arg(
                    QDir::toNativeSeparators(path), out.errorString()));
            return false;
        }
        qint64 entryBytes = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
            if (n < 0) {
                setError(error,
                    u"Die Sicherungsdatei ist beschädigt (%1: %2)."_s.arg(
                        item.relative, QString::fromLocal8Bit(zip_file_strerror(in.get()))));
                return false;
            }
            if (n == 0)
                break;
            entryBytes += n;
            written += n;
            // The sizes in the directory were checked above; the data must keep to them.
            if (entryBytes > item.size || written > m_limits.maxTotalBytes) {
                setError(error, refusedText(u"ihr entpackter Inhalt ist zu groß."_s));
                return false;
            }
            if (out.write(buffer.constData(), n) != n) {
                setError(error,
                    u"Die Datei %1 kann nicht geschrieben werden (%2)."_s.arg(
                        QDir::toNativeSeparators(path), out.errorString()));
                return false;
            }
        }
        if (!out.commit()) {
            setError(error,
                u"Die Datei %1 kann nicht geschrieben werden (%2)."_s.arg(
                    QDir::toNativeSeparators(path), out.errorString()));
            return false;
        }
        if (item.mtime > 0) {
            QFile done(path);
            if (done.open(QIODevice::ReadWrite))
                done.setFileTime(QDateTime::fromSecsSinceEpoch(item.mtime), QFileDevice::FileModificationTime);
        }
    }
    return true;
}

ProjectBackup::Kind ProjectBackup::inspect(const QString &archivePath, QString *error) const
{
    const QString tempQV = m_temp + u"TempQV/"_s;
    const QFileInfo old(m_temp + u"TempQV"_s);
    if (old.isSymLink() || old.isFile())
        QFile::remove(old.filePath());
    else if (old.exists())
        QDir(tempQV).removeRecursively();

    Kind kind = Kind::Invalid;
    if (unpack(archivePath, tempQV, error)) {
        const QString templates = childIgnoringCase(tempQV, u"templates"_s);
        const QString ini = childIgnoringCase(tempQV, u"Project.ini"_s);
        if (!templates.isEmpty() && QFileInfo(tempQV + templates).isDir())
            kind = Kind::Complete;
        else if (!ini.isEmpty() && QFileInfo(tempQV + ini).isFile())
            kind = Kind::Single;
    }
    QDir(tempQV).removeRecursively();
    return kind;
}

bool ProjectBackup::restoreComplete(const QString &archivePath, QString *error) const
{
    const QString staging = stagingFolder();
    QDir(staging).removeRecursively();
    if (!unpack(archivePath, staging, error)) {
        QDir(staging).removeRecursively();
        return false;
    }
    for (int n = 1; n <= 1000; ++n) {
        const QString folder = m_projects + ProjectStore::folderNameForNumber(n);
        if (QFileInfo(folder).isDir() && !QDir(folder).removeRecursively())
            qCWarning(lcProjects) << "cannot delete" << folder;
    }
    QString failed;
    if (!mergeMove(staging, m_projects, &failed)) {
        setError(error,
            u"Die Sicherung konnte nicht vollständig wiederhergestellt werden (%1). Die entpackten Dateien "
            "liegen in %2."_s.arg(QDir::toNativeSeparators(failed), QDir::toNativeSeparators(staging)));
        return false;
    }
    QDir(staging).removeRecursively();
    return true;
}

bool ProjectBackup::importSingle(const QString &archivePath, QString *newFolder, QString *error) const
{
    const ProjectStore store(m_projects);
    const QString folder = store.NewProjectFolderName();
    const QString path = store.folderPath(folder);
    if (!unpack(archivePath, path, error)) {
        QDir(path).removeRecursively();
        return false;
    }
    if (newFolder)
        *newFolder = folder;
    return true;
}

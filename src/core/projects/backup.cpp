#include "backup.h"

#include "core/projects/projectlock.h"
#include "core/spider/urlutil.h"
#include "core/text/errortext.h"
#include "core/text/linefile.h"
#include "projectstore.h"
#include "recordfile.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>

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
// What an export leaves out, by the path below the projects folder in lower case (a folder
// with a final "/"): the templates travel with the program, not with the projects.
bool exportLeavesOut(const QString &lowerPath)
{
    return lowerPath.startsWith(u"hatemplates/"_s) || lowerPath.startsWith(u"templates/"_s)
        || lowerPath == u"general.ser"_s || lowerPath == u"cleanup.bat"_s;
}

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

// What the file systems we unpack to take (NAME_MAX, PATH_MAX), less the ".XXXXXX" of the
// temporary file every write goes through. A longer name would fail only when written, and
// be reported as whatever step failed first.
constexpr qsizetype MaxNameBytes = 255 - 7;
constexpr qsizetype MaxPathBytes = 4096 - 1 - 7;

QString shortened(const QString &text)
{
    return text.size() > 60 ? text.left(28) + u"…"_s + text.right(28) : text;
}

// What one file of a project can plausibly be. A larger entry is no project file but a
// damaged or hostile archive, refused before anything is unpacked.
qint64 maxEntryBytes(const QString &relative)
{
    const QString name = relative.section(u'/', -1).toLower();
    if (name == u"project.ini"_s)
        return ProjectBackup::MaxProjectIniBytes;
    if (name.endsWith(u".ser"_s))
        return MaxRecordFileBytes;
    return ProjectBackup::MaxOtherFileBytes;
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / double(1 << 20), 'f', 1).replace(u'.', u',');
}

struct Item
{
    zip_uint64_t index;
    QString relative;
    bool isDir;
    qint64 size;
    time_t mtime;
};

// Reads the archive's directory and checks every entry: names, links, sizes (per file kind
// and in total) and names that clash with each other. Nothing is unpacked.
bool scanEntries(zip_t *za, const ProjectBackup::Limits &limits, QList<Item> *items, QString *error)
{
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0 || count > limits.maxEntries) {
        setError(error, refusedText(u"sie enthält zu viele Einträge."_s));
        return false;
    }
    qint64 total = 0;
    // Lower-case path -> the entry's own spelling, for files and for folders (named or implied).
    QHash<QString, QString> files;
    QHash<QString, QString> folders;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, index, ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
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
        for (const QString &part : relative->split(u'/')) {
            if (const qsizetype bytes = part.toUtf8().size(); bytes > MaxNameBytes) {
                setError(error,
                    refusedText(u"der Name \"%1\" ist zu lang (%2 Bytes; ein Datei- oder Ordnername darf höchstens "
                                "%3 Bytes lang sein)."_s.arg(shortened(part))
                                    .arg(bytes)
                                    .arg(MaxNameBytes)));
                return false;
            }
        }
        if (isSymlinkEntry(za, index)) {
            setError(error, refusedText(u"der Eintrag \"%1\" ist ein symbolischer Verweis."_s.arg(name)));
            return false;
        }
        const qint64 size = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : 0;
        if (!isDir && (size < 0 || size > maxEntryBytes(*relative))) {
            setError(error,
                refusedText(u"die Datei \"%1\" wäre entpackt %2 MB groß; eine Projektdatei dieser Art hat höchstens "
                            "%3 MB."_s.arg(*relative, megabytes(size), megabytes(maxEntryBytes(*relative)))));
            return false;
        }
        total += size;
        if (total > limits.maxTotalBytes) {
            setError(error, refusedText(u"ihr entpackter Inhalt ist zu groß."_s));
            return false;
        }

        // A name may be a file or a folder, never both (also not in two letter cases, since
        // the archives come from a file system that does not tell them apart).
        const QString key = relative->toLower();
        const QStringList parts = relative->split(u'/');
        QString prefix;
        for (qsizetype p = 0; p + (isDir ? 0 : 1) < parts.size(); ++p) {
            prefix += (p ? u"/"_s : QString()) + parts.at(p);
            const QString prefixKey = prefix.toLower();
            if (files.contains(prefixKey)) {
                setError(error,
                    refusedText(u"der Eintrag \"%1\" liegt im Ordner \"%2\", doch \"%2\" ist in der Sicherung "
                                "bereits eine Datei."_s.arg(*relative, files.value(prefixKey))));
                return false;
            }
            folders.insert(prefixKey, prefix);
        }
        if (!isDir) {
            if (folders.contains(key)) {
                setError(error,
                    refusedText(u"die Datei \"%1\" trägt den Namen des Ordners \"%2\" derselben Sicherung."_s.arg(
                        *relative, folders.value(key))));
                return false;
            }
            if (files.contains(key)) {
                setError(error,
                    refusedText(
                        u"die Datei \"%1\" ist zweimal enthalten (\"%2\")."_s.arg(*relative, files.value(key))));
                return false;
            }
            files.insert(key, *relative);
        }
        items->append(Item { index, *relative, isDir, size, (st.valid & ZIP_STAT_MTIME) ? st.mtime : time_t(0) });
    }
    return true;
}

bool isOldProjectFolder(const QString &name)
{
    static const QRegularExpression pattern(u"^Project_(\\d{4})$"_s);
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return false;
    const int n = match.capturedView(1).toInt();
    return n >= 1 && n <= 1000;
}

// The first place where moving the staging folder into the projects folder would fail (a
// file where the other has a folder), the old project folders counted as already gone.
QString findClash(const QString &from, const QString &to, bool top)
{
    const QFileInfoList entries
        = QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString existing = childIgnoringCase(to, entry.fileName());
        // Old project folders go aside before the move; a file of that name does not.
        if (existing.isEmpty()
            || (top && isOldProjectFolder(existing) && QFileInfo(withSlash(to) + existing).isDir()
                && !QFileInfo(withSlash(to) + existing).isSymLink()))
            continue;
        const QFileInfo target(withSlash(to) + existing);
        const bool targetIsDir = target.isDir() && !target.isSymLink();
        const bool entryIsDir = entry.isDir() && !entry.isSymLink();
        if (entryIsDir != targetIsDir)
            return target.filePath();
        if (entryIsDir) {
            const QString deeper = findClash(entry.filePath(), target.filePath(), false);
            if (!deeper.isEmpty())
                return deeper;
        }
    }
    return QString();
}

// Takes out of the staging folder what an export leaves out (the engine and form templates
// and the program's own files at the top of the projects folder). Returns the files left
// out, relative to staging.
QStringList dropWhatExportLeavesOut(const QString &staging)
{
    QStringList skipped;
    const QFileInfoList entries
        = QDir(staging).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const bool isFolder = entry.isDir() && !entry.isSymLink();
        if (!exportLeavesOut(entry.fileName().toLower() + (isFolder ? u"/"_s : QString())))
            continue;
        if (isFolder) {
            QDirIterator files(
                entry.filePath(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (files.hasNext())
                skipped.append(files.next().mid(staging.size()));
            QDir(entry.filePath()).removeRecursively();
        } else {
            skipped.append(entry.fileName());
            QFile::remove(entry.filePath());
        }
    }
    skipped.sort(Qt::CaseInsensitive);
    return skipped;
}

// Moves every file of `to` that a file of `from` will replace into `aside` (same relative
// path), as the old project folders are; `moved` gets the relative paths, for undoing.
bool setAsideReplacedFiles(
    const QString &from, const QString &to, const QString &aside, const QString &relative, QStringList *moved)
{
    const QFileInfoList entries
        = QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString existing = childIgnoringCase(to, entry.fileName());
        if (existing.isEmpty())
            continue;
        const QString target = withSlash(to) + existing;
        const QString path = relative + existing;
        if (entry.isDir() && !entry.isSymLink()) {
            if (!setAsideReplacedFiles(entry.filePath(), target, aside, path + u'/', moved))
                return false;
            continue;
        }
        if (!QDir().mkpath(QFileInfo(aside + path).path()) || !QFile::rename(target, aside + path))
            return false;
        moved->append(path);
    }
    return true;
}

// Record files in an archive are outside input like an address list: a line whose address
// would not be taken in by hand is dropped, so it never reaches a report or a request.
QStringList dropRefusedRecordLines(const QString &folder)
{
    QStringList refused;
    QDirIterator files(folder, { u"*.ser"_s }, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        bool ok = false;
        const QStringList lines = readRecordFileLines(path, &ok);
        if (!ok)
            continue;
        QStringList kept;
        for (const QString &line : lines) {
            const QString address = recordLineAddress(line);
            if (line.trimmed().isEmpty() || isProjectAddress(address))
                kept.append(line);
            else if (!refused.contains(address))
                refused.append(address);
        }
        if (kept.size() != lines.size() && !writeLineFile(path, kept, nullptr, FileAccess::OwnerOnly))
            qCWarning(lcProjects) << "cannot write" << path;
    }
    return refused;
}

ZipPtr openForReading(const QString &archivePath, QString *error)
{
    int code = 0;
    ZipPtr za(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code));
    if (!za) {
        qCWarning(lcProjects) << "cannot open archive" << archivePath << zipErrorText(code);
        setError(error,
            u"Die Datei \"%1\" kann nicht als Sicherungsdatei gelesen werden (%2)."_s.arg(
                QFileInfo(archivePath).fileName(), zipErrorReason(code)));
    }
    return za;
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

QString ProjectBackup::Notes::message() const
{
    QString text;
    constexpr qsizetype shown = 20;
    auto list = [&text](const QStringList &items) {
        for (qsizetype i = 0; i < items.size() && i < shown; ++i)
            text += u"\n"_s + items.at(i).left(200);
        if (items.size() > shown)
            text += u"\n… und %1 weitere"_s.arg(items.size() - shown);
    };
    if (!skippedEntries.isEmpty()) {
        text += u"Folgende Dateien der Sicherung gehören nicht zu den Projekten (Vorlagen oder Programmdateien) und "
                "wurden nicht übernommen:"_s;
        list(skippedEntries);
    }
    if (!refusedAddresses.isEmpty()) {
        if (!text.isEmpty())
            text += u"\n\n"_s;
        text += u"Folgende Adressen der Sicherung sind keine gültigen Webadressen (http:// oder https:// mit Domain) "
                "und wurden nicht übernommen:"_s;
        list(refusedAddresses);
    }
    return text;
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

    // A backup holds every project's password and records: readable by its owner only. libzip
    // gives its new file the mode of the file it replaces, so an empty owner-only file is put
    // in place first; the mode is set again once the archive is complete.
    const bool createdHere = !QFileInfo::exists(archivePath);
    if (createdHere) {
        QFile placeholder(archivePath);
        if (placeholder.open(QIODevice::WriteOnly))
            placeholder.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const auto removePlaceholder = qScopeGuard([&] {
        if (createdHere && QFileInfo(archivePath).size() == 0)
            QFile::remove(archivePath);
    });

    int code = 0;
    ZipPtr za(zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!za) {
        qCWarning(lcProjects) << "cannot create archive" << archivePath << zipErrorText(code);
        setError(error,
            u"Die Sicherungsdatei \"%1\" kann nicht angelegt werden (%2)."_s.arg(
                QFileInfo(archivePath).fileName(), zipErrorReason(code)));
        return false;
    }

    // The library's text goes to the log; the user reads the reason in German.
    auto fail = [&](int zipCode, const QString &libraryText) {
        qCWarning(lcProjects) << "cannot write archive" << archivePath << libraryText;
        setError(error,
            u"Die Sicherungsdatei \"%1\" kann nicht geschrieben werden (%2)."_s.arg(
                QFileInfo(archivePath).fileName(), zipErrorReason(zipCode)));
        return false;
    };
    auto failArchive = [&] {
        return fail(zip_error_code_zip(zip_get_error(za.get())), QString::fromLocal8Bit(zip_strerror(za.get())));
    };

    const QString archiveAbsolute = QFileInfo(archivePath).absoluteFilePath();
    QDirIterator it(base, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).absoluteFilePath() == archiveAbsolute)
            continue;
        if (exportLeavesOut(path.mid(m_projects.size()).toLower()))
            continue;
        // A lock belongs to the program holding it, not to the project (".rmlock" included).
        if (it.fileName().startsWith(ProjectLockFileName))
            continue;
        const QByteArray entryName = path.mid(base.size()).toUtf8();
        zip_error_t err;
        zip_error_init(&err);
        zip_source_t *source = zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, &err);
        if (!source) {
            const QString text = QString::fromLocal8Bit(zip_error_strerror(&err));
            const int sourceCode = zip_error_code_zip(&err);
            zip_error_fini(&err);
            return fail(sourceCode, text);
        }
        zip_error_fini(&err);
        if (zip_file_add(za.get(), entryName.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            return failArchive();
        }
    }
    if (complete) {
        QString templates = childIgnoringCase(m_projects, u"templates"_s);
        if (templates.isEmpty() || !QFileInfo(m_projects + templates).isDir())
            templates = u"templates"_s;
        if (zip_dir_add(za.get(), templates.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
            return failArchive();
    }
    // libzip writes a temporary file and renames it over the target only when complete.
    if (zip_close(za.get()) != 0)
        return failArchive();
    (void)za.release();
    if (!QFile::setPermissions(archivePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        qCWarning(lcProjects) << "cannot restrict" << archivePath;
    return true;
}

bool ProjectBackup::unpack(const QString &archivePath, const QString &targetFolder, QString *error) const
{
    ZipPtr za = openForReading(archivePath, error);
    if (!za)
        return false;
    QList<Item> items;
    if (!scanEntries(za.get(), m_limits, &items, error))
        return false;

    const QString target = withSlash(targetFolder);
    for (const Item &item : std::as_const(items)) {
        if (const qsizetype bytes = QFile::encodeName(target + item.relative).size(); bytes > MaxPathBytes) {
            setError(error,
                refusedText(u"der Eintrag \"%1\" ergäbe entpackt einen zu langen Pfad (%2 Bytes; erlaubt sind "
                            "höchstens %3)."_s.arg(shortened(item.relative))
                                .arg(bytes)
                                .arg(MaxPathBytes)));
            return false;
        }
    }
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
            qCWarning(lcProjects) << "cannot read entry" << item.relative << zip_strerror(za.get());
            setError(error,
                u"Die Sicherungsdatei ist beschädigt (%1: %2)."_s.arg(
                    item.relative, zipErrorReason(zip_error_code_zip(zip_get_error(za.get())))));
            return false;
        }
        auto writeFailed = [&](const QSaveFile &file) {
            qCWarning(lcProjects) << "cannot write" << path << file.errorString();
            setError(error,
                u"Die Datei \"%1\" kann nicht geschrieben werden (%2)."_s.arg(
                    item.relative, fileErrorReason(file.error())));
            return false;
        };
        QSaveFile out(path);
        // Restored projects hold the password and the record files like saved ones: owner only.
        if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            return writeFailed(out);
        }
        qint64 entryBytes = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
            if (n < 0) {
                qCWarning(lcProjects) << "cannot read entry" << item.relative << zip_file_strerror(in.get());
                setError(error,
                    u"Die Sicherungsdatei ist beschädigt (%1: %2)."_s.arg(
                        item.relative, zipErrorReason(zip_error_code_zip(zip_file_get_error(in.get())))));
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
                return writeFailed(out);
            }
        }
        if (!out.commit()) {
            return writeFailed(out);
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
    // The kind shows in the entry names; nothing needs unpacking to tell it.
    ZipPtr za = openForReading(archivePath, error);
    if (!za)
        return Kind::Invalid;
    QList<Item> items;
    if (!scanEntries(za.get(), m_limits, &items, error))
        return Kind::Invalid;
    bool templates = false;
    bool projectIni = false;
    for (const Item &item : std::as_const(items)) {
        const qsizetype slash = item.relative.indexOf(u'/');
        const QString first = slash < 0 ? item.relative : item.relative.left(slash);
        // "templates/" itself, or any entry below it, makes the folder.
        if (first.compare(u"templates"_s, Qt::CaseInsensitive) == 0 && (item.isDir || slash >= 0))
            templates = true;
        if (slash < 0 && !item.isDir && item.relative.compare(u"Project.ini"_s, Qt::CaseInsensitive) == 0)
            projectIni = true;
    }
    if (templates)
        return Kind::Complete;
    return projectIni ? Kind::Single : Kind::Invalid;
}

QString ProjectBackup::setAsideFolder() const
{
    QString projects = m_projects;
    projects.chop(1);
    return projects + u".old/"_s;
}

bool ProjectBackup::restoreComplete(const QString &archivePath, QString *error, Notes *notes) const
{
    const QString staging = stagingFolder();
    QDir(staging).removeRecursively();
    if (!unpack(archivePath, staging, error)) {
        QDir(staging).removeRecursively();
        return false;
    }
    // Only what an export writes is taken: an engine template (which decides where contact
    // data go) or a program file in an archive is not the user's to restore.
    Notes found;
    found.skippedEntries = dropWhatExportLeavesOut(staging);
    found.refusedAddresses = dropRefusedRecordLines(staging);
    // Everything that can go wrong is checked before any old project is touched.
    const QString clash = findClash(staging, m_projects, true);
    if (!clash.isEmpty()) {
        QDir(staging).removeRecursively();
        setError(error,
            u"Die Sicherung wird nicht eingespielt: \"%1\" ist im Projektordner eine Datei, in der Sicherung aber "
            "ein Ordner (oder umgekehrt). Ihre Projekte bleiben unverändert."_s.arg(
                QDir::toNativeSeparators(clash.mid(m_projects.size()))));
        return false;
    }
    // The old projects are moved aside, not deleted, until the new ones are in place: a move
    // can be undone, a deletion cannot.
    const QString aside = setAsideFolder();
    QDir(aside).removeRecursively();
    if (!QDir().mkpath(aside)) {
        QDir(staging).removeRecursively();
        setError(error, u"Der Ordner %1 kann nicht angelegt werden."_s.arg(QDir::toNativeSeparators(aside)));
        return false;
    }
    QStringList moved;
    for (int n = 1; n <= 1000; ++n) {
        const QString name = ProjectStore::folderNameForNumber(n);
        const QString folder = m_projects + name;
        if (!QFileInfo(folder).isDir())
            continue;
        if (!QDir().rename(folder, aside + name)) {
            for (const QString &back : std::as_const(moved))
                QDir().rename(aside + back, m_projects + back);
            QDir(aside).removeRecursively();
            QDir(staging).removeRecursively();
            setError(error,
                u"Die Sicherung wird nicht eingespielt: der Projektordner \"%1\" kann nicht ersetzt werden (er ist "
                "vielleicht geöffnet oder schreibgeschützt). Ihre Projekte bleiben unverändert."_s.arg(name));
            return false;
        }
        moved.append(name);
    }
    // Files beside the project folders that the archive replaces go aside like the folders.
    QStringList movedFiles;
    if (!setAsideReplacedFiles(staging, m_projects, aside, QString(), &movedFiles)) {
        for (const QString &back : std::as_const(movedFiles))
            QFile::rename(aside + back, m_projects + back);
        for (const QString &back : std::as_const(moved))
            QDir().rename(aside + back, m_projects + back);
        QDir(aside).removeRecursively();
        QDir(staging).removeRecursively();
        setError(error,
            u"Die Sicherung wird nicht eingespielt: eine Datei im Projektordner kann nicht ersetzt werden (sie ist "
            "vielleicht geöffnet oder schreibgeschützt). Ihre Projekte bleiben unverändert."_s);
        return false;
    }
    QString failed;
    if (!mergeMove(staging, m_projects, &failed)) {
        setError(error,
            u"Die Sicherung konnte nicht vollständig wiederhergestellt werden (%1). Ihre bisherigen Projekte liegen "
            "in %2, die entpackten Dateien in %3."_s.arg(
                QDir::toNativeSeparators(failed), QDir::toNativeSeparators(aside), QDir::toNativeSeparators(staging)));
        return false;
    }
    if (!QDir(aside).removeRecursively())
        qCWarning(lcProjects) << "cannot delete" << aside;
    QDir(staging).removeRecursively();
    if (notes)
        *notes = found;
    return true;
}

bool ProjectBackup::importSingle(const QString &archivePath, QString *newFolder, QString *error, Notes *notes) const
{
    const ProjectStore store(m_projects);
    const QString folder = store.NewProjectFolderName();
    const QString path = store.folderPath(folder);
    if (!unpack(archivePath, path, error)) {
        QDir(path).removeRecursively();
        return false;
    }
    const QStringList refused = dropRefusedRecordLines(path);
    if (notes)
        notes->refusedAddresses = refused;
    if (newFolder)
        *newFolder = folder;
    return true;
}

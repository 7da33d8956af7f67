#include "shippeddata.h"

#include "core/text/errortext.h"
#include "core/text/linefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcShippedData, "quorbit.app")

namespace {

// The entry of `dir` whose name equals `name` without regard to case, or `name` itself
// when there is none yet.
QString existingName(const QDir &dir, const QString &name)
{
    if (QFileInfo::exists(dir.filePath(name)))
        return name;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return name;
}

const QString VersionFile = u"ver.ini"_s;

bool copyFile(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"Die Datei %1 kann nicht gelesen werden (%2)."_s.arg(
                QDir::toNativeSeparators(source), fileErrorReason(in.error()));
        return false;
    }
    return writeFileAtomically(target, in.readAll(), error);
}

bool installDir(const QString &from, const QString &to, QStringList *copied, QString *error)
{
    const QDir source(from);
    QDir target(to);
    if (!target.exists() && !QDir().mkpath(to)) {
        if (error && error->isEmpty())
            *error = u"Der Ordner %1 konnte nicht angelegt werden."_s.arg(QDir::toNativeSeparators(to));
        return false;
    }

    bool ok = true;
    const QFileInfoList entries
        = source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink())
            continue;
        const QString targetPath = target.filePath(existingName(target, entry.fileName()));
        const QFileInfo targetInfo(targetPath);
        if (entry.isDir()) {
            if (targetInfo.exists() && !targetInfo.isDir()) {
                qCWarning(lcShippedData) << "not a folder, left alone:" << targetPath;
                continue;
            }
            ok = installDir(entry.filePath(), targetPath, copied, error) && ok;
        } else if (entry.isFile()) {
            if (targetInfo.exists() || targetInfo.isSymLink())
                continue;
            QString fileError;
            if (copyFile(entry.filePath(), targetPath, &fileError)) {
                if (copied)
                    copied->append(targetPath);
            } else {
                ok = false;
                qCWarning(lcShippedData) << "could not install" << targetPath << fileError;
                if (error && error->isEmpty())
                    *error = fileError;
            }
        }
    }
    return ok;
}

} // namespace

bool installShippedData(const QString &from, const QString &to, QStringList *copied, QString *error)
{
    if (!QFileInfo(from).isDir()) {
        if (error)
            *error = u"Die Programmdaten wurden nicht gefunden: %1"_s.arg(QDir::toNativeSeparators(from));
        return false;
    }
    bool ok = installDir(from, to, copied, error);

    // "ver.ini" names the installed version and is no user's file: after an update the new
    // one replaces the old, or the log would name the first version ever installed.
    const QDir source(from);
    const QDir target(to);
    const QString shippedVersion = source.filePath(existingName(source, VersionFile));
    const QString installedVersion = target.filePath(existingName(target, VersionFile));
    QFile shipped(shippedVersion);
    QFile installed(installedVersion);
    if (shipped.open(QIODevice::ReadOnly) && installed.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = shipped.readAll();
        if (installed.readAll() != bytes) {
            installed.close();
            QString fileError;
            if (writeFileAtomically(installedVersion, bytes, &fileError)) {
                if (copied)
                    copied->append(installedVersion);
            } else {
                ok = false;
                if (error && error->isEmpty())
                    *error = fileError;
            }
        }
    }
    return ok;
}

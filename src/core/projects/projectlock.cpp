/*
 * Implements the project lock as a lock file per project folder, with a reference count for each
 * process. The constructor looks up the folder's key in a table guarded by a mutex and shared by
 * the whole process. If the key is there, it only raises the count. If not, it creates a QLockFile
 * in the folder and, when that is taken, records it with count 1. The destructor lowers the count
 * and unlocks and forgets the file only at zero, so nested locks in one process share one lock
 * file.
 */
#include "core/projects/projectlock.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The projects this process holds: their lock file and how often each is held.
struct Held
{
    std::shared_ptr<QLockFile> file;
    // Number of live ProjectLock objects in this process for the key; the lock file is given back
    // when it drops to zero.
    int count = 0;
};
QMutex heldMutex;
QHash<QString, Held> &held()
{
    static QHash<QString, Held> projects;
    return projects;
}

// The canonical path resolves links and "." parts, so two spellings of one folder share one table
// entry. It is empty for a folder that does not exist, so the cleaned absolute path is used then,
// and the constructor's isDir check reports the missing folder under that path.
QString folderKey(const QString &projectFolder)
{
    const QFileInfo info(projectFolder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

ProjectLock::ProjectLock(const QString &projectFolder, int waitMs)
    : m_key(folderKey(projectFolder))
{
    {
        QMutexLocker lock(&heldMutex);
        const auto it = held().find(m_key);
        if (it != held().end()) {
            ++it->count;
            m_locked = true;
            return;
        }
    }
    if (!QFileInfo(m_key).isDir()) {
        m_error = u"Der Projektordner %1 existiert nicht."_s.arg(QDir::toNativeSeparators(m_key));
        return;
    }
    auto file = std::make_shared<QLockFile>(m_key + u'/' + ProjectLockFileName);
    file->setStaleLockTime(ProjectLockStaleMs);
    // A negative wait is clamped to 0 because QLockFile::tryLock waits forever for a negative
    // timeout.
    if (file->tryLock(std::max(waitMs, 0))) {
        m_locked = true;
        QMutexLocker lock(&heldMutex);
        held().insert(m_key, { file, 1 });
        return;
    }
    // LockFailedError means another holder has the file; any other error means the lock file
    // itself could not be created.
    if (file->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString program;
        // The holder's details are read from the lock file; if that read fails, the message names
        // no holder.
        if (file->getLockInfo(&pid, &host, &program)) {
            m_error = u"Das Projekt wird gerade von einem anderen Programm geschrieben (%1, Prozess %2 auf %3). "
                      u"Bitte versuchen Sie es gleich noch einmal; es wurde nichts gespeichert."_s.arg(
                          program.isEmpty() ? u"unbekannt"_s : program, QString::number(pid), host);
        } else {
            m_error = u"Das Projekt wird gerade von einem anderen Programm geschrieben. "
                      u"Bitte versuchen Sie es gleich noch einmal; es wurde nichts gespeichert."_s;
        }
    } else {
        m_error = u"Die Sperrdatei des Projekts (%1) kann nicht angelegt werden; es wurde nichts gespeichert."_s.arg(
            QDir::toNativeSeparators(m_key + u'/' + ProjectLockFileName));
    }
}

ProjectLock::~ProjectLock()
{
    if (!m_locked)
        return;
    QMutexLocker lock(&heldMutex);
    const auto it = held().find(m_key);
    if (it == held().end())
        return;
    // Inner nested holders only count down; the outermost one unlocks.
    if (--it->count > 0)
        return;
    it->file->unlock();
    held().erase(it);
}

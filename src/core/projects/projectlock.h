#pragma once

#include <QString>

/// One writer per project, across processes: the window program and the command line take
/// this lock while they write a project's files (Project.ini, record files, reports, a
/// backup or import of the project). The lock is the file ProjectLockFileName in the
/// project folder, holding the process id, program, host and boot of its holder.
///
/// - A second writer waits up to the given time, then gives up with a German message that
///   names the holder; nothing waits forever.
/// - A lock whose process is gone, that was left from an earlier boot or whose process id now
///   belongs to another program is taken over at once. A lock from another host counts as left
///   behind once it is older than ProjectLockStaleMs: writes hold the lock for moments only.
/// - Within one process the lock nests: a writer that already holds a project's lock takes it
///   again without waiting (all project writes of a process run on one thread).
class ProjectLock final
{
public:
    /// How long a second writer waits for the first by default.
    static constexpr int DefaultWaitMs = 5000;

    /// Takes the lock of the project folder, waiting up to `waitMs` (0: one try only).
    explicit ProjectLock(const QString &projectFolder, int waitMs = DefaultWaitMs);
    /// Gives the lock back.
    ~ProjectLock();
    ProjectLock(const ProjectLock &) = delete;
    ProjectLock &operator=(const ProjectLock &) = delete;

    bool isLocked() const { return m_locked; }
    /// Why the lock was not taken (German), empty when it was.
    QString error() const { return m_error; }

private:
    QString m_key;
    bool m_locked = false;
    QString m_error;
};

/// The name of the lock file in a project folder; backups and restores leave it out.
inline constexpr QStringView ProjectLockFileName = u"Project.lock";
/// The age after which a lock from another host counts as left behind.
inline constexpr int ProjectLockStaleMs = 10 * 60 * 1000;

#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Makes a folder's content undeletable for this process, also when the tests run as root
// (where permissions do not stop a deletion): as root the folder is marked immutable.
// Returns false where neither works; the caller then skips.
inline bool setFolderLocked(const QString &path, bool locked)
{
    if (geteuid() != 0) {
        const auto perms
            = locked ? (QFile::ReadOwner | QFile::ExeOwner) : (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return QFile::setPermissions(path, perms);
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = locked ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

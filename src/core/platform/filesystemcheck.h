#pragma once

#include <QByteArray>
#include <QString>

/// The file system type of the volume holding `path` as the system names it ("ext4", "vfat",
/// "exfat" ...), empty when it cannot be told.
QByteArray fileSystemTypeOf(const QString &path);

/// True for the FAT family (FAT12/16/32, VFAT, exFAT). These volumes keep no owner or
/// permissions, limit file sizes and lose data on interrupted writes more easily; reports
/// and projects written there may be damaged, so the program warns at start.
bool isFatFileSystem(const QByteArray &type);

/// True when the program folder lies on a FAT-family volume.
bool programFolderNeedsDriveWarning(const QString &programFolder);

/*
 * Reads the file-system type of the volume that holds a path and tells whether that type belongs
 * to the FAT family. A path whose volume can't be read gives an empty type, which counts as not
 * FAT.
 */
#include "filesystemcheck.h"

#include <QStorageInfo>

QByteArray fileSystemTypeOf(const QString &path)
{
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return QByteArray();
    return storage.fileSystemType();
}

bool isFatFileSystem(const QByteArray &type)
{
    // Trimmed and lower-cased, so "VFAT " matches.
    const QByteArray t = type.trimmed().toLower();
    return t == "vfat" || t == "msdos" || t == "umsdos" || t == "fat" || t == "fat12" || t == "fat16" || t == "fat32"
        || t == "exfat";
}

bool programFolderNeedsDriveWarning(const QString &programFolder)
{
    return isFatFileSystem(fileSystemTypeOf(programFolder));
}

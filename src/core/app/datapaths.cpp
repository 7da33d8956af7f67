#include "datapaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

QString withTrailingSlash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

DataPaths DataPaths::fromEnvironment()
{
    DataPaths p;
    QString root = qEnvironmentVariable("QUORBIT_HOME");
    if (root.isEmpty())
        root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (root.isEmpty())
        root = QDir::homePath() + u"/.quorbit"_s;
    QDir().mkpath(root);
    p.programFolder = withTrailingSlash(QDir(root).absolutePath());
    // The program's temporary files (unpacked backups, fetched pages) hold project data;
    // like a per-user temporary folder they go where only this user can reach them, not
    // under a predictable name in the shared /tmp.
    QString temp = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!temp.isEmpty() && QDir().mkpath(temp + u"/tmp"_s)) {
        temp += u"/tmp"_s;
        QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    } else {
        temp = QDir::tempPath();
    }
    p.tempFolder = withTrailingSlash(temp);
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    p.documentsFolder = withTrailingSlash(docs);
    return p;
}

DataPaths DataPaths::forRoot(const QString &root)
{
    DataPaths p;
    const QString base = withTrailingSlash(QDir(root).absolutePath());
    p.programFolder = base;
    p.tempFolder = base + u"tmp/"_s;
    p.documentsFolder = base + u"documents/"_s;
    QDir().mkpath(p.tempFolder);
    QDir().mkpath(p.documentsFolder);
    return p;
}

#include "exchangefiles.h"

#include "core/text/codepage.h"

#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

ExchangeFiles::ExchangeFiles(const QString &tempFolder)
    : m_tempFolder(tempFolder)
{ }

QString ExchangeFiles::urlPath() const
{
    return m_tempFolder + u"ip_fillbrowser.url"_s;
}

QString ExchangeFiles::formPath() const
{
    return m_tempFolder + u"ip_fillbrowser.form"_s;
}

QString ExchangeFiles::dragDropPath() const
{
    return m_tempFolder + u"ip_fillbrowser.dragdrop"_s;
}

bool ExchangeFiles::writeUrl(const QString &address, QString *error) const
{
    return writePrivateLineFile(urlPath(), { address }, error);
}

bool ExchangeFiles::writeForm(const QStringList &rules, QString *error) const
{
    return writePrivateLineFile(formPath(), rules, error);
}

bool ExchangeFiles::writeDragDrop(const QStringList &texts, QString *error) const
{
    return writePrivateLineFile(dragDropPath(), texts, error);
}

bool ExchangeFiles::removeAll() const
{
    bool ok = true;
    for (const QString &path : { urlPath(), formPath(), dragDropPath() }) {
        if (QFile::exists(path) && !QFile::remove(path))
            ok = false;
    }
    return ok;
}

bool ExchangeFiles::writePrivateLineFile(const QString &path, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += toCp1252(line);
        bytes += "\r\n";
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The new file is restricted before anything is written into it; the permissions go
    // with it when it replaces the old one.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

#include "linefile.h"

#include "codepage.h"
#include "errortext.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcLineFile, "quorbit.text.linefile")

QStringList splitCp1252Lines(const QByteArray &bytes)
{
    const QString text = fromCp1252(bytes);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QStringList readLineFile(const QString &path, bool *ok)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    if (ok)
        *ok = true;
    return splitCp1252Lines(file.readAll());
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error, FileAccess access)
{
    QSaveFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    // The temporary file becomes the file: restricting it now covers the rename too.
    const bool restricted = !opened || access != FileAccess::OwnerOnly
        || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!opened || !restricted || file.write(bytes) != bytes.size() || !file.commit()) {
        // The reason reaches messages: said in German; Qt's own text goes to the log.
        qCWarning(lcLineFile) << "cannot write" << path << file.errorString();
        if (error)
            *error = u"Die Datei \"%1\" kann nicht geschrieben werden (%2)."_s.arg(
                QFileInfo(path).fileName(), fileErrorReason(file.error()));
        return false;
    }
    return true;
}

bool writeLineFile(const QString &path, const QStringList &lines, QString *error, FileAccess access)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += toCp1252(line);
        bytes += "\r\n";
    }
    return writeFileAtomically(path, bytes, error, access);
}

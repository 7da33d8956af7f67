#include "recordfile.h"

#include "core/text/linefile.h"

#include <QFile>

using namespace Qt::StringLiterals;

QString recordLineAddress(const QString &line)
{
    const qsizetype first = line.indexOf(u'|');
    if (first < 0)
        return line.trimmed();
    const qsizetype second = line.indexOf(u'|', first + 1);
    return line.mid(first + 1, second < 0 ? -1 : second - first - 1).trimmed();
}

QStringList readRecordFileLines(const QString &path, bool *ok, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    if (ok)
        *ok = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One byte past the bound, so a file that grows while it is read is caught as well.
    const QByteArray bytes = file.read(MaxRecordFileBytes + 1);
    if (bytes.size() > MaxRecordFileBytes) {
        if (tooLarge)
            *tooLarge = true;
        return {};
    }
    if (ok)
        *ok = true;
    return splitCp1252Lines(bytes);
}

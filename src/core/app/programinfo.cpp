#include "programinfo.h"

#include "core/text/linefile.h"

using namespace Qt::StringLiterals;

QString programTitle()
{
    return u"Quorbit"_s;
}

QString productLabel()
{
    return u"Pro"_s;
}

QString readVersionText(const QString &verIniPath)
{
    const QStringList lines = readLineFile(verIniPath);
    if (lines.isEmpty())
        return QString();
    QString text = lines.first();
    text.remove(u"Version "_s, Qt::CaseInsensitive);
    return text;
}

QString mainWindowCaption(bool projectOpen, const QString &projectName)
{
    if (!projectOpen)
        return programTitle();
    return programTitle() + u" - "_s + productLabel() + u" : "_s + projectName;
}

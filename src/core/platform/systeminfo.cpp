#include "systeminfo.h"

#include <QSysInfo>

namespace SystemInfo {

QString userName()
{
    for (const char *name : { "USER", "LOGNAME", "USERNAME" }) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

QString computerName()
{
    return QSysInfo::machineHostName();
}

} // namespace SystemInfo

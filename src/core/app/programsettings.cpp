#include "programsettings.h"

#include "text/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcApp, "quorbit.app")

namespace {
const QString kSection = u"SETTINGS"_s;
const QString kProbeKey = u"ConnectionProbe"_s;

/// Asks the system for every request, so a changed system proxy takes effect at once.
class SystemProxyFactory final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        return QNetworkProxyFactory::systemProxyForQuery(query);
    }
};

bool folderExists(const QString &folder)
{
    // An empty name would mean the working folder, which is not what the user chose.
    return !folder.trimmed().isEmpty() && QFileInfo(folder).isDir();
}
} // namespace

ProgramSettings::ProgramSettings(const QString &documentsFolder, QObject *parent)
    : QObject(parent)
    , m_documentsFolder(documentsFolder)
    , m_retrysText(u"3"_s)
    , m_timeoutText(u"1000"_s)
    , m_filenameFormat(defaultFilenameFormat())
    , m_defaultFolder(documentsFolder)
    , m_connectionProbeUrl(defaultConnectionProbeUrl())
{
}

QString ProgramSettings::defaultFilenameFormat()
{
    return u"%BERICHTSTYP%_%URL%_%DATUM%"_s;
}

QUrl ProgramSettings::defaultConnectionProbeUrl()
{
    return QUrl(u"https://www.google.de/"_s);
}

int ProgramSettings::toIntOr(const QString &text, int def)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : def;
}

template<typename T>
bool ProgramSettings::assign(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

bool ProgramSettings::load(const QString &path)
{
    m_filePath = path;
    m_passwordFromFile = false;
    const IniFile ini(path);

    // Not one of the page's values, so it stands outside the reading order below.
    const QString probe = ini.readString(kSection, kProbeKey).trimmed();
    if (!probe.isEmpty()) {
        const QUrl url(probe);
        if (url.isValid() && !url.host().isEmpty())
            setConnectionProbeUrl(url);
    }

    setRetrysText(ini.readString(kSection, u"Retrys"_s, u"3"_s));
    setTimeoutText(ini.readString(kSection, u"Timeout"_s, u"1000"_s));
    bool ok = false;
    const int timeout = m_timeoutText.trimmed().toInt(&ok, 10);
    if (!ok) {
        // The reader gives up at the first value it cannot take; later keys keep what
        // they hold, as the user has always seen it.
        qCInfo(lcApp) << "Program settings: Timeout is not a number, reading stopped";
        return false;
    }
    if (timeout < 1000)
        setTimeoutText(u"1000"_s);

    setReSubmitDays(ini.readInteger(kSection, u"ReSubmitDays"_s, 90));

    int option = ini.readInteger(kSection, u"ProxyRadioGroupBox"_s, DirectConnection);
    if (option < DirectConnection || option > SystemProxy)
        option = DirectConnection;
    const QSignalBlocker blockProxySignals(this); // one proxyChanged() at the end
    setProxyOption(option);
    setProxyAddress(ini.readString(kSection, u"IpAdress"_s));
    setProxyPortText(ini.readString(kSection, u"Port"_s));
    setProxyUserName(ini.readString(kSection, u"UserName"_s));
    const QString password = ini.readString(kSection, u"Password"_s);
    if (!password.isEmpty()) {
        m_passwordFromFile = true;
        setProxyPassword(password);
    }
    blockProxySignals.~QSignalBlocker();
    return false;
}

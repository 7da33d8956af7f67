#include "programsettings.h"

#include "text/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcSettings, "quorbit.app.settings")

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
{ }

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

template <typename T> bool ProgramSettings::assign(T &member, const T &value)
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
        qCInfo(lcSettings) << "Program settings: Timeout is not a number, reading stopped";
        return false;
    }
    if (timeout < 1000)
        setTimeoutText(u"1000"_s);

    setReSubmitDays(ini.readInteger(kSection, u"ReSubmitDays"_s, 90));

    int option = ini.readInteger(kSection, u"ProxyRadioGroupBox"_s, DirectConnection);
    if (option < DirectConnection || option > SystemProxy)
        option = DirectConnection;
    setProxyOption(option);
    setProxyAddress(ini.readString(kSection, u"IpAdress"_s));
    setProxyPortText(ini.readString(kSection, u"Port"_s));
    setProxyUserName(ini.readString(kSection, u"UserName"_s));
    // Only an old file holds a password; the app layer moves it to the keyring.
    const QString password = ini.readString(kSection, u"Password"_s);
    if (!password.isEmpty()) {
        m_passwordFromFile = true;
        setProxyPassword(password);
    }

    setFilenameFormat(ini.readString(kSection, u"Filenameformat"_s, defaultFilenameFormat()));
    setDefaultFolder(ini.readString(kSection, u"Defaultfolder"_s, m_documentsFolder));
    setCompleteCheck(ini.readBool(kSection, u"CompleteCheck"_s, true));
    setLogFile(ini.readBool(kSection, u"LogFile"_s, false));
    if (!folderExists(m_defaultFolder))
        setDefaultFolder(m_documentsFolder);
    setIgnoreConnection(false);
    setIgnoreConnection(ini.readBool(kSection, u"IgnoreConnection"_s, false));
    Q_EMIT proxyChanged();
    return true;
}

bool ProgramSettings::save(const QString &path, QString *error)
{
    IniFile ini(path);
    ini.writeString(kSection, u"Retrys"_s, m_retrysText);
    ini.writeString(kSection, u"Timeout"_s, m_timeoutText);
    ini.writeInteger(kSection, u"ReSubmitDays"_s, m_reSubmitDays);
    ini.writeInteger(kSection, u"ProxyRadioGroupBox"_s, m_proxyOption);
    ini.writeString(kSection, u"IpAdress"_s, m_proxyAddress);
    ini.writeString(kSection, u"Port"_s, m_proxyPortText);
    ini.writeString(kSection, u"UserName"_s, m_proxyUserName);
    // The password lives in the keyring; the key stays, empty, so the file keeps its shape
    // and a clear-text value from an old file is wiped.
    ini.writeString(kSection, u"Password"_s, QString());
    ini.writeString(kSection, u"Filenameformat"_s, m_filenameFormat);
    ini.writeString(kSection, u"Defaultfolder"_s, m_defaultFolder);
    ini.writeBool(kSection, u"CompleteCheck"_s, m_completeCheck);
    ini.writeBool(kSection, u"LogFile"_s, m_logFile);
    ini.writeBool(kSection, u"IgnoreConnection"_s, m_ignoreConnection);
    if (m_connectionProbeUrl != defaultConnectionProbeUrl())
        ini.writeString(kSection, kProbeKey, m_connectionProbeUrl.toString());
    else
        ini.eraseKey(kSection, kProbeKey);

    QString why;
    if (!ini.save(&why)) {
        qCWarning(lcSettings) << "Program settings not written:" << why;
        if (error)
            *error = why;
        return false;
    }
    m_filePath = path;
    m_passwordFromFile = false;
    Q_EMIT saved();
    return true;
}

bool ProgramSettings::save(QString *error)
{
    if (m_filePath.isEmpty()) {
        if (error)
            *error = u"Kein Dateiname für die Programmeinstellungen."_s;
        return false;
    }
    return save(m_filePath, error);
}

void ProgramSettings::setRetrysText(const QString &text)
{
    if (assign(m_retrysText, text)) {
        Q_EMIT crawlerSettingsChanged();
        Q_EMIT changed();
    }
}

void ProgramSettings::setTimeoutText(const QString &text)
{
    if (assign(m_timeoutText, text)) {
        Q_EMIT crawlerSettingsChanged();
        Q_EMIT changed();
    }
}

void ProgramSettings::setReSubmitDays(int days)
{
    if (assign(m_reSubmitDays, days)) {
        Q_EMIT reSubmitDaysChanged(days);
        Q_EMIT changed();
    }
}

void ProgramSettings::setProxyOption(int option)
{
    if (assign(m_proxyOption, option)) {
        Q_EMIT proxyChanged();
        Q_EMIT changed();
    }
}

void ProgramSettings::setProxyAddress(const QString &address)
{
    if (assign(m_proxyAddress, address)) {
        Q_EMIT proxyChanged();
        Q_EMIT changed();
    }
}

void ProgramSettings::setProxyPortText(const QString &port)
{
    if (assign(m_proxyPortText, port)) {
        Q_EMIT proxyChanged();
        Q_EMIT changed();
    }
}

void ProgramSettings::setProxyUserName(const QString &user)
{
    if (assign(m_proxyUserName, user)) {
        Q_EMIT proxyChanged();
        Q_EMIT changed();
    }
}

void ProgramSettings::setProxyPassword(const QString &password)
{
    if (assign(m_proxyPassword, password)) {
        Q_EMIT proxyChanged();
        Q_EMIT changed();
    }
}

void ProgramSettings::setFilenameFormat(const QString &format)
{
    if (assign(m_filenameFormat, format))
        Q_EMIT changed();
}

void ProgramSettings::setDefaultFolder(const QString &folder)
{
    if (assign(m_defaultFolder, folder))
        Q_EMIT changed();
}

void ProgramSettings::setCompleteCheck(bool on)
{
    if (assign(m_completeCheck, on)) {
        Q_EMIT completeCheckChanged(on);
        Q_EMIT changed();
    }
}

void ProgramSettings::setLogFile(bool on)
{
    if (assign(m_logFile, on)) {
        Q_EMIT logFileChanged(on);
        Q_EMIT changed();
    }
}

void ProgramSettings::setIgnoreConnection(bool on)
{
    if (assign(m_ignoreConnection, on)) {
        Q_EMIT ignoreConnectionChanged(on);
        Q_EMIT changed();
    }
}

void ProgramSettings::setConnectionProbeUrl(const QUrl &url)
{
    if (assign(m_connectionProbeUrl, url))
        Q_EMIT changed();
}

QNetworkProxy ProgramSettings::networkProxy(ProxyUse use) const
{
    if (use == ProxyUse::SystemOnly)
        return QNetworkProxy(QNetworkProxy::DefaultProxy);
    if (m_proxyOption == ManualProxy) {
        QNetworkProxy proxy(QNetworkProxy::HttpProxy, m_proxyAddress.trimmed(), static_cast<quint16>(proxyPort()));
        if (!m_proxyUserName.trimmed().isEmpty()) {
            proxy.setUser(m_proxyUserName);
            proxy.setPassword(m_proxyPassword);
        }
        return proxy;
    }
    if (m_proxyOption == SystemProxy && use == ProxyUse::Crawler)
        return QNetworkProxy(QNetworkProxy::DefaultProxy);
    return QNetworkProxy(QNetworkProxy::NoProxy);
}

void ProgramSettings::applyProxy(QNetworkAccessManager *manager, ProxyUse use) const
{
    if (!manager)
        return;
    const QNetworkProxy proxy = networkProxy(use);
    if (proxy.type() == QNetworkProxy::DefaultProxy)
        applySystemProxy(manager);
    else
        manager->setProxy(proxy); // drops any factory set before
}

void ProgramSettings::applySystemProxy(QNetworkAccessManager *manager)
{
    if (manager)
        manager->setProxyFactory(new SystemProxyFactory); // the manager owns it
}

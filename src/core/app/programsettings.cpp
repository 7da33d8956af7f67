#include "programsettings.h"

#include "core/text/inifile.h"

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
const QString kKeywordPageKey = u"KeywordSuggestionUrl"_s;
const QString kFillAgentKey = u"FillBrowserUserAgent"_s;
const QString kFillStartKey = u"FillBrowserStartPage"_s;
const QString kCheckFilesKey = u"BrokenLinksCheckFiles"_s;
const QString kUploadConsentKey = u"TemplateUploadConsent"_s;
const QString kCollectionKey = u"TemplateCollectionUrl"_s;
// In the order the reader takes them.
const QString kKeysAfterTimeout[] = { u"ReSubmitDays"_s,
    u"ProxyRadioGroupBox"_s,
    u"IpAdress"_s,
    u"Port"_s,
    u"UserName"_s,
    u"Password"_s,
    u"Filenameformat"_s,
    u"Defaultfolder"_s,
    u"CompleteCheck"_s,
    u"LogFile"_s,
    u"IgnoreConnection"_s };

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
    , m_keywordSuggestionUrl(defaultKeywordSuggestionUrl())
    , m_fillBrowserUserAgent(defaultFillBrowserUserAgent())
    , m_fillBrowserStartPage(defaultFillBrowserStartPage())
{ }

QString ProgramSettings::defaultFillBrowserUserAgent()
{
    return u"Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)"_s;
}

QUrl ProgramSettings::defaultFillBrowserStartPage()
{
    return QUrl(u"https://duckduckgo.com/"_s);
}

QString ProgramSettings::defaultFilenameFormat()
{
    return u"%BERICHTSTYP%_%URL%_%DATUM%"_s;
}

QUrl ProgramSettings::defaultConnectionProbeUrl()
{
    return QUrl(u"https://www.google.de/"_s);
}

QUrl ProgramSettings::defaultKeywordSuggestionUrl()
{
    // Google Trends "Erkunden" for Germany: free, no account, and it lists related and rising
    // search terms for whatever the user types.
    return QUrl(u"https://trends.google.de/trends/explore?geo=DE&hl=de"_s);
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
    m_filePassword.clear();
    m_unread.clear();
    const IniFile ini(path);

    // Not one of the page's values, so it stands outside the reading order below.
    const QString probe = ini.readString(kSection, kProbeKey).trimmed();
    if (!probe.isEmpty()) {
        const QUrl url(probe);
        if (url.isValid() && !url.host().isEmpty())
            setConnectionProbeUrl(url);
    }
    const QString keywordPage = ini.readString(kSection, kKeywordPageKey).trimmed();
    if (!keywordPage.isEmpty()) {
        const QUrl url(keywordPage);
        const QString scheme = url.scheme().toLower();
        // Opened in the browser: only a web address, never a program or local file.
        if (url.isValid() && !url.host().isEmpty() && (scheme == u"http"_s || scheme == u"https"_s))
            setKeywordSuggestionUrl(url);
    }

    const QString agent = ini.readString(kSection, kFillAgentKey).trimmed();
    if (!agent.isEmpty())
        setFillBrowserUserAgent(agent);
    const QUrl startPage(ini.readString(kSection, kFillStartKey).trimmed());
    if (startPage.isValid() && !startPage.host().isEmpty())
        setFillBrowserStartPage(startPage);
    setBrokenLinksCheckFiles(ini.readBool(kSection, kCheckFilesKey, true));
    const int consent = ini.readInteger(kSection, kUploadConsentKey, 0);
    setTemplateUploadConsent(consent == 1 ? UploadConsent::Agreed
            : consent == 2                ? UploadConsent::Declined
                                          : UploadConsent::NotAsked);
    const QUrl collection(ini.readString(kSection, kCollectionKey).trimmed(), QUrl::StrictMode);
    // Only a web address; anything else means "no service", so nothing is sent.
    const QString collectionScheme = collection.scheme().toLower();
    setTemplateCollectionUrl(collection.isValid() && !collection.host().isEmpty()
                && (collectionScheme == u"http"_s || collectionScheme == u"https"_s)
            ? collection
            : QUrl());

    setRetrysText(ini.readString(kSection, u"Retrys"_s, u"3"_s));
    setTimeoutText(ini.readString(kSection, u"Timeout"_s, u"1000"_s));
    bool ok = false;
    const int timeout = m_timeoutText.trimmed().toInt(&ok, 10);
    if (!ok) {
        // The reader gives up at the first value it cannot take; later keys keep what
        // they hold, as the user has always seen it. Their values in the file are not lost:
        // the next save writes them back.
        qCInfo(lcSettings) << "Program settings: Timeout is not a number, reading stopped";
        for (const QString &key : kKeysAfterTimeout) {
            if (ini.hasKey(kSection, key))
                m_unread.insert(key, ini.readString(kSection, key));
        }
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
        m_filePassword = password;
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
    const auto put = [this, &ini](const QString &key, const QString &value) {
        ini.writeString(kSection, key, m_unread.value(key, value));
    };
    const auto bit = [](bool on) { return on ? u"1"_s : u"0"_s; };
    put(u"Retrys"_s, m_retrysText);
    put(u"Timeout"_s, m_timeoutText);
    put(u"ReSubmitDays"_s, QString::number(m_reSubmitDays));
    put(u"ProxyRadioGroupBox"_s, QString::number(m_proxyOption));
    put(u"IpAdress"_s, m_proxyAddress);
    put(u"Port"_s, m_proxyPortText);
    put(u"UserName"_s, m_proxyUserName);
    // The password lives in the keyring; the key stays, empty, so the file keeps its shape.
    // A clear-text value from an old file stays until the keyring holds it, unless the user
    // has typed another one meanwhile (a new password never goes into the file).
    const bool keepFilePassword = !m_filePassword.isEmpty() && m_filePassword == m_proxyPassword;
    put(u"Password"_s, keepFilePassword ? m_filePassword : QString());
    put(u"Filenameformat"_s, m_filenameFormat);
    put(u"Defaultfolder"_s, m_defaultFolder);
    put(u"CompleteCheck"_s, bit(m_completeCheck));
    put(u"LogFile"_s, bit(m_logFile));
    put(u"IgnoreConnection"_s, bit(m_ignoreConnection));
    if (m_connectionProbeUrl != defaultConnectionProbeUrl())
        ini.writeString(kSection, kProbeKey, m_connectionProbeUrl.toString());
    else
        ini.eraseKey(kSection, kProbeKey);
    if (m_keywordSuggestionUrl != defaultKeywordSuggestionUrl())
        ini.writeString(kSection, kKeywordPageKey, m_keywordSuggestionUrl.toString());
    else
        ini.eraseKey(kSection, kKeywordPageKey);
    if (m_fillBrowserUserAgent != defaultFillBrowserUserAgent())
        ini.writeString(kSection, kFillAgentKey, m_fillBrowserUserAgent);
    else
        ini.eraseKey(kSection, kFillAgentKey);
    if (m_fillBrowserStartPage != defaultFillBrowserStartPage())
        ini.writeString(kSection, kFillStartKey, m_fillBrowserStartPage.toString());
    else
        ini.eraseKey(kSection, kFillStartKey);
    if (!m_brokenLinksCheckFiles)
        ini.writeString(kSection, kCheckFilesKey, bit(false));
    else
        ini.eraseKey(kSection, kCheckFilesKey);
    if (m_templateUploadConsent != UploadConsent::NotAsked)
        ini.writeInteger(kSection, kUploadConsentKey, int(m_templateUploadConsent));
    else
        ini.eraseKey(kSection, kUploadConsentKey);
    if (!m_templateCollectionUrl.isEmpty())
        ini.writeString(kSection, kCollectionKey, m_templateCollectionUrl.toString(QUrl::FullyEncoded));
    else
        ini.eraseKey(kSection, kCollectionKey);

    QString why;
    if (!ini.save(&why)) {
        qCWarning(lcSettings) << "Program settings not written:" << why;
        if (error)
            *error = why;
        return false;
    }
    m_filePath = path;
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
        forgetUnread(u"ReSubmitDays"_s);
        Q_EMIT reSubmitDaysChanged(days);
        Q_EMIT changed();
    }
}

void ProgramSettings::setProxyOption(int option)
{
    if (assign(m_proxyOption, option)) {
        forgetUnread(u"ProxyRadioGroupBox"_s);
        Q_EMIT proxyChanged();
        Q_EMIT changed();
    }
}

void ProgramSettings::setProxyAddress(const QString &address)
{
    if (assign(m_proxyAddress, address)) {
        forgetUnread(u"IpAdress"_s);
        Q_EMIT proxyChanged();
        Q_EMIT changed();
    }
}

void ProgramSettings::setProxyPortText(const QString &port)
{
    if (assign(m_proxyPortText, port)) {
        forgetUnread(u"Port"_s);
        Q_EMIT proxyChanged();
        Q_EMIT changed();
    }
}

void ProgramSettings::setProxyUserName(const QString &user)
{
    if (assign(m_proxyUserName, user)) {
        forgetUnread(u"UserName"_s);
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
    if (assign(m_filenameFormat, format)) {
        forgetUnread(u"Filenameformat"_s);
        Q_EMIT changed();
    }
}

void ProgramSettings::setDefaultFolder(const QString &folder)
{
    if (assign(m_defaultFolder, folder)) {
        forgetUnread(u"Defaultfolder"_s);
        Q_EMIT changed();
    }
}

void ProgramSettings::setCompleteCheck(bool on)
{
    if (assign(m_completeCheck, on)) {
        forgetUnread(u"CompleteCheck"_s);
        Q_EMIT completeCheckChanged(on);
        Q_EMIT changed();
    }
}

void ProgramSettings::setLogFile(bool on)
{
    if (assign(m_logFile, on)) {
        forgetUnread(u"LogFile"_s);
        Q_EMIT logFileChanged(on);
        Q_EMIT changed();
    }
}

void ProgramSettings::setIgnoreConnection(bool on)
{
    if (assign(m_ignoreConnection, on)) {
        forgetUnread(u"IgnoreConnection"_s);
        Q_EMIT ignoreConnectionChanged(on);
        Q_EMIT changed();
    }
}

void ProgramSettings::setFillBrowserUserAgent(const QString &agent)
{
    const QString clean = agent.trimmed();
    if (assign(m_fillBrowserUserAgent, clean.isEmpty() ? defaultFillBrowserUserAgent() : clean))
        Q_EMIT changed();
}

void ProgramSettings::setFillBrowserStartPage(const QUrl &url)
{
    if (assign(m_fillBrowserStartPage, url))
        Q_EMIT changed();
}

void ProgramSettings::setBrokenLinksCheckFiles(bool on)
{
    if (assign(m_brokenLinksCheckFiles, on))
        Q_EMIT changed();
}

void ProgramSettings::setTemplateUploadConsent(UploadConsent consent)
{
    if (assign(m_templateUploadConsent, consent))
        Q_EMIT changed();
}

void ProgramSettings::setTemplateCollectionUrl(const QUrl &url)
{
    if (assign(m_templateCollectionUrl, url))
        Q_EMIT changed();
}

void ProgramSettings::setConnectionProbeUrl(const QUrl &url)
{
    if (assign(m_connectionProbeUrl, url))
        Q_EMIT changed();
}

void ProgramSettings::setKeywordSuggestionUrl(const QUrl &url)
{
    if (assign(m_keywordSuggestionUrl, url))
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

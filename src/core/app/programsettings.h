#pragma once

#include <QHash>
#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

/// The user's program settings, kept in "Program.ini" (section "SETTINGS") in the program
/// folder. Values are held as the settings page shows them (retries, time-out and port are
/// texts the user may type anything into); the int accessors apply each value's fallback.
///
/// The proxy password is a secret and never goes into the file: the app layer keeps it in
/// the system keyring and injects it with setProxyPassword(). A clear-text "Password" left
/// in an old file is still read (see passwordFromFile()) so it can be moved to the keyring;
/// it stays in the file until passwordMovedToKeyring() says the keyring holds it, so it is
/// never lost on a system without a keyring.
///
/// The reader gives up at the first value it cannot take (a "Timeout" that is not a
/// number); the keys after it are not applied. Their values in the file are kept, though:
/// save() writes them back unchanged unless the user changed that setting meanwhile.
class ProgramSettings final : public QObject
{
    Q_OBJECT

public:
    enum ProxyOption {
        DirectConnection = 0, ///< "Direkte Verbindung (keinen Proxy verwenden)"
        ManualProxy = 1, ///< "Proxy verwenden"
        SystemProxy = 2, ///< "Einstellungen des Internet Explorers verwenden"
    };
    Q_ENUM(ProxyOption)

    /// Which component asks for a proxy; they follow the proxy option differently.
    enum class ProxyUse {
        Crawler, ///< follows the option: none, manual, or the system configuration
        FormPost, ///< the manual proxy for option 1, otherwise a direct connection
        SystemOnly, ///< always the system configuration (GET submissions, connection check)
    };

    /// documentsFolder (with trailing "/") is the default report folder.
    explicit ProgramSettings(const QString &documentsFolder, QObject *parent = nullptr);

    static QString defaultFilenameFormat();
    static QUrl defaultConnectionProbeUrl();
    static QUrl defaultKeywordSuggestionUrl();
    /// The text as a decimal integer (surrounding blanks allowed), or def.
    static int toIntOr(const QString &text, int def);

    /// Reads the file in the fixed key order. The first value that cannot be taken (a
    /// "Timeout" that is not a number) ends reading: later keys keep their current values.
    /// A missing file leaves the defaults. Returns false when reading stopped early.
    /// Remembers path for save().
    bool load(const QString &path);
    /// Writes every key in the fixed order, keeping other keys and sections of the file.
    bool save(const QString &path, QString *error = nullptr);
    /// Writes to the file last loaded (or saved).
    bool save(QString *error = nullptr);
    QString filePath() const { return m_filePath; }

    // "Retrys" / "Anzahl der Wiederholungen (Retry Count)"
    QString retrysText() const { return m_retrysText; }
    void setRetrysText(const QString &text);
    int retries() const { return toIntOr(m_retrysText, 3); }

    // "Timeout" / "TimeOut (ms)"
    QString timeoutText() const { return m_timeoutText; }
    void setTimeoutText(const QString &text);
    int timeoutMs() const { return toIntOr(m_timeoutText, 1000); }

    // "ReSubmitDays" / "Tage nach denen Wiederanmeldungen sinnvoll sind"
    int reSubmitDays() const { return m_reSubmitDays; }
    void setReSubmitDays(int days);

    // "ProxyRadioGroupBox", "IpAdress", "Port", "UserName"; password kept out of the file
    int proxyOption() const { return m_proxyOption; }
    void setProxyOption(int option);
    QString proxyAddress() const { return m_proxyAddress; }
    void setProxyAddress(const QString &address);
    QString proxyPortText() const { return m_proxyPortText; }
    void setProxyPortText(const QString &port);
    int proxyPort() const { return toIntOr(m_proxyPortText, 80); }
    QString proxyUserName() const { return m_proxyUserName; }
    void setProxyUserName(const QString &user);
    QString proxyPassword() const { return m_proxyPassword; }
    void setProxyPassword(const QString &password);
    /// True when the last load() found a clear-text password in the file and it has not yet
    /// been moved to the keyring.
    bool passwordFromFile() const { return !m_filePassword.isEmpty(); }
    /// The keyring holds the password now: the next save() blanks it in the file.
    void passwordMovedToKeyring() { m_filePassword.clear(); }

    // "Filenameformat", "Defaultfolder"
    QString filenameFormat() const { return m_filenameFormat; }
    void setFilenameFormat(const QString &format);
    QString defaultFolder() const { return m_defaultFolder; }
    void setDefaultFolder(const QString &folder);
    QString documentsFolder() const { return m_documentsFolder; }

    // "CompleteCheck", "LogFile", "IgnoreConnection"
    bool completeCheck() const { return m_completeCheck; }
    void setCompleteCheck(bool on);
    bool logFile() const { return m_logFile; }
    void setLogFile(bool on);
    bool ignoreConnection() const { return m_ignoreConnection; }
    void setIgnoreConnection(bool on);

    /// The start page the connection check probes ("ConnectionProbe", written only when it
    /// differs from the default).
    QUrl connectionProbeUrl() const { return m_connectionProbeUrl; }
    void setConnectionProbeUrl(const QUrl &url);

    /// The outside keyword-database page the keyword suggestion opens in the default browser
    /// ("KeywordSuggestionUrl", written only when it differs from the default).
    QUrl keywordSuggestionUrl() const { return m_keywordSuggestionUrl; }
    void setKeywordSuggestionUrl(const QUrl &url);
    /// The user agent of the form-filling browser ("FillBrowserUserAgent", written only when
    /// it differs from the default); some engines' forms answer only browsers they know.
    static QString defaultFillBrowserUserAgent();
    QString fillBrowserUserAgent() const { return m_fillBrowserUserAgent; }
    void setFillBrowserUserAgent(const QString &agent);
    /// The page the form-filling browser shows when a template names none
    /// ("FillBrowserStartPage", written only when it differs from the default).
    static QUrl defaultFillBrowserStartPage();
    QUrl fillBrowserStartPage() const { return m_fillBrowserStartPage; }
    void setFillBrowserStartPage(const QUrl &url);

    /// Whether the broken-links audit also checks the pictures, scripts, style sheets and
    /// documents the pages reference ("BrokenLinksCheckFiles", on by default, written only
    /// when off).
    bool brokenLinksCheckFiles() const { return m_brokenLinksCheckFiles; }
    void setBrokenLinksCheckFiles(bool on);
    /// Whether the user's own engine templates may be offered to the collection service
    /// ("TemplateUploadConsent", written only once decided).
    enum class UploadConsent { NotAsked = 0, Agreed = 1, Declined = 2 };
    UploadConsent templateUploadConsent() const { return m_templateUploadConsent; }
    void setTemplateUploadConsent(UploadConsent consent);
    /// The collection service's address ("TemplateCollectionUrl"); empty by default, and
    /// nothing is sent while it is empty.
    QUrl templateCollectionUrl() const { return m_templateCollectionUrl; }
    void setTemplateCollectionUrl(const QUrl &url);

    /// The proxy the given component should use with the current option.
    /// SystemProxy cannot be one QNetworkProxy; it gives QNetworkProxy::DefaultProxy.
    QNetworkProxy networkProxy(ProxyUse use = ProxyUse::Crawler) const;
    /// Sets the manager's proxy (or the system proxy lookup) for the given component.
    void applyProxy(QNetworkAccessManager *manager, ProxyUse use = ProxyUse::Crawler) const;
    /// Makes the manager look up the system's proxy configuration for every request.
    static void applySystemProxy(QNetworkAccessManager *manager);

Q_SIGNALS:
    /// Any value changed.
    void changed();
    /// Retries or time-out of the crawler changed.
    void crawlerSettingsChanged();
    /// Any proxy value changed; users re-apply the proxy to their managers.
    void proxyChanged();
    void reSubmitDaysChanged(int days);
    void logFileChanged(bool on);
    void ignoreConnectionChanged(bool on);
    void completeCheckChanged(bool on);
    /// The file was written successfully (the app layer stores the password then).
    void saved();

private:
    template <typename T> bool assign(T &member, const T &value);
    // A setting changed by the user is written from memory again, not kept from the file.
    void forgetUnread(const QString &key) { m_unread.remove(key); }

    QString m_documentsFolder;
    QString m_filePath;
    QString m_retrysText;
    QString m_timeoutText;
    int m_reSubmitDays = 90;
    int m_proxyOption = DirectConnection;
    QString m_proxyAddress;
    QString m_proxyPortText;
    QString m_proxyUserName;
    QString m_proxyPassword;
    // A clear-text password found in the file, until the keyring holds it.
    QString m_filePassword;
    // Raw values of the keys the reader did not get to, by key.
    QHash<QString, QString> m_unread;
    QString m_filenameFormat;
    QString m_defaultFolder;
    bool m_completeCheck = true;
    bool m_logFile = false;
    bool m_ignoreConnection = false;
    QUrl m_connectionProbeUrl;
    QUrl m_keywordSuggestionUrl;
    QString m_fillBrowserUserAgent;
    QUrl m_fillBrowserStartPage;
    bool m_brokenLinksCheckFiles = true;
    UploadConsent m_templateUploadConsent = UploadConsent::NotAsked;
    QUrl m_templateCollectionUrl;
};

#pragma once

#include <QWidget>

class ActivityLog;
class ProgramSettings;
class ProxyPasswordStore;
class TfLog;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// Page 6 of the main window, "Einstellungen ": shows the program settings and writes every
/// change straight into ProgramSettings, which passes it on to the parts that use it.
/// The report header group works on programFolder + "recom/customheader.jpg".
class SettingsPage final : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsPage(ProgramSettings *settings, QWidget *parent = nullptr);

    /// The log shown by "Logdatei anzeigen".
    void setActivityLog(ActivityLog *log);
    /// Where the password is kept; the page tells the user when it is only kept for the session.
    void setPasswordStore(ProxyPasswordStore *store);
    /// The program folder (with trailing "/") for the report header pictures.
    void setProgramFolder(const QString &folder);

    /// Fills every control from the settings (after load()).
    void refreshFromSettings();
    /// Reloads the report header preview; the main window calls it when page 6 is shown.
    void refreshHeaderPreview();

    bool updateCheckEnabled() const;
    void setUpdateCheckEnabled(bool on);

    // Controls, for the main window's tests and wiring.
    QLineEdit *retryEdit() const { return m_retryEdit; }
    QLineEdit *timeoutEdit() const { return m_timeoutEdit; }
    QLineEdit *daysEdit() const { return m_daysEdit; }
    QButtonGroup *proxyGroup() const { return m_proxyGroup; }
    QLineEdit *proxyAddressEdit() const { return m_proxyAddressEdit; }
    QLineEdit *proxyPortEdit() const { return m_proxyPortEdit; }
    QLineEdit *proxyUserEdit() const { return m_proxyUserEdit; }
    QLineEdit *proxyPasswordEdit() const { return m_proxyPasswordEdit; }
    QLineEdit *filenameFormatEdit() const { return m_filenameFormatEdit; }
    QLineEdit *folderEdit() const { return m_folderEdit; }
    QCheckBox *completeCheckBox() const { return m_completeCheckBox; }
    QCheckBox *logFileCheckBox() const { return m_logFileCheckBox; }
    QCheckBox *ignoreConnectionCheckBox() const { return m_ignoreConnectionCheckBox; }
    /// Whether own engine templates may be sent to the collection service.
    QCheckBox *uploadConsentCheckBox() const { return m_uploadConsentCheckBox; }
    QPushButton *showLogButton() const { return m_showLogButton; }

Q_SIGNALS:
    /// "Überprüfung auf neue Version  aktivieren" was toggled.
    void updateCheckToggled(bool on);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void chooseFolder();
    void useOwnHeader();
    void restoreOriginalHeader();
    void showLog();
    void onIgnoreConnectionClicked(bool checked);
    void onPasswordEdited(const QString &text);

    ProgramSettings *m_settings;
    ActivityLog *m_log = nullptr;
    ProxyPasswordStore *m_passwordStore = nullptr;
    TfLog *m_logForm = nullptr;
    QString m_programFolder;
    /// The edit whose typing is being passed on; refreshFromSettings() leaves it alone.
    QLineEdit *m_typing = nullptr;
    bool m_filling = false;
    bool m_toldSessionOnlyPassword = false;

    QLineEdit *m_retryEdit;
    QLineEdit *m_timeoutEdit;
    QLineEdit *m_daysEdit;
    QButtonGroup *m_proxyGroup;
    QLineEdit *m_proxyAddressEdit;
    QLineEdit *m_proxyPortEdit;
    QLineEdit *m_proxyUserEdit;
    QLineEdit *m_proxyPasswordEdit;
    QLabel *m_passwordNote;
    QLineEdit *m_filenameFormatEdit;
    QLineEdit *m_folderEdit;
    QCheckBox *m_completeCheckBox;
    QCheckBox *m_logFileCheckBox;
    QCheckBox *m_ignoreConnectionCheckBox;
    QCheckBox *m_updateCheckBox;
    QCheckBox *m_uploadConsentCheckBox;
    QPushButton *m_showLogButton;
    QPushButton *m_ownHeaderButton;
    QPushButton *m_restoreHeaderButton;
    QLabel *m_headerPreview;
};

#include "settingspage.h"

#include "core/app/activitylog.h"
#include "core/app/datapaths.h"
#include "core/app/programsettings.h"
#include "core/spider/httpscan.h"
#include "gui/app/messagebox.h"
#include "logform.h"
#include "proxypasswordstore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
void setTextKeepingCursor(QLineEdit *edit, const QString &text)
{
    // Rewriting an unchanged text would move the cursor of the user typing into it.
    if (edit->text() != text)
        edit->setText(text);
}
} // namespace

SettingsPage::SettingsPage(ProgramSettings *settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_retryEdit(new QLineEdit(this))
    , m_timeoutEdit(new QLineEdit(this))
    , m_daysEdit(new QLineEdit(this))
    , m_proxyGroup(new QButtonGroup(this))
    , m_proxyAddressEdit(new QLineEdit(this))
    , m_proxyPortEdit(new QLineEdit(this))
    , m_proxyUserEdit(new QLineEdit(this))
    , m_proxyPasswordEdit(new QLineEdit(this))
    , m_passwordNote(new QLabel(this))
    , m_filenameFormatEdit(new QLineEdit(this))
    , m_folderEdit(new QLineEdit(this))
    , m_completeCheckBox(new QCheckBox(u"Gesamtbewertungsgrafik in erw. Analyse einblenden"_s, this))
    , m_logFileCheckBox(new QCheckBox(u"Logfile aktivieren"_s, this))
    , m_ignoreConnectionCheckBox(new QCheckBox(u"Warnungen bei Verbindungsproblemen ausblenden"_s, this))
    , m_updateCheckBox(new QCheckBox(u"Überprüfung auf neue Version  aktivieren"_s, this))
    , m_uploadConsentCheckBox(new QCheckBox(u"Eigene Suchmaschinen-Vorlagen an die Vorlagensammlung senden"_s, this))
    , m_showLogButton(new QPushButton(u"Logdatei anzeigen"_s, this))
    , m_ownHeaderButton(new QPushButton(u"Eigenen Header für Berichte verwenden"_s, this))
    , m_restoreHeaderButton(new QPushButton(u"Original Header wiederherstellen"_s, this))
    , m_headerPreview(new QLabel(this))
{
    setObjectName(u"SettingsPage"_s);

    auto *crawlerBox = new QGroupBox(u"Verbindung"_s, this);
    auto *crawlerForm = new QFormLayout(crawlerBox);
    crawlerForm->addRow(u"Anzahl der Wiederholungen (Retry Count)"_s, m_retryEdit);
    crawlerForm->addRow(u"TimeOut (ms)"_s, m_timeoutEdit);
    // The field keeps its old caption and value; what the crawler makes of it is said here.
    m_timeoutEdit->setToolTip(u"Wie lange ein Server beim Einlesen schweigen darf, in Millisekunden. Werte unter "_s
        + QString::number(THttpScan::DefaultReceiveTimeOutMs) + u" gelten als "_s
        + QString::number(THttpScan::DefaultReceiveTimeOutMs / 1000) + u" Sekunden."_s);
    crawlerForm->addRow(u"Tage nach denen Wiederanmeldungen sinnvoll sind"_s, m_daysEdit);
    crawlerForm->addRow(m_ignoreConnectionCheckBox);
    m_uploadConsentCheckBox->setObjectName(u"UploadConsentCheckBox"_s);
    m_uploadConsentCheckBox->setToolTip(
        u"Gesendet werden nur Name, Adresse der Anmeldeseite und Feldzuordnung, keine Kontaktdaten. Ohne "
        "eingerichtete Adresse der Vorlagensammlung wird nichts gesendet."_s);
    crawlerForm->addRow(m_uploadConsentCheckBox);

    auto *proxyBox = new QGroupBox(u"Proxy-Server Optionen "_s, this);
    auto *proxyLayout = new QVBoxLayout(proxyBox);
    const QStringList options { u"Direkte Verbindung (keinen Proxy verwenden)"_s,
        u"Proxy verwenden"_s,
        u"Einstellungen des Internet Explorers verwenden"_s };
    for (int i = 0; i < options.size(); ++i) {
        auto *radio = new QRadioButton(options.at(i), proxyBox);
        m_proxyGroup->addButton(radio, i);
        proxyLayout->addWidget(radio);
    }
    m_proxyPasswordEdit->setEchoMode(QLineEdit::Password);
    m_passwordNote->setWordWrap(true);
    m_passwordNote->setText(ProxyPasswordStore::sessionOnlyMessage());
    m_passwordNote->setVisible(false);
    auto *proxyForm = new QFormLayout;
    proxyForm->addRow(u"IP Adresse"_s, m_proxyAddressEdit);
    proxyForm->addRow(u"Port"_s, m_proxyPortEdit);
    proxyForm->addRow(u"User Name"_s, m_proxyUserEdit);
    proxyForm->addRow(u"Passwort"_s, m_proxyPasswordEdit);
    proxyLayout->addLayout(proxyForm);
    proxyLayout->addWidget(m_passwordNote);

    auto *reportBox = new QGroupBox(u"Berichte"_s, this);
    auto *reportLayout = new QGridLayout(reportBox);
    auto *chooseFolderButton = new QPushButton(u"Ordner wählen"_s, reportBox);
    reportLayout->addWidget(new QLabel(u"Dateinamenschemata für Berichte "_s, reportBox), 0, 0);
    reportLayout->addWidget(m_filenameFormatEdit, 0, 1, 1, 2);
    int row = 1;
    for (const QString &legend : { u"%BERICHTSTYP% - Berichtstyp"_s,
             u"%DATUM% - Datum"_s,
             u"%URL% - URL"_s,
             u"%PROJEKT% - Projektnamen"_s,
             u"%FIRMA% - Firmenname (aus Kontaktdaten)"_s })
        reportLayout->addWidget(new QLabel(legend, reportBox), row++, 1, 1, 2);
    reportLayout->addWidget(new QLabel(u"Default Ausgabeverzeichnis für Berichte "_s, reportBox), row, 0);
    reportLayout->addWidget(m_folderEdit, row, 1);
    reportLayout->addWidget(chooseFolderButton, row++, 2);
    reportLayout->addWidget(m_completeCheckBox, row++, 0, 1, 3);

    auto *headerBox = new QGroupBox(u"Berichtsheader"_s, this);
    auto *headerLayout = new QVBoxLayout(headerBox);
    m_headerPreview->setMinimumHeight(60);
    m_headerPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    headerLayout->addWidget(m_headerPreview);
    // One above the other: side by side they made the page wider than a small window.
    headerLayout->addWidget(m_ownHeaderButton, 0, Qt::AlignLeft);
    headerLayout->addWidget(m_restoreHeaderButton, 0, Qt::AlignLeft);
    m_ownHeaderButton->setEnabled(false);
    m_restoreHeaderButton->setEnabled(false);

    auto *otherBox = new QGroupBox(u"Sonstiges"_s, this);
    auto *otherLayout = new QVBoxLayout(otherBox);
    otherLayout->addWidget(m_updateCheckBox);
    auto *logRow = new QHBoxLayout;
    logRow->addWidget(m_logFileCheckBox);
    logRow->addWidget(m_showLogButton);
    logRow->addStretch();
    otherLayout->addLayout(logRow);
    m_showLogButton->setEnabled(false);

    // A small window shows the page in part and scrolls; squeezing it would cut the edits.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"SettingsScrollArea"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    auto *grid = new QGridLayout(content);
    grid->addWidget(crawlerBox, 0, 0);
    grid->addWidget(proxyBox, 0, 1);
    grid->addWidget(reportBox, 1, 0);
    grid->addWidget(headerBox, 1, 1);
    grid->addWidget(otherBox, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);

    connect(m_retryEdit, &QLineEdit::textEdited, m_settings, &ProgramSettings::setRetrysText);
    connect(m_timeoutEdit, &QLineEdit::textEdited, m_settings, &ProgramSettings::setTimeoutText);
    connect(m_daysEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        // The value is used at once (90 for what is no number), but the field keeps what the
        // user types: "" on the way to "61" must not turn into "90" under the cursor.
        m_typing = m_daysEdit;
        m_settings->setReSubmitDays(ProgramSettings::toIntOr(text, 90));
        m_typing = nullptr;
    });
    // Once the user leaves the field, it shows the value that is used.
    connect(m_daysEdit, &QLineEdit::editingFinished, this, [this] {
        const QString shown = QString::number(m_settings->reSubmitDays());
        if (m_daysEdit->text() != shown)
            m_daysEdit->setText(shown);
    });
    connect(m_proxyGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && !m_filling)
            m_settings->setProxyOption(id);
    });
    connect(m_proxyAddressEdit, &QLineEdit::textEdited, m_settings, &ProgramSettings::setProxyAddress);
    connect(m_proxyPortEdit, &QLineEdit::textEdited, m_settings, &ProgramSettings::setProxyPortText);
    connect(m_proxyUserEdit, &QLineEdit::textEdited, m_settings, &ProgramSettings::setProxyUserName);
    connect(m_proxyPasswordEdit, &QLineEdit::textEdited, this, &SettingsPage::onPasswordEdited);
    connect(m_proxyPasswordEdit, &QLineEdit::editingFinished, this, [this] {
        if (m_passwordStore)
            m_passwordStore->store();
    });
    connect(m_filenameFormatEdit, &QLineEdit::textEdited, m_settings, &ProgramSettings::setFilenameFormat);
    connect(m_folderEdit, &QLineEdit::textEdited, m_settings, &ProgramSettings::setDefaultFolder);
    connect(chooseFolderButton, &QPushButton::clicked, this, &SettingsPage::chooseFolder);
    // The state is the setting: whatever ticks the box (a click, the keyboard, an accessibility
    // "toggle") switches the setting. A refill from the settings changes nothing further.
    connect(m_completeCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_settings->setCompleteCheck(on);
    });
    connect(m_logFileCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_settings->setLogFile(on);
    });
    connect(m_ignoreConnectionCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            onIgnoreConnectionClicked(on);
    });
    connect(m_updateCheckBox, &QCheckBox::toggled, this, &SettingsPage::updateCheckToggled);
    connect(m_uploadConsentCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_settings->setTemplateUploadConsent(
                on ? ProgramSettings::UploadConsent::Agreed : ProgramSettings::UploadConsent::Declined);
    });
    connect(m_showLogButton, &QPushButton::clicked, this, &SettingsPage::showLog);
    connect(m_ownHeaderButton, &QPushButton::clicked, this, &SettingsPage::useOwnHeader);
    connect(m_restoreHeaderButton, &QPushButton::clicked, this, &SettingsPage::restoreOriginalHeader);
    connect(m_settings, &ProgramSettings::changed, this, &SettingsPage::refreshFromSettings);

    refreshFromSettings();
}

void SettingsPage::setActivityLog(ActivityLog *log)
{
    m_log = log;
    m_showLogButton->setEnabled(m_log != nullptr);
}

void SettingsPage::setPasswordStore(ProxyPasswordStore *store)
{
    m_passwordStore = store;
    if (!store)
        return;
    m_passwordNote->setVisible(store->sessionOnly());
    connect(store, &ProxyPasswordStore::sessionOnlyChanged, m_passwordNote, &QLabel::setVisible);
}

void SettingsPage::setProgramFolder(const QString &folder)
{
    m_programFolder = withTrailingSlash(folder);
    const bool known = !m_programFolder.isEmpty();
    m_ownHeaderButton->setEnabled(known);
    m_restoreHeaderButton->setEnabled(known);
    refreshHeaderPreview();
}

void SettingsPage::refreshFromSettings()
{
    if (m_filling)
        return;
    m_filling = true;
    setTextKeepingCursor(m_retryEdit, m_settings->retrysText());
    setTextKeepingCursor(m_timeoutEdit, m_settings->timeoutText());
    // The edit may hold a text that reads as the same number, or one the user is still typing;
    // leave what the user typed.
    if (m_typing != m_daysEdit
        && (ProgramSettings::toIntOr(m_daysEdit->text(), 90) != m_settings->reSubmitDays()
            || m_daysEdit->text().isEmpty()))
        m_daysEdit->setText(QString::number(m_settings->reSubmitDays()));
    if (QAbstractButton *button = m_proxyGroup->button(m_settings->proxyOption()))
        button->setChecked(true);
    setTextKeepingCursor(m_proxyAddressEdit, m_settings->proxyAddress());
    setTextKeepingCursor(m_proxyPortEdit, m_settings->proxyPortText());
    setTextKeepingCursor(m_proxyUserEdit, m_settings->proxyUserName());
    setTextKeepingCursor(m_proxyPasswordEdit, m_settings->proxyPassword());
    setTextKeepingCursor(m_filenameFormatEdit, m_settings->filenameFormat());
    setTextKeepingCursor(m_folderEdit, m_settings->defaultFolder());
    m_completeCheckBox->setChecked(m_settings->completeCheck());
    m_logFileCheckBox->setChecked(m_settings->logFile());
    m_ignoreConnectionCheckBox->setChecked(m_settings->ignoreConnection());
    m_uploadConsentCheckBox->setChecked(m_settings->templateUploadConsent() == ProgramSettings::UploadConsent::Agreed);
    m_filling = false;
}

void SettingsPage::refreshHeaderPreview()
{
    if (m_programFolder.isEmpty()) {
        m_headerPreview->clear();
        return;
    }
    QString file = m_programFolder + u"recom/customheader.jpg"_s;
    if (!QFile::exists(file))
        file = m_programFolder + u"recom/vt_berichtheader.jpg"_s;
    const QPixmap picture(file);
    if (picture.isNull())
        m_headerPreview->clear();
    else
        m_headerPreview->setPixmap(picture.scaledToWidth(qMin(picture.width(), 350), Qt::SmoothTransformation));
}

bool SettingsPage::updateCheckEnabled() const
{
    return m_updateCheckBox->isChecked();
}

void SettingsPage::setUpdateCheckEnabled(bool on)
{
    m_updateCheckBox->setChecked(on);
}

void SettingsPage::showEvent(QShowEvent *event)
{
    refreshHeaderPreview();
    QWidget::showEvent(event);
}

void SettingsPage::chooseFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, u"Ordner auswählen"_s, m_folderEdit->text());
    if (folder.isEmpty())
        return;
    const QString withSlash = withTrailingSlash(QDir::fromNativeSeparators(folder));
    m_folderEdit->setText(withSlash);
    m_settings->setDefaultFolder(withSlash);
}

void SettingsPage::useOwnHeader()
{
    const QString source = QFileDialog::getOpenFileName(this, QString(), QString(), u"JPEG-Grafikdatei (*.jpg)"_s);
    if (!source.isEmpty()) {
        QDir().mkpath(m_programFolder + u"recom"_s);
        // An existing own header is kept: the copy does not replace it.
        QFile::copy(source, m_programFolder + u"recom/customheader.jpg"_s);
    }
    refreshHeaderPreview();
}

void SettingsPage::restoreOriginalHeader()
{
    const QString custom = m_programFolder + u"recom/customheader.jpg"_s;
    if (QFile::exists(custom))
        QFile::remove(custom);
    else
        MessageBox::critical(this, u"Fehler"_s, u"Es wird bereits der Standardheader benutzt!"_s);
    refreshHeaderPreview();
}

void SettingsPage::showLog()
{
    if (!m_log)
        return;
    if (!m_logForm)
        m_logForm = new TfLog(m_log->filePath(), this);
    m_logForm->exec();
}

void SettingsPage::onIgnoreConnectionClicked(bool checked)
{
    m_settings->setIgnoreConnection(checked);
    // The choice is written at once, so it holds even when the program ends without saving.
    m_settings->save();
}

void SettingsPage::onPasswordEdited(const QString &text)
{
    m_settings->setProxyPassword(text);
    if (m_passwordStore && m_passwordStore->sessionOnly() && !m_toldSessionOnlyPassword) {
        m_toldSessionOnlyPassword = true;
        MessageBox::information(this, u"Information"_s, ProxyPasswordStore::sessionOnlyMessage());
    }
}

/*
 * Builds the dialog for adding and deleting own semi-automatic engines and drives its three steps.
 * Typing in the name or address field re-evaluates which buttons are enabled. recordFields writes
 * exchange files into the temp folder, hands the current rules to the form-filling browser in
 * template mode and takes back the rules it holds when it closes. saveTemplate turns the address
 * and rules into template lines and stores them through OwnEngineStore. Each showing, each
 * successful save and each delete that reaches the store calls reset, and every close path clears
 * the rules.
 */
#include "addform.h"

#include "fillbrowserform.h"

#include "core/app/activitylog.h"
#include "core/app/programsettings.h"
#include "core/semiauto/exchangefiles.h"
#include "core/semiauto/ownengines.h"
#include "core/text/linefile.h"
#include "gui/app/gradient.h"
#include "gui/app/messagebox.h"
#include "gui/app/tipsform.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

// In this file the category is used only for the warning when the tips marker file cannot be
// written.
Q_LOGGING_CATEGORY(lcAddForm, "quorbit.semiauto")

using namespace Qt::StringLiterals;

namespace {

// Stands in the engine list when the store has no engines; deleteEngine compares the current text
// against it to refuse deleting the placeholder.
const QString kNoEngines = u"Keine Suchmaschine angelegt!"_s;

// Tip texts shown by the default tips runner before the browser opens for recording.
QStringList recordingTips()
{
    return {
        u"Anleitung! Im folgenden Fenster wird die Seite, bei der Sie anmelden möchten aufgerufen, um eine Vorlage zu erstellen! "_s,
        u"Ziehen Sie die Platzhalter von der rechten Seite mit gedrückter Maustaste auf die Felder die automatisch ausgefüllt werden sollen."_s,
        u"Wenn Sie alle Felder ausgefüllt haben, klicken Sie auf \"Vorlage erstellen\", um die Bearbeitung abzuschließen."_s,
        u"Es ist NICHT erforderlich, dass Sie den Absendeknopf im Formular drücken und das Formular damit absenden!"_s,
    };
}

// Child widgets inherit the group box's bold font unless plain() resets it on each of them.
QGroupBox *group(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    QFont font = box->font();
    font.setBold(true);
    box->setFont(font);
    return box;
}

// The group titles are bold; what stands inside them is not.
void plain(QWidget *widget)
{
    QFont font = widget->font();
    font.setBold(false);
    widget->setFont(font);
}

} // namespace

TAddForm::TAddForm(
    const DataPaths &paths, TFillBrowserForm *browser, ProgramSettings *settings, ActivityLog *log, QWidget *parent)
    : QDialog(parent)
    , m_paths(paths)
    , m_browser(browser)
    , m_settings(settings)
    , m_log(log)
{
    setObjectName(u"AddForm"_s);
    setWindowTitle(u"Eigene Suchmaschine/Webkatalog hinzufügen"_s);
    setModal(true);
    applyGradientBackground(this);
    buildUi();

    // The default browser runner shows the browser maximized and modal, so recordFields blocks
    // here until it closes; setBrowserRunner replaces it.
    m_browserRunner = [](TFillBrowserForm *form) {
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
        form->exec();
    };
    // The default tips runner returns the tips window's suppressTips answer; recordFields writes
    // the marker file only when this is true.
    m_tipsRunner = [this] {
        TTipsForm tips(QString(), recordingTips(), this);
        tips.exec();
        return tips.suppressTips();
    };
}

void TAddForm::buildUi()
{
    auto *root = new QVBoxLayout(this);

    auto *intro = group(u"Eigene halbautomatische Suchmaschine/Webkatalog hinzufügen "_s, this);
    auto *introLayout = new QVBoxLayout(intro);
    auto *explanation = new QLabel(
        u"Hier können Sie eigene halbautomatische Suchmaschinen/Webkataloge zum Programm hinzufügen. \n\n"
        "Geben Sie bitte eine Beschreibung, sowie die direkte URL zur anzumeldenden Seite ein. Eine angelegte "
        "Suchmaschine/Webkatalog können Sie auf dieser Seite auch wieder löschen. Selbstverständlich werden Ihre "
        "eigenen Suchmaschinen bei einem Update nicht gelöscht/verändert."_s,
        intro);
    explanation->setWordWrap(true);
    plain(explanation);
    introLayout->addWidget(explanation);
    root->addWidget(intro);

    auto *details = group(u"1. Angaben "_s, this);
    auto *detailsLayout = new QVBoxLayout(details);
    auto *nameLabel = new QLabel(u"Name der Suchmaschine/Webkatalog:"_s, details);
    plain(nameLabel);
    m_nameEdit = new QLineEdit(details);
    m_nameEdit->setObjectName(u"NameEdit"_s);
    plain(m_nameEdit);
    // Both inputs are capped by the store's length limits; takeClipboardAddress cuts pasted text
    // to the same address limit.
    m_nameEdit->setMaxLength(OwnEngineMaxNameLength);
    nameLabel->setBuddy(m_nameEdit);
    auto *addressLabel
        = new QLabel(u"URL zu der Anmeldeseite: (z.B. https://www.beispiel-katalog.de/eintragen.html)"_s, details);
    plain(addressLabel);
    m_addressEdit = new QLineEdit(details);
    m_addressEdit->setObjectName(u"URLEdit"_s);
    plain(m_addressEdit);
    m_addressEdit->setMaxLength(OwnEngineMaxAddressLength);
    addressLabel->setBuddy(m_addressEdit);
    m_clipboardButton = new QPushButton(u"URL aus Zwischenablage"_s, details);
    m_clipboardButton->setObjectName(u"ClipboardButton"_s);
    plain(m_clipboardButton);
    m_clipboardButton->setToolTip(u"Fügen Sie eine sich in der Zwischenablage befindliche URL ein."_s);
    auto *addressRow = new QHBoxLayout;
    addressRow->addWidget(m_addressEdit, 1);
    addressRow->addWidget(m_clipboardButton);
    detailsLayout->addWidget(nameLabel);
    detailsLayout->addWidget(m_nameEdit);
    detailsLayout->addWidget(addressLabel);
    detailsLayout->addLayout(addressRow);
    root->addWidget(details);

    auto *record = group(u"2. Parameter hinzufügen"_s, this);
    auto *recordLayout = new QHBoxLayout(record);
    m_recordButton = new QPushButton(u"Parameter hinzufügen"_s, record);
    m_recordButton->setObjectName(u"RecordButton"_s);
    plain(m_recordButton);
    m_rulesLabel = new QLabel(record);
    m_rulesLabel->setObjectName(u"RulesLabel"_s);
    plain(m_rulesLabel);
    recordLayout->addWidget(m_recordButton);
    recordLayout->addWidget(m_rulesLabel, 1);
    root->addWidget(record);

    auto *save = group(u"3. Abspeichern "_s, this);
    auto *saveLayout = new QHBoxLayout(save);
    m_saveButton = new QPushButton(u"Abspeichern"_s, save);
    m_saveButton->setObjectName(u"SaveButton"_s);
    plain(m_saveButton);
    saveLayout->addWidget(m_saveButton);
    saveLayout->addStretch(1);
    root->addWidget(save);

    auto *remove = group(u"Eigene halbautomatische Suchmaschine/Webkatalog löschen "_s, this);
    auto *removeLayout = new QHBoxLayout(remove);
    m_engineList = new QComboBox(remove);
    m_engineList->setObjectName(u"EngineList"_s);
    plain(m_engineList);
    m_deleteButton = new QPushButton(u"löschen"_s, remove);
    m_deleteButton->setObjectName(u"DeleteButton"_s);
    plain(m_deleteButton);
    removeLayout->addWidget(m_engineList, 1);
    removeLayout->addWidget(m_deleteButton);
    root->addWidget(remove);

    m_closeButton = new QPushButton(u"Fenster schliessen"_s, this);
    m_closeButton->setObjectName(u"CloseButton"_s);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_closeButton);
    root->addLayout(bottom);
    resize(620, 560);

    // Both edits feed updateButtons, so the record and save buttons follow the input as it is
    // typed.
    connect(m_nameEdit, &QLineEdit::textChanged, this, &TAddForm::updateButtons);
    connect(m_addressEdit, &QLineEdit::textChanged, this, &TAddForm::updateButtons);
    connect(m_clipboardButton, &QPushButton::clicked, this, &TAddForm::takeClipboardAddress);
    connect(m_recordButton, &QPushButton::clicked, this, &TAddForm::recordFields);
    connect(m_saveButton, &QPushButton::clicked, this, &TAddForm::saveTemplate);
    connect(m_deleteButton, &QPushButton::clicked, this, &TAddForm::deleteEngine);
    // Closing goes through accept and therefore through done(), which clears the recorded rules.
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAddForm::setRules(const QStringList &rules)
{
    m_rules = rules;
    // Refreshes the rule count label and the save button, which depend on whether any rules exist.
    updateButtons();
}

void TAddForm::updateButtons()
{
    // Recording needs only an address; saving also needs a name and at least one rule.
    // Whitespace-only text counts as empty, e.g. address "x", name "  ", 3 rules: record enabled,
    // save disabled.
    const bool hasAddress = !m_addressEdit->text().trimmed().isEmpty();
    m_recordButton->setEnabled(hasAddress);
    m_saveButton->setEnabled(hasAddress && !m_nameEdit->text().trimmed().isEmpty() && !m_rules.isEmpty());
    m_rulesLabel->setText(m_rules.isEmpty() ? u"Noch keine Felder zugeordnet."_s
                                            : QString::number(m_rules.size()) + u" Feld(er) zugeordnet."_s);
}

void TAddForm::showEvent(QShowEvent *event)
{
    // Reset runs after the base show, so every opening starts with empty inputs, no rules and a
    // fresh engine list.
    QDialog::showEvent(event);
    reset();
}

void TAddForm::done(int result)
{
    // Rules are dropped on every close path (accept or reject), so recorded fields never carry
    // into the next opening.
    m_rules.clear();
    QDialog::done(result);
}

void TAddForm::reset()
{
    // Removes leftover exchange files in the temp folder before anything else is cleared.
    ExchangeFiles(m_paths.tempFolder).removeAll();
    m_rules.clear();
    m_nameEdit->clear();
    m_addressEdit->clear();
    updateButtons();
    listEngines();
}

void TAddForm::listEngines()
{
    const QStringList names = OwnEngineStore(m_paths).names();
    m_engineList->clear();
    // With no stored engines the list holds only the placeholder and delete is disabled; otherwise
    // the first name is selected.
    if (names.isEmpty()) {
        m_engineList->addItem(kNoEngines);
        m_deleteButton->setEnabled(false);
        return;
    }
    m_engineList->addItems(names);
    m_engineList->setCurrentIndex(0);
    m_deleteButton->setEnabled(true);
}

void TAddForm::takeClipboardAddress()
{
    // Surrounding whitespace is dropped; an empty clipboard leaves the field unchanged.
    const QString text = QApplication::clipboard()->text().trimmed();
    if (!text.isEmpty())
        m_addressEdit->setText(text.left(OwnEngineMaxAddressLength));
}

void TAddForm::recordFields()
{
    const QString address = m_addressEdit->text().trimmed();
    // The address is checked before any file is touched or any window opens.
    if (!isValidOwnEngineAddress(address)) {
        MessageBox::critical(this, u"Fehler"_s, u"Sie haben keine gültige URL eingegeben!"_s);
        return;
    }
    // The tips window appears only while NoTip2.ini is missing and a tips runner is set; the empty
    // marker file is written only when the runner reports the tips should be suppressed. A failed
    // write is only logged and recording goes on.
    const QString noTip = m_paths.program(u"NoTip2.ini"_s);
    if (!QFile::exists(noTip) && m_tipsRunner && m_tipsRunner()) {
        QString error;
        if (!writeFileAtomically(noTip, QByteArray(), &error))
            qCWarning(lcAddForm) << "NoTip2.ini not written:" << error;
    }

    // The exchange set is rebuilt from scratch: the address file, a form file with a [URL] section
    // and an empty [FELDER] section, then the drag-and-drop placeholder texts. The writes stop at
    // the first failure, whose message is shown after the partial set is removed.
    const ExchangeFiles files(m_paths.tempFolder);
    files.removeAll();
    QString error;
    if (!files.writeUrl(address, &error)
        || !ExchangeFiles::writePrivateLineFile(
            files.formPath(), { u"[URL]"_s, address, QString(), u"[FELDER]"_s }, &error)
        || !files.writeDragDrop(ownEngineDragTexts(), &error)) {
        files.removeAll();
        MessageBox::critical(this, u"Fehler"_s, u"Die Vorlage konnte nicht vorbereitet werden:\n"_s + error);
        return;
    }
    // Without a browser the recording step is skipped, but the exchange files are still removed
    // below.
    if (m_browser) {
        // The browser starts in template mode with the rules recorded so far, so a second
        // recording continues from the first; the rules it holds on return replace m_rules, and it
        // is set back to fill mode afterwards.
        m_browser->setMode(TFillBrowserForm::Mode::Template);
        m_browser->setOptions({ true, true, true });
        m_browser->setWindowTitle(u"Veltane Neue Suchmaschine/Webkatalog hinzufügen"_s);
        m_browser->setTemplateRules(m_rules);
        m_browserRunner(m_browser);
        m_rules = m_browser->templateRules();
        m_browser->setMode(TFillBrowserForm::Mode::Fill);
    }
    // The exchange files exist only for the duration of the browser session.
    files.removeAll();
    updateButtons();
}

bool TAddForm::saveTemplate()
{
    const QString name = m_nameEdit->text().trimmed();
    const QString address = m_addressEdit->text().trimmed();
    // Mirrors the save button's condition from updateButtons and returns false without a message.
    if (name.isEmpty() || address.isEmpty() || m_rules.isEmpty())
        return false;
    if (!isValidOwnEngineAddress(address)) {
        MessageBox::critical(this, u"Fehler"_s, u"Sie haben keine gültige URL eingegeben!"_s);
        return false;
    }
    // An empty file name means the name cannot serve as a file name, e.g. one starting with a dot
    // or made only of special characters.
    const QString fileName = ownEngineFileName(name);
    if (fileName.isEmpty()) {
        MessageBox::critical(this,
            u"Fehler"_s,
            u"Dieser Name kann nicht als Dateiname verwendet werden. Bitte geben Sie einen Namen ein, der nicht "
            "mit einem Punkt beginnt und nicht nur aus Sonderzeichen besteht."_s);
        return false;
    }
    const OwnEngineStore store(m_paths);
    // Existence is checked up front: an existing file needs confirmation to overwrite, and only a
    // newly created engine is logged as added.
    const bool existed = store.exists(fileName);
    if (existed
        && MessageBox::question(this,
               u"Information"_s,
               u"ACHTUNG! Es existiert bereits eine Suchmaschine mit diesem Namen! Wollen Sie diese überschreiben?"_s)
            != QMessageBox::Yes) {
        return false;
    }

    // The wait cursor covers building and writing the template and is restored before any message
    // box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QStringList lines = buildOwnEngineTemplate(address, m_rules);
    QString error;
    const bool ok = store.save(fileName, lines, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        MessageBox::critical(
            this, u"Fehler"_s, u"Ihre eigene Suchmaschine/Webkatalog wurde nicht abgespeichert!\n"_s + error);
        return false;
    }
    if (!existed)
        log(u" Added Halfautomated Engine: "_s + fileName);
    MessageBox::information(this, u"Information"_s, u"Ihre eigene Suchmaschine/Webkatalog wurde abgespeichert!"_s);
    // Both signals fire after the success message and before reset clears the inputs and relists
    // the engines.
    Q_EMIT templateSaved(name, address, lines);
    Q_EMIT enginesChanged();
    reset();
    return true;
}

bool TAddForm::deleteEngine()
{
    const QString name = m_engineList->currentText();
    if (MessageBox::question(this, u"Information"_s, u"Soll "_s + name + u" wirklich gelöscht werden?"_s)
        != QMessageBox::Yes) {
        return false;
    }
    // Refuses the placeholder entry and an empty list after the confirmation has been answered.
    if (name == kNoEngines || m_engineList->count() == 0) {
        MessageBox::critical(
            this, u"Fehler"_s, u"Sie haben keine Suchmaschine/Webkatalog angelegt, die gelöscht werden kann!"_s);
        return false;
    }
    QString error;
    // The list holds the store's names, so the selected text is passed to remove directly.
    const bool ok = OwnEngineStore(m_paths).remove(name, &error);
    if (ok) {
        MessageBox::information(this, u"Information"_s, name + u" wurde gelöscht!"_s);
        log(u" Deleted Halfautomated Engine: "_s + name);
        Q_EMIT enginesChanged();
    } else {
        MessageBox::critical(this, u"Fehler"_s, name + u" wurde nicht gelöscht!\n"_s + error);
    }
    // Reset runs on success and failure alike, so the list always shows the store's current
    // engines afterwards.
    reset();
    return ok;
}

void TAddForm::log(const QString &message)
{
    // Entries are written only when both a log and settings were given and the settings' logFile()
    // is true.
    if (m_log && m_settings && m_settings->logFile())
        m_log->writeLogEntry(message);
}

#include "contactpage.h"

#include "core/app/activitylog.h"
#include "core/app/programinfo.h"
#include "core/projects/currentproject.h"
#include "core/projects/indexnowkey.h"
#include "core/projects/projectstore.h"
#include "core/text/convert.h"
#include "gui/app/messagebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QGroupBox *bar(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    new QHBoxLayout(box);
    return box;
}

} // namespace

ContactPage::ContactPage(CurrentProject *project, const ProjectStore &store, ActivityLog *log, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_store(store)
    , m_log(log)
{
    setObjectName(u"ContactPage"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(content);

    auto *nameRow = new QHBoxLayout;
    auto *nameLabel = new QLabel(u"Projektname:"_s, content);
    m_nameEdit = new QLineEdit(content);
    m_nameEdit->setObjectName(u"ProjectNameEdit"_s);
    nameLabel->setBuddy(m_nameEdit);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_nameEdit, 1);
    layout->addLayout(nameRow);
    connect(m_nameEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_showing)
            m_project->setName(text);
    });

    auto *bars = new QHBoxLayout;
    QGroupBox *importBar = bar(u"Importieren aus..."_s, content);
    m_importCombo = new QComboBox(importBar);
    m_importCombo->setObjectName(u"ImportCombo"_s);
    m_importCombo->setMinimumContentsLength(20);
    m_importButton = new QPushButton(u"erneut importieren"_s, importBar);
    importBar->layout()->addWidget(m_importCombo);
    importBar->layout()->addWidget(m_importButton);
    connect(m_importCombo, &QComboBox::activated, this, [this] { importFromChosenProject(); });
    connect(m_importButton, &QPushButton::clicked, this, [this] { importFromChosenProject(); });

    QGroupBox *readBar = bar(u"Angaben von Seite einlesen (soweit möglich!) "_s, content);
    readBar->layout()->addWidget(new QLabel(u"Von Seite:"_s, readBar));
    m_fromPageCombo = new QComboBox(readBar);
    m_fromPageCombo->setObjectName(u"FromPageCombo"_s);
    m_fromPageCombo->setMinimumContentsLength(30);
    m_readButton = new QPushButton(u"einlesen starten"_s, readBar);
    m_readButton->setObjectName(u"ReadFromPageButton"_s);
    m_readButton->setEnabled(false);
    // The addresses are long; the label and the button keep their natural width.
    static_cast<QHBoxLayout *>(readBar->layout())->addWidget(m_fromPageCombo, 1);
    readBar->layout()->addWidget(m_readButton);
    bars->addWidget(importBar);
    bars->addWidget(readBar, 1);
    layout->addLayout(bars);

    // Left: who submits; right: what the pages say about themselves.
    auto *columns = new QHBoxLayout;
    auto *leftColumn = new QVBoxLayout;
    auto *rightColumn = new QVBoxLayout;
    const QList<ContactField> left { ContactField::Company,
        ContactField::LastName,
        ContactField::FirstName,
        ContactField::Street,
        ContactField::Postcode,
        ContactField::Town,
        ContactField::Country,
        ContactField::Telephone,
        ContactField::Fax,
        ContactField::Email,
        ContactField::Password,
        ContactField::IndexNowKey };
    const QList<ContactField> right { ContactField::PageTitle,
        ContactField::ShortDescription,
        ContactField::LongDescription,
        ContactField::Keywords,
        ContactField::ExtendedDescription,
        ContactField::TextPool };
    // Who submits: labels beside their fields, so the whole column (the IndexNow key with its
    // button last) is in view at the first start's window size without scrolling.
    auto *leftForm = new QFormLayout;
    leftForm->setRowWrapPolicy(QFormLayout::DontWrapRows);
    leftForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    leftForm->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (ContactField f : left) {
        auto *label = new QLabel(ContactData::label(f), content);
        QWidget *editor = makeEditor(f);
        label->setBuddy(editor);
        QWidget *labelCell = label;
        if (f == ContactField::Password) {
            labelCell = new QWidget(content);
            auto *labelRow = new QHBoxLayout(labelCell);
            labelRow->setContentsMargins(0, 0, 0, 0);
            label->setParent(labelCell);
            labelRow->addWidget(label);
            auto *help = new QLabel(u"<a href=\"#\">Hilfe</a>"_s, labelCell);
            help->setObjectName(u"PasswordHelpLabel"_s);
            help->setToolTip(u"Warum ein Passwort eingeben?"_s);
            connect(help, &QLabel::linkActivated, this, [this] {
                MessageBox::information(this, programTitle(), passwordHelpText());
            });
            labelRow->addWidget(help);
            labelRow->addStretch();
        }
        if (f == ContactField::IndexNowKey) {
            auto *keyRow = new QHBoxLayout;
            keyRow->addWidget(editor, 1);
            // Some room for the key (the field grows with the window) without pushing a small window
            // into scrolling sideways.
            editor->setMinimumWidth(editor->fontMetrics().horizontalAdvance(u'0') * 10);
            m_generateKeyButton = new QPushButton(u"Schlüssel erzeugen"_s, content);
            m_generateKeyButton->setObjectName(u"GenerateIndexNowKeyButton"_s);
            connect(m_generateKeyButton, &QPushButton::clicked, this, &ContactPage::generateIndexNowKey);
            keyRow->addWidget(m_generateKeyButton);
            leftForm->addRow(labelCell, keyRow);
            m_keyProblemLabel = new QLabel(content);
            m_keyProblemLabel->setObjectName(u"IndexNowKeyProblemLabel"_s);
            m_keyProblemLabel->setWordWrap(true);
            m_keyProblemLabel->setStyleSheet(u"color: #AD0000;"_s);
            m_keyProblemLabel->setVisible(false);
            leftForm->addRow(m_keyProblemLabel);
            continue;
        }
        leftForm->addRow(labelCell, editor);
    }
    leftColumn->addLayout(leftForm);
    for (ContactField f : right) {
        auto *label = new QLabel(ContactData::label(f), content);
        QWidget *editor = makeEditor(f);
        label->setBuddy(editor);
        rightColumn->addWidget(label);
        rightColumn->addWidget(editor, ContactData::isMemo(f) ? 1 : 0);
    }
    leftColumn->addStretch();
    columns->addLayout(leftColumn, 1);
    columns->addLayout(rightColumn, 1);
    layout->addLayout(columns);

    m_pageData
        = new QCheckBox(u"Seitenangaben immer dieser Seite statt realer Metatags benutzen (ansonsten werde diese "
                        "nur benutzt wenn Seiten keine enthalten)"_s,
            content);
    m_pageData->setObjectName(u"MetaignoCheck"_s);
    connect(m_pageData, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_showing)
            m_project->setUseOwnPageData(on);
    });
    layout->addWidget(m_pageData);

    auto *convertRow = new QHBoxLayout;
    m_convertButton = new QPushButton(u"Umlaute konvertieren"_s, content);
    m_convertButton->setObjectName(u"ConvertUmlautsButton"_s);
    connect(m_convertButton, &QPushButton::clicked, this, &ContactPage::convertUmlauts);
    convertRow->addWidget(m_convertButton);
    convertRow->addStretch();
    layout->addLayout(convertRow);
    layout->addStretch();
}

QString ContactPage::indexNowKeyToolTip()
{
    return u"Schlüssel für die IndexNow-Suchmaschinen (Bing, Yandex, Seznam, Naver, Yep). Stellen Sie ihn als "
           "Textdatei <Schlüssel>.txt mit dem Schlüssel als Inhalt in das Hauptverzeichnis Ihrer Seite."_s;
}

QString ContactPage::passwordHelpText()
{
    return u"Legen Sie hier ein Passwort fest, welches für Ihre Anmeldungen benutzt wird. Dieses Passwort kann für "
           "spätere manuelle Änderungen an den Eintragungen in den Katalogen benutzt werden."_s;
}

QWidget *ContactPage::makeEditor(ContactField field)
{
    QWidget *editor = nullptr;
    const QString name = ContactData::iniKey(field) + u"Edit"_s;
    if (ContactData::isMemo(field)) {
        auto *memo = new QPlainTextEdit(this);
        memo->setTabChangesFocus(true);
        memo->setMinimumHeight(field == ContactField::TextPool ? 110 : 70);
        connect(memo, &QPlainTextEdit::textChanged, this, [this, field] { editorChanged(field); });
        editor = memo;
    } else {
        auto *edit = new QLineEdit(this);
        if (field == ContactField::Password)
            edit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
        if (field == ContactField::IndexNowKey)
            edit->setToolTip(indexNowKeyToolTip());
        connect(edit, &QLineEdit::textChanged, this, [this, field] { editorChanged(field); });
        editor = edit;
    }
    editor->setObjectName(name);
    m_editors[static_cast<size_t>(field)] = editor;
    return editor;
}

void ContactPage::editorChanged(ContactField field)
{
    if (field == ContactField::IndexNowKey && m_keyProblemLabel) {
        // Said while typing, so the user learns it where the key is entered, not only when
        // an engine is refused later.
        const QString problem = indexNowKeyProblem(editorText(field).trimmed());
        m_keyProblemLabel->setText(problem);
        m_keyProblemLabel->setVisible(!problem.isEmpty());
    }
    if (!m_showing)
        m_project->setContactFromEdit(field, editorText(field));
}

QString ContactPage::editorText(ContactField field) const
{
    QWidget *w = editor(field);
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        return memo->toPlainText();
    return static_cast<QLineEdit *>(w)->text();
}

void ContactPage::setEditorText(ContactField field, const QString &text)
{
    QWidget *w = editor(field);
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
        if (memo->toPlainText() != text)
            memo->setPlainText(text);
    } else {
        auto *edit = static_cast<QLineEdit *>(w);
        if (edit->text() != text)
            edit->setText(text);
    }
}

void ContactPage::showProject()
{
    // The values are stored normalised already; the edits only show them.
    m_showing = true;
    m_nameEdit->setText(m_project->name());
    const ContactData &c = m_project->contact();
    for (ContactField f : ContactData::allFields())
        setEditorText(f, ContactData::editText(f, c.value(f)));
    m_pageData->setChecked(c.useOwnPageData());
    m_showing = false;
}

void ContactPage::fillImportChoices()
{
    m_importCombo->clear();
    m_importFolders.clear();
    const QList<ProjectEntry> projects = m_store.projects();
    for (const ProjectEntry &p : projects) {
        m_importCombo->addItem(p.name);
        m_importFolders.append(p.folder);
    }
    m_importCombo->setCurrentIndex(-1);
}

void ContactPage::setPageAddresses(QStringList addresses)
{
    addresses.sort();
    m_fromPageCombo->clear();
    m_fromPageCombo->addItems(addresses);
    m_fromPageCombo->setCurrentIndex(addresses.isEmpty() ? -1 : 0);
}

int ContactPage::chosenPageIndex() const
{
    return m_fromPageCombo->currentIndex();
}

QString ContactPage::chosenPageAddress() const
{
    return m_fromPageCombo->currentText();
}

void ContactPage::importFromChosenProject()
{
    const int index = m_importCombo->currentIndex();
    if (index < 0 || index >= m_importFolders.size())
        return;
    const QString question = u"Wollen Sie wirklich die aktuellen Kontaktdaten und Metatags mit denen des Projects \""_s
        + m_importCombo->currentText() + u"\" ersetzen?"_s;
    if (MessageBox::question(this, programTitle(), question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        != QMessageBox::Ok)
        return;
    const QString folder = m_importFolders.at(index);
    if (m_log)
        m_log->writeLogEntry(u"  Data imported from "_s + folder);
    // The memos get the stored text as it is, "~" included; the values are those texts.
    const ContactData imported = m_store.importContactData(folder);
    m_showing = true;
    for (ContactField f : ContactData::importableFields()) {
        setEditorText(f, imported.value(f));
        m_project->setContactValue(f, imported.value(f));
    }
    m_showing = false;
}

void ContactPage::generateIndexNowKey()
{
    if (!editorText(ContactField::IndexNowKey).trimmed().isEmpty()
        && MessageBox::question(this,
               programTitle(),
               u"Es ist bereits ein IndexNow-Schlüssel eingetragen. Möchten Sie ihn durch einen neuen ersetzen? "
               "Die Schlüsseldatei auf Ihrer Seite muss danach ebenfalls ersetzt werden."_s)
            != QMessageBox::Yes)
        return;
    setEditorText(ContactField::IndexNowKey, ::generateIndexNowKey());
}

void ContactPage::convertUmlauts()
{
    if (MessageBox::question(this, programTitle(), u"Möchten Sie die Umlaute in allen Feldern konvertieren?"_s)
        != QMessageBox::Yes)
        return;
    const QList<ContactField> fields { ContactField::PageTitle,
        ContactField::ShortDescription,
        ContactField::Keywords,
        ContactField::LongDescription,
        ContactField::ExtendedDescription,
        ContactField::TextPool,
        ContactField::Company,
        ContactField::LastName,
        ContactField::FirstName,
        ContactField::Street,
        ContactField::Postcode,
        ContactField::Town,
        ContactField::Country };
    for (ContactField f : fields)
        setEditorText(f, TransliterateUmlauts(editorText(f)));
}

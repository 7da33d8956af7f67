#include "metatagform.h"

#include "core/app/activitylog.h"
#include "core/app/datapaths.h"
#include "gui/app/gradient.h"
#include "gui/app/messagebox.h"
#include "readymetatagsform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLineEdit *limitedEdit(int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    return edit;
}

QDateEdit *datePicker(QWidget *parent)
{
    auto *edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(u"dd.MM.yyyy"_s);
    return edit;
}

} // namespace

TMetaTagForm::TMetaTagForm(const QString &programFolder, ActivityLog *log, TReadyMetaTagsForm *result, QWidget *parent)
    : QDialog(parent)
    , m_programFolder(withTrailingSlash(programFolder))
    , m_log(log)
    , m_result(result)
{
    setObjectName(u"MetaTagForm"_s);
    setWindowTitle(u"MetaTag Generator"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    applyGradientBackground(this);

    m_title = limitedEdit(255, this);
    m_author = limitedEdit(100, this);
    m_copyright = limitedEdit(150, this);
    m_publisher = limitedEdit(150, this);
    m_description = limitedEdit(300, this);
    m_keywords = limitedEdit(1000, this);
    for (int i = 0; i < MetaTagChoiceCount; ++i) {
        m_lists[i] = readMetaTagOptions(m_programFolder + metaTagOptionFileName(static_cast<MetaTagChoice>(i)));
        m_choices[i] = new QComboBox(this);
        for (const MetaTagOption &option : std::as_const(m_lists[i]))
            m_choices[i]->addItem(option.text);
        if (m_choices[i]->count() > 0)
            m_choices[i]->setCurrentIndex(0);
    }
    m_dateBox = new QCheckBox(u"Veröffentlichungsdatum:"_s, this);
    m_date = datePicker(this);
    m_expiresBox = new QCheckBox(u"Verfallsdatum:"_s, this);
    m_expires = datePicker(this);
    m_head = new QCheckBox(u"Header und Doctype mit erzeugen"_s, this);
    m_head->setChecked(true);
    m_dublin = new QCheckBox(u"Zusätzlich Dublin Core Metatags erzeugen?"_s, this);
    m_xhtml = new QCheckBox(u"XHTML konforme MetaTags erzeugen"_s, this);
    m_generate = new QPushButton(u"Metatags erzeugen"_s, this);
    m_close = new QPushButton(u"Schließen"_s, this);
    m_generate->setDefault(true);

    auto *note = new QLabel(
        u"Bitte lassen Sie nicht Zutreffendes in den Auswahlboxen einfach auf \"keine Angaben\" stehen"_s, this);
    note->setWordWrap(true);
    auto *mandatory = new QLabel(u"* Pflichtfelder"_s, this);

    // Two columns: what the page is (texts, dates) and how it is to be treated (choices).
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    int row = 0;
    const auto addRow = [&](int column, const QString &label, QWidget *field) {
        auto *caption = new QLabel(label, this);
        caption->setBuddy(field);
        grid->addWidget(caption, row, column * 2);
        grid->addWidget(field, row, column * 2 + 1);
    };
    addRow(0, u"Titel der Webseite:*"_s, m_title);
    addRow(1, u"Thema der Webseite:"_s, choiceBox(MetaTagChoice::Topic));
    ++row;
    addRow(0, u"Autor der Webseite:"_s, m_author);
    addRow(1, u"Typ der Webseite:"_s, choiceBox(MetaTagChoice::Type));
    ++row;
    addRow(0, u"Copyright z.B. Ihrname, 2007"_s, m_copyright);
    addRow(1, u"Zielgruppe der Webseite:"_s, choiceBox(MetaTagChoice::Audience));
    ++row;
    addRow(0, u"Herausgeber der Webseite:"_s, m_publisher);
    addRow(1, u"Suchmaschinenwiederbesuch:"_s, choiceBox(MetaTagChoice::Revisit));
    ++row;
    grid->addWidget(m_dateBox, row, 0);
    grid->addWidget(m_date, row, 1, Qt::AlignLeft);
    addRow(1, u"Sprache der Webseite:"_s, choiceBox(MetaTagChoice::Language));
    ++row;
    grid->addWidget(m_expiresBox, row, 0);
    grid->addWidget(m_expires, row, 1, Qt::AlignLeft);
    addRow(1, u"Indexierung / Linkverfolgung:"_s, choiceBox(MetaTagChoice::Robots));
    ++row;
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(1, 240);
    grid->setColumnMinimumWidth(3, 240);

    auto *texts = new QGridLayout;
    auto *descriptionCaption = new QLabel(u"Beschreibung der Webseite:*"_s, this);
    auto *keywordsCaption = new QLabel(u"Suchwörter (durch Komma und Leerzeichen getrennt):*"_s, this);
    // The captions stand above their fields, so a screen reader learns the names only here.
    descriptionCaption->setBuddy(m_description);
    keywordsCaption->setBuddy(m_keywords);
    m_description->setAccessibleName(u"Beschreibung der Webseite"_s);
    m_keywords->setAccessibleName(u"Suchwörter"_s);
    m_keywords->setAccessibleDescription(u"durch Komma und Leerzeichen getrennt"_s);
    texts->addWidget(descriptionCaption, 0, 0);
    texts->addWidget(m_description, 1, 0);
    texts->addWidget(keywordsCaption, 2, 0);
    texts->addWidget(m_keywords, 3, 0);

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(m_head);
    boxes->addWidget(m_dublin);
    boxes->addWidget(m_xhtml);
    boxes->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(mandatory);
    buttons->addStretch();
    buttons->addWidget(m_generate);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(grid);
    layout->addLayout(texts);
    layout->addLayout(boxes);
    layout->addStretch();
    layout->addLayout(buttons);

    // A date picker is there only while its box is ticked.
    m_date->setVisible(false);
    m_expires->setVisible(false);
    connect(m_dateBox, &QCheckBox::toggled, m_date, &QWidget::setVisible);
    connect(m_expiresBox, &QCheckBox::toggled, m_expires, &QWidget::setVisible);
    connect(m_generate, &QPushButton::clicked, this, &TMetaTagForm::generate);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, sizeHint().height());
}

QString TMetaTagForm::settingsPath() const
{
    return m_programFolder + u"metatags.met"_s;
}

MetaTagSettings TMetaTagForm::answers() const
{
    MetaTagSettings s;
    s.title = m_title->text();
    s.author = m_author->text();
    s.copyright = m_copyright->text();
    s.publisher = m_publisher->text();
    s.dateExists = m_dateBox->isChecked();
    s.date = m_date->date();
    s.expiresExists = m_expiresBox->isChecked();
    s.expires = m_expires->date();
    s.description = m_description->text();
    s.keywords = m_keywords->text();
    s.dublin = m_dublin->isChecked();
    for (int i = 0; i < MetaTagChoiceCount; ++i)
        s.setChoice(static_cast<MetaTagChoice>(i), qMax(0, m_choices[i]->currentIndex()));
    return s;
}

MetaTagRequest TMetaTagForm::request() const
{
    MetaTagRequest request;
    request.answers = answers();
    for (int i = 0; i < MetaTagChoiceCount; ++i) {
        const int index = m_choices[i]->currentIndex();
        if (index >= 0 && index < m_lists[i].size())
            request.options[i] = m_lists[i].at(index);
    }
    request.headAndDoctype = m_head->isChecked();
    request.xhtml = m_xhtml->isChecked();
    return request;
}

void TMetaTagForm::applyAnswers(const MetaTagSettings &saved)
{
    MetaTagSettings s = saved;
    clampMetaTagChoices(s, m_lists);
    m_title->setText(s.title);
    m_author->setText(s.author);
    m_copyright->setText(s.copyright);
    m_publisher->setText(s.publisher);
    m_dateBox->setChecked(s.dateExists);
    m_date->setDate(s.date);
    m_date->setVisible(s.dateExists);
    m_expiresBox->setChecked(s.expiresExists);
    m_expires->setDate(s.expires);
    m_expires->setVisible(s.expiresExists);
    m_description->setText(s.description);
    m_keywords->setText(s.keywords);
    m_dublin->setChecked(s.dublin);
    for (int i = 0; i < MetaTagChoiceCount; ++i) {
        if (m_choices[i]->count() > 0)
            m_choices[i]->setCurrentIndex(s.choice(static_cast<MetaTagChoice>(i)));
    }
}

void TMetaTagForm::showEvent(QShowEvent *event)
{
    applyAnswers(readMetaTagSettings(settingsPath()));
    QDialog::showEvent(event);
}

void TMetaTagForm::generate()
{
    const MetaTagRequest current = request();
    // The answers are kept even when a mandatory field is still missing.
    QString error;
    if (!writeMetaTagSettings(settingsPath(), current.answers, &error)) {
        MessageBox::warning(
            this, u"Problem"_s, u"Die Eingaben konnten nicht in \"metatags.met\" gespeichert werden:\n"_s + error);
    }
    const QString missing = metaTagMandatoryMessage(current.answers);
    if (!missing.isEmpty()) {
        MessageBox::information(this, u"Information"_s, missing);
        return;
    }
    const QStringList lines = generateMetaTags(current);
    if (m_log)
        m_log->writeLogEntry(u" Metatags created for "_s + current.answers.title);
    m_result->showTags(lines);
}

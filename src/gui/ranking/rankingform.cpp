/*
 * A dialog that runs a search-engine ranking check. The user enters a search term, a site address
 * and the last result page to search, then ticks engines in a grid, and Start hands a
 * RankingRequest to the RankingCheck the dialog owns. Progress lines from the check fill the log
 * pane. When the check finishes the buttons are enabled again, and if a report was saved its path
 * is emitted as reportWritten. m_siteAddress and m_maxPage hold the checked values, kept in step
 * with their fields by siteAddressEdited and commitMaxPage. The engine grid is rebuilt from the
 * ranking template files each time the dialog is shown.
 */
#include "rankingform.h"

#include "core/app/programinfo.h"
#include "core/engines/enginetemplate.h"
#include "core/ranking/rankingcheck.h"
#include "core/ranking/rankingtemplate.h"
#include "gui/app/connectioncheckdialog.h"
#include "gui/app/gradient.h"
#include "gui/app/gridlayouts.h"
#include "gui/app/messagebox.h"
#include "gui/widgets/checkgridview.h"
#include "gui/widgets/countryflags.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Column indexes into m_model. The check column is also passed to the layout restore.
enum Column { CheckColumn = 0, CountryColumn = 1, NameColumn = 2 };

// The text keeps CR LF breaks, which buildUi turns into LF before it is shown in the label.
const QString GoogleText = u"Da wir die Google Richtlinien respektieren und diese leider automatisierte Abfragen nicht "
                           u"zulassen, bieten wir keine Rankinganalyse für Google mehr an!\r\n\r\nWir empfehlen auch "
                           u"nicht solche Abfragen bei anderen Anbietern durchzuführen, da dies zu direkten Sanktionen "
                           u"von Google führen könnte. "_s;

} // namespace

// The key under which the grid's column layout is kept. It is also set as the grid's layoutName
// property.
QString TRankingForm::gridLayoutName()
{
    return u"RankingForm.SuchmaschinenCheckGrid"_s;
}

QString TRankingForm::caption()
{
    return u" Ranking - Auf welcher Position befindet sich Ihre Seite in den Suchmaschinen"_s;
}

TRankingForm::TRankingForm(const DataPaths &paths, ConnectionCheck *connection, QWidget *parent)
    : QDialog(parent)
    , m_paths(paths)
    , m_connection(connection)
    , m_check(new RankingCheck(paths, this))
{
    setObjectName(u"TRankingForm"_s);
    setWindowTitle(caption());
    applyGradientBackground(this);
    buildUi();

    // Each line is appended and the view is scrolled to the bottom, so the newest progress stays
    // visible.
    connect(m_check, &RankingCheck::progressLine, this, [this](const QString &line) {
        m_log->appendPlainText(line);
        m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
    });
    connect(m_check, &RankingCheck::reportFailed, this, [this](const QString &message) {
        MessageBox::critical(this, u"Fehler"_s, message);
    });
    connect(m_check, &RankingCheck::finished, this, &TRankingForm::runFinished);
}

void TRankingForm::buildUi()
{
    auto *layout = new QVBoxLayout(this);

    auto *fields = new QGridLayout;
    m_termEdit = new QLineEdit(this);
    m_termEdit->setObjectName(u"SuchbegriffEdit"_s);
    m_siteEdit = new QLineEdit(u"www.beispiel.de"_s, this);
    m_siteEdit->setObjectName(u"URLEdit"_s);
    // m_siteAddress starts as the preset text, so it matches the field before any edit.
    m_siteAddress = m_siteEdit->text();
    m_maxPageEdit = new QLineEdit(u"5"_s, this);
    m_maxPageEdit->setObjectName(u"SeiteEdit"_s);
    m_maxPageEdit->setMaximumWidth(80);
    fields->addWidget(new QLabel(u"Suchbegriff für den die Seite gefunden werden soll:"_s, this), 0, 0);
    fields->addWidget(m_termEdit, 0, 1);
    fields->addWidget(new QLabel(u"Ihre URL die gefunden werden soll:"_s, this), 1, 0);
    fields->addWidget(m_siteEdit, 1, 1);
    fields->addWidget(new QLabel(u"Suchmaschine durchsuchen bis Seite Nr.:"_s, this), 2, 0);
    fields->addWidget(m_maxPageEdit, 2, 1, Qt::AlignLeft);
    fields->setColumnStretch(1, 1);
    layout->addLayout(fields);

    auto *middle = new QHBoxLayout;
    auto *engines = new QGroupBox(u"Auswahl Suchmaschinen"_s, this);
    auto *enginesLayout = new QVBoxLayout(engines);
    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({ QString(), u"Land"_s, u"Suchmaschine"_s });
    m_grid = new CheckGridView(engines);
    m_grid->setObjectName(u"SuchmaschinenCheckGrid"_s);
    m_grid->setProperty("layoutName", gridLayoutName());
    m_grid->setModel(m_model);
    m_grid->setColumnWidth(CheckColumn, 28);
    m_grid->setColumnWidth(CountryColumn, 50);
    m_grid->setMinimumWidth(260);
    enginesLayout->addWidget(m_grid, 1);
    auto *marks = new QHBoxLayout;
    m_markAll = new QPushButton(u"Alle markieren"_s, engines);
    m_unmarkAll = new QPushButton(u"Alle unmarkieren"_s, engines);
    marks->addWidget(m_markAll);
    marks->addWidget(m_unmarkAll);
    marks->addStretch();
    enginesLayout->addLayout(marks);
    middle->addWidget(engines, 2);

    auto *right = new QVBoxLayout;
    auto *google = new QGroupBox(u"Wo ist Google? "_s, this);
    auto *googleLayout = new QVBoxLayout(google);
    QString shown = GoogleText;
    shown.replace(u"\r\n"_s, u"\n"_s);
    m_googleText = new QLabel(shown, google);
    m_googleText->setWordWrap(true);
    // Plain text keeps the label from reading the message as rich text.
    m_googleText->setTextFormat(Qt::PlainText);
    googleLayout->addWidget(m_googleText);
    right->addWidget(google);
    right->addWidget(new QLabel(u"Ranking Fortschritt:"_s, this));
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(u"FortschrittMemo"_s);
    m_log->setReadOnly(true);
    right->addWidget(m_log, 1);
    middle->addLayout(right, 3);
    layout->addLayout(middle, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_start = new QPushButton(u"Start"_s, this);
    // Return in the dialog starts the check.
    m_start->setDefault(true);
    m_stop = new QPushButton(u"Stop"_s, this);
    // Stop stays disabled until setRunning(true).
    m_stop->setEnabled(false);
    m_close = new QPushButton(u"Schließen"_s, this);
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    resize(820, 560);

    // textEdited fires only for the user's edits, not for setText. So the setText inside
    // siteAddressEdited does not trigger it again, and setSiteAddress calls the handler itself.
    connect(m_siteEdit, &QLineEdit::textEdited, this, &TRankingForm::siteAddressEdited);
    // editingFinished comes when the field loses focus or on Return, which lets a half-typed
    // number pass unchecked until then.
    connect(m_maxPageEdit, &QLineEdit::editingFinished, this, &TRankingForm::commitMaxPage);
    connect(m_markAll, &QPushButton::clicked, this, &TRankingForm::markAll);
    connect(m_unmarkAll, &QPushButton::clicked, this, &TRankingForm::unmarkAll);
    connect(m_start, &QPushButton::clicked, this, &TRankingForm::StartBitBtnClick);
    connect(m_stop, &QPushButton::clicked, this, [this] {
        // A click while no check is running does nothing.
        if (!m_check->isRunning())
            return;
        m_check->cancel();
        m_log->appendPlainText(u"Die Ranking-Analyse wurde abgebrochen; es wurde kein Bericht geschrieben."_s);
    });
    connect(m_close, &QPushButton::clicked, this, &TRankingForm::reject);
}

void TRankingForm::setSiteAddress(const QString &text)
{
    m_siteEdit->setText(text);
    // Text set by code passes through the same reduction and warning as typed text.
    siteAddressEdited(text);
}

void TRankingForm::siteAddressEdited(const QString &text)
{
    bool hadScheme = false;
    const QString reduced = reduceSiteAddress(text, &hadScheme);
    // A pasted full address keeps only its host (or last path part), after one warning.
    if (hadScheme)
        MessageBox::critical(this, u"Fehler"_s, u"Bitte kein \"http://\" eingeben!"_s);
    m_siteAddress = reduced;
    // The field is rewritten only when reduction changed it, which keeps the cursor in place
    // during ordinary typing.
    if (m_siteEdit->text() != reduced)
        m_siteEdit->setText(reduced);
}

bool TRankingForm::commitMaxPage()
{
    bool ok = false;
    // Only a failed base-10 parse is rejected, so any integer, zero included, is taken. For
    // example, " 7 " gives 7 and "abc" fails.
    const int value = m_maxPageEdit->text().trimmed().toInt(&ok, 10);
    if (!ok) {
        // Checked when the field is left rather than on every key, so clearing it to type a
        // new number does not bring up the message.
        MessageBox::critical(this, u"Fehler"_s, u"Keine gültige Seitennummer eingegeben!"_s);
        // The field goes back to the last accepted number.
        m_maxPageEdit->setText(QString::number(m_maxPage));
        return false;
    }
    m_maxPage = value;
    return true;
}

QStringList TRankingForm::checkedEngines() const
{
    QStringList engines;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->item(row, CheckColumn)->checkState() == Qt::Checked)
            engines.append(m_model->item(row, NameColumn)->data(Qt::UserRole).toString());
    }
    return engines;
}

void TRankingForm::refresh(bool keepTicks)
{
    // The grid is not rebuilt while a check is running.
    if (m_check->isRunning())
        return;
    // Unticked keys are noted before the rows go. With keepTicks, A, B, C with B unticked, rebuilt
    // as A, B, C, D, leaves only B unticked, and engines new since then start ticked.
    QSet<QString> unticked;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->item(row, CheckColumn)->checkState() != Qt::Checked)
            unticked.insert(m_model->item(row, NameColumn)->data(Qt::UserRole).toString());
    }
    m_model->removeRows(0, m_model->rowCount());
    const QStringList files = rankingTemplateFiles(engineTemplateFolder(m_paths.programFolder));
    for (const QString &file : files) {
        const QString engine = engineNameFromFileName(file);
        auto *check = new QStandardItem;
        check->setCheckable(true);
        check->setCheckState(Qt::Unchecked);
        check->setEditable(false);
        auto *country = new QStandardItem;
        country->setIcon(countryFlag(countryGroupOf(file)));
        country->setEditable(false);
        // Shown as the log and the report name it ("bing.com"); the file name stays the key.
        auto *name = new QStandardItem(rankingDisplayName(engine));
        name->setData(engine, Qt::UserRole);
        name->setEditable(false);
        m_model->appendRow({ check, country, name });
    }
    // An empty field is left as it is, with no message, until Start checks it.
    if (!m_maxPageEdit->text().trimmed().isEmpty())
        commitMaxPage();
    setChecked(true);
    if (keepTicks) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (unticked.contains(m_model->item(row, NameColumn)->data(Qt::UserRole).toString()))
                m_model->item(row, CheckColumn)->setCheckState(Qt::Unchecked);
        }
    }
    // The reduction is applied again to the current field text, which also refreshes
    // m_siteAddress.
    siteAddressEdited(m_siteEdit->text());
    if (m_layouts)
        m_layouts->restore(m_grid->horizontalHeader(), gridLayoutName(), { .checkColumn = CheckColumn });
}

void TRankingForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    refresh();
}

void TRankingForm::setChecked(bool on)
{
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_model->item(row, CheckColumn)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TRankingForm::markAll()
{
    setChecked(true);
}

void TRankingForm::unmarkAll()
{
    setChecked(false);
}

void TRankingForm::StartBitBtnClick()
{
    // Checks run in order: term, address, page number, engines, then the connection. The first one
    // that fails stops Start and, where it can, focuses its field.
    if (m_check->isRunning())
        return;
    if (m_termEdit->text().trimmed().isEmpty()) {
        MessageBox::information(this,
            u"Information"_s,
            u"Bitte geben Sie zuerst den Suchbegriff ein, für den Ihre Seite gefunden werden soll!"_s);
        m_termEdit->setFocus();
        return;
    }
    // An empty address is contained in every page: every engine would read "Seite 1".
    if (m_siteAddress.trimmed().isEmpty()) {
        MessageBox::information(
            this, u"Information"_s, u"Bitte geben Sie zuerst die URL ein, die gefunden werden soll!"_s);
        m_siteEdit->setFocus();
        return;
    }
    if (!commitMaxPage()) {
        m_maxPageEdit->setFocus();
        return;
    }
    const QStringList engines = checkedEngines();
    if (engines.isEmpty()) {
        MessageBox::information(
            this, u"Information"_s, u"Bitte markieren Sie mindestens eine Suchmaschine für die Ranking-Analyse!"_s);
        return;
    }
    // The connection is checked only when a checker was given.
    if (m_connection && !CheckInternetConnection(this, m_connection))
        return;

    RankingRequest request;
    request.siteAddress = m_siteAddress;
    request.searchTerm = m_termEdit->text();
    request.maxPage = m_maxPage;
    request.engines = engines;
    request.projectName = m_projectName;
    // Each run starts with an empty log.
    m_log->clear();
    setRunning(true);
    m_check->start(request);
}

void TRankingForm::setRunning(bool running)
{
    m_start->setEnabled(!running);
    m_stop->setEnabled(running);
    // Close is disabled during a run, so leaving the dialog goes through reject and its question.
    m_close->setEnabled(!running);
    if (running)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TRankingForm::runFinished(bool saved)
{
    setRunning(false);
    // Without a saved report only the buttons are restored.
    if (!saved)
        return;
    Q_EMIT reportWritten(m_check->reportPath());
    // Back from the report window the list is read afresh, the user's ticks kept.
    if (isVisible())
        refresh(true);
}

void TRankingForm::reject()
{
    if (m_check->isRunning()) {
        const auto answer = MessageBox::question(this,
            programTitle(),
            u"Die Ranking-Analyse läuft noch. Möchten Sie sie abbrechen?"_s,
            QMessageBox::Yes | QMessageBox::No,
            QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
        m_check->cancel();
    }
    QDialog::reject();
}

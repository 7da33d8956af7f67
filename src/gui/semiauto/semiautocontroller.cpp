/*
 * Connects the semi-automatic submission page to the main window and drives its runs. install()
 * must run before the other members that touch the page: it creates the page over the controller's
 * own SemiAutoList, builds the fill browser, own-engine editor and template exchange, and wires
 * ribbon commands, page signals, a one-second timer and a page-switch hook. Each switch to the
 * page rebuilds the address chooser and the list from the records. start() turns the chosen rows
 * into a SemiAutoRun, answers the run's questions with modal dialogs and the fill browser, and
 * drops the run once it has finished.
 */
#include "semiautocontroller.h"

#include "addform.h"
#include "fillbrowserform.h"
#include "gridreportexport.h"
#include "semiautopage.h"

#include "core/app/activitylog.h"
#include "core/app/programinfo.h"
#include "core/app/programsettings.h"
#include "core/projects/currentproject.h"
#include "core/semiauto/semiautorecords.h"
#include "core/semiauto/semiautorun.h"
#include "core/semiauto/templateexchange.h"
#include "core/submission/recordset.h"
#include "gui/app/connectioncheckdialog.h"
#include "gui/app/gridlayouts.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/app/ribbon.h"
#include "gui/widgets/checkgridview.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

SemiAutoController::SemiAutoController(
    TMainForm *main, CurrentProject *project, RecordSet *records, std::function<int()> fromPageIndex, QObject *parent)
    : QObject(parent)
    , m_main(main)
    , m_project(project)
    , m_records(records)
    , m_fromPageIndex(std::move(fromPageIndex))
{
    // Default runner: hide the main window, run the maximised browser modally, handle pending
    // events, then show the main window again; setBrowserRunner replaces this whole sequence.
    m_browserRunner = [this](TFillBrowserForm *browser) {
        // The browser takes the screen while the user works in the engine's form.
        if (m_main)
            m_main->hide();
        browser->setWindowState(browser->windowState() | Qt::WindowMaximized);
        browser->exec();
        QCoreApplication::processEvents();
        if (m_main)
            m_main->show();
    };
}

SemiAutoController::~SemiAutoController() = default;

void SemiAutoController::setClock(std::function<QDate()> today)
{
    m_today = std::move(today);
    // Before install() there is no page, so the clock is only stored; install() hands it to the
    // model at that point.
    if (m_page)
        m_page->model()->setClock(m_today);
}

void SemiAutoController::install()
{
    TMainForm *form = m_main;
    m_page = new SemiAutoPage(&m_list);
    m_page->model()->setClock(m_today);
    form->setPageContent(TMainForm::PageHalbautomatisch, m_page);

    ProgramSettings *settings = form->settings();
    m_fillBrowser
        = new TFillBrowserForm(form->paths(), settings->fillBrowserUserAgent(), settings->fillBrowserStartPage(), form);
    m_page->model()->setInterval(settings->reSubmitDays());
    // The model starts with the current setting and then follows every later change of it.
    connect(settings, &ProgramSettings::reSubmitDaysChanged, m_page->model(), &SemiAutoGridModel::setInterval);

    m_addForm = new TAddForm(form->paths(), m_fillBrowser, settings, form->activityLog(), form);
    connect(m_addForm, &TAddForm::enginesChanged, this, [this] {
        // A refill is needed only while the page is visible; on any other page, preparePage()
        // refills it at the next switch.
        if (m_main && m_main->currentPage() == TMainForm::PageHalbautomatisch)
            fillList();
    });
    connect(m_page, &SemiAutoPage::ownEnginesRequested, this, &SemiAutoController::showAddForm);
    m_exchange = new TemplateExchange(settings, TemplateExchange::Sender(), this);
    m_exchange->setSender(TemplateExchange::fetchSender(form->networkManager(), m_exchange));
    connect(m_addForm, &TAddForm::templateSaved, this, &SemiAutoController::offerTemplate);
    connect(m_exchange, &TemplateExchange::sent, this, [this](const QString &name) {
        if (m_main)
            m_main->setStatusText(u"Die Vorlage \""_s + name + u"\" wurde an die Vorlagensammlung gesendet."_s);
    });
    connect(m_exchange, &TemplateExchange::failed, this, [this](const QString &name, const QString &reason) {
        MessageBox::warning(m_main,
            programTitle(),
            u"Die Vorlage \""_s + name + u"\" konnte nicht an die Vorlagensammlung gesendet werden:\n"_s + reason
                + u"\n\nIhre Vorlage ist auf diesem Rechner gespeichert."_s);
    });
    if (QAction *manage = form->command(CommandId::OwnEnginesManage)) {
        manage->setEnabled(true);
        connect(manage, &QAction::triggered, this, &SemiAutoController::showAddForm);
    }
    if (QAction *add = form->command(CommandId::OwnEngineAdd)) {
        add->setEnabled(true);
        // When this command is used from another page, the main window switches to this page
        // first; if that switch is refused, the editor is not opened.
        connect(add, &QAction::triggered, this, [this] {
            if (m_main && m_main->currentPage() != TMainForm::PageHalbautomatisch
                && !m_main->switchToPage(TMainForm::PageHalbautomatisch))
                return;
            showAddForm();
        });
    }

    m_report = std::make_unique<GridReportExport>(form->paths(), settings, form->activityLog());
    connect(m_page, &SemiAutoPage::reportRequested, this, &SemiAutoController::exportReport);
    if (QAction *report = form->command(CommandId::SemiAutoPdfReport)) {
        report->setEnabled(true);
        connect(report, &QAction::triggered, this, &SemiAutoController::exportReport);
    }

    m_startCommand = form->command(CommandId::SemiAutoStart);
    if (m_startCommand) {
        m_startCommand->setEnabled(false);
        // The command starts out disabled and is enabled only by the timer or a marking command;
        // it submits every ticked or selected row.
        connect(m_startCommand, &QAction::triggered, this, [this] { start(-1); });
    }
    // The page-3 grid has a command of the same caption, so this tab gets its own action.
    m_markAll = new QAction(u"Alle markieren"_s, this);
    m_markAll->setObjectName(u"SemiAutoAlleMarkieren"_s);
    m_markAll->setMenu(m_page->marksMenu());
    if (QToolButton *button = form->ribbon()->addCommand(TMainForm::PageHalbautomatisch, u"Auswahl"_s, m_markAll))
        button->setPopupMode(QToolButton::InstantPopup);
    // Triggering the action directly, rather than through its popup button, shows the same marking
    // menu at the mouse position.
    connect(m_markAll, &QAction::triggered, this, [this] { m_page->marksMenu()->popup(QCursor::pos()); });
    m_unmark = form->addCommand(
        CommandId::SemiAutoMarkNone, TMainForm::PageHalbautomatisch, u"Auswahl"_s, u"keine markieren"_s);
    // Clears every tick and selection and disables the start buttons at once, without waiting for
    // the next timer tick.
    connect(m_unmark, &QAction::triggered, this, [this] {
        m_page->clearMarks();
        setStartEnabled(false);
    });

    connect(m_page, &SemiAutoPage::startRequested, this, &SemiAutoController::start);
    connect(m_page, &SemiAutoPage::pageChanged, this, &SemiAutoController::fillList);
    connect(m_page, &SemiAutoPage::marksApplied, this, [this] { setStartEnabled(true); });

    // Once a second the start buttons are set from anyChecked(). As a result, the true set by
    // marksApplied or the false set by preparePage() lasts at most one tick; a filter that ticks
    // nothing leaves the buttons enabled for up to a second.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &SemiAutoController::updateStartButtons);
    m_timer.start();

    form->addPageSwitchHook(TMainForm::SwitchStage::Prepare, [this](int page) {
        if (page == TMainForm::PageHalbautomatisch)
            preparePage();
        // Always returns true, so preparing this page never blocks the switch.
        return true;
    });
}

void SemiAutoController::showAddForm()
{
    if (isRunning())
        return;
    m_addForm->exec();
}

void SemiAutoController::offerTemplate(const QString &name, const QString &address, const QStringList &lines)
{
    // The exchange decides the step. Nothing returns without sending; Send sends without asking;
    // AskConsent asks once, stores the answer and sends only on Yes. The question is parented to
    // the active modal widget so that it appears above the editor that just saved the template.
    switch (m_exchange->nextStep()) {
    case TemplateExchange::Step::Nothing:
        return;
    case TemplateExchange::Step::AskConsent: {
        const bool agreed = MessageBox::question(QApplication::activeModalWidget(),
                                programTitle(),
                                u"Möchten Sie Ihre Vorlage an die Vorlagensammlung senden, damit andere Anwender sie "
                                "nutzen können?\n\nGesendet werden nur der Name, die Adresse der Anmeldeseite und die "
                                "Feldzuordnung, keine Kontaktdaten. Sie können diese Entscheidung in den Einstellungen "
                                "jederzeit ändern."_s)
            == QMessageBox::Yes;
        m_exchange->setConsent(agreed);
        if (!agreed)
            return;
        break;
    }
    case TemplateExchange::Step::Send:
        break;
    }
    m_exchange->offer(name, address, lines);
}

bool SemiAutoController::exportReport()
{
    // Returns false without a report before install(), once the main window is gone, or while a
    // run is active.
    if (!m_main || !m_page || isRunning())
        return false;
    QList<GridReportRow> rows;
    for (const SemiAutoList::Row &row : m_list.rows())
        rows.append({ row.checked, row.name, semiAutoKindText(row.kind), SemiAutoRecords::parseDate(row.dateText) });
    const QString page = m_page->currentPageAddress();
    return m_report->run(m_main, GridReportKind::SemiAuto, rows, page, page, m_main->currentProjectName());
}

bool SemiAutoController::isRunning() const
{
    // m_run may still hold a run that has stopped, so isRunning() also asks the run itself.
    return m_run && m_run->isRunning();
}

QString SemiAutoController::projectFolder() const
{
    if (!m_project || !m_project->isOpen() || !m_main)
        return {};
    // Returns empty when no project is open. Otherwise the projects folder and the project folder
    // are joined with no separator between them, and a slash is appended.
    return m_main->paths().projectsFolder() + m_project->folder() + u'/';
}

void SemiAutoController::preparePage()
{
    QStringList addresses;
    if (m_records) {
        for (const RecordSet::Row &row : m_records->rows())
            addresses.append(row.address);
    }
    // Every record row contributes its address, duplicates included, sorted without regard to
    // case. The index from fromPageIndex is applied to this sorted list, and setPages falls back
    // to the first entry when the index is out of range.
    addresses.sort(Qt::CaseInsensitive);
    m_page->setPages(addresses, m_fromPageIndex ? m_fromPageIndex() : -1);
    // setPages suppresses pageChanged, so the list has to be filled explicitly here.
    fillList();
    setStartEnabled(false);
}

void SemiAutoController::fillList()
{
    if (!m_main || !m_page)
        return;
    m_list.fill(m_main->paths(), projectFolder(), m_page->currentPageAddress());
    m_page->showList();
    // Only the first fill restores the saved column layout under the grid's object name, with
    // column 0 as the check column, and then focuses the grid.
    if (m_firstFill) {
        m_firstFill = false;
        m_main->gridLayouts()->restore(m_page->grid()->horizontalHeader(), u"NextGrid1"_s, { .checkColumn = 0 });
        m_page->grid()->setFocus();
    }
}

void SemiAutoController::setStartEnabled(bool enabled)
{
    // m_page is used without a check, so this may only run after install().
    m_page->startButton()->setEnabled(enabled);
    if (m_startCommand)
        m_startCommand->setEnabled(enabled);
}

void SemiAutoController::updateStartButtons()
{
    if (m_page)
        setStartEnabled(m_list.anyChecked());
}

void SemiAutoController::start(int row)
{
    if (isRunning() || !m_main || !m_project || !m_project->isOpen())
        return;
    if (!CheckInternetConnection(m_main, m_main->connectionCheck()))
        return;

    // The view's current selection is copied into the list first, because rowsToSubmit() also
    // takes selected rows into account.
    m_page->takeSelection();
    QList<int> rows;
    // A row index at or beyond rowCount() leaves rows empty, so the run is not started (see the
    // isEmpty check below).
    if (row < 0)
        rows = m_list.rowsToSubmit();
    else if (row < m_list.rowCount())
        rows.append(row);
    QList<SemiAutoRun::Engine> engines;
    for (int r : std::as_const(rows)) {
        const QString name = m_list.row(r).name;
        // Equal names: the kind of the last such row chooses the template.
        const int last = m_list.lastRowNamed(name);
        engines.append({ name, m_list.row(last).kind });
    }
    if (engines.isEmpty())
        return;

    m_fillBrowser->setMode(TFillBrowserForm::Mode::Fill);
    m_fillBrowser->setOptions({ true, true, true });

    SemiAutoRun::Setup setup;
    setup.paths = m_main->paths();
    setup.projectFolder = projectFolder();
    setup.pageAddress = m_page->currentPageAddress();
    setup.contact = m_project->contact();
    setup.engines = engines;
    setup.today = m_today;
    // Any earlier run has already ended (checked by isRunning above), so replacing it here is
    // allowed.
    m_run = std::make_unique<SemiAutoRun>(setup);
    SemiAutoRun *run = m_run.get();

    connect(run, &SemiAutoRun::browserRequested, this, [this, run](const QString &caption) {
        m_fillBrowser->setWindowTitle(caption);
        m_browserRunner(m_fillBrowser);
        // The runner returns only after the browser has closed, and only then is the run told
        // about it.
        run->browserClosed();
    });
    connect(run, &SemiAutoRun::successQuestion, this, [this, run](const QString &text, bool offerCancel) {
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
        if (offerCancel)
            buttons |= QMessageBox::Cancel;
        const auto answer = MessageBox::question(m_main, programTitle(), text, buttons);
        // Yes maps to Yes and Cancel to Cancel; No, or closing the dialog, maps to No.
        run->answerSuccess(answer == QMessageBox::Yes ? SemiAutoRun::Answer::Yes
                : answer == QMessageBox::Cancel       ? SemiAutoRun::Answer::Cancel
                                                      : SemiAutoRun::Answer::No);
    });
    connect(run, &SemiAutoRun::cancelQuestion, this, [this, run](const QString &text) {
        run->answerCancel(MessageBox::question(m_main, programTitle(), text) == QMessageBox::Yes);
    });
    // Each recorded submission refills the list so that the date column shows the new state.
    connect(run, &SemiAutoRun::recorded, this, [this] { fillList(); });
    connect(run, &SemiAutoRun::logEntry, this, [this](const QString &message) {
        // Messages are written only when the log-file setting is on.
        if (m_main && m_main->settings()->logFile())
            m_main->activityLog()->writeLogEntry(message);
    });
    connect(run, &SemiAutoRun::userMessage, this, [this](const QString &text) {
        MessageBox::critical(m_main, u"Fehler"_s, text);
    });
    // On the finished signal, the reset is deferred to the event loop so that the run is not
    // destroyed while it is still emitting its own signal.
    run->start();
    // A run that waits for an answer given later keeps going; a finished one is dropped.
    if (run->isFinished())
        m_run.reset();
    else
        connect(run, &SemiAutoRun::finished, this, [this] { QTimer::singleShot(0, this, [this] { m_run.reset(); }); });
}

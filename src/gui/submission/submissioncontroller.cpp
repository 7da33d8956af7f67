#include "submissioncontroller.h"

#include "gui/widgets/meldeberichtform.h"
#include "preparepagesform.h"
#include "proaktivform.h"
#include "submissionpage.h"

#include "core/analysis/reportframe.h"
#include "core/app/activitylog.h"
#include "core/app/datapaths.h"
#include "core/app/programinfo.h"
#include "core/app/programsettings.h"
#include "core/engines/enginecatalog.h"
#include "core/projects/currentproject.h"
#include "core/submission/recordset.h"
#include "core/submission/submissionreport.h"
#include "core/submission/submissionsession.h"
#include "core/workspace/workspace.h"
#include "gui/app/connectioncheckdialog.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

using namespace Qt::StringLiterals;

SubmissionFetchOptions SubmissionController::defaultFetchOptions()
{
    return SubmissionSession::defaultFetchOptions();
}

SubmissionController::SubmissionController(
    TMainForm *main, CurrentProject *project, RecordSet *records, EngineCatalog *engines, QObject *parent)
    : SubmissionController(main, project, records, engines, Options {}, parent)
{ }

SubmissionController::SubmissionController(TMainForm *main,
    CurrentProject *project,
    RecordSet *records,
    EngineCatalog *engines,
    const Options &options,
    QObject *parent)
    : QObject(parent)
    , m_main(main)
    , m_project(project)
    , m_records(records)
    , m_engines(engines)
    , m_options(options)
{
    m_runDialog = [](QDialog *dialog) { return dialog->exec() == QDialog::Accepted; };
    m_analysisAddress = [this]() { return m_project->address(); };

    m_session = new SubmissionSession(
        SubmissionSession::Context { main->paths(), main->settings(), main->activityLog(), project, records, engines },
        options,
        this);

    m_page = new SubmissionPage;
    m_prepareForm = new PreparePagesForm(main);
    m_proaktivForm = new TfProAktivForm(main);
    m_reportForm = new TMeldeberichForm(main);
    m_reportForm->setSuggestedPdfPath([this]() {
        const ProgramSettings *settings = m_main->settings();
        ReportNameFields fields;
        fields.format = settings->filenameFormat();
        fields.address = m_analysisAddress();
        fields.projectName = m_project->name();
        fields.companyName = m_project->contact().value(ContactField::LastName);
        return withTrailingSlash(settings->defaultFolder()) + MakeReportFileName(u"Anmeldebericht"_s, fields)
            + u".pdf"_s;
    });
    bindSession();

    m_proactiveMenu = new QMenu(main);
    connect(m_proactiveMenu->addAction(u"nach Domainnamen"_s), &QAction::triggered, this, [this]() {
        proactiveSearch(ProactiveProposals::ByPage);
    });
    connect(m_proactiveMenu->addAction(u"nach Suchmaschine"_s), &QAction::triggered, this, [this]() {
        proactiveSearch(ProactiveProposals::ByEngine);
    });
    connect(m_proactiveMenu->addAction(u"nach Datum"_s), &QAction::triggered, this, [this]() {
        proactiveSearch(ProactiveProposals::ByDate);
    });
}

SubmissionController::~SubmissionController()
{
    // The session first: a run it still holds must not report to the page being deleted.
    delete m_session;
    if (m_page && !m_page->parent())
        delete m_page;
}

SubmissionController *SubmissionController::install(Workspace *workspace, TMainForm *form)
{
    return install(workspace, form, Options {});
}

SubmissionController *SubmissionController::install(Workspace *workspace, TMainForm *form, const Options &options)
{
    auto *controller = new SubmissionController(
        form, workspace->currentProject(), workspace->records(), workspace->catalog(), options, form);
    controller->install();
    return controller;
}

void SubmissionController::bindSession()
{
    SubmissionSession *session = m_session;
    connect(session, &SubmissionSession::refused, this, [this](SubmissionSession::Refusal reason, const QString &text) {
        if (reason == SubmissionSession::Refusal::NoPagesMarked)
            MessageBox::warning(m_main, programTitle(), text);
        else
            MessageBox::critical(m_main, u"Fehler"_s, text);
    });
    connect(session, &SubmissionSession::connectionCheckNeeded, this, [this]() {
        m_session->answerConnectionCheck(CheckInternetConnection(m_main, m_main->connectionCheck()));
    });
    connect(session, &SubmissionSession::confirmationNeeded, this, [this](const QString &question) {
        m_session->confirm(MessageBox::question(m_main, programTitle(), question, QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes);
    });
    connect(session, &SubmissionSession::runBeginning, this, [this]() {
        setAbortEnabled(true);
        setReportCommandsEnabled(false);
        m_page->beginRun();
        m_page->resetProgress();
        m_page->clearBytes();
        m_page->setSubmissionText(QString());
    });
    connect(session, &SubmissionSession::contactDataNeeded, this, [this](const QString &message) {
        m_main->switchToPage(TMainForm::PageKontaktdaten);
        MessageBox::critical(m_main, programTitle(), message);
    });
    connect(session, &SubmissionSession::preparationStarted, this, [this]() {
        m_page->resetProgress();
        m_page->clearBytes();
        m_page->setSubmissionText(QString());
        m_prepareForm->reset();
        m_prepareForm->show();
    });
    connect(session,
        &SubmissionSession::pagePrepared,
        this,
        [this](const QString &page, const PageData &data, int percent) {
            m_prepareForm->showPage(
                page, data.title, data.shortDescription, data.longDescription, data.keywords, percent);
            if (m_session->isProactive()) {
                QApplication::beep();
                m_prepareForm->raise();
            }
        });
    connect(session, &SubmissionSession::preparationEnded, m_prepareForm, &QWidget::hide);
    connect(session, &SubmissionSession::slotChanged, m_page, &SubmissionPage::setSlotText);
    connect(session, &SubmissionSession::runningWorkersChanged, m_page, &SubmissionPage::setRunningWorkers);
    connect(session, &SubmissionSession::bytesProgress, m_page, &SubmissionPage::setBytes);
    connect(session,
        &SubmissionSession::jobFinished,
        this,
        [this](const SubmissionResult &result, int finished, int total) {
            m_page->addResult(result);
            m_page->setSubmitted(finished, total);
        });
    connect(session, &SubmissionSession::aborting, this, [this](bool byUser, const QString &message) {
        // Cleared before the message: the workers may end while it is shown, and their end
        // must be able to allow closing again.
        m_main->setMayClose(false);
        if (byUser)
            MessageBox::critical(m_main, u"Fehler"_s, message);
    });
    connect(session, &SubmissionSession::ended, this, &SubmissionController::sessionEnded);
}

void SubmissionController::sessionEnded(SubmissionSession::End end, const QString &message)
{
    const bool aborted = end == SubmissionSession::End::Aborted;
    if (end != SubmissionSession::End::NotStarted) {
        if (end == SubmissionSession::End::Completed)
            m_page->clearBytes();
        if (aborted)
            m_main->setMayClose(true);
        setReportCommandsEnabled(true);
        setAbortEnabled(false);
    }
    Q_EMIT runEnded(aborted);
    if (end == SubmissionSession::End::Completed)
        MessageBox::information(m_main, u"Fertig!"_s, message);
    if (aborted && m_main->closeRequested())
        QTimer::singleShot(0, m_main, &QWidget::close);
}

void SubmissionController::install()
{
    m_main->setPageContent(TMainForm::PageAnmeldung, m_page);
    m_page->setParallelProcesses(m_main->parallelProcesses());
    m_session->setParallelProcesses(m_main->parallelProcesses());
    connect(m_page, &SubmissionPage::parallelProcessesEdited, m_main, &TMainForm::setParallelProcesses);
    connect(m_main, &TMainForm::parallelProcessesChanged, this, [this](int count) {
        m_page->setParallelProcesses(count);
        m_session->setParallelProcesses(count);
    });

    auto bind = [this](CommandId id, auto slot) {
        if (QAction *action = m_main->command(id)) {
            action->setEnabled(true);
            connect(action, &QAction::triggered, this, slot);
        }
    };
    bind(CommandId::FirstSubmission, &SubmissionController::startFirstSubmission);
    bind(CommandId::AbortSubmission, &SubmissionController::abort);
    bind(CommandId::SubmissionReport, &SubmissionController::showSubmissionReport);
    bind(CommandId::ResultPages, &SubmissionController::showResultPages);
    bind(CommandId::EngineResultPages, &SubmissionController::showResultPages);
    if (QAction *proactive = m_main->command(CommandId::ProactiveResubmission)) {
        proactive->setEnabled(true);
        connect(proactive, &QAction::triggered, this, [this]() {
            m_proactiveMenu->popup(m_main->mapToGlobal(QPoint(100, 100)));
        });
    }
    setAbortEnabled(false);

    m_main->addPageSwitchHook(TMainForm::SwitchStage::Leave, [this](int) {
        const bool active = m_session->isActive();
        if (!active) {
            m_page->setSubmissionText(QString());
            m_page->resetProgress();
        }
        setAbortEnabled(active);
        // The switch turned the report commands off; outside a run the reports can be
        // shown at any time, and nothing else would turn them on again until the next run.
        if (!active)
            setReportCommandsEnabled(true);
        return true;
    });
    m_main->addPageSwitchHook(TMainForm::SwitchStage::Load, [this](int page) {
        if (page == TMainForm::PageAnmeldung && !m_session->isActive())
            m_page->resetForPageSwitch();
        return true;
    });
    connect(m_main, &TMainForm::closeQuery, this, [this]() { m_session->close(); });
    connect(m_main, &TMainForm::quickExitStarting, this, [this]() { m_session->quickExit(); });
}

SubmissionRun *SubmissionController::run() const
{
    return m_session->run();
}

bool SubmissionController::isActive() const
{
    return m_session->isActive();
}

QStringList SubmissionController::jobList() const
{
    return m_session->jobList();
}

QStringList SubmissionController::resultPagesReport() const
{
    return m_session->resultPagesReport();
}

void SubmissionController::writeLog(const QString &message)
{
    if (ActivityLog *log = m_main->activityLog(); log && log->isActive())
        log->writeLogEntry(message);
}

void SubmissionController::setReportCommandsEnabled(bool enabled)
{
    for (const CommandId id : { CommandId::ResultPages, CommandId::EngineResultPages, CommandId::SubmissionReport }) {
        if (QAction *action = m_main->command(id))
            action->setEnabled(enabled);
    }
}

void SubmissionController::setAbortEnabled(bool enabled)
{
    if (QAction *action = m_main->command(CommandId::AbortSubmission))
        action->setEnabled(enabled);
}

void SubmissionController::startFirstSubmission()
{
    m_session->setParallelProcesses(m_main->parallelProcesses());
    m_session->startFirstSubmission();
}

void SubmissionController::DoAnmeldung(bool proactive)
{
    m_session->setParallelProcesses(m_main->parallelProcesses());
    m_session->start(proactive);
}

void SubmissionController::abort()
{
    m_session->abort();
}

void SubmissionController::proactiveSearch(ProactiveProposals::SortOrder order)
{
    if (!m_session->checkProposalSearch())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int days = m_main->settings()->reSubmitDays();
    ProactiveProposals proposals;
    proposals.search(m_session->projectFolderPath(),
        m_records->selectedAddresses(),
        m_engines->engineNames(),
        m_options.now(),
        days,
        [this](const QString &status) {
            // The window repaints between pairs, so the status shows where the search is.
            m_main->setStatusText(status);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    m_main->setStatusText(QString());
    QApplication::restoreOverrideCursor();
    proposals.sort(order);
    m_proaktivForm->setInterval(days, m_options.now().date());
    m_proaktivForm->setProposals(proposals);
    if (!m_runDialog(m_proaktivForm))
        return;
    m_session->setParallelProcesses(m_main->parallelProcesses());
    m_session->startProactive(m_proaktivForm->proposals());
}

void SubmissionController::showSubmissionReport()
{
    if (!m_project->isOpen()) {
        MessageBox::critical(m_main, u"Fehler"_s, u"Bitte öffnen Sie zuerst ein Projekt!"_s);
        return;
    }
    writeLog(u" Generated Submission Report for "_s + m_project->name());
    const QStringList lines = submissionReport(
        m_main->paths().programFolder, m_project->name(), m_session->projectFolderPath(), m_engines->checkedEngines());
    const QString path = submissionReportPath(m_main->paths().programFolder);
    SaveReport(path, lines);
    m_reportForm->setBackEnabled(true);
    m_reportForm->setDocumentPath(path);
    m_reportForm->setBottomBarVisible(true);
    m_runDialog(m_reportForm);
}

void SubmissionController::showResultPages()
{
    const QString path = resultPagesReportPath(m_main->paths().programFolder, m_project->name());
    if (!m_project->isOpen() || !QFileInfo::exists(path)) {
        MessageBox::critical(m_main, u"Fehler"_s, u"Noch kein Bericht vorhanden!"_s);
        return;
    }
    writeLog(u" Viewed Resultpages for "_s + m_project->name());
    m_reportForm->setBackEnabled(true);
    m_reportForm->setDocumentPath(path);
    m_reportForm->setBottomBarVisible(false);
    m_runDialog(m_reportForm);
}

#include "submissioncontroller.h"

#include "meldeberichtform.h"
#include "preparepagesform.h"
#include "proaktivform.h"
#include "submissionpage.h"

#include "core/analysis/reportframe.h"
#include "core/app/activitylog.h"
#include "gui/app/connectioncheckdialog.h"
#include "core/app/datapaths.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "core/app/programinfo.h"
#include "core/app/programsettings.h"
#include "core/app/workspace.h"
#include "core/engines/enginecatalog.h"
#include "core/engines/enginetemplate.h"
#include "core/projects/currentproject.h"
#include "core/spider/httpscan.h"
#include "core/submission/pagepreparer.h"
#include "core/submission/recordset.h"
#include "core/submission/requestbuilder.h"
#include "core/submission/resubmissioncheck.h"
#include "core/submission/submissionreport.h"
#include "core/submission/submissionrun.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// An engine may answer with anything; a run keeps at most this much of each answer so ten
// workers cannot exhaust the memory.
constexpr qint64 kMaxAnswerBytes = 10 * 1024 * 1024;

const QString kNoPagesSelected = u"Achtung! Sie haben keine Seiten zur Anmeldung ausgewählt!"_s;
const QString kNoEnginesSelected = u"Achtung! Sie haben keine Suchmaschinen zur Anmeldung ausgewählt!"_s;
const QString kStillSubmit
    = u"\r\rSelbstverständlich können Sie die bisher angemeldeten Domains trotzdem weiter anmelden!"_s;

SubmissionContact submissionContact(const ContactData &data)
{
    SubmissionContact c;
    c.email = data.value(ContactField::Email);
    c.lastName = data.value(ContactField::LastName);
    c.firstName = data.value(ContactField::FirstName);
    c.password = data.value(ContactField::Password);
    c.street = data.value(ContactField::Street);
    c.town = data.value(ContactField::Town);
    c.country = data.value(ContactField::Country);
    c.fax = data.value(ContactField::Fax);
    c.company = data.value(ContactField::Company);
    c.postcode = data.value(ContactField::Postcode);
    c.telephone = data.value(ContactField::Telephone);
    return c;
}

QStringList resultPagesIntro()
{
    return {
        u"<table id=custom>"_s,
        u"<tr><th colspan=\"3\"><big>"_s,
        u"Resultatseiten der Suchmaschinen"_s,
        u"</big></th></tr>"_s,
        u"<tr><td bgcolor=\"#ffffff\" width=\"10%\" colspan=\"1\" align=\"left\" valign=\"top\"><b>"_s,
        u"Resultatseite"_s,
        u"</b></td><td bgcolor=\"#ffffff\" colspan=\"1\">"_s,
        u"<b>Anmeldelink </b><font size=\"1\">Bitte den Anmeldelink nicht anklicken da er Ihre Seite nochmals "
        u"anmeldet!</font>"_s,
        u"</td></tr>"_s,
    };
}
} // namespace

SubmissionFetchOptions SubmissionController::defaultFetchOptions()
{
    SubmissionFetchOptions options;
    options.maxAnswerBytes = kMaxAnswerBytes;
    return options;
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

    m_crawler = new THttpScan(this);
    m_crawler->setAgent(u"Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)"_s);
    m_crawler->setFileOfResults(main->paths().temp(u"quorbit_prepare.bin"_s));
    m_crawler->setSeekRobotsTxt(false);
    m_preparer = new PagePreparer(m_crawler, this);
    connect(
        m_preparer, &PagePreparer::pagePrepared, this, [this](const QString &page, const PageData &data, int percent) {
            m_prepareForm->showPage(
                page, data.title, data.shortDescription, data.longDescription, data.keywords, percent);
            if (m_proactive) {
                QApplication::beep();
                m_prepareForm->raise();
            }
        });
    connect(m_preparer, &PagePreparer::finished, this, &SubmissionController::pagesPrepared);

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
    delete m_run;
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

void SubmissionController::install()
{
    m_main->setPageContent(TMainForm::PageAnmeldung, m_page);
    m_page->setParallelProcesses(m_main->parallelProcesses());
    connect(m_page, &SubmissionPage::parallelProcessesEdited, m_main, &TMainForm::setParallelProcesses);
    connect(m_main, &TMainForm::parallelProcessesChanged, this, [this](int count) {
        m_page->setParallelProcesses(count);
        if (m_run)
            m_run->setParallelProcesses(count);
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
        if (!m_active) {
            m_page->setSubmissionText(QString());
            m_page->resetProgress();
        }
        setAbortEnabled(m_active);
        // The switch turned the report commands off; outside a run the reports can be
        // shown at any time, and nothing else would turn them on again until the next run.
        if (!m_active)
            setReportCommandsEnabled(true);
        return true;
    });
    m_main->addPageSwitchHook(TMainForm::SwitchStage::Load, [this](int page) {
        if (page == TMainForm::PageAnmeldung && !m_active)
            m_page->resetForPageSwitch();
        return true;
    });
    connect(m_main, &TMainForm::closeQuery, this, [this]() {
        if (m_active)
            requestAbort(false);
    });
    // The quick exit does not wait for the run; what has been submitted so far is recorded.
    connect(m_main, &TMainForm::quickExitStarting, this, [this]() {
        if (m_active && m_run)
            m_records->recordSubmitted(m_run->submittedPages());
    });
}

QString SubmissionController::projectFolderPath() const
{
    return m_main->paths().projectsFolder() + m_project->folder() + u'/';
}

PageData SubmissionController::projectPageData() const
{
    const ContactData &c = m_project->contact();
    return PageData { c.value(ContactField::PageTitle),
        c.value(ContactField::ShortDescription),
        c.value(ContactField::LongDescription),
        c.value(ContactField::Keywords) };
}

QStringList SubmissionController::pagesToSubmit() const
{
    if (!m_proactive)
        return m_records->selectedAddresses();
    QStringList pages;
    for (const ProactiveProposal &row : m_proposals.checkedRows()) {
        if (!pages.contains(row.page))
            pages.append(row.page);
    }
    return pages;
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
    if (m_active)
        return;
    if (m_records->selectedCount() == 0) {
        MessageBox::critical(m_main, u"Fehler"_s, kNoPagesSelected + kStillSubmit);
        return;
    }
    if (m_engines->checkedCount() == 0) {
        MessageBox::critical(m_main, u"Fehler"_s, kNoEnginesSelected + kStillSubmit);
        return;
    }
    DoAnmeldung(false);
}

void SubmissionController::DoAnmeldung(bool proactive)
{
    if (m_active || !m_project->isOpen())
        return;
    m_active = true;
    m_proactive = proactive;
    m_abortRequested = false;
    if (ActivityLog *log = m_main->activityLog())
        log->suspendLogSaving();

    if (!proactive && m_records->selectedCount() == 0) {
        MessageBox::warning(m_main,
            programTitle(),
            u"Bitte markieren Sie zuerst alle Internetseiten, welche Sie anmelden möchten in dem Sie in "
            u"das \"Kästchen\" vor der Internetseite klicken!"_s);
        endEarly();
        return;
    }
    if (!CheckInternetConnection(m_main, m_main->connectionCheck())) {
        endEarly();
        return;
    }
    if (!proactive) {
        QStringList datedPages;
        for (const RecordSet::Row &row : m_records->rows()) {
            if (row.selected && row.generalDate != u"00.00.00"_s)
                datedPages.append(row.address);
        }
        const int days = m_main->settings()->reSubmitDays();
        const int recent = datedPages.isEmpty()
            ? 0
            : countRecentSubmissions(
                projectFolderPath(), datedPages, m_engines->checkedEngines(), m_options.now(), days);
        if (recent > 0
            && MessageBox::question(
                   m_main, programTitle(), resubmissionWarningText(recent, days), QMessageBox::Yes | QMessageBox::No)
                != QMessageBox::Yes) {
            endEarly();
            return;
        }
    }

    setAbortEnabled(true);
    setReportCommandsEnabled(false);
    m_page->beginRun();
    m_page->resetProgress();
    m_page->clearBytes();
    m_page->setSubmissionText(QString());

    m_records->WriteAllRecordFiles(m_engines->engineNames());
    if (m_engines->count() > 0)
        m_records->changeEngine(m_engines->name(0));

    // The previous run may still be on the call stack (its end signal led here through a
    // message box's event loop), so it is only released once control returns to the loop.
    if (m_run)
        m_run->deleteLater();
    SubmissionFetchOptions fetch = m_options.fetch;
    const ProgramSettings *settings = m_main->settings();
    if (settings->proxyOption() == ProgramSettings::ManualProxy) {
        fetch.postProxy.enabled = true;
        fetch.postProxy.host = settings->proxyAddress();
        fetch.postProxy.port = quint16(settings->proxyPort());
        fetch.postProxy.user = settings->proxyUserName();
        fetch.postProxy.password = settings->proxyPassword();
    }
    m_run = new SubmissionRun(
        SubmissionRun::networkFetch(fetch), m_main->paths().reportsFolder(), m_options.minimumJobTime, this);
    m_run->setParallelProcesses(m_main->parallelProcesses());
    connect(m_run, &SubmissionRun::slotChanged, m_page, &SubmissionPage::setSlotText);
    connect(m_run, &SubmissionRun::runningWorkersChanged, m_page, &SubmissionPage::setRunningWorkers);
    connect(m_run, &SubmissionRun::bytesProgress, m_page, &SubmissionPage::setBytes);
    connect(m_run, &SubmissionRun::jobFinished, this, &SubmissionController::jobFinished);
    connect(m_run, &SubmissionRun::finished, this, &SubmissionController::runFinished);

    m_report.clear();
    m_jobLines.clear();
    WriteReportHead(m_report, m_main->paths().programFolder, u"Projekt: "_s + m_project->name(), false);
    m_report << resultPagesIntro();

    QString missing;
    if (!CheckContactData(m_project->contact(), &missing)) {
        m_main->switchToPage(TMainForm::PageKontaktdaten);
        MessageBox::critical(m_main, programTitle(), missing);
        finishRun(false, false);
        return;
    }

    m_pageData = PageDataList();
    if (m_project->contact().useOwnPageData()) {
        for (const QString &page : pagesToSubmit())
            m_pageData.add(page, projectPageData());
        buildJobsAndRun();
    } else {
        preparePages(proactive);
    }
}

void SubmissionController::endEarly()
{
    if (ActivityLog *log = m_main->activityLog())
        log->resumeLogSaving();
    m_active = false;
    m_proactive = false;
    Q_EMIT runEnded(false);
}

void SubmissionController::preparePages(bool proactive)
{
    m_page->resetProgress();
    m_page->clearBytes();
    m_page->setSubmissionText(QString());
    m_prepareForm->reset();
    m_prepareForm->show();

    const ProgramSettings *settings = m_main->settings();
    m_crawler->setRetries(settings->retries());
    // "TimeOut (ms)" is the longest silence of a server, as for the page collection; the
    // crawler's total time per download stays the cap.
    m_crawler->setReceiveTimeOut(qMax(1000, settings->timeoutMs()));
    m_crawler->setProxyType(TProxyType(settings->proxyOption()));
    m_crawler->setProxyAddress(settings->proxyAddress());
    m_crawler->setProxyPort(settings->proxyPort());
    m_crawler->setProxyUser(settings->proxyUserName());
    m_crawler->setProxyPassword(settings->proxyPassword());

    const int lineCount = qMax(1, m_records->rowCount());
    QList<PagePreparer::Item> items;
    if (!proactive) {
        for (int i = 0; i < m_records->rowCount(); ++i) {
            if (m_records->row(i).selected)
                items.append({ m_records->row(i).address.trimmed(), int(std::lround((i + 1) * 100.0 / lineCount)) });
        }
    } else {
        QStringList seen;
        const QList<ProactiveProposal> &rows = m_proposals.rows();
        for (int i = 0; i < rows.size(); ++i) {
            if (!rows.at(i).checked || seen.contains(rows.at(i).page))
                continue;
            seen.append(rows.at(i).page);
            items.append({ rows.at(i).page, int(std::lround((i + 1) * 100.0 / lineCount)) });
        }
    }
    m_preparer->start(items, projectPageData());
}

void SubmissionController::pagesPrepared(bool cancelled)
{
    m_prepareForm->hide();
    m_pageData = m_preparer->pageData();
    if (cancelled || m_abortRequested) {
        finishRun(true, false);
        return;
    }
    buildJobsAndRun();
}

void SubmissionController::buildJobsAndRun()
{
    const SubmissionContact contact = submissionContact(m_project->contact());
    const JobBuildContext context { engineTemplateFolder(m_main->paths().programFolder), &contact, &m_pageData };
    QList<SubmissionJob> jobs;
    if (m_proactive) {
        QList<QPair<QString, QString>> pairs;
        for (const ProactiveProposal &row : m_proposals.checkedRows())
            pairs.append({ row.page, row.engine });
        jobs = buildSubmissionJobs(context, pairs);
    } else {
        jobs = buildSubmissionJobs(context, m_engines->checkedEngines(), m_records->selectedAddresses());
    }
    m_jobLines = jobLines(jobs);
    m_records->SaveSubmissionRecords();
    m_run->start(jobs);
    if (m_abortRequested)
        m_run->abort();
}

void SubmissionController::jobFinished(const SubmissionResult &result, int finished, int total)
{
    m_page->addResultLine(result.resultLine());
    m_page->setSubmitted(finished, total);
    writeLog(u" Automated Submission from "_s % result.job.page % u" to "_s % result.job.engine);
}

void SubmissionController::runFinished(bool aborted)
{
    finishRun(aborted, !aborted);
}

void SubmissionController::abort()
{
    requestAbort(true);
}

void SubmissionController::requestAbort(bool byUser)
{
    if (!m_active || m_abortRequested)
        return;
    m_abortRequested = true;
    if (m_run && m_run->isRunning())
        m_run->abort();
    if (m_preparer->isRunning())
        m_preparer->cancel();
    // Cleared before the message: the workers may end while it is shown, and their end must
    // be able to allow closing again.
    m_main->setMayClose(false);
    if (byUser) {
        MessageBox::critical(m_main,
            u"Fehler"_s,
            u"Abbruch durch den Benutzer!\rBitte warten Sie bis die restlichen Prozesse abgearbeitet "
            u"sind!"_s);
    }
    writeLog(u" Automated Submission aborted"_s);
}

void SubmissionController::saveReport(bool aborted)
{
    if (m_run)
        m_report << m_run->reportRows();
    m_report << (aborted ? u"</table>"_s : u"</table></td></tr></table>"_s);
    WriteReportFooter(m_report);
    SaveReport(resultPagesReportPath(m_main->paths().programFolder, m_project->name()), m_report);
}

void SubmissionController::finishRun(bool aborted, bool completed)
{
    if (completed) {
        m_page->clearBytes();
    }
    if (aborted)
        m_main->setMayClose(true);
    saveReport(aborted);
    setReportCommandsEnabled(true);
    setAbortEnabled(false);

    // The records are stamped before any message is shown, so that nothing the user does
    // meanwhile (closing the program) can lose a finished job.
    if (m_run)
        m_records->recordSubmitted(m_run->submittedPages());
    m_records->LoadSubmissionRecords();
    if (ActivityLog *log = m_main->activityLog())
        log->resumeLogSaving();
    const int finished = m_run ? m_run->finishedJobs() : 0;
    m_active = false;
    m_proactive = false;
    Q_EMIT runEnded(aborted);

    if (completed) {
        MessageBox::information(m_main,
            u"Fertig!"_s,
            u"Anmeldung fertig! Es wurden "_s % QString::number(finished) % u" Seite(n) angemeldet."_s);
    }
    if (aborted && m_main->closeRequested())
        QTimer::singleShot(0, m_main, &QWidget::close);
}

void SubmissionController::proactiveSearch(ProactiveProposals::SortOrder order)
{
    if (m_active || !m_project->isOpen())
        return;
    if (m_records->selectedCount() == 0) {
        MessageBox::critical(m_main, u"Fehler"_s, kNoPagesSelected);
        return;
    }
    if (m_engines->checkedCount() == 0) {
        MessageBox::critical(m_main, u"Fehler"_s, kNoEnginesSelected);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int days = m_main->settings()->reSubmitDays();
    ProactiveProposals proposals;
    proposals.search(projectFolderPath(),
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
    m_proposals = m_proaktivForm->proposals();
    m_proposals.sort(ProactiveProposals::ByPage);
    DoAnmeldung(true);
}

void SubmissionController::showSubmissionReport()
{
    if (!m_project->isOpen()) {
        MessageBox::critical(m_main, u"Fehler"_s, u"Bitte öffnen Sie zuerst ein Projekt!"_s);
        return;
    }
    QStringList lines;
    WriteReportHead(lines, m_main->paths().programFolder, u"Projekt: "_s + m_project->name(), true);
    writeLog(u" Generated Submission Report for "_s + m_project->name());
    lines << submissionReportBody(projectFolderPath(), m_engines->checkedEngines());
    lines << u"<br><br><br>"_s;
    WriteReportFooter(lines);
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

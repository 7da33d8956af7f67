#include "submissionsession.h"

#include "core/analysis/reportframe.h"
#include "core/analysis/reporttext.h"
#include "core/app/activitylog.h"
#include "core/app/programsettings.h"
#include "core/engines/enginecatalog.h"
#include "core/engines/enginetemplate.h"
#include "core/projects/currentproject.h"
#include "core/spider/httpscan.h"
#include "core/submission/pagepreparer.h"
#include "core/submission/recordset.h"
#include "core/submission/requestbuilder.h"
#include "core/submission/resubmissioncheck.h"
#include "core/submission/submissionreport.h"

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
const QString kNoPagesMarked = u"Bitte markieren Sie zuerst alle Internetseiten, welche Sie anmelden möchten in dem "
                               u"Sie in das \"Kästchen\" vor der Internetseite klicken!"_s;
const QString kAbortedByUser
    = u"Abbruch durch den Benutzer!\rBitte warten Sie bis die restlichen Prozesse abgearbeitet sind!"_s;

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
    c.indexNowKey = data.value(ContactField::IndexNowKey);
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

SubmissionFetchOptions SubmissionSession::defaultFetchOptions()
{
    SubmissionFetchOptions options;
    options.maxAnswerBytes = kMaxAnswerBytes;
    return options;
}

SubmissionSession::SubmissionSession(const Context &context, const Options &options, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_options(options)
{
    Q_ASSERT(m_context.settings && m_context.project && m_context.records && m_context.engines);
    m_crawler = new THttpScan(this);
    m_crawler->setAgent(u"Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)"_s);
    m_crawler->setFileOfResults(m_context.paths.temp(u"quorbit_prepare.bin"_s));
    m_crawler->setSeekRobotsTxt(false);
    m_preparer = new PagePreparer(m_crawler, this);
    connect(m_preparer, &PagePreparer::pagePrepared, this, &SubmissionSession::pagePrepared);
    connect(m_preparer, &PagePreparer::finished, this, &SubmissionSession::pagesPrepared);
}

SubmissionSession::~SubmissionSession()
{
    // The quick exit destroys the session in the middle of a run. Nothing may call back into
    // it from here on: the crawler's and the runs' last signals would reach a half-destroyed
    // object, so they are cut before those parts are torn down (the runs wait for their
    // workers, whose queued ends are then dropped).
    const QObjectList parts = children();
    for (QObject *part : parts)
        disconnect(part, nullptr, this, nullptr);
    delete m_preparer;
    delete m_crawler;
    qDeleteAll(findChildren<SubmissionRun *>(Qt::FindDirectChildrenOnly));
}

QString SubmissionSession::projectFolderPath() const
{
    return m_context.paths.projectsFolder() + m_context.project->folder() + u'/';
}

void SubmissionSession::setParallelProcesses(int count)
{
    m_parallel = qBound(SubmissionRun::MinParallelProcesses, count, SubmissionRun::MaxParallelProcesses);
    if (m_run)
        m_run->setParallelProcesses(m_parallel);
}

void SubmissionSession::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void SubmissionSession::writeLog(const QString &message)
{
    if (m_context.log && m_context.log->isActive())
        m_context.log->writeLogEntry(message);
}

PageData SubmissionSession::projectPageData() const
{
    const ContactData &c = m_context.project->contact();
    return PageData { c.value(ContactField::PageTitle),
        c.value(ContactField::ShortDescription),
        c.value(ContactField::LongDescription),
        c.value(ContactField::Keywords) };
}

QStringList SubmissionSession::pagesToSubmit() const
{
    if (!m_proactive)
        return m_context.records->selectedAddresses();
    QStringList pages;
    for (const ProactiveProposal &row : m_proposals.checkedRows()) {
        if (!pages.contains(row.page))
            pages.append(row.page);
    }
    return pages;
}

bool SubmissionSession::startFirstSubmission()
{
    if (isActive())
        return false;
    if (m_context.records->selectedCount() == 0) {
        Q_EMIT refused(Refusal::NoPagesSelected, kNoPagesSelected + kStillSubmit);
        return false;
    }
    if (m_context.engines->checkedCount() == 0) {
        Q_EMIT refused(Refusal::NoEnginesSelected, kNoEnginesSelected + kStillSubmit);
        return false;
    }
    start(false);
    return true;
}

bool SubmissionSession::checkProposalSearch()
{
    if (isActive() || !m_context.project->isOpen())
        return false;
    if (m_context.records->selectedCount() == 0) {
        Q_EMIT refused(Refusal::NoPagesSelected, kNoPagesSelected);
        return false;
    }
    if (m_context.engines->checkedCount() == 0) {
        Q_EMIT refused(Refusal::NoEnginesSelected, kNoEnginesSelected);
        return false;
    }
    return true;
}

void SubmissionSession::startProactive(const ProactiveProposals &proposals)
{
    if (isActive())
        return;
    m_proposals = proposals;
    m_proposals.sort(ProactiveProposals::ByPage);
    start(true);
}

void SubmissionSession::start(bool proactive)
{
    if (isActive() || !m_context.project->isOpen())
        return;
    m_proactive = proactive;
    m_abortRequested = false;
    setState(State::CheckingConnection);
    if (m_context.log)
        m_context.log->suspendLogSaving();

    if (!proactive && m_context.records->selectedCount() == 0) {
        Q_EMIT refused(Refusal::NoPagesMarked, kNoPagesMarked);
        endEarly();
        return;
    }
    // The answer may come from inside the signal (a modal question) or later; either way the
    // sequence goes on from answerConnectionCheck().
    Q_EMIT connectionCheckNeeded();
}

void SubmissionSession::answerConnectionCheck(bool connected)
{
    if (m_state != State::CheckingConnection)
        return;
    if (!connected) {
        endEarly();
        return;
    }
    checkResubmission();
}

void SubmissionSession::checkResubmission()
{
    if (!m_proactive) {
        QStringList datedPages;
        for (const RecordSet::Row &row : m_context.records->rows()) {
            if (row.selected && row.generalDate != u"00.00.00"_s)
                datedPages.append(row.address);
        }
        const int days = m_context.settings->reSubmitDays();
        const int recent = datedPages.isEmpty()
            ? 0
            : countRecentSubmissions(
                projectFolderPath(), datedPages, m_context.engines->checkedEngines(), m_options.now(), days);
        if (recent > 0) {
            setState(State::Confirming);
            Q_EMIT confirmationNeeded(resubmissionWarningText(recent, days));
            return;
        }
    }
    begin();
}

void SubmissionSession::confirm(bool yes)
{
    if (m_state != State::Confirming)
        return;
    if (!yes) {
        endEarly();
        return;
    }
    begin();
}

void SubmissionSession::begin()
{
    setState(State::Running);
    Q_EMIT runBeginning();

    RecordSet *records = m_context.records;
    EngineCatalog *engines = m_context.engines;
    records->WriteAllRecordFiles(engines->engineNames());
    if (engines->count() > 0)
        records->changeEngine(engines->name(0));

    // The previous run may still be on the call stack (its end signal led here through a
    // message box's event loop), so it is only released once control returns to the loop.
    if (m_run)
        m_run->deleteLater();
    SubmissionFetchOptions fetch = m_options.fetch;
    const ProgramSettings *settings = m_context.settings;
    if (settings->proxyOption() == ProgramSettings::ManualProxy) {
        fetch.postProxy.enabled = true;
        fetch.postProxy.host = settings->proxyAddress();
        fetch.postProxy.port = quint16(settings->proxyPort());
        fetch.postProxy.user = settings->proxyUserName();
        fetch.postProxy.password = settings->proxyPassword();
    }
    m_run = new SubmissionRun(
        SubmissionRun::networkFetch(fetch), m_context.paths.reportsFolder(), m_options.minimumJobTime, this);
    m_run->setParallelProcesses(m_parallel);
    connect(m_run, &SubmissionRun::slotChanged, this, &SubmissionSession::slotChanged);
    connect(m_run, &SubmissionRun::runningWorkersChanged, this, &SubmissionSession::runningWorkersChanged);
    connect(m_run, &SubmissionRun::bytesProgress, this, &SubmissionSession::bytesProgress);
    connect(m_run, &SubmissionRun::jobFinished, this, &SubmissionSession::onJobFinished);
    connect(m_run, &SubmissionRun::finished, this, &SubmissionSession::onRunFinished);

    m_report.clear();
    m_jobLines.clear();
    WriteReportHead(
        m_report, m_context.paths.programFolder, u"Projekt: "_s + ReportText(m_context.project->name()), false);
    m_report << resultPagesIntro();

    QString missing;
    if (!CheckContactData(m_context.project->contact(), &missing)) {
        Q_EMIT contactDataNeeded(missing);
        finish(End::Stopped);
        return;
    }

    m_pageData = PageDataList();
    if (m_context.project->contact().useOwnPageData()) {
        for (const QString &page : pagesToSubmit())
            m_pageData.add(page, projectPageData());
        buildJobsAndRun();
    } else {
        preparePages();
    }
}

void SubmissionSession::preparePages()
{
    setState(State::Preparing);
    Q_EMIT preparationStarted();

    const ProgramSettings *settings = m_context.settings;
    m_crawler->setRetries(settings->retries());
    // "TimeOut (ms)" is the longest silence of a server, as for the page collection; the
    // crawler's total time per download stays the cap.
    m_crawler->setReceiveTimeOut(THttpScan::receiveTimeOutFromSetting(settings->timeoutMs()));
    m_crawler->setProxyType(TProxyType(settings->proxyOption()));
    m_crawler->setProxyAddress(settings->proxyAddress());
    m_crawler->setProxyPort(settings->proxyPort());
    m_crawler->setProxyUser(settings->proxyUserName());
    m_crawler->setProxyPassword(settings->proxyPassword());

    const RecordSet *records = m_context.records;
    const int lineCount = qMax(1, records->rowCount());
    QList<PagePreparer::Item> items;
    if (!m_proactive) {
        for (int i = 0; i < records->rowCount(); ++i) {
            if (records->row(i).selected)
                items.append({ records->row(i).address.trimmed(), int(std::lround((i + 1) * 100.0 / lineCount)) });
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

void SubmissionSession::pagesPrepared(bool cancelled)
{
    Q_EMIT preparationEnded();
    m_pageData = m_preparer->pageData();
    if (cancelled || m_abortRequested) {
        finish(End::Aborted);
        return;
    }
    buildJobsAndRun();
}

void SubmissionSession::buildJobsAndRun()
{
    setState(m_abortRequested ? State::Aborting : State::Running);
    const SubmissionContact contact = submissionContact(m_context.project->contact());
    const JobBuildContext context { engineTemplateFolder(m_context.paths.programFolder), &contact, &m_pageData };
    QList<SubmissionJob> jobs;
    if (m_proactive) {
        QList<QPair<QString, QString>> pairs;
        for (const ProactiveProposal &row : m_proposals.checkedRows())
            pairs.append({ row.page, row.engine });
        jobs = buildSubmissionJobs(context, pairs);
    } else {
        jobs
            = buildSubmissionJobs(context, m_context.engines->checkedEngines(), m_context.records->selectedAddresses());
    }
    m_jobLines = jobLines(jobs);
    m_context.records->SaveSubmissionRecords();
    m_run->start(jobs);
    if (m_abortRequested)
        m_run->abort();
}

void SubmissionSession::onJobFinished(const SubmissionResult &result, int finished, int total)
{
    writeLog(u" Automated Submission from "_s % result.job.page % u" to "_s % result.job.engine);
    Q_EMIT jobFinished(result, finished, total);
}

void SubmissionSession::onRunFinished(bool aborted)
{
    finish(aborted ? End::Aborted : End::Completed);
}

bool SubmissionSession::abort()
{
    return requestAbort(true);
}

bool SubmissionSession::close()
{
    return requestAbort(false);
}

bool SubmissionSession::requestAbort(bool byUser)
{
    if (!isActive() || m_abortRequested)
        return false;
    m_abortRequested = true;
    const bool questionPending = m_state == State::CheckingConnection || m_state == State::Confirming;
    if (m_run && m_run->isRunning())
        m_run->abort();
    if (m_preparer->isRunning())
        m_preparer->cancel();
    if (!questionPending)
        setState(State::Aborting);
    Q_EMIT aborting(byUser, byUser ? kAbortedByUser : QString());
    writeLog(u" Automated Submission aborted"_s);
    if (questionPending && m_state != State::Idle) {
        // Nothing was written yet, so nothing needs recording; a late answer finds the
        // session idle and is ignored.
        if (m_context.log)
            m_context.log->resumeLogSaving();
        m_proactive = false;
        setState(State::Idle);
        Q_EMIT ended(End::Aborted, QString());
    }
    return true;
}

void SubmissionSession::quickExit()
{
    // The quick exit does not wait for the run; what has been submitted so far is recorded.
    if ((m_state == State::Running || m_state == State::Aborting) && m_run)
        m_context.records->recordSubmitted(m_run->submittedPages());
}

void SubmissionSession::endEarly()
{
    if (m_context.log)
        m_context.log->resumeLogSaving();
    m_proactive = false;
    setState(State::Idle);
    Q_EMIT ended(End::NotStarted, QString());
}

void SubmissionSession::finish(End end)
{
    const bool aborted = end == End::Aborted;
    if (m_run)
        m_report << m_run->reportRows();
    m_report << (aborted ? u"</table>"_s : u"</table></td></tr></table>"_s);
    WriteReportFooter(m_report);
    SaveReport(resultPagesReportPath(m_context.paths.programFolder, m_context.project->name()), m_report);

    // The records are stamped before anyone hears of the end, so that nothing the user does
    // meanwhile (closing the program) can lose a finished job.
    if (m_run)
        m_context.records->recordSubmitted(m_run->submittedPages());
    m_context.records->LoadSubmissionRecords();
    if (m_context.log)
        m_context.log->resumeLogSaving();
    const QString message
        = end == End::Completed ? (m_run ? m_run->doneMessage() : submissionDoneMessage(0, 0)) : QString();
    m_proactive = false;
    setState(State::Idle);
    Q_EMIT ended(end, message);
}

#pragma once

#include "core/submission/proactive.h"
#include "core/submission/submissionsession.h"
#include "submissionpage.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>

class CurrentProject;
class EngineCatalog;
class PreparePagesForm;
class QDialog;
class QMenu;
class RecordSet;
class TfProAktivForm;
class TMainForm;
class TMeldeberichForm;
class Workspace;

/// Binds the automatic submission to the main window: page 3's run controls, "Erstanmeldung"
/// and "Abbrechen", the proactive re-submission menu and window, and the report window
/// ("Anmeldebericht", "Resultatseiten"). The sequence of a run is a SubmissionSession; this
/// class reads the main window into it, shows its questions as message boxes and passes the
/// answers back, and shows its progress, results and reports.
///
/// Closing the main window during a run drops the jobs not yet started, keeps the window
/// open until the running workers have ended and their successful jobs are recorded, and
/// then closes it.
class SubmissionController final : public QObject
{
    Q_OBJECT

public:
    using Options = SubmissionSession::Options;
    static SubmissionFetchOptions defaultFetchOptions();

    /// Shows a dialog modally; true when it was accepted.
    using DialogRunner = std::function<bool(QDialog *dialog)>;

    SubmissionController(TMainForm *main,
        CurrentProject *project,
        RecordSet *records,
        EngineCatalog *engines,
        const Options &options,
        QObject *parent = nullptr);
    SubmissionController(TMainForm *main,
        CurrentProject *project,
        RecordSet *records,
        EngineCatalog *engines,
        QObject *parent = nullptr);
    ~SubmissionController() override;

    /// Puts the run controls on page 3, connects the commands and the page-switch, close and
    /// parallel-process hooks of the main window.
    void install();
    /// Creates and installs the controller as a child of the main window on the workspace's
    /// open project, records and engine catalog.
    static SubmissionController *install(Workspace *workspace, TMainForm *form);
    static SubmissionController *install(Workspace *workspace, TMainForm *form, const Options &options);

    /// Where "%URL%" of the PDF file name comes from: the address of the analysis page
    /// (the project's address until one is set).
    void setAnalysisAddressProvider(std::function<QString()> provider) { m_analysisAddress = std::move(provider); }
    /// Replaces how modal windows are shown (tests answer them without a person).
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

    SubmissionPage *page() const { return m_page.data(); }
    TfProAktivForm *proaktivForm() const { return m_proaktivForm; }
    TMeldeberichForm *reportForm() const { return m_reportForm; }
    PreparePagesForm *prepareForm() const { return m_prepareForm; }
    QMenu *proactiveMenu() const { return m_proactiveMenu; }
    SubmissionSession *session() const { return m_session; }
    SubmissionRun *run() const;
    bool isActive() const;
    /// The job lines of the last run (passwords masked).
    QStringList jobList() const;
    /// The HTML lines of the last result-pages report.
    QStringList resultPagesReport() const;

    /// "Erstanmeldung": checks the marks, then DoAnmeldung.
    void startFirstSubmission();
    /// The run, in normal or proactive mode.
    void DoAnmeldung(bool proactive);
    /// "Abbrechen".
    void abort();
    /// The proposal search of "nach Datum" (0), "nach Domainnamen" (1), "nach Suchmaschine" (2).
    void proactiveSearch(ProactiveProposals::SortOrder order);
    /// "Anmeldebericht".
    void showSubmissionReport();
    /// "Resultatseiten".
    void showResultPages();

Q_SIGNALS:
    /// The run ended and its records were written (aborted or not, or stopped early).
    void runEnded(bool aborted);

private:
    void bindSession();
    void sessionEnded(SubmissionSession::End end, const QString &message);
    void setReportCommandsEnabled(bool enabled);
    void setAbortEnabled(bool enabled);
    void writeLog(const QString &message);

    TMainForm *m_main;
    CurrentProject *m_project;
    RecordSet *m_records;
    EngineCatalog *m_engines;
    Options m_options;
    std::function<QString()> m_analysisAddress;
    DialogRunner m_runDialog;

    /// Owned by the main window once installed.
    QPointer<SubmissionPage> m_page;
    PreparePagesForm *m_prepareForm = nullptr;
    TfProAktivForm *m_proaktivForm = nullptr;
    TMeldeberichForm *m_reportForm = nullptr;
    QMenu *m_proactiveMenu = nullptr;
    SubmissionSession *m_session = nullptr;
};

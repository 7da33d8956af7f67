#include "rankingcontroller.h"

#include "rankingform.h"

#include "core/analysis/reportframe.h"
#include "core/app/activitylog.h"
#include "core/app/programsettings.h"
#include "core/projects/currentproject.h"
#include "core/ranking/rankingtemplate.h"
#include "gui/analysis/analysispage.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/widgets/meldeberichtform.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>

using namespace Qt::StringLiterals;

RankingController::RankingController(TMainForm *form, CurrentProject *project, AnalysisPage *analysis, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_project(project)
    , m_log(form->activityLog())
    , m_ranking(new TRankingForm(form->paths(), form->connectionCheck(), form))
    , m_report(new TMeldeberichForm(form))
    , m_run([](QDialog *dialog) { dialog->exec(); })
{
    m_report->setSuggestedPdfPath([this]() {
        const ProgramSettings *settings = m_form->settings();
        ReportNameFields fields;
        fields.format = settings->filenameFormat();
        fields.address = m_ranking->siteAddress();
        fields.projectName = m_project->name();
        return withTrailingSlash(settings->defaultFolder()) + MakeReportFileName(u"Ranking-Bericht"_s, fields)
            + u".pdf"_s;
    });
    m_ranking->setGridLayouts(form->gridLayouts());
    connect(m_ranking, &TRankingForm::reportWritten, this, &RankingController::showReportAfterRun);

    if (QAction *open = form->command(CommandId::RankingAnalysis)) {
        open->setEnabled(true);
        connect(open, &QAction::triggered, this, [this]() { openRanking(m_project->address()); });
    }
    if (QAction *last = form->command(CommandId::RankingReport)) {
        last->setEnabled(true);
        connect(last, &QAction::triggered, this, &RankingController::showLastReport);
    }
    if (analysis) {
        analysis->setStartHandler(7, [this, analysis]() {
            analysis->showBrowser();
            openRanking(analysis->addressEdit()->text());
        });
    }
}

void RankingController::openRanking(const QString &address)
{
    // The untouched preset "http://www." names no site yet.
    const QString reduced = reduceSiteAddress(address);
    if (!reduced.isEmpty() && reduced != u"www."_s)
        m_ranking->setSiteAddress(reduced);
    m_ranking->setProjectName(m_project->name());
    m_run(m_ranking);
}

void RankingController::showLastReport()
{
    const QString path = rankingReportFile(m_form->paths().reportsFolder(), m_project->name());
    if (!QFileInfo::exists(path)) {
        MessageBox::critical(m_form, u"Fehler"_s, u"Noch kein Bericht vorhanden!"_s);
        return;
    }
    m_log->writeLogEntry(u" Ranking Analysis Report created for "_s + m_project->name());
    // The document is loaded when the window is shown; one already open shows it anew.
    m_report->hide();
    placeReportOver(m_form);
    m_report->setDocumentPath(path);
    m_report->setBackEnabled(false);
    m_report->setBottomBarVisible(false);
    m_report->show();
    m_report->raise();
}

void RankingController::showReportAfterRun(const QString &path)
{
    m_report->hide();
    // The ranking window is still open and modal: a report owned by the main window would be
    // stacked beneath it, its buttons out of the mouse's reach while Escape went to the
    // ranking window. Owned by the ranking window it opens above it and takes the input.
    placeReportOver(m_ranking->isVisible() ? static_cast<QWidget *>(m_ranking) : m_form);
    m_report->setDocumentPath(path);
    m_report->setBackEnabled(false);
    m_report->setBottomBarVisible(true);
    m_run(m_report);
}

void RankingController::placeReportOver(QWidget *owner)
{
    if (m_report->parentWidget() != owner)
        m_report->setParent(owner, m_report->windowFlags());
}

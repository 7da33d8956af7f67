#pragma once

#include <QObject>

#include <functional>

class ActivityLog;
class AnalysisPage;
class CurrentProject;
class QDialog;
class TMainForm;
class TMeldeberichForm;
class TRankingForm;

/// Binds the ranking check to the main window: "Ranking Analyse" and the analysis
/// navigator's "Ranking Analyse" open the ranking window, "Ranking-Analyse-Bericht" shows the
/// last report in the report window.
class RankingController final : public QObject
{
    Q_OBJECT

public:
    /// Shows a dialog modally (tests replace it so nothing blocks).
    using DialogRunner = std::function<void(QDialog *dialog)>;

    /// `analysis` may be null (then only the ribbon command opens the window).
    RankingController(TMainForm *form, CurrentProject *project, AnalysisPage *analysis, QObject *parent = nullptr);

    TRankingForm *rankingForm() const { return m_ranking; }
    TMeldeberichForm *reportForm() const { return m_report; }
    void setDialogRunner(DialogRunner runner) { m_run = std::move(runner); }

    /// Opens the ranking window; a non-empty address puts its last part into the site field.
    void openRanking(const QString &address);
    /// "Ranking-Analyse-Bericht".
    void showLastReport();

private:
    void showReportAfterRun(const QString &path);
    /// Makes `owner` the report window's parent, so it is stacked above that window.
    void placeReportOver(QWidget *owner);

    TMainForm *m_form;
    CurrentProject *m_project;
    ActivityLog *m_log;
    TRankingForm *m_ranking;
    TMeldeberichForm *m_report;
    DialogRunner m_run;
};

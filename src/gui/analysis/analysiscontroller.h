#pragma once

#include "gui/app/commandid.h"

#include <QObject>
#include <QPointer>

class AnalysisPage;
class QAction;
class QPlainTextEdit;
class TMainForm;
class Workspace;

/// Puts the analysis page on page 5 of the main window and binds the ribbon and menu
/// commands to it: the report commands ("Analyse Ergebnis", "vorige Ansicht",
/// "Verbesserungs-Tipps", "Bericht als PDF exportieren"), the analysis entries of the
/// "Analyse" menu, the page switch, and the page's side of a crawl: Start, Stop and the
/// navigation rest while one runs, the statistics show below the navigation. The open
/// project's address, name and company come from the workspace.
class AnalysisController final : public QObject
{
    Q_OBJECT

public:
    /// Creates the page and the bindings; the controller is a child of the window.
    static AnalysisController *install(Workspace *workspace, TMainForm *form);

    AnalysisPage *page() const { return m_page; }

private:
    AnalysisController(Workspace *workspace, TMainForm *form);
    QString projectAddress() const;
    QString projectCompany() const;
    void bindReportCommands();
    void bindMenuEntries();
    void bindTools();
    void bindCrawler();
    QAction *enable(CommandId id);

    Workspace *m_workspace;
    TMainForm *m_form;
    QPlainTextEdit *m_spiderMemo = nullptr;
    AnalysisPage *m_page = nullptr;
    // "Metatag-Generator starten" is off while the pane loads; this keeps what it was before.
    bool m_generatorWasEnabled = false;
    bool m_loading = false;
};

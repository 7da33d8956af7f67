#pragma once

#include "gui/app/commandid.h"

#include <QObject>
#include <QPointer>

class AnalysisPage;
class QAction;
class TMainForm;

/// Puts the analysis page on page 5 of the main window and binds the ribbon and menu
/// commands to it: the report commands ("Analyse Ergebnis", "vorige Ansicht",
/// "Verbesserungs-Tipps", "Bericht als PDF exportieren"), the analysis entries of the
/// "Analyse" menu, and the page switch. The open project's address, name and company come
/// from the ProjectController of the window.
class AnalysisController final : public QObject
{
    Q_OBJECT

public:
    /// Creates the page and the bindings; the controller is a child of the window.
    static AnalysisController *install(TMainForm *form);

    AnalysisPage *page() const { return m_page; }

private:
    explicit AnalysisController(TMainForm *form);
    QString projectAddress() const;
    QString projectCompany() const;
    void bindReportCommands();
    void bindMenuEntries();
    void bindTools();
    QAction *enable(CommandId id);

    TMainForm *m_form;
    AnalysisPage *m_page = nullptr;
    // "Metatag-Generator starten" is off while the pane loads; this keeps what it was before.
    bool m_generatorWasEnabled = false;
    bool m_loading = false;
};

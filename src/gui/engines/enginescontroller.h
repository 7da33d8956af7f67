#pragma once

#include "core/app/datapaths.h"
#include "core/engines/enginetemplate.h"
#include "gui/app/commandid.h"

#include <QObject>
#include <QPointer>

class EngineCatalog;
class EnginesPage;
class PageListWidget;
class RecordSet;
class SubmissionGridPanel;
class TMainForm;
class Workspace;

/// Binds the engine list and the submission records to the main window: the engine page
/// (page 2), the page list (page 0), the submission grid (page 3, inside the run controls),
/// the selection commands of both grids, deleting pages, the engine chooser, and the points
/// where the records are loaded and saved (project opened, page 3 shown, window closed).
///
/// The engine list and the record set are the workspace's; this controller loads and saves
/// them as the workspace announces the project's life.
class EnginesController final : public QObject
{
    Q_OBJECT

public:
    explicit EnginesController(Workspace *workspace, QObject *parent = nullptr);
    ~EnginesController() override;

    /// Puts the pages in place, connects the commands and the page-switch and close hooks,
    /// and follows the workspace's project signals.
    void install(TMainForm *form);

    EngineCatalog *catalog() const { return m_catalog; }
    RecordSet *records() const { return m_records; }
    EnginesPage *enginesPage() const { return m_enginesPage; }
    PageListWidget *pageList() const { return m_pageList; }
    /// The grid of the submission records; the submission page shows it
    /// (SubmissionPage::setRecordGrid).
    SubmissionGridPanel *submissionGrid() const;

    /// A project was opened: list the engines, mark the Austrian ones, load the records of
    /// the first engine. `folder` is the folder name below "Projects/".
    void projectLoaded(const QString &folder);
    /// A project is about to change or was closed: keep its marks, then empty everything.
    void projectClosing();

    /// "Alle Markieren", "Alle Unmarkieren".
    void markAllEngines();
    void unmarkAllEngines();
    /// "Alle Deutschen", "Alle Österreicher", "Alle Schweizer", "Alle Englischsprachigen".
    void markGerman();
    void markAustrian();
    void markSwiss();
    void markEnglish();
    /// "Alle markieren", "Alle unmarkieren" of the pages grid.
    void selectAllPages();
    void unselectAllPages();
    /// "Filter anwenden"
    void applyFilter();
    /// "&Alle auswählen", "&Keine auswählen" of the page list.
    void markAllPages();
    void unmarkAllPages();
    /// "&lösche\r\nmarkierte"
    void deleteMarkedPages();
    /// Makes the chooser's engine current: saves the marks and loads that engine's records.
    void selectEngine(int index);

private:
    void bindCommand(CommandId id, void (EnginesController::*slot)());
    void markCountry(CountryGroup group, const QString &noneMessage);

    DataPaths m_paths;
    QPointer<TMainForm> m_form;
    EngineCatalog *m_catalog;
    RecordSet *m_records;
    EnginesPage *m_enginesPage = nullptr;
    PageListWidget *m_pageList = nullptr;
    // Placed into the submission page by whoever builds both; ours until then.
    QPointer<SubmissionGridPanel> m_submissionGrid;
};

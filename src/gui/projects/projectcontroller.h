#pragma once

#include "core/app/datapaths.h"
#include "core/projects/projectstore.h"

#include <QObject>
#include <QPointer>

class ActivityLog;
class Workspace;
struct ContactPageValues;
class ContactPage;
class CurrentProject;
class TImportForm;
class TMainForm;
class TNewForm;
class TOpenForm;

/// Binds the projects subsystem to the main window: the project commands, the recent list,
/// the contact page (page 1), the contact-data check before pages 2 to 4, saving on every
/// page switch and at the end, and "Import/Export".
///
/// The open project is the workspace's CurrentProject. Other binders follow the workspace's
/// projectOpening() (empty the engine list and the page grids), projectLoaded() (build the
/// engine list, load the records) and projectClosed(), which this controller announces.
/// "einlesen starten" reads the contact fields from a page with the workspace's contact reader,
/// once the crawler is bound to the window.
class ProjectController final : public QObject
{
    Q_OBJECT

public:
    explicit ProjectController(Workspace *workspace, QObject *parent = nullptr);
    ~ProjectController() override;

    void install(TMainForm *form);

    CurrentProject *currentProject() const { return m_project; }
    const ProjectStore &store() const { return m_store; }
    ContactPage *contactPage() const { return m_contactPage; }
    TNewForm *newForm() const { return m_newForm; }
    TOpenForm *openForm() const { return m_openForm; }
    TImportForm *importForm() const { return m_importForm; }

    /// "Neues Projekt anlegen"
    void newProject();
    /// "Projekt öffnen"
    void openProject();
    /// "Projekt speichern"
    void saveProjectCommand();
    /// "Projekt(e) löschen"
    void deleteProjects();
    /// "Import/Export"
    void showImportExport();
    /// An entry of the recent-projects list was clicked.
    void openRecent(const QString &name);

    /// Reads the folder's "Project.ini" and makes it the open project.
    bool LoadProject(const QString &folder);
    /// Writes "Project.ini" of the open project; a write error is shown. True without a project.
    bool SaveProject();
    /// The no-project state: nothing open, work pages and ribbon tabs hidden. Does not save.
    void closeProject();
    /// CheckContactData on the open project's data; on failure page 1 and the message.
    bool checkContactData();

    /// "einlesen starten" on the contact page.
    void readContactData();

    /// "Internetseiten zum Anmelden im Projekt: " + name
    static QString pageListLabel(const QString &name);

Q_SIGNALS:
    /// A project is about to be created or opened: empty the engine list and page grids.
    void projectOpening();
    /// A project was opened (or created) and its contact data is shown.
    void projectLoaded(const QString &folder);
    /// The open project was closed (deleted, or a complete restore began).
    void projectClosed();
    /// The label above the page list on page 0.
    void pageListLabelChanged(const QString &text);

private:
    void prepareOpening();
    void log(const QString &message) const;
    void bindContactRead();
    void applyContactValues(const ContactPageValues &values);

    Workspace *m_workspace;
    DataPaths m_paths;
    ProjectStore &m_store;
    CurrentProject *m_project = nullptr;
    QPointer<TMainForm> m_form;
    ContactPage *m_contactPage = nullptr;
    TNewForm *m_newForm = nullptr;
    TOpenForm *m_openForm = nullptr;
    TImportForm *m_importForm = nullptr;
};

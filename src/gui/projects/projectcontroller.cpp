/*
 * Links the projects subsystem to the main window. The constructor forwards this controller's four
 * signals to the workspace. install must run before any command handler, because it creates the
 * contact page and the new, open and import dialogs, binds the ribbon commands and page-switch
 * hooks, and sets m_form. Opening goes through prepareOpening, which saves the old project and
 * announces projectOpening, and then LoadProject, which fills CurrentProject, the contact page and
 * the recent list and announces projectLoaded. The open project is saved on every page switch and
 * in the close sequence.
 */
#include "projectcontroller.h"

#include "contactpage.h"
#include "core/app/activitylog.h"
#include "core/app/programinfo.h"
#include "core/app/recentprojects.h"
#include "core/projects/contactdata.h"
#include "core/projects/contactreader.h"
#include "core/projects/currentproject.h"
#include "core/projects/indexnowkey.h"
#include "core/submission/recordset.h"
#include "core/workspace/workspace.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "importform.h"
#include "newform.h"
#include "openform.h"

#include <QAction>
#include <QComboBox>
#include <QLoggingCategory>
#include <QPushButton>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcProjectsGui, "quorbit.projects.gui")

ProjectController::ProjectController(Workspace *workspace, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_paths(workspace->paths())
    , m_store(workspace->projectStore())
    , m_project(workspace->currentProject())
{
    // Forwarding to the workspace lets other binders connect only to the workspace, without
    // knowing this controller.
    connect(this, &ProjectController::projectOpening, workspace, &Workspace::projectOpening);
    connect(this, &ProjectController::projectLoaded, workspace, &Workspace::projectLoaded);
    connect(this, &ProjectController::projectClosed, workspace, &Workspace::projectClosed);
    connect(this, &ProjectController::pageListLabelChanged, workspace, &Workspace::pageListLabelChanged);
}

ProjectController::~ProjectController() = default;

QString ProjectController::pageListLabel(const QString &name)
{
    return u"Internetseiten zum Anmelden im Projekt: "_s + name;
}

void ProjectController::install(TMainForm *form)
{
    m_form = form;
    // Reparenting to the window ties the controller's lifetime to it.
    setParent(form);

    m_contactPage = new ContactPage(m_project, m_store, form->activityLog());
    form->setPageContent(TMainForm::PageKontaktdaten, m_contactPage);
    m_newForm = new TNewForm(form);
    m_openForm = new TOpenForm(m_store, form);
    m_openForm->setGridLayouts(form->gridLayouts());
    m_importForm = new TImportForm(m_paths, form);
    // Before a complete restore the open project is closed without being saved, because
    // closeProject does not save, and the page list is brought to the front.
    m_importForm->setBeforeCompleteRestore([this] {
        closeProject();
        if (m_form && m_form->currentPage() != TMainForm::PageSeiten)
            m_form->switchToPage(TMainForm::PageSeiten);
    });

    // A command missing from the window is logged and skipped, and the other commands are still
    // bound. A command that is present is enabled and connected to its slot.
    auto bind = [&](CommandId id, void (ProjectController::*slot)()) {
        QAction *action = form->command(id);
        if (!action) {
            qCWarning(lcProjectsGui) << "main window has no command" << static_cast<int>(id);
            return;
        }
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, slot);
    };
    bind(CommandId::NewProject, &ProjectController::newProject);
    bind(CommandId::OpenProject, &ProjectController::openProject);
    bind(CommandId::SaveProject, &ProjectController::saveProjectCommand);
    bind(CommandId::DeleteProjects, &ProjectController::deleteProjects);
    bind(CommandId::ImportExport, &ProjectController::showImportExport);
    connect(form, &TMainForm::recentProjectActivated, this, &ProjectController::openRecent);
    bindContactRead();

    connect(m_project, &CurrentProject::nameChanged, this, [this](const QString &name) {
        // The window's project name is updated only while a project is open, but the page-list
        // label follows every name change.
        if (m_form && m_project->isOpen())
            m_form->setCurrentProjectName(name);
        Q_EMIT pageListLabelChanged(pageListLabel(name));
    });

    // The hook returns true whether or not the save worked, so a failed save never blocks the
    // switch. Its error has already been shown by SaveProject.
    form->addPageSwitchHook(TMainForm::SwitchStage::Leave, [this](int) {
        SaveProject();
        return true;
    });
    // Returning false from checkContactData cancels the switch.
    form->addPageSwitchHook(TMainForm::SwitchStage::Check, [this](int) { return checkContactData(); });
    form->addPageSwitchHook(TMainForm::SwitchStage::Load, [this](int page) {
        if (page == TMainForm::PageKontaktdaten)
            m_contactPage->fillImportChoices();
        return true;
    });
    form->addCloseSaveStep(CloseSequence::Stage::Project, [this] { SaveProject(); });
}

void ProjectController::log(const QString &message) const
{
    if (m_form && m_form->activityLog())
        m_form->activityLog()->writeLogEntry(message);
}

bool ProjectController::SaveProject()
{
    // With nothing open there is nothing to write, and that counts as success.
    if (!m_project->isOpen())
        return true;
    QString error;
    if (m_store.SaveProject(m_project->folder(), m_project->project(), &error))
        return true;
    MessageBox::critical(m_form, u"Fehler"_s, error);
    return false;
}

void ProjectController::closeProject()
{
    // Nothing is saved here, so callers that want the edits kept must call SaveProject first.
    m_project->close();
    if (m_form) {
        m_form->setCurrentProject(QString(), QString());
        m_form->setWorkPagesVisible(false);
    }
    Q_EMIT projectClosed();
}

void ProjectController::prepareOpening()
{
    // The outgoing project is written before projectOpening lets listeners empty the engine list
    // and page grids.
    SaveProject();
    Q_EMIT projectOpening();
    if (m_form)
        m_form->setWorkPagesVisible(true);
}

bool ProjectController::LoadProject(const QString &folder)
{
    // Emitted here too, so callers that skip prepareOpening still announce the change.
    Q_EMIT projectOpening();
    const std::optional<Project> project = m_store.LoadProject(folder);
    if (!project) {
        MessageBox::critical(m_form, u"Fehler"_s, u"Das gewählte Projekt wurde gelöscht oder ist defekt!"_s);
        // On failure the work pages are shown again and false is returned, with no project opened.
        if (m_form)
            m_form->setWorkPagesVisible(true);
        return false;
    }
    log(u" Project opened "_s + project->name);
    // The project is opened before projectLoaded is emitted, so listeners already find it current.
    m_project->open(folder, *project);
    m_contactPage->showProject();
    if (m_form)
        m_form->setCurrentProject(folder, project->name);
    Q_EMIT pageListLabelChanged(pageListLabel(project->name));
    Q_EMIT projectLoaded(folder);
    if (m_form) {
        m_form->recentProjects()->moveToTop(project->name);
        m_form->setWorkPagesVisible(true);
    }
    return true;
}

void ProjectController::newProject()
{
    if (m_newForm->exec() != QDialog::Accepted)
        return;
    const QString name = m_newForm->projectName();
    log(u" Project created "_s + name);
    prepareOpening();

    // The new project exists only in memory until SaveProject below writes it under the folder
    // name the store hands out.
    Project project;
    project.name = name;
    const QString folder = m_store.NewProjectFolderName();
    m_project->open(folder, project);
    m_contactPage->showProject();
    m_form->setCurrentProject(folder, name);
    Q_EMIT pageListLabelChanged(pageListLabel(name));
    m_form->switchToPage(TMainForm::PageSeiten);

    SaveProject();
    QString error;
    // A failure to create the record files is only logged, and the project is still loaded.
    if (!m_store.createEmptyRecordFiles(folder, &error))
        qCWarning(lcProjectsGui) << "record files of" << folder << error;
    // Loading back what was just saved runs the same path as opening an existing project.
    LoadProject(folder);
    m_form->recentProjects()->moveToTop(name);
    m_form->switchToPage(TMainForm::PageSeiten);
}

void ProjectController::openProject()
{
    // Checked before the dialog, so an empty list is never offered.
    if (!m_store.AnyProjectExists()) {
        MessageBox::critical(
            m_form, u"Fehler"_s, u"Kein Projekt vorhanden! Bitte erstellen Sie zuerst ein neues Projekt!"_s);
        return;
    }
    m_openForm->setMode(TOpenForm::Mode::Open);
    if (m_openForm->exec() != QDialog::Accepted)
        return;
    const QList<ProjectEntry> selected = m_openForm->selectedProjects();
    if (selected.isEmpty())
        return;
    prepareOpening();
    // In Open mode the list allows a single selection, so the first entry is the only one.
    LoadProject(selected.first().folder);
    m_form->switchToPage(TMainForm::PageSuchmaschinen);
}

void ProjectController::saveProjectCommand()
{
    // Without an open project nothing is written; saying "saved" would be untrue.
    if (!m_project->isOpen()) {
        MessageBox::critical(m_form, u"Fehler"_s, u"Bitte öffnen Sie zuerst ein Projekt!"_s);
        return;
    }
    if (!SaveProject())
        return;
    // The key is kept as typed (nothing the user entered is lost), but it is said plainly
    // that no IndexNow engine will receive it.
    const QString keyProblem = indexNowKeyProblem(m_project->contact().value(ContactField::IndexNowKey));
    // An empty problem text means the key passed the check, and the plain confirmation is shown.
    if (!keyProblem.isEmpty())
        MessageBox::warning(m_form, programTitle(), u"Projekt wurde gespeichert.\n\n"_s + keyProblem);
    else
        MessageBox::information(m_form, programTitle(), u"Projekt wurde gespeichert!"_s);
    if (!m_project->name().isEmpty())
        log(u" Project "_s + m_project->name() + u" saved"_s);
}

void ProjectController::deleteProjects()
{
    if (!m_store.AnyProjectExists()) {
        MessageBox::critical(m_form, u"Fehler"_s, u"Kein Projekt vorhanden! Bitte legen Sie zuerst ein Projekt an!"_s);
        return;
    }
    // What was typed into the open project since the last switch must not be lost when it
    // is not among the deleted ones.
    SaveProject();
    m_openForm->setMode(TOpenForm::Mode::Delete);
    if (m_openForm->exec() != QDialog::Accepted)
        return;
    QStringList deletedNames;
    const QList<ProjectEntry> selected = m_openForm->selectedProjects();
    // Each selected project is confirmed on its own, and answering No skips only that entry.
    for (const ProjectEntry &entry : selected) {
        const QString question
            = u"Wollen Sie das Projekt \""_s + entry.folder + u' ' + entry.name + u"\" wirklich löschen?"_s;
        if (MessageBox::question(m_form, programTitle(), question, QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
            continue;
        QString error;
        if (m_store.deleteProject(entry.folder, &error))
            deletedNames.append(entry.name.trimmed().toUpper());
        else
            MessageBox::critical(m_form, u"Löschen fehlgeschlagen"_s, u"Projekt kann nicht gelöscht werden!"_s);
        closeProject();
        log(u" Project deleted "_s + entry.name);
    }
    m_form->recentProjects()->remove(deletedNames);
    m_form->switchToPage(TMainForm::PageSeiten);
}

void ProjectController::showImportExport()
{
    m_importForm->exec();
}

void ProjectController::openRecent(const QString &name)
{
    prepareOpening();
    // The name is mapped to a folder without a check here, and a missing or broken project is
    // reported by LoadProject.
    LoadProject(m_store.folderForName(name));
    m_form->switchToPage(TMainForm::PageSuchmaschinen);
}

bool ProjectController::checkContactData()
{
    QString message;
    // On success the page switch goes ahead. On failure the user is moved to the contact page
    // before the message appears.
    if (CheckContactData(m_project->contact(), &message))
        return true;
    if (m_form)
        m_form->switchToPage(TMainForm::PageKontaktdaten);
    // A lone carriage return breaks no line in a Qt label.
    message.replace(u'\r', u'\n');
    MessageBox::critical(m_form, programTitle(), message);
    return false;
}

void ProjectController::bindContactRead()
{
    ContactPage *page = m_contactPage;
    // The read button is enabled at once if the crawler is already bound, and otherwise when
    // crawlerBound fires.
    auto offer = [page] { page->readFromPageButton()->setEnabled(true); };
    if (m_workspace->isCrawlerBound())
        offer();
    else
        connect(m_workspace, &Workspace::crawlerBound, page, offer);
    connect(page->readFromPageButton(), &QPushButton::clicked, this, &ProjectController::readContactData);
    connect(
        m_workspace->contactReader(), &ContactReader::contactValuesRead, this, &ProjectController::applyContactValues);
    m_form->addPageSwitchHook(TMainForm::SwitchStage::Load, [this, page](int target) {
        // The address choices are filled only when entering the contact page with a crawler bound,
        // using every record row's address sorted without regard to case.
        if (target != TMainForm::PageKontaktdaten || !m_workspace->isCrawlerBound())
            return true;
        QStringList addresses;
        for (const RecordSet::Row &row : m_workspace->records()->rows())
            addresses << row.address;
        addresses.sort(Qt::CaseInsensitive);
        page->setPageAddresses(addresses);
        return true;
    });
}

void ProjectController::readContactData()
{
    // Before the crawler is bound, or before install, the click does nothing.
    if (!m_contactPage || !m_workspace->isCrawlerBound())
        return;
    m_workspace->contactReader()->start(m_contactPage->chosenPageAddress());
}

void ProjectController::applyContactValues(const ContactPageValues &values)
{
    ContactPage *page = m_contactPage;
    if (!page)
        return;
    // Only the values that were read overwrite an editor, and fields missing from the result keep
    // the user's text.
    if (values.pageTitle)
        page->setEditorText(ContactField::PageTitle, *values.pageTitle);
    if (values.shortDescription)
        page->setEditorText(ContactField::ShortDescription, *values.shortDescription);
    if (values.longDescription)
        page->setEditorText(ContactField::LongDescription, *values.longDescription);
    if (values.keywords)
        page->setEditorText(ContactField::Keywords, *values.keywords);
}

#pragma once

#include "core/app/datapaths.h"
#include "core/projects/projectstore.h"

#include <QObject>

class ActivityLog;
class ConnectionCheck;
class CurrentProject;
class EngineCatalog;
class ContactReader;
class CrawlCoordinator;
class PageCollection;
class ProgramSettings;
class QNetworkAccessManager;
class RecentProjects;
class RecordSet;
class THttpScan;

/// What the windows share, built once at start-up and handed to every binder: the data
/// folders, the program settings, the activity log, the network access, the project store
/// and the open project, the engine catalog, the submission records and the window's two
/// crawlers with their coordinator and the features registered on it (the page collection,
/// the contact reader).
///
/// Binders never look each other up; they meet here. The project binder announces the
/// project's life through projectOpening(), projectLoaded() and projectClosed(); the others
/// follow those signals.
class Workspace final : public QObject
{
    Q_OBJECT

public:
    /// Creates the shared objects in the start-up order: network, settings, connection
    /// check, recent projects, then the activity log, read from "qv.log" and following the
    /// settings. The settings themselves are read by the main window.
    explicit Workspace(const DataPaths &paths, QObject *parent = nullptr);
    ~Workspace() override;

    const DataPaths &paths() const { return m_paths; }
    ProgramSettings *settings() const { return m_settings; }
    ActivityLog *activityLog() const { return m_log; }
    QNetworkAccessManager *networkManager() const { return m_network; }
    ConnectionCheck *connectionCheck() const { return m_connectionCheck; }
    RecentProjects *recentProjects() const { return m_recent; }

    ProjectStore &projectStore() { return m_store; }
    const ProjectStore &projectStore() const { return m_store; }
    CurrentProject *currentProject() const { return m_project; }
    EngineCatalog *catalog() const { return m_catalog; }
    RecordSet *records() const { return m_records; }

    /// The window's crawlers HttpScan1 and HttpScan2 and their coordinator.
    THttpScan *httpScan1() const { return m_scan1; }
    THttpScan *httpScan2() const { return m_scan2; }
    CrawlCoordinator *crawls() const { return m_crawls; }
    /// "Seite(n) hinzufügen": the site address, page limit and collected list.
    PageCollection *pageCollection() const { return m_pageCollection; }
    /// "einlesen starten" on the contact page.
    ContactReader *contactReader() const { return m_contactReader; }
    /// The crawlers follow the program settings and ask before going online: the features
    /// that start a crawl from a window may offer it now.
    bool isCrawlerBound() const { return m_crawlerBound; }
    void setCrawlerBound();

Q_SIGNALS:
    /// A project is about to be created or opened: empty the engine list and page grids.
    void projectOpening();
    /// A project was opened (or created); `folder` is its folder name below "Projects/".
    void projectLoaded(const QString &folder);
    /// The open project was closed (deleted, or a complete restore began).
    void projectClosed();
    /// The label above the page list on page 0.
    void pageListLabelChanged(const QString &text);
    /// The address window chose an address for the analysis page.
    void analysisAddressChosen(const QString &address);
    /// The address window asks for the onsite analysis of that address.
    void onsiteAnalysisRequested();
    /// setCrawlerBound() was called.
    void crawlerBound();

private:
    DataPaths m_paths;
    QNetworkAccessManager *m_network;
    ProgramSettings *m_settings;
    ConnectionCheck *m_connectionCheck;
    RecentProjects *m_recent;
    ActivityLog *m_log;
    ProjectStore m_store;
    CurrentProject *m_project;
    EngineCatalog *m_catalog;
    RecordSet *m_records;
    THttpScan *m_scan1;
    THttpScan *m_scan2;
    CrawlCoordinator *m_crawls;
    PageCollection *m_pageCollection;
    ContactReader *m_contactReader;
    bool m_crawlerBound = false;
};

#include "workspace.h"

#include "core/app/activitylog.h"
#include "core/app/connectioncheck.h"
#include "core/app/programsettings.h"
#include "core/app/recentprojects.h"
#include "core/collection/crawlcoordinator.h"
#include "core/collection/pagecollection.h"
#include "core/engines/enginecatalog.h"
#include "core/projects/contactreader.h"
#include "core/projects/currentproject.h"
#include "core/spider/httpscan.h"
#include "core/submission/recordset.h"

#include <QNetworkAccessManager>

using namespace Qt::StringLiterals;

Workspace::Workspace(const DataPaths &paths, QObject *parent)
    : QObject(parent)
    , m_paths(paths)
    , m_network(new QNetworkAccessManager(this))
    , m_settings(new ProgramSettings(m_paths.documentsFolder, this))
    , m_connectionCheck(new ConnectionCheck(m_network, m_settings, this))
    , m_recent(new RecentProjects(this))
    , m_log(new ActivityLog(m_paths.program(u"qv.log"_s), this))
    , m_store(m_paths.projectsFolder())
    , m_project(new CurrentProject(this))
    , m_catalog(new EngineCatalog(this))
    , m_records(new RecordSet(this))
    , m_scan1(new THttpScan(this))
    , m_scan2(new THttpScan(this))
    , m_crawls(new CrawlCoordinator(m_scan1, m_scan2, this))
    , m_pageCollection(new PageCollection(m_crawls, this))
    , m_contactReader(new ContactReader(m_crawls, this))
{
    setObjectName(u"Workspace"_s);
    // The log reads its file first and follows "LogFile" from the settings, so a true
    // value records " Logging activated" while the settings are read.
    m_log->load();
    m_log->followSettings(m_settings);

    m_scan1->setObjectName(u"HttpScan1"_s);
    m_scan2->setObjectName(u"HttpScan2"_s);
    CrawlCoordinator::configureMainCrawler(m_scan1, m_paths.tempFolder, false);
    CrawlCoordinator::configureMainCrawler(m_scan2, m_paths.tempFolder, true);
    m_crawls->setActivityLog(m_log);
    m_crawls->setTempFolder(m_paths.tempFolder);
    m_pageCollection->setProjectPages({
        [records = m_records] { return !records->projectFolder().isEmpty(); },
        [records = m_records](const QStringList &addresses) { records->AddPagesToRecords(addresses); },
    });

    // The site address the user last entered is the project's main address: it is saved
    // with the project and comes back when the project is opened again.
    connect(this, &Workspace::projectLoaded, this, [this] {
        m_pageCollection->setCurrentSiteAddress(m_project->address());
        if (!m_crawls->isBusy())
            m_pageCollection->setCollectedList({});
    });
    connect(m_pageCollection, &PageCollection::currentSiteAddressChanged, m_project, [this](const QString &address) {
        if (m_project->isOpen())
            m_project->setAddress(address);
    });
}

Workspace::~Workspace() = default;

void Workspace::setCrawlerBound()
{
    if (m_crawlerBound)
        return;
    m_crawlerBound = true;
    Q_EMIT crawlerBound();
}

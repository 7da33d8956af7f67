#include "core/app/activitylog.h"
#include "core/app/datapaths.h"
#include "core/app/programsettings.h"
#include "core/collection/crawlcoordinator.h"
#include "core/collection/pagecollection.h"
#include "core/engines/enginecatalog.h"
#include "core/projects/contactreader.h"
#include "core/projects/currentproject.h"
#include "core/spider/httpscan.h"
#include "core/submission/recordset.h"
#include "core/workspace/workspace.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestWorkspace final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sharedObjectsAreBuiltOnce()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        Workspace workspace(DataPaths::forRoot(root.path()));
        QVERIFY(workspace.settings() && workspace.activityLog() && workspace.networkManager());
        QVERIFY(workspace.connectionCheck() && workspace.recentProjects());
        QVERIFY(workspace.currentProject() && workspace.catalog() && workspace.records());
        QCOMPARE(workspace.httpScan1()->objectName(), u"HttpScan1"_s);
        QCOMPARE(workspace.httpScan2()->objectName(), u"HttpScan2"_s);
        QVERIFY(workspace.crawls() && workspace.pageCollection() && workspace.contactReader());
        QCOMPARE(workspace.crawls()->handler(CrawlPurpose::CollectPages), workspace.pageCollection());
        QCOMPARE(workspace.crawls()->handler(CrawlPurpose::ContactDataPage), workspace.contactReader());
        QVERIFY(!workspace.currentProject()->isOpen());
        QCOMPARE(workspace.paths().programFolder, DataPaths::forRoot(root.path()).programFolder);
    }

    // The crawler's site address follows the open project both ways, whoever opens it.
    void siteAddressFollowsTheProject()
    {
        QTemporaryDir root;
        Workspace workspace(DataPaths::forRoot(root.path()));
        Project project;
        project.name = u"Bäckerei Müller & Söhne"_s;
        project.address = u"http://www.bäckerei-müller.test"_s;
        workspace.currentProject()->open(u"Project_0001"_s, project);
        Q_EMIT workspace.projectLoaded(u"Project_0001"_s);
        QCOMPARE(workspace.pageCollection()->currentSiteAddress(), project.address);

        workspace.pageCollection()->setCurrentSiteAddress(u"http://www.straße.test"_s);
        QCOMPARE(workspace.currentProject()->address(), u"http://www.straße.test"_s);
    }

    void crawlerBoundIsToldOnce()
    {
        QTemporaryDir root;
        Workspace workspace(DataPaths::forRoot(root.path()));
        QSignalSpy bound(&workspace, &Workspace::crawlerBound);
        QVERIFY(!workspace.isCrawlerBound());
        workspace.setCrawlerBound();
        workspace.setCrawlerBound();
        QVERIFY(workspace.isCrawlerBound());
        QCOMPARE(bound.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestWorkspace)
#include "tst_workspace.moc"

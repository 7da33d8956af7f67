#include "gui/analysis/analysiscontroller.h"
#include "gui/analysis/analysispage.h"
#include "gui/analysis/auditbinder.h"
#include "core/app/activitylog.h"
#include "core/app/programsettings.h"
#include "gui/app/connectioncheckdialog.h"
#include "gui/app/shell.h"
#include "gui/generators/sitemapcontroller.h"
#include "core/submission/recordset.h"
#include "gui/analysis/offsitebinder.h"
#include "core/app/datapaths.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "core/app/programinfo.h"
#include "gui/app/proxypasswordstore.h"
#include "core/app/shippeddata.h"
#include "gui/app/splashform.h"
#include "gui/engines/enginescontroller.h"
#include "core/platform/terminationsignals.h"
#include "gui/projects/projectcontroller.h"
#include "core/projects/currentproject.h"
#include "gui/spider/spidercontroller.h"
#include "gui/submission/submissioncontroller.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Shipped data lies next to an installed program; a build run from its tree uses the
// source folder.
QString shippedDataFolder()
{
    const QString besideProgram = QCoreApplication::applicationDirPath() + u"/data"_s;
    if (QFileInfo(besideProgram).isDir())
        return besideProgram;
    return QStringLiteral(QUORBIT_SOURCE_DATA_DIR);
}

} // namespace

int main(int argc, char *argv[])
{
    // The embedded browsers share the OpenGL context with the window; this must be set
    // before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Quorbit"_s);
    QApplication::setOrganizationName(u"Quorbit"_s);
    QApplication::setApplicationDisplayName(programTitle());
    TerminationSignals terminationSignals;

    const DataPaths paths = DataPaths::fromEnvironment();
    QString error;
    if (!installShippedData(shippedDataFolder(), paths.programFolder, nullptr, &error)) {
        MessageBox::warning(
            nullptr, programTitle(), u"Die Programmdaten konnten nicht vollständig eingerichtet werden:\n"_s + error);
    }

    auto *splash = new TSplashForm(paths.programFolder);
    splash->showCentred();

    TMainForm mainForm(paths);
    auto *passwordStore = new ProxyPasswordStore(mainForm.settings(), u"Quorbit"_s, &mainForm);
    mainForm.setPasswordStore(passwordStore);
    passwordStore->load();

    // The subsystems bind themselves to the window; projects first, the others follow it.
    auto *projects = new ProjectController(paths, &mainForm);
    projects->install(&mainForm);
    auto *engines = new EnginesController(paths, &mainForm);
    engines->install(&mainForm);
    SubmissionController::install(&mainForm);
    auto *analysis = AnalysisController::install(&mainForm);
    new OffsiteBinder(analysis->page(), mainForm.networkManager(), mainForm.settings(), paths, &mainForm);
    // Page collection binds to the contact and analysis pages, so it comes after them.
    SpiderController *spider = SpiderController::install(&mainForm);

    ProgramSettings *settings = mainForm.settings();
    new AuditBinder(
        analysis->page(),
        spider->collector(),
        [settings, &mainForm, projects] {
            ReportNameFields fields;
            fields.format = settings->filenameFormat();
            fields.projectName = mainForm.currentProjectName();
            if (projects->currentProject()->isOpen())
                fields.companyName = projects->currentProject()->contact().value(ContactField::Company);
            return fields;
        },
        [settings] { return settings->defaultFolder(); },
        &mainForm);

    SitemapFormContext sitemap;
    sitemap.tempFolder = paths.tempFolder;
    sitemap.documentsFolder = paths.documentsFolder;
    sitemap.projectPages = [engines] {
        QStringList pages;
        for (const auto &row : engines->records()->rows())
            pages << row.address;
        return pages;
    };
    sitemap.connectionGate = [&mainForm] { return CheckInternetConnection(&mainForm, mainForm.connectionCheck()); };
    sitemap.log = [&mainForm](const QString &text) { mainForm.activityLog()->writeLogEntry(text); };
    sitemap.openAddress = [](const QString &address) { return OpenAddress(address); };
    sitemap.proxySource = spider->httpScan1();
    sitemap.creator = programTitle() + u' ' + productLabel();
    new SitemapController(mainForm.command(u"Sitemap Generator"_s), sitemap, paths.programFolder, &mainForm);

    splash->hide();
    delete splash;

    // Ending the session closes the window as "Programm beenden" does, so nothing is lost.
    terminationSignals.setHandler([&mainForm] { mainForm.close(); });

    // The window already holds its restored placement, maximised when none was saved.
    mainForm.show();
    return app.exec();
}

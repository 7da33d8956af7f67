#include "core/app/datapaths.h"
#include "core/app/programinfo.h"
#include "core/app/programsettings.h"
#include "core/app/shippeddata.h"
#include "core/platform/terminationsignals.h"
#include "core/projects/currentproject.h"
#include "core/semiauto/exchangefiles.h"
#include "core/workspace/workspace.h"
#include "gui/analysis/analysiscontroller.h"
#include "gui/analysis/analysispage.h"
#include "gui/analysis/auditbinder.h"
#include "gui/analysis/offsitebinder.h"
#include "gui/analysis/onsitebinder.h"
#include "gui/analysis/pageviewbinder.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/app/proxypasswordstore.h"
#include "gui/app/splashform.h"
#include "gui/app/translations.h"
#include "gui/engines/enginescontroller.h"
#include "gui/generators/generatorscontroller.h"
#include "gui/generators/sitemapcontroller.h"
#include "gui/projects/contactpage.h"
#include "gui/projects/projectcontroller.h"
#include "gui/ranking/rankingcontroller.h"
#include "gui/semiauto/semiautocontroller.h"
#include "gui/semiauto/webmastercontroller.h"
#include "gui/spider/spidercontroller.h"
#include "gui/submission/submissioncontroller.h"
#include "gui/tools/keywordtoolscontroller.h"
#include "gui/widgets/submissiongridpanel.h"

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
    installGermanQtTranslations(&app);
    TerminationSignals terminationSignals;

    const DataPaths paths = DataPaths::fromEnvironment();
    QString error;
    if (!installShippedData(shippedDataFolder(), paths.programFolder, nullptr, &error)) {
        MessageBox::warning(
            nullptr, programTitle(), u"Die Programmdaten konnten nicht vollständig eingerichtet werden:\n"_s + error);
    }

    // Exchange files of the form-filling browser hold the project password; a crash while the
    // browser was open leaves them behind, and no browser of this run has read them yet.
    ExchangeFiles(paths.tempFolder).removeAll();

    auto *splash = new TSplashForm(paths.programFolder);
    splash->showCentred();

    // Everything the windows share is built once, before the window, and outlives it.
    Workspace workspace(paths);
    TMainForm mainForm(&workspace);
    auto *passwordStore = new ProxyPasswordStore(mainForm.settings(), u"Quorbit"_s, &mainForm);
    mainForm.setPasswordStore(passwordStore);
    passwordStore->load();

    // The binders stand side by side over the workspace; none looks another up.
    auto *projects = new ProjectController(&workspace, &mainForm);
    projects->install(&mainForm);
    auto *engines = new EnginesController(&workspace, &mainForm);
    engines->install(&mainForm);
    auto *submission = SubmissionController::install(&workspace, &mainForm);
    // Page 3 shows the engine binder's record grid above its run controls.
    submission->page()->setRecordGrid(engines->submissionGrid());
    // The semi-automatic page starts on the page the contact page offers as chosen.
    auto *semiAuto = new SemiAutoController(
        &mainForm,
        workspace.currentProject(),
        workspace.records(),
        [contact = projects->contactPage()] { return contact->chosenPageIndex(); },
        &mainForm);
    semiAuto->install();
    auto *webmaster
        = new WebmasterController(&mainForm, workspace.currentProject(), workspace.records(), u"Quorbit"_s, &mainForm);
    webmaster->install();
    // Before the analysis page, which rests "Metatag-Generator starten" while it loads.
    new GeneratorsController(&mainForm, paths);
    auto *analysis = AnalysisController::install(&workspace, &mainForm);
    new OffsiteBinder(&workspace, analysis->page(), &mainForm);
    new OnsiteBinder(&workspace, analysis->page(), &mainForm);
    new PageViewBinder(&workspace, analysis->page(), &mainForm);
    SpiderController::install(&workspace, &mainForm);
    new RankingController(&mainForm, workspace.currentProject(), analysis->page(), &mainForm);
    new KeywordToolsController(&mainForm, &mainForm);

    ProgramSettings *settings = workspace.settings();
    CurrentProject *project = workspace.currentProject();
    new AuditBinder(
        analysis->page(),
        workspace.crawls(),
        [settings, &mainForm, project] {
            ReportNameFields fields;
            fields.format = settings->filenameFormat();
            fields.projectName = mainForm.currentProjectName();
            if (project->isOpen())
                fields.companyName = project->contact().value(ContactField::Company);
            return fields;
        },
        [settings] { return settings->defaultFolder(); },
        &mainForm);

    SitemapController::install(&workspace, &mainForm);

    splash->hide();
    delete splash;

    // Ending the session closes the window as "Programm beenden" does, so nothing is lost.
    terminationSignals.setHandler([&mainForm] { mainForm.close(); });

    // The window already holds its restored placement, maximised when none was saved.
    mainForm.show();
    return app.exec();
}

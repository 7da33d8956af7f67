/*
 * Sets up the sitemap window for the main program and binds it to the ribbon command. install
 * collects the workspace folders and builds closures for the project's pages, the connection
 * check, the activity log, opening an address and the project's IndexNow key. It then hands them
 * to the constructor, which adds the info and ping addresses read from sitemap.ini. The closures
 * capture workspace objects by pointer, so they read the state at the moment they are called, not
 * at install time. open asks the connection gate first, then creates the form once and shows it
 * modally on each call.
 */
#include "sitemapcontroller.h"

#include "core/app/activitylog.h"
#include "core/app/programinfo.h"
#include "core/engines/enginetemplate.h"
#include "core/projects/currentproject.h"
#include "core/submission/recordset.h"
#include "core/text/inifile.h"
#include "core/workspace/workspace.h"
#include "gui/app/commandid.h"
#include "gui/app/connectioncheckdialog.h"
#include "gui/app/mainform.h"
#include "gui/app/shell.h"

#include <QAction>

using namespace Qt::StringLiterals;

SitemapController::SitemapController(
    QAction *command, SitemapFormContext context, const QString &programFolder, QWidget *window)
    : QObject(window)
    , m_context(std::move(context))
    , m_window(window)
{
    // The file name is appended with no separator, so programFolder has to end in one.
    const IniFile config(programFolder + u"sitemap.ini"_s);
    m_context.infoAddress = config.readString(u"SETTINGS"_s, u"InfoAddress"_s).trimmed();
    m_context.pingAddress = config.readString(u"SETTINGS"_s, u"PingAddress"_s).trimmed();
    // A null command is accepted; the window can then still be reached through form().
    if (command) {
        command->setEnabled(true);
        connect(command, &QAction::triggered, this, &SitemapController::open);
    }
}

SitemapController *SitemapController::install(Workspace *workspace, TMainForm *form)
{
    const DataPaths &paths = workspace->paths();
    SitemapFormContext context;
    context.tempFolder = paths.tempFolder;
    context.documentsFolder = paths.documentsFolder;
    // Only the records pointer is captured, so the rows are read again on each call and follow the
    // project as it is then.
    context.projectPages = [records = workspace->records()] {
        QStringList pages;
        for (const auto &row : records->rows())
            pages << row.address;
        return pages;
    };
    context.connectionGate = [form] { return CheckInternetConnection(form, form->connectionCheck()); };
    context.log = [log = workspace->activityLog()](const QString &text) { log->writeLogEntry(text); };
    context.openAddress = [](const QString &address) { return OpenAddress(address); };
    context.proxySource = workspace->httpScan1();
    context.creator = programTitle() + u' ' + productLabel();
    context.network = workspace->networkManager();
    context.gridLayouts = form->gridLayouts();
    context.templateFolder = engineTemplateFolder(paths.programFolder);
    // The key is read at call time. When no project is open it is an empty string.
    context.indexNowKey = [project = workspace->currentProject()] {
        return project->isOpen() ? project->contact().value(ContactField::IndexNowKey) : QString();
    };
    // The controller's QObject parent is the main form, so it is deleted along with it.
    return new SitemapController(form->command(CommandId::SitemapGenerator), context, paths.programFolder, form);
}

TSitemapForm *SitemapController::form()
{
    // QPointer becomes null if the form is deleted, and a new form is then built from the same
    // context.
    if (!m_form)
        m_form = new TSitemapForm(m_context, m_window);
    return m_form;
}

void SitemapController::open()
{
    // With no gate set there is no check. A false answer leaves the window closed and not created.
    if (m_context.connectionGate && !m_context.connectionGate())
        return;
    TSitemapForm *sitemap = form();
    sitemap->prepareShow();
    sitemap->exec();
}

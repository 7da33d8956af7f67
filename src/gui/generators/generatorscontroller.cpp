#include "generatorscontroller.h"

#include "core/generators/robotstxt.h"
#include "core/submission/submissionrecords.h"
#include "gui/app/connectioncheckdialog.h"
#include "gui/app/mainform.h"
#include "metatagform.h"
#include "readymetatagsform.h"
#include "robotsgenerate.h"

#include <QAction>
#include <QSet>

using namespace Qt::StringLiterals;

GeneratorsController::GeneratorsController(TMainForm *form, const DataPaths &paths)
    : QObject(form)
    , m_form(form)
    , m_paths(paths)
    , m_ready(new TReadyMetaTagsForm(form))
    , m_metaTags(new TMetaTagForm(paths.programFolder, form->activityLog(), m_ready, form))
    , m_robots(new TRobotsgenerate(
          paths,
          form->activityLog(),
          readRobotsCrawlerPresets(paths.program(u"robotscrawlers.ini"_s)),
          [this] { return projectPageAddresses(); },
          form))
{
    setObjectName(u"GeneratorsController"_s);
    if (QAction *action = form->command(CommandId::MetaTagGenerator)) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, &GeneratorsController::openMetaTagGenerator);
    }
    if (QAction *action = form->command(CommandId::RobotsTxtGenerator)) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, &GeneratorsController::openRobotsGenerator);
    }
}

QStringList GeneratorsController::projectPageAddresses() const
{
    if (!m_form->hasOpenProject())
        return {};
    const QString folder = m_paths.projectsFolder() + m_form->currentProjectFolder() + u"/"_s;
    // "General.ser" lists every page; the engine files stand in when it is missing.
    QStringList files { folder + GeneralRecordFileName.toString() };
    bool exists = false;
    readRecordFile(files.first(), &exists);
    if (!exists) {
        files.clear();
        for (const QString &name : recordFilesOf(folder))
            files.append(folder + name);
    }
    QStringList addresses;
    QSet<QString> seen;
    for (const QString &file : std::as_const(files)) {
        for (const RecordLine &line : readRecordFile(file)) {
            if (!line.address.isEmpty() && !seen.contains(line.address)) {
                seen.insert(line.address);
                addresses.append(line.address);
            }
        }
    }
    return addresses;
}

void GeneratorsController::openMetaTagGenerator()
{
    m_metaTags->exec();
}

void GeneratorsController::openRobotsGenerator()
{
    if (!CheckInternetConnection(m_form, m_form->connectionCheck()))
        return;
    m_robots->exec();
}

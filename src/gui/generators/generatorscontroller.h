#pragma once

#include "core/app/datapaths.h"

#include <QObject>
#include <QStringList>

class TMainForm;
class TMetaTagForm;
class TReadyMetaTagsForm;
class TRobotsgenerate;

/// Binds the generators to the main window: "Metatag-Generator starten" opens the meta tag
/// generator, "robots.txt Generator" the robots.txt generator once the connection check
/// agrees. The windows are made here, once, and live as long as the main window.
class GeneratorsController final : public QObject
{
    Q_OBJECT

public:
    GeneratorsController(TMainForm *form, const DataPaths &paths);

    TMetaTagForm *metaTagForm() const { return m_metaTags; }
    TReadyMetaTagsForm *readyMetaTagsForm() const { return m_ready; }
    TRobotsgenerate *robotsForm() const { return m_robots; }

    /// The page addresses of the open project, from its record files; empty without one.
    QStringList projectPageAddresses() const;

public Q_SLOTS:
    void openMetaTagGenerator();
    void openRobotsGenerator();

private:
    TMainForm *m_form;
    DataPaths m_paths;
    TReadyMetaTagsForm *m_ready;
    TMetaTagForm *m_metaTags;
    TRobotsgenerate *m_robots;
};

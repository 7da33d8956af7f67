#pragma once

#include "core/app/datapaths.h"

#include <QObject>

class AnalysisPage;
class LookupClient;
class OffsiteAnalysis;
class PageComparison;
class ProgramSettings;
class QNetworkAccessManager;
class Workspace;

/// Binds the offsite analysis (kind 2) and the page comparison (kind 3) to the analysis
/// page: their Start actions, the progress bar, the PDF button and the report pane. The
/// lookups run asynchronously; while one runs, Start is off and the window stays usable.
/// The services come from "services.ini" in the data root, read at each start so an edited
/// file takes effect without a restart.
class OffsiteBinder final : public QObject
{
    Q_OBJECT

public:
    OffsiteBinder(AnalysisPage *page,
        QNetworkAccessManager *network,
        ProgramSettings *settings,
        const DataPaths &paths,
        QObject *parent = nullptr);
    /// The same on the workspace's network access, settings and data folders; the analysis
    /// page offers its Start handlers, progress bar and report pane to it.
    OffsiteBinder(Workspace *workspace, AnalysisPage *page, QObject *parent = nullptr);
    ~OffsiteBinder() override;

    bool isRunning() const;

Q_SIGNALS:
    /// A run ended and its report is shown (or could not be written).
    void runFinished(bool saved);

private:
    void startOffsite();
    void startComparison();
    QString address() const;
    void beginRun(int maximum);
    void endRun(bool saved, const QString &file, const QString &error);
    /// Stop: the run ends at once and writes no report.
    void stop();
    AnalysisPage *m_page;
    QNetworkAccessManager *m_network;
    ProgramSettings *m_settings;
    DataPaths m_paths;
    LookupClient *m_client = nullptr;
    OffsiteAnalysis *m_offsite = nullptr;
    PageComparison *m_comparison = nullptr;
};

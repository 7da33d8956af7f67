#pragma once

#include "core/app/datapaths.h"

#include <QObject>

class AnalysisPage;
class LookupClient;
class OnsiteAnalysis;
class QNetworkAccessManager;
class Workspace;

/// Binds the onsite analysis (kind 1) to the analysis page: its Start action, the
/// reachability question, the PDF button and the report pane. The page is fetched
/// asynchronously; while the run lasts the page is held (Start, navigation off).
class OnsiteBinder final : public QObject
{
    Q_OBJECT

public:
    OnsiteBinder(AnalysisPage *page, QNetworkAccessManager *network, const DataPaths &paths, QObject *parent = nullptr);
    /// On the workspace's network access and data folders.
    OnsiteBinder(Workspace *workspace, AnalysisPage *page, QObject *parent = nullptr);
    ~OnsiteBinder() override;

    bool isRunning() const;

Q_SIGNALS:
    /// A run ended: its report is shown, or its error was told, or it was stopped.
    void runFinished(bool saved);

private:
    void start();
    void run(const QString &address);
    void endRun(bool saved, const QString &error);
    /// Stop: the run ends at once and writes no report.
    void stop();

    AnalysisPage *m_page;
    DataPaths m_paths;
    LookupClient *m_client = nullptr;
    OnsiteAnalysis *m_analysis = nullptr;
    bool m_checking = false;
};

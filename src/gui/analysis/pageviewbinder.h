#pragma once

#include "core/app/datapaths.h"

#include <QObject>

class AnalysisPage;
class LoadTimeAnalysis;
class PageViewAnalysis;
class QNetworkAccessManager;
class Workspace;

/// Binds the load-time analysis (kind 9), the spider view (kind 10) and the text-to-code
/// ratio (kind 12) to the analysis
/// page: their Start actions, the PDF button and the report pane. The page is held while a
/// view is fetched.
class PageViewBinder final : public QObject
{
    Q_OBJECT

public:
    PageViewBinder(
        AnalysisPage *page, QNetworkAccessManager *network, const DataPaths &paths, QObject *parent = nullptr);
    /// On the workspace's network access and data folders.
    PageViewBinder(Workspace *workspace, AnalysisPage *page, QObject *parent = nullptr);
    ~PageViewBinder() override;

    bool isRunning() const;

Q_SIGNALS:
    void runFinished(bool saved);

private:
    void start(int kind);
    void endRun(bool saved, const QString &error);
    /// Stop: the run ends at once and writes no report.
    void stop();

    AnalysisPage *m_page;
    PageViewAnalysis *m_analysis = nullptr;
    LoadTimeAnalysis *m_loadTime = nullptr;
};

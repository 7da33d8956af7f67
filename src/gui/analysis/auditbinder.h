#pragma once

#include "core/analysis/reportframe.h"
#include "core/collection/crawlpurpose.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AnalysisPage;
class CrawlCoordinator;
class SiteAudit;

/// Binds the five site audits to the analysis page: Start of "Metatag Analyse",
/// "Wettbewerber Analyse", "Broken Links", "ausgehende Links" and "Fehlende Tags ermitteln"
/// registers a new audit as the handler of its crawl purpose, attaches it to its crawler and
/// starts the crawl through the coordinator; the memo
/// follows the audit, and at the end its messages, the save question and the save dialog
/// are shown.
class AuditBinder final : public QObject
{
    Q_OBJECT

public:
    /// Picks the result file (folder, suggested name); "" when cancelled. For tests.
    using SaveFileChooser = std::function<QString(const QString &folder, const QString &name)>;
    /// The file-name fields of the moment (format, project, company); the address is set here.
    using NameFields = std::function<ReportNameFields()>;

    AuditBinder(AnalysisPage *page,
        CrawlCoordinator *coordinator,
        NameFields nameFields,
        std::function<QString()> reportFolder,
        QObject *parent = nullptr);
    ~AuditBinder() override;

    void setSaveFileChooser(SaveFileChooser chooser) { m_chooser = std::move(chooser); }
    /// The audit of the running (or last) analysis; null before the first.
    SiteAudit *audit() const { return m_audit.get(); }

private:
    void start(CrawlPurpose purpose, std::unique_ptr<SiteAudit> (*make)());
    void finish();
    QString chooseFile(const QString &folder, const QString &name);

    QPointer<AnalysisPage> m_page;
    QPointer<CrawlCoordinator> m_coordinator;
    NameFields m_nameFields;
    std::function<QString()> m_reportFolder;
    SaveFileChooser m_chooser;
    std::unique_ptr<SiteAudit> m_audit;
};

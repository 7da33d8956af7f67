#include "auditbinder.h"

#include "core/app/programinfo.h"
#include "core/audits/brokenlinksaudit.h"
#include "core/audits/competitorkeywordsaudit.h"
#include "core/audits/metatagaudit.h"
#include "core/audits/missingtagsaudit.h"
#include "core/audits/outgoinglinksaudit.h"
#include "core/collection/crawlcoordinator.h"
#include "gui/analysis/analysispage.h"
#include "gui/app/messagebox.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

// The analysis kinds of the page, the crawl purposes they run as and the audit that serves
// each run. A new audit is one more row.
struct AuditKind
{
    int kind;
    CrawlPurpose purpose;
    std::unique_ptr<SiteAudit> (*make)();
};

template <typename Audit> std::unique_ptr<SiteAudit> makeAudit()
{
    return std::make_unique<Audit>();
}

constexpr AuditKind auditKinds[] = {
    { 4, CrawlPurpose::MetaTagAnalysis, &makeAudit<MetaTagAudit> },
    { 5, CrawlPurpose::CompetitorKeywords, &makeAudit<CompetitorKeywordsAudit> },
    { 6, CrawlPurpose::BrokenLinks, &makeAudit<BrokenLinksAudit> },
    { 8, CrawlPurpose::OutgoingLinks, &makeAudit<OutgoingLinksAudit> },
    { 11, CrawlPurpose::MissingTags, &makeAudit<MissingTagsAudit> },
};

} // namespace

AuditBinder::AuditBinder(AnalysisPage *page,
    CrawlCoordinator *coordinator,
    NameFields nameFields,
    std::function<QString()> reportFolder,
    QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_coordinator(coordinator)
    , m_nameFields(std::move(nameFields))
    , m_reportFolder(std::move(reportFolder))
{
    for (const AuditKind &entry : auditKinds)
        page->setStartHandler(entry.kind, [this, &entry] { start(entry.purpose, entry.make); });
}

AuditBinder::~AuditBinder() = default;

void AuditBinder::start(CrawlPurpose purpose, std::unique_ptr<SiteAudit> (*make)())
{
    if (!m_page || !m_coordinator)
        return;
    const QString address = m_page->addressEdit()->text().trimmed();
    if (!CrawlCoordinator::isValidSiteAddress(address)) {
        MessageBox::warning(m_page, programTitle(), CrawlCoordinator::invalidAddressMessage());
        return;
    }
    if (m_coordinator->isBusy())
        return;
    m_audit = make();
    // The audit serves this run: it tells the coordinator which crawler and statistics it
    // wants, and hears its crawler itself.
    m_coordinator->registerHandler(purpose, m_audit.get());
    THttpScan *scan = m_coordinator->scanFor(purpose);
    if (!scan)
        return;
    QPlainTextEdit *memo = m_page->memo();
    connect(m_audit.get(), &SiteAudit::memoLineAdded, memo, &QPlainTextEdit::appendPlainText);
    connect(m_audit.get(), &SiteAudit::memoReplaced, memo, [memo](const QStringList &lines) {
        memo->setPlainText(lines.join(u'\n'));
    });
    connect(m_audit.get(), &CrawlListener::finished, this, &AuditBinder::finish);
    m_page->showMemo();
    if (auto *broken = qobject_cast<BrokenLinksAudit *>(m_audit.get()))
        broken->setCheckFiles(m_page->checkFilesBox()->isChecked());
    m_audit->begin(scan, address);
    if (!m_coordinator->startCrawl(purpose, address))
        m_audit->detach();
}

QString AuditBinder::chooseFile(const QString &folder, const QString &name)
{
    if (m_chooser)
        return m_chooser(folder, name);
    return QFileDialog::getSaveFileName(m_page, u"Ergebnis speichern"_s, folder + name, u"Textdatei (*.txt)"_s);
}

void AuditBinder::finish()
{
    SiteAudit *audit = m_audit.get();
    if (!audit || !m_page)
        return;
    const AuditEndReport &report = audit->endReport();
    for (const AuditMessage &message : report.messages) {
        if (message.icon == AuditMessage::Icon::Error)
            MessageBox::critical(m_page, programTitle(), message.text);
        else
            MessageBox::information(m_page, programTitle(), message.text);
    }
    if (report.saveReportType.isEmpty())
        return;
    if (MessageBox::question(m_page, programTitle(), SiteAudit::saveQuestion()) != QMessageBox::Yes)
        return;
    ReportNameFields fields = m_nameFields ? m_nameFields() : ReportNameFields();
    fields.address = audit->analysisAddress();
    if (fields.format.isEmpty())
        fields.format = defaultReportFileNameFormat();
    QString folder = m_reportFolder ? m_reportFolder() : QString();
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    const QString path = chooseFile(folder, MakeReportFileName(report.saveReportType, fields) + u".txt"_s);
    if (path.isEmpty())
        return;
    QString error;
    if (!audit->save(path, &error)) {
        MessageBox::critical(m_page, u"Fehler"_s, u"Das Ergebnis konnte nicht gespeichert werden:\n"_s + error);
        return;
    }
    auto *keywords = qobject_cast<CompetitorKeywordsAudit *>(audit);
    if (!keywords)
        return;
    if (MessageBox::question(m_page, programTitle(), CompetitorKeywordsAudit::duplicatesQuestion()) != QMessageBox::Yes)
        return;
    if (!keywords->removeDuplicateKeywords(path, &error))
        MessageBox::critical(m_page, u"Fehler"_s, error);
}

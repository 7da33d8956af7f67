#include "auditbinder.h"

#include "gui/analysis/analysispage.h"
#include "gui/app/messagebox.h"
#include "core/app/programinfo.h"
#include "core/audits/brokenlinksaudit.h"
#include "core/audits/competitorkeywordsaudit.h"
#include "core/audits/metatagaudit.h"
#include "core/audits/missingtagsaudit.h"
#include "core/audits/outgoinglinksaudit.h"
#include "core/collection/pagecollector.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

// The analysis kinds of the page and the crawl purposes they run as.
struct AuditKind
{
    int kind;
    int purpose;
};
constexpr AuditKind auditKinds[] = {
    { 4, PageCollector::MetaTagAnalysis },
    { 5, PageCollector::CompetitorKeywords },
    { 6, PageCollector::BrokenLinks },
    { 8, PageCollector::OutgoingLinks },
    { 11, PageCollector::MissingTags },
};

std::unique_ptr<SiteAudit> makeAudit(int purpose)
{
    switch (purpose) {
    case PageCollector::MetaTagAnalysis:
        return std::make_unique<MetaTagAudit>();
    case PageCollector::CompetitorKeywords:
        return std::make_unique<CompetitorKeywordsAudit>();
    case PageCollector::BrokenLinks:
        return std::make_unique<BrokenLinksAudit>();
    case PageCollector::OutgoingLinks:
        return std::make_unique<OutgoingLinksAudit>();
    default:
        return std::make_unique<MissingTagsAudit>();
    }
}

} // namespace

AuditBinder::AuditBinder(AnalysisPage *page,
    PageCollector *collector,
    NameFields nameFields,
    std::function<QString()> reportFolder,
    QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_collector(collector)
    , m_nameFields(std::move(nameFields))
    , m_reportFolder(std::move(reportFolder))
{
    for (const AuditKind &entry : auditKinds) {
        const int purpose = entry.purpose;
        page->setStartHandler(entry.kind, [this, purpose] { start(purpose); });
    }
}

AuditBinder::~AuditBinder() = default;

void AuditBinder::start(int purpose)
{
    if (!m_page || !m_collector)
        return;
    const QString address = m_page->addressEdit()->text().trimmed();
    if (!PageCollector::isValidSiteAddress(address)) {
        MessageBox::warning(m_page, programTitle(), PageCollector::invalidAddressMessage());
        return;
    }
    if (m_collector->isBusy())
        return;
    THttpScan *scan = purpose == PageCollector::OutgoingLinks ? m_collector->scan2() : m_collector->scan1();
    if (!scan)
        return;
    m_audit = makeAudit(purpose);
    QPlainTextEdit *memo = m_page->memo();
    connect(m_audit.get(), &SiteAudit::memoLineAdded, memo, &QPlainTextEdit::appendPlainText);
    connect(m_audit.get(), &SiteAudit::memoReplaced, memo, [memo](const QStringList &lines) {
        memo->setPlainText(lines.join(u'\n'));
    });
    connect(m_audit.get(), &CrawlListener::finished, this, &AuditBinder::finish);
    m_page->showMemo();
    m_audit->begin(scan, address);
    if (!m_collector->startCrawl(purpose, address))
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

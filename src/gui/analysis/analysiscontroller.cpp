#include "analysiscontroller.h"

#include "analysispage.h"
#include "core/app/activitylog.h"
#include "core/app/programinfo.h"
#include "core/collection/crawlcoordinator.h"
#include "core/projects/currentproject.h"
#include "core/workspace/workspace.h"
#include "gui/app/connectioncheckdialog.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/widgets/webbrowser.h"

#include <QAction>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {
// The onsite analysis of the analysis page.
constexpr int OnsiteAnalysisKind = 1;
} // namespace

AnalysisController *AnalysisController::install(Workspace *workspace, TMainForm *form)
{
    return new AnalysisController(workspace, form);
}

AnalysisController::AnalysisController(Workspace *workspace, TMainForm *form)
    : QObject(form)
    , m_workspace(workspace)
    , m_form(form)
{
    m_page = new AnalysisPage(form->paths(), form->settings());
    m_page->setProjectInfo([this] { return projectAddress(); },
        [form] { return form->currentProjectName(); },
        [this] { return projectCompany(); });
    form->setPageContent(TMainForm::PageAnalyse, m_page);

    form->addPageSwitchHook(TMainForm::SwitchStage::Load, [this](int page) {
        if (page == TMainForm::PageAnalyse)
            m_page->enterPage();
        return true;
    });

    m_page->setConnectionCheck([form] { return CheckInternetConnection(form, form->connectionCheck()); });
    m_page->setLogWriter([form](const QString &message) {
        if (ActivityLog *log = form->activityLog())
            log->writeLogEntry(message);
    });

    connect(m_page, &AnalysisPage::runStatus, form, &TMainForm::setStatusText);

    bindReportCommands();
    bindMenuEntries();
    bindTools();
    if (m_workspace->isCrawlerBound())
        bindCrawler();
    else
        connect(m_workspace, &Workspace::crawlerBound, this, &AnalysisController::bindCrawler);
}

void AnalysisController::bindCrawler()
{
    if (m_spiderMemo)
        return;
    CrawlCoordinator *crawls = m_workspace->crawls();
    // The statistics of the pages tab, repeated below the navigation (`SpiderMemo2`).
    m_spiderMemo = new QPlainTextEdit(m_page);
    m_spiderMemo->setObjectName(u"SpiderMemo2"_s);
    m_spiderMemo->setReadOnly(true);
    m_spiderMemo->setMaximumHeight(130);
    // The statistics align their labels with blanks, which only lines up in a fixed-width font.
    m_spiderMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_spiderMemo->hide();
    m_page->setCrawlStatisticsView(m_spiderMemo);
    connect(crawls, &CrawlCoordinator::statisticsChanged, m_spiderMemo, &QPlainTextEdit::setPlainText);
    connect(crawls, &CrawlCoordinator::statisticsDisplayRequested, m_spiderMemo, &QWidget::show);
    // Nothing runs yet: "Stop" comes on with the first crawl.
    m_page->stopButton()->setEnabled(false);
    connect(crawls, &CrawlCoordinator::crawlControlsChanged, m_page, &AnalysisPage::setCrawlRunning);
    connect(m_page, &AnalysisPage::stopRequested, crawls, &CrawlCoordinator::stopAll);
    connect(m_workspace, &Workspace::analysisAddressChosen, m_page->addressEdit(), &QLineEdit::setText);
    connect(m_workspace, &Workspace::onsiteAnalysisRequested, this, [this] {
        if (m_form->currentPage() != TMainForm::PageAnalyse && !m_form->switchToPage(TMainForm::PageAnalyse))
            return;
        m_page->Labelclick(OnsiteAnalysisKind);
        m_page->start();
    });
}

QString AnalysisController::projectAddress() const
{
    const CurrentProject *project = m_workspace->currentProject();
    return project->isOpen() ? project->address() : QString();
}

QString AnalysisController::projectCompany() const
{
    const CurrentProject *project = m_workspace->currentProject();
    return project->isOpen() ? project->contact().value(ContactField::Company) : QString();
}

QAction *AnalysisController::enable(CommandId id)
{
    QAction *action = m_form->command(id);
    if (action)
        action->setEnabled(true);
    return action;
}

void AnalysisController::bindReportCommands()
{
    AnalysisPage *page = m_page;
    QAction *result = enable(CommandId::AnalysisResult);
    QAction *back = enable(CommandId::PreviousView);
    QAction *pdf = enable(CommandId::ExportReportPdf);
    QAction *tips = m_form->addCommand(
        CommandId::ImprovementTips, TMainForm::PageAnalyse, u"Bericht"_s, u"Verbesserungs-Tipps"_s);

    // Both follow whether the pane can go back.
    for (QAction *action : { result, back }) {
        if (!action)
            continue;
        action->setEnabled(page->browser()->canGoBack());
        connect(page, &AnalysisPage::backEnabledChanged, action, &QAction::setEnabled);
    }
    if (result)
        connect(result, &QAction::triggered, page, &AnalysisPage::ShowAnalysisResult);
    if (back)
        connect(back, &QAction::triggered, page, &AnalysisPage::goBack);
    if (pdf) {
        pdf->setEnabled(page->isPdfEnabled());
        connect(pdf, &QAction::triggered, page, &AnalysisPage::exportPdf);
        connect(page, &AnalysisPage::pdfEnabledChanged, pdf, &QAction::setEnabled);
    }
    if (tips) {
        tips->setEnabled(true);
        connect(tips, &QAction::triggered, page, &AnalysisPage::showImprovementTips);
    }

    // The generator button rests while the pane loads a document.
    connect(page, &AnalysisPage::loadingChanged, this, [this](bool loading) {
        QAction *generator = m_form->command(CommandId::MetaTagGenerator);
        if (!generator || loading == m_loading)
            return;
        m_loading = loading;
        if (loading) {
            m_generatorWasEnabled = generator->isEnabled();
            generator->setEnabled(false);
        } else {
            generator->setEnabled(m_generatorWasEnabled);
        }
    });
}

void AnalysisController::bindMenuEntries()
{
    const struct
    {
        CommandId command;
        int kind;
    } entries[] = {
        { CommandId::OnsiteAnalysis, 1 },
        { CommandId::OffsiteAnalysis, 2 },
        { CommandId::PageComparison, 3 },
        { CommandId::MetaTagAnalysis, 4 },
        { CommandId::CompetitorAnalysis, 5 },
        { CommandId::BrokenLinks, 6 },
        { CommandId::RankingAnalysis, 7 },
        { CommandId::OutgoingLinks, 8 },
        { CommandId::LoadTimeAnalysis, 9 },
        { CommandId::SpiderPreview, 10 },
        { CommandId::MissingTags, 11 },
        { CommandId::TextToCodeRatio, 12 },
    };
    for (const auto &entry : entries) {
        QAction *action = enable(entry.command);
        if (!action)
            continue;
        // A running analysis or crawl keeps its kind; the entries wait for it to end.
        connect(
            m_page, &AnalysisPage::runActiveChanged, action, [action](bool active) { action->setEnabled(!active); });
        const int kind = entry.kind;
        connect(action, &QAction::triggered, this, [this, kind] {
            if (kind == 1 && m_page->addressEdit()->text().trimmed().isEmpty())
                m_page->addressEdit()->setText(projectAddress());
            if (m_form->currentPage() != TMainForm::PageAnalyse && !m_form->switchToPage(TMainForm::PageAnalyse))
                return;
            m_page->Labelclick(kind);
            m_page->activateAnalysisGroup();
        });
    }
}

void AnalysisController::bindTools()
{
    const struct
    {
        const char16_t *link;
        CommandId command;
    } tools[] = {
        { u"Suchbegriffsvorschläge", CommandId::KeywordSuggestion },
        { u"Metatag Generator", CommandId::MetaTagGenerator },
        { u"Sitemap Generator", CommandId::SitemapGenerator },
        { u"robots.txt Generator", CommandId::RobotsTxtGenerator },
    };
    for (const auto &tool : tools) {
        const QString link = QString::fromUtf16(tool.link);
        const CommandId command = tool.command;
        m_page->setToolHandler(link, [this, link, command] {
            QAction *action = m_form->command(command);
            if (action && action->isEnabled()) {
                action->trigger();
                return;
            }
            MessageBox::information(m_page,
                programTitle(),
                u"Das Werkzeug \""_s + link + u"\" ist in dieser Programmversion noch nicht enthalten."_s);
        });
    }
}

#include "gui/analysis/pageviewbinder.h"

#include "core/analysis/loadtime.h"
#include "core/analysis/pageviews.h"
#include "core/workspace/workspace.h"
#include "gui/analysis/analysispage.h"
#include "gui/app/messagebox.h"

#include <QApplication>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {
constexpr int kLoadTimeKind = 9;
constexpr int kSpiderKind = 10;
constexpr int kRatioKind = 12;
const QString kHolder = u"pageview"_s;
} // namespace

PageViewBinder::PageViewBinder(
    AnalysisPage *page, QNetworkAccessManager *network, const DataPaths &paths, QObject *parent)
    : QObject(parent)
    , m_page(page)
{
    m_analysis = new PageViewAnalysis(network, paths.programFolder, paths.tempFolder, this);
    m_loadTime = new LoadTimeAnalysis(network, paths.programFolder, paths.tempFolder, this);
    connect(m_analysis, &PageViewAnalysis::finished, this, &PageViewBinder::endRun);
    connect(m_loadTime, &LoadTimeAnalysis::finished, this, &PageViewBinder::endRun);
    m_page->setStartHandler(kLoadTimeKind, [this] { start(kLoadTimeKind); });
    m_page->setStartHandler(kSpiderKind, [this] { start(kSpiderKind); });
    m_page->setStartHandler(kRatioKind, [this] { start(kRatioKind); });
    connect(m_page, &AnalysisPage::stopRequested, this, &PageViewBinder::stop);
}

PageViewBinder::PageViewBinder(Workspace *workspace, AnalysisPage *page, QObject *parent)
    : PageViewBinder(page, workspace->networkManager(), workspace->paths(), parent)
{ }

PageViewBinder::~PageViewBinder()
{
    if (isRunning())
        QApplication::restoreOverrideCursor();
    m_analysis->cancel();
    m_loadTime->cancel();
}

bool PageViewBinder::isRunning() const
{
    return m_analysis->isRunning() || m_loadTime->isRunning();
}

void PageViewBinder::start(int kind)
{
    if (isRunning())
        return;
    const QString address = m_page->addressEdit()->text().trimmed();
    if (AnalysisPage::isBlankAddress(address)) {
        MessageBox::warning(m_page, u"Problem"_s, u"Bitte geben Sie die URL der zu analysierenden Webseite ein!"_s);
        return;
    }
    m_page->setPdfEnabled(false);
    m_page->setRunActive(kHolder, true);
    m_page->showBrowser();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (kind == kLoadTimeKind) {
        m_loadTime->start(address);
        return;
    }
    m_analysis->start(
        kind == kSpiderKind ? PageViewAnalysis::View::Spider : PageViewAnalysis::View::TextCodeRatio, address);
}

void PageViewBinder::stop()
{
    if (!isRunning())
        return;
    m_analysis->cancel();
    m_loadTime->cancel();
    QApplication::restoreOverrideCursor();
    m_page->setRunActive(kHolder, false);
    m_page->resetProgress();
    m_page->showRunStatus(u"Die Analyse wurde abgebrochen; es wurde kein Bericht geschrieben."_s);
    Q_EMIT runFinished(false);
}

void PageViewBinder::endRun(bool saved, const QString &error)
{
    QApplication::restoreOverrideCursor();
    m_page->setRunActive(kHolder, false);
    if (saved) {
        m_page->showFinishedReport();
    } else {
        m_page->resetProgress();
        MessageBox::warning(m_page, u"Problem"_s, error);
    }
    Q_EMIT runFinished(saved);
}

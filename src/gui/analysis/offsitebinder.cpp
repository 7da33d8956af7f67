#include "gui/analysis/offsitebinder.h"

#include "core/analysis/lookupclient.h"
#include "core/analysis/offsitereport.h"
#include "core/analysis/pagecomparison.h"
#include "core/app/programinfo.h"
#include "core/app/programsettings.h"
#include "core/spider/punycode.h"
#include "core/workspace/workspace.h"
#include "gui/analysis/analysispage.h"
#include "gui/app/messagebox.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
constexpr int kOffsiteKind = 2;
constexpr int kComparisonKind = 3;
const QString BlankAddress = u"http://www."_s;
} // namespace

OffsiteBinder::OffsiteBinder(AnalysisPage *page,
    QNetworkAccessManager *network,
    ProgramSettings *settings,
    const DataPaths &paths,
    QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_network(network)
    , m_settings(settings)
    , m_paths(paths)
{
    m_client = new LookupClient(m_network, LookupServices(), this);
    m_offsite = new OffsiteAnalysis(m_client, m_paths.programFolder, m_paths.tempFolder, this);
    m_comparison = new PageComparison(m_client, m_paths.programFolder, m_paths.tempFolder, this);

    const auto progress = [this](int position, int maximum) {
        m_page->progressBar()->setMaximum(maximum);
        m_page->progressBar()->setValue(position);
    };
    connect(m_offsite, &OffsiteAnalysis::progressChanged, this, progress);
    connect(m_comparison, &PageComparison::progressChanged, this, progress);
    connect(m_offsite, &OffsiteAnalysis::finished, this, &OffsiteBinder::endRun);
    connect(m_comparison, &PageComparison::finished, this, &OffsiteBinder::endRun);

    m_page->setStartHandler(kOffsiteKind, [this] { startOffsite(); });
    m_page->setStartHandler(kComparisonKind, [this] { startComparison(); });
    connect(m_page, &AnalysisPage::stopRequested, this, &OffsiteBinder::stop);
}

OffsiteBinder::OffsiteBinder(Workspace *workspace, AnalysisPage *page, QObject *parent)
    : OffsiteBinder(page, workspace->networkManager(), workspace->settings(), workspace->paths(), parent)
{ }

OffsiteBinder::~OffsiteBinder()
{
    if (isRunning())
        QApplication::restoreOverrideCursor();
    m_offsite->cancel();
    m_comparison->cancel();
}

bool OffsiteBinder::isRunning() const
{
    return m_offsite->isRunning() || m_comparison->isRunning();
}

QString OffsiteBinder::address() const
{
    // The page's common start steps have put the address to analyse into the field.
    return m_page->addressEdit()->text().trimmed();
}

void OffsiteBinder::beginRun(int maximum)
{
    m_client->setServices(LookupServices::load(m_paths.program(LookupServices::fileName())));
    m_page->setPdfEnabled(false);
    m_page->setRunActive(u"offsite"_s, true);
    m_page->progressBar()->setEnabled(true);
    m_page->progressBar()->setRange(0, maximum);
    m_page->progressBar()->setValue(0);
    m_page->showBrowser();
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

void OffsiteBinder::endRun(bool saved, const QString &file, const QString &error)
{
    QApplication::restoreOverrideCursor();
    m_page->setRunActive(u"offsite"_s, false);
    if (saved) {
        m_page->showFinishedReport();
    } else {
        m_page->resetProgress();
        MessageBox::warning(m_page,
            programTitle(),
            u"Der Analysebericht konnte nicht gespeichert werden:\n"_s + file + u"\n"_s + error);
    }
    Q_EMIT runFinished(saved);
}

void OffsiteBinder::stop()
{
    if (!isRunning())
        return;
    m_offsite->cancel();
    m_comparison->cancel();
    QApplication::restoreOverrideCursor();
    m_page->resetProgress();
    m_page->setRunActive(u"offsite"_s, false);
    m_page->showRunStatus(u"Die Analyse wurde abgebrochen; es wurde kein Bericht geschrieben."_s);
    Q_EMIT runFinished(false);
}

void OffsiteBinder::startOffsite()
{
    if (isRunning())
        return;
    if (AnalysisPage::isBlankAddress(address())) {
        MessageBox::warning(m_page, u"Problem"_s, u"Bitte geben Sie die URL der zu analysierenden Webseite ein!"_s);
        return;
    }
    beginRun(OffsiteProgressMaximum);
    m_offsite->start(address(), m_settings ? m_settings->completeCheck() : true);
}

void OffsiteBinder::startComparison()
{
    if (isRunning())
        return;
    const QString compare = m_page->compareEdit()->text().trimmed();
    if (compare == BlankAddress || compare.isEmpty()) {
        MessageBox::warning(m_page, u"Problem"_s, u"Bitte geben Sie eine URL für die zu vergleichende Webseite ein!"_s);
        return;
    }
    if (AnalysisPage::isBlankAddress(address())) {
        MessageBox::warning(m_page, u"Problem"_s, u"Bitte geben Sie die URL der zu analysierenden Webseite ein!"_s);
        return;
    }
    QString other = compare;
    for (const QChar c : u"ÜÖÄüöäß"_s) {
        if (other.contains(c)) {
            other = QString::fromLatin1(AddressToAscii(other));
            break;
        }
    }
    beginRun(PageComparison::progressMaximum());
    m_comparison->start(address(), other);
}

#include "gui/analysis/onsitebinder.h"

#include "core/analysis/lookupclient.h"
#include "core/analysis/onsiteanalysis.h"
#include "core/app/programinfo.h"
#include "core/workspace/workspace.h"
#include "gui/analysis/analysispage.h"
#include "gui/analysis/keywordchart.h"
#include "gui/app/messagebox.h"

#include <QApplication>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {
constexpr int kOnsiteKind = 1;
const QString kHolder = u"onsite"_s;
} // namespace

OnsiteBinder::OnsiteBinder(AnalysisPage *page, QNetworkAccessManager *network, const DataPaths &paths, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_paths(paths)
{
    m_client = new LookupClient(network, LookupServices(), this);
    m_analysis = new OnsiteAnalysis(m_client, network, m_paths.programFolder, m_paths.tempFolder, this);
    m_analysis->setChartPainter(&DrawKeywordChart);
    connect(m_analysis, &OnsiteAnalysis::finished, this, &OnsiteBinder::endRun);
    m_page->setStartHandler(kOnsiteKind, [this] { start(); });
    connect(m_page, &AnalysisPage::stopRequested, this, &OnsiteBinder::stop);
}

OnsiteBinder::OnsiteBinder(Workspace *workspace, AnalysisPage *page, QObject *parent)
    : OnsiteBinder(page, workspace->networkManager(), workspace->paths(), parent)
{ }

OnsiteBinder::~OnsiteBinder()
{
    if (isRunning())
        QApplication::restoreOverrideCursor();
    m_client->cancel();
    m_analysis->cancel();
}

bool OnsiteBinder::isRunning() const
{
    return m_checking || m_analysis->isRunning();
}

void OnsiteBinder::start()
{
    if (isRunning())
        return;
    const QString address = m_page->addressEdit()->text().trimmed();
    if (AnalysisPage::isBlankAddress(address)) {
        MessageBox::warning(m_page, u"Problem"_s, u"Bitte geben Sie die URL der zu analysierenden Webseite ein!"_s);
        return;
    }
    m_client->setServices(LookupServices::load(m_paths.program(LookupServices::fileName())));
    m_page->setPdfEnabled(false);
    m_page->setRunActive(kHolder, true);
    m_page->showBrowser();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_checking = true;
    m_client->IsAddressReachable(address, [this, address](bool reachable) {
        m_checking = false;
        if (!reachable) {
            QApplication::restoreOverrideCursor();
            const auto answer = MessageBox::question(m_page,
                programTitle(),
                u"Die zu analysierende URL scheint nicht erreichbar zu sein oder ist eine Weiterleitung!\n"
                u"Möchten Sie trotzdem fortfahren?"_s,
                QMessageBox::Ok | QMessageBox::Cancel,
                QMessageBox::Ok);
            if (answer != QMessageBox::Ok) {
                m_page->setRunActive(kHolder, false);
                Q_EMIT runFinished(false);
                return;
            }
            QApplication::setOverrideCursor(Qt::BusyCursor);
        }
        run(address);
    });
}

void OnsiteBinder::run(const QString &address)
{
    const SearchTemplates templates = ReadSearchTemplates(m_paths.program(u"OpenEngines.ini"_s));
    m_analysis->start(address, templates.google, templates.bing);
}

void OnsiteBinder::stop()
{
    if (!isRunning())
        return;
    m_checking = false;
    m_client->cancel();
    m_analysis->cancel();
    QApplication::restoreOverrideCursor();
    m_page->setRunActive(kHolder, false);
    m_page->resetProgress();
    m_page->showRunStatus(u"Die Onsite-Analyse wurde abgebrochen; es wurde kein Bericht geschrieben."_s);
    Q_EMIT runFinished(false);
}

void OnsiteBinder::endRun(bool saved, const QString &error)
{
    QApplication::restoreOverrideCursor();
    m_page->setRunActive(kHolder, false);
    if (saved) {
        m_page->showFinishedReport();
    } else {
        m_page->resetProgress();
        MessageBox::warning(m_page, programTitle(), error);
    }
    Q_EMIT runFinished(saved);
}

#include "spidercontroller.h"

#include "addurlform.h"
#include "gui/app/connectioncheckdialog.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "core/app/programsettings.h"
#include "listeform.h"
#include "core/app/workspace.h"
#include "core/spider/httpscan.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

TProxyType crawlerProxyType(int option)
{
    switch (option) {
    case ProgramSettings::DirectConnection:
        return PROXY_DIRECT;
    case ProgramSettings::ManualProxy:
        return PROXY_USEPROXY;
    default:
        return PROXY_DEFAULT;
    }
}

} // namespace

SpiderController *SpiderController::install(Workspace *workspace, TMainForm *form)
{
    return new SpiderController(workspace, form);
}

SpiderController::SpiderController(Workspace *workspace, TMainForm *form)
    : QObject(form)
    , m_workspace(workspace)
    , m_form(form)
    , m_scan1(workspace->httpScan1())
    , m_scan2(workspace->httpScan2())
    , m_collector(workspace->collector())
    , m_listeForm(new TListeForm(form))
    , m_addUrlForm(new TAddURLForm(m_collector, m_listeForm, form))
    , m_spiderMemo(new QPlainTextEdit(form))
{
    setObjectName(u"SpiderController"_s);
    applySettings();
    if (ProgramSettings *settings = form->settings()) {
        connect(settings, &ProgramSettings::crawlerSettingsChanged, this, &SpiderController::applySettings);
        connect(settings, &ProgramSettings::proxyChanged, this, &SpiderController::applySettings);
    }
    connect(form, &TMainForm::shown, this, &SpiderController::applySettings);

    m_collector->setConnectionGate([this] {
        QWidget *parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_form;
        return CheckInternetConnection(parent, m_form->connectionCheck());
    });

    m_spiderMemo->setReadOnly(true);
    m_spiderMemo->setMaximumHeight(130);
    m_spiderMemo->hide();
    m_spiderMemo->setObjectName(u"SpiderMemo"_s);
    placeSpiderMemo();

    connect(m_collector, &PageCollector::statisticsChanged, m_spiderMemo, &QPlainTextEdit::setPlainText);
    connect(m_collector, &PageCollector::statisticsDisplayRequested, this, [this] {
        placeSpiderMemo();
        m_spiderMemo->show();
    });
    connect(m_collector, &PageCollector::statusTextChanged, form, &TMainForm::setStatusText);
    connect(m_collector, &PageCollector::crawlControlsChanged, this, &SpiderController::setCrawlControls);
    connect(m_collector, &PageCollector::stopEnabledChanged, this, [this](bool enabled) {
        if (QAction *stop = m_form->command(CommandId::StopCollecting))
            stop->setEnabled(enabled);
    });
    connect(m_collector, &PageCollector::busyChanged, this, &SpiderController::setBusy);
    connect(m_collector, &PageCollector::userMessage, this, &SpiderController::showMessage);

    connect(m_addUrlForm, &TAddURLForm::pagesTabRequested, form, [form] {
        if (form->currentPage() != TMainForm::PageSeiten)
            form->switchToPage(TMainForm::PageSeiten);
    });
    // The analysis page follows these through the workspace.
    connect(m_addUrlForm, &TAddURLForm::analysisAddressChanged, workspace, &Workspace::analysisAddressChosen);
    connect(m_addUrlForm, &TAddURLForm::analyseRequested, workspace, &Workspace::onsiteAnalysisRequested);

    // A close asked for while a crawl runs stops it; the end of the run closes the window.
    connect(form, &TMainForm::closeQuery, this, [this] {
        if (m_collector->isBusy())
            m_collector->stopAll();
    });

    bindCommands();
    workspace->setCrawlerBound();
}

void SpiderController::applySettings()
{
    ProgramSettings *settings = m_form->settings();
    if (!settings)
        return;
    m_scan1->setRetries(settings->retries());
    // "TimeOut (ms)" is the longest silence of a server, with the crawler's floor of one
    // second; the crawler's own total time per download (TimeOut, seconds) stays the cap.
    m_scan1->setReceiveTimeOut(qMax(1000, settings->timeoutMs()));
    for (THttpScan *scan : { m_scan1, m_scan2 }) {
        scan->setProxyType(crawlerProxyType(settings->proxyOption()));
        scan->setProxyAddress(settings->proxyAddress());
        scan->setProxyPort(settings->proxyPort());
        scan->setProxyUser(settings->proxyUserName());
        scan->setProxyPassword(settings->proxyPassword());
    }
}

void SpiderController::bindCommands()
{
    if (QAction *add = m_form->command(CommandId::AddPages)) {
        add->setEnabled(true);
        connect(add, &QAction::triggered, this, &SpiderController::openAddUrlForm);
    }
    if (QAction *stop = m_form->command(CommandId::StopCollecting)) {
        stop->setEnabled(false);
        connect(stop, &QAction::triggered, m_collector, &PageCollector::stop);
    }
}

void SpiderController::placeSpiderMemo()
{
    // The page list goes on the pages tab first; the statistics follow below it.
    QWidget *host = m_form->page(TMainForm::PageSeiten);
    if (!host || !host->layout() || host->layout()->count() == 0 || m_spiderMemo->parent() == host)
        return;
    m_spiderMemo->setParent(host);
    host->layout()->addWidget(m_spiderMemo);
}

void SpiderController::openAddUrlForm()
{
    placeSpiderMemo();
    m_addUrlForm->takeMainWindowValues();
    m_addUrlForm->exec();
}

void SpiderController::setCrawlControls(bool running)
{
    if (QAction *add = m_form->command(CommandId::AddPages))
        add->setEnabled(!running);
}

void SpiderController::setBusy(bool busy)
{
    if (busy && !m_overrideCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_overrideCursor = true;
    } else if (!busy && m_overrideCursor) {
        QApplication::restoreOverrideCursor();
        m_overrideCursor = false;
    }
    m_form->setMayClose(!busy);
    if (!busy && m_form->closeRequested()) {
        // Closing runs the whole shut-down; let the crawler finish its own step first.
        QTimer::singleShot(0, m_form, [form = m_form] { form->close(); });
    }
}

void SpiderController::showMessage(PageCollector::Icon icon, const QString &caption, const QString &text)
{
    QWidget *parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_form;
    switch (icon) {
    case PageCollector::Icon::Information:
        MessageBox::information(parent, caption, text);
        break;
    case PageCollector::Icon::Warning:
        MessageBox::warning(parent, caption, text);
        break;
    case PageCollector::Icon::Error:
        MessageBox::critical(parent, caption, text);
        break;
    }
}

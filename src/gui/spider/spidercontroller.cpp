#include "spidercontroller.h"

#include "addurlform.h"
#include "core/app/programsettings.h"
#include "core/collection/pagecollection.h"
#include "core/spider/httpscan.h"
#include "core/workspace/workspace.h"
#include "gui/app/connectioncheckdialog.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/widgets/listeform.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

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
    , m_crawls(workspace->crawls())
    , m_collection(workspace->pageCollection())
    , m_listeForm(new TListeForm(form))
    , m_addUrlForm(new TAddURLForm(m_collection, m_listeForm, form))
    , m_spiderMemo(new QPlainTextEdit(form))
{
    setObjectName(u"SpiderController"_s);
    applySettings();
    if (ProgramSettings *settings = form->settings()) {
        connect(settings, &ProgramSettings::crawlerSettingsChanged, this, &SpiderController::applySettings);
        connect(settings, &ProgramSettings::proxyChanged, this, &SpiderController::applySettings);
    }
    connect(form, &TMainForm::shown, this, &SpiderController::applySettings);

    m_crawls->setConnectionGate([this] {
        QWidget *parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_form;
        return CheckInternetConnection(parent, m_form->connectionCheck());
    });

    m_spiderMemo->setReadOnly(true);
    m_spiderMemo->setMaximumHeight(130);
    // The statistics align their labels with blanks, which only lines up in a font whose
    // characters are all one width.
    m_spiderMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_spiderMemo->hide();
    m_spiderMemo->setObjectName(u"SpiderMemo"_s);
    placeSpiderMemo();

    connect(m_crawls, &CrawlCoordinator::statisticsChanged, m_spiderMemo, &QPlainTextEdit::setPlainText);
    connect(m_crawls, &CrawlCoordinator::statisticsDisplayRequested, this, [this] {
        placeSpiderMemo();
        m_spiderMemo->show();
    });
    connect(m_crawls, &CrawlCoordinator::statusTextChanged, form, &TMainForm::setStatusText);
    connect(m_crawls, &CrawlCoordinator::crawlControlsChanged, this, &SpiderController::setCrawlControls);
    connect(m_crawls, &CrawlCoordinator::stopEnabledChanged, this, [this](bool enabled) {
        if (QAction *stop = m_form->command(CommandId::StopCollecting))
            stop->setEnabled(enabled);
    });
    connect(m_crawls, &CrawlCoordinator::busyChanged, this, &SpiderController::setBusy);
    connect(m_crawls, &CrawlCoordinator::userMessage, this, &SpiderController::showMessage);

    connect(m_addUrlForm, &TAddURLForm::pagesTabRequested, form, [form] {
        if (form->currentPage() != TMainForm::PageSeiten)
            form->switchToPage(TMainForm::PageSeiten);
    });
    // The analysis page follows these through the workspace.
    connect(m_addUrlForm, &TAddURLForm::analysisAddressChanged, workspace, &Workspace::analysisAddressChosen);
    connect(m_addUrlForm, &TAddURLForm::analyseRequested, workspace, &Workspace::onsiteAnalysisRequested);

    // A close asked for while a crawl runs stops it; the end of the run closes the window.
    connect(form, &TMainForm::closeQuery, this, [this] {
        if (m_crawls->isBusy())
            m_crawls->stopAll();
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
    // "TimeOut (ms)" is the longest silence of a server, never below the crawler's default
    // silence limit; the crawler's own total time per download (TimeOut, seconds) stays the cap.
    m_scan1->setReceiveTimeOut(THttpScan::receiveTimeOutFromSetting(settings->timeoutMs()));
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
        connect(stop, &QAction::triggered, m_crawls, &CrawlCoordinator::stop);
    }
}

void SpiderController::placeSpiderMemo()
{
    // The page list goes on the pages tab first; the statistics follow below it.
    QWidget *host = m_form->page(TMainForm::PageSeiten);
    if (!host || !host->layout() || host->layout()->count() == 0
        || (m_spiderMemo->parentWidget() && m_spiderMemo->parentWidget()->parentWidget() == host))
        return;
    // The page has no margins of its own; the holder keeps the statistics off the window's
    // edge, in line with the page list above them.
    auto *holder = new QWidget(host);
    holder->setObjectName(u"SpiderMemoHolder"_s);
    // Never taller than the statistics themselves: the page list keeps the rest.
    holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *holderLayout = new QVBoxLayout(holder);
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    holderLayout->getContentsMargins(&left, &top, &right, &bottom);
    holderLayout->setContentsMargins(left, 0, right, bottom);
    m_spiderMemo->setParent(holder);
    holderLayout->addWidget(m_spiderMemo);
    host->layout()->addWidget(holder);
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

void SpiderController::showMessage(CrawlCoordinator::Icon icon, const QString &caption, const QString &text)
{
    QWidget *parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_form;
    switch (icon) {
    case CrawlCoordinator::Icon::Information:
        MessageBox::information(parent, caption, text);
        break;
    case CrawlCoordinator::Icon::Warning:
        MessageBox::warning(parent, caption, text);
        break;
    case CrawlCoordinator::Icon::Error:
        MessageBox::critical(parent, caption, text);
        break;
    }
}

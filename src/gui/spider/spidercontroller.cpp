#include "spidercontroller.h"

#include "addurlform.h"
#include "gui/analysis/analysiscontroller.h"
#include "gui/analysis/analysispage.h"
#include "gui/app/connectioncheckdialog.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "core/app/programsettings.h"
#include "gui/engines/enginescontroller.h"
#include "listeform.h"
#include "gui/projects/contactpage.h"
#include "core/projects/currentproject.h"
#include "gui/projects/projectcontroller.h"
#include "core/spider/httpscan.h"
#include "core/submission/recordset.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBox>

using namespace Qt::StringLiterals;

namespace {

const QString AddPagesCaption = u"Seite(n) hinzufügen"_s;
const QString StopCaption = u"&Stop"_s;
// The onsite analysis of the analysis page.
constexpr int OnsiteAnalysisKind = 1;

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

SpiderController *SpiderController::install(TMainForm *form)
{
    return new SpiderController(form);
}

SpiderController::SpiderController(TMainForm *form)
    : QObject(form)
    , m_form(form)
    , m_scan1(new THttpScan(this))
    , m_scan2(new THttpScan(this))
    , m_collector(new PageCollector(m_scan1, m_scan2, this))
    , m_listeForm(new TListeForm(form))
    , m_addUrlForm(new TAddURLForm(m_collector, m_listeForm, form))
    , m_spiderMemo(new QPlainTextEdit(form))
    , m_spiderMemo2(new QPlainTextEdit(form))
{
    setObjectName(u"SpiderController"_s);
    m_scan1->setObjectName(u"HttpScan1"_s);
    m_scan2->setObjectName(u"HttpScan2"_s);
    const QString temp = form->paths().tempFolder;
    PageCollector::configureMainCrawler(m_scan1, temp, false);
    PageCollector::configureMainCrawler(m_scan2, temp, true);
    applySettings();
    if (ProgramSettings *settings = form->settings()) {
        connect(settings, &ProgramSettings::crawlerSettingsChanged, this, &SpiderController::applySettings);
        connect(settings, &ProgramSettings::proxyChanged, this, &SpiderController::applySettings);
    }
    connect(form, &TMainForm::shown, this, &SpiderController::applySettings);

    m_collector->setActivityLog(form->activityLog());
    m_collector->setTempFolder(temp);
    m_collector->setConnectionGate([this] {
        QWidget *parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_form;
        return CheckInternetConnection(parent, m_form->connectionCheck());
    });

    for (QPlainTextEdit *memo : { m_spiderMemo, m_spiderMemo2 }) {
        memo->setReadOnly(true);
        memo->setMaximumHeight(130);
        memo->hide();
    }
    m_spiderMemo->setObjectName(u"SpiderMemo"_s);
    m_spiderMemo2->setObjectName(u"SpiderMemo2"_s);
    placeSpiderMemo();

    connect(m_collector, &PageCollector::statisticsChanged, this, [this](const QString &text) {
        m_spiderMemo->setPlainText(text);
        m_spiderMemo2->setPlainText(text);
    });
    connect(m_collector, &PageCollector::statisticsDisplayRequested, this, [this] {
        placeSpiderMemo();
        m_spiderMemo->show();
    });
    connect(m_collector, &PageCollector::statusTextChanged, form, &TMainForm::setStatusText);
    connect(m_collector, &PageCollector::crawlControlsChanged, this, &SpiderController::setCrawlControls);
    connect(m_collector, &PageCollector::stopEnabledChanged, this, [this](bool enabled) {
        if (QAction *stop = m_form->command(StopCaption))
            stop->setEnabled(enabled);
    });
    connect(m_collector, &PageCollector::busyChanged, this, &SpiderController::setBusy);
    connect(m_collector, &PageCollector::userMessage, this, &SpiderController::showMessage);
    connect(m_collector, &PageCollector::contactValuesRead, this, &SpiderController::applyContactValues);

    connect(m_addUrlForm, &TAddURLForm::pagesTabRequested, form, [form] {
        if (form->currentPage() != TMainForm::PageSeiten)
            form->switchToPage(TMainForm::PageSeiten);
    });

    // A close asked for while a crawl runs stops it; the end of the run closes the window.
    connect(form, &TMainForm::closeQuery, this, [this] {
        if (m_collector->isBusy())
            m_collector->stopAll();
    });

    bindCommands();
    bindContactPage();
    bindAnalysisPage();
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
    if (QAction *add = m_form->command(AddPagesCaption)) {
        add->setEnabled(true);
        connect(add, &QAction::triggered, this, &SpiderController::openAddUrlForm);
    }
    if (QAction *stop = m_form->command(StopCaption)) {
        stop->setEnabled(false);
        connect(stop, &QAction::triggered, m_collector, &PageCollector::stop);
    }
}

void SpiderController::bindContactPage()
{
    auto *projects = m_form->findChild<ProjectController *>();
    if (!projects || !projects->contactPage())
        return;
    // The site address the user last entered is the project's main address: it is saved
    // with the project and comes back when the project is opened again.
    CurrentProject *project = projects->currentProject();
    connect(projects, &ProjectController::projectLoaded, this, [this, project] {
        m_collector->setCurrentSiteAddress(project->address());
        if (!m_collector->isBusy())
            m_collector->setCollectedList({});
    });
    connect(m_collector, &PageCollector::currentSiteAddressChanged, project, [project](const QString &address) {
        if (project->isOpen())
            project->setAddress(address);
    });

    ContactPage *page = projects->contactPage();
    page->readFromPageButton()->setEnabled(true);
    connect(page->readFromPageButton(), &QPushButton::clicked, this, &SpiderController::readContactData);
    m_form->addPageSwitchHook(TMainForm::SwitchStage::Load, [this, page](int target) {
        if (target != TMainForm::PageKontaktdaten)
            return true;
        attachRecords();
        QStringList addresses;
        if (auto *engines = m_form->findChild<EnginesController *>()) {
            for (const RecordSet::Row &row : engines->records()->rows())
                addresses << row.address;
        }
        addresses.sort(Qt::CaseInsensitive);
        page->setPageAddresses(addresses);
        return true;
    });
}

void SpiderController::bindAnalysisPage()
{
    auto *analysis = m_form->findChild<AnalysisController *>();
    if (!analysis || !analysis->page())
        return;
    AnalysisPage *page = analysis->page();
    page->setCrawlStatisticsView(m_spiderMemo2);
    // Nothing runs yet: "Stop" comes on with the first crawl.
    page->stopButton()->setEnabled(false);
    connect(m_collector, &PageCollector::statisticsDisplayRequested, m_spiderMemo2, &QWidget::show);
    connect(page, &AnalysisPage::stopRequested, m_collector, &PageCollector::stopAll);
    connect(m_addUrlForm, &TAddURLForm::analysisAddressChanged, page->addressEdit(), &QLineEdit::setText);
    connect(m_addUrlForm, &TAddURLForm::analyseRequested, this, [this, page] {
        if (m_form->currentPage() != TMainForm::PageAnalyse && !m_form->switchToPage(TMainForm::PageAnalyse))
            return;
        page->Labelclick(OnsiteAnalysisKind);
        page->start();
    });
}

void SpiderController::attachRecords()
{
    if (auto *engines = m_form->findChild<EnginesController *>())
        m_collector->setRecordSet(engines->records());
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
    attachRecords();
    placeSpiderMemo();
    m_addUrlForm->takeMainWindowValues();
    m_addUrlForm->exec();
}

void SpiderController::readContactData()
{
    auto *projects = m_form->findChild<ProjectController *>();
    if (!projects || !projects->contactPage())
        return;
    m_collector->startContactRead(projects->contactPage()->fromPageCombo()->currentText());
}

void SpiderController::applyContactValues(const ContactPageValues &values)
{
    auto *projects = m_form->findChild<ProjectController *>();
    if (!projects || !projects->contactPage())
        return;
    ContactPage *page = projects->contactPage();
    if (values.pageTitle)
        page->setEditorText(ContactField::PageTitle, *values.pageTitle);
    if (values.shortDescription)
        page->setEditorText(ContactField::ShortDescription, *values.shortDescription);
    if (values.longDescription)
        page->setEditorText(ContactField::LongDescription, *values.longDescription);
    if (values.keywords)
        page->setEditorText(ContactField::Keywords, *values.keywords);
}

void SpiderController::setCrawlControls(bool running)
{
    if (QAction *add = m_form->command(AddPagesCaption))
        add->setEnabled(!running);
    if (auto *analysis = m_form->findChild<AnalysisController *>(); analysis && analysis->page()) {
        AnalysisPage *page = analysis->page();
        page->setRunActive(u"crawl"_s, running);
        page->stopButton()->setEnabled(running);
    }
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

#include "mainform.h"

#include "core/app/activitylog.h"
#include "core/app/connectioncheck.h"
#include "core/app/programinfo.h"
#include "core/app/programsettings.h"
#include "core/app/recentprojects.h"
#include "core/app/windowposition.h"
#include "core/platform/filesystemcheck.h"
#include "core/text/linefile.h"
#include "core/workspace/workspace.h"
#include "gradient.h"
#include "gridlayouts.h"
#include "messagebox.h"
#include "proxypasswordstore.h"
#include "ribbon.h"
#include "settingspage.h"
#include "shell.h"
#include "tipsform.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QLoggingCategory>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMainForm, "quorbit.app.mainform")

namespace {

// Where each command sits. An empty group leaves it out of the ribbon; menu names the
// application-menu place ("" = top level, "-" = not in the menu).
struct CommandPlace
{
    CommandId id;
    const char16_t *caption;
    int tab;
    const char16_t *group;
    const char16_t *menu;
};

constexpr int NoTab = -1;

const CommandPlace commandPlaces[] = {
    { CommandId::NewProject, u"Neues Projekt anlegen", NoTab, u"", u"" },
    { CommandId::OpenProject, u"Projekt öffnen", NoTab, u"", u"" },
    { CommandId::SaveProject, u"Projekt speichern", 1, u"Projekt", u"" },
    { CommandId::DeleteProjects, u"Projekt(e) löschen", NoTab, u"", u"" },
    { CommandId::ImportExport, u"Import/Export", NoTab, u"", u"" },
    { CommandId::Settings, u"Einstellungen", NoTab, u"", u"" },
    { CommandId::AddPages, u"Seite(n) hinzufügen", 0, u"Seiten sammeln", u"-" },
    { CommandId::StopCollecting, u"&Stop", 0, u"Seiten sammeln", u"-" },
    { CommandId::SelectAllPages, u"&Alle auswählen", 0, u"Seitenliste", u"-" },
    { CommandId::SelectNoPages, u"&Keine auswählen", 0, u"Seitenliste", u"-" },
    { CommandId::DeleteMarkedPages, u"&lösche\r\nmarkierte", 0, u"Seitenliste", u"-" },
    { CommandId::ToPageManager, u"Zum Seitenmanager", 1, u"Navigation", u"-" },
    { CommandId::MarkAllEngines, u"Alle Markieren", 2, u"Auswahl", u"-" },
    { CommandId::UnmarkAllEngines, u"Alle Unmarkieren", 2, u"Auswahl", u"-" },
    { CommandId::GermanEngines, u"Alle Deutschen", 2, u"Länder", u"-" },
    { CommandId::AustrianEngines, u"Alle Österreicher", 2, u"Länder", u"-" },
    { CommandId::SwissEngines, u"Alle Schweizer", 2, u"Länder", u"-" },
    { CommandId::EnglishEngines, u"Alle Englischsprachigen", 2, u"Länder", u"-" },
    { CommandId::MarkAllSubmissionPages, u"Alle markieren", 3, u"Seiten", u"-" },
    { CommandId::UnmarkAllSubmissionPages, u"Alle unmarkieren", 3, u"Seiten", u"-" },
    { CommandId::ApplyFilter, u"Filter anwenden", 3, u"Seiten", u"-" },
    { CommandId::FirstSubmission, u"Erstanmeldung", 3, u"Anmeldung", u"-" },
    { CommandId::AbortSubmission, u"Abbrechen", 3, u"Anmeldung", u"-" },
    { CommandId::ProactiveResubmission, u"Proaktive Wiederanmeldung", 3, u"Anmeldung", u"-" },
    { CommandId::SubmissionReport, u"Anmeldebericht", 3, u"Berichte", u"Berichte" },
    { CommandId::EngineResultPages, u"Resultatseiten der Suchmaschinen", 3, u"Berichte", u"-" },
    { CommandId::ResultPages, u"Resultatseiten", NoTab, u"", u"Berichte" },
    { CommandId::SemiAutoStart, u"Anmeldung starten", 4, u"Anmeldung", u"-" },
    { CommandId::SemiAutoPdfReport, u"Gesamtbericht als PDF", 4, u"Anmeldung", u"-" },
    { CommandId::OwnEnginesManage, u"hinzufügen/verwalten", 4, u"Eigene Suchmaschinen", u"-" },
    { CommandId::OwnEngineAdd, u"eigene Suchmaschine hinzufügen", 4, u"Eigene Suchmaschinen", u"-" },
    { CommandId::OnsiteAnalysis, u"Onsite Analyse", 5, u"Seitenanalysen", u"-" },
    { CommandId::OffsiteAnalysis, u"Offsite Analyse", 5, u"Seitenanalysen", u"-" },
    { CommandId::PageComparison, u"Seitenvergleich", 5, u"Seitenanalysen", u"-" },
    { CommandId::LoadTimeAnalysis, u"Ladezeit Analyse", 5, u"Seitenanalysen", u"-" },
    { CommandId::SpiderPreview, u"Spider Vorschau", 5, u"Seitenanalysen", u"-" },
    { CommandId::TextToCodeRatio, u"Text zu Code Verhältnis", 5, u"Seitenanalysen", u"-" },
    { CommandId::MetaTagAnalysis, u"Metatag-Analyse", 5, u"Website-Analysen", u"-" },
    { CommandId::CompetitorAnalysis, u"Wettbewerber Analyse", 5, u"Website-Analysen", u"-" },
    { CommandId::BrokenLinks, u"Verwaiste Links (broken links)  ermitteln", 5, u"Website-Analysen", u"-" },
    { CommandId::OutgoingLinks, u"Ausgehende Links ermitteln", 5, u"Website-Analysen", u"-" },
    { CommandId::MissingTags, u"Fehlende Tags ermittlen", 5, u"Website-Analysen", u"-" },
    { CommandId::RankingAnalysis, u"Ranking Analyse", 5, u"Ranking", u"-" },
    { CommandId::RankingReport, u"Ranking-Analyse-Bericht", 5, u"Ranking", u"Berichte" },
    { CommandId::AnalysisResult, u"Analyse Ergebnis", 5, u"Bericht", u"-" },
    { CommandId::PreviousView, u"vorige Ansicht", 5, u"Bericht", u"-" },
    { CommandId::ExportReportPdf, u"Bericht als PDF exportieren", 5, u"Bericht", u"-" },
    { CommandId::MetaTagGenerator, u"Metatag-Generator starten", 5, u"Zusatzprogramme", u"Zusatzprogramme" },
    { CommandId::SitemapGenerator, u"Sitemap Generator", 5, u"Zusatzprogramme", u"Zusatzprogramme" },
    { CommandId::RobotsTxtGenerator, u"robots.txt Generator", 5, u"Zusatzprogramme", u"Zusatzprogramme" },
    { CommandId::KeywordSuggestion, u"Suchbegriff Vorschlags Tool", 5, u"Zusatzprogramme", u"Zusatzprogramme" },
    { CommandId::MultiSearch, u"Multisuche", 5, u"Zusatzprogramme", u"Zusatzprogramme" },
    { CommandId::ShowHelp, u"Hilfe anzeigen", 6, u"Hilfe", u"-" },
    { CommandId::CheckUpdateNow, u"Jetzt auf Update überprüfen", 6, u"Update", u"Hilfe" },
    { CommandId::CheckUpdateAtStart, u"bei jedem Programmstart auf Update prüfen", 6, u"Update", u"Hilfe" },
    { CommandId::WebmasterStart, u"Anmeldung starten", 7, u"Anmeldung", u"-" },
    { CommandId::WebmasterTestAccount, u"Teste Google Account Settings", 7, u"Anmeldung", u"-" },
    { CommandId::WebmasterSelectAll, u"Alle auswählen", 7, u"Auswahl", u"-" },
    { CommandId::WebmasterSelectNone, u"Keine auswählen", 7, u"Auswahl", u"-" },
    { CommandId::WebmasterPdfReport, u"Bericht als PDF drucken", 7, u"Bericht", u"-" },
    { CommandId::Help, u"Hilfe", NoTab, u"", u"" },
    { CommandId::QuickExit, u"Beenden", NoTab, u"", u"" },
    { CommandId::CloseProgram, u"Programm beenden", NoTab, u"", u"" },
};

// Commands a page switch turns off until their feature has something to show again.
const CommandId disabledOnSwitch[]
    = { CommandId::ResultPages, CommandId::SubmissionReport, CommandId::AbortSubmission };

QString lookupKey(const QString &caption)
{
    QString key = caption;
    key.remove(u'&');
    key.remove(u'\r');
    key.replace(u'\n', u' ');
    return key.simplified();
}

QString displayText(const QString &caption)
{
    QString text = caption;
    text.replace(u"\r\n"_s, u"\n"_s);
    return text;
}

// Ribbon buttons show long captions on two lines, broken at the blank nearest the middle.
QString buttonText(const QString &caption)
{
    QString text = caption;
    text.remove(u'&');
    text.replace(u"\r\n"_s, u"\n"_s);
    if (text.contains(u'\n') || text.size() < 14)
        return text;
    const int middle = text.size() / 2;
    int best = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == u' ' && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
            best = i;
    }
    if (best > 0) {
        text[best] = u'\n';
        return text;
    }
    // A compound without blanks ("Ranking-Analyse-Bericht") breaks after a hyphen instead.
    for (int i = 1; i + 1 < text.size(); ++i) {
        if (text.at(i) == u'-' && (best < 0 || qAbs(i + 1 - middle) < qAbs(best + 1 - middle)))
            best = i;
    }
    if (best > 0)
        text.insert(best + 1, u'\n');
    return text;
}

// Default end of the process: nothing may run after the final log entry. Every file is
// written through QSaveFile and is on disk already; only the C streams may hold output.
void killProcessNow()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace

TMainForm::TMainForm(const DataPaths &paths, QWidget *parent)
    : TMainForm(new Workspace(paths), parent, true)
{ }

TMainForm::TMainForm(Workspace *workspace, QWidget *parent)
    : TMainForm(workspace, parent, false)
{ }

TMainForm::TMainForm(Workspace *workspace, QWidget *parent, bool ownsWorkspace)
    : QMainWindow(parent)
    , m_workspace(workspace)
    , m_ownsWorkspace(ownsWorkspace)
    , m_paths(workspace->paths())
    , m_terminator(&killProcessNow)
    , m_driveCheck(&programFolderNeedsDriveWarning)
{
    setObjectName(u"MainForm"_s);

    // Date conventions of the whole program: "dd.MM.yyyy", "hh:mm:ss".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    m_versionText = readVersionText(m_paths.program(u"ver.ini"_s));
    m_network = m_workspace->networkManager();
    m_settings = m_workspace->settings();
    m_connectionCheck = m_workspace->connectionCheck();
    m_recent = m_workspace->recentProjects();
    m_log = m_workspace->activityLog();
    m_gridLayouts = new GridLayouts(m_paths.program(u"guisettings.ini"_s), this);
    // Every entry tries the file again; the same failure is told once, not for each entry.
    connect(m_log, &ActivityLog::writeFailed, this, [this](const QString &error) {
        if (error == m_lastLogError)
            return;
        m_lastLogError = error;
        MessageBox::critical(this, programTitle(), u"Die Logdatei konnte nicht geschrieben werden:\n"_s + error);
    });

    m_ribbon = new Ribbon(this);
    setMenuWidget(m_ribbon);
    buildPages();
    buildCommands();
    connect(m_ribbon, &Ribbon::tabActivated, this, [this](int tab) {
        if (isSwitchingPage()) {
            m_ribbon->setCurrentTab(currentPage());
            return;
        }
        switchToPage(tab);
    });
    connect(m_ribbon, &Ribbon::recentProjectActivated, this, &TMainForm::recentProjectActivated);
    connect(m_recent, &RecentProjects::changed, this, [this] { m_ribbon->setRecentProjects(m_recent->entries()); });

    m_statusLabel = new QLabel(this);
    statusBar()->addWidget(m_statusLabel, 1);

    setWindowTitle(programTitle());
    m_settings->load(m_paths.program(u"Program.ini"_s));

    m_settingsPage = new SettingsPage(m_settings, this);
    m_settingsPage->setProgramFolder(m_paths.programFolder);
    m_settingsPage->setActivityLog(m_log);
    m_settingsPage->refreshFromSettings();
    setPageContent(PageEinstellungen, m_settingsPage);
    addPageSwitchHook(SwitchStage::Prepare, [this](int page) {
        if (page == PageEinstellungen)
            m_settingsPage->refreshHeaderPreview();
        return true;
    });

    if (m_log->isActive())
        m_log->writeLogEntry(
            u" "_s + programTitle() + u' ' + productLabel() + u" V "_s + m_versionText + u" started"_s);

    QDir().mkpath(m_paths.reportsFolder());

    const QPixmap picture(m_paths.program(u"recom/vt_program.png"_s));
    if (!picture.isNull())
        setWindowIcon(QIcon(picture));

    m_tips = new TTipsForm(this);

    // The close steps of the frame itself; other subsystems add theirs around them.
    addCloseSaveStep(CloseSequence::Stage::GridLayouts, [this] { m_gridLayouts->saveAll(); });
    addCloseSaveStep(CloseSequence::Stage::RecentProjects, [this] {
        QString error;
        if (!m_recent->save(m_paths.program(u"ribbon_settings.txt"_s), &error))
            qCWarning(lcMainForm) << "recent projects not saved:" << error;
    });
    addCloseSaveStep(CloseSequence::Stage::TemporaryFiles, [this] { QFile::remove(m_paths.temp(u"quorbit.bin"_s)); });
    addCloseSaveStep(CloseSequence::Stage::ProgramSettings, [this] { saveProgramSettings(); });
    addCloseSaveStep(CloseSequence::Stage::AnalysisFile, [this] { QFile::remove(m_paths.temp(u"analyse.html"_s)); });
    addCloseSaveStep(CloseSequence::Stage::FinalLogEntry, [this] {
        if (m_log->isActive())
            m_log->writeLogEntry(u" "_s + programTitle() + u' ' + productLabel() + u" closed"_s);
    });

    // No saved placement: the window starts maximised (its normal size is for un-maximising).
    resize(1200, 800);
    if (!restoreWindowPosition())
        setWindowState(windowState() | Qt::WindowMaximized);
    addCloseSaveStep(CloseSequence::Stage::WindowPosition, [this] { saveWindowPosition(); });
    updateVisibility();
    m_pageStack->setCurrentIndex(PageSeiten);
    m_ribbon->setCurrentTab(PageSeiten);
}

TMainForm::~TMainForm()
{
    if (!m_ownsWorkspace)
        return;
    // The pages and binders use the shared objects until they are gone, so they go first.
    QList<QPointer<QObject>> children;
    for (QObject *child : this->children()) {
        if (!qobject_cast<QLayout *>(child))
            children.append(child);
    }
    for (const QPointer<QObject> &child : std::as_const(children))
        delete child.data();
    delete m_workspace;
}

QString TMainForm::pageCaption(int page)
{
    static const QStringList captions = {
        u"1. Schritt: Seiten"_s,
        u"2. Schritt: Kontaktdaten"_s,
        u"3. Schritt: Suchmaschinen "_s,
        u"4. Schritt: Anmeldung "_s,
        u"halbaut. Anmeldung "_s,
        u"Analyse "_s,
        u"Einstellungen "_s,
        u"Google"_s,
    };
    return captions.value(page);
}

QString TMainForm::ribbonTabCaption(int page)
{
    static const QStringList captions = {
        u"1. Schritt: Seiten"_s,
        u"2. Schritt: Kontaktdaten"_s,
        u"3. Schritt: Suchmaschinen"_s,
        u"4. Schritt: Anmeldung"_s,
        u"halbaut. Anmeldung"_s,
        u"Analyse"_s,
        u"Einstellungen"_s,
        u"Google®"_s,
    };
    return captions.value(page);
}

void TMainForm::setPasswordStore(ProxyPasswordStore *store)
{
    m_passwordStore = store;
    m_settingsPage->setPasswordStore(store);
}

void TMainForm::buildPages()
{
    m_central = new QStackedWidget(this);
    applyGradientBackground(m_central);

    // Shown while no project is open: the way forward is a new or an existing project.
    m_startPanel = new QWidget(m_central);
    m_startPanel->setObjectName(u"StartPanel"_s);
    auto *startLayout = new QVBoxLayout(m_startPanel);
    startLayout->addStretch(1);
    auto *picture = new QLabel(m_startPanel);
    picture->setAlignment(Qt::AlignCenter);
    const QPixmap pixmap(m_paths.program(u"recom/vt_program.png"_s));
    if (!pixmap.isNull())
        picture->setPixmap(pixmap);
    startLayout->addWidget(picture);
    auto *hint = new QLabel(u"Legen Sie ein neues Projekt an oder öffnen Sie ein vorhandenes Projekt."_s, m_startPanel);
    hint->setAlignment(Qt::AlignCenter);
    startLayout->addWidget(hint);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->setObjectName(u"StartButtons"_s);
    startLayout->addLayout(buttons);
    startLayout->addStretch(2);
    m_central->addWidget(m_startPanel);

    m_pageStack = new QStackedWidget(m_central);
    m_pageStack->setObjectName(u"PageControl"_s);
    for (int i = 0; i < PageCount; ++i) {
        auto *page = new QWidget(m_pageStack);
        page->setObjectName(u"Page%1"_s.arg(i));
        page->setWindowTitle(pageCaption(i));
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        m_pageStack->addWidget(page);
        m_pages.append(page);
        m_pageContents.append(nullptr);
        m_ribbon->addTab(ribbonTabCaption(i));
    }
    m_central->addWidget(m_pageStack);
    setCentralWidget(m_central);
}

QAction *TMainForm::makeCommand(CommandId id, const QString &caption)
{
    auto *action = new QAction(displayText(caption), this);
    action->setIconText(buttonText(caption));
    action->setObjectName(lookupKey(caption));
    action->setProperty("caption", caption);
    action->setEnabled(false);
    action->setProperty("commandId", static_cast<int>(id));
    m_commandById[static_cast<int>(id)] = action;
    // A caption shown on two tabs finds the first of them; binders use the id.
    if (!m_commands.contains(caption))
        m_commands.insert(caption, action);
    m_commandOrder.append(caption);
    return action;
}

void TMainForm::buildCommands()
{
    QMenu *appMenu = m_ribbon->applicationMenu();
    QHash<QString, QMenu *> submenus;
    auto menuFor = [&](const QString &name) -> QMenu * {
        if (name.isEmpty())
            return appMenu;
        if (!submenus.contains(name))
            submenus.insert(name, new QMenu(name, appMenu));
        return submenus.value(name);
    };

    for (const CommandPlace &place : commandPlaces) {
        const QString caption = QString::fromUtf16(place.caption);
        QAction *action = makeCommand(place.id, caption);
        if (place.tab != NoTab)
            m_ribbon->addCommand(place.tab, QString::fromUtf16(place.group), action);
        const QString menu = QString::fromUtf16(place.menu);
        if (menu != u"-"_s)
            menuFor(menu)->addAction(action);
    }
    // Sub-menus after the project commands, the ending commands last.
    QAction *before = command(CommandId::QuickExit);
    for (const QString &name : { u"Zusatzprogramme"_s, u"Berichte"_s, u"Hilfe"_s }) {
        if (QMenu *sub = submenus.value(name)) {
            // "Hilfe" is a command and a sub-menu caption; the sub-menu gets the update commands.
            sub->setTitle(name == u"Hilfe"_s ? u"Hilfe und Update"_s : name);
            appMenu->insertMenu(before, sub);
            if (name != u"Hilfe"_s)
                m_projectMenus.append(sub);
        }
    }
    appMenu->insertSeparator(before);
    command(CommandId::CheckUpdateAtStart)->setCheckable(true);

    // Start panel buttons are further views of the two project commands, with the caption
    // on one line (a tool button would take the ribbon's two-line form).
    if (auto *buttons = m_startPanel->findChild<QHBoxLayout *>(u"StartButtons"_s)) {
        for (const CommandId id : { CommandId::NewProject, CommandId::OpenProject }) {
            QAction *action = command(id);
            auto *button = new QPushButton(action->text(), m_startPanel);
            button->setObjectName(action->objectName());
            button->setMinimumSize(180, 40);
            button->setEnabled(action->isEnabled());
            connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
            connect(button, &QPushButton::clicked, action, &QAction::trigger);
            buttons->addWidget(button);
        }
        buttons->addStretch(1);
    }

    // The frame's own commands.
    QAction *settings = command(CommandId::Settings);
    settings->setEnabled(true);
    connect(settings, &QAction::triggered, this, &TMainForm::showSettingsPage);
    for (const CommandId id : { CommandId::Help, CommandId::ShowHelp }) {
        QAction *help = command(id);
        help->setEnabled(true);
        connect(help, &QAction::triggered, this, &TMainForm::showHelp);
    }
    QAction *quit = command(CommandId::QuickExit);
    quit->setEnabled(true);
    connect(quit, &QAction::triggered, this, &TMainForm::quickExit);
    QAction *closeAction = command(CommandId::CloseProgram);
    closeAction->setEnabled(true);
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    // The online update itself is not part of this program: it is updated through the
    // system's package management. The command keeps its log entry and says so plainly.
    QAction *checkUpdate = command(CommandId::CheckUpdateNow);
    checkUpdate->setEnabled(true);
    connect(checkUpdate, &QAction::triggered, this, [this] {
        if (m_log->isActive())
            m_log->writeLogEntry(u" Checked for Update online"_s);
        MessageBox::information(this,
            programTitle(),
            programTitle()
                + u" wird über die Paketverwaltung Ihres Systems aktualisiert. "
                  u"Eine Aktualisierung aus dem Programm heraus gibt es in dieser Version nicht."_s);
    });
    QAction *toPages = command(CommandId::ToPageManager);
    toPages->setEnabled(true);
    connect(toPages, &QAction::triggered, this, [this] { switchToPage(PageSeiten); });
    m_ribbon->addCommand(PageAnmeldung, u"Navigation"_s, toPages);
}

QWidget *TMainForm::page(int index) const
{
    return m_pages.value(index);
}

void TMainForm::setPageContent(int index, QWidget *content)
{
    QWidget *host = page(index);
    if (!host || !content)
        return;
    if (QWidget *old = m_pageContents.at(index); old && old != content) {
        host->layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    content->setParent(host);
    host->layout()->addWidget(content);
    content->show();
    m_pageContents[index] = content;
}

int TMainForm::currentPage() const
{
    return m_pageStack->currentIndex();
}

void TMainForm::addPageSwitchHook(SwitchStage stage, PageSwitchHook hook)
{
    if (hook)
        m_switchHooks[stage].append(std::move(hook));
}

bool TMainForm::runSwitchHooks(SwitchStage stage, int page)
{
    // A copy: a hook may add hooks while it runs.
    const QList<PageSwitchHook> hooks = m_switchHooks[stage];
    for (const PageSwitchHook &hook : hooks) {
        if (!hook(page))
            return false;
    }
    return true;
}

bool TMainForm::switchToPage(int index)
{
    if (index < 0 || index >= PageCount)
        return false;
    ++m_switchDepth;
    const auto done = qScopeGuard([this] {
        --m_switchDepth;
        // The ribbon shows the page that is current, also when the switch stopped.
        m_ribbon->setCurrentTab(currentPage());
    });

    m_statusLabel->clear();
    statusBar()->clearMessage();
    for (const CommandId id : disabledOnSwitch)
        command(id)->setEnabled(false);

    if (!runSwitchHooks(SwitchStage::Leave, index) || !runSwitchHooks(SwitchStage::Prepare, index))
        return false;
    const bool needsContactData = index == PageSuchmaschinen || index == PageAnmeldung || index == PageHalbautomatisch;
    if (needsContactData && !runSwitchHooks(SwitchStage::Check, index))
        return false;
    if (!runSwitchHooks(SwitchStage::Load, index))
        return false;

    m_pageStack->setCurrentIndex(index);
    if (index == PageEinstellungen && !m_settingsShown) {
        m_settingsShown = true;
    }
    updateVisibility();
    m_ribbon->setCurrentTab(index);
    Q_EMIT pageSwitched(index);
    return true;
}

QAction *TMainForm::command(const QString &caption) const
{
    if (QAction *action = m_commands.value(caption))
        return action;
    const QString key = lookupKey(caption);
    for (auto it = m_commands.cbegin(); it != m_commands.cend(); ++it) {
        if (it.value()->objectName() == key)
            return it.value();
    }
    return nullptr;
}

QAction *TMainForm::command(CommandId id) const
{
    return m_commandById.value(static_cast<int>(id));
}

CommandId TMainForm::commandId(const QAction *action)
{
    bool ok = false;
    const int id = action ? action->property("commandId").toInt(&ok) : -1;
    return ok ? static_cast<CommandId>(id) : CommandId::Count;
}

QStringList TMainForm::commandCaptions() const
{
    return m_commandOrder;
}

QAction *TMainForm::addCommand(CommandId id, int tab, const QString &group, const QString &caption)
{
    QAction *action = command(id);
    if (!action) {
        action = makeCommand(id, caption);
        action->setEnabled(true);
    }
    if (tab >= 0 && tab < PageCount)
        m_ribbon->addCommand(tab, group, action);
    return action;
}

void TMainForm::showSettingsPage()
{
    m_settingsShown = true;
    updateVisibility();
    switchToPage(PageEinstellungen);
}

bool TMainForm::showHelp()
{
    // The closing quote completes the quoted "file:///" form the shell fallback builds.
    return OpenAddress(m_paths.program(u"help/help.html"_s) + u'"');
}

void TMainForm::setCurrentProject(const QString &folder, const QString &name)
{
    if (folder == m_projectFolder && name == m_projectName)
        return;
    m_projectFolder = folder;
    m_projectName = name;
    updateCaption();
    Q_EMIT currentProjectChanged();
}

void TMainForm::setCurrentProjectName(const QString &name)
{
    if (name == m_projectName)
        return;
    m_projectName = name;
    updateCaption();
    Q_EMIT currentProjectChanged();
}

void TMainForm::updateCaption()
{
    setWindowTitle(mainWindowCaption(hasOpenProject(), m_projectName));
}

void TMainForm::setWorkPagesVisible(bool visible)
{
    m_workPagesVisible = visible;
    updateVisibility();
}

void TMainForm::updateVisibility()
{
    for (int i = 0; i < PageCount; ++i)
        m_ribbon->setTabVisible(i, i == PageEinstellungen ? m_settingsShown : m_workPagesVisible);
    m_ribbon->setTabsShown(m_workPagesVisible || m_settingsShown);
    // The tool and report menus open up with a project, as the ribbon does.
    for (QMenu *menu : std::as_const(m_projectMenus))
        menu->setEnabled(m_workPagesVisible);
    const bool showPages = m_workPagesVisible || (m_settingsShown && currentPage() == PageEinstellungen);
    m_central->setCurrentWidget(showPages ? static_cast<QWidget *>(m_pageStack) : m_startPanel);
}

QString TMainForm::windowPositionFile() const
{
    return m_paths.program(u"windowpos.ini"_s);
}

bool TMainForm::restoreWindowPosition()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const WindowPositionStore store(windowPositionFile());
    WindowPlacement current;
    current.normal = geometry();
    const auto placement = store.load(
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(), objectName(), screen->size(), current);
    if (!placement)
        return false;
    setGeometry(WindowPositionStore::fitToScreen(placement->normal, screen->availableGeometry()));
    // A window closed minimised comes back in its normal state.
    if (placement->state == WindowPlacement::Maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
    return true;
}

void TMainForm::saveWindowPosition() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    WindowPlacement placement;
    placement.state = isMaximized() ? WindowPlacement::Maximised
                                    : (isMinimized() ? WindowPlacement::Minimised : WindowPlacement::Normal);
    placement.normal = normalGeometry().isValid() && !normalGeometry().isEmpty() ? normalGeometry() : geometry();
    QString error;
    if (!WindowPositionStore(windowPositionFile())
             .save(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(),
                 objectName(),
                 screen->size(),
                 placement,
                 &error))
        qCWarning(lcMainForm) << "window position not saved:" << error;
}

void TMainForm::setParallelProcesses(int count)
{
    count = qBound(1, count, 10);
    if (count == m_parallelProcesses)
        return;
    m_parallelProcesses = count;
    Q_EMIT parallelProcessesChanged(count);
}

QString TMainForm::parallelProcessesText(int count)
{
    return QString::number(count) + u" parallele Prozesse"_s;
}

void TMainForm::setMayClose(bool mayClose)
{
    if (mayClose == m_mayClose)
        return;
    // A close the user asked for during an earlier busy time was either carried out when
    // that work ended or given up; it must not close the window when later work ends.
    if (!mayClose)
        m_closeRequested = false;
    m_mayClose = mayClose;
    Q_EMIT mayCloseChanged(mayClose);
}

void TMainForm::setStatusText(const QString &text)
{
    m_statusLabel->setText(text);
}

void TMainForm::addCloseSaveStep(CloseSequence::Stage stage, CloseSequence::Step step)
{
    m_closeSequence.add(stage, std::move(step));
}

void TMainForm::setTerminator(Terminator terminator)
{
    m_terminator = terminator ? std::move(terminator) : Terminator(&killProcessNow);
}

void TMainForm::setDriveCheck(DriveCheck check)
{
    m_driveCheck = check ? std::move(check) : DriveCheck(&programFolderNeedsDriveWarning);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (m_ending) {
        event->accept();
        return;
    }
    Q_EMIT closeQuery();
    m_closeRequested = true;
    if (!m_mayClose) {
        event->ignore();
        return;
    }
    event->accept();
    runFullClose();
}

void TMainForm::runFullClose()
{
    m_ending = true;
    m_closeSequence.run();
    endProcess();
}

void TMainForm::saveProgramSettings()
{
    QString error;
    if (!m_settings->save(m_paths.program(u"Program.ini"_s), &error))
        qCWarning(lcMainForm) << "program settings not saved:" << error;
    // The keyring stores the password asynchronously; the process must not end before.
    if (m_passwordStore && m_passwordStore->isBusy()) {
        QEventLoop loop;
        connect(m_passwordStore, &ProxyPasswordStore::stored, &loop, &QEventLoop::quit);
        connect(m_passwordStore, &ProxyPasswordStore::sessionOnlyChanged, &loop, &QEventLoop::quit);
        connect(m_passwordStore, &QObject::destroyed, &loop, &QEventLoop::quit);
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        if (m_passwordStore->isBusy())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

void TMainForm::quickExit()
{
    if (!m_mayClose || m_ending)
        return;
    m_ending = true;
    Q_EMIT quickExitStarting();
    QFile::remove(m_paths.temp(u"quorbit.bin"_s));
    saveProgramSettings();
    endProcess();
}

void TMainForm::endProcess()
{
    m_terminator();
    // Only reached when a test replaced the terminator: leave the window closed.
    hide();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    const QString recentFile = m_paths.program(u"ribbon_settings.txt"_s);
    if (QFile::exists(recentFile)) {
        m_recent->clear();
        m_recent->load(recentFile);
    }
    Q_EMIT shown();
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || m_ending)
        return;
    if (m_inActivation || m_activationQueued)
        return;
    if (m_sinceActivationDialog.isValid() && m_sinceActivationDialog.elapsed() < 500)
        return;
    // Dialogs are not opened from inside the event that activates the window.
    m_activationQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_activationQueued = false;
        handleActivation();
    });
}

void TMainForm::handleActivation()
{
    if (m_inActivation || m_ending)
        return;
    m_inActivation = true;
    const auto done = qScopeGuard([this] { m_inActivation = false; });
    bool dialogShown = false;
    if (m_firstActivation) {
        m_firstActivation = false;
        if (!QFile::exists(m_paths.program(u"NoTip.ini"_s))) {
            showStartTips();
            dialogShown = true;
        }
    }
    if (m_driveCheck(m_paths.programFolder)) {
        checkDrive();
        dialogShown = true;
    }
    if (dialogShown)
        m_sinceActivationDialog.start();
}

void TMainForm::showStartTips()
{
    m_tips->dontShowAgainBox()->setChecked(false);
    m_tips->exec();
    if (m_tips->suppressTips()) {
        QString error;
        if (!writeFileAtomically(m_paths.program(u"NoTip.ini"_s), QByteArray(), &error))
            qCWarning(lcMainForm) << "NoTip.ini not written:" << error;
    }
}

void TMainForm::checkDrive()
{
    MessageBox::information(this,
        programTitle(),
        u"Achtung! Sie starten "_s + programTitle()
            + u" von einem Laufwerk, das nich NTFS formatiert ist! Das kann zum Problemen beim speichern der Reporte führen!"_s);
}

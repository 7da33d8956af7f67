#pragma once

#include "core/app/closesequence.h"
#include "core/app/datapaths.h"
#include "gui/app/commandid.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>

class ActivityLog;
class ConnectionCheck;
class GridLayouts;
class ProgramSettings;
class ProxyPasswordStore;
class QAction;
class QLabel;
class QMenu;
class QNetworkAccessManager;
class QStackedWidget;
class RecentProjects;
class Ribbon;
class SettingsPage;
class TTipsForm;
class Workspace;

/// The main window: the ribbon with its application menu, the eight work pages and the
/// program state every part shares (data folders, settings, activity log, the open project,
/// the parallel processes, whether the program may close).
///
/// Other subsystems plug in from outside, without editing this class:
/// - Pages: `setPageContent(index, widget)` puts a widget on one of the eight pages.
/// - Commands: every command of the ribbon and the application menu is a QAction with a
///   CommandId, found with `command(id)`; the caption is only shown. Commands of features not
///   built here start disabled: the binder that owns the feature enables the action and
///   connects its `triggered` signal. `addCommand()` adds a further button to a tab.
///   `command(caption)` (exactly as shown, or without "&" and line breaks) finds the first
///   command of that caption; it is meant for tests that click what a user reads.
/// - Page switch: `switchToPage(page)` runs the hooks added with `addPageSwitchHook()` stage by
///   stage (Leave, Prepare, Check, Load), each stage in the order the hooks were added. A
///   hook gets the target page and answers false to stop the switch; the contact-data check
///   does so after switching to page 1 itself (a nested switchToPage() is allowed). Check
///   hooks run only for the pages that need complete contact data (2, 3 and 4). Then the
///   page and its ribbon tab are shown and pageSwitched() is emitted.
/// - Full close ("Programm beenden" or the window's close button): closeQuery() is emitted
///   first (stop the crawler there); the window closes only while mayClose() is true,
///   otherwise closeRequested() turns true and the owner of the busy work calls close()
///   again when it ends. Saving steps are added with `addCloseSaveStep(stage, step)`; the
///   stages run in the order of CloseSequence::Stage, then the process ends.
/// - Ending the process: after the last step the terminator runs. By default it flushes
///   the C streams and calls std::_Exit(0): every file of the program is written through
///   QSaveFile and already on disk, and nothing (no destructor, no pending event) may write
///   after the final log entry. Tests replace it with setTerminator() so they survive.
/// - Activation: at the first activation the start tips "Tipps" open modally unless
///   "NoTip.ini" exists in the program folder, and every activation checks the drive.
///
/// In GUI tests: create the form on a DataPaths::forRoot() data root, write an empty
/// "NoTip.ini" there first (or the modal tips block a shown window), call
/// setTerminator([]{}) and setDriveCheck([](const QString &) { return false; }), and use
/// MessageBox::setSuppressPlainBoxes(true).
class TMainForm final : public QMainWindow
{
    Q_OBJECT

public:
    enum Page : int {
        PageSeiten = 0, ///< "1. Schritt: Seiten"
        PageKontaktdaten = 1, ///< "2. Schritt: Kontaktdaten"
        PageSuchmaschinen = 2, ///< "3. Schritt: Suchmaschinen "
        PageAnmeldung = 3, ///< "4. Schritt: Anmeldung "
        PageHalbautomatisch = 4, ///< "halbaut. Anmeldung "
        PageAnalyse = 5, ///< "Analyse "
        PageEinstellungen = 6, ///< "Einstellungen "
        PageGoogle = 7, ///< "Google"
    };
    static constexpr int PageCount = 8;

    enum class SwitchStage {
        Leave, ///< every switch first: clear status texts, save the open project
        Prepare, ///< fill the target page (webmaster grid, report header, semi-automatic list)
        Check, ///< pages 2, 3, 4 only: contact-data check; false stops the switch
        Load, ///< after the check: load records, fill drop-downs, prepare the analysis page
    };
    using PageSwitchHook = std::function<bool(int page)>;
    using Terminator = std::function<void()>;
    using DriveCheck = std::function<bool(const QString &programFolder)>;

    /// Builds the window in the start-up order: folders, activity log, program settings,
    /// the " started" log entry, "reports/". No project is open afterwards.
    explicit TMainForm(Workspace *workspace, QWidget *parent = nullptr);
    /// The same with a workspace of its own on that data root (tests and tools).
    explicit TMainForm(const DataPaths &paths, QWidget *parent = nullptr);
    ~TMainForm() override;

    /// The objects the windows share; handed to every binder.
    Workspace *workspace() const { return m_workspace; }

    static QString pageCaption(int page);
    static QString ribbonTabCaption(int page);

    const DataPaths &paths() const { return m_paths; }
    ProgramSettings *settings() const { return m_settings; }
    ActivityLog *activityLog() const { return m_log; }
    /// The column layouts of the grids ("guisettings.ini"), written at the close.
    GridLayouts *gridLayouts() const { return m_gridLayouts; }
    /// Shared network access for components of the UI thread.
    QNetworkAccessManager *networkManager() const { return m_network; }
    /// Holds "ignore connection warnings until the program ends".
    ConnectionCheck *connectionCheck() const { return m_connectionCheck; }
    RecentProjects *recentProjects() const { return m_recent; }
    Ribbon *ribbon() const { return m_ribbon; }
    SettingsPage *settingsPage() const { return m_settingsPage; }
    TTipsForm *tipsForm() const { return m_tips; }
    /// The first line of "ver.ini" without "Version ".
    QString versionText() const { return m_versionText; }
    /// Keeps the proxy password in the keyring; the close waits for it to be stored.
    void setPasswordStore(ProxyPasswordStore *store);

    // Pages
    QWidget *page(int index) const;
    /// Puts content on the page (filling it); content set before is deleted.
    void setPageContent(int index, QWidget *content);
    int currentPage() const;
    /// The page switch sequence; answers whether the page was reached.
    bool switchToPage(int index);
    bool isSwitchingPage() const { return m_switchDepth > 0; }
    void addPageSwitchHook(SwitchStage stage, PageSwitchHook hook);

    // Commands
    QAction *command(CommandId id) const;
    QAction *command(const QString &caption) const;
    /// The id of one of this window's command actions; CommandId::Count for any other action.
    static CommandId commandId(const QAction *action);
    QStringList commandCaptions() const;
    /// A command button on a ribbon tab, in the named group, for an id the command table does
    /// not place; returns its action (enabled when it is new).
    QAction *addCommand(CommandId id, int tab, const QString &group, const QString &caption);
    /// Makes the settings page and its ribbon tab visible and switches to page 6.
    void showSettingsPage();
    /// Opens "help/help.html" of the program folder.
    bool showHelp();

    // The open project (its folder name below "Projects/").
    QString currentProjectFolder() const { return m_projectFolder; }
    QString currentProjectName() const { return m_projectName; }
    bool hasOpenProject() const { return !m_projectFolder.isEmpty(); }
    /// Makes the folder the current project (empty folder: none open) and updates the caption.
    void setCurrentProject(const QString &folder, const QString &name);
    /// The project name edit changed.
    void setCurrentProjectName(const QString &name);
    /// Caption = program title without a project, title + " - " + label + " : " + name with one.
    void updateCaption();
    /// Ribbon tab groups and headers and the work pages; hidden while no project is open.
    void setWorkPagesVisible(bool visible);
    bool workPagesVisible() const { return m_workPagesVisible; }

    // Shared state
    int parallelProcesses() const { return m_parallelProcesses; }
    /// Clamped to 1..10.
    void setParallelProcesses(int count);
    /// "5 parallele Prozesse"
    static QString parallelProcessesText(int count);
    bool mayClose() const { return m_mayClose; }
    /// False while a crawl or an aborted submission run is busy. Turning it false starts a
    /// new busy time and forgets an older close request.
    void setMayClose(bool mayClose);
    /// The user tried to close while busy; the owner of the busy work calls close() when
    /// it has ended.
    bool closeRequested() const { return m_closeRequested; }
    bool firstActivation() const { return m_firstActivation; }
    void setStatusText(const QString &text);

    // Ending
    void addCloseSaveStep(CloseSequence::Stage stage, CloseSequence::Step step);
    void setTerminator(Terminator terminator);
    /// "Beenden": only while mayClose(); deletes the crawler result file, saves the program
    /// settings and ends, without the other close steps and without a log entry.
    void quickExit();
    /// True once the process is being ended (the close steps ran or are running).
    bool isEnding() const { return m_ending; }

    /// Replaces the file-system test behind the drive warning (tests).
    void setDriveCheck(DriveCheck check);
    /// What happens when the window becomes the active window: start tips at the first
    /// activation, the drive warning every time.
    void handleActivation();

Q_SIGNALS:
    void currentProjectChanged();
    void pageSwitched(int page);
    /// The window is about to be closed: stop work that can be stopped (the crawler).
    void closeQuery();
    /// "Beenden" is about to end the process: busy work saves what must not be lost.
    void quickExitStarting();
    /// An entry of the recent-projects pane was clicked.
    void recentProjectActivated(const QString &name);
    void parallelProcessesChanged(int count);
    void mayCloseChanged(bool mayClose);
    /// The window was shown (pass proxy settings on, set up the update check).
    void shown();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TMainForm(Workspace *workspace, QWidget *parent, bool ownsWorkspace);
    void buildCommands();
    void buildPages();
    QAction *makeCommand(CommandId id, const QString &caption);
    bool runSwitchHooks(SwitchStage stage, int page);
    void updateVisibility();
    QString windowPositionFile() const;
    bool restoreWindowPosition();
    void saveWindowPosition() const;
    void runFullClose();
    void saveProgramSettings();
    void endProcess();
    void showStartTips();
    void checkDrive();

    Workspace *m_workspace;
    bool m_ownsWorkspace;
    DataPaths m_paths;
    ProgramSettings *m_settings = nullptr;
    ActivityLog *m_log = nullptr;
    GridLayouts *m_gridLayouts = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    ConnectionCheck *m_connectionCheck = nullptr;
    RecentProjects *m_recent = nullptr;
    QPointer<ProxyPasswordStore> m_passwordStore;
    QString m_versionText;

    Ribbon *m_ribbon = nullptr;
    QStackedWidget *m_central = nullptr;
    QWidget *m_startPanel = nullptr;
    QStackedWidget *m_pageStack = nullptr;
    QList<QWidget *> m_pages;
    QList<QPointer<QWidget>> m_pageContents;
    SettingsPage *m_settingsPage = nullptr;
    TTipsForm *m_tips = nullptr;
    QLabel *m_statusLabel = nullptr;
    QList<QMenu *> m_projectMenus;

    QList<QAction *> m_commandById = QList<QAction *>(static_cast<int>(CommandId::Count), nullptr);
    QHash<QString, QAction *> m_commands;
    QStringList m_commandOrder;
    std::map<SwitchStage, QList<PageSwitchHook>> m_switchHooks;
    CloseSequence m_closeSequence;
    Terminator m_terminator;
    DriveCheck m_driveCheck;

    QString m_projectFolder;
    QString m_projectName;
    int m_parallelProcesses = 5;
    int m_switchDepth = 0;
    bool m_workPagesVisible = false;
    bool m_settingsShown = false;
    bool m_mayClose = true;
    bool m_closeRequested = false;
    QString m_lastLogError;
    bool m_firstActivation = true;
    bool m_ending = false;
    bool m_activationQueued = false;
    bool m_inActivation = false;
    // Closing a dialog that the activation itself opened re-activates the window; that is
    // not a new activation and must not bring the same warning up again.
    QElapsedTimer m_sinceActivationDialog;
};

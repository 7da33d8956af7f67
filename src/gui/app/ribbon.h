#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;

/// The ribbon of the main window: an application-menu button with the recent-projects pane,
/// a row of tabs, and under it the groups of command buttons of the current tab. Buttons are
/// views of QActions, so a command that also sits in the application menu is one action.
///
/// setTabsShown(false) hides the tab row and the groups (no project open); the application
/// menu button always stays.
class Ribbon final : public QWidget
{
    Q_OBJECT

public:
    explicit Ribbon(QWidget *parent = nullptr);

    /// Appends a tab; returns its index.
    int addTab(const QString &caption);
    int count() const;
    QString tabCaption(int tab) const;

    /// Adds a button for the action to the named group of the tab (the group is created at
    /// the end of the tab when it does not exist yet).
    QToolButton *addCommand(int tab, const QString &group, QAction *action);
    /// The group titles of a tab, left to right.
    QStringList groups(int tab) const;
    /// The actions shown in one group, left to right.
    QList<QAction *> commands(int tab, const QString &group) const;

    int currentTab() const;
    /// Selects a tab without emitting tabActivated().
    void setCurrentTab(int tab);
    void setTabVisible(int tab, bool visible);
    bool isTabVisible(int tab) const;
    void setTabsShown(bool shown);
    bool tabsShown() const { return m_tabsShown; }

    QToolButton *applicationButton() const { return m_appButton; }
    QMenu *applicationMenu() const { return m_appMenu; }
    /// Shows the names in the recent-projects pane, first entry on top.
    void setRecentProjects(const QStringList &names);
    QListWidget *recentProjectsView() const { return m_recentList; }

Q_SIGNALS:
    /// The user picked a tab.
    void tabActivated(int tab);
    /// The user clicked an entry of the recent-projects pane.
    void recentProjectActivated(const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Group
    {
        QString title;
        QWidget *box = nullptr;
        QHBoxLayout *buttons = nullptr;
        /// The same commands as small buttons, text beside the icon, in up to three rows:
        /// what a narrow window shows before it folds the group away.
        QWidget *compactBox = nullptr;
        QGridLayout *compactButtons = nullptr;
        /// Stands in for the group when the tab is too narrow: one button with the
        /// group's commands as a drop-down menu.
        QToolButton *collapsed = nullptr;
        QList<QAction *> actions;
    };
    struct Tab
    {
        QWidget *panel = nullptr;
        QHBoxLayout *layout = nullptr;
        QList<Group> groups;
    };
    Group &group(int tab, const QString &title);
    void onRecentClicked(QListWidgetItem *item);
    void updateShown();
    void updatePanelHeight();
    /// Makes each tab fit the ribbon's width: first groups are shown compact (small buttons in
    /// rows), last group first; only then folded into their drop-down buttons.
    void fitGroups();
    void showGroupAs(Group &g, int form);

    QToolButton *m_appButton = nullptr;
    QMenu *m_appMenu = nullptr;
    QListWidget *m_recentList = nullptr;
    QTabBar *m_tabBar = nullptr;
    QStackedWidget *m_panels = nullptr;
    QList<Tab> m_tabs;
    bool m_tabsShown = true;
    bool m_settingTab = false;
};

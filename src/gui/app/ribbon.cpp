#include "ribbon.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCompactRows = 3;

enum GroupForm { Large, Compact, Folded };

// A group's frame: its buttons, and its title greyed out along the bottom edge.
QFrame *groupFrame(QWidget *parent, const QString &title, QLayout *buttons)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);
    column->addLayout(buttons);
    column->addStretch(1);
    auto *label = new QLabel(title, frame);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    column->addWidget(label);
    return frame;
}

} // namespace

Ribbon::Ribbon(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"Ribbon"_s);

    m_appButton = new QToolButton(this);
    m_appButton->setObjectName(u"ApplicationMenuButton"_s);
    m_appButton->setText(u"Datei"_s);
    m_appButton->setPopupMode(QToolButton::InstantPopup);
    m_appButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Like a ribbon's application button: the menu opens on the whole button, so no arrow is
    // drawn (in several styles it sat over the text), and the text gets room on both sides.
    m_appButton->setStyleSheet(u"QToolButton#ApplicationMenuButton { padding: 3px 14px; }"
                               "QToolButton#ApplicationMenuButton::menu-indicator { image: none; width: 0px; }"_s);
    m_appMenu = new QMenu(m_appButton);
    m_appMenu->setObjectName(u"ApplicationMenu"_s);
    m_appButton->setMenu(m_appMenu);

    // The recent-projects pane sits below the commands of the application menu.
    auto *pane = new QWidget(m_appMenu);
    auto *paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(8, 4, 8, 4);
    auto *paneTitle = new QLabel(u"<b>Zuletzt verwendete Projekte</b>"_s, pane);
    m_recentList = new QListWidget(pane);
    m_recentList->setObjectName(u"RecentProjectsList"_s);
    m_recentList->setMinimumWidth(260);
    m_recentList->setMaximumHeight(180);
    paneLayout->addWidget(paneTitle);
    paneLayout->addWidget(m_recentList);
    auto *recentAction = new QWidgetAction(m_appMenu);
    recentAction->setDefaultWidget(pane);
    connect(m_appMenu, &QMenu::aboutToShow, this, [this, recentAction] {
        // Commands are added by the owner after construction; keep the pane last.
        m_appMenu->removeAction(recentAction);
        m_appMenu->addSeparator();
        m_appMenu->addAction(recentAction);
    });
    connect(m_recentList, &QListWidget::itemClicked, this, &Ribbon::onRecentClicked);

    m_tabBar = new QTabBar(this);
    m_tabBar->setObjectName(u"RibbonTabs"_s);
    m_tabBar->setExpanding(false);
    m_tabBar->setDrawBase(false);
    m_tabBar->setUsesScrollButtons(true);
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            m_panels->setCurrentIndex(index);
        if (!m_settingTab && index >= 0)
            Q_EMIT tabActivated(index);
    });

    m_panels = new QStackedWidget(this);
    m_panels->setObjectName(u"RibbonGroups"_s);
    m_panels->setFrameShape(QFrame::StyledPanel);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    // Left aligned: while no project is open the tab row is hidden and the button stands alone.
    top->addWidget(m_appButton, 0, Qt::AlignLeft);
    top->addWidget(m_tabBar, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(m_panels);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

int Ribbon::addTab(const QString &caption)
{
    Tab tab;
    // A narrow window scrolls the groups rather than squeezing the buttons.
    auto *scroller = new QScrollArea(m_panels);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->viewport()->setAutoFillBackground(false);
    tab.panel = new QWidget(scroller);
    tab.panel->setAutoFillBackground(false);
    tab.layout = new QHBoxLayout(tab.panel);
    tab.layout->setContentsMargins(4, 4, 4, 4);
    tab.layout->addStretch(1);
    scroller->setWidget(tab.panel);
    m_panels->addWidget(scroller);
    m_tabs.append(tab);
    m_settingTab = true;
    const int index = m_tabBar->addTab(caption);
    m_settingTab = false;
    return index;
}

int Ribbon::count() const
{
    return m_tabs.size();
}

QString Ribbon::tabCaption(int tab) const
{
    return m_tabBar->tabText(tab);
}

Ribbon::Group &Ribbon::group(int tab, const QString &title)
{
    Tab &t = m_tabs[tab];
    for (Group &g : t.groups) {
        if (g.title == title)
            return g;
    }
    Group g;
    g.title = title;
    g.buttons = new QHBoxLayout;
    g.buttons->setSpacing(2);
    g.box = groupFrame(t.panel, title, g.buttons);
    g.compactButtons = new QGridLayout;
    g.compactButtons->setSpacing(0);
    g.compactButtons->setHorizontalSpacing(2);
    g.compactBox = groupFrame(t.panel, title, g.compactButtons);
    g.compactBox->hide();
    // Keep the stretch that closes the row at the end.
    t.layout->insertWidget(t.layout->count() - 1, g.box);
    t.layout->insertWidget(t.layout->count() - 1, g.compactBox);
    g.collapsed = new QToolButton(t.panel);
    g.collapsed->setText(title);
    g.collapsed->setToolButtonStyle(Qt::ToolButtonTextOnly);
    g.collapsed->setPopupMode(QToolButton::InstantPopup);
    g.collapsed->setMinimumHeight(44);
    g.collapsed->setMenu(new QMenu(g.collapsed));
    g.collapsed->hide();
    t.layout->insertWidget(t.layout->count() - 1, g.collapsed);
    t.groups.append(g);
    return t.groups.last();
}

QToolButton *Ribbon::addCommand(int tab, const QString &groupTitle, QAction *action)
{
    Q_ASSERT(tab >= 0 && tab < m_tabs.size());
    Group &g = group(tab, groupTitle);
    auto *button = new QToolButton(g.box);
    button->setDefaultAction(action);
    button->setToolButtonStyle(action->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumHeight(44);
    g.buttons->addWidget(button);

    // Filled column by column, three rows each, as a ribbon's small buttons are.
    auto *small = new QToolButton(g.compactBox);
    small->setDefaultAction(action);
    small->setToolButtonStyle(action->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    small->setAutoRaise(true);
    const int extent = style()->pixelMetric(QStyle::PM_SmallIconSize);
    small->setIconSize(QSize(extent, extent));
    small->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const int index = static_cast<int>(g.actions.size());
    g.compactButtons->addWidget(small, index % kCompactRows, index / kCompactRows, Qt::AlignLeft);

    g.collapsed->menu()->addAction(action);
    g.actions.append(action);
    updatePanelHeight();
    fitGroups();
    return button;
}

QStringList Ribbon::groups(int tab) const
{
    QStringList titles;
    for (const Group &g : m_tabs.value(tab).groups)
        titles.append(g.title);
    return titles;
}

QList<QAction *> Ribbon::commands(int tab, const QString &groupTitle) const
{
    for (const Group &g : m_tabs.value(tab).groups) {
        if (g.title == groupTitle)
            return g.actions;
    }
    return {};
}

int Ribbon::currentTab() const
{
    return m_tabBar->currentIndex();
}

void Ribbon::setCurrentTab(int tab)
{
    m_settingTab = true;
    m_tabBar->setCurrentIndex(tab);
    m_panels->setCurrentIndex(tab);
    m_settingTab = false;
}

void Ribbon::setTabVisible(int tab, bool visible)
{
    m_settingTab = true;
    m_tabBar->setTabVisible(tab, visible);
    m_settingTab = false;
    updateShown();
}

bool Ribbon::isTabVisible(int tab) const
{
    return m_tabBar->isTabVisible(tab);
}

void Ribbon::setTabsShown(bool shown)
{
    m_tabsShown = shown;
    updateShown();
}

void Ribbon::updateShown()
{
    bool anyVisible = false;
    for (int i = 0; i < m_tabBar->count(); ++i)
        anyVisible = anyVisible || m_tabBar->isTabVisible(i);
    m_tabBar->setVisible(m_tabsShown && anyVisible);
    m_panels->setVisible(m_tabsShown && anyVisible);
}

void Ribbon::updatePanelHeight()
{
    // As high as the highest form any group can take, so switching forms never moves the page.
    int height = 0;
    for (const Tab &t : std::as_const(m_tabs)) {
        height = qMax(height, t.panel->sizeHint().height());
        const QMargins margins = t.layout->contentsMargins();
        for (const Group &g : t.groups)
            height = qMax(height, g.compactBox->sizeHint().height() + margins.top() + margins.bottom());
    }
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_panels->setFixedHeight(height + scrollBar + 2 * m_panels->frameWidth());
}

void Ribbon::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitGroups();
}

void Ribbon::showGroupAs(Group &g, int form)
{
    g.box->setVisible(form == Large);
    g.compactBox->setVisible(form == Compact);
    g.collapsed->setVisible(form == Folded);
}

void Ribbon::fitGroups()
{
    // Measured from the ribbon itself: the group area may be hidden (no project open) and
    // then has no width of its own yet.
    const QMargins margins = layout()->contentsMargins();
    const int available = width() - margins.left() - margins.right() - 2 * m_panels->frameWidth();
    if (available <= 0)
        return;
    const auto tooWide = [available](const Tab &t) {
        t.layout->invalidate();
        return t.panel->sizeHint().width() > available;
    };
    for (Tab &t : m_tabs) {
        for (Group &g : t.groups)
            showGroupAs(g, Large);
        for (qsizetype i = t.groups.size() - 1; i >= 0 && tooWide(t); --i) {
            if (t.groups[i].actions.size() >= 2)
                showGroupAs(t.groups[i], Compact);
        }
        // The scroll area stays as the last resort for a window narrower than every folded group.
        for (qsizetype i = t.groups.size() - 1; i >= 0 && tooWide(t); --i) {
            if (t.groups[i].actions.size() >= 2)
                showGroupAs(t.groups[i], Folded);
        }
    }
}

void Ribbon::setRecentProjects(const QStringList &names)
{
    m_recentList->clear();
    for (const QString &name : names)
        m_recentList->addItem(name);
}

void Ribbon::onRecentClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString name = item->text();
    m_appMenu->close();
    Q_EMIT recentProjectActivated(name);
}

// The main window at the sizes people use: nothing squeezed, nothing out of reach. Built
// as the program builds it, with a project open, so every page has its real content.

#include "core/app/connectioncheck.h"
#include "core/app/datapaths.h"
#include "gui/analysis/analysiscontroller.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/app/ribbon.h"
#include "gui/app/settingspage.h"
#include "gui/engines/enginescontroller.h"
#include "gui/projects/newform.h"
#include "gui/projects/projectcontroller.h"
#include "gui/spider/spidercontroller.h"
#include "gui/submission/submissioncontroller.h"
#include "gui/widgets/submissiongridpanel.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

// Qt Test suite that builds the main window the way the program does, with its page controllers
// installed. At given window sizes it checks that fields and buttons keep their size hints and
// that every ribbon command stays reachable without sideways scrolling. init and cleanup give each
// test row a fresh window.
class TestWindowFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void settingsPageScrollsInsteadOfSqueezing_data();
    void settingsPageScrollsInsteadOfSqueezing();
    void ribbonKeepsEveryCommandInReach_data();
    void ribbonKeepsEveryCommandInReach();
    void firstStartSizeShowsEveryAnalysisCommand_data();
    void firstStartSizeShowsEveryAnalysisCommand();
    void menuButtonStaysLeftWithoutProject();
    void startPanelButtonsRunTheProjectCommands();

private:
    // Creates a project through the same command a user triggers, and fails the test unless a
    // project is open afterwards.
    void openProject();

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<TMainForm> m_form;
    // Created in init with the form passed in, and kept so the tests can reach its new-project
    // dialog; the test does not delete it itself.
    ProjectController *m_projects = nullptr;
};

void TestWindowFit::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    const DataPaths paths = DataPaths::forRoot(m_root->path());
    QFile noTips(paths.program(u"NoTip.ini"_s));
    QVERIFY(noTips.open(QIODevice::WriteOnly));
    noTips.close();
    MessageBox::setSuppressPlainBoxes(true);
    MessageBox::clearShown();

    m_form = std::make_unique<TMainForm>(paths);
    // The terminator does nothing, the drive check always answers false and connection checks are
    // ignored until exit, so none of these hooks acts on its own while the window runs under test.
    m_form->setTerminator([] {});
    m_form->setDriveCheck([](const QString &) { return false; });
    m_form->connectionCheck()->setIgnoreUntilExit(true);
    m_projects = new ProjectController(m_form->workspace(), m_form.get());
    m_projects->install(m_form.get());
    // The engines controller has to exist before the submission controller, whose page takes its
    // record grid from engines->submissionGrid().
    auto *engines = new EnginesController(m_form->workspace(), m_form.get());
    engines->install(m_form.get());
    SubmissionController::install(m_form->workspace(), m_form.get())->page()->setRecordGrid(engines->submissionGrid());
    AnalysisController::install(m_form->workspace(), m_form.get());
    SpiderController::install(m_form->workspace(), m_form.get());
    // A normal window state lets the later resize calls set the exact sizes that QTRY_COMPARE
    // waits for; a maximised window would keep the screen's size.
    m_form->setWindowState(Qt::WindowNoState);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestWindowFit::cleanup()
{
    // The form, built on paths under m_root, is destroyed before the temporary directory is
    // removed.
    m_form.reset();
    m_root.reset();
}

void TestWindowFit::openProject()
{
    // The command opens the dialog before trigger() returns, so filling it in is queued on a
    // zero-delay timer that fires inside the dialog's event loop and clicks OK; without it nothing
    // would close the dialog.
    QTimer::singleShot(0, this, [this] {
        TNewForm *dialog = m_projects->newForm();
        dialog->nameEdit()->setText(u"Bäckerei Süd"_s);
        dialog->okButton()->click();
    });
    m_form->command(u"Neues Projekt anlegen"_s)->trigger();
    QVERIFY(m_form->hasOpenProject());
}

void TestWindowFit::settingsPageScrollsInsteadOfSqueezing_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1400x900") << QSize(1400, 900);
    QTest::newRow("1024x700") << QSize(1024, 700);
    QTest::newRow("1024x560") << QSize(1024, 560);
}

void TestWindowFit::settingsPageScrollsInsteadOfSqueezing()
{
    QFETCH(QSize, size);
    openProject();
    // The size is set before the page is shown; QTRY_COMPARE waits until the window system has
    // applied it, and processEvents lets the page lay itself out at that size before anything is
    // measured.
    m_form->resize(size);
    m_form->command(u"Einstellungen"_s)->trigger();
    QCOMPARE(m_form->currentPage(), int(TMainForm::PageEinstellungen));
    QTRY_COMPARE(m_form->size(), size);
    QCoreApplication::processEvents();

    SettingsPage *page = m_form->settingsPage();
    // Every line edit must be at least as tall as its size hint, which a layout squeezed to the
    // window would undercut; an empty list fails too, so the check cannot pass by finding nothing.
    const auto edits = page->findChildren<QLineEdit *>();
    QVERIFY(!edits.isEmpty());
    for (const QLineEdit *edit : edits)
        QVERIFY2(edit->height() >= edit->sizeHint().height(), qPrintable(edit->objectName() + u" squeezed"_s));
    const auto buttons = page->findChildren<QPushButton *>();
    for (const QPushButton *button : buttons)
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text() + u" cut"_s));
    // Only the height may run short; the page never needs sideways scrolling.
    auto *scroll = page->findChild<QScrollArea *>(u"SettingsScrollArea"_s);
    QVERIFY(scroll);
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
}

void TestWindowFit::ribbonKeepsEveryCommandInReach_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1400x900") << QSize(1400, 900);
    QTest::newRow("1024x700") << QSize(1024, 700);
}

// Every command of a tab is a button in view or an entry of a group button in view; the
// tab never needs sideways scrolling.
void TestWindowFit::ribbonKeepsEveryCommandInReach()
{
    QFETCH(QSize, size);
    openProject();
    m_form->showSettingsPage();
    m_form->resize(size);
    QTRY_COMPARE(m_form->size(), size);
    Ribbon *ribbon = m_form->ribbon();
    // RibbonGroups holds one widget per ribbon tab; the test takes the widget at a tab's index as
    // that tab's scroll area, and the scroll area's inner widget as the group panel.
    auto *panels = ribbon->findChild<QStackedWidget *>(u"RibbonGroups"_s);
    QVERIFY(panels);
    for (int tab = 0; tab < ribbon->count(); ++tab) {
        // Switching tabs and processing events lays the panel out at the current width before its
        // buttons are inspected.
        ribbon->setCurrentTab(tab);
        QCoreApplication::processEvents();
        auto *scroller = qobject_cast<QScrollArea *>(panels->widget(tab));
        QVERIFY(scroller);
        QWidget *panel = scroller->widget();
        QSet<QAction *> reachable;
        const auto buttons = panel->findChildren<QToolButton *>();
        for (QToolButton *button : buttons) {
            // Buttons hidden inside the panel add nothing; a visible button adds its own action
            // and each entry of its menu, so a command folded into a group button still counts.
            if (!button->isVisibleTo(panel))
                continue;
            if (button->defaultAction())
                reachable.insert(button->defaultAction());
            if (button->menu()) {
                const auto entries = button->menu()->actions();
                for (QAction *entry : entries)
                    reachable.insert(entry);
            }
        }
        // Each command of each group on the tab must be in that set; one that is neither on a
        // visible button nor in a visible button's menu fails with the tab caption and its text.
        const QStringList groups = ribbon->groups(tab);
        for (const QString &group : groups) {
            const auto actions = ribbon->commands(tab, group);
            for (QAction *action : actions)
                QVERIFY2(reachable.contains(action),
                    qPrintable(ribbon->tabCaption(tab) + u": "_s + action->text() + u" out of reach"_s));
        }
        QVERIFY2(scroller->horizontalScrollBar()->maximum() == 0,
            qPrintable(ribbon->tabCaption(tab) + u" scrolls sideways"_s));
    }
}

// The window's normal size at the first start (1200x800; maximised where a window manager
// honours it, as on the 1600x1000 screen of the screenshots): the analysis tab shows every
// command as its own button, and the contact page's key button is whole.
void TestWindowFit::firstStartSizeShowsEveryAnalysisCommand_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("normal size 1200x800") << QSize(1200, 800);
    QTest::newRow("maximised 1600x1000") << QSize(1600, 1000);
}

void TestWindowFit::firstStartSizeShowsEveryAnalysisCommand()
{
    QFETCH(QSize, size);
    openProject();
    m_form->resize(size);
    QTRY_COMPARE(m_form->size(), size);

    QVERIFY(m_form->switchToPage(TMainForm::PageAnalyse));
    QCoreApplication::processEvents();
    Ribbon *ribbon = m_form->ribbon();
    const int tab = TMainForm::PageAnalyse;
    auto *panels = ribbon->findChild<QStackedWidget *>(u"RibbonGroups"_s);
    QVERIFY(panels);
    auto *scroller = qobject_cast<QScrollArea *>(panels->widget(tab));
    QVERIFY(scroller);
    QWidget *panel = scroller->widget();
    // Stricter than the test above: only actions set on visible buttons count, not menu entries,
    // so a command folded into a group button fails here.
    QSet<QAction *> shown;
    const auto buttons = panel->findChildren<QToolButton *>();
    for (QToolButton *button : buttons) {
        if (button->isVisibleTo(panel) && button->defaultAction())
            shown.insert(button->defaultAction());
    }
    for (const QString &group : ribbon->groups(tab)) {
        const auto actions = ribbon->commands(tab, group);
        for (QAction *action : actions)
            QVERIFY2(shown.contains(action), qPrintable(group + u": "_s + action->text() + u" folded away"_s));
    }
    QCOMPARE(scroller->horizontalScrollBar()->maximum(), 0);

    QVERIFY(m_form->switchToPage(TMainForm::PageKontaktdaten));
    QCoreApplication::processEvents();
    // The key button on the contact page must exist, be shown and have at least its hinted height.
    auto *key = m_form->findChild<QPushButton *>(u"GenerateIndexNowKeyButton"_s);
    QVERIFY(key);
    QVERIFY(key->isVisible());
    QVERIFY2(key->height() >= key->sizeHint().height(), "the key button is squeezed");
    // Whole in view as the page opens, not cut at the bottom edge.
    const QRect inWindow(key->mapTo(m_form.get(), QPoint(0, 0)), key->size());
    // The nearest scroll area among the button's ancestors decides the check. If there is one, the
    // button must lie inside its viewport at the opening scroll position; otherwise it must lie
    // inside the window's own rectangle, which is where inWindow is used.
    QScrollArea *pageScroller = nullptr;
    for (QWidget *w = key->parentWidget(); w && !pageScroller; w = w->parentWidget())
        pageScroller = qobject_cast<QScrollArea *>(w);
    if (pageScroller) {
        const QRect inView(key->mapTo(pageScroller->viewport(), QPoint(0, 0)), key->size());
        QVERIFY2(pageScroller->viewport()->rect().contains(inView), "the key button is cut off");
    } else {
        QVERIFY2(m_form->rect().contains(inWindow), "the key button is cut off");
    }
}

void TestWindowFit::menuButtonStaysLeftWithoutProject()
{
    m_form->resize(1400, 900);
    QTRY_COMPARE(m_form->width(), 1400);
    QVERIFY(!m_form->hasOpenProject());
    QToolButton *button = m_form->ribbon()->applicationButton();
    QVERIFY(button->isVisible());
    QVERIFY2(button->mapTo(m_form.get(), QPoint(0, 0)).x() < 20, "the menu button drifted off the left edge");
}

void TestWindowFit::startPanelButtonsRunTheProjectCommands()
{
    // Runs with no project open, so the start panel is shown; the new-project button is found by
    // its exact text, which a wrapped or shortened caption would not match.
    auto *panel = m_form->findChild<QWidget *>(u"StartPanel"_s);
    QVERIFY(panel && panel->isVisible());
    QPushButton *newButton = nullptr;
    const auto buttons = panel->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == u"Neues Projekt anlegen"_s)
            newButton = button;
    }
    QVERIFY2(newButton, "no one-line \"Neues Projekt anlegen\" on the start panel");
    QVERIFY(newButton->isEnabled());
    // Queued as in openProject, since clicking the button opens the dialog before mouseClick
    // returns.
    QTimer::singleShot(0, this, [this] {
        m_projects->newForm()->nameEdit()->setText(u"Vom Startbild"_s);
        m_projects->newForm()->okButton()->click();
    });
    QTest::mouseClick(newButton, Qt::LeftButton);
    QCOMPARE(m_form->currentProjectName(), u"Vom Startbild"_s);
    QVERIFY(!panel->isVisible());
}

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"

/*
 * Exercises TMainForm, the main window, on a temporary data root. It covers the start-up state and
 * commands, the full close sequence and the quick exit, start tips, the drive warning, page
 * switching with its hooks, the recent-projects list, help, window geometry and the activity log.
 * makeForm() builds a Fixture with its own folder and DataPaths and writes Program.ini, NoTip.ini
 * and ver.ini as asked. It then creates the form with a drive check that says no and a terminator
 * that only counts in ended, so a close never ends the test process. MessageBox records suppressed
 * boxes, and tests read back qv.log, Program.ini and ribbon_settings.txt to see what each step
 * wrote.
 */
#include "core/app/activitylog.h"
#include "core/app/datapaths.h"
#include "core/app/programsettings.h"
#include "core/app/recentprojects.h"
#include "core/text/codepage.h"
#include "core/text/inifile.h"
#include "core/text/linefile.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/app/ribbon.h"
#include "gui/app/settingspage.h"
#include "gui/app/tipsform.h"

#include "testfiles.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Gives empty bytes when the file cannot be opened, so a missing file compares equal to an empty
// one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Every command caption of the ribbon and the application menu.
const QStringList allCommandCaptions = {
    u"Neues Projekt anlegen"_s,
    u"Projekt öffnen"_s,
    u"Projekt speichern"_s,
    u"Projekt(e) löschen"_s,
    u"Import/Export"_s,
    u"Einstellungen"_s,
    u"Beenden"_s,
    u"Programm beenden"_s,
    u"Hilfe"_s,
    u"Hilfe anzeigen"_s,
    u"Seite(n) hinzufügen"_s,
    u"&Stop"_s,
    u"Zum Seitenmanager"_s,
    u"&Alle auswählen"_s,
    u"&Keine auswählen"_s,
    u"&lösche\r\nmarkierte"_s,
    u"Alle Markieren"_s,
    u"Alle Unmarkieren"_s,
    u"Alle Österreicher"_s,
    u"Alle Schweizer"_s,
    u"Alle Deutschen"_s,
    u"Alle Englischsprachigen"_s,
    u"Filter anwenden"_s,
    u"Alle markieren"_s,
    u"Alle unmarkieren"_s,
    u"Erstanmeldung"_s,
    u"Abbrechen"_s,
    u"Proaktive Wiederanmeldung"_s,
    u"Anmeldebericht"_s,
    u"Resultatseiten"_s,
    u"Resultatseiten der Suchmaschinen"_s,
    u"hinzufügen/verwalten"_s,
    u"eigene Suchmaschine hinzufügen"_s,
    u"Anmeldung starten"_s,
    u"Gesamtbericht als PDF"_s,
    u"Onsite Analyse"_s,
    u"Offsite Analyse"_s,
    u"Seitenvergleich"_s,
    u"Ladezeit Analyse"_s,
    u"Spider Vorschau"_s,
    u"Text zu Code Verhältnis"_s,
    u"Bericht als PDF exportieren"_s,
    u"Analyse Ergebnis"_s,
    u"vorige Ansicht"_s,
    u"Metatag-Analyse"_s,
    u"Wettbewerber Analyse"_s,
    u"Verwaiste Links (broken links)  ermitteln"_s,
    u"Ausgehende Links ermitteln"_s,
    u"Fehlende Tags ermittlen"_s,
    u"Ranking Analyse"_s,
    u"Ranking-Analyse-Bericht"_s,
    u"Metatag-Generator starten"_s,
    u"Sitemap Generator"_s,
    u"robots.txt Generator"_s,
    u"Suchbegriff Vorschlags Tool"_s,
    u"Multisuche"_s,
    u"Jetzt auf Update überprüfen"_s,
    u"bei jedem Programmstart auf Update prüfen"_s,
};

// Ending of the log line a full close writes; the blocked close and the quick exit are checked not
// to write it.
const QString closedSuffix = u"> Quorbit Pro closed"_s;

} // namespace

/// Receives what the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Filled in call order, so a test can compare the exact sequence of opened URLs.
    QList<QUrl> urls;

public Q_SLOTS:
    // Must be a slot taking a QUrl, since QDesktopServices::setUrlHandler calls it by the name
    // "open".
    void open(const QUrl &url) { urls.append(url); }
};

class TestMainForm : public QObject
{
    Q_OBJECT

private:
    // A fresh data root and main window that never ends the test process.
    struct Fixture
    {
        // Declared first, so it is destroyed last: the form goes before the folder its files live
        // in.
        QTemporaryDir dir;
        DataPaths paths;
        std::unique_ptr<TMainForm> form;
        // Incremented by the terminator, so tests count how often the form tried to end the
        // program.
        int ended = 0;
    };
    // An empty programIni means no Program.ini is written; tips true leaves out NoTip.ini so the
    // start tips may show.
    std::unique_ptr<Fixture> makeForm(const QByteArray &programIni = QByteArray(), bool tips = false);

private Q_SLOTS:
    void initTestCase();
    void init();
    void startUp();
    void startUpWritesStartedEntry();
    void everyCommandIdHasItsAction();
    void sameCaptionOnTwoTabsWorksSideBySide_data();
    void sameCaptionOnTwoTabsWorksSideBySide();
    void captionFollowsProject();
    void fullCloseSavesInOrder();
    void closeWhileBusyDoesNotClose();
    void quickExit();
    void quickExitWhileBusyDoesNothing();
    void startTips_data();
    void startTips();
    void noTipsWhenNoTipIniExists();
    void driveWarningAtEveryActivation();
    void pageSwitchRunsHooksInOrder();
    void contactCheckRedirects();
    void ribbonTabClickSwitchesPage();
    void settingsCommandShowsPage();
    void recentProjectsRestoredOnShow();
    void helpOpensHelpDocument();
    void updateCheckIsLogged();
    void pageContentReplaced();
    void windowPositionKeptAcrossStarts();
    void unwritableLogIsToldOnce();
    void garbageSettingsStartWithDefaults();
};

std::unique_ptr<TestMainForm::Fixture> TestMainForm::makeForm(const QByteArray &programIni, bool tips)
{
    // Heap-allocated so the raw pointer captured by the terminator stays valid when the unique_ptr
    // is moved out to the caller.
    auto f = std::make_unique<Fixture>();
    f->paths = DataPaths::forRoot(f->dir.path());
    if (!programIni.isEmpty())
        writeFile(f->paths.program(u"Program.ini"_s), programIni);
    if (!tips)
        writeFile(f->paths.program(u"NoTip.ini"_s), QByteArray());
    // The form reads its version from here; startUp expects versionText() to be "1.2.3".
    writeFile(f->paths.program(u"ver.ini"_s), "Version 1.2.3\r\n");
    f->form = std::make_unique<TMainForm>(f->paths);
    f->form->setDriveCheck([](const QString &) { return false; });
    Fixture *raw = f.get();
    f->form->setTerminator([raw] { ++raw->ended; });
    return f;
}

void TestMainForm::initTestCase()
{
    // Set once for the whole run; init() only clears the recorded texts before each test.
    MessageBox::setSuppressPlainBoxes(true);
}

void TestMainForm::init()
{
    MessageBox::clearShown();
}

void TestMainForm::startUp()
{
    auto f = makeForm();
    TMainForm &form = *f->form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), u"Quorbit"_s);
    // The constructor creates the reports folder under the program folder.
    QVERIFY(QFileInfo(f->paths.program(u"reports"_s)).isDir());
    QCOMPARE(form.currentPage(), 0);
    QVERIFY(!form.hasOpenProject());
    QVERIFY(!form.workPagesVisible());
    QVERIFY(!form.ribbon()->tabsShown());
    QVERIFY(form.mayClose());
    QVERIFY(!form.closeRequested());
    QVERIFY(form.firstActivation());
    // With no Program.ini the default is 5 parallel processes.
    QCOMPARE(form.parallelProcesses(), 5);
    QCOMPARE(TMainForm::parallelProcessesText(form.parallelProcesses()), u"5 parallele Prozesse"_s);
    // Nothing is saved yet, so the first start comes up maximised.
    QVERIFY(form.windowState() & Qt::WindowMaximized);
    QCOMPARE(form.versionText(), u"1.2.3"_s);

    for (const QString &caption : allCommandCaptions)
        QVERIFY2(form.command(caption), qPrintable(caption));
    // A caption lookup finds the same action without the & mnemonic and with a space for the line
    // break.
    QCOMPARE(form.command(u"lösche markierte"_s), form.command(u"&lösche\r\nmarkierte"_s));

    // Without a project only these seven commands are enabled; the loop below checks that every
    // other caption is disabled.
    const QStringList enabled = { u"Einstellungen"_s,
        u"Beenden"_s,
        u"Programm beenden"_s,
        u"Hilfe"_s,
        u"Hilfe anzeigen"_s,
        u"Zum Seitenmanager"_s,
        u"Jetzt auf Update überprüfen"_s };
    for (const QString &caption : allCommandCaptions)
        QCOMPARE(form.command(caption)->isEnabled(), enabled.contains(caption));

    // One ribbon tab per page.
    QCOMPARE(form.ribbon()->count(), TMainForm::PageCount);
    QCOMPARE(form.ribbon()->tabCaption(7), u"Google®"_s);
    // The caption keeps its trailing space.
    QCOMPARE(TMainForm::pageCaption(2), u"3. Schritt: Suchmaschinen "_s);
    QVERIFY(qobject_cast<SettingsPage *>(form.settingsPage()));
    QCOMPARE(form.settingsPage()->parentWidget(), form.page(TMainForm::PageEinstellungen));
}

void TestMainForm::everyCommandIdHasItsAction()
{
    auto f = makeForm();
    TMainForm &form = *f->form;
    QSet<QAction *> seen;
    // Walks every id from 0 to Count - 1; each must map to its own action whose commandId() gives
    // the id back.
    for (int i = 0; i < static_cast<int>(CommandId::Count); ++i) {
        const auto id = static_cast<CommandId>(i);
        QAction *action = form.command(id);
        // These few are placed by their page's binder, not by the table.
        if (id == CommandId::ImprovementTips || id == CommandId::SemiAutoMarkNone) {
            QVERIFY(!action);
            continue;
        }
        QVERIFY2(action, qPrintable(QString::number(i)));
        QCOMPARE(TMainForm::commandId(action), id);
        QVERIFY(!seen.contains(action));
        seen.insert(action);
    }
    // Added later, the command becomes findable both by id and by caption.
    QAction *tips
        = form.addCommand(CommandId::ImprovementTips, TMainForm::PageAnalyse, u"Bericht"_s, u"Verbesserungs-Tipps"_s);
    QCOMPARE(form.command(CommandId::ImprovementTips), tips);
    QCOMPARE(form.command(u"Verbesserungs-Tipps"_s), tips);
    QCOMPARE(form.command(CommandId::DeleteMarkedPages), form.command(u"lösche markierte"_s));
    // An action not created through the table reports Count, the value meaning no command.
    QCOMPARE(TMainForm::commandId(new QAction(&form)), CommandId::Count);
}

// Each row pairs two ids on different tabs that share a caption ignoring case, as in "Alle
// markieren" and "Alle Markieren".
void TestMainForm::sameCaptionOnTwoTabsWorksSideBySide_data()
{
    QTest::addColumn<CommandId>("first");
    QTest::addColumn<CommandId>("second");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Anmeldung starten") << CommandId::SemiAutoStart << CommandId::WebmasterStart
                                       << u"Anmeldung starten"_s;
    QTest::newRow("Alle auswählen") << CommandId::SelectAllPages << CommandId::WebmasterSelectAll
                                    << u"Alle auswählen"_s;
    QTest::newRow("Alle markieren / Alle Markieren")
        << CommandId::MarkAllSubmissionPages << CommandId::MarkAllEngines << u"Alle markieren"_s;
}

void TestMainForm::sameCaptionOnTwoTabsWorksSideBySide()
{
    QFETCH(CommandId, first);
    QFETCH(CommandId, second);
    QFETCH(QString, caption);
    auto f = makeForm();
    TMainForm &form = *f->form;
    QAction *a = form.command(first);
    QAction *b = form.command(second);
    QVERIFY(a && b && a != b);
    // Both objectNames match the caption ignoring case, so only the lookup by id keeps the two
    // actions apart.
    QCOMPARE(a->objectName().compare(caption, Qt::CaseInsensitive), 0);
    QCOMPARE(b->objectName().compare(caption, Qt::CaseInsensitive), 0);

    int firstRuns = 0;
    int secondRuns = 0;
    // Most commands start disabled, and trigger() does nothing on a disabled action, so both are
    // enabled first.
    a->setEnabled(true);
    b->setEnabled(true);
    connect(a, &QAction::triggered, &form, [&firstRuns] { ++firstRuns; });
    connect(b, &QAction::triggered, &form, [&secondRuns] { ++secondRuns; });
    // b fires first to show that triggering one action never runs the other's handler.
    b->trigger();
    QCOMPARE(firstRuns, 0);
    QCOMPARE(secondRuns, 1);
    a->trigger();
    QCOMPARE(firstRuns, 1);
    QCOMPARE(secondRuns, 1);
    // Turning one off leaves the other as it was.
    a->setEnabled(false);
    QVERIFY(b->isEnabled());
}

void TestMainForm::startUpWritesStartedEntry()
{
    // With LogFile=1 the constructor alone writes two lines: the logging line, then the start line
    // with the version from ver.ini.
    auto f = makeForm("[SETTINGS]\r\nLogFile=1\r\n");
    const QStringList lines = readLineFile(f->paths.program(u"qv.log"_s));
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).endsWith(u"> Logging activated"_s));
    QVERIFY2(lines.at(1).endsWith(u"> Quorbit Pro V 1.2.3 started"_s), qPrintable(lines.at(1)));
}

void TestMainForm::captionFollowsProject()
{
    auto f = makeForm();
    TMainForm &form = *f->form;
    // Three changes below, three signals: set, rename, clear.
    QSignalSpy changed(&form, &TMainForm::currentProjectChanged);
    form.setCurrentProject(u"Project_0001"_s, u"Bäckerei"_s);
    QCOMPARE(form.windowTitle(), u"Quorbit - Pro : Bäckerei"_s);
    QCOMPARE(form.currentProjectFolder(), u"Project_0001"_s);
    form.setCurrentProjectName(u"Bäckerei Müller"_s);
    QCOMPARE(form.windowTitle(), u"Quorbit - Pro : Bäckerei Müller"_s);
    // An empty folder and name bring back the bare title.
    form.setCurrentProject(QString(), QString());
    QCOMPARE(form.windowTitle(), u"Quorbit"_s);
    QCOMPARE(changed.count(), 3);
}

void TestMainForm::fullCloseSavesInOrder()
{
    // The file says 45, memory is set to 30 below; the close must save 30 and keep LogFile=1.
    auto f = makeForm("[SETTINGS]\r\nLogFile=1\r\nReSubmitDays=45\r\n");
    TMainForm &form = *f->form;
    // quorbit.bin must be gone before the project step, analyse.html by the end of the close.
    writeFile(f->paths.temp(u"quorbit.bin"_s), "crawl");
    writeFile(f->paths.temp(u"analyse.html"_s), "<html>");
    // The blank entry " " is not saved: the file holds Shop and Bäckerei in cp1252 with CRLF line
    // ends.
    form.recentProjects()->setEntries({ u"Shop"_s, u" "_s, u"Bäckerei"_s });

    QStringList order;
    bool closedLoggedBeforePosition = false;
    using Stage = CloseSequence::Stage;
    // The steps are registered in another order than they run, so the order seen comes from the
    // stages, not from registration.
    form.addCloseSaveStep(Stage::WindowPosition, [&] {
        order << u"position"_s;
        // Notes whether the closed line was already in the log when the position step ran.
        closedLoggedBeforePosition = readLineFile(f->paths.program(u"qv.log"_s)).last().endsWith(closedSuffix);
    });
    form.addCloseSaveStep(Stage::Project, [&] {
        order << u"project"_s;
        // The recent list is on disk before the project, the settings after it.
        QVERIFY(QFile::exists(f->paths.program(u"ribbon_settings.txt"_s)));
        QVERIFY(!QFile::exists(f->paths.temp(u"quorbit.bin"_s)));
    });
    form.addCloseSaveStep(Stage::SubmissionRecords, [&] { order << u"records"_s; });
    form.addCloseSaveStep(Stage::GridLayouts, [&] { order << u"layouts"_s; });
    form.addCloseSaveStep(Stage::WebmasterGrid, [&] { order << u"webmaster"_s; });
    QSignalSpy query(&form, &TMainForm::closeQuery);

    form.settings()->setReSubmitDays(30);
    form.command(u"Programm beenden"_s)->trigger();

    QCOMPARE(f->ended, 1);
    QCOMPARE(query.count(), 1);
    QVERIFY(form.isEnding());
    // Worked: registered as position, project, records, layouts, webmaster; run as records,
    // layouts, webmaster, project, position.
    QCOMPARE(order, (QStringList { u"records"_s, u"layouts"_s, u"webmaster"_s, u"project"_s, u"position"_s }));
    QVERIFY(closedLoggedBeforePosition);

    const IniFile ini(f->paths.program(u"Program.ini"_s));
    QCOMPARE(ini.readInteger(u"SETTINGS"_s, u"ReSubmitDays"_s, 0), 30);
    QCOMPARE(ini.readString(u"SETTINGS"_s, u"LogFile"_s), u"1"_s);
    QCOMPARE(readFile(f->paths.program(u"ribbon_settings.txt"_s)), toCp1252(u"Shop\r\nBäckerei\r\n"_s));
    QVERIFY(!QFile::exists(f->paths.temp(u"quorbit.bin"_s)));
    QVERIFY(!QFile::exists(f->paths.temp(u"analyse.html"_s)));
    const QStringList log = readLineFile(f->paths.program(u"qv.log"_s));
    QVERIFY2(log.last().endsWith(closedSuffix), qPrintable(log.last()));
}

void TestMainForm::closeWhileBusyDoesNotClose()
{
    auto f = makeForm("[SETTINGS]\r\nLogFile=1\r\n");
    TMainForm &form = *f->form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    int projectSaves = 0;
    form.addCloseSaveStep(CloseSequence::Stage::Project, [&] { ++projectSaves; });
    QSignalSpy query(&form, &TMainForm::closeQuery);

    // With closing refused, close() returns false but still emits closeQuery once and remembers
    // the request, while no step runs and nothing is written.
    form.setMayClose(false);
    QVERIFY(!form.close());
    QCOMPARE(query.count(), 1);
    QVERIFY(form.isVisible());
    QVERIFY(form.closeRequested());
    QCOMPARE(f->ended, 0);
    QCOMPARE(projectSaves, 0);
    QVERIFY(!QFile::exists(f->paths.program(u"ribbon_settings.txt"_s)));
    QVERIFY(!readLineFile(f->paths.program(u"qv.log"_s)).last().endsWith(closedSuffix));

    // A new busy time does not inherit the request of an earlier one.
    form.setMayClose(true);
    // Leaving and re-entering the busy state clears the remembered request.
    form.setMayClose(false);
    QVERIFY(!form.closeRequested());
    QVERIFY(!form.close());
    QVERIFY(form.closeRequested());

    // The busy work ends and closes the window itself.
    form.setMayClose(true);
    // Once closing is allowed, close() succeeds and the project step runs exactly once.
    QVERIFY(form.close());
    QCOMPARE(f->ended, 1);
    QCOMPARE(projectSaves, 1);
    QVERIFY(readLineFile(f->paths.program(u"qv.log"_s)).last().endsWith(closedSuffix));
}

void TestMainForm::quickExit()
{
    auto f = makeForm("[SETTINGS]\r\nLogFile=1\r\n");
    TMainForm &form = *f->form;
    writeFile(f->paths.temp(u"quorbit.bin"_s), "crawl");
    writeFile(f->paths.temp(u"analyse.html"_s), "<html>");
    form.recentProjects()->setEntries({ u"Shop"_s });
    int otherSteps = 0;
    // Steps for three stages; the quick exit must run none of them.
    for (auto stage : { CloseSequence::Stage::SubmissionRecords,
             CloseSequence::Stage::Project,
             CloseSequence::Stage::WindowPosition })
        form.addCloseSaveStep(stage, [&] { ++otherSteps; });
    // The line count before the exit, compared after it to show the exit logs nothing.
    const int logLines = readLineFile(f->paths.program(u"qv.log"_s)).size();

    form.settings()->setReSubmitDays(12);
    // "Beenden" still saves the settings (12) and deletes quorbit.bin, but keeps analyse.html,
    // writes no recent list and logs no line.
    form.command(u"Beenden"_s)->trigger();

    QCOMPARE(f->ended, 1);
    QCOMPARE(otherSteps, 0);
    QCOMPARE(IniFile(f->paths.program(u"Program.ini"_s)).readInteger(u"SETTINGS"_s, u"ReSubmitDays"_s, 0), 12);
    QVERIFY(!QFile::exists(f->paths.temp(u"quorbit.bin"_s)));
    QVERIFY(QFile::exists(f->paths.temp(u"analyse.html"_s)));
    QVERIFY(!QFile::exists(f->paths.program(u"ribbon_settings.txt"_s)));
    QCOMPARE(readLineFile(f->paths.program(u"qv.log"_s)).size(), logLines);

    // The window's close after the exit runs no close step.
    form.close();
    QCOMPARE(otherSteps, 0);
    QCOMPARE(f->ended, 1);
}

void TestMainForm::quickExitWhileBusyDoesNothing()
{
    auto f = makeForm();
    TMainForm &form = *f->form;
    writeFile(f->paths.temp(u"quorbit.bin"_s), "crawl");
    // While busy, "Beenden" does nothing: no terminator, the temp file stays, and no Program.ini
    // is created, since makeForm wrote none.
    form.setMayClose(false);
    form.command(u"Beenden"_s)->trigger();
    QCOMPARE(f->ended, 0);
    QVERIFY(!form.isEnding());
    QVERIFY(QFile::exists(f->paths.temp(u"quorbit.bin"_s)));
    QVERIFY(!QFile::exists(f->paths.program(u"Program.ini"_s)));
}

void TestMainForm::startTips_data()
{
    // NoTip.ini is written only when the box is checked and the window is closed with the button;
    // Escape ignores the box.
    QTest::addColumn<bool>("check");
    QTest::addColumn<bool>("withButton");
    QTest::addColumn<bool>("noTipWritten");

    QTest::newRow("checked, Schliessen") << true << true << true;
    QTest::newRow("unchecked, Schliessen") << false << true << false;
    QTest::newRow("checked, closed with Escape") << true << false << false;
}

void TestMainForm::startTips()
{
    QFETCH(bool, check);
    QFETCH(bool, withButton);
    QFETCH(bool, noTipWritten);

    // tips true, so makeForm writes no NoTip.ini and the tips may show.
    auto f = makeForm(QByteArray(), true);
    TMainForm &form = *f->form;
    TTipsForm *tips = form.tipsForm();
    int shown = 0;
    QStringList texts;
    // Answers the modal window as a user would, each time it appears.
    QTimer answer;
    // Polls every 20 ms; handleActivation() returns only after a tick has closed the window, as
    // shown being 1 right after it proves.
    answer.setInterval(20);
    // tips is the context object, so the lambda stops running if tips is destroyed.
    connect(&answer, &QTimer::timeout, tips, [&] {
        // Ticks while the window is hidden do nothing, so shown counts appearances, not ticks.
        if (!tips->isVisible())
            return;
        ++shown;
        // Every label text is gathered and later matched against tipTexts() with the "• " prefix.
        for (QLabel *label : tips->findChildren<QLabel *>())
            texts << label->text();
        tips->dontShowAgainBox()->setChecked(check);
        if (withButton)
            QTest::mouseClick(tips->closeButton(), Qt::LeftButton);
        else
            QTest::keyClick(tips, Qt::Key_Escape);
    });
    answer.start();

    form.handleActivation();
    QCOMPARE(shown, 1);
    QCOMPARE(tips->windowTitle(), u"Tipps"_s);
    QCOMPARE(tips->dontShowAgainBox()->text(), u"Diese Tipps nicht mehr anzeigen"_s);
    QCOMPARE(tips->closeButton()->text(), u"Schliessen"_s);
    for (const QString &tip : TTipsForm::tipTexts())
        QVERIFY2(texts.contains(u"• "_s + tip), qPrintable(tip));
    QCOMPARE(TTipsForm::tipTexts().at(1),
        u"nur Quorbit ermittelt vollautomatisch die Unterseiten Ihrer Webseite zum Anmelden! Mehr Seiten in den Suchmaschinen! "_s);
    QCOMPARE(QFile::exists(f->paths.program(u"NoTip.ini"_s)), noTipWritten);
    if (noTipWritten)
        QCOMPARE(QFileInfo(f->paths.program(u"NoTip.ini"_s)).size(), 0);

    // Offered once per run only.
    QVERIFY(!form.firstActivation());
    // A second activation shows nothing, so shown stays 1.
    form.handleActivation();
    QCOMPARE(shown, 1);
}

void TestMainForm::noTipsWhenNoTipIniExists()
{
    auto f = makeForm();
    TMainForm &form = *f->form;
    int shown = 0;
    QTimer guard;
    guard.setInterval(20);
    // Rejects the window if it ever shows, so a wrong appearance is counted instead of blocking
    // the test.
    connect(&guard, &QTimer::timeout, form.tipsForm(), [&] {
        if (form.tipsForm()->isVisible()) {
            ++shown;
            form.tipsForm()->reject();
        }
    });
    guard.start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.handleActivation();
    // Waits longer than the 20 ms interval so the guard gets a chance to see a shown window.
    QTest::qWait(50);
    QCOMPARE(shown, 0);
    QVERIFY(!form.firstActivation());
}

void TestMainForm::driveWarningAtEveryActivation()
{
    auto f = makeForm();
    TMainForm &form = *f->form;
    const QString warning
        = u"Achtung! Sie starten Quorbit von einem Laufwerk, das nich NTFS formatiert ist! Das kann zum Problemen beim speichern der Reporte führen!"_s;

    // makeForm's drive check answers false, so the first activation shows no warning.
    form.handleActivation();
    QVERIFY(MessageBox::shownTexts().isEmpty());

    QString checked;
    // The new check answers true and records the folder it was given.
    form.setDriveCheck([&](const QString &folder) {
        checked = folder;
        return true;
    });
    form.handleActivation();
    form.handleActivation();
    // The warning is shown at every activation, here twice, not only at the first.
    QCOMPARE(MessageBox::shownTexts(), (QStringList { warning, warning }));
    // The check is given the program folder of the data root.
    QCOMPARE(checked, f->paths.programFolder);
}

void TestMainForm::pageSwitchRunsHooksInOrder()
{
    auto f = makeForm();
    TMainForm &form = *f->form;
    form.setWorkPagesVisible(true);
    QStringList calls;
    using Stage = TMainForm::SwitchStage;
    // Hooks are registered in the order load, check, prepare, leave, and the calls below show they
    // run as leave, prepare, check, load.
    const QList<std::pair<Stage, QString>> stages = { { Stage::Load, u"load"_s },
        { Stage::Check, u"check"_s },
        { Stage::Prepare, u"prepare"_s },
        { Stage::Leave, u"leave"_s } };
    for (const auto &[stage, name] : stages) {
        form.addPageSwitchHook(stage, [&calls, name](int page) {
            calls << name + QString::number(page);
            return true;
        });
    }
    QSignalSpy switched(&form, &TMainForm::pageSwitched);
    for (const QString &caption : { u"Resultatseiten"_s, u"Anmeldebericht"_s, u"Abbrechen"_s })
        form.command(caption)->setEnabled(true);

    // Worked: the switch to page 5 runs leave, prepare and load but no check hook, and leaving it
    // disables the three commands enabled above.
    QVERIFY(form.switchToPage(TMainForm::PageAnalyse));
    QCOMPARE(calls, (QStringList { u"leave5"_s, u"prepare5"_s, u"load5"_s }));
    QCOMPARE(form.currentPage(), 5);
    QCOMPARE(form.ribbon()->currentTab(), 5);
    for (const QString &caption : { u"Resultatseiten"_s, u"Anmeldebericht"_s, u"Abbrechen"_s })
        QVERIFY(!form.command(caption)->isEnabled());

    // Pages 2, 3 and 4 run the check hook too, between prepare and load.
    for (int page : { 2, 3, 4 }) {
        calls.clear();
        QVERIFY(form.switchToPage(page));
        const QString n = QString::number(page);
        QCOMPARE(calls, (QStringList { u"leave"_s + n, u"prepare"_s + n, u"check"_s + n, u"load"_s + n }));
    }
    // One signal for page 5 and three for pages 2 to 4, the last carrying 4.
    QCOMPARE(switched.count(), 4);
    QCOMPARE(switched.last().at(0).toInt(), 4);
    // Pages 8 and -1 are refused and switchToPage() returns false.
    QVERIFY(!form.switchToPage(8));
    QVERIFY(!form.switchToPage(-1));
}

void TestMainForm::contactCheckRedirects()
{
    auto f = makeForm();
    TMainForm &form = *f->form;
    form.setWorkPagesVisible(true);
    bool contactComplete = false;
    int loads = 0;
    // Redirects to the contact page and returns false, which stops the outer switch.
    form.addPageSwitchHook(TMainForm::SwitchStage::Check, [&](int) {
        if (contactComplete)
            return true;
        form.switchToPage(TMainForm::PageKontaktdaten);
        return false;
    });
    form.addPageSwitchHook(TMainForm::SwitchStage::Load, [&](int) {
        ++loads;
        return true;
    });
    QSignalSpy switched(&form, &TMainForm::pageSwitched);

    // Worked: the switch to page 3 calls the check hook, which switches to page 1; that nested
    // switch finishes without the check hook running again, else it would recurse, and the outer
    // switch then stops.
    QVERIFY(!form.switchToPage(TMainForm::PageAnmeldung));
    QCOMPARE(form.currentPage(), 1);
    QCOMPARE(form.ribbon()->currentTab(), 1);
    QCOMPARE(loads, 1); // only the switch to page 1 went on
    QCOMPARE(switched.count(), 1);

    contactComplete = true;
    QVERIFY(form.switchToPage(TMainForm::PageAnmeldung));
    QCOMPARE(form.currentPage(), 3);
}

void TestMainForm::ribbonTabClickSwitchesPage()
{
    auto f = makeForm();
    TMainForm &form = *f->form;
    form.setWorkPagesVisible(true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *tabs = form.ribbon()->findChild<QTabBar *>();
    QVERIFY(tabs);
    // The settings tab starts hidden even with the work pages shown.
    QVERIFY(!tabs->isTabVisible(TMainForm::PageEinstellungen));
    QSignalSpy switched(&form, &TMainForm::pageSwitched);
    // A click on the tab centre goes through the ribbon and emits pageSwitched once.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TMainForm::PageAnalyse).center());
    QCOMPARE(switched.count(), 1);
    QCOMPARE(form.currentPage(), TMainForm::PageAnalyse);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TMainForm::PageKontaktdaten).center());
    QCOMPARE(form.currentPage(), TMainForm::PageKontaktdaten);
}

void TestMainForm::settingsCommandShowsPage()
{
    auto f = makeForm();
    TMainForm &form = *f->form;
    QVERIFY(!form.ribbon()->isTabVisible(TMainForm::PageEinstellungen));
    // The settings command shows the tabs and the settings tab even with no project open.
    form.command(u"Einstellungen"_s)->trigger();
    QCOMPARE(form.currentPage(), TMainForm::PageEinstellungen);
    QVERIFY(form.ribbon()->tabsShown());
    QVERIFY(form.ribbon()->isTabVisible(TMainForm::PageEinstellungen));
    // Without a project the work pages stay hidden.
    QVERIFY(!form.ribbon()->isTabVisible(TMainForm::PageSeiten));
    QVERIFY(form.settingsPage()->isVisibleTo(&form));

    // Showing the work pages keeps the settings tab visible alongside them.
    form.setWorkPagesVisible(true);
    QVERIFY(form.ribbon()->isTabVisible(TMainForm::PageSeiten));
    QVERIFY(form.ribbon()->isTabVisible(TMainForm::PageEinstellungen));
}

void TestMainForm::recentProjectsRestoredOnShow()
{
    auto f = makeForm();
    TMainForm &form = *f->form;
    // The file holds empty and whitespace-only lines around two names.
    writeFile(f->paths.program(u"ribbon_settings.txt"_s), toCp1252(u"\r\nBäckerei\r\n  \r\nShop\r\n\r\n"_s));
    // A stale in-memory list that the show must replace with the file's content.
    form.recentProjects()->setEntries({ u"stale"_s });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Only the non-blank entries are kept, in file order.
    QCOMPARE(form.recentProjects()->entries(), (QStringList { u"Bäckerei"_s, u"Shop"_s }));

    QListWidget *view = form.ribbon()->recentProjectsView();
    QCOMPARE(view->count(), 2);
    QCOMPARE(view->item(1)->text(), u"Shop"_s);
    QSignalSpy activated(&form, &TMainForm::recentProjectActivated);
    // Emitting itemClicked directly stands for a click and yields recentProjectActivated with the
    // item's text.
    Q_EMIT view->itemClicked(view->item(1));
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.first().at(0).toString(), u"Shop"_s);
}

void TestMainForm::helpOpensHelpDocument()
{
    auto f = makeForm();
    UrlCatcher catcher;
    // Routes file URLs to the catcher's open slot instead of the desktop.
    QDesktopServices::setUrlHandler(u"file"_s, &catcher, "open");
    f->form->command(u"Hilfe"_s)->trigger();
    f->form->command(u"Hilfe anzeigen"_s)->trigger();
    // Removed right after, so no later test sends file URLs to the destroyed catcher.
    QDesktopServices::unsetUrlHandler(u"file"_s);
    const QUrl expected = QUrl::fromLocalFile(f->paths.program(u"help/help.html"_s));
    // Both help commands open the same help.html in the program folder.
    QCOMPARE(catcher.urls, (QList<QUrl> { expected, expected }));
}

void TestMainForm::updateCheckIsLogged()
{
    auto f = makeForm("[SETTINGS]\r\nLogFile=1\r\n");
    f->form->command(u"Jetzt auf Update überprüfen"_s)->trigger();
    QVERIFY(readLineFile(f->paths.program(u"qv.log"_s)).last().endsWith(u"> Checked for Update online"_s));
    // The update check logs its line and shows exactly one box.
    QCOMPARE(MessageBox::shownTexts().size(), 1);
}

void TestMainForm::pageContentReplaced()
{
    auto f = makeForm();
    TMainForm &form = *f->form;
    // QPointer turns null when the label is deleted, which tells whether the old content was
    // removed.
    QPointer<QLabel> first = new QLabel(u"eins"_s);
    form.setPageContent(TMainForm::PageGoogle, first);
    QCOMPARE(first->parentWidget(), form.page(TMainForm::PageGoogle));
    auto *second = new QLabel(u"zwei"_s);
    form.setPageContent(TMainForm::PageGoogle, second);
    // QTRY_VERIFY polls, so a deferred deletion of the old content also passes.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(second->parentWidget(), form.page(TMainForm::PageGoogle));
}

void TestMainForm::windowPositionKeptAcrossStarts()
{
    auto f = makeForm();
    // The first start has nothing saved, so the window is maximised.
    QVERIFY(f->form->windowState() & Qt::WindowMaximized); // first start: nothing saved
    f->form->setWindowState(Qt::WindowNoState);
    f->form->setGeometry(40, 30, 500, 400);
    f->form->close();
    QCOMPARE(f->ended, 1);

    // Same data root, same screen: the normal rectangle comes back, not maximised.
    TMainForm second(f->paths);
    // The saved normal rectangle 40, 30, 500, 400 comes back without the maximised state.
    QVERIFY(!(second.windowState() & Qt::WindowMaximized));
    QCOMPARE(second.geometry(), QRect(40, 30, 500, 400));
    // Each later form gets an empty terminator before it is closed.
    second.setTerminator([] {});
    // Closed maximised, so the third start must come up maximised.
    second.setWindowState(Qt::WindowMaximized);
    second.close();

    TMainForm third(f->paths);
    third.setTerminator([] {});
    QVERIFY(third.windowState() & Qt::WindowMaximized);
    third.setWindowState(Qt::WindowNoState);
    third.setGeometry(60, 50, 640, 480);
    // The rectangle 60, 50, 640, 480 is set before minimising, so it is the one saved.
    third.setWindowState(Qt::WindowMinimized);
    third.close();

    // Closed minimised: the rectangle comes back, the minimised state does not.
    TMainForm fourth(f->paths);
    fourth.setTerminator([] {});
    // Neither minimised nor maximised, so the masked state compares equal to an empty
    // WindowStates.
    QCOMPARE(fourth.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), Qt::WindowStates());
    QCOMPARE(fourth.geometry(), QRect(60, 50, 640, 480));
}

void TestMainForm::unwritableLogIsToldOnce()
{
    // Something that is no file stands where the log goes: every entry fails to be written,
    // but the user hears of it once, and the program runs on with the entries kept.
    QTemporaryDir dir;
    const DataPaths paths = DataPaths::forRoot(dir.path());
    // A directory is made where the log file goes, so every log write fails.
    QVERIFY(QDir().mkpath(paths.program(u"qv.log"_s)));
    writeFile(paths.program(u"Program.ini"_s), "[SETTINGS]\r\nLogFile=1\r\n");
    writeFile(paths.program(u"NoTip.ini"_s), QByteArray());
    TMainForm form(paths);
    form.setDriveCheck([](const QString &) { return false; });
    form.setTerminator([] {});
    // Adds a third entry to the logging and start lines, hence unsavedCount() of at least 3.
    form.activityLog()->writeLogEntry(u" Project opened Shop"_s);
    QStringList told;
    // Only boxes about the log are counted, so other boxes do not change the count.
    for (const QString &text : MessageBox::shownTexts()) {
        if (text.startsWith(u"Die Logdatei konnte nicht geschrieben werden:"_s))
            told << text;
    }
    QCOMPARE(told.size(), 1);
    QVERIFY(form.activityLog()->unsavedCount() >= 3);
    QCOMPARE(form.windowTitle(), u"Quorbit"_s);
}

void TestMainForm::garbageSettingsStartWithDefaults()
{
    QByteArray garbage;
    // Since 131 is odd, i * 131 + 7 taken mod 256 hits every byte value once per 256 steps, so
    // each value appears 16 times in 4096 bytes.
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 131 + 7) % 256);
    auto f = makeForm(garbage);
    ProgramSettings *settings = f->form->settings();
    // Every value falls back to its default: retries 3, 90 days, logging off, and no box is shown.
    QCOMPARE(settings->retrysText(), u"3"_s);
    QCOMPARE(settings->reSubmitDays(), 90);
    QVERIFY(!settings->logFile());
    QCOMPARE(f->form->windowTitle(), u"Quorbit"_s);
    QVERIFY(MessageBox::shownTexts().isEmpty());
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"

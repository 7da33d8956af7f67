/*
 * Checks that grid column layouts, meaning widths, order and visibility, come back after the main
 * window closes and the program starts again on the same data root. It also checks that a stale or
 * damaged layout file gives the designed layout and is written anew. init() builds a temporary
 * data root with two engine templates and one project. Program reproduces one start: the main
 * window, the project and engine controllers installed on it, and the first project opened through
 * the open dialog. Layouts live in guisettings.ini under sections named by a prefix plus the grid
 * name, and the tests read that file with IniFile or GridLayoutFile after each close.
 */
#include "core/app/datapaths.h"
#include "core/app/gridlayout.h"
#include "core/text/inifile.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/engines/enginescontroller.h"
#include "gui/engines/enginespage.h"
#include "gui/projects/openform.h"
#include "gui/projects/projectcontroller.h"
#include "gui/widgets/checkgridview.h"
#include "gui/widgets/submissiongridpanel.h"

#include "testfiles.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Logical section indices of the engine grid; the same numbers appear as the ColumnN keys in the
// ini, so Column1 is Location.
enum EngineColumn { Check = 0, Location = 1, Name = 2 };

// Gives empty bytes when the file cannot be opened, so a missing file reads like an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One start of the program on a data root: the main window with the project and engine
// binders, as main() builds them, and one project opened the way the user opens it.
struct Program
{
    std::unique_ptr<TMainForm> form;
    // Created with new and handed the workspace; Program keeps plain pointers and never deletes
    // them.
    ProjectController *projects = nullptr;
    EnginesController *engines = nullptr;
    // Counts terminator calls, so a close can be observed without ending the test process.
    int ended = 0;

    explicit Program(const DataPaths &paths)
    {
        form = std::make_unique<TMainForm>(paths);
        // Always answers false, so no drive warning box appears when the window activates.
        form->setDriveCheck([](const QString &) { return false; });
        form->setTerminator([this] { ++ended; });
        projects = new ProjectController(form->workspace());
        projects->install(form.get());
        engines = new EnginesController(form->workspace());
        engines->install(form.get());
        form->show();
    }

    QHeaderView *engineHeader() const { return engines->enginesPage()->grid()->horizontalHeader(); }
    QHeaderView *submissionHeader() const { return engines->submissionGrid()->grid()->horizontalHeader(); }

    // "Projekt öffnen": the list shows, the test looks at it, then the first project is opened.
    void openProject(const std::function<void(TOpenForm *)> &inDialog = {})
    {
        // Queued before the command fires, the zero timer runs from the event loop while the open
        // dialog is up, and the command returns after the project is opened.
        QTimer::singleShot(0, form.get(), [this, inDialog] {
            TOpenForm *dialog = projects->openForm();
            // A failing QVERIFY here returns only from this lambda, not from the test function.
            QVERIFY(dialog->isVisible());
            if (inDialog)
                inDialog(dialog);
            // init() writes a single project, so row 0 is Project_0001, which the check after the
            // trigger expects.
            dialog->list()->setCurrentItem(dialog->list()->topLevelItem(0));
            QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        });
        form->command(u"Projekt öffnen"_s)->trigger();
        QCOMPARE(form->currentProjectFolder(), u"Project_0001"_s);
    }
};

} // namespace

/// The column layouts of the grids across a close and a new start of the program.
class TestGridLayouts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void layoutBackAfterRestart();
    void staleColumnCountIgnored();
    void damagedFileGivesDefaultsAndIsRewritten();
    void handEditedRecordGridLayoutApplied();

private:
    // The layout file sits in the program folder of the test's data root, which changes with every
    // init().
    QString settingsFile() const { return m_paths.program(u"guisettings.ini"_s); }
    // The designed widths, as a start without any saved layout shows them.
    QList<int> designedEngineWidths();

    // Held by pointer so init() can make a fresh root and cleanup() can delete it between tests.
    std::unique_ptr<QTemporaryDir> m_root;
    DataPaths m_paths;
};

void TestGridLayouts::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_paths = DataPaths::forRoot(m_root->path());
    // An empty NoTip.ini keeps the start tips from showing during these tests.
    writeFile(m_paths.program(u"NoTip.ini"_s), QByteArray());
    // Two engine templates, one with a non-ASCII name; their BasicURL points at port 9 on the
    // local host.
    for (const QString &engine : { u"Gelbe_Seiten_DE"_s, u"Größe_AT"_s })
        writeFile(m_paths.program(u"Projects/Templates/"_s + engine + u".ini"_s),
            "[SETTINGS]\r\nBasicURL=http://127.0.0.1:9/add?url=KTQURL\r\n");
    const QString project = m_paths.projectsFolder() + u"Project_0001/"_s;
    // The literal is split after each hex escape so the letters that follow are not read as more
    // hex digits; the title thus holds single non-ASCII bytes.
    writeFile(project + u"Project.ini"_s,
        "[SETTINGS]\r\nTitel=B\xe4"
        "ckerei S\xfc"
        "d & Nord\r\n");
    // One record line with fields split by " | " and a non-ASCII byte in its URL, split the same
    // way as the title.
    const QByteArray records = "00.00.00 | http://b\xe4"
                               "ckerei.test/ | FALSE\r\n";
    writeFile(project + u"General.ser"_s, records);
    MessageBox::setSuppressPlainBoxes(true);
    MessageBox::clearShown();
}

void TestGridLayouts::cleanup()
{
    // Deletes the temporary root, so no layout file carries over to the next test.
    m_root.reset();
}

QList<int> TestGridLayouts::designedEngineWidths()
{
    // A second root with no guisettings.ini; the Program and this folder are destroyed on return,
    // leaving only the three widths.
    QTemporaryDir other;
    const DataPaths paths = DataPaths::forRoot(other.path());
    writeFile(paths.program(u"NoTip.ini"_s), QByteArray());
    Program program(paths);
    QHeaderView *header = program.engineHeader();
    return { header->sectionSize(Check), header->sectionSize(Location), header->sectionSize(Name) };
}

void TestGridLayouts::layoutBackAfterRestart()
{
    int openFormWidth = 0;
    {
        Program first(m_paths);
        first.openProject([&openFormWidth](TOpenForm *dialog) {
            QHeaderView *header = dialog->list()->header();
            // The width is made 37 pixels above the default, so a match in the second run proves
            // the saved width was applied.
            openFormWidth = header->sectionSize(0) + 37;
            header->resizeSection(0, openFormWidth);
        });
        QHeaderView *engines = first.engineHeader();
        // Location is resized, moved to visual position 0, hidden, shown again and resized to 123;
        // only the end state must reach the file: width 123, position 0, visible.
        engines->resizeSection(Location, 111);
        engines->moveSection(engines->visualIndex(Location), 0);
        engines->setSectionHidden(Location, true);
        engines->setSectionHidden(Location, false);
        engines->resizeSection(Location, 123);
        first.form->close();
        // The close ran the terminator exactly once.
        QCOMPARE(first.ended, 1);
    }
    const IniFile saved(settingsFile());
    QCOMPARE(saved.readInteger(u"CommonSuchmaschinenCheckGrid"_s, u"ColumnsCount"_s, 0), 3);
    QCOMPARE(saved.readInteger(u"Columns SizesSuchmaschinenCheckGrid"_s, u"Column1"_s, 0), 123);
    // Column1 (Location) saved at position 0 and Column0 (Check) at 1, reflecting the move.
    QCOMPARE(saved.readInteger(u"PositionsSuchmaschinenCheckGrid"_s, u"Column1"_s, -1), 0);
    QCOMPARE(saved.readInteger(u"PositionsSuchmaschinenCheckGrid"_s, u"Column0"_s, -1), 1);
    // The open dialog's list width is stored under its own grid name, OpenForm.NextGrid1.
    QCOMPARE(saved.readInteger(u"Columns SizesOpenForm.NextGrid1"_s, u"Column0"_s, 0), openFormWidth);
    // The record grids are read, never written.
    QVERIFY(!saved.hasSection(u"CommonAnmeldeSeitenCheckGrid"_s));

    // Second start on the same root, reading the file just written.
    Program second(m_paths);
    second.openProject(
        [openFormWidth](TOpenForm *dialog) { QCOMPARE(dialog->list()->header()->sectionSize(0), openFormWidth); });
    QHeaderView *engines = second.engineHeader();
    QCOMPARE(engines->sectionSize(Location), 123);
    QCOMPARE(engines->visualIndex(Location), 0);
    QCOMPARE(engines->visualIndex(Check), 1);
    QVERIFY(!engines->isSectionHidden(Location));
}

void TestGridLayouts::staleColumnCountIgnored()
{
    // Taken before the file below is written, since designedEngineWidths() uses a separate empty
    // root.
    const QList<int> designed = designedEngineWidths();
    // Saved when the grid had two columns: the indices no longer mean the same columns.
    writeFile(settingsFile(),
        "[CommonSuchmaschinenCheckGrid]\r\nColumnsCount=2\r\n"
        "[Columns SizesSuchmaschinenCheckGrid]\r\nColumn0=300\r\nColumn1=40\r\n"
        "[PositionsSuchmaschinenCheckGrid]\r\nColumn0=1\r\nColumn1=0\r\n");
    {
        Program program(m_paths);
        program.openProject();
        QHeaderView *engines = program.engineHeader();
        // The file's ColumnsCount of 2 differs from the grid's 3, so widths 300 and 40 and the
        // swapped positions are all ignored.
        QCOMPARE(engines->sectionSize(Check), designed.at(Check));
        QCOMPARE(engines->sectionSize(Location), designed.at(Location));
        QCOMPARE(engines->visualIndex(Check), 0);
        program.form->close();
    }
    // The close writes the grid as it is now, for three columns.
    const IniFile saved(settingsFile());
    // Written for three columns now, with the designed Check width in Column0.
    QCOMPARE(saved.readInteger(u"CommonSuchmaschinenCheckGrid"_s, u"ColumnsCount"_s, 0), 3);
    QCOMPARE(saved.readInteger(u"Columns SizesSuchmaschinenCheckGrid"_s, u"Column0"_s, 0), designed.at(Check));
}

void TestGridLayouts::damagedFileGivesDefaultsAndIsRewritten()
{
    const QList<int> designed = designedEngineWidths();
    // A readable start, then a key cut off mid-name and 64 NUL bytes appended below.
    QByteArray damaged = "[CommonSuchmaschinenCheckGrid]\r\nColumnsCount=3\r\n[Columns SizesSuchmaschinenCheckGrid]\r\n"
                         "Column1=222\r\nColu";
    damaged += QByteArray(64, '\0');
    writeFile(settingsFile(), damaged);
    {
        Program program(m_paths);
        program.openProject();
        // The readable Column1=222 is not applied either; Location keeps its designed width.
        QCOMPARE(program.engineHeader()->sectionSize(Location), designed.at(Location));
        program.engineHeader()->resizeSection(Location, 140);
        program.form->close();
    }
    // GridLayoutFile reads the file written at close, and the layout is asked for with 3 columns.
    const GridLayoutFile rewritten(settingsFile());
    QVERIFY(!rewritten.damaged());
    const std::optional<GridLayout> layout = rewritten.read(u"SuchmaschinenCheckGrid"_s, 3);
    QVERIFY(layout);
    // Width 140 comes from the resize made before the close.
    QCOMPARE(layout->columns.at(Location).width, std::optional<int>(140));
    // No NUL byte is left, so the close wrote the whole file anew rather than keeping the damaged
    // tail.
    QVERIFY(!readAll(settingsFile()).contains('\0'));
}

void TestGridLayouts::handEditedRecordGridLayoutApplied()
{
    // A layout the user wrote into the file: applied at every record load, positions beyond
    // the grid pulled back, the check-box column never hidden, never written back.
    writeFile(settingsFile(),
        "[CommonAnmeldeSeitenCheckGrid]\r\nColumnsCount=3\r\n"
        "[Visible ColumnsAnmeldeSeitenCheckGrid]\r\nColumn0=0\r\nColumn1=1\r\nColumn2=1\r\n"
        "[PositionsAnmeldeSeitenCheckGrid]\r\nColumn0=0\r\nColumn1=99\r\nColumn2=1\r\n"
        "[Columns SizesAnmeldeSeitenCheckGrid]\r\nColumn1=260\r\n"
        "[CommonSuchmaschinenCheckGrid]\r\nColumnsCount=3\r\n"
        "[Visible ColumnsSuchmaschinenCheckGrid]\r\nColumn0=False\r\nColumn1=False\r\n");
    // Visibility values appear both as 0/1 and as False/True, and both forms are read.
    Program program(m_paths);
    program.openProject();
    QHeaderView *pages = program.submissionHeader();
    QCOMPARE(pages->count(), 3);
    // Column0 is the check-box column, so its Column0=0 is overridden and it stays shown.
    QVERIFY(!pages->isSectionHidden(0));
    // Worked: Column0 wants position 0, Column2 position 1, Column1 position 99, which is pulled
    // back to the last place, 2.
    QCOMPARE(pages->visualIndex(1), 2);
    QCOMPARE(pages->visualIndex(2), 1);
    // The width of 260 for Column1 is applied; Column0 and Column2 have no width in the file.
    QCOMPARE(pages->sectionSize(1), 260);
    QHeaderView *engines = program.engineHeader();
    // In the engine grid Column0=False is overridden for the check column, while Column1=False
    // hides Location.
    QVERIFY(!engines->isSectionHidden(Check));
    QVERIFY(engines->isSectionHidden(Location));

    program.form->close();
    const IniFile saved(settingsFile());
    // After close the record grid section is still as written by hand: width 260 kept and no
    // Column0 width added.
    QCOMPARE(saved.readInteger(u"Columns SizesAnmeldeSeitenCheckGrid"_s, u"Column1"_s, 0), 260);
    QVERIFY(!saved.hasKey(u"Columns SizesAnmeldeSeitenCheckGrid"_s, u"Column0"_s));
    // The engine grid is written back with Location hidden and the check column visible.
    QVERIFY(!saved.readBool(u"Visible ColumnsSuchmaschinenCheckGrid"_s, u"Column1"_s, true));
    QVERIFY(saved.readBool(u"Visible ColumnsSuchmaschinenCheckGrid"_s, u"Column0"_s, false));
}

QTEST_MAIN(TestGridLayouts)
#include "tst_gridlayouts.moc"

#include "core/app/datapaths.h"
#include "core/engines/enginecatalog.h"
#include "core/submission/recordset.h"
#include "core/text/linefile.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/engines/enginescontroller.h"
#include "gui/engines/enginespage.h"
#include "gui/widgets/checkgridview.h"
#include "gui/widgets/pagelistwidget.h"
#include "gui/widgets/recordsetmodel.h"
#include "gui/widgets/submissiongridpanel.h"

#include "testfiles.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QStringList FourEngines = { u"Alpha_DE"_s, u"Berg_AT"_s, u"Chalet_CH"_s, u"Delta_COM"_s };

// A data root with engine templates (pointing at the machine itself; nothing is sent here),
// one project with record files, and the main window with the engine binder installed.
struct Fixture
{
    QTemporaryDir dir;
    DataPaths paths;
    std::unique_ptr<TMainForm> form;
    EnginesController *engines = nullptr;
    QString project;

    explicit Fixture(const QStringList &templates)
    {
        paths = DataPaths::forRoot(dir.path());
        writeFile(paths.program(u"NoTip.ini"_s), QByteArray());
        for (const QString &engine : templates) {
            writeFile(paths.program(u"Projects/Templates/"_s + engine + u".ini"_s),
                "[SETTINGS]\r\nBasicURL=http://127.0.0.1:9/add?url=KTQURL\r\n");
        }
        project = paths.projectsFolder() + u"Project_0001/"_s;
        writeFile(project + u"Project.ini"_s, "[SETTINGS]\r\nTitel=Laden\r\n");
        const QByteArray records
            = "00.00.00 | http://laden.test/ | FALSE\r\n01.01.24 | http://laden.test/shop | FALSE\r\n";
        writeFile(project + u"General.ser"_s, records);
        for (const QString &engine : templates)
            writeFile(project + engine + u".ser"_s, records);

        form = std::make_unique<TMainForm>(paths);
        form->setDriveCheck([](const QString &) { return false; });
        form->setTerminator([] {});
        engines = new EnginesController(form->workspace());
        engines->install(form.get());
        form->setCurrentProject(u"Project_0001"_s, u"Laden"_s);
        form->setWorkPagesVisible(true);
        form->resize(900, 700);
        form->show();
        engines->projectLoaded(u"Project_0001"_s);
    }

    QStringList lines(const QString &file) const { return readLineFile(project + file); }
    void trigger(const QString &caption) const
    {
        QAction *action = form->command(caption);
        QVERIFY2(action, qPrintable(caption));
        QVERIFY(action->isEnabled());
        action->trigger();
    }
};

void clickCell(CheckGridView *grid, int row, int column)
{
    const QRect rect = grid->visualRect(grid->model()->index(row, column));
    QVERIFY(rect.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

class TestEnginesGui final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MessageBox::setSuppressPlainBoxes(true); }
    void init() { MessageBox::clearShown(); }

    void openingMarksTheAustrianEngines()
    {
        Fixture f(FourEngines);
        EngineCatalog *catalog = f.engines->catalog();
        QCOMPARE(catalog->engineNames(), FourEngines);
        QCOMPARE(catalog->checkedEngines(), QStringList { u"Berg_AT"_s });
        QVERIFY(MessageBox::shownTexts().isEmpty());
        QCOMPARE(f.engines->enginesPage()->grid()->model()->rowCount(), 4);
        QCOMPARE(f.engines->records()->currentEngine(), u"Alpha_DE"_s);
        QCOMPARE(f.engines->records()->rowCount(), 2);
        QCOMPARE(f.engines->pageList()->grid()->model()->rowCount(), 2);
    }

    void countryCommandsTickTheirRows_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("Alle Deutschen") << u"Alle Deutschen"_s << QStringList { u"Alpha_DE"_s };
        QTest::newRow("Alle Österreicher") << u"Alle Österreicher"_s << QStringList { u"Berg_AT"_s };
        QTest::newRow("Alle Schweizer") << u"Alle Schweizer"_s << QStringList { u"Chalet_CH"_s };
        QTest::newRow("Alle Englischsprachigen") << u"Alle Englischsprachigen"_s << QStringList { u"Delta_COM"_s };
        QTest::newRow("Alle Markieren") << u"Alle Markieren"_s << FourEngines;
        QTest::newRow("Alle Unmarkieren") << u"Alle Unmarkieren"_s << QStringList();
    }
    void countryCommandsTickTheirRows()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, checked);
        Fixture f(FourEngines);
        f.engines->catalog()->markAll();
        f.trigger(command);
        QCOMPARE(f.engines->catalog()->checkedEngines(), checked);
        QVERIFY(MessageBox::shownTexts().isEmpty());
        // The grid shows the marks.
        QAbstractItemModel *model = f.engines->enginesPage()->grid()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const bool shown = model->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
            QCOMPARE(shown, checked.contains(FourEngines.at(row)));
        }
    }

    void missingCountriesAreReported()
    {
        Fixture f({ u"Alpha_DE"_s, u"Delta_COM"_s });
        QCOMPARE(MessageBox::shownTexts(),
            QStringList { u"Aktuell gibt es keine österreichische, vollautomatische Suchmaschine im Programm!"_s });
        f.trigger(u"Alle Markieren"_s);
        f.trigger(u"Alle Schweizer"_s);
        QCOMPARE(f.engines->catalog()->checkedCount(), 0);
        QCOMPARE(MessageBox::shownTexts().last(),
            u"Aktuell gibt es keine schweizer, vollautomatische Suchmaschine im Programm!"_s);
    }

    void clickAndSpaceToggleEngines()
    {
        Fixture f(FourEngines);
        QVERIFY(f.form->switchToPage(TMainForm::PageSuchmaschinen));
        CheckGridView *grid = f.engines->enginesPage()->grid();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        clickCell(grid, 0, 2);
        QVERIFY(f.engines->catalog()->isChecked(0));
        clickCell(grid, 0, 1);
        QVERIFY(!f.engines->catalog()->isChecked(0));
        grid->setFocus();
        clickCell(grid, 2, 2);
        QVERIFY(f.engines->catalog()->isChecked(2));
        QTest::keyClick(grid, Qt::Key_Space);
        QVERIFY(!f.engines->catalog()->isChecked(2));
        QCOMPARE(f.engines->catalog()->currentRow(), 2);
    }

    void pageMarksSurviveEngineChanges()
    {
        Fixture f(FourEngines);
        QVERIFY(f.form->switchToPage(TMainForm::PageAnmeldung));
        SubmissionGridPanel *panel = f.engines->submissionGrid();
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel->window()));
        clickCell(panel->grid(), 1, 2);
        QCOMPARE(f.engines->records()->selectedAddresses(), QStringList { u"http://laden.test/shop"_s });

        QComboBox *chooser = f.engines->enginesPage()->engineChooser();
        chooser->setCurrentIndex(2);
        QCOMPARE(f.engines->records()->currentEngine(), u"Chalet_CH"_s);
        const QStringList expected
            = { u"00.00.00 | http://laden.test/ | FALSE"_s, u"01.01.24 | http://laden.test/shop | TRUE"_s };
        QCOMPARE(f.lines(u"Alpha_DE.ser"_s), expected);
        QCOMPARE(f.lines(u"General.ser"_s), expected);
        QCOMPARE(f.engines->records()->selectedAddresses(), QStringList { u"http://laden.test/shop"_s });

        clickCell(panel->grid(), 0, 1);
        f.trigger(u"Alle unmarkieren"_s);
        f.trigger(u"Alle markieren"_s);
        chooser->setCurrentIndex(0);
        QCOMPARE(f.lines(u"Chalet_CH.ser"_s),
            (QStringList { u"00.00.00 | http://laden.test/ | TRUE"_s, u"01.01.24 | http://laden.test/shop | TRUE"_s }));
        QCOMPARE(f.engines->records()->selectedCount(), 2);

        // The filter, answered "yes": only the matching page stays ticked, and it is stored.
        panel->searchEdit()->setText(u"SHOP"_s);
        MessageBox::setNextAnswers({ QMessageBox::Yes });
        f.trigger(u"Filter anwenden"_s);
        QCOMPARE(MessageBox::shownTexts().last(), u"Sollen vorher alle anderen markierten unmarkiert werden?"_s);
        QCOMPARE(f.engines->records()->selectedAddresses(), QStringList { u"http://laden.test/shop"_s });
        QCOMPARE(f.lines(u"Alpha_DE.ser"_s).first(), u"00.00.00 | http://laden.test/ | FALSE"_s);
    }

    void deletingMarkedPages()
    {
        Fixture f(FourEngines);
        QVERIFY(f.form->switchToPage(TMainForm::PageSeiten));
        f.trigger(u"&lösche\r\nmarkierte"_s);
        QCOMPARE(
            MessageBox::shownTexts(), QStringList { u"Bitte selektieren Sie mindestens eine Seite zum Löschen!"_s });

        PageListWidget *list = f.engines->pageList();
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        clickCell(list->grid(), 0, 1);
        QCOMPARE(f.engines->records()->markedAddresses(), QStringList { u"http://laden.test/"_s });

        MessageBox::setNextAnswers({ QMessageBox::No });
        f.trigger(u"&lösche\r\nmarkierte"_s);
        QCOMPARE(f.engines->records()->rowCount(), 2);

        MessageBox::setNextAnswers({ QMessageBox::Yes });
        f.trigger(u"&lösche\r\nmarkierte"_s);
        QCOMPARE(MessageBox::shownTexts().last(), u"Markierte URL's wirklich löschen?"_s);
        QCOMPARE(f.engines->records()->rowCount(), 1);
        for (const QString &file :
            { u"General.ser"_s, u"Alpha_DE.ser"_s, u"Berg_AT.ser"_s, u"Chalet_CH.ser"_s, u"Delta_COM.ser"_s })
            QCOMPARE(f.lines(file), QStringList { u"01.01.24 | http://laden.test/shop | FALSE"_s });

        f.trigger(u"&Alle auswählen"_s);
        QCOMPARE(f.engines->records()->markedAddresses().size(), 1);
        f.trigger(u"&Keine auswählen"_s);
        QVERIFY(f.engines->records()->markedAddresses().isEmpty());

        QString opened;
        list->setOpener([&](const QString &text) {
            opened = text;
            return true;
        });
        const QRect rect = list->grid()->visualRect(list->grid()->model()->index(0, 1));
        // A real double click starts with a press on the same row.
        QTest::mousePress(list->grid()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseRelease(list->grid()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->grid()->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(opened, u"\"http://laden.test/shop\""_s);
    }

    void dateColours()
    {
        Fixture f(FourEngines);
        RecordSetModel *model = f.engines->submissionGrid()->model();
        model->setClock([] { return QDateTime(QDate(2024, 4, 1), QTime(13, 0)); });
        model->setReSubmitDays(90);
        // 01.01.24 lies 91 days before 01.04.24: due again.
        const QModelIndex shopDate = model->index(1, 1);
        QCOMPARE(shopDate.data().toString(), u"01.01.24"_s);
        QCOMPARE(shopDate.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 128, 0));
        model->setReSubmitDays(91);
        QCOMPARE(shopDate.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
        QVERIFY(shopDate.data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(model->index(0, 1).data().toString().isEmpty());
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"Letzte Anmeldung"_s);
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), u"Projektname"_s);

        // A date nobody can read is no submission: it shows as never, not as a recent one.
        writeFile(f.project + u"General.ser"_s, "gestern | http://laden.test/ | FALSE\r\n");
        f.engines->records()->LoadSubmissionRecords();
        const QModelIndex unreadable = model->index(f.engines->records()->indexOf(u"http://laden.test/"_s), 1);
        QVERIFY(unreadable.data().toString().isEmpty());
        QCOMPARE(unreadable.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    }
};

QTEST_MAIN(TestEnginesGui)
#include "tst_enginesgui.moc"

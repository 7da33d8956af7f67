#include "core/app/gridlayout.h"
#include "core/text/inifile.h"

#include "testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

GridColumnLayout column(int width, int position, bool visible = true, bool sorted = false, bool descending = false)
{
    GridColumnLayout c;
    c.width = width;
    c.position = position;
    c.visible = visible;
    c.sorted = sorted;
    c.descending = descending;
    return c;
}

} // namespace

class TestGridLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writtenSectionsAndKeys();
    void readBack();
    void otherColumnCountIgnored_data();
    void otherColumnCountIgnored();
    void missingKeysLeaveColumnsAlone();
    void otherLayoutsStay();
    void damagedFile_data();
    void damagedFile();
    void displayOrder_data();
    void displayOrder();
};

void TestGridLayout::writtenSectionsAndKeys()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"guisettings.ini"_s);
    GridLayoutFile file(path);
    QVERIFY(!file.exists());
    file.write(u"OpenForm.NextGrid1"_s, GridLayout { { column(60, 1), column(180, 0, true, true, true) } });
    QVERIFY(file.save());

    const QByteArray expected = "[CommonOpenForm.NextGrid1]\r\n"
                                "ColumnsCount=2\r\n"
                                "[Columns Sort KindOpenForm.NextGrid1]\r\n"
                                "Column0=Ascending\r\n"
                                "Column1=Descending\r\n"
                                "[Visible ColumnsOpenForm.NextGrid1]\r\n"
                                "Column0=1\r\n"
                                "Column1=1\r\n"
                                "[SortedOpenForm.NextGrid1]\r\n"
                                "Column0=0\r\n"
                                "Column1=1\r\n"
                                "[PositionsOpenForm.NextGrid1]\r\n"
                                "Column0=1\r\n"
                                "Column1=0\r\n"
                                "[Columns SizesOpenForm.NextGrid1]\r\n"
                                "Column0=60\r\n"
                                "Column1=180\r\n";
    QCOMPARE(readAll(path).replace("\r\n\r\n", "\r\n"), expected);
}

void TestGridLayout::readBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"guisettings.ini"_s);
    const GridLayout saved { { column(28, 0), column(300, 2, false), column(90, 1, true, true, false) } };
    GridLayoutFile file(path);
    file.write(u"SuchmaschinenCheckGrid"_s, saved);
    QVERIFY(file.save());

    const GridLayoutFile again(path);
    QVERIFY(again.exists());
    QVERIFY(!again.damaged());
    const std::optional<GridLayout> read = again.read(u"SuchmaschinenCheckGrid"_s, 3);
    QVERIFY(read);
    QCOMPARE(*read, saved);
    // Section names compare without regard to case, as everywhere in our INI files.
    QVERIFY(again.read(u"suchmaschinencheckgrid"_s, 3));
    QVERIFY(!again.read(u"NextGrid1"_s, 3));
}

void TestGridLayout::otherColumnCountIgnored_data()
{
    QTest::addColumn<QByteArray>("common");
    QTest::newRow("a column added since") << QByteArray("ColumnsCount=2");
    QTest::newRow("no count") << QByteArray("Other=1");
    QTest::newRow("count is no number") << QByteArray("ColumnsCount=drei");
}

void TestGridLayout::otherColumnCountIgnored()
{
    QFETCH(QByteArray, common);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"guisettings.ini"_s);
    writeFile(path, "[CommonNextGrid1]\r\n" + common + "\r\n[Columns SizesNextGrid1]\r\nColumn0=50\r\nColumn1=70\r\n");
    QVERIFY(!GridLayoutFile(path).read(u"NextGrid1"_s, 3));
}

void TestGridLayout::missingKeysLeaveColumnsAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"guisettings.ini"_s);
    writeFile(path,
        "[CommonAnmeldeSeitenCheckGrid]\r\nColumnsCount=3\r\n"
        "[Columns SizesAnmeldeSeitenCheckGrid]\r\nColumn1=250\r\nColumn2=breit\r\n"
        "[Visible ColumnsAnmeldeSeitenCheckGrid]\r\nColumn2=False\r\n"
        "[Columns Sort KindAnmeldeSeitenCheckGrid]\r\nColumn0=Descending\r\nColumn1=seitwärts\r\n");
    const std::optional<GridLayout> read = GridLayoutFile(path).read(u"AnmeldeSeitenCheckGrid"_s, 3);
    QVERIFY(read);
    GridColumnLayout first;
    first.descending = true;
    GridColumnLayout second;
    second.width = 250;
    GridColumnLayout third;
    third.visible = false;
    QCOMPARE(read->columns.at(0), first);
    QCOMPARE(read->columns.at(1), second);
    QCOMPARE(read->columns.at(2), third);
}

void TestGridLayout::otherLayoutsStay()
{
    // Layouts the program never saves (the record grids) are the user's own; saving the
    // others must not drop them.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"guisettings.ini"_s);
    writeFile(path,
        "[CommonProjectCheckGrid1]\r\nColumnsCount=2\r\n[Columns SizesProjectCheckGrid1]\r\nColumn1=400\r\n"
        "[CommonNextGrid1]\r\nColumnsCount=2\r\n[Columns SizesNextGrid1]\r\nColumn0=10\r\nColumn1=20\r\n");
    GridLayoutFile file(path);
    file.write(u"NextGrid1"_s, GridLayout { { column(30, 0), column(40, 1) } });
    QVERIFY(file.save());

    const GridLayoutFile again(path);
    QCOMPARE(again.read(u"ProjectCheckGrid1"_s, 2)->columns.at(1).width, std::optional<int>(400));
    QCOMPARE(again.read(u"NextGrid1"_s, 2)->columns.at(0).width, std::optional<int>(30));
    QCOMPARE(IniFile(path).keys(u"Columns SizesNextGrid1"_s), QStringList({ u"Column0"_s, u"Column1"_s }));
}

void TestGridLayout::damagedFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("cut off in a line") << QByteArray(
        "[CommonNextGrid1]\r\nColumnsCount=2\r\n[Columns SizesNextGrid1]\r\nColumn0=5\r\nCol");
    QTest::newRow("binary") << (QByteArray(1, '\0') + QByteArray("\xff[CommonNextGrid1]\r\nColumnsCount=2\r\n"));
    QTest::newRow("section header cut off") << QByteArray("[CommonNextGrid1]\r\nColumnsCount=2\r\n[Columns Siz");
}

void TestGridLayout::damagedFile()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"guisettings.ini"_s);
    writeFile(path, bytes);

    GridLayoutFile file(path);
    QVERIFY(file.exists());
    QVERIFY(file.damaged());
    QVERIFY(!file.read(u"NextGrid1"_s, 2));

    // Written afresh with what the grids have now, and read as usual afterwards.
    file.write(u"OpenForm.NextGrid1"_s, GridLayout { { column(40, 0), column(200, 1) } });
    QVERIFY(file.save());
    const GridLayoutFile again(path);
    QVERIFY(!again.damaged());
    QVERIFY(again.read(u"OpenForm.NextGrid1"_s, 2));
    QVERIFY(!again.read(u"NextGrid1"_s, 2));
}

void TestGridLayout::displayOrder_data()
{
    QTest::addColumn<QList<int>>("positions"); // -1: no position saved
    QTest::addColumn<QList<int>>("current");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("saved order") << QList<int> { 2, 0, 1 } << QList<int> { 0, 1, 2 } << QList<int> { 1, 2, 0 };
    QTest::newRow("beyond the last column")
        << QList<int> { 9, 0, 1 } << QList<int> { 0, 1, 2 } << QList<int> { 1, 2, 0 };
    QTest::newRow("negative") << QList<int> { 1, -5, 2 } << QList<int> { 0, 1, 2 } << QList<int> { 1, 0, 2 };
    QTest::newRow("same place twice keeps present order")
        << QList<int> { 0, 0, 0 } << QList<int> { 2, 0, 1 } << QList<int> { 2, 0, 1 };
    QTest::newRow("no position keeps its place")
        << QList<int> { -1, 0, -1 } << QList<int> { 2, 0, 1 } << QList<int> { 2, 1, 0 };
}

void TestGridLayout::displayOrder()
{
    QFETCH(QList<int>, positions);
    QFETCH(QList<int>, current);
    QFETCH(QList<int>, expected);
    GridLayout layout;
    for (int p : positions) {
        GridColumnLayout c;
        if (p != -1)
            c.position = p;
        layout.columns.append(c);
    }
    QCOMPARE(layout.displayOrder(current), expected);
}

QTEST_GUILESS_MAIN(TestGridLayout)
#include "tst_gridlayout.moc"

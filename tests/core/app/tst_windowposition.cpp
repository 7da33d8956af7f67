#include "core/app/windowposition.h"
#include "core/text/inifile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestWindowPosition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip();
    void missingKeyAndValues();
    void keyPerResolution();
    void crossedEdgesKeepTheSize();
    void fit_data();
    void fit();
};

void TestWindowPosition::roundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"windowpos.ini"_s);
    const WindowPositionStore store(path);
    WindowPlacement saved;
    saved.state = WindowPlacement::Maximised;
    saved.normal = QRect(100, 50, 800, 600);
    QVERIFY(store.save(u"quorbit"_s, u"MainForm"_s, QSize(1920, 1080), saved));

    const IniFile ini(path);
    const QString key = u"Software\\Veltane\\WindowPos\\quorbit\\MainForm\\1920X1080"_s;
    QCOMPARE(ini.readInteger(key, u"FormState"_s, -1), 2);
    QCOMPARE(ini.readInteger(key, u"Left"_s, -1), 100);
    QCOMPARE(ini.readInteger(key, u"Top"_s, -1), 50);
    QCOMPARE(ini.readInteger(key, u"Right"_s, -1), 900);
    QCOMPARE(ini.readInteger(key, u"Bottom"_s, -1), 650);

    const auto loaded = store.load(u"quorbit"_s, u"MainForm"_s, QSize(1920, 1080), WindowPlacement());
    QVERIFY(loaded);
    QCOMPARE(loaded->state, int(WindowPlacement::Maximised));
    QCOMPARE(loaded->normal, saved.normal);
}

void TestWindowPosition::missingKeyAndValues()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"windowpos.ini"_s);
    const WindowPositionStore store(path);
    QVERIFY(!store.load(u"quorbit"_s, u"MainForm"_s, QSize(800, 600), WindowPlacement()));

    IniFile ini(path);
    ini.writeInteger(WindowPositionStore::keyName(u"quorbit"_s, u"MainForm"_s, QSize(800, 600)), u"Left"_s, 20);
    QVERIFY(ini.save());
    WindowPlacement current;
    current.state = WindowPlacement::Normal;
    current.normal = QRect(5, 7, 300, 200);
    const auto loaded = store.load(u"quorbit"_s, u"MainForm"_s, QSize(800, 600), current);
    QVERIFY(loaded);
    QCOMPARE(loaded->state, int(WindowPlacement::Normal));
    // "Top" defaults to 0, the other edges to the current ones.
    QCOMPARE(loaded->normal, QRect(QPoint(20, 0), QPoint(304, 206)));
}

void TestWindowPosition::keyPerResolution()
{
    QTemporaryDir dir;
    const WindowPositionStore store(dir.filePath(u"windowpos.ini"_s));
    WindowPlacement saved;
    saved.normal = QRect(0, 0, 640, 480);
    QVERIFY(store.save(u"quorbit"_s, u"MainForm"_s, QSize(1920, 1080), saved));
    QVERIFY(!store.load(u"quorbit"_s, u"MainForm"_s, QSize(1280, 1024), WindowPlacement()));
    QVERIFY(!store.load(u"quorbit"_s, u"LogForm"_s, QSize(1920, 1080), WindowPlacement()));
}

void TestWindowPosition::crossedEdgesKeepTheSize()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"windowpos.ini"_s);
    const QString key = WindowPositionStore::keyName(u"quorbit"_s, u"MainForm"_s, QSize(1920, 1080));
    IniFile ini(path);
    ini.writeInteger(key, u"Left"_s, 500);
    ini.writeInteger(key, u"Right"_s, 100);
    ini.writeInteger(key, u"Top"_s, 40);
    ini.writeInteger(key, u"Bottom"_s, 40);
    ini.writeInteger(key, u"FormState"_s, 1);
    QVERIFY(ini.save());
    WindowPlacement current;
    current.normal = QRect(0, 0, 800, 600);
    const auto loaded = WindowPositionStore(path).load(u"quorbit"_s, u"MainForm"_s, QSize(1920, 1080), current);
    QVERIFY(loaded);
    QCOMPARE(loaded->normal, QRect(500, 40, 800, 600));
    QCOMPARE(loaded->state, int(WindowPlacement::Minimised));
}

void TestWindowPosition::fit_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("expected");

    const QRect screen(0, 0, 1024, 768);
    QTest::newRow("inside stays") << QRect(10, 20, 300, 200) << QRect(10, 20, 300, 200);
    QTest::newRow("left of the screen") << QRect(-50, 20, 300, 200) << QRect(0, 20, 300, 200);
    QTest::newRow("beyond the right edge") << QRect(900, 20, 300, 200) << QRect(724, 20, 300, 200);
    QTest::newRow("below the bottom") << QRect(10, 700, 300, 200) << QRect(10, 568, 300, 200);
    QTest::newRow("larger than the screen") << QRect(-10, -10, 3000, 2000) << screen;
}

void TestWindowPosition::fit()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, expected);
    QCOMPARE(WindowPositionStore::fitToScreen(rect, QRect(0, 0, 1024, 768)), expected);
}

QTEST_GUILESS_MAIN(TestWindowPosition)
#include "tst_windowposition.moc"

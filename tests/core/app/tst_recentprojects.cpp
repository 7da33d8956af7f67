#include "core/app/recentprojects.h"
#include "core/text/codepage.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRecentProjects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void load_data();
    void load();
    void missingFileKeepsList();
    void saveSkipsBlankEntries();
    void moveToTop_data();
    void moveToTop();
    void removeComparesInUpperCase();
};

void TestRecentProjects::load_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one name a line") << QByteArray("Shop\r\nBlog\r\n") << QStringList { u"Shop"_s, u"Blog"_s };
    QTest::newRow("blank lines are skipped, order kept")
        << QByteArray("\r\nShop\r\n   \r\n\r\nBlog\r\n\t\r\nVerein\r\n")
        << QStringList { u"Shop"_s, u"Blog"_s, u"Verein"_s };
    QTest::newRow("LF line ends and no final break")
        << QByteArray("Shop\n\nBlog") << QStringList { u"Shop"_s, u"Blog"_s };
    QTest::newRow("Windows-1252 umlauts") << QByteArray("B\xE4"
                                                        "ckerei M\xFC"
                                                        "ller\r\n")
                                          << QStringList { u"Bäckerei Müller"_s };
    QTest::newRow("only blank lines") << QByteArray("\r\n \r\n") << QStringList();
}

void TestRecentProjects::load()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"ribbon_settings.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    RecentProjects recent;
    recent.setEntries({ u"old entry"_s });
    QVERIFY(recent.load(path));
    QCOMPARE(recent.entries(), expected);
}

void TestRecentProjects::missingFileKeepsList()
{
    QTemporaryDir dir;
    RecentProjects recent;
    recent.setEntries({ u"Shop"_s });
    QVERIFY(!recent.load(dir.filePath(u"ribbon_settings.txt"_s)));
    QCOMPARE(recent.entries(), QStringList { u"Shop"_s });
}

void TestRecentProjects::saveSkipsBlankEntries()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ribbon_settings.txt"_s);
    RecentProjects recent;
    recent.setEntries({ u"Bäckerei"_s, u"  "_s, QString(), u"Blog"_s });
    QVERIFY(recent.save(path));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), toCp1252(u"Bäckerei\r\nBlog\r\n"_s));

    RecentProjects again;
    QVERIFY(again.load(path));
    QCOMPARE(again.entries(), (QStringList { u"Bäckerei"_s, u"Blog"_s }));
}

void TestRecentProjects::moveToTop_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("new name on top") << QStringList { u"A"_s, u"B"_s } << u"C"_s
                                     << QStringList { u"C"_s, u"A"_s, u"B"_s };
    QTest::newRow("existing name moves, not doubled")
        << QStringList { u"A"_s, u"B"_s, u"C"_s } << u"B"_s << QStringList { u"B"_s, u"A"_s, u"C"_s };
    QTest::newRow("already on top") << QStringList { u"A"_s, u"B"_s } << u"A"_s << QStringList { u"A"_s, u"B"_s };
    QTest::newRow("blank name ignored") << QStringList { u"A"_s } << u"  "_s << QStringList { u"A"_s };
    QTest::newRow("names differing in case are different projects")
        << QStringList { u"shop"_s } << u"Shop"_s << QStringList { u"Shop"_s, u"shop"_s };
}

void TestRecentProjects::moveToTop()
{
    QFETCH(QStringList, before);
    QFETCH(QString, name);
    QFETCH(QStringList, after);

    RecentProjects recent;
    recent.setEntries(before);
    QSignalSpy changed(&recent, &RecentProjects::changed);
    recent.moveToTop(name);
    QCOMPARE(recent.entries(), after);
    QCOMPARE(changed.count(), before == after ? 0 : 1);
}

void TestRecentProjects::removeComparesInUpperCase()
{
    RecentProjects recent;
    recent.setEntries({ u"Shop"_s, u" blog "_s, u"Verein"_s, u"SHOP"_s });
    recent.remove({ u"shop"_s, u"Blog"_s });
    QCOMPARE(recent.entries(), QStringList { u"Verein"_s });
}

QTEST_GUILESS_MAIN(TestRecentProjects)
#include "tst_recentprojects.moc"

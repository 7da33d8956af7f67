#include "core/app/closesequence.h"
#include "core/app/programinfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

class TestProgramInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionText_data();
    void versionText();
    void caption_data();
    void caption();
    void closeStepsRunInStageOrder();
    void failingCloseStepDoesNotStopTheRest();
};

void TestProgramInfo::versionText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("prefix removed") << QByteArray("Version 3.1.4\r\n") << u"3.1.4"_s;
    QTest::newRow("any case") << QByteArray("VERSION 2.0\r\n") << u"2.0"_s;
    QTest::newRow("every occurrence") << QByteArray("Version 2 Beta version 7\r\nignored\r\n") << u"2 Beta 7"_s;
    QTest::newRow("without the word") << QByteArray("5.0 Build 12\r\n") << u"5.0 Build 12"_s;
    QTest::newRow("only the first line") << QByteArray("\r\nVersion 9\r\n") << QString();
}

void TestProgramInfo::versionText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ver.ini"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QCOMPARE(readVersionText(path), expected);
}

void TestProgramInfo::caption_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no project") << false << QString() << u"Quorbit"_s;
    QTest::newRow("no project, stale name") << false << u"Shop"_s << u"Quorbit"_s;
    QTest::newRow("open project") << true << u"Bäckerei Müller"_s << u"Quorbit - Pro : Bäckerei Müller"_s;
    QTest::newRow("open project without a name") << true << QString() << u"Quorbit - Pro : "_s;
}

void TestProgramInfo::caption()
{
    QFETCH(bool, open);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(mainWindowCaption(open, name), expected);
}

void TestProgramInfo::closeStepsRunInStageOrder()
{
    QStringList order;
    CloseSequence sequence;
    sequence.add(CloseSequence::Stage::WindowPosition, [&] { order << u"position"_s; });
    sequence.add(CloseSequence::Stage::FinalLogEntry, [&] { order << u"log"_s; });
    sequence.add(CloseSequence::Stage::Project, [&] { order << u"project"_s; });
    sequence.add(CloseSequence::Stage::SubmissionRecords, [&] { order << u"records 1"_s; });
    sequence.add(CloseSequence::Stage::ProgramSettings, [&] { order << u"settings"_s; });
    sequence.add(CloseSequence::Stage::SubmissionRecords, [&] { order << u"records 2"_s; });
    sequence.add(CloseSequence::Stage::RecentProjects, [&] { order << u"recent"_s; });
    QCOMPARE(sequence.run(), 0);
    QCOMPARE(order,
        (QStringList {
            u"records 1"_s, u"records 2"_s, u"recent"_s, u"project"_s, u"settings"_s, u"log"_s, u"position"_s }));
}

void TestProgramInfo::failingCloseStepDoesNotStopTheRest()
{
    QStringList order;
    CloseSequence sequence;
    sequence.add(CloseSequence::Stage::SubmissionRecords, [] { throw std::runtime_error("disk full"); });
    sequence.add(CloseSequence::Stage::Project, [&] { order << u"project"_s; });
    sequence.add(CloseSequence::Stage::FinalLogEntry, [&] { order << u"log"_s; });
    QCOMPARE(sequence.run(), 1);
    QCOMPARE(order, (QStringList { u"project"_s, u"log"_s }));
}

QTEST_GUILESS_MAIN(TestProgramInfo)
#include "tst_programinfo.moc"

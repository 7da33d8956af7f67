#include "core/platform/addressurl.h"
#include "core/platform/filesystemcheck.h"
#include "core/platform/systeminfo.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestPlatformChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fatFamily_data();
    void fatFamily();
    void realFolderHasAType();
    void openAddress_data();
    void openAddress();
    void localDocuments();
    void userNameWithoutLoginVariables();
};

void TestPlatformChecks::fatFamily_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("fat");

    QTest::newRow("vfat") << QByteArray("vfat") << true;
    QTest::newRow("msdos") << QByteArray("msdos") << true;
    QTest::newRow("exfat") << QByteArray("exfat") << true;
    QTest::newRow("FAT32 upper case") << QByteArray("FAT32") << true;
    QTest::newRow("ext4") << QByteArray("ext4") << false;
    QTest::newRow("ntfs") << QByteArray("ntfs") << false;
    QTest::newRow("ntfs3") << QByteArray("ntfs3") << false;
    QTest::newRow("tmpfs") << QByteArray("tmpfs") << false;
    QTest::newRow("overlay") << QByteArray("overlay") << false;
    QTest::newRow("unknown") << QByteArray() << false;
}

void TestPlatformChecks::fatFamily()
{
    QFETCH(QByteArray, type);
    QFETCH(bool, fat);
    QCOMPARE(isFatFileSystem(type), fat);
}

void TestPlatformChecks::realFolderHasAType()
{
    QTemporaryDir dir;
    const QByteArray type = fileSystemTypeOf(dir.path());
    QVERIFY(!type.isEmpty());
    QCOMPARE(programFolderNeedsDriveWarning(dir.path() + u'/'), isFatFileSystem(type));
}

void TestPlatformChecks::openAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // empty = refused

    QTest::newRow("web address") << u"http://www.example.de/seite.html"_s << u"http://www.example.de/seite.html"_s;
    QTest::newRow("quoted web address") << u"\"https://example.de/a?b=c\""_s << u"https://example.de/a?b=c"_s;
    QTest::newRow("mail link") << u"mailto:info@example.de"_s << u"mailto:info@example.de"_s;
    QTest::newRow("scheme in capitals") << u"HTTP://EXAMPLE.DE/"_s << u"http://example.de/"_s;
    QTest::newRow("javascript refused") << u"javascript:alert(1)"_s << QString();
    QTest::newRow("unknown scheme refused") << u"ms-settings:network"_s << QString();
    QTest::newRow("empty refused") << u"\"\""_s << QString();
}

void TestPlatformChecks::openAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QUrl url = urlForOpenAddress(text);
    if (expected.isEmpty())
        QVERIFY2(!url.isValid(), qPrintable(url.toString()));
    else
        QCOMPARE(url.toString(), expected);
}

void TestPlatformChecks::localDocuments()
{
    QTemporaryDir dir;
    const QString help = dir.filePath(u"help/help.html"_s);
    QVERIFY(QDir().mkpath(dir.filePath(u"help"_s)));
    QFile file(help);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
    file.close();

    // The help is opened as path + closing quote.
    QCOMPARE(urlForOpenAddress(help + u'"'), QUrl::fromLocalFile(help));
    QCOMPARE(urlForOpenAddress(QUrl::fromLocalFile(help).toString()), QUrl::fromLocalFile(help));

    // A program is never started through the document opener.
    const QString program = dir.filePath(u"tool.sh"_s);
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    QVERIFY(!urlForOpenAddress(program).isValid());
    QVERIFY(!urlForOpenAddress(QUrl::fromLocalFile(program).toString()).isValid());
    QVERIFY(!urlForOpenAddress(dir.filePath(u"start.desktop"_s)).isValid());
}

void TestPlatformChecks::userNameWithoutLoginVariables()
{
    const QByteArray user = qgetenv("USER");
    const QByteArray logname = qgetenv("LOGNAME");
    const QByteArray username = qgetenv("USERNAME");
    const auto restore = qScopeGuard([&] {
        qputenv("USER", user);
        qputenv("LOGNAME", logname);
        qputenv("USERNAME", username);
    });
    qputenv("USER", "anna");
    QCOMPARE(SystemInfo::userName(), u"anna"_s);
    qunsetenv("USER");
    qunsetenv("LOGNAME");
    qunsetenv("USERNAME");
    // The log names the account even when the process was started without a login shell.
    QVERIFY(!SystemInfo::userName().isEmpty());
}

QTEST_GUILESS_MAIN(TestPlatformChecks)
#include "tst_platformchecks.moc"

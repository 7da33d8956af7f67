#include "core/app/shippeddata.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using FileMap = QMap<QString, QByteArray>;

namespace {

void writeTree(const QString &root, const FileMap &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = root + u'/' + it.key();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(it.value());
    }
}

FileMap readTree(const QString &root)
{
    FileMap files;
    const QDir base(root);
    QList<QString> stack { root };
    while (!stack.isEmpty()) {
        const QDir dir(stack.takeLast());
        for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (info.isDir()) {
                stack.append(info.filePath());
            } else {
                QFile file(info.filePath());
                if (file.open(QIODevice::ReadOnly))
                    files.insert(base.relativeFilePath(info.filePath()), file.readAll());
            }
        }
    }
    return files;
}

} // namespace

class TestShippedData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void installs_data();
    void installs();
    void createsEmptyFolders();
    void missingSourceFails();
};

void TestShippedData::installs_data()
{
    QTest::addColumn<FileMap>("shipped");
    QTest::addColumn<FileMap>("existing");
    QTest::addColumn<FileMap>("expected");
    QTest::addColumn<QStringList>("copied");

    const FileMap shipped {
        { u"ver.ini"_s, "Version 0.1.0\r\n" },
        { u"help/help.html"_s, "<html>shipped help</html>" },
        { u"Projects/Templates/Suchdienst.ini"_s, "[SETTINGS]\r\nURL=x\r\n" },
        { u"recom/vt_program.png"_s, QByteArray("\x89PNG\r\n\x1a\n", 8) },
    };

    QTest::newRow("empty data root gets everything")
        << shipped << FileMap() << shipped
        << QStringList {
               u"Projects/Templates/Suchdienst.ini"_s, u"help/help.html"_s, u"recom/vt_program.png"_s, u"ver.ini"_s
           };

    FileMap userChanged = shipped;
    userChanged[u"Projects/Templates/Suchdienst.ini"_s] = "[SETTINGS]\r\nURL=changed by the user\r\n";
    userChanged[u"help/help.html"_s] = "";
    QTest::newRow("user's files are never replaced")
        << shipped
        << FileMap { { u"Projects/Templates/Suchdienst.ini"_s, "[SETTINGS]\r\nURL=changed by the user\r\n" },
               { u"help/help.html"_s, "" } }
        << userChanged << QStringList { u"recom/vt_program.png"_s, u"ver.ini"_s };

    FileMap lowerCase {
        { u"projects/templates/Suchdienst.ini"_s, "own" },
        { u"projects/hatemplates/x.hat"_s, "own form" },
    };
    FileMap lowerExpected = lowerCase;
    lowerExpected.insert(u"projects/templates/Other.ini"_s, "other");
    lowerExpected.insert(u"projects/hatemplates/y.hat"_s, "form");
    QTest::newRow("folders and files matched without regard to case")
        << FileMap { { u"Projects/Templates/Suchdienst.ini"_s, "shipped" },
               { u"Projects/Templates/Other.ini"_s, "other" },
               { u"Projects/hatemplates/X.HAT"_s, "shipped form" },
               { u"Projects/hatemplates/y.hat"_s, "form" } }
        << lowerCase << lowerExpected
        << QStringList { u"projects/hatemplates/y.hat"_s, u"projects/templates/Other.ini"_s };

    QTest::newRow("an update brings its version")
        << FileMap { { u"ver.ini"_s, "Version 2" }, { u"help/help.html"_s, "new help" } }
        << FileMap { { u"ver.ini"_s, "Version 1" }, { u"help/help.html"_s, "old help" } }
        << FileMap { { u"ver.ini"_s, "Version 2" }, { u"help/help.html"_s, "old help" } }
        << QStringList { u"ver.ini"_s };

    QTest::newRow("user's own files stay beside the shipped ones")
        << FileMap { { u"ver.ini"_s, "Version 2" } }
        << FileMap { { u"Program.ini"_s, "[SETTINGS]\r\nLogFile=1\r\n" },
               { u"Projects/Project_0001/Project.ini"_s, "p" } }
        << FileMap { { u"ver.ini"_s, "Version 2" },
               { u"Program.ini"_s, "[SETTINGS]\r\nLogFile=1\r\n" },
               { u"Projects/Project_0001/Project.ini"_s, "p" } }
        << QStringList { u"ver.ini"_s };
}

void TestShippedData::installs()
{
    QFETCH(FileMap, shipped);
    QFETCH(FileMap, existing);
    QFETCH(FileMap, expected);
    QFETCH(QStringList, copied);

    QTemporaryDir from;
    QTemporaryDir to;
    writeTree(from.path(), shipped);
    writeTree(to.path(), existing);

    QStringList written;
    QString error;
    QVERIFY2(installShippedData(from.path(), to.path(), &written, &error), qPrintable(error));
    QCOMPARE(readTree(to.path()), expected);

    QStringList relative;
    for (const QString &path : written)
        relative.append(QDir(to.path()).relativeFilePath(path));
    relative.sort();
    copied.sort();
    QCOMPARE(relative, copied);

    // A second start copies nothing.
    written.clear();
    QVERIFY(installShippedData(from.path(), to.path(), &written));
    QVERIFY(written.isEmpty());
    QCOMPARE(readTree(to.path()), expected);
}

void TestShippedData::createsEmptyFolders()
{
    QTemporaryDir from;
    QTemporaryDir to;
    QVERIFY(QDir().mkpath(from.path() + u"/Projects/Templates"_s));
    QVERIFY(QDir().mkpath(from.path() + u"/Projects/hatemplates"_s));
    const QString root = to.path() + u"/new root"_s;
    QVERIFY(installShippedData(from.path(), root));
    QVERIFY(QFileInfo(root + u"/Projects/Templates"_s).isDir());
    QVERIFY(QFileInfo(root + u"/Projects/hatemplates"_s).isDir());
}

void TestShippedData::missingSourceFails()
{
    QTemporaryDir to;
    QString error;
    QVERIFY(!installShippedData(to.path() + u"/does-not-exist"_s, to.path(), nullptr, &error));
    QVERIFY(error.contains(u"nicht gefunden"_s));
    QVERIFY(QDir(to.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestShippedData)
#include "tst_shippeddata.moc"

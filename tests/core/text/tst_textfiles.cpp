#include "core/text/codepage.h"
#include "core/text/inifile.h"
#include "core/text/linefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTextFiles final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failed write is explained in German and names the file, not the library's text.
    void writeFailureIsSaidInGerman()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + u"/fehlt/Bäckerei & Söhne.ser"_s;
        QString error;
        QVERIFY(!writeLineFile(path, { u"x"_s }, &error));
        QVERIFY2(error.startsWith(u"Die Datei \"Bäckerei & Söhne.ser\" kann nicht geschrieben werden ("_s),
            qPrintable(error));
        QVERIFY(!error.contains(dir.path()));
        QVERIFY(!error.contains(u"No such"_s, Qt::CaseInsensitive));
    }

    void cp1252RoundTrip_data();
    void cp1252RoundTrip();
    void unmappableBecomesQuestionMark();
    void lineEndings_data();
    void lineEndings();
    void writesCrLfAndCp1252();
    void iniReadsCaseInsensitivelyAndKeepsOrder();
    void iniNumbersAndBooleans_data();
    void iniNumbersAndBooleans();
    void iniWriteKeepsOtherKeys();
};

void TestTextFiles::cp1252RoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << u"Hallo Welt"_s << QByteArray("Hallo Welt");
    QTest::newRow("umlauts") << u"ÄÖÜäöüß"_s << QByteArray("\xC4\xD6\xDC\xE4\xF6\xFC\xDF");
    QTest::newRow("euro and quotes") << u"€„“–"_s << QByteArray("\x80\x84\x93\x96");
    QTest::newRow("unassigned byte") << QString(QChar(0x81)) << QByteArray("\x81");
}

void TestTextFiles::cp1252RoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toCp1252(text), bytes);
    QCOMPARE(fromCp1252(bytes), text);
}

void TestTextFiles::unmappableBecomesQuestionMark()
{
    QCOMPARE(toCp1252(u"a\u4E2Db😀c"_s), QByteArray("a?b?c"));
}

void TestTextFiles::lineEndings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList { u"a"_s, u"b"_s };
    QTest::newRow("lf, no final break") << QByteArray("a\nb") << QStringList { u"a"_s, u"b"_s };
    QTest::newRow("blank lines kept") << QByteArray("a\r\n\r\nb\r\n") << QStringList { u"a"_s, QString(), u"b"_s };
    QTest::newRow("lone cr") << QByteArray("a\rb") << QStringList { u"a"_s, u"b"_s };
    QTest::newRow("empty") << QByteArray() << QStringList {};
}

void TestTextFiles::lineEndings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(splitCp1252Lines(bytes), lines);
}

void TestTextFiles::writesCrLfAndCp1252()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"f.txt"_s);
    QVERIFY(writeLineFile(path, { u"Grüße"_s, u""_s, u"x"_s }));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(),
        QByteArray("Gr\xFC\xDF"
                   "e\r\n\r\nx\r\n"));
    bool ok = false;
    QCOMPARE(readLineFile(path, &ok), (QStringList { u"Grüße"_s, QString(), u"x"_s }));
    QVERIFY(ok);
    readLineFile(dir.filePath(u"missing"_s), &ok);
    QVERIFY(!ok);
}

void TestTextFiles::iniReadsCaseInsensitivelyAndKeepsOrder()
{
    IniFile ini;
    ini.parse("; comment\r\n[Settings]\r\nName = M\xFCller \r\nEMail=a@b.de\r\nemail=second\r\n[other]\r\nx=1\r\n");
    QCOMPARE(ini.readString(u"SETTINGS"_s, u"name"_s), u"Müller"_s);
    QCOMPARE(ini.readString(u"settings"_s, u"Email"_s), u"a@b.de"_s);
    QCOMPARE(ini.keys(u"SETTINGS"_s), (QStringList { u"Name"_s, u"EMail"_s }));
    QCOMPARE(ini.readString(u"SETTINGS"_s, u"missing"_s, u"def"_s), u"def"_s);
    QVERIFY(!ini.hasKey(u"nope"_s, u"x"_s));
}

void TestTextFiles::iniNumbersAndBooleans_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("integer");
    QTest::addColumn<bool>("boolean");
    QTest::newRow("number") << u"42"_s << 42 << true;
    QTest::newRow("zero") << u"0"_s << 0 << false;
    QTest::newRow("negative") << u"-3"_s << -3 << true;
    QTest::newRow("hex") << u"$10"_s << 16 << true;
    QTest::newRow("garbage") << u"abc"_s << 7 << true;
    QTest::newRow("empty") << QString() << 7 << true;
}

void TestTextFiles::iniNumbersAndBooleans()
{
    QFETCH(QString, value);
    QFETCH(int, integer);
    QFETCH(bool, boolean);
    IniFile ini;
    ini.writeString(u"S"_s, u"k"_s, value);
    QCOMPARE(ini.readInteger(u"S"_s, u"K"_s, 7), integer);
    QCOMPARE(ini.readBool(u"s"_s, u"k"_s, true), boolean);
}

void TestTextFiles::iniWriteKeepsOtherKeys()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"p.ini"_s);
    {
        IniFile ini(path);
        QVERIFY(!ini.loaded());
        ini.writeString(u"SETTINGS"_s, u"A"_s, u"1"_s);
        ini.writeBool(u"SETTINGS"_s, u"B"_s, true);
        ini.writeString(u"SETTINGS"_s, u"Text"_s, u"Zeile1\nZeile2"_s);
        QVERIFY(ini.save());
    }
    IniFile again(path);
    QVERIFY(again.loaded());
    again.writeString(u"settings"_s, u"a"_s, u"2"_s);
    QVERIFY(again.save());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("[SETTINGS]\r\nA=2\r\nB=1\r\nText=Zeile1 Zeile2\r\n"));
}

QTEST_GUILESS_MAIN(TestTextFiles)
#include "tst_textfiles.moc"

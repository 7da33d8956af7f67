/*
 * Tests the per-page, per-engine date records: the file name derived from a page address and an
 * engine name, that different pairs never share a name, writing a date and reading it back as text
 * and as QDate, shortening of long names, and the missing and failing cases. Records are one file
 * per address and engine pair inside a project folder that is passed with a trailing slash. Every
 * test makes its own temporary directory, so no record outlives its test.
 */
#include "core/semiauto/semiautorecords.h"
#include "core/text/linefile.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSemiAutoRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keys_data();
    void keys();
    void distinctAddressesDistinctFiles();
    void writeThenRead_data();
    void writeThenRead();
    void longNamesShortened();
    void missingRecordIsNever();
    void failedWriteReported();
};

void TestSemiAutoRecords::keys_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain http") << u" http://www.bäckerei.de/brot/ "_s << u"Bing"_s
                                << u"www.bäckerei.de_brot__Bing.smd"_s;
    // An https address is marked with a "%S" prefix in place of its scheme, so it cannot collide
    // with the http form of the same page.
    QTest::newRow("https marked") << u"https://www.bäckerei.de/"_s << u"Bing"_s << u"%Swww.bäckerei.de__Bing.smd"_s;
    // Only the leading scheme is removed; the later "http:" stays, with '?' as %3F, ':' as %3A and
    // its slashes turned into underscores.
    QTest::newRow("query with http:") << u"http://a.de/go?to=http://b.de"_s << u"Yandex"_s
                                      << u"a.de_go%3Fto=http%3A__b.de_Yandex.smd"_s;
    // A literal '_' becomes %5F and '%' becomes %25 in both address and engine, so every plain
    // underscore comes from a slash or the separator.
    QTest::newRow("underscore and percent escaped")
        << u"http://a.de/x_y%20z"_s << u"Mein_Katalog"_s << u"a.de_x%5Fy%2520z_Mein%5FKatalog.smd"_s;
}

void TestSemiAutoRecords::keys()
{
    QFETCH(QString, address);
    QFETCH(QString, engine);
    // QTEST compares the result with the "file" column of the current row.
    QTEST(SemiAutoRecords::fileName(address, engine), "file");
}

void TestSemiAutoRecords::distinctAddressesDistinctFiles()
{
    // Each pair differs from another only in something the escaping must keep apart, such as
    // "a.de/b" against "a.de_b" or address "a.de" with engine "b_E".
    const QList<QPair<QString, QString>> pairs {
        { u"http://a.de/b"_s, u"E"_s },
        { u"https://a.de/b"_s, u"E"_s },
        { u"http://a.de_b"_s, u"E"_s },
        { u"http://a.de"_s, u"b_E"_s },
        { u"http://a.de/b?x=1"_s, u"E"_s },
        { u"http://a.de/b?x:1"_s, u"E"_s },
        { u"http://a.de/b?x%3A1"_s, u"E"_s },
        { u"http://https:a.de/b"_s, u"E"_s },
        { u"http://%Sa.de/b"_s, u"E"_s },
    };
    QSet<QString> names;
    for (const auto &[address, engine] : pairs)
        names.insert(SemiAutoRecords::fileName(address, engine));
    // A set as large as the list means no two pairs produced the same file name.
    QCOMPARE(names.size(), pairs.size());
}

void TestSemiAutoRecords::writeThenRead_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("plain") << u"http://www.groß-&-klein.de/seite 1.html"_s;
    QTest::newRow("http: in the query") << u"http://a.de/r?u=http://b.de/&v=http:x"_s;
    QTest::newRow("https with hash") << u"https://a.de/#abschnitt+2"_s;
    // Quotes, angle brackets, bar and star cannot appear in Windows file names, yet the record
    // must still be written and found again.
    QTest::newRow("windows-forbidden characters") << u"http://a.de/x?a=\"<b>\"|*"_s;
}

void TestSemiAutoRecords::writeThenRead()
{
    QFETCH(QString, address);
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QVERIFY(SemiAutoRecords::writeDate(folder, address, u"Bing Webmaster"_s, QDate(2026, 12, 13)));
    // The text form is day, month and year with two-digit day and month, joined by dots.
    QCOMPARE(SemiAutoRecords::readDateText(folder, address, u"Bing Webmaster"_s), u"13.12.2026"_s);
    QCOMPARE(SemiAutoRecords::readDate(folder, address, u"Bing Webmaster"_s), QDate(2026, 12, 13));
    // Only this page and engine have the record.
    QVERIFY(SemiAutoRecords::readDateText(folder, address + u"x"_s, u"Bing Webmaster"_s).isEmpty());
    QVERIFY(SemiAutoRecords::readDateText(folder, address, u"Bing"_s).isEmpty());
    QFile file(SemiAutoRecords::filePath(folder, address, u"Bing Webmaster"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds the date text and a CRLF line end, nothing more.
    QCOMPARE(file.readAll(), QByteArray("13.12.2026\r\n"));
}

void TestSemiAutoRecords::longNamesShortened()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    // 300 copies of 'ä' take 600 bytes in UTF-8, far past the 250-byte limit checked below.
    const QString base = u"http://www.bäckerei.de/"_s + QString(300, u'ä');
    const QString a = base + u"/eins"_s;
    const QString b = base + u"/zwei"_s;
    const QString nameA = SemiAutoRecords::fileName(a, u"Bing"_s);
    // The limit is counted in UTF-8 bytes, not in characters.
    QVERIFY(nameA.toUtf8().size() <= 250);
    // The two addresses differ only after the long run of 'ä', so shortening must not simply cut
    // off the differing tail.
    QVERIFY(nameA != SemiAutoRecords::fileName(b, u"Bing"_s));
    QVERIFY(SemiAutoRecords::writeDate(folder, a, u"Bing"_s, QDate(2026, 1, 2)));
    QVERIFY(SemiAutoRecords::writeDate(folder, b, u"Bing"_s, QDate(2026, 3, 4)));
    // Each shortened name leads back to its own date, not to the other record's.
    QCOMPARE(SemiAutoRecords::readDateText(folder, a, u"Bing"_s), u"02.01.2026"_s);
    QCOMPARE(SemiAutoRecords::readDateText(folder, b, u"Bing"_s), u"04.03.2026"_s);
}

void TestSemiAutoRecords::missingRecordIsNever()
{
    QTemporaryDir dir;
    // With no file the text is empty and the date invalid, and neither call fails.
    QVERIFY(SemiAutoRecords::readDateText(dir.path() + u'/', u"http://a.de/"_s, u"X"_s).isEmpty());
    QVERIFY(!SemiAutoRecords::readDate(dir.path() + u'/', u"http://a.de/"_s, u"X"_s).isValid());
}

void TestSemiAutoRecords::failedWriteReported()
{
    QTemporaryDir dir;
    // The project folder is gone: the write fails and says why.
    const QString folder = dir.path() + u"/fehlt/"_s;
    QString error;
    // writeDate does not create the missing folder; it returns false and fills the error text.
    QVERIFY(!SemiAutoRecords::writeDate(folder, u"http://a.de/"_s, u"X"_s, QDate(2026, 1, 1), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestSemiAutoRecords)
#include "tst_semiautorecords.moc"

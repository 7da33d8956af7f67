/*
 * Data-driven QtTest cases for the text helpers: decoding of character references, repair of
 * mis-decoded umlauts in bytes and in text, conversion to a Windows-1252-safe string, file-name
 * sanitizing, umlaut transliteration, splitting and one-pass replacement. Each check pairs a _data
 * method that fills named columns and rows with a test method that fetches the columns and
 * compares a single call's result. The byte repair test also runs the text overload on the same
 * rows through fromCp1252, which ties the two forms together. replaceInOnePass shares one
 * substitution list across all its rows and reads its expected value by column name.
 */
#include "core/text/codepage.h"
#include "core/text/convert.h"
#include "core/text/entities.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestConvert : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest finds each X_data by name and calls it before X, once per row.
    void repairUmlautsBytes_data();
    void repairUmlautsBytes();
    void repairUmlautsText();
    void wideToAnsiRepaired_data();
    void wideToAnsiRepaired();
    void safeFileName_data();
    void safeFileName();
    void transliterateUmlauts_data();
    void transliterateUmlauts();
    void splitText_data();
    void splitText();
    void characterReferences_data();
    void characterReferences();
    void replaceInOnePass_data();
    void replaceInOnePass();
};

void TestConvert::characterReferences_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("decimal") << u"a=1&#38;b=2"_s << u"a=1&b=2"_s;
    // Leading zeros, either case of "x", and a missing semicolon all still decode numeric
    // references.
    QTest::newRow("decimal, zero padded") << u"a=1&#038;b=2"_s << u"a=1&b=2"_s;
    QTest::newRow("hexadecimal") << u"a=1&#x26;b=2&#X26;c"_s << u"a=1&b=2&c"_s;
    QTest::newRow("without semicolon") << u"a&#38b"_s << u"a&b"_s;
    QTest::newRow("named") << u"&amp;&lt;&gt;&quot;&apos;&auml;&Uuml;&szlig;&euro;&ndash;"_s << u"&<>\"'äÜß€–"_s;
    // Some names also decode without a semicolon, but not when followed by "=" or a letter, and
    // not "&not" at the end. Unknown names and empty numeric references stay as written.
    QTest::newRow("old name without semicolon") << u"R&amp D &copy 2026"_s << u"R& D © 2026"_s;
    QTest::newRow("old name before = or a letter stays")
        << u"?a=1&copy=2&ampel=3&not"_s << u"?a=1&copy=2&ampel=3&not"_s;
    QTest::newRow("unknown name stays") << u"&foo; & &#; &#x;"_s << u"&foo; & &#; &#x;"_s;
    // 128 and 150 become € and –, not control characters.
    QTest::newRow("windows-1252 range") << u"&#128;&#150;"_s << u"€–"_s;
    // Zero, a surrogate value and a number too large to hold each become one U+FFFD.
    QTest::newRow("invalid code points") << u"&#0;&#xD800;&#99999999999999999999;"_s << u"\uFFFD\uFFFD\uFFFD"_s;
    // One code point above U+FFFF becomes two UTF-16 units in the QString.
    QTest::newRow("beyond the basic plane") << u"&#x1F600;"_s << u"\U0001F600"_s;
    QTest::newRow("nothing to decode") << u"http://h.de/a.html"_s << u"http://h.de/a.html"_s;
}

void TestConvert::characterReferences()
{
    QFETCH(QString, value);
    QFETCH(QString, decoded);
    QCOMPARE(DecodeCharacterReferences(value), decoded);
}

void TestConvert::repairUmlautsBytes_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("C3 9C") << QByteArray("\xC3\x9C") << QByteArray("\xDC");
    QTest::newRow("C3 BC") << QByteArray("M\xC3\xBCller") << QByteArray("M\xFCller");
    QTest::newRow("C3 84") << QByteArray("\xC3\x84") << QByteArray("\xC4");
    QTest::newRow("C3 22") << QByteArray("\xC3\x22rger") << QByteArray("\xC4rger");
    QTest::newRow("C3 A4") << QByteArray("\xC3\xA4") << QByteArray("\xE4");
    QTest::newRow("C3 FB") << QByteArray("\xC3\xFB") << QByteArray("\xD6");
    QTest::newRow("C3 96") << QByteArray("\xC3\x96") << QByteArray("\xD6");
    QTest::newRow("C3 B6") << QByteArray("\xC3\xB6") << QByteArray("\xF6");
    QTest::newRow("C3 9F") << QByteArray("Stra\xC3\x9F"
                                         "e")
                           << QByteArray("Stra\xDF"
                                         "e");
    // Byte 80 becomes the four letters "Euro". In "E2 82 AC" the first two bytes become "Euro" and
    // the AC byte is kept.
    QTest::newRow("80") << QByteArray("5 \x80") << QByteArray("5 Euro");
    QTest::newRow("E2 82 AC keeps AC") << QByteArray("\xE2\x82\xAC") << QByteArray("Euro\xAC");
    QTest::newRow("E9 BC") << QByteArray("\xE9\xBC") << QByteArray("\xFC");
    QTest::newRow("E9 B6") << QByteArray("\xE9\xB6") << QByteArray("\xF6");
    QTest::newRow("E9 A4") << QByteArray("\xE9\xA4") << QByteArray("\xE4");
    QTest::newRow("E9 9C") << QByteArray("\xE9\x9C") << QByteArray("\xDC");
    QTest::newRow("E9 96") << QByteArray("\xE9\x96") << QByteArray("\xD6");
    QTest::newRow("E9 84") << QByteArray("\xE9\x84") << QByteArray("\xC4");
    QTest::newRow("E9 9F") << QByteArray("\xE9\x9F") << QByteArray("\xDF");
    QTest::newRow("A1 E9") << QByteArray("\xA1\xE9") << QByteArray("\xE8");
    QTest::newRow("E9 A9") << QByteArray("\xE9\xA9") << QByteArray("\xE1");
    QTest::newRow("E9 A8") << QByteArray("\xE9\xA8") << QByteArray("\xE0");
    QTest::newRow("E9 B3") << QByteArray("\xE9\xB3") << QByteArray("\xF3");
    QTest::newRow("E9 B2") << QByteArray("\xE9\xB2") << QByteArray("\xF2");
    QTest::newRow("E9 B4") << QByteArray("\xE9\xB4") << QByteArray("\xF4");
    // Left column before right column: C3 BC is repaired before E9 BC could see its BC.
    QTest::newRow("order E9 C3 BC") << QByteArray("\xE9\xC3\xBC") << QByteArray("\xE9\xFC");
    // Only the listed pairs are changed, so a lone E9 followed by a space stays.
    QTest::newRow("case-sensitive, plain text untouched") << QByteArray("Caf\xE9 ok") << QByteArray("Caf\xE9 ok");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestConvert::repairUmlautsBytes()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    // The QByteArray overload works on raw bytes. The QString overload is checked on the same rows
    // below.
    QCOMPARE(RepairUmlauts(input), expected);
    // The text form agrees with the byte form for every text of the code page.
    QCOMPARE(RepairUmlauts(fromCp1252(input)), fromCp1252(expected));
}

void TestConvert::repairUmlautsText()
{
    // UTF-8 read as Windows-1252 shows "Ã¼"; characters outside the code page stay.
    QCOMPARE(RepairUmlauts(u"GrÃ¼ÃŸe"_s), u"Grüße"_s);
    QCOMPARE(RepairUmlauts(u"MÃ¼nchen – 日本"_s), u"München – 日本"_s);
    // The € character becomes the text "Euro", as byte 80 does in the byte form.
    QCOMPARE(RepairUmlauts(u"10 €"_s), u"10 Euro"_s);
}

void TestConvert::wideToAnsiRepaired_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("plain umlauts stay") << u"Grüße aus Köln"_s << u"Grüße aus Köln"_s;
    // Decomposed letters are composed first. A combining mark with no base it can join is removed.
    QTest::newRow("decomposed is composed") << u"Mu\u0308nchen"_s << u"München"_s;
    QTest::newRow("stray mark dropped") << u"x\u0301y"_s << u"xy"_s;
    // Each character Windows-1252 lacks becomes one "?". A surrogate pair counts as a single
    // character.
    QTest::newRow("unmappable becomes ?") << u"日本"_s << u"??"_s;
    QTest::newRow("outside BMP is one ?") << u"a\U0001F600b"_s << u"a?b"_s;
    QTest::newRow("mis-decoded repaired") << u"MÃ¼ller"_s << u"Müller"_s;
    QTest::newRow("euro written out") << u"9 €"_s << u"9 Euro"_s;
}

void TestConvert::wideToAnsiRepaired()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(WideToAnsiRepaired(input), expected);
}

void TestConvert::safeFileName_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("address") << u"http://www.Example.de/Seite-1.html"_s << u"httpxxxwww_example_dexseite_1_html"_s;
    QTest::newRow("umlauts written out, lower case") << u"Größe Übersicht"_s << u"groesse_uebersicht"_s;
    // "&" becomes "a", so "A&B" gives "aab".
    QTest::newRow("ampersand") << u"A&B"_s << u"aab"_s;
    QTest::newRow("x characters") << u"*:()\\/><"_s << u"xxxxxxxx"_s;
    // Each of these 22 characters, accented vowels included, becomes one underscore.
    QTest::newRow("underscore characters") << u" '.-!$%=\"§?,´`éáúóêâûô"_s << QString(22, u'_');
    // The mis-decoded text is repaired to "Müller" first, then transliterated and lowered to
    // "mueller".
    QTest::newRow("mis-decoded umlaut repaired first") << u"MÃ¼ller"_s << u"mueller"_s;
    QTest::newRow("euro from 80 becomes Euro text") << u"Preis€"_s << u"preiseuro"_s;
    QTest::newRow("digits and underscore stay") << u"abc_123"_s << u"abc_123"_s;
}

void TestConvert::safeFileName()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(SafeFileName(input), expected);
}

void TestConvert::transliterateUmlauts_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // Only the seven German characters are rewritten, each to two letters, keeping case.
    QTest::newRow("all seven") << u"äüöÄÜÖß"_s << u"aeueoeAeUeOess"_s;
    QTest::newRow("word") << u"Straße in Düsseldorf"_s << u"Strasse in Duesseldorf"_s;
    QTest::newRow("other accents stay") << u"Café"_s << u"Café"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestConvert::transliterateUmlauts()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(TransliterateUmlauts(input), expected);
}

void TestConvert::splitText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("expected");
    // The separator may be any string, even a non-ASCII character. "|a||" gives four parts because
    // leading, inner and trailing empty parts are all kept.
    QTest::newRow("three parts") << u"aæbæc"_s << u"æ"_s << QStringList { u"a"_s, u"b"_s, u"c"_s };
    QTest::newRow("no separator") << u"abc"_s << u"|"_s << QStringList { u"abc"_s };
    QTest::newRow("empty parts kept") << u"|a||"_s << u"|"_s << QStringList { QString(), u"a"_s, QString(), QString() };
    QTest::newRow("long separator") << u"a::b"_s << u"::"_s << QStringList { u"a"_s, u"b"_s };
    // An empty separator does not split, so the whole text comes back as one part.
    QTest::newRow("empty separator") << u"a|b"_s << QString() << QStringList { u"a|b"_s };
}

void TestConvert::splitText()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, expected);
    QCOMPARE(SplitText(text, separator), expected);
}

void TestConvert::replaceInOnePass_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Each placeholder is replaced where it stands. Inserted values such as "Müller & Söhne" are
    // not searched again.
    QTest::newRow("each placeholder once") << u"a=AA&b=BB"_s << u"a=1&b=Müller & Söhne"_s;
    // "CC" becomes "BB", and that "BB" stays, even though "BB" is itself a placeholder.
    QTest::newRow("a value is not searched again") << u"x=CC"_s << u"x=BB"_s;
    // At "AAA" the three-letter key wins over "AA", although "AA" comes first in the list, so
    // "AAA|AA" gives "lang|1".
    QTest::newRow("the longest placeholder wins") << u"AAA|AA"_s << u"lang|1"_s;
    QTest::newRow("case-sensitive") << u"aa Bb"_s << u"aa Bb"_s;
    QTest::newRow("no placeholder") << u"Größe"_s << u"Größe"_s;
}

void TestConvert::replaceInOnePass()
{
    QFETCH(QString, text);
    const QList<Substitution> substitutions
        = { { u"AA"_s, u"1"_s }, { u"BB"_s, u"Müller & Söhne"_s }, { u"CC"_s, u"BB"_s }, { u"AAA"_s, u"lang"_s } };
    // QTEST fetches the "expected" column by name and compares it with the result.
    QTEST(ReplaceInOnePass(text, substitutions), "expected");
}

QTEST_GUILESS_MAIN(TestConvert)
#include "tst_convert.moc"

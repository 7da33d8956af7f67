/*
 * Checks the pure rule functions of the Onsite namespace on hand-built input, with no network and
 * no files. The functions covered are title width weights, meta tag length bounds and points, the
 * grade scale, word ranges, page text extraction, title selection, keyword density, syllables,
 * readability and page decoding. Most tests are data-driven: each _data function declares columns
 * and adds rows, and its partner fetches one row and compares the result of a single call. The
 * comments on the rows trace how each expected number comes about.
 */
#include "core/analysis/onsiterules.h"
#include "core/text/codepage.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestOnsiteRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titleWidth_data();
    void titleWidth();
    void metaBoundaries_data();
    void metaBoundaries();
    void grade_data();
    void grade();
    void points_data();
    void points();
    void wordRange_data();
    void wordRange();
    void pageText_data();
    void pageText();
    void firstTitleCounts_data();
    void firstTitleCounts();
    void densityOrderAndCounts();
    void densityWithoutText();
    void syllables_data();
    void syllables();
    void readability_data();
    void readability();
    void decodePage_data();
    void decodePage();
};

void TestOnsiteRules::titleWidth_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("width");
    // A title made only of spaces weighs 0, while the space inside the "narrow" row below counts
    // 1.
    QTest::newRow("blank") << u"   "_s << 0;
    // m, w and W weigh 3 each, giving 9.
    QTest::newRow("wide") << u"mwW"_s << 9;
    // Each of these 16 characters weighs 1.
    QTest::newRow("narrow") << u"iIfjklrt!,;. |\"'"_s << 16;
    // k, r, i, f and the two spaces weigh 1, while the other letters, the umlauts, é and & weigh
    // 2, for a total of 24.
    QTest::newRow("umlauts weigh 2") << u"Bäckerei & Café"_s
                                     << 2 + 2 + 2 + 1 + 2 + 1 + 2 + 1 + 1 + 2 + 1 + 2 + 2 + 1 + 2;
    // 180 is the widest title that metaBoundaries still accepts; 91 characters go one step past
    // it.
    QTest::newRow("90 of weight 2") << QString(90, u'a') << 180;
    QTest::newRow("91 of weight 2") << QString(91, u'a') << 182;
}

void TestOnsiteRules::titleWidth()
{
    QFETCH(QString, title);
    QFETCH(int, width);
    QCOMPARE(Onsite::TitleWidth(title), width);
}

void TestOnsiteRules::metaBoundaries_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("descriptionLength");
    QTest::addColumn<int>("keywordsLength");
    QTest::addColumn<QString>("expectedLine");
    QTest::addColumn<int>("points");
    // Robots, author, headings, alt texts and words are absent: only the three rows count.
    QTest::newRow("title 180") << QString(90, u'ä') << 0 << 0 << u"Titel OK"_s << 6;
    // 89 a plus one m weigh 178 + 3 = 181. That is too long, and the title drops to half its
    // points, 3.
    QTest::newRow("title 181") << QString(89, u'a') + u"m"_s << 0 << 0 << u"Der Titel ist zu lang."_s << 3;
    // An empty title scores 0. The description and keywords are empty in this row too and add
    // nothing, so points are 0.
    QTest::newRow("title empty") << QString() << 0 << 0 << u"Der Title-Metatag fehlt!"_s << 0;
    // At 160 ß the description passes with 4 points, and at 161 it drops to half, 2. Keywords
    // follow the same pattern at 1000 and 1001.
    QTest::newRow("description 160") << QString() << 160 << 0 << u"Description OK"_s << 4;
    QTest::newRow("description 161") << QString() << 161 << 0 << u"Der Description-Metatag ist zu lang."_s << 2;
    QTest::newRow("keywords 1000") << QString() << 0 << 1000 << u"Keyword-Metatag OK"_s << 6;
    QTest::newRow("keywords 1001") << QString() << 0 << 1001 << u"Der Keyword-Metatag ist zu lang."_s << 3;
}

void TestOnsiteRules::metaBoundaries()
{
    QFETCH(QString, title);
    QFETCH(int, descriptionLength);
    QFETCH(int, keywordsLength);
    QFETCH(QString, expectedLine);
    QFETCH(int, points);
    // A default PageFacts leaves robots, author, headings, alt texts and words absent, so only the
    // field under test scores.
    Onsite::PageFacts facts;
    facts.title = title;
    facts.description = QString(descriptionLength, u'ß');
    facts.keywords = QString(keywordsLength, u'k');
    const Onsite::RatedRows rows = Onsite::MetatagAnalysis(facts);
    QCOMPARE(rows.points, points);
    QVERIFY(rows.lines.join(u'\n').contains(expectedLine));
    // Whatever the input, the rows close the table on their last line.
    QCOMPARE(rows.lines.constLast(), u"</td></tr></table><br>"_s);
}

void TestOnsiteRules::grade_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("grade");
    // Bands: 27 and above gives 1, 22–26 gives 2, 17–21 gives 3, 12–16 gives 4, 6–11 gives 5 and
    // 1–5 gives 6. Zero points give an empty grade.
    QTest::newRow("33") << 33 << u"1 (sehr gut)"_s;
    QTest::newRow("27") << 27 << u"1 (sehr gut)"_s;
    QTest::newRow("26") << 26 << u"2 (gut)"_s;
    QTest::newRow("22") << 22 << u"2 (gut)"_s;
    QTest::newRow("21") << 21 << u"3 (befriedigend)"_s;
    QTest::newRow("17") << 17 << u"3 (befriedigend)"_s;
    QTest::newRow("16") << 16 << u"4 (ausreichend)"_s;
    QTest::newRow("12") << 12 << u"4 (ausreichend)"_s;
    QTest::newRow("11") << 11 << u"5 (mangelhaft)"_s;
    QTest::newRow("6") << 6 << u"5 (mangelhaft)"_s;
    QTest::newRow("5") << 5 << u"6 (ungenügend)"_s;
    QTest::newRow("1") << 1 << u"6 (ungenügend)"_s;
    QTest::newRow("0") << 0 << QString();
}

void TestOnsiteRules::grade()
{
    QFETCH(int, points);
    QFETCH(QString, grade);
    QCOMPARE(Onsite::GradeFor(points), grade);
}

void TestOnsiteRules::points_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("wordLine");
    // Full facts with 600 words give 33. Above 5000 words the score loses 2, and 500 words lose 5.
    QTest::newRow("everything") << true << 600 << 33 << u"zwischen 420 und 720 Wörtern. Dies ist ein guter Wert!"_s;
    QTest::newRow("5000 words still good") << true << 5000 << 33 << u"Dies ist ein guter Wert!"_s;
    QTest::newRow("5001 words very many") << true << 5001 << 31 << u"sehr hoch"_s;
    QTest::newRow("500 words too few") << true << 500 << 28 << u"inhaltsarm"_s;
    // With no facts and no words the total is 0, and the range reads "0 und 0".
    QTest::newRow("nothing at all") << false << 0 << 0 << u"zwischen 0 und 0 Wörtern. Dieser Wert ist zu gering."_s;
}

void TestOnsiteRules::points()
{
    QFETCH(bool, full);
    QFETCH(int, words);
    QFETCH(int, points);
    QFETCH(QString, wordLine);
    Onsite::PageFacts facts;
    // Aggregate initialisation fills the fields in declaration order. reportWords is then
    // overwritten with the row's count.
    if (full)
        facts = {
            u"Bäckerei"_s, u"Brot & Brötchen"_s, u"brot, brötchen"_s, u"index"_s, u"Grete Müller"_s, true, true, 0
        };
    facts.reportWords = words;
    const Onsite::RatedRows rows = Onsite::MetatagAnalysis(facts);
    QCOMPARE(rows.points, points);
    QVERIFY(rows.lines.join(u'\n').contains(wordLine));
    // The thin-content row has its own explanation, not the alt-attribute one.
    if (words <= 500)
        QVERIFY(!rows.lines.at(rows.lines.size() - 2).contains(u"Alt-Attributen"_s));
}

void TestOnsiteRules::wordRange_data()
{
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // low is 70% and high 120% of the count. 17.5 is raised to 20 and 35 to 40, while 600 words
    // keep 420 and 720.
    QTest::newRow("1000") << 1000 << 700 << 1200;
    QTest::newRow("25: 17.5 up to 20") << 25 << 20 << 30;
    QTest::newRow("50: 35 to the even 40") << 50 << 40 << 60;
    // Zero words give 0 to 0, the same range the "nothing at all" row prints.
    QTest::newRow("0") << 0 << 0 << 0;
}

void TestOnsiteRules::wordRange()
{
    QFETCH(int, words);
    QFETCH(int, low);
    QFETCH(int, high);
    const Onsite::WordRange range = Onsite::WordRangeFor(words);
    QCOMPARE(range.low, low);
    QCOMPARE(range.high, high);
}

void TestOnsiteRules::pageText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("words");
    QTest::newRow("empty page") << QString() << QStringList() << 0;
    // Both <br> and <br/> start a new line.
    QTest::newRow("words split by br") << u"<p>Brot<br>Brötchen<br/>Kuchen</p>"_s
                                       << QStringList { u"Brot"_s, u"Brötchen"_s, u"Kuchen"_s } << 3;
    // Line breaks inside a paragraph become spaces and do not start new lines.
    QTest::newRow("line breaks separate")
        << u"<p>Kaffee\nund\r\nKuchen</p>"_s << QStringList { u"Kaffee und Kuchen"_s } << 3;
    // The "<" inside the script and the comment spread over several lines must not leak into the
    // text.
    QTest::newRow("script, style, comment")
        << u"<style>p{color:red}</style><script>var a = 1 < 2;</script><!-- eins\nzwei\ndrei --><p>Text</p>"_s
        << QStringList { u"Text"_s } << 1;
    // Entities are decoded only once, so "&amp;amp;" leaves "&amp;", and © is dropped. The lone
    // "&" counts as one of the 5 words.
    QTest::newRow("entities once, copy dropped") << u"<p>Kaffee &amp; Kuchen &copy; 2026 &amp;amp;</p>"_s
                                                 << QStringList { u"Kaffee & Kuchen 2026 &amp;"_s } << 5;
    // Alt text is placed where its image stands. The dash counts as a word, giving 6.
    QTest::newRow("alt values in order") << u"<p>Vorher</p><img ALT=\"Grüße – aus Köln\"><p>Nachher</p>"_s
                                         << QStringList { u"Vorher"_s, u"Grüße – aus Köln"_s, u"Nachher"_s } << 6;
    // "&lt;b&gt;" decodes to a tag-like "<b>", and the whole line holding it is dropped.
    QTest::newRow("markup left in text dropped")
        << u"<p>a &lt;b&gt; c</p><p>gut</p>"_s << QStringList { u"gut"_s } << 1;
    // The noframes content is parsed as HTML, so "<b>" splits "bei" onto its own line. The title
    // appears here as text.
    QTest::newRow("noframes read as html")
        << u"<html><head><title>Rahmen</title></head><frameset><frame src=\"a.html\"><noframes><body>"
           u"<p>Willkommen <b>bei</b> uns</p><img alt=\"Logo\"></body></noframes></frameset></html>"_s
        << QStringList { u"Rahmen"_s, u"Willkommen"_s, u"bei"_s, u"uns"_s, u"Logo"_s } << 5;
}

void TestOnsiteRules::firstTitleCounts_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("title");
    // Only the first title counts, even when it is empty ("empty first") or a later one sits in
    // the body.
    QTest::newRow("two in the head") << u"<head><title>Erster</title><title>Zweiter</title></head>"_s << u"Erster"_s;
    QTest::newRow("second in the body") << u"<head><title>Kopf</title></head><body><title>Körper</title></body>"_s
                                        << u"Kopf"_s;
    QTest::newRow("empty first") << u"<title></title><title>Zweiter</title>"_s << QString();
    // A title inside svg does not belong to the page.
    QTest::newRow("svg title is not the page's")
        << u"<body><svg><title>Grafik</title></svg><title>Seite</title></body>"_s << u"Seite"_s;
}

void TestOnsiteRules::firstTitleCounts()
{
    QFETCH(QString, html);
    QFETCH(QString, title);
    // ReadPageMeta and ParsePage must agree on the title.
    QCOMPARE(Onsite::ReadPageMeta(html).title, title);
    QCOMPARE(Onsite::ParsePage(html).meta.title, title);
}

void TestOnsiteRules::pageText()
{
    QFETCH(QString, html);
    QFETCH(QStringList, lines);
    QFETCH(int, words);
    const QStringList text = Onsite::ExtractPageText(html);
    QCOMPARE(text, lines);
    QCOMPARE(Onsite::CountWords(text), words);
}

void TestOnsiteRules::densityOrderAndCounts()
{
    // 20 words; "brot" 3 times in the text and once in the keyword line, "seo" inside
    // "XSEO " too, "kuchen" only in the keyword line, "Brot" twice in the keywords.
    const QStringList text { u"Brot Brot Brot XSEO SEO Kaffee Kaffee Tee Tee Tee"_s,
        u"eins zwei drei vier fünf sechs sieben acht neun zehn"_s };
    // The first template supplies the search link. The second template, with its javascript:
    // target, appears in none of the expected lines.
    const Onsite::Density d = Onsite::KeywordDensity(u"Brot, seo,, kuchen & torte, brot"_s,
        text,
        20,
        u"http://suche.test/search?q=KTQKEYWORD&hl=de"_s,
        u"javascript:alert(ktqkeyword)"_s);
    // The empty entry between ",," is gone, "brot" merges into the first "Brot", and the list
    // comes out in alphabetical order.
    QCOMPARE(d.keywordText, u"Brot, kuchen & torte, seo"_s);
    // Lines are sorted by falling count. 4/20 gives 20.00%, 3/20 gives 15.00% and 1/20 gives
    // 5.00%. In the link, "&" becomes %26 and a space %20, while the HTML escapes the template's
    // own "&". Only the count of 1 gets A_normal.
    QCOMPARE(d.lines,
        QStringList({
            u"<b><span class=\"Z_error\">004 x Brot = 20.00%</span> (<a href=\"http://suche.test/search?q=Brot&amp;hl=de\">Google</a>)</b><br>"_s,
            u"<b><span class=\"Z_error\">003 x seo = 15.00%</span> (<a href=\"http://suche.test/search?q=seo&amp;hl=de\">Google</a>)</b><br>"_s,
            u"<b><span class=\"A_normal\">001 x kuchen &amp; torte = 5.00%</span> (<a href=\"http://suche.test/search?q=kuchen%20%26%20torte&amp;hl=de\">Google</a>)</b><br>"_s,
        }));
    // The chart lines run by rising count, unescaped and without links.
    QCOMPARE(d.chartLines, QStringList({ u"001 | kuchen & torte"_s, u"003 | seo"_s, u"004 | Brot"_s }));
}

void TestOnsiteRules::densityWithoutText()
{
    // With 0 words the share prints as 0.00%, and an empty template leaves no link, only a space
    // before "</b>".
    const Onsite::Density d = Onsite::KeywordDensity(u"brot"_s, {}, 0, QString(), QString());
    QCOMPARE(d.lines, QStringList { u"<b><span class=\"A_normal\">001 x brot = 0.00%</span> </b><br>"_s });
}

void TestOnsiteRules::syllables_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("syllables");
    // Wasserflasche has the vowels a, e, a, e, giving 4.
    QTest::newRow("Wasserflasche") << u"Wasserflasche"_s << false << 4;
    QTest::newRow("Bäckerei: ei is one") << u"Bäckerei"_s << false << 3;
    QTest::newRow("Straße") << u"Straße"_s << false << 2;
    QTest::newRow("laut: au is one") << u"laut"_s << false << 1;
    QTest::newRow("make: silent e") << u"make"_s << true << 1;
    QTest::newRow("table: le stays") << u"table"_s << true << 2;
    QTest::newRow("sunny: y is a vowel") << u"sunny"_s << true << 2;
    // A word with no vowel still counts as one syllable.
    QTest::newRow("no vowel") << u"Hm"_s << false << 1;
}

void TestOnsiteRules::syllables()
{
    QFETCH(QString, word);
    QFETCH(bool, english);
    QFETCH(int, syllables);
    QCOMPARE(Onsite::CountSyllables(word, english), syllables);
}

void TestOnsiteRules::readability_data()
{
    QTest::addColumn<QStringList>("text");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("sentences");
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("syllables");
    QTest::addColumn<double>("flesch");
    QTest::addColumn<double>("wiener");
    // Counted by hand: Der Hund bellt laut (1+1+1+1), Die Katze schläft (1+2+1).
    // Amstad: 180 - 3.5 - 58.5 * 8/7; Wiener: 0.1672 * 3.5 + 0.1297 * 100/7 - 0.0327 * 600/7 - 0.875.
    QTest::newRow("German, declared") << QStringList { u"Der Hund bellt laut. Die Katze schläft."_s } << u"de-DE"_s
                                      << false << 2 << 7 << 8 << 180.0 - 3.5 - 58.5 * 8 / 7
                                      << 0.1672 * 3.5 + 0.1297 * 100 / 7 - 0.0327 * 600 / 7 - 0.875;
    // The(1) cat sat on the mat, It was a sunny(2) day: 12 syllables, 11 words, 2 sentences.
    QTest::newRow("English, guessed") << QStringList { u"The cat sat on the mat."_s, u"It was a sunny day"_s }
                                      << QString() << true << 2 << 11 << 12 << 206.835 - 1.015 * 5.5 - 84.6 * 12 / 11
                                      << 0.0;
    // With no text, every count and score stays 0.
    QTest::newRow("no text") << QStringList() << QString() << false << 0 << 0 << 0 << 0.0 << 0.0;
}

void TestOnsiteRules::readability()
{
    QFETCH(QStringList, text);
    QFETCH(QString, language);
    QFETCH(bool, english);
    QFETCH(int, sentences);
    QFETCH(int, words);
    QFETCH(int, syllables);
    QFETCH(double, flesch);
    QFETCH(double, wiener);
    const Onsite::Readability r = Onsite::MeasureReadability(text, language);
    QCOMPARE(r.english, english);
    QCOMPARE(r.sentences, sentences);
    QCOMPARE(r.words, words);
    QCOMPARE(r.syllables, syllables);
    // Scores are compared within 1e-9 because the function and the row compute them in a different
    // order.
    QVERIFY(qAbs(r.flesch - flesch) < 1e-9);
    QVERIFY(qAbs(r.wiener - wiener) < 1e-9);
    // The section carries its heading even for empty text.
    QVERIFY(Onsite::ReadabilitySection(r).join(u'\n').contains(u"Lesbarkeit"_s));
}

void TestOnsiteRules::decodePage_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("text");
    // A header that declares UTF-8 keeps the dash and the euro sign.
    QTest::newRow("utf-8 dash and euro kept")
        << u"<p>Preis – 5 €</p>"_s.toUtf8() << QByteArray("text/html; charset=utf-8") << u"<p>Preis – 5 €</p>"_s;
    // A page with no charset anywhere is still read as UTF-8.
    QTest::newRow("utf-8 without charset")
        << u"<p>Grüße</p>"_s.toUtf8() << QByteArray("text/html") << u"<p>Grüße</p>"_s;
    // toCp1252 produces the single-byte form that the header declares.
    QTest::newRow("windows-1252") << toCp1252(u"<p>Grüße – €</p>"_s) << QByteArray("text/html; charset=windows-1252")
                                  << u"<p>Grüße – €</p>"_s;
    // The header declares windows-1252, yet the row expects the body to be read as UTF-8.
    QTest::newRow("windows-1252 with mis-decoded umlauts")
        << QByteArray("<p>Gr\xc3\xbc\xc3\x9f"
                      "e</p>")
        << QByteArray("text/html; charset=windows-1252") << u"<p>Grüße</p>"_s;
    // A charset in a meta tag applies when the header names none, and the meta tag itself stays in
    // the text.
    QTest::newRow("meta charset latin") << QByteArray("<meta charset=\"iso-8859-1\"><p>K\xf6ln</p>")
                                        << QByteArray("text/html") << u"<meta charset=\"iso-8859-1\"><p>Köln</p>"_s;
}

void TestOnsiteRules::decodePage()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, text);
    QCOMPARE(Onsite::DecodePage(body, contentType), text);
}

QTEST_GUILESS_MAIN(TestOnsiteRules)
#include "tst_onsiterules.moc"

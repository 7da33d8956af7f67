/*
 * Tests meta tag generation and its saved state. generateMetaTags is compared line by line against
 * bakeryLines for all eight combinations of XHTML, head and Dublin Core, and hostile typed text is
 * checked by parsing the output back. The state-file tests cover a write-and-read round trip, the
 * exact bytes written, and damaged files. The other tests cover DEFAULT suppression,
 * mandatory-field messages, clamping of choice indexes and reading option lists, including the
 * lists shipped in QUORBIT_SOURCE_DATA_DIR.
 */
#include "core/generators/metatags.h"
#include "core/text/linefile.h"
#include "htmlelements.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

// A bakery's page, with an umlaut, "&" and a double quote in its values.
MetaTagRequest bakeryRequest(bool xhtml, bool head, bool dublin)
{
    MetaTagRequest r;
    r.answers.title = u"Bäckerei Süd & Söhne"_s;
    r.answers.author = u"Jürgen Groß"_s;
    r.answers.copyright = u"Jürgen Groß, 2026"_s;
    // A publisher of blanks only writes no publisher tag; bakeryLines has none.
    r.answers.publisher = u"  "_s;
    r.answers.description = u"Brot & \"Brötchen\" aus Köln"_s;
    r.answers.keywords = u"brot, brötchen, köln"_s;
    // The date is written as date and DC.Date in yyyy-MM-dd form; expiry is off, so no expires tag
    // appears.
    r.answers.dateExists = true;
    r.answers.date = QDate(2026, 3, 5);
    r.answers.expiresExists = false;
    r.answers.dublin = dublin;
    // Each option is a value and a shown text; only the value reaches the tags, for example Essen
    // und Trinken rather than Essen & Trinken.
    r.options[int(MetaTagChoice::Topic)] = { u"Essen und Trinken"_s, u"Essen & Trinken"_s };
    // Type is DEFAULT, so no type tag is written, while DC.Type stays the fixed Text.
    r.options[int(MetaTagChoice::Type)] = { u"DEFAULT"_s, u"keine Angaben"_s };
    r.options[int(MetaTagChoice::Audience)] = { u"Alle"_s, u"Alle"_s };
    r.options[int(MetaTagChoice::Revisit)] = { u"7 days"_s, u"jede Woche"_s };
    r.options[int(MetaTagChoice::Language)] = { u"de"_s, u"Deutsch"_s };
    r.options[int(MetaTagChoice::Robots)] = { u"index, follow"_s, u"indexieren"_s };
    r.headAndDoctype = head;
    r.xhtml = xhtml;
    return r;
}

QStringList bakeryLines(bool xhtml, bool head, bool dublin)
{
    // The end of every meta tag: self-closed in XHTML, plain in HTML.
    const QString e = xhtml ? u" />"_s : u">"_s;
    QStringList lines;
    // Only XHTML with head gets the XHTML doctype and an html element whose language comes from
    // the Language option de; that html element is left open.
    if (xhtml && head) {
        lines << u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                 u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"_s
              << u"<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"de\" lang=\"de\">"_s;
    }
    // XHTML starts with a Content-Type meta even without head, while HTML gets its doctype only
    // with head.
    if (xhtml)
        lines << u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\" />"_s;
    else if (head)
        lines << u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"_s;
    // <head> is written in every form, but </head> only with head. Title and values turn & and
    // double quotes into entities, umlauts stay as typed, and abstract repeats the description.
    lines << u"<head>"_s << u"<title>Bäckerei Süd &amp; Söhne</title>"_s
          << u"<meta name=\"description\" content=\"Brot &amp; &quot;Brötchen&quot; aus Köln\""_s + e
          << u"<meta name=\"keywords\" content=\"brot, brötchen, köln\""_s + e
          << u"<meta name=\"title\" content=\"Bäckerei Süd &amp; Söhne\""_s + e
          << u"<meta name=\"author\" content=\"Jürgen Groß\""_s + e
          << u"<meta name=\"copyright\" content=\"Jürgen Groß, 2026\""_s + e
          << u"<meta name=\"date\" content=\"2026-03-05\""_s + e
          << u"<meta name=\"abstract\" content=\"Brot &amp; &quot;Brötchen&quot; aus Köln\""_s + e
          << u"<meta name=\"page-topic\" content=\"Essen und Trinken\""_s + e
          << u"<meta name=\"audience\" content=\"Alle\""_s + e << u"<meta name=\"revisit\" content=\"7 days\""_s + e
          << u"<meta name=\"robots\" content=\"index, follow\""_s + e
          << u"<meta name=\"language\" content=\"de\""_s + e;
    if (dublin) {
        lines << u"<meta name=\"DC.Title\" content=\"Bäckerei Süd &amp; Söhne\""_s + e
              << u"<meta name=\"DC.Creator\" content=\"Jürgen Groß\""_s + e
              << u"<meta name=\"DC.Subject\" content=\"Essen und Trinken\""_s + e
              << u"<meta name=\"DC.Description\" content=\"Brot &amp; &quot;Brötchen&quot; aus Köln\""_s + e
              << u"<meta name=\"DC.Date\" content=\"2026-03-05\""_s + e
              << u"<meta name=\"DC.Type\" content=\"Text\""_s + e
              << u"<meta name=\"DC.Format\" content=\"text/html\""_s + e
              << u"<meta name=\"DC.Language\" content=\"de\""_s + e
              << u"<meta name=\"DC.Rights\" content=\"Jürgen Groß, 2026\""_s + e;
    }
    // Every form closes with a second content-type meta, spelled with a lower-case c, followed by
    // the generator tag.
    lines << u"<meta http-equiv=\"content-Type\" content=\"text/html; charset=iso-8859-1\""_s + e
          << u"<meta name=\"generator\" content=\"Quorbit\""_s + e;
    if (head)
        lines << u"</head>"_s;
    return lines;
}

// Returns an empty array when the file cannot be opened, so the comparison fails instead of the
// test stopping.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TstMetaTags final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matrix_data();
    void matrix();
    void xhtmlWithHeadWritesContentTypeTwice();
    void typedTextStaysText_data();
    void typedTextStaysText();
    void defaultSuppressesTopicAndSubject_data();
    void defaultSuppressesTopicAndSubject();
    void emptyChoiceAndExpiry();
    void mandatoryFields_data();
    void mandatoryFields();
    void stateFileRoundTrip();
    void stateFileLines();
    void damagedStateFiles_data();
    void damagedStateFiles();
    void indexesClamped();
    void optionLists();
    void shippedOptionLists();
};

void TstMetaTags::matrix_data()
{
    QTest::addColumn<bool>("xhtml");
    QTest::addColumn<bool>("head");
    QTest::addColumn<bool>("dublin");
    for (const bool xhtml : { false, true }) {
        for (const bool head : { false, true }) {
            for (const bool dublin : { false, true }) {
                // Eight rows, with names such as XHTML, head, Dublin Core or HTML, no head.
                const QByteArray name = QByteArray(xhtml ? "XHTML" : "HTML") + (head ? ", head" : ", no head")
                    + (dublin ? ", Dublin Core" : "");
                QTest::newRow(name.constData()) << xhtml << head << dublin;
            }
        }
    }
}

void TstMetaTags::matrix()
{
    QFETCH(bool, xhtml);
    QFETCH(bool, head);
    QFETCH(bool, dublin);
    QCOMPARE(generateMetaTags(bakeryRequest(xhtml, head, dublin)), bakeryLines(xhtml, head, dublin));
}

void TstMetaTags::xhtmlWithHeadWritesContentTypeTwice()
{
    const QStringList lines = generateMetaTags(bakeryRequest(true, true, true));
    // QStringList::filter matches case-sensitively, so the two Content-Type spellings are counted
    // apart, one each.
    QCOMPARE(lines.filter(u"http-equiv=\"Content-Type\""_s).size(), 1);
    QCOMPARE(lines.filter(u"http-equiv=\"content-Type\""_s).size(), 1);
    for (const QString &line : lines) {
        if (line.startsWith(u"<meta"_s))
            QVERIFY2(line.endsWith(u" />"_s), qPrintable(line));
    }
}

void TstMetaTags::typedTextStaysText_data()
{
    QTest::addColumn<bool>("xhtml");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("author");
    // Three kinds of hostile text: a closing title tag with a script, comparison signs with
    // quotes, and a quote that would end the content attribute and start a new meta tag.
    const QString script = u"Müller & Söhne</title><script>alert(1)</script>"_s;
    const QString compare = u"1 < 2 > 0, \"zitiert\" & mehr"_s;
    const QString breakout = u"\"><meta http-equiv=\"refresh\" content=\"0;url=http://127.0.0.1/\">"_s;
    for (const bool xhtml : { true, false }) {
        const char *form = xhtml ? "XHTML" : "HTML";
        QTest::addRow("%s: closing title tag", form) << xhtml << script << compare << u"Jürgen Groß"_s;
        QTest::addRow("%s: attribute break", form) << xhtml << u"Bäckerei"_s << breakout << breakout;
        // Entities typed by the user must come back as the literal text, not as the character they
        // name.
        QTest::addRow("%s: typed entity shown as typed", form)
            << xhtml << u"Preise in &euro;"_s << u"Straße &amp; Platz"_s << u"A &lt;B&gt;"_s;
    }
}

// The XHTML output parses as XML; an HTML parser finds the same elements as for plain values
// and every value exactly as it was typed.
void TstMetaTags::typedTextStaysText()
{
    QFETCH(bool, xhtml);
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, author);
    MetaTagRequest request = bakeryRequest(xhtml, true, true);
    request.answers.title = title;
    request.answers.description = description;
    request.answers.author = author;
    const QString output = generateMetaTags(request).join(u'\n');

    if (xhtml) {
        // </html> is appended because the generated block opens the html element without closing
        // it.
        QXmlStreamReader xml(output + u"\n</html>"_s);
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString() + u'\n' + output));
    }

    const QString plain = generateMetaTags(bakeryRequest(xhtml, true, true)).join(u'\n');
    // Getting the same element list as for the plain bakery values proves that no element was
    // injected.
    QCOMPARE(parsedTags(output), parsedTags(plain));
    QMap<QString, QString> contents;
    QString shownTitle;
    // Reads every title text and every named meta content back; each must equal the text as typed.
    for (const ParsedElement &element : parseHtmlElements(output)) {
        if (element.tag == u"title"_s)
            shownTitle = element.text;
        if (element.tag == u"meta"_s && element.attributes.contains(u"name"_s))
            contents.insert(element.attributes.value(u"name"_s), element.attributes.value(u"content"_s));
    }
    QCOMPARE(shownTitle, title);
    QCOMPARE(contents.value(u"title"_s), title);
    QCOMPARE(contents.value(u"DC.Title"_s), title);
    QCOMPARE(contents.value(u"description"_s), description);
    QCOMPARE(contents.value(u"abstract"_s), description);
    QCOMPARE(contents.value(u"author"_s), author);
    QCOMPARE(contents.value(u"DC.Creator"_s), author);
}

void TstMetaTags::defaultSuppressesTopicAndSubject_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("DEFAULT") << u"DEFAULT"_s;
    // DEFAULT is recognised in any letter case.
    QTest::newRow("default") << u"default"_s;
    QTest::newRow("Default") << u"Default"_s;
}

void TstMetaTags::defaultSuppressesTopicAndSubject()
{
    QFETCH(QString, value);
    MetaTagRequest request = bakeryRequest(false, true, true);
    request.options[int(MetaTagChoice::Topic)] = { value, u"keine Angaben"_s };
    // Setting Language to DEFAULT also drops both language tags.
    request.options[int(MetaTagChoice::Language)] = { value, u"keine Angaben"_s };
    const QStringList lines = generateMetaTags(request);
    QVERIFY(lines.filter(u"page-topic"_s).isEmpty());
    QVERIFY(lines.filter(u"DC.Subject"_s).isEmpty());
    QVERIFY(lines.filter(u"\"language\""_s).isEmpty());
    QVERIFY(lines.filter(u"DC.Language"_s).isEmpty());
    // The other choices still write theirs.
    QVERIFY(lines.contains(u"<meta name=\"audience\" content=\"Alle\">"_s));
}

void TstMetaTags::emptyChoiceAndExpiry()
{
    MetaTagRequest request = bakeryRequest(false, false, true);
    // A missing option list leaves its choice without text: no tag.
    request.options[int(MetaTagChoice::Robots)] = {};
    request.options[int(MetaTagChoice::Topic)] = {};
    request.answers.expiresExists = true;
    request.answers.expires = QDate(2027, 12, 31);
    // With the date off, neither date tag is written.
    request.answers.dateExists = false;
    const QStringList lines = generateMetaTags(request);
    QVERIFY(lines.filter(u"robots"_s).isEmpty());
    QVERIFY(lines.filter(u"DC.Subject"_s).isEmpty());
    QVERIFY(lines.filter(u"\"date\""_s).isEmpty());
    QVERIFY(lines.filter(u"DC.Date"_s).isEmpty());
    const int expires = int(lines.indexOf(u"<meta name=\"expires\" content=\"2027-12-31\">"_s));
    QVERIFY(expires > 0);
    // The expires tag comes directly before abstract; its 26-character prefix is enough to
    // identify that line.
    QCOMPARE(lines.at(expires + 1).left(26), u"<meta name=\"abstract\" cont"_s);
}

void TstMetaTags::mandatoryFields_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("message");
    QTest::newRow("all given") << u"Bäckerei"_s << u"Brot"_s << u"brot"_s << QString();
    // A title of blanks only counts as missing, as do the space and the tab in later rows.
    QTest::newRow("no title") << u"   "_s << u"Brot"_s << u"brot"_s << u"Bitte geben Sie einen Titel ein!"_s;
    // With all three fields empty only the title message is returned, so the title is checked
    // first, then the description, then the keywords.
    QTest::newRow("title checked first") << QString() << QString() << QString()
                                         << u"Bitte geben Sie einen Titel ein!"_s;
    QTest::newRow("no description") << u"Bäckerei"_s << u" "_s << QString()
                                    << u"Bitte geben Sie eine Beschreibung ein!"_s;
    QTest::newRow("no keywords") << u"Bäckerei"_s << u"Brot"_s << u"\t"_s << u"Bitte geben Sie Suchwörter ein!"_s;
}

void TstMetaTags::mandatoryFields()
{
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, keywords);
    QFETCH(QString, message);
    MetaTagSettings answers;
    answers.title = title;
    answers.description = description;
    answers.keywords = keywords;
    QCOMPARE(metaTagMandatoryMessage(answers), message);
}

void TstMetaTags::stateFileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"metatags.met"_s);
    MetaTagSettings s;
    s.title = u"Preis=Leistung & Süßes"_s;
    s.author = u"Jürgen = Groß"_s;
    s.topic = 3;
    s.copyright = u"© Groß, 2026"_s;
    // Values with =, #, + and % must survive, and an = inside a value must not split it again.
    s.publisher = u"Verlag #1 + 50%"_s;
    s.dateExists = true;
    s.date = QDate(2026, 1, 31);
    s.expiresExists = false;
    // The expiry date is kept even though expiresExists is false.
    s.expires = QDate(2030, 12, 1);
    s.type = 1;
    s.audience = 2;
    s.revisit = 4;
    s.language = 5;
    s.robots = 6;
    s.description = u"a=b=c"_s;
    s.keywords = u"brot, brötchen"_s;
    s.dublin = true;
    QVERIFY(writeMetaTagSettings(path, s));
    // The second argument is the date used when none can be read; this file holds a date, so that
    // fallback must not appear.
    QCOMPARE(readMetaTagSettings(path, QDate(2000, 1, 1)), s);
}

void TstMetaTags::stateFileLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"metatags.met"_s);
    MetaTagSettings s;
    s.title = u"Süß=sauer"_s;
    s.date = QDate(2026, 7, 4);
    s.expires = QDate(2026, 8, 9);
    s.expiresExists = true;
    s.robots = 2;
    QVERIFY(writeMetaTagSettings(path, s));
    // A header line and 17 key lines in fixed order, with CR LF endings, dates as dd.MM.yyyy and
    // booleans as true or false; the title is compared as raw bytes.
    const QByteArray expected
        = "[METATTAGS]\r\ntitle=S\xFC\xDF=sauer\r\nauthor=\r\ntopic=0\r\ncopyright=\r\npublisher=\r\n"
          "dateexists=false\r\ndate=04.07.2026\r\nexpiresexists=true\r\nexpires=09.08.2026\r\n"
          "type=0\r\naudience=0\r\nrevisit=0\r\nlanguage=0\r\nrobots=2\r\ndescription=\r\n"
          "keywords=\r\ndublin=false\r\n";
    QCOMPARE(fileBytes(path), expected);
}

void TstMetaTags::damagedStateFiles_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("topic");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("dublin");

    const QDate today(2026, 12, 13);
    // Starts from the lines written for default settings, whose order puts title at index 1, topic
    // at 3, date at 7 and dublin at 17.
    QStringList full = metaTagSettingsLines(MetaTagSettings {});
    full[1] = u"title=Bäckerei"_s;
    full[3] = u"topic=2"_s;
    full[7] = u"date=01.02.2026"_s;
    full[17] = u"dublin=true"_s;
    QTest::newRow("complete") << full << u"Bäckerei"_s << 2 << QDate(2026, 2, 1) << true;
    QTest::newRow("empty file") << QStringList() << QString() << 0 << today << false;
    QTest::newRow("cut short") << full.mid(0, 12) << QString() << 0 << today << false;
    QStringList foreign = full;
    foreign[0] = u"[SETTINGS]"_s;
    // A foreign header also rejects the whole file.
    QTest::newRow("not a meta tag file") << foreign << QString() << 0 << today << false;
    QStringList badValues = full;
    badValues[3] = u"topic=zwei"_s;
    badValues[7] = u"date=31.02.2026"_s;
    badValues[1] = u"title"_s;
    // An unreadable topic, the invalid 31 February and a title line without = each keep their
    // default, while dublin is still read.
    QTest::newRow("unreadable values keep defaults") << badValues << QString() << 0 << today << true;
    QStringList negative = full;
    negative[3] = u"topic=-4"_s;
    // A negative index becomes 0 while the other values are still read.
    QTest::newRow("negative index") << negative << u"Bäckerei"_s << 0 << QDate(2026, 2, 1) << true;
}

void TstMetaTags::damagedStateFiles()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, title);
    QFETCH(int, topic);
    QFETCH(QDate, date);
    QFETCH(bool, dublin);
    // Missing or unreadable dates fall back to this date, which matches today in the rows.
    const MetaTagSettings s = parseMetaTagSettings(lines, QDate(2026, 12, 13));
    QCOMPARE(s.title, title);
    QCOMPARE(s.topic, topic);
    QCOMPARE(s.date, date);
    QCOMPARE(s.dublin, dublin);
}

void TstMetaTags::indexesClamped()
{
    // Lists left unset are empty, as Robots is below.
    QList<MetaTagOption> lists[MetaTagChoiceCount];
    lists[int(MetaTagChoice::Topic)] = { { u"DEFAULT"_s, u"keine Angaben"_s }, { u"Sport"_s, u"Sport"_s } };
    lists[int(MetaTagChoice::Language)] = { { u"de"_s, u"Deutsch"_s } };
    MetaTagSettings s;
    s.topic = 7;
    s.language = 1;
    s.robots = 3; // its list is empty
    // An index past the end of its list is set to the last entry: topic 7 with two options becomes
    // 1, language 1 with one option becomes 0, and robots with an empty list becomes 0.
    clampMetaTagChoices(s, lists);
    QCOMPARE(s.topic, 1);
    QCOMPARE(s.language, 0);
    QCOMPARE(s.robots, 0);
}

void TstMetaTags::optionLists()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"pagetopic.ini"_s);
    QVERIFY(writeLineFile(
        path, { u" DEFAULT | keine Angaben "_s, QString(), u"Essen und Trinken|Essen & Trinken"_s, u"Sport"_s }));
    const QList<MetaTagOption> expected { { u"DEFAULT"_s, u"keine Angaben"_s },
        { u"Essen und Trinken"_s, u"Essen & Trinken"_s },
        { u"Sport"_s, QString() } };
    QCOMPARE(readMetaTagOptions(path), expected);
    // A missing file gives an empty list.
    QVERIFY(readMetaTagOptions(dir.filePath(u"fehlt.ini"_s)).isEmpty());
}

void TstMetaTags::shippedOptionLists()
{
    // Every shipped list must have more than two options and start with DEFAULT and keine Angaben;
    // each option needs a value and a text, and no value may contain a double quote.
    const QString data = QStringLiteral(QUORBIT_SOURCE_DATA_DIR) + u"/"_s;
    for (int i = 0; i < MetaTagChoiceCount; ++i) {
        const QString name = metaTagOptionFileName(static_cast<MetaTagChoice>(i));
        const QList<MetaTagOption> options = readMetaTagOptions(data + name);
        QVERIFY2(options.size() > 2, qPrintable(name));
        QCOMPARE(options.first(), (MetaTagOption { u"DEFAULT"_s, u"keine Angaben"_s }));
        for (const MetaTagOption &option : options) {
            QVERIFY2(!option.value.isEmpty() && !option.text.isEmpty(), qPrintable(name));
            QVERIFY2(!option.value.contains(u'"'), qPrintable(name));
        }
    }
}

QTEST_GUILESS_MAIN(TstMetaTags)
#include "tst_metatags.moc"

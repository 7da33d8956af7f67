/*
 * Tests the semi-automatic submission core. It covers parsing form templates into a start URL and
 * `name |value` rules, replacing placeholders in those rules, and editing rules. It also covers
 * the texts offered for drag and drop, finding template files in the data folders, and the filters
 * and date states of `SemiAutoList`. The `germanValues` helper builds one set of contact values
 * with umlauts, surrounding blanks, separators and placeholder-like text, so tests can check
 * trimming and single-pass replacement. Files and settings live in temporary folders, so each slot
 * starts from an empty tree.
 */
#include "core/app/programsettings.h"
#include "core/semiauto/formtemplate.h"
#include "core/semiauto/semiautolist.h"
#include "core/text/linefile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The page title and the keywords themselves contain placeholder names, password and company carry
// blanks around them, and the two long texts contain `~`. This lets the tests see whether replaced
// text is replaced again, trimmed or left as stored.
PlaceholderValues germanValues()
{
    PlaceholderValues v;
    v.url = u"http://www.bäckerei-groß.de/brot&butter?x=1+2#oben"_s;
    ContactData &c = v.contact;
    c.setValue(ContactField::Email, u"jörg@bäckerei.de"_s);
    c.setValue(ContactField::LastName, u"Groß"_s);
    c.setValue(ContactField::FirstName, u"Jörg"_s);
    c.setValue(ContactField::PageTitle, u"  Brot und KTQPASSWORT-Brötchen  "_s);
    c.setValue(ContactField::ShortDescription, u"Frisches Brot | täglich"_s);
    c.setValue(ContactField::LongDescription, u"Lange Beschreibung mit 100% Qualität"_s);
    c.setValue(ContactField::Keywords, u"brot, brötchen, KTQMAIL"_s);
    c.setValue(ContactField::Password, u" geheim&sicher "_s);
    c.setValue(ContactField::Street, u"Hauptstraße 5"_s);
    c.setValue(ContactField::Town, u"Köln"_s);
    c.setValue(ContactField::Postcode, u"50667"_s);
    c.setValue(ContactField::Telephone, u"+49 221 1234"_s);
    c.setValue(ContactField::Fax, u"+49 221 1235"_s);
    c.setValue(ContactField::Country, u"Deutschland"_s);
    c.setValue(ContactField::Company, u" Groß & Söhne "_s);
    c.setValue(ContactField::ExtendedDescription, u"Zeile eins~Zeile zwei"_s);
    c.setValue(ContactField::TextPool, u"Pool~mit~Umbrüchen"_s);
    return v;
}

} // namespace

class TestFormTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void replaceOnePass_data();
    void replaceOnePass();
    void splitRule_data();
    void splitRule();
    void addOrReplaceRule();
    void startAddressEncodesUrl();
    void dragDropOrder();
    void listSortedWithSuffixes();
    void registrable_data();
    void registrable();
    void filters();
    void dateColours_data();
    void dateColours();
    void fillBrowserSettings();
};

void TestFormTemplate::parse_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("hasUrl");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("hasFields");
    QTest::addColumn<QStringList>("rules");

    // Blank lines are dropped, and the URL and rules are trimmed of surrounding blanks.
    QTest::newRow("editor layout") << QStringList { u"[URL]"_s,
        u"  http://a.test/add  "_s,
        u""_s,
        u"[FELDER]"_s,
        u" url |KTQURL "_s,
        u""_s,
        u"mail |KTQMAIL"_s } << true
                                   << u"http://a.test/add"_s << true
                                   << QStringList { u"url |KTQURL"_s, u"mail |KTQMAIL"_s };
    // The section lines themselves are trimmed before they are compared, tabs included.
    QTest::newRow("section lines trimmed") << QStringList { u"  [URL] "_s, u"x"_s, u" [FELDER]\t"_s, u"a |b"_s } << true
                                           << u"x"_s << true << QStringList { u"a |b"_s };
    // Section headers match only in upper case. Lines before any recognised section are ignored,
    // so nothing is found here.
    QTest::newRow("lower case section is no section") << QStringList { u"[url]"_s, u"x"_s, u"[felder]"_s, u"a |b"_s }
                                                      << false << QString() << false << QStringList {};
    // Once inside `[FELDER]`, a later `[URL]` line is kept as a rule and does not open a new
    // section.
    QTest::newRow("URL as last line") << QStringList { u"[FELDER]"_s, u"a |b"_s, u"[URL]"_s } << false << QString()
                                      << true << QStringList { u"a |b"_s, u"[URL]"_s };
    // Without `[FELDER]`, `hasFields` is false and the rule list stays empty.
    QTest::newRow("no fields section") << QStringList { u"[URL]"_s, u"http://a.test/"_s } << true << u"http://a.test/"_s
                                       << false << QStringList {};
}

void TestFormTemplate::parse()
{
    QFETCH(QStringList, lines);
    const FormTemplate t = parseFormTemplate(lines);
    QTEST(t.hasUrl, "hasUrl");
    QTEST(t.url, "url");
    QTEST(t.hasFields, "hasFields");
    QTEST(t.rules, "rules");
}

void TestFormTemplate::replaceOnePass_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("expected");

    // Replacement runs once over the rule, so a placeholder name inside a substituted value stays
    // as text.
    QTest::newRow("title holding a placeholder keeps it")
        << u"title |KTQSEITENTITEL"_s << u"title |Brot und KTQPASSWORT-Brötchen"_s;
    QTest::newRow("keywords holding KTQMAIL keep it") << u"kw |KTQKEYS"_s << u"kw |brot, brötchen, KTQMAIL"_s;
    // Every occurrence is replaced, also in the field name before the bar.
    QTest::newRow("twice, and in the name")
        << u"KTQNAME_feld |KTQNAME, KTQSURNAME KTQNAME"_s << u"Groß_feld |Groß, Jörg Groß"_s;
    // Password and company lose their surrounding blanks when they are put in.
    QTest::newRow("password and company trimmed") << u"p |KTQPASSWORT|KTQFIRMA"_s << u"p |geheim&sicher|Groß & Söhne"_s;
    // The page address goes in as stored, with no percent-encoding.
    QTest::newRow("address as shown") << u"u |KTQURL"_s << u"u |http://www.bäckerei-groß.de/brot&butter?x=1+2#oben"_s;
    QTest::newRow("all others") << u"KTQSTREET KTQPLZ KTQORT KTQTELEFON KTQFAX KTQLAND KTQSHORTDESC KTQLONGDESC"_s
                                << u"Hauptstraße 5 50667 Köln +49 221 1234 +49 221 1235 Deutschland Frisches Brot | "
                                   u"täglich Lange Beschreibung mit 100% Qualität"_s;
    // Only upper-case placeholders are recognised.
    QTest::newRow("case-sensitive") << u"x |ktqname"_s << u"x |ktqname"_s;
}

void TestFormTemplate::replaceOnePass()
{
    QFETCH(QString, rule);
    QTEST(replacePlaceholders(rule, germanValues()), "expected");
}

// The rows fit a split at the first bar with the name trimmed. One further bar right after it is
// dropped, later bars stay in the value, and with no bar the whole text is the name.
void TestFormTemplate::splitRule_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    QTest::newRow("writer form") << u"firma |Groß & Söhne"_s << u"firma"_s << u"Groß & Söhne"_s;
    QTest::newRow("bar in value kept") << u"desc |Frisches Brot | täglich"_s << u"desc"_s
                                       << u"Frisches Brot | täglich"_s;
    QTest::newRow("double bar before value") << u"firma ||Wert"_s << u"firma"_s << u"Wert"_s;
    QTest::newRow("leading bar: no name") << u"|firma |Wert"_s << QString() << u"firma |Wert"_s;
    QTest::newRow("no value") << u"firma |"_s << u"firma"_s << QString();
    QTest::newRow("no bar") << u"firma"_s << u"firma"_s << QString();
    QTest::newRow("empty name") << u" |Text"_s << QString() << u"Text"_s;
}

void TestFormTemplate::splitRule()
{
    QFETCH(QString, rule);
    const FieldRule r = splitFieldRule(rule);
    QTEST(r.name, "name");
    QTEST(r.value, "value");
}

void TestFormTemplate::addOrReplaceRule()
{
    QStringList rules { u"a |1"_s, u"ab |2"_s, u"a |3"_s };
    // Of the two rules named `a`, the last one is replaced; `ab` is not taken for `a`, and the new
    // value is trimmed.
    addOrReplaceFieldRule(rules, u"a"_s, u" Köln "_s);
    QCOMPARE(rules, (QStringList { u"a |1"_s, u"ab |2"_s, u"a |Köln"_s }));
    // An empty name still appends, giving a rule that starts with a blank before the bar.
    addOrReplaceFieldRule(rules, QString(), u"x"_s);
    QCOMPARE(rules.constLast(), u" |x"_s);
    // A name not yet present is appended at the end.
    addOrReplaceFieldRule(rules, u"b"_s, u"y"_s);
    QCOMPARE(rules.constLast(), u"b |y"_s);
}

void TestFormTemplate::startAddressEncodesUrl()
{
    const QString page = u"https://www.bäckerei.de/a b?x=1&y=2#t"_s;
    // `KTQURL` is replaced by the page address fully percent-encoded: UTF-8 bytes for non-ASCII,
    // `%20` for the blank, and `:`, `/`, `?`, `=`, `&`, `#` escaped. The template itself is
    // trimmed first.
    QCOMPARE(templateStartAddress(u" https://console.test/inspect?resource_id=KTQURL&hl=de "_s, page),
        u"https://console.test/inspect?resource_id=https%3A%2F%2Fwww.b%C3%A4ckerei.de%2Fa%20b%3Fx%3D1%26y%3D2%23t&hl=de"_s);
    // Without `KTQURL` the address comes back unchanged.
    QCOMPARE(templateStartAddress(u"http://a.test/add"_s, page), u"http://a.test/add"_s);
}

void TestFormTemplate::dragDropOrder()
{
    const QStringList texts = dragDropTexts(germanValues());
    // Eighteen texts in a fixed order. Title, password and company come back trimmed, while the
    // two `~` texts sit at the `DragDropExtendedShort` and `DragDropExtendedLong` indexes
    // unchanged.
    QCOMPARE(texts.size(), 18);
    QCOMPARE(texts.at(0), germanValues().url);
    QCOMPARE(texts.at(1), u"jörg@bäckerei.de"_s);
    QCOMPARE(texts.at(2), u"Groß & Söhne"_s);
    QCOMPARE(texts.at(3), u"Groß"_s);
    QCOMPARE(texts.at(4), u"Jörg"_s);
    QCOMPARE(texts.at(5), u"Brot und KTQPASSWORT-Brötchen"_s);
    QCOMPARE(texts.at(9), u"geheim&sicher"_s);
    QCOMPARE(texts.at(15), u"Deutschland"_s);
    QCOMPARE(texts.at(DragDropExtendedShort), u"Zeile eins~Zeile zwei"_s);
    QCOMPARE(texts.at(DragDropExtendedLong), u"Pool~mit~Umbrüchen"_s);
}

void TestFormTemplate::listSortedWithSuffixes()
{
    QTemporaryDir dir;
    const DataPaths paths = DataPaths::forRoot(dir.path());
    // Search engine and catalogue templates sit in `hatemplates` under the projects folder; own
    // engines sit in the program's `OwnProjects` folder.
    QVERIFY(QDir().mkpath(paths.projectsFolder() + u"hatemplates"_s));
    QVERIFY(QDir().mkpath(paths.program(u"OwnProjects"_s)));
    const QStringList lines { u"[URL]"_s, u"http://x.test/"_s };
    // `readme.txt` and `beta.hat.bak` end in another extension and must not be listed.
    for (const QString &name :
        { u"Zebra.hat"_s, u"Ähre.haw"_s, u"alpha.hat"_s, u"alpha.haw"_s, u"readme.txt"_s, u"beta.hat.bak"_s })
        QVERIFY(writeLineFile(paths.projectsFolder() + u"hatemplates/"_s + name, lines));
    // The `.ham` extension is matched regardless of case. Only the last extension is cut off, so
    // `x.hamburg` keeps its inner dot and `notes.ham.txt` is left out.
    for (const QString &name : { u"x.hamburg.ham"_s, u"Mein Katalog.HAM"_s, u"notes.ham.txt"_s })
        QVERIFY(writeLineFile(paths.program(u"OwnProjects/"_s) + name, lines));

    const QList<SemiAutoEngine> engines = listSemiAutoEngines(paths);
    QStringList seen;
    for (const SemiAutoEngine &e : engines)
        seen.append(e.name + u':' + semiAutoKindText(e.kind));
    // `.hat` files appear as Suchmaschine and `.haw` files as Webkatalog. Names are sorted without
    // regard to case, with Ä placed by its base letter ahead of `alpha`. The same name under two
    // kinds gives two entries.
    QCOMPARE(seen,
        (QStringList { u"Ähre:Webkatalog"_s,
            u"alpha:Suchmaschine"_s,
            u"alpha:Webkatalog"_s,
            u"Mein Katalog:eigene Suchmaschine"_s,
            u"x.hamburg:eigene Suchmaschine"_s,
            u"Zebra:Suchmaschine"_s }));
    // An own engine's path is the `OwnProjects` folder plus the name plus `.ham`.
    QCOMPARE(semiAutoTemplatePath(paths, u"x.hamburg"_s, SemiAutoKind::OwnEngine),
        paths.program(u"OwnProjects/x.hamburg.ham"_s));
}

// One label is kept before the public suffix, two-part suffixes such as `co.uk` included. IP
// addresses and single-label hosts come back unchanged, and upper case and a trailing dot are
// normalised away.
void TestFormTemplate::registrable_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("domain");
    QTest::newRow("www") << u"www.example.de"_s << u"example.de"_s;
    QTest::newRow("deep") << u"a.b.shop.example.com"_s << u"example.com"_s;
    QTest::newRow("co.uk") << u"www.example.co.uk"_s << u"example.co.uk"_s;
    QTest::newRow("com.au") << u"shop.example.com.au"_s << u"example.com.au"_s;
    QTest::newRow("ip") << u"127.0.0.1"_s << u"127.0.0.1"_s;
    QTest::newRow("other ip") << u"127.0.0.2"_s << u"127.0.0.2"_s;
    QTest::newRow("localhost") << u"localhost"_s << u"localhost"_s;
    QTest::newRow("case and dot") << u"WWW.Example.DE."_s << u"example.de"_s;
}

void TestFormTemplate::registrable()
{
    QFETCH(QString, host);
    QTEST(registrableDomain(host), "domain");
}

void TestFormTemplate::filters()
{
    SemiAutoList list;
    QList<SemiAutoList::Row> rows {
        { u"A"_s, SemiAutoKind::SearchEngine, u"01.02.2026"_s, false, false },
        { u"B"_s, SemiAutoKind::Directory, QString(), true, false },
        { u"C"_s, SemiAutoKind::OwnEngine, u"03.04.2026"_s, false, true },
    };
    list.setRows(rows);
    // One character per row: `x` when both ticked and selected, `.` when neither, `?` when the
    // flags differ. Every filter is thus also checked to set both flags alike.
    auto marks = [&list] {
        QString out;
        for (const auto &row : list.rows())
            out += row.checked == row.selected ? (row.checked ? u'x' : u'.') : u'?';
        return out;
    };
    // Applying reverse twice returns to the earlier marks, so it inverts each row.
    list.applyFilter(u"reverse"_s);
    QCOMPARE(marks(), u"x.x"_s);
    list.applyFilter(u"reverse"_s);
    QCOMPARE(marks(), u".x."_s);
    list.applyFilter(u"Suchmaschine"_s);
    QCOMPARE(marks(), u"x.x"_s); // "eigene Suchmaschine" contains the word
    // Each filter replaces the previous marks instead of adding to them, as the switch from `x.x`
    // to `.x.` shows.
    list.applyFilter(u"Webkatalog"_s);
    QCOMPARE(marks(), u".x."_s);
    list.applyFilter(u"eigene"_s);
    QCOMPARE(marks(), u"..x"_s);
    list.applyFilter(u"nicht"_s);
    QCOMPARE(marks(), u"xx."_s);
    list.applyFilter(u"nurangemeldete"_s);
    QCOMPARE(marks(), u"x.x"_s);
    list.applyFilter(u"nichtangemeldete"_s);
    QCOMPARE(marks(), u".x."_s);
    list.applyFilter(u"alle"_s);
    QCOMPARE(marks(), u"xxx"_s);
    // `clearMarks` both unticks and deselects every row.
    list.clearMarks();
    QCOMPARE(marks(), u"..."_s);
    QVERIFY(!list.anyChecked());

    // Ticked or merely selected rows are submitted, in grid order.
    list.setChecked(2, true);
    // Row 0 is only selected and row 2 only ticked; both are submitted, in ascending row order.
    list.setSelected(0, true);
    QCOMPARE(list.rowsToSubmit(), (QList<int> { 0, 2 }));
}

// With a limit of 90 days, a date exactly 90 days back is still Recent and 91 days is Due; an
// empty date is None. The hint names the date while Recent and uses fixed texts otherwise.
void TestFormTemplate::dateColours_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("hint");
    QTest::newRow("today") << 0 << int(SemiAutoList::DateState::Recent) << u"Wurde am 13.12.2026 angemeldet"_s;
    QTest::newRow("90 days") << 90 << int(SemiAutoList::DateState::Recent) << u"Wurde am 14.09.2026 angemeldet"_s;
    QTest::newRow("91 days") << 91 << int(SemiAutoList::DateState::Due)
                             << u"Wurde seit mehr als 90 Tagen nicht mehr angemeldet"_s;
    QTest::newRow("never") << -1 << int(SemiAutoList::DateState::None) << u"noch nicht angemeldet!"_s;
}

void TestFormTemplate::dateColours()
{
    QFETCH(int, age);
    const QDate today(2026, 12, 13);
    // A negative age yields an empty date, the never-registered case. Otherwise the date is
    // written as `dd.MM.yyyy` relative to the fixed day, so the results do not depend on the
    // clock.
    const QString date = age < 0 ? QString() : today.addDays(-age).toString(u"dd.MM.yyyy"_s);
    QFETCH(int, state);
    QCOMPARE(int(SemiAutoList::dateState(date, today, 90)), state);
    QTEST(SemiAutoList::dateHint(date, today, 90), "hint");
}

void TestFormTemplate::fillBrowserSettings()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Program.ini"_s);
    {
        // Scoped so this settings object is gone before a fresh one reads the file back.
        ProgramSettings settings(dir.path() + u'/');
        QCOMPARE(settings.fillBrowserUserAgent(), u"Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)"_s);
        QVERIFY(settings.save(path));
        // While the browser values are at their defaults, `save` writes no `FillBrowser` keys at
        // all.
        QVERIFY(!readLineFile(path).join(u'\n').contains(u"FillBrowser"_s));
        // The agent is trimmed when it is set, and its non-ASCII text must survive the save and
        // load.
        settings.setFillBrowserUserAgent(u" Mozilla/5.0 (X11; Linux x86_64) Größe "_s);
        settings.setFillBrowserStartPage(QUrl(u"http://127.0.0.1:8080/start"_s));
        QVERIFY(settings.save(path));
    }
    ProgramSettings again(dir.path() + u'/');
    QVERIFY(again.load(path));
    QCOMPARE(again.fillBrowserUserAgent(), u"Mozilla/5.0 (X11; Linux x86_64) Größe"_s);
    QCOMPARE(again.fillBrowserStartPage(), QUrl(u"http://127.0.0.1:8080/start"_s));
    // An empty agent means the default again.
    again.setFillBrowserUserAgent(QString());
    QCOMPARE(again.fillBrowserUserAgent(), ProgramSettings::defaultFillBrowserUserAgent());
}

QTEST_GUILESS_MAIN(TestFormTemplate)
#include "tst_formtemplate.moc"

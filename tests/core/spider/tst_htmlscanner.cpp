/*
 * Tests the spider's HTML scanner together with its link-type table and URL helpers. The tests are
 * driven by QtTest: each slot ending in _data fills a table of rows, and the slot of the same name
 * without the suffix fetches each row and compares. Most link checks go through scanLinks. It
 * scans the bytes as if they came from kPage, with defaultSettings, and reduces every candidate to
 * a "type|url" string. markLiterally is a plain character-by-character reference that
 * HtmlScanner::markPatterns is checked against. The random tests use fixed seeds, so a failing
 * round can be repeated.
 */
#include "core/spider/filetypes.h"
#include "core/spider/htmlscanner.h"
#include "core/spider/urlutil.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString kPage = u"http://www.example.de/dir/page.html"_s;

// Only the starting URL is set; every other field keeps its HtmlScanSettings default. The starting
// URL is the directory of kPage, so the scope decisions treat /dir/ as the initial path.
HtmlScanSettings defaultSettings()
{
    HtmlScanSettings s;
    s.startingUrl = u"http://www.example.de/dir/"_s;
    return s;
}

// "type|url" for each candidate, the compact form the tables compare against.
QStringList describe(const QList<HtmlScanLink> &links)
{
    QStringList out;
    for (const HtmlScanLink &l : links)
        out << l.typeLink + u'|' + l.urlFound;
    return out;
}

// A fresh scanner is built on every call, so no state carries over between rows. The default
// argument is evaluated anew each time.
QStringList scanLinks(const QByteArray &html, const HtmlScanSettings &settings = defaultSettings())
{
    return describe(HtmlScanner(settings).scan(kPage, html).links);
}

// The marking walk exactly as described: one match position per pattern, restart on a
// mismatch and count the character when it equals the pattern's first one.
QByteArray markLiterally(const QByteArray &normalized)
{
    // Each entry pairs an upper-case pattern with the byte written over the pattern's last
    // character. The array size is also written as the literal 16 in pos and in the loop below, so
    // all three must change together. Table order decides which marker survives when two patterns
    // complete on the same character: " HREF=" and "BASE HREF=" both end on the same '=', and the
    // later entry overwrites, leaving 7. That is the marker baseHrefChangesCurrentUrl expects on a
    // base tag.
    static const std::pair<QByteArray, char> patterns[] = {
        { " HREF=", 4 },
        { " SRC=", 6 },
        { "<A", 14 },
        { "/A>", 16 },
        { "A/>", 16 },
        { "<FRAME", 14 },
        { "</FRAME", 16 },
        { "OPENWIN( ", 4 },
        { "BASE HREF=", 7 },
        { "<OPTION", 14 },
        { "/OPTION>", 16 },
        { "<APPLET", 14 },
        { "/APPLET>", 16 },
        { " VALUE=", 5 },
        { " LOCATION.REPLACE(", 11 },
        { "LOCATION=", 11 },
    };
    // Matching runs on an upper-case copy so that patterns match in any letter case. The marks go
    // into a copy that keeps the original case everywhere else.
    QByteArray upper = normalized.toUpper();
    QByteArray marked = normalized;
    // pos[p] is how many leading characters of pattern p are matched so far. Every pattern
    // advances independently over the same input character.
    int pos[16] = {};
    for (qsizetype i = 0; i < upper.size(); ++i) {
        for (int p = 0; p < 16; ++p) {
            const QByteArray &pat = patterns[p].first;
            // Example with "<A" on "<<A": the first '<' sets pos to 1. The second '<' mismatches
            // 'A' but equals the first pattern character, so pos restarts at 1. Then 'A' completes
            // the pattern and marks that position.
            if (upper[i] == pat[pos[p]]) {
                // After a full match the counter drops to zero, so the next match of the same
                // pattern must start after this one. Overlapping repeats of one pattern are not
                // marked.
                if (++pos[p] == pat.size()) {
                    marked[i] = patterns[p].second;
                    pos[p] = 0;
                }
            } else {
                // A mismatch falls back only to position 0 or 1. No longer partial prefix is kept,
                // and markPatterns must reproduce exactly this behaviour.
                pos[p] = upper[i] == pat[0] ? 1 : 0;
            }
        }
    }
    return marked;
}

} // namespace

// QtTest runs these private slots in declaration order. A slot named X_data supplies the rows for
// the slot named X.
class TstHtmlScanner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void links_data();
    void links();
    void linkArguments();
    void baseHrefChangesCurrentUrl();
    void decisions_data();
    void decisions();
    void typeFilterDecidesTheEvent();
    void keywordFilters_data();
    void keywordFilters();
    void robotsTxtReportsItself();
    void headTags();
    void headTagValuesKeepEquals();
    void manyLinksAreBounded();
    void headTagLimits_data();
    void headTagLimits();
    void metaRefresh_data();
    void metaRefresh();
    void resultsFileLine_data();
    void resultsFileLine();
    void normalize_data();
    void normalize();
    void markingMatchesTheCharacterWalk();
    void randomPagesScanSafely();
    void hostilePages_data();
    void hostilePages();
    void invalidUtf8FallsBackToCodePage();
    void linkTypes_data();
    void linkTypes();
    void knownExtensions();
    void crackUrl_data();
    void crackUrl();
    void combineUrl_data();
    void combineUrl();
};

// Each row is raw page bytes and the expected candidates in page order, as "type|url". An empty
// list means the scan must find no link at all.
void TstHtmlScanner::links_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QStringList>("expected");

    const QString base = u"http://www.example.de/dir/"_s;
    QTest::newRow("double quotes") << QByteArray("<a href=\"a.html\">x</a>")
                                   << QStringList { u"htm|"_s + base + u"a.html" };
    QTest::newRow("single quotes") << QByteArray("<a href='a.html'>x</a>")
                                   << QStringList { u"htm|"_s + base + u"a.html" };
    QTest::newRow("unquoted href") << QByteArray("<a href=a.html>x</a>")
                                   << QStringList { u"htm|"_s + base + u"a.html" };
    // The unquoted value ends at the space. The quotes in the title and link text must not start
    // another value.
    QTest::newRow("unquoted href before a quoted title")
        << QByteArray("<a href=../x.html title=\"Modell\">Modell \"Kühlschrank\"</a>")
        << QStringList { u"htm|http://www.example.de/x.html"_s };
    // The &amp; is decoded and the raw UTF-8 bytes become ü, while the percent escape stays as
    // written. The unquoted value stops before " class=nav".
    QTest::newRow("unquoted href keeps its query")
        << QByteArray("<a href=/suche?q=M%C3%BCller&amp;ort=M\xc3\xbcnchen class=nav>x</a>")
        << QStringList { u"htm|http://www.example.de/suche?q=M%C3%BCller&ort=München"_s };
    QTest::newRow("unquoted src") << QByteArray("<img src=bild.gif alt=\"Bild\">")
                                  << QStringList { u"gif|"_s + base + u"bild.gif" };
    // The raw UTF-8 bytes of the title are only text after the break. Only the href value before
    // the line break is taken.
    QTest::newRow("unquoted value ends at a line break")
        << QByteArray("<a href=a.html\r\ntitle=\"Stra\xc3\x9f\x65\">x</a>")
        << QStringList { u"htm|"_s + base + u"a.html" };
    // The value followed by '>' spells "/a>", an end pattern, yet the link is still taken whole.
    QTest::newRow("unquoted value ending in /a")
        << QByteArray("<a href=/kategorie/a>x</a>") << QStringList { u"htm|http://www.example.de/kategorie/a"_s };
    // The query contains "location=", which is also a pattern, and it must not add a second
    // candidate.
    QTest::newRow("unquoted value with location=") << QByteArray("<a href=/karte?location=1>x</a>")
                                                   << QStringList { u"htm|http://www.example.de/karte?location=1"_s };
    QTest::newRow("empty unquoted value") << QByteArray("<a href=>Das \"Modell\"</a>") << QStringList {};
    // A script assignment without quotes gives no candidate. The quoted string later in the same
    // script is not taken either.
    QTest::newRow("unquoted script value yields nothing")
        << QByteArray("<script>location=ziel; x=\"b.html\";</script>") << QStringList {};
    // A line break between the tag name and href yields no link, unlike the spaces in the next
    // row.
    QTest::newRow("href on the next line ignored") << QByteArray("<a\nhref=\"a.html\">x</a>") << QStringList {};
    // Spaces on both sides of '=' are removed before matching, as the normalize row "spaces before
    // and after =" shows.
    QTest::newRow("spaces around =") << QByteArray("<a  href = \"a.html\">x</a>")
                                     << QStringList { u"htm|"_s + base + u"a.html" };
    // An empty quoted value must not borrow the quoted title value that follows it.
    QTest::newRow("empty href takes nothing later")
        << QByteArray("<a href=\"\" title=\"Impressum\">Das \"Modell\"</a>") << QStringList {};
    // When the closing quote is missing, the value ends at the tag's '>'.
    QTest::newRow("tag ends inside the quotes")
        << QByteArray("<a href=\"a.html>Weiter \"jetzt\"</a>") << QStringList { u"htm|"_s + base + u"a.html" };
    QTest::newRow("fragment cut") << QByteArray("<a href=\"a.html#teil2\">x</a>")
                                  << QStringList { u"htm|"_s + base + u"a.html" };
    // For mail links the scheme and the query are dropped, and the type becomes "mail" with no
    // host.
    QTest::newRow("mail link with subject") << QByteArray("<a href=\"mailto:info@example.de?subject=Hallo\">m</a>")
                                            << QStringList { u"mail|info@example.de"_s };
    QTest::newRow("call link") << QByteArray("<a href=\"callto:0123456\">c</a>") << QStringList { u"call|0123456"_s };
    // A comma splits the value: two absolute addresses give two links, two relative ones give only
    // the second, and a relative address followed by "true" gives none.
    QTest::newRow("two absolute addresses")
        << QByteArray("<a href=\"http://a.example.de/x.html,http://b.example.de/y.html\">x</a>")
        << QStringList { u"htm|http://a.example.de/x.html"_s, u"htm|http://b.example.de/y.html"_s };
    QTest::newRow("two relative addresses: only the second")
        << QByteArray("<a href=\"x.html,y.html\">x</a>") << QStringList { u"htm|"_s + base + u"y.html" };
    QTest::newRow("relative address and true") << QByteArray("<a href=\"x.html,true\">x</a>") << QStringList {};
    QTest::newRow("pdf typed") << QByteArray("<a href=\"doc/preise.pdf\">p</a>")
                               << QStringList { u"pdf|"_s + base + u"doc/preise.pdf" };
    QTest::newRow("php is a page") << QByteArray("<a href=\"/shop.php\">p</a>")
                                   << QStringList { u"htm|http://www.example.de/shop.php"_s };
    // The type is normalised to jpg, but the URL keeps its own spelling and case.
    QTest::newRow("jpeg reported as jpg")
        << QByteArray("<img src=\"b.JPEG\">") << QStringList { u"jpg|"_s + base + u"b.JPEG" };
    // Both spellings of a host without a dot get no type, and a link without a type is dropped.
    // The linkTypes row "no dot" shows the same rule.
    QTest::newRow("host without a dot has no type")
        << QByteArray("<a href=\"http://intranet/\">i</a><a href=\"http://intranet\">j</a>") << QStringList {};
    // A query makes the link a page even when the path ends in .pdf.
    QTest::newRow("query is a page") << QByteArray("<a href=\"a.pdf?x=1&amp;y=2\">q</a>")
                                     << QStringList { u"htm|"_s + base + u"a.pdf?x=1&y=2" };
    QTest::newRow("words that are never links")
        << QByteArray("<img src=\"middle\"><a href=\" Top \">t</a>") << QStringList {};
    QTest::newRow("top.window dropped") << QByteArray("<a href=\"top.window.x\">t</a>") << QStringList {};
    // Both anchors are expected to resolve to kPage itself: "#" loses its fragment, and the script
    // call yields the same address.
    QTest::newRow("script call keeps its argument")
        << QByteArray("<a href=\"#\" onclick=\"x\">a</a><a href=\"javascript:openwin('p.html')\">b</a>")
        << QStringList { u"htm|"_s + kPage, u"htm|"_s + kPage };
    // Matches the "OPENWIN( " pattern, with its space inside the parenthesis. The first quoted
    // argument becomes the link.
    QTest::newRow("openwin") << QByteArray("<span onclick=\"openwin( 'pop.html','n')\">")
                             << QStringList { u"htm|"_s + base + u"pop.html" };
    // A value containing square brackets or a plus sign is dropped whole.
    QTest::newRow("brackets and plus dropped")
        << QByteArray("<a href=\"a[1].html\">x</a><a href=\"a+b.html\">y</a>") << QStringList {};
    // A value attribute only counts as a link when it holds a path. Plain words, and values with a
    // space or a semicolon, are ignored.
    QTest::newRow("value with a path") << QByteArray("<option value=\"/kat/a.html\">")
                                       << QStringList { u"htm|http://www.example.de/kat/a.html"_s };
    QTest::newRow("value without a path or with a space")
        << QByteArray("<input value=\"abc\"><input value=\"a b/c\"><input value=\"a;/b\">") << QStringList {};
    QTest::newRow("location") << QByteArray("<script>location=\"neu.html\";</script>")
                              << QStringList { u"htm|"_s + base + u"neu.html" };
    QTest::newRow("location.replace") << QByteArray("<script> location.replace(\"neu.html\")</script>")
                                      << QStringList { u"htm|"_s + base + u"neu.html" };
    // The value is cut at a '<', so only "a.html" remains.
    QTest::newRow("cut at <") << QByteArray("<a href=\"a.html<b\">x</a>")
                              << QStringList { u"htm|"_s + base + u"a.html" };
    QTest::newRow("upper-case scheme kept") << QByteArray("<a HREF=\"HTTP://www.example.de/X.HTML\">x</a>")
                                            << QStringList { u"htm|HTTP://www.example.de/X.HTML"_s };
    QTest::newRow("umlaut in UTF-8") << QByteArray("<a href=\"m\xc3\xbcnchen.html\">x</a>")
                                     << QStringList { u"htm|"_s + base + u"münchen.html" };
    QTest::newRow("no markers at all") << QByteArray("just text") << QStringList {};
    // Every character reference in an attribute value is read as a browser reads it.
    for (const char *amp : { "&amp;", "&#38;", "&#038;", "&#x26;", "&#X26;" }) {
        QTest::newRow(qPrintable(u"reference "_s + QString::fromLatin1(amp)))
            << QByteArray("<a href=\"/blog/?p=12") + amp + "replytocom=3\">x</a>"
            << QStringList { u"htm|http://www.example.de/blog/?p=12&replytocom=3"_s };
    }
    QTest::newRow("named references") << QByteArray("<a href=\"/m&uuml;nchen.html?s=&quot;x&quot;\">x</a>")
                                      << QStringList { u"htm|http://www.example.de/münchen.html?s=\"x\""_s };
    // "&copy" followed by '=' and "&ampel" stay literal, so query parameters that merely start
    // like an entity name are kept.
    QTest::newRow("old name before = stays") << QByteArray("<a href=\"/s.php?a=1&copy=2&ampel=3\">x</a>")
                                             << QStringList { u"htm|http://www.example.de/s.php?a=1&copy=2&ampel=3"_s };
}

void TstHtmlScanner::links()
{
    QFETCH(QByteArray, html);
    QFETCH(QStringList, expected);
    QCOMPARE(scanLinks(html), expected);
}

// Checks the fields of a candidate, not just its type and address. An explicit port is kept, an
// image gets the default 80, and a mail link gets port 0 and no host. urlPath ends with the
// directory slash, and extraInfos keeps the leading '?'.
void TstHtmlScanner::linkArguments()
{
    const auto links = HtmlScanner(defaultSettings())
                           .scan(kPage,
                               "<a href=\"http://www.example.de:8080/kat/sub/a.html?x=1\">a</a>"
                               "<img src=\"bild.gif\"><a href=\"mailto:a@b.de\">m</a>")
                           .links;
    QCOMPARE(links.size(), 3);
    const HtmlScanLink &a = links.at(0);
    QCOMPARE(a.hostName, u"www.example.de"_s);
    QCOMPARE(a.port, 8080);
    QCOMPARE(a.urlPath, u"/kat/sub/"_s);
    QCOMPARE(a.urlPathWithFile, u"/kat/sub/a.html"_s);
    QCOMPARE(a.fileName, u"a.html"_s);
    QCOMPARE(a.extraInfos, u"?x=1"_s);
    QCOMPARE(a.hrefOrSrc, u'H');
    QCOMPARE(a.marker, quint8(4));
    QCOMPARE(a.fromUrl, kPage);
    QCOMPARE(a.countArea, 0);
    QVERIFY(a.webLink);
    QVERIFY(a.isPage);

    const HtmlScanLink &img = links.at(1);
    QCOMPARE(img.typeLink, u"gif"_s);
    QCOMPARE(img.hrefOrSrc, u'S');
    QCOMPARE(img.port, 80);
    QVERIFY(img.webLink);
    QVERIFY(!img.isPage);

    const HtmlScanLink &mail = links.at(2);
    QVERIFY(!mail.webLink);
    QVERIFY(mail.hostName.isEmpty());
    QCOMPARE(mail.port, 0);
    QVERIFY(!mail.isPage);
}

// A base tag is itself reported as a candidate, with marker 7 and no H or S. Links before it keep
// kPage as their source; links after it resolve against the base address and carry it as fromUrl.
void TstHtmlScanner::baseHrefChangesCurrentUrl()
{
    const auto links = HtmlScanner(defaultSettings())
                           .scan(kPage,
                               "<a href=\"vorher.html\">v</a><base href=\"http://cdn.example.de/basis/\">"
                               "<a href=\"nachher.html\">n</a>")
                           .links;
    QCOMPARE(describe(links),
        (QStringList { u"htm|http://www.example.de/dir/vorher.html"_s,
            u"htm|http://cdn.example.de/basis/"_s,
            u"htm|http://cdn.example.de/basis/nachher.html"_s }));
    QCOMPARE(links.at(0).fromUrl, kPage);
    QCOMPARE(links.at(1).marker, quint8(7));
    QCOMPARE(links.at(1).hrefOrSrc, u' ');
    QCOMPARE(links.at(2).fromUrl, u"http://cdn.example.de/basis/"_s);
}

// follow comes from the scan scope and report from the report scope. The enums travel as int
// because the table columns are declared as int.
void TstHtmlScanner::decisions_data()
{
    QTest::addColumn<int>("linkScan");
    QTest::addColumn<int>("linkReport");
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("follow");
    QTest::addColumn<bool>("report");

    const QString inPath = u"http://www.example.de/dir/b.html"_s;
    const QString otherPath = u"http://www.example.de/anders/c.html"_s;
    const QString otherSite = u"http://www.fremd.de/dir/d.html"_s;
    QTest::newRow("all/all other site") << int(scanAllLinks) << int(reportAllLinks) << otherSite << true << true;
    QTest::newRow("site/all other site") << int(scanInitialSite) << int(reportAllLinks) << otherSite << false << true;
    QTest::newRow("site/all same site") << int(scanInitialSite) << int(reportAllLinks) << otherPath << true << true;
    QTest::newRow("path/site other path")
        << int(scanInitialPath) << int(reportCurrentSiteLinks) << otherPath << false << true;
    QTest::newRow("path/site in path") << int(scanInitialPath) << int(reportCurrentSiteLinks) << inPath << true << true;
    QTest::newRow("all/site other site") << int(scanAllLinks) << int(reportCurrentSiteLinks) << otherSite << true
                                         << false;
    QTest::newRow("all/path other path") << int(scanAllLinks) << int(reportCurrentPathLinks) << otherPath << true
                                         << false;
    QTest::newRow("all/path in path") << int(scanAllLinks) << int(reportCurrentPathLinks) << inPath << true << true;
    // The host comparison ignores letter case.
    QTest::newRow("host without letter case")
        << int(scanInitialSite) << int(reportCurrentSiteLinks) << u"http://WWW.Example.de/dir/b.html"_s << true << true;
    // A different port makes a different site, while an explicit :80 equals the default port.
    QTest::newRow("another port") << int(scanInitialSite) << int(reportCurrentSiteLinks)
                                  << u"http://www.example.de:8080/dir/b.html"_s << false << false;
    QTest::newRow("default port written") << int(scanInitialSite) << int(reportCurrentSiteLinks)
                                          << u"http://www.example.de:80/dir/b.html"_s << true << true;
    // The scheme counts too: https on an http starting site is outside the site.
    QTest::newRow("https on an http site") << int(scanInitialSite) << int(reportCurrentSiteLinks)
                                           << u"https://www.example.de/dir/b.html"_s << false << false;
}

// Only one anchor is scanned. With the default settings, the event flag is expected to equal
// report.
void TstHtmlScanner::decisions()
{
    QFETCH(int, linkScan);
    QFETCH(int, linkReport);
    QFETCH(QString, link);
    QFETCH(bool, follow);
    QFETCH(bool, report);
    HtmlScanSettings s = defaultSettings();
    s.linkScan = TLinkScan(linkScan);
    s.linkReport = TLinkReport(linkReport);
    const auto links = HtmlScanner(s).scan(kPage, "<a href=\"" + link.toUtf8() + "\">x</a>").links;
    QCOMPARE(links.size(), 1);
    QCOMPARE(links.at(0).follow, follow);
    QCOMPARE(links.at(0).report, report);
    QCOMPARE(links.at(0).fireLinkFound, report);
}

// With the type filter on, only links whose type is in the list fire the event, but report is
// unchanged, so the results file still gets them. An enabled filter with an empty list fires for
// nothing.
void TstHtmlScanner::typeFilterDecidesTheEvent()
{
    HtmlScanSettings s = defaultSettings();
    s.typeFilterEnabled = true;
    s.typeFilter = { u"pdf"_s };
    const auto links = HtmlScanner(s).scan(kPage, "<a href=\"a.pdf\">x</a><a href=\"b.html\">y</a>").links;
    QCOMPARE(links.size(), 2);
    QVERIFY(links.at(0).fireLinkFound);
    QVERIFY(!links.at(1).fireLinkFound);
    QVERIFY(links.at(1).report); // still written to the results file

    s.typeFilter.clear();
    const auto none = HtmlScanner(s).scan(kPage, "<a href=\"a.pdf\">x</a>").links;
    QVERIFY(!none.at(0).fireLinkFound);
}

// The filter row sets no keyword list, so it relies on the default list dropping "Stats". The
// limiter keeps only links containing one of its words, and an empty limiter keeps everything.
void TstHtmlScanner::keywordFilters_data()
{
    QTest::addColumn<bool>("filterOn");
    QTest::addColumn<bool>("limiterOn");
    QTest::addColumn<QStringList>("limiter");
    QTest::addColumn<QStringList>("expected");

    const QString stats = u"htm|http://www.example.de/dir/Stats.html"_s;
    const QString shop = u"htm|http://www.example.de/dir/shop.html"_s;
    QTest::newRow("off") << false << false << QStringList {} << QStringList { stats, shop };
    QTest::newRow("filter drops stat, case ignored") << true << false << QStringList {} << QStringList { shop };
    QTest::newRow("limiter keeps shop") << false << true << QStringList { u"shop"_s } << QStringList { shop };
    QTest::newRow("empty limiter keeps all") << false << true << QStringList {} << QStringList { stats, shop };
}

void TstHtmlScanner::keywordFilters()
{
    QFETCH(bool, filterOn);
    QFETCH(bool, limiterOn);
    QFETCH(QStringList, limiter);
    QFETCH(QStringList, expected);
    HtmlScanSettings s = defaultSettings();
    s.keywordsFilterEnabled = filterOn;
    s.keywordsLimiterEnabled = limiterOn;
    s.keywordsLimiter = limiter;
    QCOMPARE(scanLinks("<a href=\"Stats.html\">s</a><a href=\"shop.html\">x</a>", s), expected);
}

// Scanning a robots.txt address, here in upper case, reports that file first with type txt and
// marker 32, ahead of the links in its content.
void TstHtmlScanner::robotsTxtReportsItself()
{
    const auto links
        = HtmlScanner(defaultSettings()).scan(u"http://www.example.de/ROBOTS.TXT"_s, "<a href=\"/x.html\">x</a>").links;
    QCOMPARE(describe(links),
        (QStringList { u"txt|http://www.example.de/ROBOTS.TXT"_s, u"htm|http://www.example.de/x.html"_s }));
    QCOMPARE(links.at(0).marker, quint8(32));
}

// Exactly four head tags are expected: the title, the two metas and the link. The script tag and
// the meta inside the body give none. Tag and attribute names come back in upper case, the line
// break inside the title becomes a space, and quoted values keep their case and decoded UTF-8.
void TstHtmlScanner::headTags()
{
    const QByteArray html = "<html><HEAD>\r\n<Title>Willkommen\nbei uns</title>\n"
                            "<meta name=\"description\" content=\"Alles \xc3\xbc"
                            "ber uns\">\n<meta charset=utf-8 />\n"
                            "<link rel=\"stylesheet\" href=\"s.css\"/><script src=\"x.js\"></script>"
                            "</head><body><meta name=\"x\" content=\"im body\"></body>";
    const auto tags = HtmlScanner(defaultSettings()).scan(kPage, html).headTags;
    QCOMPARE(tags.size(), 4);
    QCOMPARE(tags.at(0).tagType, u"TITLE"_s);
    QCOMPARE(tags.at(0).attrib1, u"TITLE"_s);
    QCOMPARE(tags.at(0).value1, u"Willkommen bei uns"_s);
    QCOMPARE(tags.at(1).tagType, u"META"_s);
    QCOMPARE(tags.at(1).attrib1, u"NAME"_s);
    QCOMPARE(tags.at(1).value1, u"description"_s);
    QCOMPARE(tags.at(1).attrib2, u"CONTENT"_s);
    QCOMPARE(tags.at(1).value2, u"Alles über uns"_s);
    QCOMPARE(tags.at(2).attrib1, u"CHARSET"_s);
    QCOMPARE(tags.at(2).value1, u"UTF-8"_s); // unquoted values come in upper case
    QCOMPARE(tags.at(3).tagType, u"LINK"_s);
    QCOMPARE(tags.at(3).value1, u"stylesheet"_s);
    QCOMPARE(tags.at(3).attrib2, u"HREF"_s);
    QCOMPARE(tags.at(3).value2, u"s.css"_s);
    for (const HtmlMetaTag &t : tags)
        QVERIFY(t.refreshTarget.isEmpty());
}

// An '=' inside a value does not split it. The unquoted href, query included, comes back in upper
// case.
void TstHtmlScanner::headTagValuesKeepEquals()
{
    const QByteArray html = "<head><meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                            "<link rel=alternate href=/de?lang=de></head>";
    const auto tags = HtmlScanner(defaultSettings()).scan(kPage, html).headTags;
    QCOMPARE(tags.size(), 2);
    QCOMPARE(tags.at(0).attrib2, u"CONTENT"_s);
    QCOMPARE(tags.at(0).value2, u"width=device-width, initial-scale=1"_s);
    QCOMPARE(tags.at(1).attrib2, u"HREF"_s);
    QCOMPARE(tags.at(1).value2, u"/DE?LANG=DE"_s); // unquoted values come in upper case
}

// Each anchor is about 30 bytes, hence the reserve of 32 per link. The page exceeds
// MaxLinksPerPage by 20000, and the first and last kept links prove the cut keeps the first ones
// in page order.
void TstHtmlScanner::manyLinksAreBounded()
{
    // A page far beyond any real one: the candidates stop at the bound, in page order.
    QByteArray page;
    const int count = int(HtmlScanner::MaxLinksPerPage) + 20000;
    page.reserve(count * 32);
    for (int i = 0; i < count; ++i)
        page += "<a href=\"/p" + QByteArray::number(i) + ".html\">x</a>\n";
    const auto links = HtmlScanner(defaultSettings()).scan(kPage, page).links;
    QCOMPARE(links.size(), HtmlScanner::MaxLinksPerPage);
    QCOMPARE(links.constFirst().urlFound, u"http://www.example.de/p0.html"_s);
    QCOMPARE(links.constLast().urlFound,
        u"http://www.example.de/p"_s + QString::number(HtmlScanner::MaxLinksPerPage - 1) + u".html"_s);
}

// events -1 marks a row without a closing head tag, where no head tag may be reported. Five
// attributes are accepted and six are not. The short tag and the tag without a space after its
// fourth character give nothing.
void TstHtmlScanner::headTagLimits_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<int>("events");
    QTest::newRow("five attributes") << QByteArray("<meta a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\">") << 1;
    QTest::newRow("six attributes") << QByteArray("<meta a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\">") << 0;
    QTest::newRow("short tag") << QByteArray("<br a>") << 0;
    QTest::newRow("no space after four characters") << QByteArray("<style type=\"x\">") << 0;
    QTest::newRow("no head end") << QByteArray("<meta name=\"a\" content=\"b\">") << -1;
}

void TstHtmlScanner::headTagLimits()
{
    QFETCH(QByteArray, tag);
    QFETCH(int, events);
    // A negative events value leaves out "</head>", and qMax turns the expectation into zero tags.
    const QByteArray html = events < 0 ? QByteArray("<head>" + tag) : QByteArray("<head>" + tag + "</head>");
    QCOMPARE(HtmlScanner(defaultSettings()).scan(kPage, html).headTags.size(), qMax(0, events));
}

// The target is resolved against kPage, and a query keeps its '=' and decoded UTF-8. The tag is
// reported even when the target is empty: lower-case "url=", redirects turned off, or content
// written before http-equiv.
void TstHtmlScanner::metaRefresh_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<bool>("allowRedirect");
    QTest::addColumn<QString>("target");
    QTest::newRow("relative") << QByteArray("<meta http-equiv=\"refresh\" content=\"0; URL=neu/ziel.html\">") << true
                              << u"http://www.example.de/dir/neu/ziel.html"_s;
    QTest::newRow("absolute") << QByteArray("<META HTTP-EQUIV=Refresh CONTENT=\"5;URL=http://x.example.de/\">") << true
                              << u"http://x.example.de/"_s;
    QTest::newRow("lower-case url is no refresh")
        << QByteArray("<meta http-equiv=\"refresh\" content=\"0; url=a.html\">") << true << QString();
    QTest::newRow("redirects off") << QByteArray("<meta http-equiv=\"refresh\" content=\"0; URL=a.html\">") << false
                                   << QString();
    QTest::newRow("query keeps its =") << QByteArray(
        "<meta http-equiv=\"refresh\" content=\"0; URL=/a?via=x&ort=K\xc3\xb6ln\">")
                                       << true << u"http://www.example.de/a?via=x&ort=Köln"_s;
    QTest::newRow("spaces around =") << QByteArray("<meta http-equiv=\"refresh\" content=\"0; URL = ziel.html\">")
                                     << true << u"http://www.example.de/dir/ziel.html"_s;
    QTest::newRow("content first") << QByteArray("<meta content=\"0; URL=a.html\" http-equiv=\"refresh\">") << true
                                   << QString();
}

void TstHtmlScanner::metaRefresh()
{
    QFETCH(QByteArray, tag);
    QFETCH(bool, allowRedirect);
    QFETCH(QString, target);
    HtmlScanSettings s = defaultSettings();
    s.allowRedirect = allowRedirect;
    // Every row must still produce exactly one head tag; only refreshTarget varies.
    const auto tags = HtmlScanner(s).scan(kPage, "<head>" + tag + "</head>").headTags;
    QCOMPARE(tags.size(), 1);
    QCOMPARE(tags.at(0).refreshTarget, target);
}

// The rows show three outcomes: "x" gives the quoted "type";"url" line, any other text is returned
// as it stands, and an empty value gives an empty line.
void TstHtmlScanner::resultsFileLine_data()
{
    QTest::addColumn<QString>("writeToFile");
    QTest::addColumn<QString>("line");
    QTest::newRow("preset") << u"x"_s << u"\"pdf\";\"http://a.de/b.pdf\""_s;
    QTest::newRow("handler text") << u"eigene Zeile"_s << u"eigene Zeile"_s;
    QTest::newRow("emptied") << QString() << QString();
}

void TstHtmlScanner::resultsFileLine()
{
    QFETCH(QString, writeToFile);
    QFETCH(QString, line);
    HtmlScanLink link;
    link.typeLink = u"pdf"_s;
    link.urlFound = u"http://a.de/b.pdf"_s;
    QCOMPARE(HtmlScanner::resultsFileLine(link, writeToFile), line);
}

// Without the flags, control characters vanish and runs of spaces shrink to one. With lineFeeds,
// CR LF becomes one space; with quotes, each quote becomes a space. Spaces made from quotes are
// not merged, as the two spaces in " a  b " show.
void TstHtmlScanner::normalize_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("quotes");
    QTest::addColumn<bool>("lineFeeds");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("controls vanish") << QByteArray("a\r\n\tb") << false << false << QByteArray("ab");
    QTest::newRow("line feed to space") << QByteArray("a\r\nb") << false << true << QByteArray("a b");
    QTest::newRow("spaces before and after =") << QByteArray("a  =  \"b\"") << false << false << QByteArray("a=\"b\"");
    QTest::newRow("double spaces") << QByteArray("a   b") << false << false << QByteArray("a b");
    QTest::newRow("quotes to spaces") << QByteArray("'a'\"b\"") << true << false << QByteArray(" a  b ");
}

void TstHtmlScanner::normalize()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, quotes);
    QFETCH(bool, lineFeeds);
    QFETCH(QByteArray, output);
    QCOMPARE(HtmlScanner::normalize(input, quotes, lineFeeds), output);
}

// The alphabet holds only characters from the patterns plus punctuation, so partial matches and
// near-misses are frequent. Mixing letter case in the pieces exercises the case-insensitive
// matching.
void TstHtmlScanner::markingMatchesTheCharacterWalk()
{
    // The scanner finds pattern matches with a substring search; it must mark exactly what
    // the character walk marks, including patterns that end on the same character.
    const QByteArray alphabet = "<>/= \"'aAhHrReEfFsScCoOpPtTlLbBnNwWiIvVuU.(";
    QRandomGenerator rng(4711);
    const QByteArray pieces[] = { " href=",
        " SRC=",
        "<a",
        "/a>",
        "a/>",
        "<frame",
        "</frame",
        "openwin( ",
        "base href=",
        "<option",
        "/option>",
        "<applet",
        "/applet>",
        " value=",
        " location.replace(",
        "location=",
        "\"x.html\"",
        "'y.pdf'" };
    for (int round = 0; round < 2000; ++round) {
        QByteArray text;
        // Each text has 1 to 12 parts. A part is a pattern piece with even odds, followed by 0 to
        // 3 random alphabet characters.
        const int parts = 1 + rng.bounded(12);
        for (int p = 0; p < parts; ++p) {
            if (rng.bounded(2))
                text += pieces[rng.bounded(int(std::size(pieces)))];
            for (int k = rng.bounded(4); k > 0; --k)
                text += alphabet.at(rng.bounded(int(alphabet.size())));
        }
        const QByteArray normalized = HtmlScanner::normalize(text, false, false);
        QByteArray marked = normalized;
        const bool any = HtmlScanner::markPatterns(&marked);
        const QByteArray reference = markLiterally(normalized);
        QCOMPARE(marked, reference);
        // This comparison only works because a marker byte never equals the character it replaces.
        // The alphabet and the pieces contain none of the marker values.
        QCOMPARE(any, reference != normalized);
    }
}

// Beyond not failing, only invariants are checked: every candidate has an address and a type, and
// every web link has a host.
void TstHtmlScanner::randomPagesScanSafely()
{
    // Fragments of markup in random order: every state of the scanner meets every input.
    const QByteArray pieces[] = { "<a href=\"",
        "\"",
        "'",
        ">",
        "<",
        "<head>",
        "</head>",
        "<title>",
        "</title>",
        "<meta ",
        "http-equiv=\"refresh\" content=\"0; URL=",
        " src=",
        "base href=",
        "mailto:",
        "callto:",
        "?",
        "#",
        "&amp;",
        "(",
        ")",
        ",",
        ",true",
        "http://",
        "../",
        "/",
        ".",
        "x.pdf",
        "\n",
        "\r",
        "\0",
        "\x0e",
        "\x10",
        "\x04",
        "\xc3",
        "\xbc",
        " value=",
        "location=",
        " location.replace(",
        "openwin( ",
        "</a>",
        "<option",
        "=",
        " " };
    QRandomGenerator rng(1234);
    HtmlScanSettings settings = defaultSettings();
    for (int round = 0; round < 3000; ++round) {
        // Over successive rounds all nine scope combinations occur with both redirect settings.
        // Every fifth round (round % 5 == 0) scans the robots.txt address instead of kPage.
        settings.allowRedirect = round % 2;
        settings.linkScan = TLinkScan(round % 3);
        settings.linkReport = TLinkReport((round / 3) % 3);
        HtmlScanner scanner(settings);
        QByteArray page;
        for (int p = rng.bounded(40); p > 0; --p)
            page += pieces[rng.bounded(int(std::size(pieces)))];
        const HtmlPageScan result = scanner.scan(round % 5 ? kPage : u"http://www.example.de/robots.txt"_s, page);
        for (const HtmlScanLink &l : result.links) {
            QVERIFY(!l.urlFound.isEmpty());
            QVERIFY(!l.typeLink.isEmpty());
            QVERIFY(!l.webLink || !l.hostName.isEmpty());
        }
    }
}

// These rows mainly require that the scan finishes. minLinks is a lower bound, and 0 means any
// result is acceptable.
void TstHtmlScanner::hostilePages_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("minLinks");

    // 8 MB of letters with a space every seventh byte, and no quote or '>' to end anything.
    QByteArray noClose(8 * 1024 * 1024, 'a');
    for (qsizetype i = 0; i < noClose.size(); i += 7)
        noClose[i] = ' ';
    QTest::newRow("8 MB without > or quotes") << noClose << 0;

    QByteArray openQuote = "<a href=\"" + QByteArray(4 * 1024 * 1024, 'b');
    QTest::newRow("href quote never closed") << openQuote << 0;

    QByteArray manyLinks;
    for (int i = 0; i < 20000; ++i)
        manyLinks += "<a href=\"/p" + QByteArray::number(i) + ".html\">x</a>\n";
    // All 20000 links must survive, so MaxLinksPerPage must be at least 20000 for this row to
    // pass.
    QTest::newRow("20000 links") << manyLinks << 20000;

    QByteArray longLink = "<a href=\"/" + QByteArray(200000, 'x') + ".html\">x</a>";
    QTest::newRow("link of 200000 characters") << longLink << 1;

    QByteArray commas = "<a href=\"" + QByteArray(1000000, ',') + "\">x</a>";
    QTest::newRow("a million commas") << commas << 0;

    // 300000 slashes before "../" still resolve to one link.
    QTest::newRow("dot segments") << QByteArray("<a href=\"") + QByteArray(300000, '/') + "../" + "x.html\">x</a>" << 1;

    // Filled from a fixed seed, so the same bytes are produced on every run.
    QByteArray binary(2 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator rng(99);
    for (char &c : binary)
        c = char(rng.bounded(256));
    QTest::newRow("binary") << binary << 0;

    QByteArray areas;
    for (int i = 0; i < 100000; ++i)
        areas += "<a<option<applet<frame";
    QTest::newRow("open areas without end") << areas << 0;
}

void TstHtmlScanner::hostilePages()
{
    QFETCH(QByteArray, body);
    QFETCH(int, minLinks);
    const HtmlPageScan result = HtmlScanner(defaultSettings()).scan(kPage, body);
    QVERIFY(result.links.size() >= minLinks);
}

// Bytes that are not valid UTF-8 are decoded with a single-byte code page instead. The same
// fallback applies to both link addresses and title text.
void TstHtmlScanner::invalidUtf8FallsBackToCodePage()
{
    const auto links = HtmlScanner(defaultSettings()).scan(kPage, "<a href=\"gr\xfc\xdf.html\">x</a>").links;
    QCOMPARE(describe(links), QStringList { u"htm|http://www.example.de/dir/grüß.html"_s });
    const auto tags = HtmlScanner(defaultSettings()).scan(kPage, "<head><title>\xff\xfe\x80</title></head>").headTags;
    QCOMPARE(tags.at(0).value1, u"ÿþ€"_s);
}

// An empty type means the link is unusable. Other schemes, hosts without a dot, and paths ending
// in a dot give none. Page-like addresses, fragments and '&' all give htm.
void TstHtmlScanner::linkTypes_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("type");
    QTest::newRow("html") << u"http://a.de/x.html"_s << u"htm"_s;
    QTest::newRow("folder") << u"http://a.de/x/"_s << u"htm"_s;
    QTest::newRow("no path") << u"http://a.de"_s << u"htm"_s;
    QTest::newRow("no extension") << u"http://a.de/impressum"_s << u"htm"_s;
    QTest::newRow("zip upper case") << u"http://a.de/x.ZIP"_s << u"zip"_s;
    QTest::newRow("mpeg") << u"http://a.de/v.mpeg"_s << u"mpg"_s;
    QTest::newRow("three dollars") << u"http://a.de/x.$$$"_s << u"$$$"_s;
    QTest::newRow("fragment") << u"http://a.de/x.pdf#s"_s << u"htm"_s;
    QTest::newRow("ampersand") << u"http://a.de/x.pdf&a"_s << u"htm"_s;
    QTest::newRow("ftp") << u"ftp://a.de/x.tar"_s << u"tar"_s;
    QTest::newRow("mms") << u"mms://a.de/x.wmv"_s << u"wmv"_s;
    QTest::newRow("https") << u"https://a.de/x.gif"_s << u"gif"_s;
    QTest::newRow("other scheme") << u"news://a.de/x.txt"_s << QString();
    QTest::newRow("no dot") << u"http://intranet/x"_s << QString();
    QTest::newRow("dot last") << u"http://a.de/x."_s << QString();
}

void TstHtmlScanner::linkTypes()
{
    QFETCH(QString, link);
    QFETCH(QString, type);
    QCOMPARE(detectLinkType(link), type);
}

// The table is expected to hold exactly 553 entries, so adding or removing one changes this count.
// The lookup is case-sensitive and excludes page extensions such as html and php.
void TstHtmlScanner::knownExtensions()
{
    QCOMPARE(knownFileExtensionCount(), 553);
    for (const char *ext : { "$$$", "@@@", "123", "bk$", "zoo", "pdf", "theme", "fits" })
        QVERIFY2(isKnownFileExtension(QString::fromLatin1(ext)), ext);
    for (const char *ext : { "html", "php", "asp", "jsp", "cfm", "shtml", "PDF", "" })
        QVERIFY2(!isKnownFileExtension(QString::fromLatin1(ext)), ext);
}

// Invalid rows fill the remaining columns with placeholders; crackUrl never fetches those columns.
void TstHtmlScanner::crackUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("directory");

    QTest::newRow("file") << u"http://a.de/x/y.html?q=1#f"_s << true << u"a.de"_s << 80 << u"/x/y.html"_s << u"?q=1#f"_s
                          << u"y.html"_s << u"/x/"_s;
    // A last segment without a dot counts as both the file name and a directory level: "/x/y"
    // gives directory "/x/y/". A single segment like "/shop" gets directory "/".
    QTest::newRow("last segment without dot")
        << u"https://a.de/x/y"_s << true << u"a.de"_s << 443 << u"/x/y"_s << QString() << u"y"_s << u"/x/y/"_s;
    QTest::newRow("folder") << u"http://a.de/x/"_s << true << u"a.de"_s << 80 << u"/x/"_s << QString() << QString()
                            << u"/x/"_s;
    QTest::newRow("no path") << u"http://a.de"_s << true << u"a.de"_s << 80 << QString() << QString() << QString()
                             << u"/"_s;
    QTest::newRow("single segment") << u"http://a.de/shop"_s << true << u"a.de"_s << 80 << u"/shop"_s << QString()
                                    << u"shop"_s << u"/"_s;
    // User info is dropped from the host, and an IPv6 host keeps its brackets.
    QTest::newRow("port and user") << u"http://u:p@127.0.0.1:8080/a.htm"_s << true << u"127.0.0.1"_s << 8080
                                   << u"/a.htm"_s << QString() << u"a.htm"_s << u"/"_s;
    QTest::newRow("ipv6") << u"http://[::1]:81/"_s << true << u"[::1]"_s << 81 << u"/"_s << QString() << QString()
                          << u"/"_s;
    QTest::newRow("no scheme") << u"www.a.de/x"_s << false << QString() << 0 << QString() << QString() << QString()
                               << QString();
    QTest::newRow("bad port") << u"http://a.de:99999/"_s << false << QString() << 0 << QString() << QString()
                              << QString() << QString();
    QTest::newRow("no host") << u"http:///x"_s << false << QString() << 0 << QString() << QString() << QString()
                             << QString();
}

// The input URL is expected back in c.url even when it is invalid. The remaining columns are
// compared only for valid rows.
void TstHtmlScanner::crackUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, valid);
    const TCrackUrl c = ::crackUrl(url);
    QCOMPARE(c.url, url);
    QCOMPARE(c.valid, valid);
    if (!valid)
        return;
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, path);
    QFETCH(QString, extra);
    QFETCH(QString, file);
    QFETCH(QString, directory);
    QCOMPARE(c.hostName, host);
    QCOMPARE(c.port, port);
    QCOMPARE(c.urlPath, path);
    QCOMPARE(c.extraInfo, extra);
    QCOMPARE(c.fileName, file);
    QCOMPARE(c.directoryPath, directory);
}

void TstHtmlScanner::combineUrl_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("expected");
    // The normal and abnormal examples of RFC 3986, section 5.4, against its base address.
    const char *const cases[][2] = {
        { "g:h", "g:h" },
        { "g", "http://a/b/c/g" },
        { "./g", "http://a/b/c/g" },
        { "g/", "http://a/b/c/g/" },
        { "/g", "http://a/g" },
        { "//g", "http://g" },
        { "?y", "http://a/b/c/d;p?y" },
        { "g?y", "http://a/b/c/g?y" },
        { "#s", "http://a/b/c/d;p?q#s" },
        { "g#s", "http://a/b/c/g#s" },
        { "g?y#s", "http://a/b/c/g?y#s" },
        { ";x", "http://a/b/c/;x" },
        { "g;x", "http://a/b/c/g;x" },
        { "", "http://a/b/c/d;p?q" },
        { ".", "http://a/b/c/" },
        { "./", "http://a/b/c/" },
        { "..", "http://a/b/" },
        { "../", "http://a/b/" },
        { "../g", "http://a/b/g" },
        { "../..", "http://a/" },
        { "../../", "http://a/" },
        { "../../g", "http://a/g" },
        { "../../../g", "http://a/g" },
        { "../../../../g", "http://a/g" },
        { "/./g", "http://a/g" },
        { "/../g", "http://a/g" },
        { "g.", "http://a/b/c/g." },
        { ".g", "http://a/b/c/.g" },
        { "g..", "http://a/b/c/g.." },
        { "..g", "http://a/b/c/..g" },
        { "./../g", "http://a/b/g" },
        { "./g/.", "http://a/b/c/g/" },
        { "g/./h", "http://a/b/c/g/h" },
        { "g/../h", "http://a/b/c/h" },
        { "g;x=1/./y", "http://a/b/c/g;x=1/y" },
        { "g;x=1/../y", "http://a/b/c/y" },
        { "g?y/./x", "http://a/b/c/g?y/./x" },
        { "g#s/../x", "http://a/b/c/g#s/../x" },
        { "http:g", "http:g" },
        { "a b.html", "http://a/b/c/a b.html" },
    };
    for (const auto &c : cases)
        QTest::newRow(c[0]) << QString::fromUtf8(c[0]) << QString::fromUtf8(c[1]);
}

void TstHtmlScanner::combineUrl()
{
    QFETCH(QString, reference);
    QFETCH(QString, expected);
    QCOMPARE(::combineUrl(u"http://a/b/c/d;p?q"_s, reference), expected);
}

// Defines main with a non-GUI application object. The moc include that follows supplies the
// meta-object code for the Q_OBJECT class declared in this source file.
QTEST_GUILESS_MAIN(TstHtmlScanner)
#include "tst_htmlscanner.moc"

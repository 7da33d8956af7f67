/*
 * Tests the text helpers and extraction rules of Lookup and the request building of LookupService.
 * helpers and extractors are table-driven: each row names a helper or rule by a short key, which
 * the test method maps to a Lookup function, and gives the input with whether and what value must
 * come out. sites checks how an address is cut into site texts and comparison hosts. The last
 * three cases cover URL encoding of the site into a service template, the cases that yield no URL,
 * and which metrics the services.ini in the source tree leaves usable.
 */
#include "core/analysis/lookupservices.h"
#include "core/analysis/lookuptext.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The extraction rules on small fixture pages, one row per case.
class TestLookupText final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helpers_data();
    void helpers();
    void extractors_data();
    void extractors();
    void sites_data();
    void sites();
    void requestUrlEncodesTheSite();
    void disabledOrForeignSchemeMakesNoRequest();
    void shippedServices();
};

void TestLookupText::helpers_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // Only the digits survive, so the grouping dots vanish; text with no digits, or no text at
    // all, gives "0" rather than an empty string.
    QTest::newRow("digits of a grouped number") << u"digits"_s << u"About 1.230.456 results"_s << u"1230456"_s;
    QTest::newRow("no digits give 0") << u"digits"_s << u"keine"_s << u"0"_s;
    QTest::newRow("empty gives 0") << u"digits"_s << QString() << u"0"_s;
    QTest::newRow("tags stripped") << u"strip"_s << u"<b>Müller</b> & <i>Söhne</i>"_s << u"Müller & Söhne"_s;
    // Everything from an unopened "<" to the end is dropped, because no closing ">" follows it.
    QTest::newRow("unclosed tag drops the rest") << u"strip"_s << u"Preis <span"_s << u"Preis "_s;
    // Each umlaut and ß arrives as two characters, one per byte of its UTF-8 form, and must come
    // back as the single letter.
    QTest::newRow("umlauts repaired") << u"repair"_s << u"M\u00C3\u00BCller Stra\u00C3\u009Fe \u00C3\u0084pfel"_s
                                      << u"Müller Straße Äpfel"_s;
    QTest::newRow("months German") << u"months"_s << u"March 2001, May 1999, December"_s
                                   << u"März 2001, Mai 1999, Dezember"_s;
    // Only capitalised English month names are replaced, so "march" stays as it is.
    QTest::newRow("months case-sensitive") << u"months"_s << u"march"_s << u"march"_s;
    // A 14-digit stamp laid out as year, month, day, hour, minute, second becomes day.month.year
    // hour:minute:second.
    QTest::newRow("wayback stamp") << u"stamp"_s << u"20261201083005"_s << u"01.12.2026 08:30:05"_s;
    QTest::newRow("other stamp unchanged") << u"stamp"_s << u"<b>x</b>"_s << u"<b>x</b>"_s;
    // The ISO date becomes an English month name and year, not a German one.
    QTest::newRow("iso date month year") << u"monthyear"_s << u"2001-03-15T10:00:00Z"_s << u"March 2001"_s;
}

void TestLookupText::helpers()
{
    QFETCH(QString, function);
    QFETCH(QString, in);
    QFETCH(QString, out);
    QString got;
    // Any key not matched above falls through to IsoDateAsMonthYear, which is what the "monthyear"
    // rows rely on.
    if (function == u"digits"_s)
        got = Lookup::DigitsOnly(in);
    else if (function == u"strip"_s)
        got = Lookup::StripTags(in);
    else if (function == u"repair"_s)
        got = Lookup::RepairGermanLetters(in);
    else if (function == u"months"_s)
        got = Lookup::GermanMonthNames(in);
    else if (function == u"stamp"_s)
        got = Lookup::TimestampAsDate(in);
    else
        got = Lookup::IsoDateAsMonthYear(in);
    QCOMPARE(got, out);
}

void TestLookupText::extractors_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");

    // The lazy prefix lets the group start at the last number before " results", so "11-20 of
    // 1,230 results" yields 1,230 and not 11.
    const QString bing = u"<span class=\"sb_count\"[^>]*>[^<]*?([0-9][0-9,.]*) results?<"_s;
    QTest::newRow("regex: Bing count") << u"regex"_s << bing << QString()
                                       << QByteArray("<div><span class=\"sb_count\">About 2,345 results</span></div>")
                                       << true << u"2,345"_s;
    QTest::newRow("regex: Bing paged count")
        << u"regex"_s << bing << QString()
        << QByteArray("<span class=\"sb_count\" data-x=\"1\">11-20 of 1,230 results</span>") << true << u"1,230"_s;
    // The first pattern finds nothing, so the second is tried. Its group may take "987 ", but it
    // gives the space back so that " results" can match, leaving 987.
    QTest::newRow("regex: second pattern")
        << u"regex"_s << u"nothing(\\d+)"_s << u"of ([0-9,\\. ]+) results</span>"_s
        << QByteArray("<span class=\"count\">1 - 10 of 987 results</span>") << true << u"987"_s;
    QTest::newRow("regex: no match") << u"regex"_s << bing << QString() << QByteArray("<p>Captcha</p>") << false
                                     << QString();
    // Even a pattern that spells out "</div>" finds nothing, so the text searched never spans that
    // tag.
    QTest::newRow("regex: cannot match across </div>")
        << u"regex"_s << u"A</div>B(\\d)"_s << QString() << QByteArray("A</div>B7") << false << QString();
    // A match whose group is empty still counts as found, with an empty value, just like a pattern
    // without a group in the next row.
    QTest::newRow("regex: no results line")
        << u"regex"_s << u"for (\\d+)"_s << QString() << QByteArray("No results found for 42") << true << QString();
    QTest::newRow("regex: pattern without group")
        << u"regex"_s << u"1 - 20 of"_s << QString() << QByteArray("1 - 20 of 33") << true << QString();
    // The dot between the markers is dropped, so "1.234" comes out as 1234.
    QTest::newRow("between: markers") << u"between"_s << u"\"views\":"_s << u",\"title\""_s
                                      << QByteArray("{\"views\":1.234,\"title\":\"x\"}") << true << u"1234"_s;
    // The end marker is looked for only after the start marker, so the "</i>" at the front is
    // passed over.
    QTest::newRow("between: end marker before the start is skipped")
        << u"between"_s << u"<b>"_s << u"</i>"_s << QByteArray("</i> und <b>5</i>") << true << u"5"_s;
    QTest::newRow("between: no end after the start")
        << u"between"_s << u"<b>"_s << u"</i>"_s << QByteArray("</i> und <b>5") << false << QString();
    QTest::newRow("between: missing marker")
        << u"between"_s << u"<b>"_s << u"</b>"_s << QByteArray("<i>5</i>") << false << QString();
    // Counting stops at the nested tag; taking every digit would also pull in the "0.2" and give
    // 123002.
    QTest::newRow("result count") << u"resultcount"_s << QString() << QString()
                                  << QByteArray(
                                         "<div id=\"resultStats\">About 1,230 results<nobr> (0.2 s)</nobr></div>")
                                  << true << u"1230"_s;
    // The id is found whether or not its value is quoted.
    QTest::newRow("result count unquoted id") << u"resultcount"_s << QString() << QString()
                                              << QByteArray("<div id=resultStats>7 results</div>") << true << u"7"_s;
    QTest::newRow("result count missing") << u"resultcount"_s << QString() << QString()
                                          << QByteArray("<p>Bitte aktivieren Sie JavaScript</p>") << false << QString();
    // The marker is matched regardless of case, and the value comes from the next line with tags
    // stripped and the month turned into German.
    QTest::newRow("line after marker") << u"lineafter"_s << u"date first seen</th>"_s << QString()
                                       << QByteArray(
                                              "<tr><th>Date first seen</th>\n<td width=\"37%\">March 2001</td>\n</tr>")
                                       << true << u"März 2001"_s;
    // When the marker is on the last line there is no next line, so nothing is found.
    QTest::newRow("line after marker on last line") << u"lineafter"_s << u"date first seen</th>"_s << QString()
                                                    << QByteArray("<th>date first seen</th>") << false << QString();
    QTest::newRow("json: total hits") << u"json"_s << u"query.searchinfo.totalhits"_s << QString()
                                      << QByteArray("{\"query\":{\"searchinfo\":{\"totalhits\":12}}}") << true
                                      << u"12"_s;
    // Numbers that do not fit are refused: 1e300 and -1e19 yield nothing, while 9007199254740992
    // (2^53) is still accepted as a whole number.
    QTest::newRow("json: huge number is no figure")
        << u"json"_s << u"query.searchinfo.totalhits"_s << QString()
        << QByteArray("{\"query\":{\"searchinfo\":{\"totalhits\":1e300}}}") << false << QString();
    QTest::newRow("json: huge negative number")
        << u"json"_s << u"a"_s << QString() << QByteArray("{\"a\":-1e19}") << false << QString();
    QTest::newRow("json: largest exact whole number")
        << u"json"_s << u"a"_s << QString() << QByteArray("{\"a\":9007199254740992}") << true << u"9007199254740992"_s;
    // The filter skips the first element, whose n of 1e300 is not 1, and takes v from the second.
    QTest::newRow("json: huge number in a filter")
        << u"json"_s << u"r[n=1].v"_s << QString() << QByteArray("{\"r\":[{\"n\":1e300,\"v\":1},{\"n\":1,\"v\":2}]}")
        << true << u"2"_s;
    // A bracket filter with field=value picks the array element whose field matches exactly, here
    // the registration event.
    QTest::newRow("json: filter") << u"json"_s << u"events[eventAction=registration].eventDate"_s << QString()
                                  << QByteArray(
                                         "{\"events\":[{\"eventAction\":\"expiration\",\"eventDate\":\"2030-01-01\"},"
                                         "{\"eventAction\":\"registration\",\"eventDate\":\"1997-09-15T04:00:00Z\"}]}")
                                  << true << u"1997-09-15T04:00:00Z"_s;
    QTest::newRow("json: index") << u"json"_s << u"ranks[0].rank"_s << QString()
                                 << QByteArray("{\"ranks\":[{\"rank\":1},{\"rank\":2}]}") << true << u"1"_s;
    // An index into an empty array finds nothing instead of failing.
    QTest::newRow("json: empty array") << u"json"_s << u"ranks[0].rank"_s << QString() << QByteArray("{\"ranks\":[]}")
                                       << false << QString();
    QTest::newRow("json: not json") << u"json"_s << u"a"_s << QString() << QByteArray("<html>503</html>") << false
                                    << QString();
    // A field holding an object is not a figure, so nothing is found.
    QTest::newRow("json: object is no figure")
        << u"json"_s << u"a"_s << QString() << QByteArray("{\"a\":{}}") << false << QString();
    // JsonCount counts the array elements matching the filter. An empty array gives a count of 0,
    // which still counts as found.
    QTest::newRow("jsoncount: errors")
        << u"jsoncount"_s << u"messages[type=error]"_s << QString()
        << QByteArray("{\"messages\":[{\"type\":\"error\"},{\"type\":\"info\"},{\"type\":\"error\"}]}") << true
        << u"2"_s;
    QTest::newRow("jsoncount: none") << u"jsoncount"_s << u"messages[type=error]"_s << QString()
                                     << QByteArray("{\"messages\":[]}") << true << u"0"_s;
}

void TestLookupText::extractors()
{
    QFETCH(QString, rule);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QByteArray, page);
    QFETCH(bool, found);
    QFETCH(QString, value);

    const QString text = QString::fromUtf8(page);
    std::optional<QString> got;
    if (rule == u"regex"_s) {
        got = Lookup::MatchInPage(text, a, b, true);
    } else if (rule == u"between"_s) {
        got = Lookup::TextBetweenInPage(text, a, b);
    } else if (rule == u"resultcount"_s) {
        got = Lookup::SearchResultCount(text);
    } else if (rule == u"lineafter"_s) {
        got = Lookup::GetDomainAge(text);
    } else if (rule == u"json"_s) {
        got = Lookup::JsonField(page, a);
    } else {
        const auto count = Lookup::JsonCount(page, a);
        if (count)
            got = QString::number(*count);
    }
    // std::optional separates "nothing found" from a found empty value, and both cases are
    // checked.
    QCOMPARE(got.has_value(), found);
    if (found)
        QCOMPARE(*got, value);
}

void TestLookupText::sites_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("bare");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("hostBare");
    QTest::newRow("with path") << u"http://www.Bäckerei.test/a/b"_s << u"www.Bäckerei.test/a/b"_s
                               << u"Bäckerei.test/a/b"_s << u"www.Bäckerei.test"_s << u"Bäckerei.test"_s;
    // SiteText removes the scheme in any case. ComparisonHost only removes it in lower case, so
    // here it keeps the text before the first slash, "HTTPS:".
    QTest::newRow("any case for the site")
        << u"HTTPS://WWW.x.test"_s << u"WWW.x.test"_s << u"x.test"_s << u"HTTPS:"_s << u"HTTPS:"_s;
    // A trailing slash stays in the site texts but not in the hosts.
    QTest::newRow("without www") << u"https://x.test/"_s << u"x.test/"_s << u"x.test/"_s << u"x.test"_s << u"x.test"_s;
}

void TestLookupText::sites()
{
    QFETCH(QString, address);
    QFETCH(QString, site);
    QFETCH(QString, bare);
    QFETCH(QString, host);
    QFETCH(QString, hostBare);
    QCOMPARE(Lookup::SiteText(address), site);
    QCOMPARE(Lookup::SiteTextWithoutWww(address), bare);
    // The comparison cuts case-sensitively, as its hosts are built.
    QCOMPARE(Lookup::ComparisonHost(address), host);
    QCOMPARE(Lookup::ComparisonHostWithoutWww(address), hostBare);
}

void TestLookupText::requestUrlEncodesTheSite()
{
    LookupService service;
    service.enabled = true;
    service.urlTemplate = u"https://de.wikipedia.org/w/api.php?srsearch=%22%SITE%%22&format=json"_s;
    // The whole site goes in as one query value: ä becomes its UTF-8 bytes %C3%A4, and / ? = & + #
    // are escaped so they cannot split or end the parameter. The %22 quotes from the template stay
    // as they are.
    const QUrl url = service.requestUrl(u"www.bäckerei.test/a?b=1&c=2+3#x"_s);
    QCOMPARE(url.toEncoded(),
        QByteArray(
            "https://de.wikipedia.org/w/api.php?srsearch=%22www.b%C3%A4ckerei.test%2Fa%3Fb%3D1%26c%3D2%2B3%23x%22"
            "&format=json"));
}

void TestLookupText::disabledOrForeignSchemeMakesNoRequest()
{
    LookupService service;
    service.urlTemplate = u"https://x.test/?q=%SITE%"_s;
    // A default-constructed service is disabled, so it builds no URL even with a valid template.
    QVERIFY(service.requestUrl(u"a.test"_s).isEmpty()); // disabled
    service.enabled = true;
    QVERIFY(!service.requestUrl(u"a.test"_s).isEmpty());
    service.urlTemplate = u"file:///etc/%SITE%"_s;
    // A file: template yields an empty URL even when enabled.
    QVERIFY(service.requestUrl(u"passwd"_s).isEmpty());
    service.urlTemplate = u"  "_s;
    // A template that is only blanks yields an empty URL as well.
    QVERIFY(service.requestUrl(u"a.test"_s).isEmpty());
}

// The shipped catalogue: only services confirmed to answer today are on, all over https, and
// the dead ones stay configured but off.
void TestLookupText::shippedServices()
{
    // services.ini is read from the data folder of the source tree that the build macro names.
    const LookupServices services = LookupServices::load(QStringLiteral(QUORBIT_SOURCE_DATA_DIR) + u"/services.ini"_s);
    QList<Metric> enabled;
    for (const Metric metric : allMetrics()) {
        const LookupService service = services.service(metric);
        // Only services that usable() accepts are collected, and each of them must build an https
        // request.
        if (!service.usable())
            continue;
        enabled << metric;
        QCOMPARE(service.requestUrl(u"www.bäckerei.test"_s).scheme(), u"https"_s);
    }
    // The list follows the order of allMetrics(), so it must match that order and not just hold
    // the same metrics.
    QCOMPARE(enabled,
        (QList<Metric> { Metric::GoogleCacheDate,
            Metric::BingSiteCount,
            Metric::WikipediaMentions,
            Metric::TwitterMentions,
            Metric::FacebookMentions,
            Metric::W3CErrorCount,
            Metric::DomainAge }));
    QCOMPARE(services.service(Metric::WikipediaMentions).requestUrl(u"www.bäckerei.test"_s).toEncoded(),
        QByteArray("https://de.wikipedia.org/w/api.php?action=query&list=search&srsearch=%22www.b%C3%A4ckerei.test%22"
                   "&srlimit=1&srprop=&srinfo=totalhits&format=json"));
    // The full page address, scheme included, is encoded into the doc parameter.
    QCOMPARE(services.service(Metric::W3CErrorCount).requestUrl(u"http://www.bäckerei.test/"_s).toEncoded(),
        QByteArray("https://validator.w3.org/nu/?doc=http%3A%2F%2Fwww.b%C3%A4ckerei.test%2F&out=json"));
    // The link: query no longer ends in a stray quote.
    QVERIFY(!services.service(Metric::GoogleLinkCount).urlTemplate.endsWith(u'"'));
}

QTEST_GUILESS_MAIN(TestLookupText)
#include "tst_lookuptext.moc"

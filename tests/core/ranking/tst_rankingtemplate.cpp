/*
 * Exercises the ranking-template code from `.ran` files on disk through to finished query
 * addresses. Tests write template files into a temporary folder, list them with
 * `rankingTemplateFiles` and read them with `ReadRankingTemplate`. The resulting `RankingTemplate`
 * then feeds `position()`, `RankingQueryAddress` and `EncodeRankingTerm`. Most slots come in
 * pairs: a `_data` table whose named columns the test slot fetches, so each row runs as its own
 * case. The remaining slots check display names, site-address reduction and report file naming on
 * their own.
 */
#include "core/ranking/rankingtemplate.h"
#include "core/text/convert.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Opens the file for writing, which creates or truncates it, then writes the raw bytes. A failed
// open makes `QVERIFY` record the failure and return from this helper only, so the calling test
// goes on and fails later on the missing content.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Sets only the URL, so every other field keeps the default a plain `RankingTemplate` has; tests
// then overwrite the fields they vary.
RankingTemplate withUrl(const QString &url)
{
    RankingTemplate tmpl;
    tmpl.basicUrl = url;
    return tmpl;
}

} // namespace

class TestRankingTemplate final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsKeysWithDefaults()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        // Upper-case section and key with CRLF line ends. Only `BasicURL` is given, so the other
        // fields must read back at their defaults.
        writeFile(folder + u"web_de.ran"_s, "[SETTINGS]\r\nBasicURL=http://127.0.0.1/s?q=KTQKEYWORD&p=KTQPOS\r\n");
        // Lower-case section and key names and an upper-case extension; the checks on `pages`
        // below show both are still matched.
        writeFile(folder + u"Seiten_COM.RAN"_s,
            "[settings]\r\nbasicurl=http://127.0.0.1/p/KTQPOS?q=KTQKEYWORD\r\nReplaceSlashInURL=%20\r\n"
            "ReplaceAnfuehrungszeichen=%22\r\nOffset=1\r\nStartPos=3\r\nStep=1\r\n");
        // Wrong extension, so the listing leaves this file out.
        writeFile(folder + u"keine.ini"_s, "[SETTINGS]\r\nBasicURL=x\r\n");

        // The listing holds only the `.ran` files, extension in either case, with the names as
        // stored on disk.
        QCOMPARE(rankingTemplateFiles(folder), (QStringList { u"Seiten_COM.RAN"_s, u"web_de.ran"_s }));

        const RankingTemplate plain = ReadRankingTemplate(folder, u"web_de"_s);
        QCOMPARE(plain.basicUrl, u"http://127.0.0.1/s?q=KTQKEYWORD&p=KTQPOS"_s);
        // Defaults when keys are absent: a blank becomes `+`, a quote stays a bare quote, offset
        // is 10, start position is 0 and there is no step.
        QCOMPARE(plain.replaceSlashInUrl, u"+"_s);
        QCOMPARE(plain.replaceAnfuehrungszeichen, u"\""_s);
        QCOMPARE(plain.offset, 10);
        QCOMPARE(plain.startPos, 0);
        QVERIFY(!plain.hasStep);

        // Found without regard to the letter case of the file name.
        const RankingTemplate pages = ReadRankingTemplate(folder, u"seiten_com"_s);
        QCOMPARE(pages.basicUrl, u"http://127.0.0.1/p/KTQPOS?q=KTQKEYWORD"_s);
        QCOMPARE(pages.replaceSlashInUrl, u"%20"_s);
        QCOMPARE(pages.replaceAnfuehrungszeichen, u"%22"_s);
        QCOMPARE(pages.offset, 1);
        QCOMPARE(pages.startPos, 3);
        QCOMPARE(pages.step, 1);
        QVERIFY(pages.hasStep);

        // A name with no file gives an empty `BasicURL`. An empty URL then yields an empty address
        // rather than a bare position or term.
        const RankingTemplate missing = ReadRankingTemplate(folder, u"fehlt"_s);
        QVERIFY(missing.basicUrl.isEmpty());
        QCOMPARE(RankingQueryAddress(missing, u"x"_s, 0), QString());
    }

    // Values near the integer limit would overflow the page position: they are refused.
    void insaneOffsetAndStepRefused_data()
    {
        // `refused` lists the keys the reader rejected. A rejected key keeps its default, which is
        // why offset and step read 10 in those rows.
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("hasStep");
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("refused");
        // Offset 100000 and Step 1000 are the highest accepted here. `hasStep` turns true only
        // when a Step key is present and accepted.
        QTest::newRow("at the limits") << QByteArray("Offset=100000\r\nStep=1000\r\n") << 100000 << true << 1000
                                       << QStringList();
        QTest::newRow("lowest offset") << QByteArray("Offset=-1000\r\n") << -1000 << false << 10 << QStringList();
        // 2147483600 fits in an int but is still refused, so offset falls back to 10.
        QTest::newRow("offset near the limit")
            << QByteArray("Offset=2147483600\r\n") << 10 << false << 10 << QStringList { u"Offset"_s };
        QTest::newRow("negative offset near the limit")
            << QByteArray("Offset=-2147483648\r\n") << 10 << false << 10 << QStringList { u"Offset"_s };
        QTest::newRow("step near the limit")
            << QByteArray("Step=2147483647\r\n") << 10 << false << 10 << QStringList { u"Step"_s };
        QTest::newRow("negative step") << QByteArray("Step=-5\r\n") << 10 << false << 10 << QStringList { u"Step"_s };
        // The `$`-prefixed offset is refused together with Step 1001, one above the accepted 1000.
        // A refused Step also leaves `hasStep` false.
        QTest::newRow("both") << QByteArray("Offset=$7FFFFFFF\r\nStep=1001\r\n") << 10 << false << 10
                              << QStringList { u"Offset"_s, u"Step"_s };
    }
    void insaneOffsetAndStepRefused()
    {
        QFETCH(QByteArray, keys);
        QFETCH(int, offset);
        QFETCH(bool, hasStep);
        QFETCH(int, step);
        QFETCH(QStringList, refused);
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        // Every row shares the same header and URL and only appends its own keys, so differences
        // between rows come from those keys alone.
        writeFile(folder + u"grenze_de.ran"_s, "[SETTINGS]\r\nBasicURL=http://127.0.0.1/s?p=KTQPOS\r\n" + keys);
        const RankingTemplate tmpl = ReadRankingTemplate(folder, u"grenze_de"_s);
        QCOMPARE(tmpl.offset, offset);
        QCOMPARE(tmpl.hasStep, hasStep);
        QCOMPARE(tmpl.step, step);
        QCOMPARE(tmpl.refusedKeys, refused);
        // The last page index a user can type still gives a position within range.
        QVERIFY(tmpl.position(std::numeric_limits<int>::max()) > 0);
    }

    // The expected values fit `offset + index * step`, with step 10 when `hasStep` is false. For
    // example, offset 1 with step 1 gives 1, 2, 3. A step of 0 still multiplies by 10, so offset 1
    // gives 1, 11, 21.
    void positions_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("hasStep");
        QTest::addColumn<int>("step");
        QTest::addColumn<QList<int>>("expected");

        QTest::newRow("defaults: results numbered from 10") << 10 << false << 10 << QList<int> { 10, 20, 30 };
        QTest::newRow("offset 0 starts at 0") << 0 << false << 10 << QList<int> { 0, 10, 20 };
        QTest::newRow("numbered results from 1") << 1 << true << 10 << QList<int> { 1, 11, 21 };
        QTest::newRow("numbered pages") << 1 << true << 1 << QList<int> { 1, 2, 3 };
        QTest::newRow("twenty results a page") << 0 << true << 20 << QList<int> { 0, 20, 40 };
        QTest::newRow("a step of 0 keeps the factor 10") << 1 << true << 0 << QList<int> { 1, 11, 21 };
    }

    void positions()
    {
        QFETCH(int, offset);
        QFETCH(bool, hasStep);
        QFETCH(int, step);
        QFETCH(QList<int>, expected);
        RankingTemplate tmpl = withUrl(u"http://127.0.0.1/s?q=KTQKEYWORD&start=KTQPOS"_s);
        tmpl.offset = offset;
        tmpl.hasStep = hasStep;
        tmpl.step = step;
        // Each index is checked both through `position()` and through the finished address, so the
        // number placed in the URL must equal `position()`.
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(tmpl.position(i), expected.at(i));
            QCOMPARE(RankingQueryAddress(tmpl, u"x"_s, i),
                u"http://127.0.0.1/s?q=x&start="_s + QString::number(expected.at(i)));
        }
    }

    // `blank` and `quote` are the template's replacements for a blank and a double quote. The
    // other characters outside the unreserved set are percent-escaped, non-ASCII letters as their
    // UTF-8 bytes; letters, digits and `-`, `.`, `_`, `~` stay.
    void encodesTheTerm_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("blank");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("expected");

        QTest::newRow("blank as plus") << u"Zimmer frei"_s << u"+"_s << u"\""_s << u"Zimmer+frei"_s;
        QTest::newRow("umlauts and sharp s as the umlaut table")
            << u"äöüÖÜÄß"_s << u"+"_s << u"\""_s << u"%C3%A4%C3%B6%C3%BC%C3%96%C3%9C%C3%84%C3%9F"_s;
        QTest::newRow("ampersand, hash, plus, percent")
            << u"Bäcker & Söhne #1 +20%"_s << u"+"_s << u"\""_s << u"B%C3%A4cker+%26+S%C3%B6hne+%231+%2B20%25"_s;
        // With `%20` and `%22` in the template, these replacements appear in the output as given.
        QTest::newRow("quotes by the template")
            << u"\"Straße 5\""_s << u"%20"_s << u"%22"_s << u"%22Stra%C3%9Fe%205%22"_s;
        // Even when the quote replacement is the quote itself, the output holds `%22`, so a quote
        // never reaches the address unescaped.
        QTest::newRow("a bare quote is still encoded") << u"\"a\""_s << u"+"_s << u"\""_s << u"%22a%22"_s;
        QTest::newRow("unreserved stay") << u"a-b.c_d~e"_s << u"+"_s << u"\""_s << u"a-b.c_d~e"_s;
        QTest::newRow("slash, question mark, equals") << u"a/b?c=d"_s << u"+"_s << u"\""_s << u"a%2Fb%3Fc%3Dd"_s;
    }

    void encodesTheTerm()
    {
        QFETCH(QString, term);
        QFETCH(QString, blank);
        QFETCH(QString, quote);
        RankingTemplate tmpl;
        tmpl.replaceSlashInUrl = blank;
        tmpl.replaceAnfuehrungszeichen = quote;
        // `QTEST` fetches the `expected` column itself, so it needs no `QFETCH`.
        QTEST(EncodeRankingTerm(term, tmpl), "expected");
    }

    void placeholdersComeFromTheTemplateOnly()
    {
        // A term that reads like the position placeholder stays a term.
        RankingTemplate tmpl = withUrl(u"http://127.0.0.1/s?q=KTQKEYWORD&s=KTQPOS&t=KTQPOS"_s);
        tmpl.offset = 0;
        // Offset 0 and index 1 give position 10. Only the first `KTQPOS` of the template is
        // replaced, the later one stays as written, and the term is inserted without being scanned
        // for placeholders.
        QCOMPARE(RankingQueryAddress(tmpl, u"KTQPOS"_s, 1), u"http://127.0.0.1/s?q=KTQPOS&s=10&t=KTQPOS"_s);
        // The position may stand before the term.
        const RankingTemplate before = withUrl(u"http://127.0.0.1/KTQPOS/KTQKEYWORD"_s);
        // Default offset 10 at index 0 puts 10 before the term, and the blank in the term becomes
        // `+`.
        QCOMPARE(RankingQueryAddress(before, u"a b"_s, 0), u"http://127.0.0.1/10/a+b"_s);
    }

    // Each underscore, or run of underscores, becomes a single dot; a name with none is shown
    // unchanged.
    void displayNames_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("shown");
        QTest::newRow("host") << u"web_de"_s << u"web.de"_s;
        QTest::newRow("runs of underscores") << u"suche__t___online_de"_s << u"suche.t.online.de"_s;
        QTest::newRow("none") << u"Mojeek"_s << u"Mojeek"_s;
    }

    void displayNames()
    {
        QFETCH(QString, engine);
        QTEST(rankingDisplayName(engine), "shown");
    }

    // `warned` is whether a scheme was given. With a scheme the host is lower-cased, and if a path
    // follows, only its last non-empty segment is kept. Without a scheme only the surrounding
    // blanks and a trailing slash go.
    void siteAddressReduced_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("warned");
        QTest::newRow("full address") << u"HTTP://www.Bäckerei-Müller.de/"_s << u"www.bäckerei-müller.de"_s << true;
        QTest::newRow("https with path") << u"https://www.beispiel.de/shop//artikel"_s << u"artikel"_s << true;
        QTest::newRow("host only") << u"www.beispiel.de"_s << u"www.beispiel.de"_s << false;
        QTest::newRow("host and slash") << u"www.beispiel.de/"_s << u"www.beispiel.de"_s << false;
        QTest::newRow("blanks around") << u"  www.beispiel.de "_s << u"www.beispiel.de"_s << false;
        QTest::newRow("empty") << QString() << QString() << false;
    }

    void siteAddressReduced()
    {
        QFETCH(QString, typed);
        QFETCH(bool, warned);
        // Starts the flag at the opposite of the expected value, so the comparison below fails
        // unless the call writes the flag in every case.
        bool hadScheme = !warned;
        QTEST(reduceSiteAddress(typed, &hadScheme), "kept");
        QCOMPARE(hadScheme, warned);
    }

    void reportFileName()
    {
        // The name is passed through `SafeFileName` and framed by `Ranking_` and `.html` in the
        // given folder.
        QCOMPARE(rankingReportFile(u"/daten/reports/"_s, u"Müller & Söhne"_s),
            u"/daten/reports/Ranking_"_s + SafeFileName(u"Müller & Söhne"_s) + u".html"_s);
        // `mid(3)` skips the folder `/r/`, so any slash left would have come from the project
        // name.
        QVERIFY(!rankingReportFile(u"/r/"_s, u"a/b"_s).mid(3).contains(u'/'));
    }
};

QTEST_GUILESS_MAIN(TestRankingTemplate)
#include "tst_rankingtemplate.moc"

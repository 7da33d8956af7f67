/*
 * Tests the robots.txt generator and checker through Qt Test data slots: each *_data slot fills a
 * table of rows, and its partner slot fetches one row at a time and compares the library's answer
 * with the expected value. generateRobotsTxt turns RobotsOptions into a list of lines,
 * saveRobotsTxt writes such lines to disk, and checkRobotsTxt reports hints tied to line numbers.
 * RobotsRules parses a text once and then answers, for an agent and an address, whether fetching
 * is allowed and which rule decided. The fileBytes and writeBytes helpers let saved files be
 * compared byte for byte, and standard builds the per-crawler access list. failedWriteKeepsOldFile
 * skips itself when the folder lock cannot be applied.
 */
#include "../projects/folderlock.h"
#include "core/generators/robotstxt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Expected first line of the generated text; every row in generated_data and presetsFollowTheSeven
// starts its expected list with it.
const QString Head = u"# robots.txt generiert mit Quorbit - Pro"_s;

// Whole content of the file at path, or an empty array when it cannot be opened, so a missing file
// compares unequal to any non-empty expectation.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces any content of path with bytes; true only when the file opened and every byte was
// written, so a short write fails the calling QVERIFY.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Builds the access list for the seven standard crawlers: all AsDefault, with only the listed
// indexes overridden. For example { {0, Allow}, {4, Deny} } gives Allow, AsDefault, AsDefault,
// AsDefault, Deny, AsDefault, AsDefault.
QList<RobotsAccess> standard(std::initializer_list<std::pair<int, RobotsAccess>> set)
{
    QList<RobotsAccess> list(7, RobotsAccess::AsDefault);
    for (const auto &[index, access] : set)
        list[index] = access;
    return list;
}

// The example of the protocol's own text: four groups, one of them for two crawlers and one
// empty.
const QString RfcExample = u"User-Agent: *\n"
                           u"Disallow: *.gif$\n"
                           u"Disallow: /example/\n"
                           u"Allow: /publications/\n"
                           u"\n"
                           u"User-Agent: foobot\n"
                           u"Disallow:/\n"
                           u"Allow:/example/page.html\n"
                           u"Allow:/example/allowed.gif\n"
                           u"\n"
                           u"User-Agent: barbot\n"
                           u"User-Agent: bazbot\n"
                           u"Disallow: /example/page.html\n"
                           u"\n"
                           u"User-Agent: quxbot\n"_s;

} // namespace

// Test object started by QTEST_GUILESS_MAIN; Qt Test calls each private slot in turn and runs a
// slot once per row of its matching _data slot when one exists.
class TstRobotsTxt final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void generated_data();
    void generated();
    void presetsFollowTheSeven();
    void savedBytes();
    void failedWriteKeepsOldFile();
    void hints_data();
    void hints();
    void sizeLimit();
    void rfcExample_data();
    void rfcExample();
    void matching_data();
    void matching();
    void normalise_data();
    void normalise();
    void pathOf_data();
    void pathOf();
    void checkedAddress_data();
    void checkedAddress();
    void blockedAddresses();
    void shippedPresets();
};

// Rows pair options with the exact lines expected. Crawlers set to Allow or Deny get their own
// groups after a blank line, each a User-agent line plus Disallow, which is empty for Allow and /
// for Deny. A further blank line precedes the * group. With no explicit crawler that first block
// is empty, hence the two empty strings in the initial row.
void TstRobotsTxt::generated_data()
{
    QTest::addColumn<RobotsOptions>("options");
    QTest::addColumn<QStringList>("lines");

    // Default-constructed options: the expected lines show the defaults give two directory rules,
    // no Crawl-delay and no Sitemap line.
    const RobotsOptions initial;
    QTest::newRow("initial values") << initial
                                    << QStringList { Head,
                                           QString(),
                                           QString(),
                                           u"User-agent: *"_s,
                                           u"Disallow:"_s,
                                           u"Disallow: /cgi-bin/"_s,
                                           u"Disallow: /stats/"_s };

    RobotsOptions crawlers;
    // Index 0 allowed and index 4 denied; the expected lines show each index maps to a fixed agent
    // name and that the remaining AsDefault entries produce no group.
    crawlers.standard = standard({ { 0, RobotsAccess::Allow }, { 4, RobotsAccess::Deny } });
    QTest::newRow("Google allowed, Baidu denied") << crawlers
                                                  << QStringList { Head,
                                                         QString(),
                                                         u"User-agent: Googlebot"_s,
                                                         u"Disallow:"_s,
                                                         u"User-agent: baiduspider"_s,
                                                         u"Disallow: /"_s,
                                                         QString(),
                                                         u"User-agent: *"_s,
                                                         u"Disallow:"_s,
                                                         u"Disallow: /cgi-bin/"_s,
                                                         u"Disallow: /stats/"_s };

    RobotsOptions all;
    // Every index except 0 and 4 is set, so the first block holds five groups in index order 1, 2,
    // 3, 5, 6, whatever order the pairs were given in.
    all.standard = standard({ { 1, RobotsAccess::Deny },
        { 2, RobotsAccess::Allow },
        { 3, RobotsAccess::Deny },
        { 5, RobotsAccess::Deny },
        { 6, RobotsAccess::Allow } });
    // Default deny turns the * group's first rule into Disallow: / instead of an empty Disallow.
    all.defaultDeny = true;
    // Index 5 of the delay choice is expected as 120 seconds; the loop below covers indexes 1 to
    // 4.
    all.crawlDelayIndex = 5;
    // Empty and blank-only entries produce no line; the others are written unchanged after
    // "Disallow: ", leading and trailing blanks included, which is why the expected line shows two
    // blanks after the colon and one at the end.
    all.directories = { u"   "_s, u" /bilder & töne/ "_s, QString(), u"/preise%20alt/"_s };
    // Unlike the directories, the sitemap is trimmed before it is written, so the expected Sitemap
    // line has no surrounding blanks.
    all.sitemap = u"  https://www.bäckerei-süd.de/sitemap.xml  "_s;
    QTest::newRow("denied by default, delay, directories, sitemap")
        << all
        << QStringList { Head,
               QString(),
               u"User-agent: MSNBot"_s,
               u"Disallow: /"_s,
               u"User-agent: ia_archiver"_s,
               u"Disallow:"_s,
               u"User-agent: robozilla"_s,
               u"Disallow: /"_s,
               u"User-agent: googlebot-image"_s,
               u"Disallow: /"_s,
               u"User-agent: psbot"_s,
               u"Disallow:"_s,
               QString(),
               u"User-agent: *"_s,
               u"Disallow: /"_s,
               u"Crawl-delay: 120"_s,
               u"Disallow:  /bilder & töne/ "_s,
               u"Disallow: /preise%20alt/"_s,
               u"Sitemap: https://www.bäckerei-süd.de/sitemap.xml"_s };

    // Seconds expected for crawl-delay indexes 1 to 4; delays[i - 1] pairs index i with its value,
    // so i = 3 gives 20.
    const int delays[] = { 5, 10, 20, 60 };
    for (int i = 1; i <= 4; ++i) {
        RobotsOptions delayed;
        delayed.crawlDelayIndex = i;
        // Four empty directories and a cleared sitemap leave the * group with only its empty
        // Disallow and the Crawl-delay line.
        delayed.directories = { QString(), QString(), QString(), QString() };
        delayed.sitemap.clear();
        QTest::addRow("crawl delay %d", delays[i - 1]) << delayed
                                                       << QStringList { Head,
                                                              QString(),
                                                              QString(),
                                                              u"User-agent: *"_s,
                                                              u"Disallow:"_s,
                                                              u"Crawl-delay: %1"_s.arg(delays[i - 1]) };
    }

    RobotsOptions placeholderBlanks;
    placeholderBlanks.directories = { QString(), QString(), QString(), QString() };
    // The placeholder is recognised even inside surrounding blanks, so it produces no Sitemap
    // line.
    placeholderBlanks.sitemap = u" "_s + robotsSitemapPlaceholder() + u" "_s;
    QTest::newRow("placeholder with blanks is no sitemap")
        << placeholderBlanks << QStringList { Head, QString(), QString(), u"User-agent: *"_s, u"Disallow:"_s };
}

void TstRobotsTxt::generated()
{
    QFETCH(RobotsOptions, options);
    QFETCH(QStringList, lines);
    // The whole list is compared, so an extra, missing or reordered line fails the row.
    QCOMPARE(generateRobotsTxt(options), lines);
}

// Extra crawlers from presets follow the standard ones in the order given: a denied standard
// entry, then the denied extra, then the allowed extra, while the AsDefault extra gets no group
// just like a standard entry.
void TstRobotsTxt::presetsFollowTheSeven()
{
    RobotsOptions options;
    options.standard = standard({ { 0, RobotsAccess::Deny } });
    options.extra = { { { u"OpenAI"_s, u"GPTBot"_s }, RobotsAccess::Deny },
        { { u"Common Crawl"_s, u"CCBot"_s }, RobotsAccess::AsDefault },
        { { u"Anthropic"_s, u"ClaudeBot"_s }, RobotsAccess::Allow } };
    const QStringList lines = generateRobotsTxt(options);
    const QStringList expected { Head,
        QString(),
        u"User-agent: Googlebot"_s,
        u"Disallow: /"_s,
        u"User-agent: GPTBot"_s,
        u"Disallow: /"_s,
        u"User-agent: ClaudeBot"_s,
        u"Disallow:"_s,
        QString(),
        u"User-agent: *"_s };
    // Only the prefix up to the * line is compared, so the * group's rules, which depend on the
    // defaults, stay out of this check.
    QCOMPARE(lines.mid(0, expected.size()), expected);
}

// saveRobotsTxt joins the lines with CRLF, ends the last line with CRLF too, and replaces what the
// file held before.
void TstRobotsTxt::savedBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"robots.txt"_s);
    // Old content that must be fully replaced, neither kept as a prefix nor appended to.
    QVERIFY(writeBytes(path, "alt\r\n"));
    QString error;
    QVERIFY(saveRobotsTxt(path, { Head, QString(), u"User-agent: *"_s, u"Disallow: /bücher/"_s }, &error));
    // Expected bytes: every line ends in CRLF, the empty second line becomes a bare CRLF, and
    // nothing of the earlier content remains.
    QCOMPARE(fileBytes(path),
        QByteArray("# robots.txt generiert mit Quorbit - Pro\r\n\r\nUser-agent: *\r\n"
                   "Disallow: /b\xFC"
                   "cher/\r\n"));
    // Nothing but the file itself is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { u"robots.txt"_s });
}

// A locked folder makes saveRobotsTxt fail; the old robots.txt must then be byte for byte
// unchanged and an error text must be set.
void TstRobotsTxt::failedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"site"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + u"/robots.txt"_s;
    QVERIFY(writeBytes(path, "User-agent: *\r\nDisallow: /alt/\r\n"));
    // When the lock cannot be applied, the failure path cannot be provoked, so the test is skipped
    // rather than reported as failed.
    if (!setFolderLocked(folder, true))
        QSKIP("the folder cannot be locked here");
    QString error;
    const bool saved = saveRobotsTxt(path, { Head, u"User-agent: *"_s, u"Disallow: /"_s }, &error);
    // Unlocked before any check: a failing QVERIFY returns from the slot, and the folder would
    // otherwise stay locked for QTemporaryDir's cleanup.
    setFolderLocked(folder, false);
    QVERIFY(!saved);
    QVERIFY(!error.isEmpty());
    QCOMPARE(fileBytes(path), QByteArray("User-agent: *\r\nDisallow: /alt/\r\n"));
}

void TstRobotsTxt::hints_data()
{
    // Each row gives a text, the 1-based line numbers of the hints checkRobotsTxt must report in
    // order, and a fragment of the first hint's text. An empty list means no hint at all; an empty
    // fragment skips the text check.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<QString>("fragment");

    QTest::newRow("generated text is clean") << u"# robots.txt\n\nUser-agent: Googlebot\nDisallow:\n\nUser-agent: *\n"
                                                u"Disallow: /cgi-bin/\nSitemap: https://www.example.com/s.xml\n"_s
                                             << QList<int> {} << QString();
    QTest::newRow("unknown line") << u"User-agent: *\nDisallow /privat/\n"_s << QList<int> { 2 }
                                  << u"unbekannte Zeile"_s;
    QTest::newRow("unknown field") << u"User-agent: *\nNoindex: /privat/\n"_s << QList<int> { 2 }
                                   << u"unbekanntes Feld „Noindex“"_s;
    QTest::newRow("rule outside a group")
        << u"Disallow: /privat/\nUser-agent: *\nDisallow:\n"_s << QList<int> { 1 } << u"außerhalb einer Gruppe"_s;
    QTest::newRow("path without slash") << u"User-agent: *\nDisallow: privat/\nAllow: *.css$\n"_s << QList<int> { 2 }
                                        << u"beginnt nicht mit „/“"_s;
    QTest::newRow("sitemap not absolute")
        << u"Sitemap: /sitemap.xml\n"_s << QList<int> { 1 } << u"vollständige Adresse"_s;
    QTest::newRow("sitemap without scheme")
        << u"User-agent: *\nDisallow:\nSitemap: www.example.com/sitemap.xml\n"_s << QList<int> { 3 } << u"http://"_s;
    QTest::newRow("characters outside ASCII")
        << u"User-agent: *\nDisallow: /bücher/  # Bücher\n"_s << QList<int> { 2 } << u"%C3%BC"_s;
    // A Crawl-delay line is hinted on its own line even though generateRobotsTxt writes such
    // lines.
    QTest::newRow("crawl delay") << u"User-agent: *\nCrawl-delay: 10\n"_s << QList<int> { 2 } << u"Crawl-delay"_s;
    QTest::newRow("host outside ASCII wants its xn-- form")
        << u"User-agent: *\nDisallow:\nSitemap: https://www.bücher-süd.de/karte-ü.xml\n"_s << QList<int> { 3 }
        << u"„www.xn--bcher-sd-65ag.de“"_s;
    QTest::newRow("path outside ASCII in a sitemap line")
        << u"User-agent: *\nDisallow:\nSitemap: https://www.example.de/karte-ü.xml\n"_s << QList<int> { 3 }
        << u"%C3%BC"_s;
    QTest::newRow("byte order mark inside the file")
        << u"User-agent: *\nDisallow: /a/\n\uFEFFDisallow: /b/\n"_s << QList<int> { 3, 3 } << u"Byte-Order-Mark"_s;
    // A mark at the very start is skipped, so the same kind of text counts as clean.
    QTest::newRow("byte order mark at the start skipped")
        << u"\uFEFFUser-agent: *\nDisallow: /a/\n"_s << QList<int> {} << QString();
}

void TstRobotsTxt::hints()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, lines);
    QFETCH(QString, fragment);
    const QList<RobotsHint> hints = checkRobotsTxt(text);
    QList<int> hintLines;
    for (const RobotsHint &hint : hints)
        hintLines << hint.line;
    QCOMPARE(hintLines, lines);
    // hints.first() is reached only when a fragment is set, and every row with a fragment expects
    // at least one hint.
    if (!fragment.isEmpty())
        QVERIFY2(hints.first().text.contains(fragment), qPrintable(hints.first().text));
    if (!hints.isEmpty())
        QVERIFY(hints.first().display().startsWith(u"Zeile %1: "_s.arg(lines.first())));
}

void TstRobotsTxt::sizeLimit()
{
    QString text = u"User-agent: *\n"_s;
    // Using <= makes the loop end only once the size is strictly above the limit.
    while (text.size() <= RobotsTxtSizeLimit)
        text += u"Disallow: /verzeichnis-mit-einem-langen-namen/\n"_s;
    const QList<RobotsHint> hints = checkRobotsTxt(text);
    // One hint in total, since each appended rule is valid on its own.
    QCOMPARE(hints.size(), 1);
    QCOMPARE(hints.first().line, 0);
    QVERIFY(hints.first().display().contains(u"500 KiB"_s));
    QVERIFY(checkRobotsTxt(u"User-agent: *\nDisallow:\n"_s, RobotsTxtSizeLimit).isEmpty());
    QCOMPARE(checkRobotsTxt(u"User-agent: *\nDisallow:\n"_s, RobotsTxtSizeLimit + 1).size(), 1);
}

void TstRobotsTxt::rfcExample_data()
{
    // Rows against RfcExample: foobot's group allows two exact paths under a Disallow of
    // everything, barbot and bazbot share one group, quxbot's group has no rules, and any other
    // agent falls back to *.
    QTest::addColumn<QString>("agent");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("foobot: page allowed") << u"foobot"_s << u"/example/page.html"_s << true;
    QTest::newRow("foobot: gif allowed") << u"foobot"_s << u"/example/allowed.gif"_s << true;
    QTest::newRow("foobot: rest denied") << u"foobot"_s << u"/example/other.html"_s << false;
    // FooBot differs in case from foobot yet finds that group: agent names compare without case.
    QTest::newRow("foobot: root denied") << u"FooBot"_s << u"/"_s << false;
    QTest::newRow("barbot: page denied") << u"barbot"_s << u"/example/page.html"_s << false;
    QTest::newRow("bazbot: page denied") << u"bazbot"_s << u"/example/page.html"_s << false;
    QTest::newRow("bazbot: other allowed") << u"bazbot"_s << u"/example/other.gif"_s << true;
    // A User-Agent line with no rule after it still forms a group, and that empty group allows
    // everything.
    QTest::newRow("quxbot: empty group allows all") << u"quxbot"_s << u"/example/x.gif"_s << true;
    // *.gif$ is anchored at the end, so this path is denied while the next row, with a query after
    // .gif, escapes the rule.
    QTest::newRow("others: gif at end denied") << u"otherbot"_s << u"/bilder/logo.gif"_s << false;
    QTest::newRow("others: gif not at end allowed") << u"otherbot"_s << u"/bilder/logo.gif?v=2"_s << true;
    QTest::newRow("others: example denied") << u"otherbot"_s << u"/example/"_s << false;
    QTest::newRow("others: publications allowed") << u"otherbot"_s << u"/publications/a.html"_s << true;
    // Both Allow: /publications/ and *.gif$ match; the longer pattern, the Allow, wins.
    QTest::newRow("others: longer allow beats gif") << u"otherbot"_s << u"/publications/a.gif"_s << true;
    // foobot's group disallows /, yet /robots.txt itself is still allowed.
    QTest::newRow("robots.txt always allowed") << u"foobot"_s << u"/robots.txt"_s << true;
}

void TstRobotsTxt::rfcExample()
{
    QFETCH(QString, agent);
    QFETCH(QString, path);
    QFETCH(bool, allowed);
    // A fresh RobotsRules is parsed from the same text for every row.
    QCOMPARE(RobotsRules(RfcExample).isAllowed(agent, path), allowed);
}

void TstRobotsTxt::matching_data()
{
    // Each row names the expected verdict and the 1-based line of the deciding rule, 0 when no
    // rule decided. Addresses may be bare paths, full URLs or host names without a scheme.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("line");

    const QString longest = u"User-Agent: foobot\nAllow: /example/page/\nDisallow: /example/page/disallowed.gif\n"_s;
    QTest::newRow("longest match: disallow") << longest << u"/example/page/disallowed.gif"_s << false << 3;
    QTest::newRow("longest match: allow") << longest << u"/example/page/allowed.gif"_s << true << 2;
    QTest::newRow("no rule matches") << longest << u"/anderes/"_s << true << 0;

    const QString tie = u"User-agent: foobot\nDisallow: /ordner/\nAllow: /ordner/\n"_s;
    // Allow and Disallow of equal length: Allow wins and its line, 3, is reported.
    QTest::newRow("allow wins a tie") << tie << u"/ordner/seite.html"_s << true << 3;
    const QString tieWildcard = u"User-agent: foobot\nAllow: /*.html\nDisallow: /a/*.ht\n"_s;
    QTest::newRow("tie of equal length with wildcards") << tieWildcard << u"/a/x.html"_s << true << 2;

    // Lower-case field names, a comment after a rule on the same line, a rule ending in $ and a *
    // spanning several segments.
    const QString special = u"user-agent: foobot\nallow: / # comment in line\ndisallow: /this/path/exactly$\n"
                            u"disallow: /this/*/exactly\n"_s;
    QTest::newRow("$ matches the end") << special << u"/this/path/exactly"_s << false << 3;
    QTest::newRow("$ does not match more") << special << u"/this/path/exactly/more"_s << false << 4;
    QTest::newRow("* spans segments") << special << u"/this/a/b/exactly"_s << false << 4;
    QTest::newRow("* needs the rest") << special << u"/this/a/b/exact"_s << true << 2;

    // Two groups for one agent, written in different case and separated by the * group, merge into
    // one; the agent then no longer falls back to *.
    const QString merged = u"user-agent: ExampleBot\ndisallow: /foo\ndisallow: /bar\n\nuser-agent: *\ndisallow: /\n\n"
                           u"user-agent: examplebot\ndisallow: /baz\n"_s;
    QTest::newRow("groups of one agent merge") << merged << u"https://www.example.com/baz/x"_s << false << 9;
    QTest::newRow("merged group, first part") << merged << u"https://www.example.com/foo"_s << false << 2;
    // Disallow: / of the * group does not reach an agent with a group of its own, so no rule
    // decides and the path is allowed.
    QTest::newRow("own group, not the star") << merged << u"https://www.example.com/andere"_s << true << 0;

    // Rules written with percent escapes. Both sides are normalised before matching, as the
    // normalise rows show, so raw characters, unreserved escapes and lower-case escapes match
    // their normalised forms.
    const QString encoded = u"User-agent: *\nDisallow: /foo/bar/%E3%83%84\nDisallow: /foo/bar/%62%61%7A\n"
                            u"Disallow: /foo/bar?baz=https%3A%2F%2Ffoo.bar\nDisallow: /b%c3%bccher/\n"_s;
    QTest::newRow("raw character against escapes") << encoded << u"https://example.com/foo/bar/ツ"_s << false << 2;
    QTest::newRow("escapes against escapes") << encoded << u"https://example.com/foo/bar/%E3%83%84"_s << false << 2;
    QTest::newRow("unreserved escapes decoded") << encoded << u"https://example.com/foo/bar/baz"_s << false << 3;
    QTest::newRow("reserved escapes kept")
        << encoded << u"https://example.com/foo/bar?baz=https%3A%2F%2Ffoo.bar"_s << false << 4;
    QTest::newRow("lower-case escapes") << encoded << u"https://example.com/bücher/liste.html"_s << false << 5;
    QTest::newRow("different path") << encoded << u"https://example.com/foo/bar/bay"_s << true << 0;

    const QString empty = u"User-agent: *\nDisallow:\n"_s;
    QTest::newRow("empty disallow allows") << empty << u"/privat/"_s << true << 0;
    // An empty text, as when a site has no robots.txt, allows everything.
    QTest::newRow("no robots.txt allows") << QString() << u"/privat/"_s << true << 0;
    // The Disallow before any User-agent belongs to no group and is dropped; foobot has no group
    // and there is no *, so all is allowed.
    QTest::newRow("rule outside a group ignored")
        << u"Disallow: /\nUser-agent: x\nDisallow: /x\n"_s << u"/privat/"_s << true << 0;

    // Typed without a scheme, an address is still an address, never a path.
    const QString all = u"User-agent: *\nDisallow: /\n"_s;
    QTest::newRow("host alone without scheme") << all << u"example.com"_s << false << 2;
    QTest::newRow("page without scheme") << u"User-agent: *\nDisallow: /privat/\n"_s
                                         << u"www.example.com/privat/x.html"_s << false << 2;
    QTest::newRow("other page without scheme")
        << u"User-agent: *\nDisallow: /privat/\n"_s << u"www.example.com/offen/x.html"_s << true << 0;
    // A leading byte order mark does not hide the first User-agent line, and line numbers still
    // count from that first line.
    QTest::newRow("byte order mark at the start") << u"\uFEFF"_s + all << u"/seite.html"_s << false << 2;
}

void TstRobotsTxt::matching()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QFETCH(bool, allowed);
    QFETCH(int, line);
    // The merge rows ask as "EXAMPLEBOT" (agents compare without case), the others as foobot.
    const QString agent = text.contains(u"ExampleBot"_s) ? u"EXAMPLEBOT"_s : u"foobot"_s;
    const RobotsRules::Verdict verdict = RobotsRules(text).verdict(agent, address);
    QCOMPARE(verdict.allowed, allowed);
    // Checks the deciding rule's line as well, so a right verdict from the wrong rule still fails.
    QCOMPARE(verdict.rule.line, line);
}

void TstRobotsTxt::normalise_data()
{
    // normalise upper-cases escape hex, percent-encodes non-ASCII characters and blanks, decodes
    // escapes of unreserved characters, keeps escapes of reserved ones and leaves a % without two
    // hex digits after it as it is.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("normalised");
    QTest::newRow("plain") << u"/foo/bar?baz=quz"_s << u"/foo/bar?baz=quz"_s;
    QTest::newRow("reserved escapes stay")
        << u"/foo/bar?baz=https%3a%2F%2ffoo.bar"_s << u"/foo/bar?baz=https%3A%2F%2Ffoo.bar"_s;
    QTest::newRow("non-ASCII encoded") << u"/foo/bar/ツ"_s << u"/foo/bar/%E3%83%84"_s;
    QTest::newRow("escaped non-ASCII stays") << u"/foo/bar/%E3%83%84"_s << u"/foo/bar/%E3%83%84"_s;
    QTest::newRow("unreserved decoded") << u"/foo/bar/%62%61%7A"_s << u"/foo/bar/baz"_s;
    QTest::newRow("blank encoded") << u"/mein ordner/"_s << u"/mein%20ordner/"_s;
    QTest::newRow("stray percent") << u"/100%/"_s << u"/100%/"_s;
}

void TstRobotsTxt::normalise()
{
    QFETCH(QString, path);
    QFETCH(QString, normalised);
    QCOMPARE(RobotsRules::normalise(path), normalised);
}

void TstRobotsTxt::pathOf_data()
{
    // pathOf keeps path and query, drops scheme, host, port and fragment, supplies / when the path
    // is empty and returns a bare path unchanged.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("path");
    QTest::newRow("host only") << u"https://www.example.com"_s << u"/"_s;
    QTest::newRow("path and query") << u"http://example.com/a/b.html?x=1&y=2#teil"_s << u"/a/b.html?x=1&y=2"_s;
    QTest::newRow("query without path") << u"http://example.com?x=1"_s << u"/?x=1"_s;
    QTest::newRow("with port") << u"http://127.0.0.1:8080/shop/"_s << u"/shop/"_s;
    QTest::newRow("path alone") << u"/ordner/seite.html"_s << u"/ordner/seite.html"_s;
}

void TstRobotsTxt::checkedAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("checked");
    QTest::newRow("host alone") << u" example.com "_s << u"http://example.com"_s;
    QTest::newRow("page") << u"www.example.com/privat/x.html"_s << u"http://www.example.com/privat/x.html"_s;
    QTest::newRow("absolute") << u"https://example.com/a"_s << u"https://example.com/a"_s;
    QTest::newRow("path") << u"/privat/"_s << u"/privat/"_s;
    QTest::newRow("query") << u"?id=1"_s << u"?id=1"_s;
}

void TstRobotsTxt::checkedAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, checked);
    QCOMPARE(RobotsRules::checkedAddress(text), checked);
}

void TstRobotsTxt::pathOf()
{
    QFETCH(QString, address);
    QFETCH(QString, path);
    QCOMPARE(RobotsRules::pathOf(address), path);
}

void TstRobotsTxt::blockedAddresses()
{
    const RobotsRules rules(u"User-agent: GPTBot\nDisallow: /\n\nUser-agent: *\nDisallow: /cgi-bin/\n"_s);
    const QStringList addresses { u"https://www.bäckerei-süd.de/"_s,
        u"  "_s,
        u"https://www.bäckerei-süd.de/cgi-bin/suche?q=brot+%26+butter"_s,
        u"https://www.bäckerei-süd.de/brötchen.html "_s };
    const QList<RobotsRules::Blocked> star = rules.blockedAddresses(u"Googlebot"_s, addresses);
    QCOMPARE(star.size(), 1);
    QCOMPARE(star.first().address, u"https://www.bäckerei-süd.de/cgi-bin/suche?q=brot+%26+butter"_s);
    QCOMPARE(star.first().rule.line, 5);
    // The lower-case agent still finds its group, whose Disallow: / blocks all three non-blank
    // addresses.
    const QList<RobotsRules::Blocked> gpt = rules.blockedAddresses(u"gptbot"_s, addresses);
    QCOMPARE(gpt.size(), 3);
    QCOMPARE(gpt.last().address, u"https://www.bäckerei-süd.de/brötchen.html"_s);

    // A host typed without scheme is treated as an address, not a path, so Disallow: / blocks it.
    const QList<RobotsRules::Blocked> typed = rules.blockedAddresses(u"GPTBot"_s, { u"bäckerei-süd.de/kontakt"_s });
    QCOMPARE(typed.size(), 1);
    QCOMPARE(typed.first().address, u"bäckerei-süd.de/kontakt"_s);
    QCOMPARE(typed.first().checked, u"http://bäckerei-süd.de/kontakt"_s);
}

void TstRobotsTxt::shippedPresets()
{
    // Reads the preset file from the data folder named by the build-time macro and requires a
    // label for every crawler, a set of well-known user agents and no user agent listed twice.
    const QList<RobotsCrawler> presets
        = readRobotsCrawlerPresets(QStringLiteral(QUORBIT_SOURCE_DATA_DIR) + u"/robotscrawlers.ini"_s);
    QStringList agents;
    for (const RobotsCrawler &crawler : presets) {
        QVERIFY(!crawler.label.isEmpty());
        agents << crawler.userAgent;
    }
    for (const QString &expected : { u"Googlebot"_s,
             u"Bingbot"_s,
             u"GPTBot"_s,
             u"ClaudeBot"_s,
             u"Google-Extended"_s,
             u"CCBot"_s,
             u"PerplexityBot"_s,
             u"Applebot-Extended"_s }) {
        // QVERIFY2 prints the missing agent name when the check fails.
        QVERIFY2(agents.contains(expected), qPrintable(expected));
    }
    // removeDuplicates returns how many entries it removed, so 0 means every user agent appears
    // once.
    QCOMPARE(agents.removeDuplicates(), 0);
}

// Generates a main that runs all test slots without creating a GUI application.
QTEST_GUILESS_MAIN(TstRobotsTxt)
#include "tst_robotstxt.moc"

/*
 * Checks `buildGridReport`, which turns grid rows into the lines of an HTML report, for the
 * semi-automatic and the webmaster kind. `tableRows` takes the text of every `<td>` on lines that
 * start with `<tr>`, so the tests compare cell text only. The expectations show rows numbered from
 * 1 in input order, markup characters escaped, a missing date written as `nicht angemeldet`, and
 * the type column only in the semi-automatic kind. A fixed day stands in for today so the report's
 * date line is predictable.
 */
#include "core/semiauto/gridreport.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QDate kToday(2026, 12, 13);

// The text of every data cell, row by row, with the markup taken off.
QList<QStringList> tableRows(const QStringList &lines)
{
    QList<QStringList> rows;
    // Non-greedy, so several cells on one line are matched separately; static, so the pattern is
    // compiled once.
    static const QRegularExpression cellPattern(u"<td[^>]*>(.*?)</td>"_s);
    for (const QString &line : lines) {
        // The head row shares the table's opening line, which does not start with `<tr>`, so only
        // data rows are collected.
        if (!line.startsWith(u"<tr>"_s))
            continue;
        QStringList cells;
        auto it = cellPattern.globalMatch(line);
        while (it.hasNext())
            cells.append(it.next().captured(1));
        rows.append(cells);
    }
    return rows;
}

} // namespace

class TestGridReport final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsNumberedWhetherTickedOrNot_data();
    void rowsNumberedWhetherTickedOrNot();
    void emptyGridGivesHeadOnly_data();
    void emptyGridGivesHeadOnly();
    void headingEscaped();
};

void TestGridReport::rowsNumberedWhetherTickedOrNot_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<QStringList>>("expected");
    // Cell text that looks like a colour flag, a date or markup is copied as plain text, with `&`,
    // `<` and `>` escaped.
    QTest::newRow("semi-automatic")
        << int(GridReportKind::SemiAuto)
        << QList<QStringList> {
               { u"1"_s, u"TrueColor|x"_s, u"Suchmaschine"_s, u"02.01.2026"_s },
               { u"2"_s, u"Auswahl &amp; False &lt;b&gt;"_s, u"Webkatalog"_s, u"nicht angemeldet"_s },
               { u"3"_s, u"30.12.1899"_s, u"eigene Suchmaschine"_s, u"nicht angemeldet"_s },
           };
    QTest::newRow("webmaster") << int(GridReportKind::Webmaster)
                               << QList<QStringList> {
                                      { u"1"_s, u"TrueColor|x"_s, u"02.01.2026"_s },
                                      { u"2"_s, u"Auswahl &amp; False &lt;b&gt;"_s, u"nicht angemeldet"_s },
                                      { u"3"_s, u"30.12.1899"_s, u"nicht angemeldet"_s },
                                  };
}

void TestGridReport::rowsNumberedWhetherTickedOrNot()
{
    QFETCH(int, kind);
    QFETCH(QList<QStringList>, expected);
    // The tick flag differs between rows, yet all three are listed and numbered 1 to 3.
    const QList<GridReportRow> rows {
        { false, u"TrueColor|x"_s, u"Suchmaschine"_s, QDate(2026, 1, 2) },
        { true, u"Auswahl & False <b>"_s, u"Webkatalog"_s, QDate() },
        { false, u"30.12.1899"_s, u"eigene Suchmaschine"_s, QDate() },
    };
    const QStringList lines
        = buildGridReport(GridReportKind(kind), rows, u"/daten/"_s, u"https://www.bäcker.de/?a=1&b=2"_s, kToday);
    const QList<QStringList> table = tableRows(lines);
    QCOMPARE(table, expected);
    const QString html = lines.join(u'\n');
    QVERIFY(html.contains(u"Datum: 13.12.2026"_s));
}

void TestGridReport::emptyGridGivesHeadOnly_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("heads");
    QTest::newRow("semi-automatic") << int(GridReportKind::SemiAuto)
                                    << QStringList { u"<b>Nummer:</b>"_s,
                                           u"<b>URL:</b>"_s,
                                           u"<b>Typ:</b>"_s,
                                           u"<b>Letzte Anmeldung:</b>"_s };
    QTest::newRow("webmaster") << int(GridReportKind::Webmaster)
                               << QStringList { u"<b>Nummer:</b>"_s, u"<b>URL:</b>"_s, u"<b>Status:</b>"_s };
}

void TestGridReport::emptyGridGivesHeadOnly()
{
    QFETCH(int, kind);
    QFETCH(QStringList, heads);
    const QStringList lines = buildGridReport(GridReportKind(kind), {}, u"/daten/"_s, u"Projekt"_s, kToday);
    const QList<QStringList> table = tableRows(lines);
    QCOMPARE(table.size(), 0); // the head row is part of the table's opening line
    // The table tag and the head row share one line. With no rows, the very next line closes the
    // table.
    const qsizetype at = lines.indexOf(QRegularExpression(u"^<br><br><table width=\"100%\".*</tr>$"_s));
    QVERIFY(at > 0);
    QCOMPARE(lines.at(at + 1), u"</table><br><br>"_s);
    for (const QString &head : heads)
        QVERIFY(lines.at(at).contains(head));
    QVERIFY(lines.last().contains(u"</html>"_s));
}

void TestGridReport::headingEscaped()
{
    // The project name is escaped in the heading just like cell text.
    const QStringList lines = buildGridReport(GridReportKind::Webmaster, {}, u"/daten/"_s, u"Groß & <Söhne>"_s, kToday);
    QVERIFY(lines.contains(u"Google Webmaster Tools Anmeldungen zum Projekt Groß &amp; &lt;Söhne&gt;"_s));
    // The report title depends only on the kind.
    QCOMPARE(gridReportTexts(GridReportKind::SemiAuto).reportType, u"Halbautomatische Anmeldung - Report"_s);
    QCOMPARE(gridReportTexts(GridReportKind::Webmaster).reportType, u"Google Anmeldungsreport"_s);
}

QTEST_GUILESS_MAIN(TestGridReport)
#include "tst_gridreport.moc"

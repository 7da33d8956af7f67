/*
 * Checks the guards in htmlparse that decide whether a page is parsed at all, the walk over a
 * parsed tree, and the helper that parses on a worker thread. Test pages are built from repeated
 * or numbered tag pieces and wrapped in a minimal document by page(). Each data row pairs such a
 * page with whether its nesting estimate must exceed MaxParsedNesting, and pageParseRefusal must
 * agree with that estimate. Other cases check the exact German refusal texts, that a refused
 * ParsedHtml holds no document, that walkHtml visits a tree just under the bound in document order
 * with balanced enter and leave calls, and where parseOffThread delivers its result.
 */
#include "core/analysis/htmlparse.h"

#include <QTest>
#include <QThread>

#include <gumbo.h>

#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Reserving the final size first lets the 50,000- and 200,000-fold pages be built without the
// buffer growing step by step.
QByteArray repeated(const QByteArray &piece, int times)
{
    QByteArray out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// `piece` with "N" replaced by its number, `times` times.
QByteArray numbered(const QByteArray &piece, int times)
{
    // Each copy gets its own number, so "<b id=N>" three times gives "<b id=0><b id=1><b id=2>".
    // This makes elements differ where identical ones would be treated alike.
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += QByteArray(piece).replace("N", QByteArray::number(i));
    return out;
}

QByteArray page(const QByteArray &body)
{
    // The head with a title matters to walksDeepTreesInOrder, which expects html, head, title and
    // body as the first four elements and text from the title to be skipped.
    return "<!DOCTYPE html><html><head><title>Seite</title></head><body>" + body + "</body></html>";
}

} // namespace

class TestHtmlParse final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An upper estimate: what would nest deeply is counted, what a parser closes or never
    // nests is not, so real pages stay far below the bound.
    void estimateNesting_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<bool>("deep");
        QTest::newRow("ordinary page") << page("<div><p>Text <b>fett</b></p><ul><li>a<li>b</ul></div>") << false;
        // A new p or li start tag closes the open one, so 5000 of them never stack up beyond one
        // level.
        QTest::newRow("unclosed paragraphs") << page(repeated("<p>Absatz", 5000)) << false;
        QTest::newRow("unclosed list items") << page("<ul>" + repeated("<li>Punkt", 5000) + "</ul>") << false;
        QTest::newRow("table rows and cells")
            << page("<table>" + repeated("<tr><td>a<td>b", 5000) + "</table>") << false;
        QTest::newRow("inline drawing") << page("<svg>" + repeated("<path d=\"M0 0\"/>", 5000) + "</svg>") << false;
        // Tags inside a comment or a script are text, not elements, so 10,000 "<div>" there count
        // nothing.
        QTest::newRow("tags in comments and scripts")
            << page("<!--" + repeated("<div>", 5000) + "--><script>" + repeated("<div>", 5000) + "</script>") << false;
        QTest::newRow("void elements") << page(repeated("<br><img src=x><input>", 5000)) << false;
        QTest::newRow("nested divisions") << page(repeated("<div>", 5000)) << true;
        // HTML ignores the self-closing slash on a non-void element, so each "<div/>" still opens
        // a level.
        QTest::newRow("self-closing divisions") << page(repeated("<div/>", 5000)) << true;
        QTest::newRow("unknown elements") << page(repeated("<x-y>", 5000)) << true;
        // An end tag for an element that is not open is ignored, so the divisions keep nesting.
        QTest::newRow("stray end tags between") << page(repeated("<div></span>", 5000)) << true;
        // The </div> inside a table cell cannot close the division outside the table, so every
        // repetition leaves division, table, row and cell open; 2000 repetitions are enough.
        QTest::newRow("end tags beyond a table") << page(repeated("<div><table><tr><td></div>", 2000)) << true;
        // A div start tag leaves the svg and continues as HTML content, so the divisions nest
        // there as anywhere else.
        QTest::newRow("division breaks out of a drawing") << page("<svg>" + repeated("<div/>", 5000)) << true;
        QTest::newRow("nested behind the frames")
            << page("<noframes>" + repeated("<div>", 5000) + "</noframes>") << true;
        // With the bound at 1000 levels, 600 divisions plus 300 inside noframes make 900 and pass;
        // the next row's 600 plus 600 make 1200 and are refused.
        QTest::newRow("frames text within the bound")
            << page(repeated("<div>", 600) + "<noframes>" + repeated("<div>", 300) + "</noframes>") << false;
        QTest::newRow("frames text beyond the bound with the page around it")
            << page(repeated("<div>", 600) + "<noframes>" + repeated("<div>", 600) + "</noframes>") << true;
        // After a second noframes opener the divisions are expected to count nothing at all.
        QTest::newRow("frames text inside frames text stays text")
            << page("<noframes><noframes>" + repeated("<div>", 5000) + "</noframes>") << false;
        // Identical bold elements left open by </p> are reopened only a limited number of times,
        // so this stays shallow; the distinct ids in the numbered row below escape that limit and
        // pile up to 1500 levels.
        QTest::newRow("paragraphs cutting off bold text") << page(repeated("<p><b>fett</p>", 5000)) << false;
        QTest::newRow("links around blocks") << page(repeated("<a href=\"x\"><div>Block</div></a>", 5000)) << false;
        // The </b> is handled across the division but leaves the division open, so 2000
        // repetitions nest past the bound.
        QTest::newRow("bold closed across a division") << page(repeated("<b><div></b>", 2000)) << true;
        QTest::newRow("span closed across a division") << page(repeated("<span><div></span>", 2000)) << true;
        QTest::newRow("formatting closed across table cells")
            << page(repeated("<font><table><td>x</font>", 1000)) << true;
        QTest::newRow("distinct bold texts cut off by paragraphs") << page(numbered("<p><b id=N>x</p>", 1500)) << true;
        // A ">" inside a quoted attribute value must not end the tag, otherwise the count would go
        // wrong.
        QTest::newRow("quoted greater-than in attributes") << page(repeated("<div title=\"a>b\">", 5000)) << true;
    }
    void estimateNesting()
    {
        QFETCH(QByteArray, html);
        QFETCH(bool, deep);
        // The estimate and the refusal are checked together, so pageParseRefusal must refuse
        // exactly the pages whose estimate exceeds the bound.
        QCOMPARE(::estimateNesting(html) > MaxParsedNesting, deep);
        QCOMPARE(pageParseRefusal(html).isEmpty(), !deep);
    }

    void refusalsAreGerman()
    {
        const QString deep = pageParseRefusal(page(repeated("<div>", 50000)));
        QCOMPARE(deep, u"Die Seite ist zu tief verschachtelt (mehr als 1000 Ebenen), um sie zu untersuchen."_s);
        // The count stops at the bound, so a far deeper page costs no more to refuse.
        QCOMPARE(pageParseRefusal(page(repeated("<div>", 200000))), deep);
        // Reopened formatting elements: few tags, a great many elements.
        const QByteArray cell = "<table><tr><td>" + numbered("<p><b id=N>x</p>", 990) + "</td></tr></table>";
        QCOMPARE(pageParseRefusal(page(repeated(cell, 3))),
            u"Die Seite enthält zu viele Elemente (mehr als 1.000.000), um sie zu untersuchen."_s);
        QVERIFY(pageParseRefusal(page(cell)).isEmpty());
        // The size in the message has one decimal and a German decimal comma.
        const QString large = pageParseRefusal(QByteArray(MaxParsedPageBytes + 1, 'a'));
        QVERIFY2(large.startsWith(u"Die Seite ist mit 32,0 MB zu groß"_s), qPrintable(large));
        // Constructing ParsedHtml on a page that would be refused yields no document and the same
        // text pageParseRefusal gives.
        ParsedHtml refused(QString::fromLatin1(page(repeated("<div>", 50000))));
        QVERIFY(!refused.document());
        QCOMPARE(refused.refusal(), deep);
    }

    // Nesting just below the bound: parsed, and walked in document order without recursion.
    void walksDeepTreesInOrder()
    {
        // Ten levels are left below the bound for html, body and the other elements around the
        // divisions.
        const int depth = MaxParsedNesting - 10;
        ParsedHtml parsed(QString::fromLatin1(page(repeated("<div>", depth) + "Text")));
        QVERIFY(parsed.document());
        int divs = 0;
        int deepest = 0;
        int current = 0;
        QString text;
        QStringList order;
        // The first callback runs on entering every node, text included, and its result decides
        // whether the node's children are visited. The second runs on leaving. Returning false for
        // the title is why the title's text is missing and only "Text" is collected.
        walkHtml(
            parsed.document(),
            [&](const GumboNode *node) {
                if (node->type == GUMBO_NODE_TEXT)
                    text += QString::fromUtf8(node->v.text.text);
                if (node->type != GUMBO_NODE_ELEMENT)
                    return true;
                if (node->v.element.tag == GUMBO_TAG_DIV) {
                    ++divs;
                    deepest = std::max(deepest, ++current);
                }
                if (order.size() < 4)
                    order << QString::fromUtf8(gumbo_normalized_tagname(node->v.element.tag));
                // Nothing below the title is read.
                return node->v.element.tag != GUMBO_TAG_TITLE;
            },
            [&](const GumboNode *node) {
                // Decrementing here and ending at 0 shows every division that was entered was also
                // left exactly once.
                if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_DIV)
                    --current;
            });
        QCOMPARE(divs, depth);
        QCOMPARE(deepest, depth);
        QCOMPARE(current, 0);
        QCOMPARE(text, u"Text"_s);
        QCOMPARE(order, (QStringList { u"html"_s, u"head"_s, u"title"_s, u"body"_s }));
    }

    void parsesOffTheCallingThread()
    {
        QObject context;
        QThread *worker = nullptr;
        QThread *deliveredOn = nullptr;
        int result = 0;
        // The work runs on another thread, and its int result is handed to the last callback on
        // the thread of the context object.
        parseOffThread<int>(
            &context,
            [&worker] {
                worker = QThread::currentThread();
                ParsedHtml parsed(QString::fromLatin1(page(repeated("<div>", 500))));
                int divs = 0;
                // No leave callback is given here; walkHtml is called with the enter callback
                // alone.
                walkHtml(parsed.document(), [&divs](const GumboNode *node) {
                    divs += node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_DIV;
                    return true;
                });
                return divs;
            },
            [&](int divs) {
                deliveredOn = QThread::currentThread();
                result = divs;
            });
        // QTRY_COMPARE keeps processing events until the queued delivery has run or the timeout
        // expires.
        QTRY_COMPARE(result, 500);
        QVERIFY(worker && worker != QThread::currentThread());
        QCOMPARE(deliveredOn, QThread::currentThread());
    }

    void nothingIsDeliveredToAContextThatIsGone()
    {
        bool delivered = false;
        // The flag is atomic because the worker thread sets it while this thread polls it.
        std::atomic<bool> ran { false };
        {
            QObject context;
            parseOffThread<int>(
                &context,
                [&ran] {
                    ran = true;
                    return 1;
                },
                [&delivered](int) { delivered = true; });
        }
        // Whatever the worker posted runs only now, after the context is gone.
        QTRY_VERIFY(ran.load());
        // Anything the worker posted is processed here, after the context has been destroyed at
        // the end of the block above, and it must not reach the callback.
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
    }
};

QTEST_GUILESS_MAIN(TestHtmlParse)
#include "tst_htmlparse.moc"

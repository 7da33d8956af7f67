/*
 * Turns fetched page bytes and parsed HTML into the facts and report sections of the onsite
 * analysis. DecodePage and PageCharset pick the text encoding in the same branch order, and
 * EncodedSize measures the text again in the charset PageCharset returned. ParsePage runs one
 * gumbo parse and fills both the meta data (collectMeta/readMeta) and the crawler-visible text
 * (walk/readText). Both walks go through walkHtml, where the callback's return value decides
 * whether a node's children are visited. The rest are pure functions over the collected facts: the
 * metatag rating with its points, keyword density lines with search links, and readability figures
 * and their HTML section.
 */
#include "core/analysis/onsiterules.h"

#include "core/analysis/htmlparse.h"
#include "core/analysis/noframescontent.h"
#include "core/analysis/reporttext.h"
#include "core/text/codepage.h"
#include "core/text/entities.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QUrl>

#include <gumbo.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Onsite {

namespace {

    // Opening markup shared by every metatag row after the title row; row() appends the label and
    // RowLabelEnd to it.
    const QString RowOpen
        = u"<tr><td bgcolor=\"#ffffff\" width=\"10%\" colspan=\"1\" align=\"right\" valign=\"top\"><b>"_s;
    const QString RowLabelEnd = u":</b></td><td bgcolor=\"#ffffff\" colspan=\"2\">"_s;

    QString collapseSpaces(const QString &text)
    {
        static const QRegularExpression space(u"\\s+"_s);
        QString result = text;
        result.replace(space, u" "_s);
        return result;
    }

    // Strips U+00A9, folds white-space runs into one space and trims. An entry is dropped when it
    // ends up empty, holds a '<' or '>', or contains "_uacct", so script-like fragments do not
    // count as text.
    void addEntry(QStringList &out, QString value)
    {
        value.remove(QChar(0x00A9));
        value = collapseSpaces(value).trimmed();
        if (value.isEmpty() || value.contains(u'<') || value.contains(u'>') || value.contains(u"_uacct"_s))
            return;
        out << value;
    }

    // What one node adds to the text; true when its children are read as well.
    bool readText(const GumboNode *node, QStringList &out, bool inNoframes)
    {
        // Text and CDATA become entries and have no children to read. An element or template adds
        // its alt attribute first and then lets its children be read. The document node only
        // passes through to its children.
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
            addEntry(out, QString::fromUtf8(node->v.text.text));
            return false;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboElement &element = node->v.element;
            // A crawler reads neither code nor style sheets as text.
            if (element.tag == GUMBO_TAG_SCRIPT || element.tag == GUMBO_TAG_STYLE || element.tag == GUMBO_TAG_NOSCRIPT)
                return false;
            if (element.tag == GUMBO_TAG_NOFRAMES) {
                // Read once, as the page behind the frames; a nested one stays raw text.
                if (!inNoframes) {
                    // Called with inNoframes true, so a noframes element nested inside this
                    // content returns false without being expanded again.
                    NoframesContent(node).forEachNode([&out](const GumboNode *child) {
                        walkHtml(child, [&out](const GumboNode *inner) { return readText(inner, out, true); });
                    });
                }
                return false;
            }
            // The alt text is taken from any element that carries one, not only from images, and
            // it comes before the element's own text.
            if (const GumboAttribute *alt = gumbo_get_attribute(&element.attributes, "alt"))
                addEntry(out, QString::fromUtf8(alt->value));
            return true;
        }
        case GUMBO_NODE_DOCUMENT:
            return true;
        default:
            return false; // comments and white space between tags
        }
    }

    void walk(const GumboNode *root, QStringList &out)
    {
        walkHtml(root, [&out](const GumboNode *node) { return readText(node, out, false); });
    }

    // Unlike readText, this keeps white-space nodes and does not filter entries. That preserves
    // the spacing between words of a title, which the caller then collapses.
    QString nodeText(const GumboNode *root)
    {
        QString text;
        walkHtml(root, [&text](const GumboNode *node) {
            if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE
                || node->type == GUMBO_NODE_CDATA) {
                text += QString::fromUtf8(node->v.text.text);
                return false;
            }
            return node->type == GUMBO_NODE_ELEMENT;
        });
        return text;
    }

    // What one node adds to the meta data; true when its children are read as well.
    bool readMeta(const GumboNode *node, PageMeta &meta, bool &titleSeen)
    {
        // Only elements can hold meta data. Text, comments and white space stop the walk at that
        // node.
        if (node->type == GUMBO_NODE_DOCUMENT)
            return true;
        if (node->type != GUMBO_NODE_ELEMENT)
            return false;
        const GumboElement &element = node->v.element;
        // The namespace check keeps a title inside SVG or MathML from being taken as the page
        // title.
        if (element.tag == GUMBO_TAG_TITLE && element.tag_namespace == GUMBO_NAMESPACE_HTML) {
            // The first title is the page's, as browsers show it.
            if (!titleSeen)
                meta.title = collapseSpaces(nodeText(node)).trimmed();
            // A later title is still marked as seen but never overwrites the first, and its text
            // is not walked.
            titleSeen = true;
            return false;
        }
        if (element.tag == GUMBO_TAG_HTML) {
            if (const GumboAttribute *lang = gumbo_get_attribute(&element.attributes, "lang"))
                meta.language = QString::fromUtf8(lang->value).trimmed();
        }
        if (element.tag == GUMBO_TAG_META) {
            const GumboAttribute *equiv = gumbo_get_attribute(&element.attributes, "http-equiv");
            const GumboAttribute *langContent = gumbo_get_attribute(&element.attributes, "content");
            // The http-equiv language fills in only while no language is known. The html element
            // is visited before its head, so its lang attribute wins over this meta tag.
            if (equiv && langContent && meta.language.isEmpty()
                && QString::fromUtf8(equiv->value).trimmed().compare(u"content-language"_s, Qt::CaseInsensitive) == 0)
                meta.language = QString::fromUtf8(langContent->value).trimmed();
            const GumboAttribute *name = gumbo_get_attribute(&element.attributes, "name");
            const GumboAttribute *content = gumbo_get_attribute(&element.attributes, "content");
            // The name is compared lower-cased. When a name appears twice, the later tag
            // overwrites the earlier value.
            if (name && content) {
                const QString key = QString::fromUtf8(name->value).trimmed().toLower();
                const QString value = collapseSpaces(QString::fromUtf8(content->value)).trimmed();
                if (key == u"description"_s)
                    meta.description = value;
                else if (key == u"keywords"_s)
                    meta.keywords = value;
                else if (key == u"robots"_s)
                    meta.robots = value;
                else if (key == u"author"_s)
                    meta.author = value;
            }
            // Meta elements have no children worth reading, so the walk does not descend.
            return false;
        }
        return true;
    }

    void collectMeta(const GumboNode *root, PageMeta &meta)
    {
        bool titleSeen = false;
        walkHtml(root, [&meta, &titleSeen](const GumboNode *node) { return readMeta(node, meta, titleSeen); });
    }

    /// Non-overlapping occurrences of `needle` in `haystack`; no word boundary is needed in
    /// front, so "SEO " is also found in "XSEO ".
    int occurrences(const QString &haystack, const QString &needle)
    {
        int count = 0;
        qsizetype from = 0;
        while ((from = haystack.indexOf(needle, from)) >= 0) {
            ++count;
            // Skipping past the whole match makes the counts non-overlapping. Each needle ends in
            // a separator, so it is never empty and the loop always advances.
            from += needle.size();
        }
        return count;
    }

    QString searchLink(const QString &pattern, const QString &keyword, const QString &caption)
    {
        static const QRegularExpression marker(u"KTQKEYWORD"_s, QRegularExpression::CaseInsensitiveOption);
        // Every case-insensitive KTQKEYWORD in the template is replaced by the percent-encoded
        // keyword.
        QString address = pattern.trimmed();
        // Encoded so that "&", "#" or "+" in a keyword stay part of the search term.
        address.replace(marker, QString::fromLatin1(QUrl::toPercentEncoding(keyword)));
        const QString href = ReportHref(address);
        // A blank template or an address ReportHref rejects yields no link, so the caller leaves
        // that engine out.
        if (pattern.trimmed().isEmpty() || href.isEmpty())
            return QString();
        return u"<a href=\""_s + href + u"\">"_s + caption + u"</a>"_s;
    }

    /// Half to even, on a value given in hundredths of a ten.
    int roundToTen(int hundredths)
    {
        // Example: 861 gives tens 8 and rest 61, which rounds up to 90. 250 stays at 20 because 2
        // is even, while 350 becomes 40.
        int tens = hundredths / 100;
        const int rest = hundredths % 100;
        if (rest > 50 || (rest == 50 && tens % 2 == 1))
            ++tens;
        return tens * 10;
    }

    QByteArray charsetOf(const QByteArray &contentType, const QByteArray &body)
    {
        static const QRegularExpression charset(
            u"charset\\s*=\\s*[\"']?([A-Za-z0-9_:.-]+)"_s, QRegularExpression::CaseInsensitiveOption);
        // The Content-Type header wins. Only when it names no charset are the first 4096 body
        // bytes searched, read as Latin-1 so that any byte sequence can be matched.
        const auto header = charset.match(QString::fromLatin1(contentType));
        if (header.hasMatch())
            return header.captured(1).toLatin1();
        const auto meta = charset.match(QString::fromLatin1(body.left(4096)));
        if (meta.hasMatch())
            return meta.captured(1).toLatin1();
        return QByteArray();
    }

} // namespace

// Approximates the rendered width: wide letters count 3, narrow ones 1 and every other character
// 2. For "Home", H 2 + o 2 + m 3 + e 2 gives 9. A blank title is 0.
int TitleWidth(const QString &title)
{
    if (title.trimmed().isEmpty())
        return 0;
    static const QString wide = u"mwW"_s;
    static const QString narrow = u"iIfjklrt!,;. |\"'"_s;
    int width = 0;
    for (const QChar c : title) {
        if (wide.contains(c))
            width += 3;
        else if (narrow.contains(c))
            width += 1;
        else
            width += 2;
    }
    return width;
}

QStringList ExtractPageText(const QString &html)
{
    // A failed parse gives an empty list instead of an error.
    const ParsedHtml parsed(html);
    QStringList out;
    if (parsed.document())
        walk(parsed.document(), out);
    return out;
}

PageMeta ReadPageMeta(const QString &html)
{
    const ParsedHtml parsed(html);
    PageMeta meta;
    if (parsed.document())
        collectMeta(parsed.document(), meta);
    return meta;
}

ParsedPage ParsePage(const QString &html)
{
    const ParsedHtml parsed(html);
    ParsedPage page;
    // Without a document only the refusal is reported; meta and text stay empty.
    if (!parsed.document()) {
        page.refusal = parsed.refusal();
        return page;
    }
    collectMeta(parsed.document(), page.meta);
    walk(parsed.document(), page.text);
    return page;
}

int CountWords(const QString &text)
{
    static const QRegularExpression space(u"\\s+"_s);
    // Words are runs of non-space characters, so punctuation counts as part of a word and an empty
    // text gives 0.
    return int(text.split(space, Qt::SkipEmptyParts).size());
}

int CountWords(const QStringList &lines)
{
    int words = 0;
    for (const QString &line : lines)
        words += CountWords(line);
    return words;
}

WordRange WordRangeFor(int words)
{
    // Spans roughly 0.7 to 1.2 times the count, rounded to tens. For 123 words, 861 gives 90 and
    // 1476 gives 150, so the report reads "zwischen 90 und 150".
    return { roundToTen(words * 7), roundToTen(words * 12) };
}

// Grade thresholds on the summed points. Zero or negative points give an empty string rather than
// a grade.
QString GradeFor(int points)
{
    if (points > 26)
        return u"1 (sehr gut)"_s;
    if (points >= 22)
        return u"2 (gut)"_s;
    if (points >= 17)
        return u"3 (befriedigend)"_s;
    if (points >= 12)
        return u"4 (ausreichend)"_s;
    if (points >= 6)
        return u"5 (mangelhaft)"_s;
    if (points >= 1)
        return u"6 (ungenügend)"_s;
    return QString();
}

// Each row adds points only when it is rated. Full points are title 6, description 4, keywords 6,
// robots 1, author 1, headings 6, alt 4 and word count 5, which sums to 33. An overlong title,
// description or keywords entry earns half, and a missing one earns nothing.
RatedRows MetatagAnalysis(const PageFacts &facts)
{
    RatedRows rows;
    QStringList &l = rows.lines;
    l << u"<table id=custom><tr><th colspan=\"3\"><big>Metatag Analyse</big>"_s
      << u"</th></tr><tr><td bgcolor=\"#ffffff\" width=\"10%\" colspan=\"1\" align=\"right\" valign=\"top\">"_s
      << u"<b>Title:</b></td><td bgcolor=\"#ffffff\" colspan=\"2\">"_s;

    // The width limit is checked before the emptiness test, so a blank title (width 0) falls into
    // the inner branch and is reported as missing. 90 ordinary characters give width 180 and pass;
    // 91 do not.
    if (TitleWidth(facts.title) < 181) {
        if (!facts.title.trimmed().isEmpty()) {
            l << u"<span class=\"X_good\">Titel OK</span><br>"_s;
            rows.points += 6;
        } else {
            l << u"<span class=\"Z_error\">Der Title-Metatag fehlt!</span><br>"_s
              << u"F&uuml;r einen suchmaschinenoptimierte Seite empfehlen wir unbedingt den Title-Metatag<br>"_s;
        }
    } else {
        l << u"<span class=\"Z_error\">Der Titel ist zu lang.</span><br>"_s
          << u"Google benutzt keine fixe Länge mehr für den Seitentitel, sondern die Breite, die er in den "
             u"Suchergebnissen einnimmt. Breite Buchstaben wie \"m\" und \"W\" zählen mehr als schmale wie \"i\" "
             u"oder \"l\"; was über die Breite hinausgeht, wird abgeschnitten. Ihr Titel ist dafür zu lang!<br>"_s;
        rows.points += 3;
    }
    l << u"</td></tr>"_s;

    const auto row = [&](const QString &name) { l << RowOpen + name + RowLabelEnd; };

    row(u"Description"_s);
    // The length is counted in UTF-16 units of the collapsed text, so 160 units still pass and 161
    // get the half points.
    const int descriptionLength = int(facts.description.size());
    if (facts.description.isEmpty()) {
        l << u"<span class=\"Z_error\">Der Description-Metatag fehlt!</span><br>"_s
          << u"F&uuml;r einen suchmaschinenoptimierte Seite empfehlen wir einen Description-Metatag<br>"_s;
    } else if (descriptionLength < 161) {
        l << u"<span class=\"X_good\">Description OK</span><br>"_s;
        rows.points += 4;
    } else {
        l << u"<span class=\"Z_error\">Der Description-Metatag ist zu lang.</span><br>"_s
          << u"F&uuml;r einen suchmaschinenoptimierte Seite empfehlen wir eine maximale L&auml;nge von 160 Zeichen "
             u"f&uuml;r den Description-Metatag<br>"_s;
        rows.points += 2;
    }
    l << u"</td></tr>"_s;

    row(u"Keywords"_s);
    // Like the description, the keywords string is only checked for presence and length (up to
    // 1000 units earns full points).
    if (facts.keywords.isEmpty()) {
        l << u"<span class=\"Z_error\">Der Keywords-Metatag fehlt!</span><br>"_s
          << u"F&uuml;r einen suchmaschinenoptimierte Seite empfehlen wir unbedingt einen Keywords-Metatag<br>"_s;
    } else if (facts.keywords.size() < 1001) {
        l << u"<span class=\"X_good\">Keyword-Metatag OK</span><br>"_s;
        rows.points += 6;
    } else {
        l << u"<span class=\"Z_error\">Der Keyword-Metatag ist zu lang.</span><br>"_s
          << u"F&uuml;r einen suchmaschinenoptimierte Seite empfehlen wir eine maximale L&auml;nge von 1000 Zeichen "
             u"f&uuml;r den Keyword-Metatag.<br>"_s;
        rows.points += 3;
    }
    l << u"</td></tr>"_s;

    row(u"Robots"_s);
    if (!facts.robots.isEmpty()) {
        l << u"<span class=\"X_good\">Robots-Metatag OK</span><br>"_s;
        rows.points += 1;
    } else {
        l << u"<span class=\"Y_warn\">Keinen Robots Metatag gefunden.</span><br>"_s
          << u"Der Robots-Metatag ist nicht unbedingt notwendig. Er hilft manchen Suchmaschinen die "
             u"Seitenstruktur besser zu folgen.<br>"_s;
    }
    l << u"</td></tr>"_s;

    row(u"Author"_s);
    if (!facts.author.isEmpty()) {
        l << u"<span class=\"X_good\">Author-Metatag OK</span><br>"_s;
        rows.points += 1;
    } else {
        l << u"<span class=\"Y_warn\">Kein Author-Metatag gefunden.</span><br>"_s
          << u"Der Author-Metatag ist nicht unbedingt notwendig.<br>"_s;
    }
    l << u"</td></tr>"_s;

    row(u"H1, H2, H3 &Uuml;berschriften"_s);
    if (facts.headingsPresent) {
        l << u"<span class=\"X_good\">H1, H2 oder H3-Metatags OK</span><br>"_s;
        rows.points += 6;
    } else {
        l << u"<span class=\"Y_warn\">Keine H1, H2 oder H3 Überschriften gefunden.</span><br>"_s
          << u"Viele Suchmaschinen bewerten Texte, welche mit H1, H2 oder H3 Überschriften gekennzeichnet sind, "
             u"besonders stark.<br>"_s;
    }
    l << u"</td></tr>"_s;

    row(u"Alt"_s);
    if (facts.altTextsPresent) {
        l << u"<span class=\"X_good\">Alt-Attribute OK</span><br>"_s;
        rows.points += 4;
    } else {
        l << u"<span class=\"Y_warn\">Keine Alt-Attribute  gefunden.</span><br>"_s
          << u"Viele Suchmaschinen bewerten Texte in Alt-Attributen wie z.B. die Bildbeschreibungen besonders "
             u"stark.<br>"_s;
    }
    l << u"</td></tr>"_s;

    row(u"Wortanzahl"_s);
    // reportWords, not the raw word count, decides the row. The range printed comes from
    // WordRangeFor, while the rating itself uses n: 501 to 5000 words is good, above that the
    // indexing warning applies, and 500 or fewer earns nothing.
    const int n = facts.reportWords;
    const WordRange range = WordRangeFor(n);
    const QString between = QString::number(range.low) + u" und "_s + QString::number(range.high);
    // Exactly 5000 words still counts as a good amount.
    if (n > 500 && n <= 5000) {
        l << u"<span class=\"X_good\">Diese Seite hat zwischen "_s + between
                + u" Wörtern. Dies ist ein guter Wert!</span><br>"_s;
        rows.points += 5;
    } else if (n > 5000) {
        l << u"<span class=\"X_good\">Diese Seite hat zwischen "_s + between
                + u" Wörtern. Diese Anzahl ist sehr hoch und kann zu einer nicht kompletten Indexierung "
                  u"führen!</span><br>"_s;
        rows.points += 3;
    } else {
        l << u"<span class=\"Y_warn\">Ihre Seite enthält zwischen "_s + between
                + u" Wörtern. Dieser Wert ist zu gering.</span><br>"_s
          << u"Seiten mit wenig Text gelten bei Suchmaschinen als inhaltsarm und werden seltener zu einem "
             u"Suchbegriff gefunden. Ergänzen Sie aussagekräftigen Text zum Thema der Seite.<br>"_s;
    }
    l << u"</td></tr></table><br>"_s;
    return rows;
}

Density KeywordDensity(const QString &keywords,
    const QStringList &textLines,
    int textWords,
    const QString &googleTemplate,
    const QString &bingTemplate)
{
    // Entities are decoded before the keywords are compared, so "M&uuml;ller" and its decoded form
    // count as one keyword.
    QStringList parts;
    for (const QString &part : keywords.split(u',', Qt::SkipEmptyParts)) {
        const QString keyword = DecodeEntities(part.trimmed()).trimmed();
        if (!keyword.isEmpty())
            parts << keyword;
    }
    // A stable case-insensitive sort keeps the first spelling of equal keywords in front of the
    // later ones.
    std::stable_sort(parts.begin(), parts.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    QStringList unique;
    QString previous;
    for (const QString &keyword : std::as_const(parts)) {
        // Duplicates are judged by the lower-cased part before any ';', and only against the
        // previously kept keyword. The sort is what brings them next to each other.
        const QString key = keyword.section(u';', 0, 0).trimmed().toLower();
        if (!unique.isEmpty() && key == previous)
            continue;
        unique << keyword;
        previous = key;
    }

    Density density;
    density.keywordText = unique.join(u", "_s);

    QStringList countLines;
    countLines.reserve(textLines.size() + 1);
    for (const QString &line : textLines)
        countLines << line.toUpper() + u" "_s;
    // The joined keyword list is counted as one more line, so a keyword's own entry in it adds to
    // its count. Each line gets a trailing space so a keyword at the very end still matches the
    // space needle.
    countLines << density.keywordText.toUpper() + u" "_s;

    QStringList lines;
    for (const QString &keyword : std::as_const(unique)) {
        const QString upper = keyword.toUpper();
        // A hit needs the keyword to be followed by a space, double quote, apostrophe or comma.
        // Nothing is required in front, so "SEO " also matches inside "XSEO ".
        const QString needles[] = { upper + u" "_s, upper + u"\""_s, upper + u"'"_s, upper + u","_s };
        int count = 0;
        for (const QString &line : std::as_const(countLines)) {
            for (const QString &needle : needles)
                count += occurrences(line, needle);
        }
        // Density in percent of all text words. Example: 6 hits in 100 words gives 6.00 %, which
        // is above 5 and so X_good. With no text words the density is 0.
        const double d = textWords > 0 ? double(count) / textWords * 100.0 : 0.0;
        const QString cls = d > 12 ? u"Z_error"_s : d > 8 ? u"Y_warn"_s : d > 5 ? u"X_good"_s : u"A_normal"_s;
        // Zero-padding to three digits makes the string sorts below order the lines by count, for
        // counts up to 999.
        const QString counted = QString::number(count).rightJustified(3, u'0');
        QStringList links;
        for (const auto &[pattern, caption] :
            { std::pair { googleTemplate, u"Google"_s }, std::pair { bingTemplate, u"Bing"_s } }) {
            const QString link = searchLink(pattern, keyword, caption);
            if (!link.isEmpty())
                links << link;
        }
        lines << u"<b><span class=\""_s + cls + u"\">"_s + counted + u" x "_s + ReportText(keyword) + u" = "_s
                + QString::asprintf("%4.2f", d) + u"%</span> "_s
                + (links.isEmpty() ? QString() : u"("_s + links.join(u", "_s) + u")"_s) + u"</b><br>"_s;
        density.chartLines << counted + u" | "_s + keyword;
    }
    // Each line starts with its class name, so the sort groups by class first. Reversed, Z_error
    // comes first, then Y_warn, X_good and A_normal, with higher counts first within each class.
    lines.sort();
    std::reverse(lines.begin(), lines.end());
    density.lines = lines;
    // Chart lines begin with the padded count, so this gives the ascending order the chart painter
    // expects.
    density.chartLines.sort();
    return density;
}

int CountSyllables(const QString &word, bool english)
{
    // Counts vowel groups. y and the umlauts are vowels, so "schön" has one group.
    static const QString vowels = u"aeiouyäöü"_s;
    const QString w = word.toLower();
    int groups = 0;
    bool inVowels = false;
    for (const QChar c : w) {
        const bool vowel = vowels.contains(c);
        if (vowel && !inVowels)
            ++groups;
        inVowels = vowel;
    }
    // A silent final e is dropped in English: "make" goes from 2 groups to 1. "table" keeps 2
    // because of "le", and "free" keeps its groups because the letter before the e is a vowel.
    if (english && groups > 1 && w.endsWith(u'e') && !w.endsWith(u"le"_s) && w.size() > 2
        && !vowels.contains(w.at(w.size() - 2)))
        --groups;
    // Every word counts as at least one syllable, even one without vowels.
    return std::max(groups, 1);
}

Readability MeasureReadability(const QStringList &textLines, const QString &language)
{
    // A sentence ends at a run of '.', '!' or '?' followed by white space or the end of the line.
    // Each text line therefore also closes a sentence.
    static const QRegularExpression sentenceEnd(u"[.!?]+(\\s|$)"_s);
    static const QRegularExpression space(u"\\s+"_s);
    static const QRegularExpression letters(u"[^\\p{L}]"_s);
    QStringList words;
    Readability r;
    for (const QString &line : textLines) {
        const QStringList sentences = line.split(sentenceEnd, Qt::SkipEmptyParts);
        for (const QString &sentence : sentences) {
            int inSentence = 0;
            for (QString word : sentence.split(space, Qt::SkipEmptyParts)) {
                // Digits and punctuation are stripped: "e-mail" becomes "email" and "2024"
                // disappears and is skipped.
                word.remove(letters);
                if (word.isEmpty())
                    continue;
                words << word;
                ++inSentence;
            }
            // Only parts that hold a word count as sentences. So whenever words exist there is at
            // least one sentence, and the division by sentences below cannot be by zero.
            if (inSentence > 0)
                ++r.sentences;
        }
    }
    // A declared language decides alone: anything starting with "en" is English, and every other
    // value is German.
    const QString lang = language.trimmed().toLower();
    if (!lang.isEmpty()) {
        r.english = lang.startsWith(u"en"_s);
    } else {
        static const QStringList german { u"der"_s,
            u"die"_s,
            u"das"_s,
            u"und"_s,
            u"ist"_s,
            u"nicht"_s,
            u"mit"_s,
            u"ein"_s,
            u"eine"_s,
            u"zu"_s,
            u"für"_s,
            u"sie"_s };
        static const QStringList englishWords { u"the"_s,
            u"and"_s,
            u"is"_s,
            u"of"_s,
            u"to"_s,
            u"a"_s,
            u"in"_s,
            u"for"_s,
            u"with"_s,
            u"you"_s,
            u"are"_s,
            u"not"_s };
        int de = 0;
        int en = 0;
        for (const QString &word : std::as_const(words)) {
            const QString lower = word.toLower();
            de += german.contains(lower) ? 1 : 0;
            en += englishWords.contains(lower) ? 1 : 0;
        }
        // Without a declaration, English needs strictly more stop-word hits. A tie or no hits
        // falls back to German.
        r.english = en > de;
    }
    r.words = int(words.size());
    // No words means no figures: flesch, wiener and syllables stay at their defaults, and
    // ReadabilitySection prints its no-text notice.
    if (r.words == 0)
        return r;
    int many = 0;
    int one = 0;
    int long6 = 0;
    for (const QString &word : std::as_const(words)) {
        const int s = CountSyllables(word, r.english);
        r.syllables += s;
        many += s >= 3 ? 1 : 0;
        one += s == 1 ? 1 : 0;
        long6 += word.size() > 6 ? 1 : 0;
    }
    // Example: 10 words in 2 sentences with 15 syllables give asl 5 and asw 1.5, so the German
    // formula yields 180 - 5 - 87.75 = 87.25.
    const double asl = double(r.words) / r.sentences;
    const double asw = double(r.syllables) / r.words;
    if (r.english) {
        r.flesch = 206.835 - 1.015 * asl - 84.6 * asw;
    } else {
        // German texts get the Amstad variant plus the Wiener Sachtextformel. That formula takes
        // the shares of words with three or more syllables, words longer than six letters and
        // one-syllable words.
        r.flesch = 180.0 - asl - 58.5 * asw;
        const double ms = 100.0 * many / r.words;
        const double iw = 100.0 * long6 / r.words;
        const double es = 100.0 * one / r.words;
        r.wiener = 0.1935 * ms + 0.1672 * asl + 0.1297 * iw - 0.0327 * es - 0.875;
    }
    return r;
}

QStringList ReadabilitySection(const Readability &r)
{
    QStringList l;
    l << u"<table id=custom><tr><th><big> "_s << u"Lesbarkeit:</big>"_s
      << u"</big><br></th></tr><tr><td bgcolor=\"#ffffff\" width=\"15%\" colspan=\"1\" align=\"left\" valign=\"top\">"_s;
    if (r.words == 0) {
        l << u"<span class=\"Y_warn\">Kein Text gefunden, die Lesbarkeit kann nicht bestimmt werden.</span><br>"_s;
        l << u"</td></tr></table><br>"_s;
        return l;
    }
    // Printed with one decimal and a decimal comma, as German readers expect: 87.25 shows as
    // "87,3" or "87,2" depending on how the value is stored in binary.
    const QString figure = QString::number(r.flesch, 'f', 1).replace(u'.', u',');
    // The same 60 and 30 bands apply to both the English and the German Flesch value.
    const auto verdict = [](double flesch) {
        if (flesch >= 60)
            return u"<span class=\"X_good\">leicht verständlich</span>"_s;
        if (flesch >= 30)
            return u"<span class=\"Y_warn\">mittelschwer</span>"_s;
        return u"<span class=\"Z_error\">schwer verständlich</span>"_s;
    };
    l << u"Sprache: "_s + (r.english ? u"Englisch"_s : u"Deutsch"_s) + u", "_s + QString::number(r.sentences)
            + u" Sätze, "_s + QString::number(r.words) + u" Wörter, "_s + QString::number(r.syllables)
            + u" Silben<br>"_s;
    if (r.english) {
        l << u"<b>Flesch-Lesbarkeitsindex (Flesch Reading Ease): "_s + figure + u"</b> &ndash; "_s + verdict(r.flesch)
                + u"<br>"_s;
    } else {
        l << u"<b>Flesch-Lesbarkeitsindex (deutsche Fassung nach Amstad): "_s + figure + u"</b> &ndash; "_s
                + verdict(r.flesch) + u"<br>"_s;
        l << u"<b>Wiener Sachtextformel: "_s + QString::number(r.wiener, 'f', 1).replace(u'.', u',')
                + u"</b> (4 = sehr leicht, 15 = sehr schwer; Schulstufe des Lesers)<br>"_s;
    }
    l << u"Werte von 60 an gelten als leicht lesbar, unter 30 als schwer. Kurze Sätze und kurze Wörter machen einen Text für Leser und Suchmaschinen zugänglicher.<br>"_s;
    l << u"</td></tr></table><br>"_s;
    return l;
}

QString DecodePage(const QByteArray &body, const QByteArray &contentType)
{
    // A named charset other than the Latin-1 family is tried first. If it is unknown or reports an
    // error, the code drops to the windows-1252 path below, not to UTF-8. UTF-8 is only tried when
    // no charset was named at all.
    const QByteArray charset = charsetOf(contentType, body).toLower();
    if (!charset.isEmpty() && charset != "iso-8859-1" && charset != "windows-1252" && charset != "latin1") {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) {
            QString text = decoder.decode(body);
            if (!decoder.hasError())
                return text;
        }
    }
    if (charset.isEmpty()) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8.decode(body);
        if (!utf8.hasError())
            return text;
    }
    // Only text read byte by byte can hold mis-decoded umlauts; a UTF-8 page never gets here,
    // so its dashes and euro signs stay whole.
    QByteArray repaired = body;
    static const std::pair<const char *, char> umlauts[] = { { "\xC3\x84", '\xC4' },
        { "\xC3\x96", '\xD6' },
        { "\xC3\x9C", '\xDC' },
        { "\xC3\xA4", '\xE4' },
        { "\xC3\xB6", '\xF6' },
        { "\xC3\xBC", '\xFC' },
        { "\xC3\x9F", '\xDF' } };
    // Each two-byte sequence in the table is replaced by its one-byte partner before the
    // windows-1252 decode.
    for (const auto &[utf8, latin] : umlauts)
        repaired.replace(utf8, QByteArray(1, latin));
    return fromCp1252(repaired);
}

QByteArray PageCharset(const QByteArray &body, const QByteArray &contentType)
{
    // Uses the same branches as DecodePage. It returns the named charset only when DecodePage
    // would have decoded with it, "utf-8" when UTF-8 was guessed, and windows-1252 for every other
    // case.
    const QByteArray charset = charsetOf(contentType, body).toLower();
    if (!charset.isEmpty() && charset != "iso-8859-1" && charset != "windows-1252" && charset != "latin1") {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) {
            // decode() is lazy: the text must be taken for the decoder to run.
            const QString text = decoder.decode(body);
            if (!decoder.hasError())
                return charset;
        }
    }
    if (charset.isEmpty()) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(body);
        if (!utf8.hasError())
            return "utf-8";
    }
    return "windows-1252";
}

qint64 EncodedSize(const QString &text, const QByteArray &charset)
{
    // windows-1252 goes through the same converter DecodePage uses for that path, not through a
    // QStringEncoder.
    if (charset == "windows-1252")
        return toCp1252(text).size();
    QStringEncoder encoder(charset.constData());
    // For a charset name the encoder does not know, the size is measured in UTF-8.
    if (!encoder.isValid())
        return text.toUtf8().size();
    const QByteArray bytes = encoder.encode(text);
    return bytes.size();
}

} // namespace Onsite

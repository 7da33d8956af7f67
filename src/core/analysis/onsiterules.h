#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The rating rules of the onsite analysis: how a page's title, meta data, headings, alt
// texts and text volume turn into report rows, points and the school grade, and how the
// keyword density is counted. No network and no files here, so every boundary can be
// tried on a literal.
namespace Onsite {

/// The display width of a title in the search results, in units of a narrow letter: "m",
/// "w", "W" weigh 3; "i", "I", "f", "j", "k", "l", "r", "t", "!", ",", ";", ".", space,
/// "|", '"' and "'" weigh 1; every other character 2. 0 for a blank title.
int TitleWidth(const QString &title);

/// The page's text as a crawler reads it, one entry per text node or ALT value, in document
/// order; the content of <noframes> is read as HTML. Script and style contents and comments are no text; entities are
/// decoded once by the parser; "©" is dropped; runs of white space (line breaks included) become one space; entries
/// holding "<", ">" or "_uacct" are dropped.
QStringList ExtractPageText(const QString &html);

/// The title and the meta data of a page; entities decoded once, white space collapsed. The
/// first <title> counts, as browsers show it; a later meta tag of the same kind replaces an
/// earlier one.
struct PageMeta
{
    QString language; ///< lang of <html> or the content-language meta data
    QString title;
    QString description;
    QString keywords;
    QString robots;
    QString author;
};
PageMeta ReadPageMeta(const QString &html);

/// Meta data and text from one parse of the page (a large page is parsed once).
struct ParsedPage
{
    PageMeta meta;
    QStringList text;
    /// Why the page was not read (too large, nested too deeply), in German; empty when it was.
    QString refusal;
};
ParsedPage ParsePage(const QString &html);

/// Words of the text: runs of characters between white space. An empty text has none.
int CountWords(const QString &text);
int CountWords(const QStringList &lines);

/// The word range the report shows for n words: 0.7·n and 1.2·n, each rounded to the
/// nearest ten with halves going to the even ten (25 words: 20 to 30; 50 words: 40 to 60).
struct WordRange
{
    int low = 0;
    int high = 0;
};
WordRange WordRangeFor(int words);

/// The school grade for the points (at most 33); empty for 0 points.
QString GradeFor(int points);

/// What the page offers the rating.
struct PageFacts
{
    QString title;
    QString description;
    QString keywords;
    QString robots;
    QString author;
    bool headingsPresent = false;
    bool altTextsPresent = false;
    int reportWords = 0;
};

/// The rows of the "Metatag Analyse" table (its opening line and the closing line
/// included) and the points they give.
struct RatedRows
{
    QStringList lines;
    int points = 0;
};
RatedRows MetatagAnalysis(const PageFacts &facts);

/// The keyword density of the page's text.
struct Density
{
    /// The report lines, most striking first.
    QStringList lines;
    /// "count | keyword" for the chart, ascending.
    QStringList chartLines;
    /// The keywords, duplicates (any case) dropped, joined by ", ".
    QString keywordText;
};
/// `keywords` is the keywords meta text (entities decoded); `textLines` the extracted
/// text; `textWords` the density's denominator. The search links come from the templates
/// with "KTQKEYWORD" (any case) replaced by the keyword; a template that is not http/https
/// gives no link.
Density KeywordDensity(const QString &keywords,
    const QStringList &textLines,
    int textWords,
    const QString &googleTemplate,
    const QString &bingTemplate);

/// Syllables of a word: groups of vowels (a, e, i, o, u, y, ä, ö, ü; a diphthong is one
/// group). In English a final silent "e" (not "le") is no syllable. At least 1.
int CountSyllables(const QString &word, bool english);

/// The readability figures of a text.
struct Readability
{
    bool english = false;
    int sentences = 0;
    int words = 0;
    int syllables = 0;
    double flesch = 0; ///< German: Amstad's reading ease; English: Flesch reading ease
    double wiener = 0; ///< first Wiener Sachtextformel (German texts only)
};
/// `language` is the page's declared language ("de", "en-GB" …); when empty, the text's most
/// common function words decide. Sentences end at ".", "!", "?" or a text line's end.
Readability MeasureReadability(const QStringList &textLines, const QString &language);
/// The report section of the readability figures.
QStringList ReadabilitySection(const Readability &r);

/// The page bytes as text: the charset of the Content-Type answer header or of the page's
/// own meta tag, else UTF-8 when the bytes are valid UTF-8, else Windows-1252. Umlauts
/// read wrongly as two characters are repaired only on text decoded as Windows-1252.
QString DecodePage(const QByteArray &body, const QByteArray &contentType);
/// The charset DecodePage() reads these bytes in: the declared one where it decodes them
/// cleanly, else "utf-8" or "windows-1252".
QByteArray PageCharset(const QByteArray &body, const QByteArray &contentType);
/// The bytes `text` takes in `charset` (as PageCharset() names it): a text measured against
/// the page's own bytes is measured in the page's encoding, not in a re-encoding.
qint64 EncodedSize(const QString &text, const QByteArray &charset);

} // namespace Onsite

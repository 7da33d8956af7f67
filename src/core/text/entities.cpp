/*
 * Decodes HTML character references and a few misread UTF-8 umlaut pairs in fetched page text, and
 * escapes text for markup. DecodeEntities is a quick pass of fixed replacements over the whole
 * string: common entities in any case, umlaut entities in exact case, then the misread pairs.
 * DecodeCharacterReferences scans left to right instead. After "&#" it tries a numeric reference,
 * otherwise a named one from the table, and it copies any "&" that starts neither. Every code
 * point it produces goes through appendCodePoint, which maps the C1 range through Windows-1252 and
 * replaces values that cannot be characters.
 */
#include "entities.h"

#include "core/text/codepage.h"

using namespace Qt::StringLiterals;

namespace {

// The views point at string literals, so the tables are constant and own no storage.
struct Replacement
{
    QStringView search;
    QStringView replace;
};

// The second character of each pair is the Windows-1252 reading of the UTF-8 trail byte
// (9C, BC, 84, A4, 96, B6, 9F).
constexpr Replacement MisreadUtf8[] = {
    { u"\u00C3\u0153", u"\u00DC" }, // Ü
    { u"\u00C3\u00BC", u"\u00FC" }, // ü
    { u"\u00C3\u201E", u"\u00C4" }, // Ä
    { u"\u00C3\u00A4", u"\u00E4" }, // ä
    { u"\u00C3\u2013", u"\u00D6" }, // Ö
    { u"\u00C3\u00B6", u"\u00F6" }, // ö
    { u"\u00C3\u0178", u"\u00DF" }, // ß
};

// Applied first and case-insensitively, so "&AMP;" also decodes. Each rule runs over the output of
// the ones before it, so order shows: "&amp;quot;" ends as a quote, but "&amp;gt;" ends as "&gt;"
// because the gt rule has already run.
constexpr Replacement AnyCase[] = {
    { u"&gt;", u">" },
    { u"&lt;", u"<" },
    { u"&amp;", u"&" },
    { u"&nbsp;", u" " },
    { u"&quot;", u"\"" },
    { u"&copy;", u"\u00A9" },
    { u"&szlig;", u"\u00DF" },
};

// Case-sensitive because only the case of the name decides the case of the letter.
constexpr Replacement ExactCase[] = {
    { u"&Uuml;", u"\u00DC" },
    { u"&uuml;", u"\u00FC" },
    { u"&Auml;", u"\u00C4" },
    { u"&auml;", u"\u00E4" },
    { u"&Ouml;", u"\u00D6" },
    { u"&ouml;", u"\u00F6" },
};

struct NamedReference
{
    QStringView name;
    char32_t codePoint;
    bool legacy; ///< browsers also read it without the ";"
};

// The named references German pages and their shop and blog software write; names are exact.
constexpr NamedReference Named[] = {
    { u"amp", U'&', true },
    { u"lt", U'<', true },
    { u"gt", U'>', true },
    { u"quot", U'"', true },
    { u"apos", U'\'', false },
    { u"nbsp", 0xA0, true },
    { u"copy", 0xA9, true },
    { u"reg", 0xAE, true },
    { u"sect", 0xA7, true },
    { u"deg", 0xB0, true },
    { u"shy", 0xAD, true },
    { u"middot", 0xB7, true },
    { u"laquo", 0xAB, true },
    { u"raquo", 0xBB, true },
    { u"times", 0xD7, true },
    { u"Auml", 0xC4, true },
    { u"Ouml", 0xD6, true },
    { u"Uuml", 0xDC, true },
    { u"auml", 0xE4, true },
    { u"ouml", 0xF6, true },
    { u"uuml", 0xFC, true },
    { u"szlig", 0xDF, true },
    { u"eacute", 0xE9, true },
    { u"egrave", 0xE8, true },
    { u"aacute", 0xE1, true },
    { u"agrave", 0xE0, true },
    { u"euro", 0x20AC, false },
    { u"ndash", 0x2013, false },
    { u"mdash", 0x2014, false },
    { u"hellip", 0x2026, false },
    { u"bdquo", 0x201E, false },
    { u"ldquo", 0x201C, false },
    { u"rdquo", 0x201D, false },
    { u"lsquo", 0x2018, false },
    { u"rsquo", 0x2019, false },
    { u"sbquo", 0x201A, false },
    { u"bull", 0x2022, false },
    { u"trade", 0x2122, false },
};

// Only ASCII letters and digits count, so a reference name ends at any other character, non-ASCII
// letters included.
bool isAsciiAlnum(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The value of one digit, or -1 when the character is no digit of that base. For example, "a" in
// base 10 gives 10, which is not below 10, so the result is -1.
int digitValue(QChar c, int base)
{
    int v = -1;
    if (c >= u'0' && c <= u'9')
        v = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'f')
        v = c.unicode() - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        v = c.unicode() - u'A' + 10;
    return v < base ? v : -1;
}

void appendCodePoint(QString &out, char32_t cp)
{
    if (cp >= 0x80 && cp <= 0x9F) {
        // Browsers read these as the Windows-1252 characters pages mean by them.
        out += fromCp1252(QByteArray(1, char(cp)));
        return;
    }
    // Zero, values beyond Unicode and surrogate values cannot stand as a character, so they become
    // U+FFFD.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        out += QChar::ReplacementCharacter;
        return;
    }
    out += QString::fromUcs4(&cp, 1);
}

// A numeric reference at `at` ("&#…"); the characters it took, 0 when it is none.
qsizetype numericReference(const QString &text, qsizetype at, QString &out)
{
    // Starts after "&#". An "x" or "X" switches to hexadecimal.
    qsizetype i = at + 2;
    int base = 10;
    if (i < text.size() && (text.at(i) == u'x' || text.at(i) == u'X')) {
        base = 16;
        ++i;
    }
    const qsizetype digitsStart = i;
    char32_t value = 0;
    bool tooLarge = false;
    while (i < text.size()) {
        const int d = digitValue(text.at(i), base);
        if (d < 0)
            break;
        // Once the value passes 0x10FFFF, further digits are consumed but not added. The largest
        // value reached is 0x10FFFF * 16 + 15, so char32_t never overflows, and the reference ends
        // as U+FFFD.
        if (value > 0x10FFFF)
            tooLarge = true; // keep reading the digits, but never overflow
        else
            value = value * char32_t(base) + char32_t(d);
        ++i;
    }
    // "&#;" or "&#x" without digits is no reference, and the caller copies the "&".
    if (i == digitsStart)
        return 0;
    // The semicolon is optional. "&#228x" appends U+00E4 and returns 5, so the "x" is copied next.
    if (i < text.size() && text.at(i) == u';')
        ++i;
    appendCodePoint(out, tooLarge ? char32_t(0x110000) : value);
    return i - at;
}

// A named reference at `at` ("&name;"); the characters it took, 0 when it is none.
qsizetype namedReference(const QString &text, qsizetype at, QString &out)
{
    // The name is the run of ASCII letters and digits after "&". With a ";" only an exact table
    // name counts: "&euro;" gives U+20AC and takes 6 characters.
    qsizetype end = at + 1;
    while (end < text.size() && isAsciiAlnum(text.at(end)))
        ++end;
    const QStringView name = QStringView(text).mid(at + 1, end - at - 1);
    if (name.isEmpty())
        return 0;
    const bool semicolon = end < text.size() && text.at(end) == u';';
    for (const NamedReference &ref : Named) {
        if (semicolon && name == ref.name) {
            appendCodePoint(out, ref.codePoint);
            return end + 1 - at;
        }
    }
    // Without ";" only an old name at the start of the run, and only where it cannot be part
    // of a query ("&copy=2", "&amplifier").
    for (const NamedReference &ref : Named) {
        if (!ref.legacy || !name.startsWith(ref.name))
            continue;
        const qsizetype after = at + 1 + ref.name.size();
        // A letter, digit or "=" right after the old name means a longer word or a query field.
        // "&lt3" stays as it is, while "&lt 3" gives "< 3".
        if (after < text.size() && (text.at(after) == u'=' || isAsciiAlnum(text.at(after)) || text.at(after) == u';'))
            continue;
        appendCodePoint(out, ref.codePoint);
        return after - at;
    }
    return 0;
}

void replaceAll(QString &text, const Replacement &r, Qt::CaseSensitivity cs)
{
    // The pointer-and-length overload works on the views directly, without building QString copies
    // of the literals.
    text.replace(r.search.data(), r.search.size(), r.replace.data(), r.replace.size(), cs);
}

} // namespace

QString DecodeEntities(const QString &text)
{
    QString result = text;
    // Every search string starts with "&" or with U+00C3. U+00E3 is also checked because the
    // misread pairs are replaced case-insensitively and U+00E3 is the lower-case form of U+00C3.
    if (!result.contains(u'&') && !result.contains(u'\u00C3') && !result.contains(u'\u00E3'))
        return result;
    // The any-case entities run before the exact-case ones, so "&amp;auml;" becomes "&auml;" and
    // then "ä".
    for (const Replacement &r : AnyCase)
        replaceAll(result, r, Qt::CaseInsensitive);
    for (const Replacement &r : ExactCase)
        replaceAll(result, r, Qt::CaseSensitive);
    for (const Replacement &r : MisreadUtf8)
        replaceAll(result, r, Qt::CaseInsensitive);
    return result;
}

QString DecodeCharacterReferences(const QString &value)
{
    // Text up to the first "&" is copied in one piece, and text without any "&" is returned
    // unchanged.
    const qsizetype first = value.indexOf(u'&');
    if (first < 0)
        return value;
    QString out = value.left(first);
    out.reserve(value.size());
    qsizetype i = first;
    // Each reference is decoded once and what it produces is never rescanned. So "&amp;lt;" gives
    // "&lt;", unlike DecodeEntities.
    while (i < value.size()) {
        if (value.at(i) != u'&') {
            out += value.at(i);
            ++i;
            continue;
        }
        qsizetype taken = 0;
        if (i + 1 < value.size() && value.at(i + 1) == u'#')
            taken = numericReference(value, i, out);
        else
            taken = namedReference(value, i, out);
        // Neither form matched, so the "&" is kept as text and the scan moves on by one.
        if (taken == 0) {
            out += u'&';
            taken = 1;
        }
        i += taken;
    }
    return out;
}

// The four markup characters are always escaped. The apostrophe becomes whatever text the caller
// passes, which may be an entity or the apostrophe itself. The reserve adds an eighth of the
// length for the longer entities.
QString EscapeMarkup(const QString &text, QStringView apostrophe)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        case u'\'':
            out += apostrophe;
            break;
        default:
            out += c;
        }
    }
    return out;
}

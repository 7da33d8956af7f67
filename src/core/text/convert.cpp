/*
 * Implements the text conversions declared in convert.h: umlaut repair in byte and text form,
 * reduction of any text to Windows-1252 characters, file-name and transliteration helpers,
 * splitting, and single-pass placeholder replacement. One table, kRepairRules, drives both
 * repairs. The byte form applies it directly. The QString form decodes each entry once through
 * fromCp1252, so it matches the same sequences as the byte form for text that fits the code page.
 * WideToAnsiRepaired ends with RepairUmlauts and SafeFileName begins with it, so any change to the
 * table reaches both.
 */
#include "convert.h"

#include "codepage.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// One repair: every occurrence of search becomes replace. Both are NUL-terminated byte strings, so
// neither can hold a zero byte.
struct ByteRule
{
    const char *search;
    const char *replace;
};

// Applied in this order; the order matters where sequences overlap (0x80 before E2 82).
constexpr std::array<ByteRule, 24> kRepairRules { {
    { "\xC3\x9C", "\xDC" }, // Ü
    { "\xC3\xBC", "\xFC" }, // ü
    { "\xC3\x84", "\xC4" }, // Ä
    { "\xC3\x22", "\xC4" }, // Ä
    { "\xC3\xA4", "\xE4" }, // ä
    { "\xC3\xFB", "\xD6" }, // Ö
    { "\xC3\x96", "\xD6" }, // Ö
    { "\xC3\xB6", "\xF6" }, // ö
    { "\xC3\x9F", "\xDF" }, // ß
    { "\x80", "Euro" },
    { "\xE2\x82", "Euro" },
    { "\xE9\xBC", "\xFC" }, // ü
    { "\xE9\xB6", "\xF6" }, // ö
    { "\xE9\xA4", "\xE4" }, // ä
    { "\xE9\x9C", "\xDC" }, // Ü
    { "\xE9\x96", "\xD6" }, // Ö
    { "\xE9\x84", "\xC4" }, // Ä
    { "\xE9\x9F", "\xDF" }, // ß
    { "\xA1\xE9", "\xE8" }, // è
    { "\xE9\xA9", "\xE1" }, // á
    { "\xE9\xA8", "\xE0" }, // à
    { "\xE9\xB3", "\xF3" }, // ó
    { "\xE9\xB2", "\xF2" }, // ò
    { "\xE9\xB4", "\xF4" }, // ô
} };

} // namespace

// Runs the rules in table order over the whole array, each on the output of the previous one, so a
// later rule sees the bytes an earlier one produced.
QByteArray RepairUmlauts(const QByteArray &ansi)
{
    QByteArray out = ansi;
    for (const ByteRule &rule : kRepairRules)
        out.replace(QByteArray(rule.search), QByteArray(rule.replace));
    return out;
}

QString RepairUmlauts(const QString &text)
{
    // The audits repair every head tag of every page, so the rules are decoded once and a
    // text that holds none of their first characters (most do) is passed through as it is.
    struct TextRule
    {
        QString search;
        QString replace;
    };
    // Built once on first use. Each entry becomes the characters its bytes stand for in
    // Windows-1252, so the text rules match what the byte rules match.
    static const auto rules = [] {
        std::array<TextRule, kRepairRules.size()> decoded;
        for (std::size_t i = 0; i < kRepairRules.size(); ++i)
            decoded[i]
                = { fromCp1252(QByteArray(kRepairRules[i].search)), fromCp1252(QByteArray(kRepairRules[i].replace)) };
        return decoded;
    }();
    // The distinct first characters of all search strings. front() is valid because no search
    // string in the table is empty.
    static const QString firstChars = [] {
        QString chars;
        for (const TextRule &rule : rules) {
            if (!chars.contains(rule.search.front()))
                chars += rule.search.front();
        }
        return chars;
    }();
    // A text in which no character can start a rule cannot change, so it is returned as it is,
    // without copying and without running the 24 replace calls.
    const bool mayMatch = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return firstChars.contains(c); });
    if (!mayMatch)
        return text;
    QString out = text;
    for (const TextRule &rule : rules)
        out.replace(rule.search, rule.replace);
    return out;
}

QString WideToAnsiRepaired(const QString &wide)
{
    if (wide.isEmpty())
        return QString();
    // Composition turns a base letter followed by a combining mark into one character where
    // Unicode has it, so the result can map to a code-page character. Marks left over after
    // composition are dropped below.
    const QString composed = wide.normalized(QString::NormalizationForm_C);
    QString ansi;
    ansi.reserve(composed.size());
    for (qsizetype i = 0; i < composed.size(); ++i) {
        const QChar c = composed.at(i);
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        // A surrogate pair is one character outside the code page, so it becomes a single "?"
        // rather than two.
        if (c.isHighSurrogate() && i + 1 < composed.size() && composed.at(i + 1).isLowSurrogate()) {
            ++i;
            ansi.append(u'?');
            continue;
        }
        // NUL is kept although cp1252Byte answers 0 for it, because 0 is also its "no byte"
        // answer.
        ansi.append(c.unicode() == 0 || cp1252Byte(c) != 0 ? c : QChar(u'?'));
    }
    return RepairUmlauts(ansi);
}

QString SafeFileName(const QString &text)
{
    // Repairs first, so misread umlauts turn into real ones and are transliterated below. Example:
    // "Müller & Co." gives "Müller_a_Co_", then "Mueller_a_Co_", and finally "mueller_a_co_".
    const QString repaired = RepairUmlauts(text);
    static const QString toUnderscore = u" '.-!$%=\"§?,´`€éáúóêâûô"_s;
    static const QString toX = u"*:()\\/><"_s;
    QString out;
    out.reserve(repaired.size() + 8);
    for (const QChar c : repaired) {
        if (toUnderscore.contains(c))
            out.append(u'_');
        else if (c == u'&')
            out.append(u'a');
        else if (toX.contains(c))
            out.append(u'x');
        else
            out.append(c);
    }
    // Runs after the character mapping. Letters not listed here or above (such as "è") pass
    // through unchanged, apart from lower-casing.
    out.replace(u"Ä"_s, u"Ae"_s)
        .replace(u"Ö"_s, u"Oe"_s)
        .replace(u"Ü"_s, u"Ue"_s)
        .replace(u"ß"_s, u"ss"_s)
        .replace(u"ä"_s, u"ae"_s)
        .replace(u"ö"_s, u"oe"_s)
        .replace(u"ü"_s, u"ue"_s);
    return out.toLower();
}

QString TransliterateUmlauts(const QString &text)
{
    QString out = text;
    out.replace(u"ä"_s, u"ae"_s)
        .replace(u"ü"_s, u"ue"_s)
        .replace(u"ö"_s, u"oe"_s)
        .replace(u"Ä"_s, u"Ae"_s)
        .replace(u"Ü"_s, u"Ue"_s)
        .replace(u"Ö"_s, u"Oe"_s)
        .replace(u"ß"_s, u"ss"_s);
    return out;
}

QStringList SplitText(const QString &text, const QString &separator)
{
    // Splitting on an empty separator would cut between characters, hence the guard.
    // KeepEmptyParts keeps empty fields, so "a;;b" with ";" gives three parts.
    if (separator.isEmpty())
        return { text };
    return text.split(separator, Qt::KeepEmptyParts);
}

QString ReplaceInOnePass(const QString &text, const QList<Substitution> &substitutions)
{
    // Empty placeholders are dropped so the scan always advances. The stable sort puts longer
    // placeholders first and keeps the given order among equal lengths. The first match found is
    // then the longest one, and among equal lengths the earlier listed one wins.
    QList<Substitution> byLength = substitutions;
    byLength.removeIf([](const Substitution &s) { return s.first.isEmpty(); });
    std::stable_sort(byLength.begin(), byLength.end(), [](const Substitution &a, const Substitution &b) {
        return a.first.size() > b.first.size();
    });
    QString out;
    out.reserve(text.size());
    const QStringView view(text);
    qsizetype at = 0;
    while (at < view.size()) {
        const Substitution *found = nullptr;
        for (const Substitution &s : std::as_const(byLength)) {
            // The scan compares every placeholder at every position, so its cost grows with text
            // length times placeholder count. Example: with "KTQ" and "KTQPASSWORT", the text
            // "KTQPASSWORT!" takes the longer one, advances 11, and then copies "!".
            if (view.mid(at).startsWith(s.first)) {
                found = &s;
                break;
            }
        }
        if (found) {
            out += found->second;
            at += found->first.size();
        } else {
            out += view.at(at);
            ++at;
        }
    }
    return out;
}

#include "entities.h"

using namespace Qt::StringLiterals;

namespace {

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

constexpr Replacement AnyCase[] = {
    { u"&gt;", u">" },
    { u"&lt;", u"<" },
    { u"&amp;", u"&" },
    { u"&nbsp;", u" " },
    { u"&quot;", u"\"" },
    { u"&copy;", u"\u00A9" },
    { u"&szlig;", u"\u00DF" },
};

constexpr Replacement ExactCase[] = {
    { u"&Uuml;", u"\u00DC" },
    { u"&uuml;", u"\u00FC" },
    { u"&Auml;", u"\u00C4" },
    { u"&auml;", u"\u00E4" },
    { u"&Ouml;", u"\u00D6" },
    { u"&ouml;", u"\u00F6" },
};

void replaceAll(QString &text, const Replacement &r, Qt::CaseSensitivity cs)
{
    text.replace(r.search.data(), r.search.size(), r.replace.data(), r.replace.size(), cs);
}

} // namespace

QString DecodeEntities(const QString &text)
{
    QString result = text;
    if (!result.contains(u'&') && !result.contains(u'\u00C3') && !result.contains(u'\u00E3'))
        return result;
    for (const Replacement &r : AnyCase)
        replaceAll(result, r, Qt::CaseInsensitive);
    for (const Replacement &r : ExactCase)
        replaceAll(result, r, Qt::CaseSensitive);
    for (const Replacement &r : MisreadUtf8)
        replaceAll(result, r, Qt::CaseInsensitive);
    return result;
}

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

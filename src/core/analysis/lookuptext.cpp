#include "core/analysis/lookuptext.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Lookup {

namespace {

    const QString NoResults = u"No results found for"_s;

    QString removeAll(QString text, const QString &part, Qt::CaseSensitivity cs = Qt::CaseInsensitive)
    {
        if (!part.isEmpty())
            text.remove(part, cs);
        return text;
    }

    QString withoutSeparators(QString text)
    {
        text.remove(u'.');
        text.remove(u',');
        return text;
    }

    QStringList pageLines(const QString &page)
    {
        QString text = page;
        text.replace(u"\r\n"_s, u"\n"_s);
        text.replace(u'\r', u'\n');
        return text.split(u'\n');
    }

} // namespace

QString DigitsOnly(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits.isEmpty() ? u"0"_s : digits;
}

QString StripTags(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool inTag = false;
    for (const QChar c : text) {
        if (inTag) {
            if (c == u'>')
                inTag = false;
        } else if (c == u'<') {
            inTag = true;
        } else {
            out += c;
        }
    }
    return out;
}

QString RepairGermanLetters(const QString &text)
{
    static const struct
    {
        const char16_t *from;
        const char16_t *to;
    } pairs[] = {
        { u"\u00C3\u00B6", u"ö" },
        { u"\u00C3\u00A4", u"ä" },
        { u"\u00C3\u00BC", u"ü" },
        { u"\u00C3\u0084", u"Ä" },
        { u"\u00C3\u009C", u"Ü" },
        { u"\u00C3\u0096", u"Ö" },
        { u"\u00C3\u009F", u"ß" },
    };
    QString out = text;
    for (const auto &pair : pairs)
        out.replace(QString::fromUtf16(pair.from), QString::fromUtf16(pair.to));
    return out;
}

QString SiteText(const QString &address)
{
    QString site = address.trimmed();
    site.remove(u"https://"_s, Qt::CaseInsensitive);
    site.remove(u"http://"_s, Qt::CaseInsensitive);
    return site;
}

QString SiteTextWithoutWww(const QString &address)
{
    QString site = SiteText(address);
    site.remove(u"www."_s, Qt::CaseInsensitive);
    return site;
}

QString HostOfSite(const QString &site)
{
    QString host = site;
    for (const QChar stop : { u'/', u':', u'?', u'#' }) {
        const qsizetype at = host.indexOf(stop);
        if (at >= 0)
            host.truncate(at);
    }
    return host;
}

QString ComparisonHost(const QString &address)
{
    QString host = address.trimmed();
    for (const QString &prefix : { u"https://"_s, u"http://"_s }) {
        const qsizetype at = host.indexOf(prefix);
        if (at >= 0)
            host.remove(at, prefix.size());
    }
    const qsizetype slash = host.indexOf(u'/');
    if (slash >= 0)
        host.truncate(slash);
    return host;
}

QString ComparisonHostWithoutWww(const QString &address)
{
    QString host = ComparisonHost(address);
    const qsizetype at = host.indexOf(u"www."_s);
    if (at >= 0)
        host.remove(at, 4);
    return host;
}

QStringList BreakLines(const QString &page, const QStringList &tags)
{
    QStringList out;
    for (const QString &line : pageLines(page)) {
        QString current;
        qsizetype pos = 0;
        while (pos < line.size()) {
            qsizetype best = -1;
            qsizetype bestLength = 0;
            for (const QString &tag : tags) {
                const qsizetype at = line.indexOf(tag, pos, Qt::CaseInsensitive);
                if (at >= 0 && (best < 0 || at < best)) {
                    best = at;
                    bestLength = tag.size();
                }
            }
            if (best < 0) {
                current += line.mid(pos);
                break;
            }
            current += line.mid(pos, best + bestLength - pos);
            out << current;
            current.clear();
            pos = best + bestLength;
        }
        if (!current.isEmpty() || line.isEmpty())
            out << current;
    }
    return out;
}

std::optional<QString> MatchInPage(
    const QString &page, const QString &pattern1, const QString &pattern2, bool caseInsensitive)
{
    const QStringList lines = BreakLines(page, { u"</a>"_s, u"</td>"_s, u"</div>"_s });
    for (const QString &pattern : { pattern1, pattern2 }) {
        if (pattern.isEmpty())
            continue;
        QRegularExpression re(
            pattern, caseInsensitive ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption);
        if (!re.isValid())
            return std::nullopt;
        for (const QString &line : lines) {
            const QRegularExpressionMatch match = re.match(line);
            if (!match.hasMatch())
                continue;
            if (line.contains(NoResults))
                return QString();
            return re.captureCount() >= 1 ? match.captured(1) : QString();
        }
    }
    return std::nullopt;
}

std::optional<QString> TextBetweenInPage(const QString &page, const QString &start, const QString &end)
{
    if (start.isEmpty() || end.isEmpty())
        return std::nullopt;
    const QStringList lines = BreakLines(page, { u"</a>"_s });
    for (const QString &raw : lines) {
        const QString line = RepairGermanLetters(raw);
        if (line.contains(NoResults))
            return QString();
        const qsizetype from = line.indexOf(start);
        if (from < 0)
            continue;
        // The end marker counts only after the start marker: an end marker earlier in the
        // line (a closing tag of the page's head, say) must not turn a figure into nothing.
        const qsizetype begin = from + start.size();
        const qsizetype to = line.indexOf(end, begin);
        if (to < 0)
            continue;
        QString result = withoutSeparators(line.mid(begin, to - begin)).trimmed();
        result = removeAll(result, u"ungefähr"_s);
        return StripTags(result).trimmed();
    }
    return std::nullopt;
}

std::optional<QString> SearchResultCount(const QString &page)
{
    QString text = page;
    text.replace(u"<div id=\"resultStats\">"_s, u"~1~"_s, Qt::CaseInsensitive);
    text.replace(u"<div id=resultStats>"_s, u"~1~"_s, Qt::CaseInsensitive);
    text.replace(u" result"_s, u"~2~"_s, Qt::CaseInsensitive);
    text.remove(u"about"_s, Qt::CaseInsensitive);
    const QStringList lines = BreakLines(text, { u"</a>"_s, u"</b>"_s, u"</div>"_s, u"</button>"_s });
    for (const QString &raw : lines) {
        const QString line = RepairGermanLetters(raw);
        if (line.contains(NoResults))
            return QString();
        const qsizetype from = line.indexOf(u"~1~"_s);
        if (from < 0)
            continue;
        const qsizetype to = line.indexOf(u"~2~"_s, from + 3);
        if (to < 0)
            continue;
        QString result = withoutSeparators(line.mid(from + 3, to - from - 3)).trimmed();
        result = removeAll(result, u"ungefähr"_s);
        return StripTags(result).trimmed();
    }
    return std::nullopt;
}

std::optional<QString> LineAfterMarker(
    const QString &page, const QString &marker, const QString &removal1, const QString &removal2)
{
    const QStringList lines = page.split(u'\n');
    const QString wanted = marker.toLower();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!RepairGermanLetters(lines.at(i)).toLower().contains(wanted))
            continue;
        if (i + 1 >= lines.size())
            return std::nullopt;
        QString next = RepairGermanLetters(lines.at(i + 1)).trimmed();
        next = removeAll(next, removal1);
        next = removeAll(next, removal2);
        next = removeAll(next, u"ungefähr"_s);
        return StripTags(next).trimmed();
    }
    return std::nullopt;
}

QString GermanMonthNames(const QString &text)
{
    static const struct
    {
        const char16_t *english;
        const char16_t *german;
    } months[] = {
        { u"January", u"Januar" },
        { u"February", u"Februar" },
        { u"March", u"März" },
        { u"May", u"Mai" },
        { u"June", u"Juni" },
        { u"July", u"Juli" },
        { u"October", u"Oktober" },
        { u"December", u"Dezember" },
    };
    QString out = text;
    for (const auto &month : months)
        out.replace(QString::fromUtf16(month.english), QString::fromUtf16(month.german));
    return out;
}

std::optional<QString> GetDomainAge(const QString &page)
{
    const auto line = LineAfterMarker(page, u"date first seen</th>"_s, u"<td width=\"37%\">"_s, u"</td>"_s);
    if (!line)
        return std::nullopt;
    return GermanMonthNames(*line);
}

namespace {

    // One step of a JSON path: a key, optionally followed by "[n]" or "[member=value]".
    struct PathStep
    {
        QString key;
        bool hasIndex = false;
        int index = 0;
        bool hasFilter = false;
        QString filterMember;
        QString filterValue;
    };

    std::optional<QList<PathStep>> parsePath(const QString &path)
    {
        QList<PathStep> steps;
        if (path.trimmed().isEmpty())
            return steps;
        for (const QString &part : path.split(u'.')) {
            PathStep step;
            const qsizetype open = part.indexOf(u'[');
            if (open < 0) {
                step.key = part;
            } else {
                if (!part.endsWith(u']'))
                    return std::nullopt;
                step.key = part.left(open);
                const QString inner = part.mid(open + 1, part.size() - open - 2);
                const qsizetype eq = inner.indexOf(u'=');
                if (eq >= 0) {
                    step.hasFilter = true;
                    step.filterMember = inner.left(eq);
                    step.filterValue = inner.mid(eq + 1);
                } else {
                    bool ok = false;
                    step.index = inner.toInt(&ok);
                    if (!ok || step.index < 0)
                        return std::nullopt;
                    step.hasIndex = true;
                }
            }
            steps << step;
        }
        return steps;
    }

    // Beyond 2^53 a double no longer holds every whole number, so no figure of a service can
    // be stated exactly there; "totalhits":1e300 is a broken answer, not a count.
    constexpr double LargestExactWhole = 9007199254740992.0;

    bool isFigure(double d)
    {
        return std::isfinite(d) && d >= -LargestExactWhole && d <= LargestExactWhole;
    }

    QString scalarText(const QJsonValue &value)
    {
        if (value.isString())
            return value.toString();
        if (value.isDouble()) {
            const double d = value.toDouble();
            // Range first: converting a double outside qint64 is undefined.
            if (!isFigure(d))
                return QString();
            if (d == std::trunc(d))
                return QString::number(static_cast<qint64>(d));
            return QString::number(d, 'f');
        }
        if (value.isBool())
            return value.toBool() ? u"true"_s : u"false"_s;
        return QString();
    }

    bool matchesFilter(const QJsonValue &element, const PathStep &step)
    {
        return element.isObject() && scalarText(element.toObject().value(step.filterMember)) == step.filterValue;
    }

    // Walks the path; the last step's filter is left to the caller when `stopBeforeLastFilter`.
    std::optional<QJsonValue> walk(const QJsonValue &root, const QList<PathStep> &steps, bool stopBeforeLastFilter)
    {
        QJsonValue current = root;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const PathStep &step = steps.at(i);
            if (!step.key.isEmpty()) {
                if (!current.isObject() || !current.toObject().contains(step.key))
                    return std::nullopt;
                current = current.toObject().value(step.key);
            }
            if (step.hasIndex) {
                if (!current.isArray() || step.index >= current.toArray().size())
                    return std::nullopt;
                current = current.toArray().at(step.index);
            } else if (step.hasFilter) {
                if (!current.isArray())
                    return std::nullopt;
                if (stopBeforeLastFilter && i == steps.size() - 1)
                    return current;
                bool found = false;
                const QJsonArray array = current.toArray();
                for (const QJsonValue &element : array) {
                    if (matchesFilter(element, step)) {
                        current = element;
                        found = true;
                        break;
                    }
                }
                if (!found)
                    return std::nullopt;
            }
        }
        return current;
    }

    std::optional<QJsonValue> parseJson(const QByteArray &json)
    {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
        if (error.error != QJsonParseError::NoError || doc.isNull())
            return std::nullopt;
        return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    }

} // namespace

std::optional<QString> JsonField(const QByteArray &json, const QString &path)
{
    const auto root = parseJson(json);
    const auto steps = parsePath(path);
    if (!root || !steps)
        return std::nullopt;
    const auto value = walk(*root, *steps, false);
    if (!value || value->isObject() || value->isArray() || value->isNull() || value->isUndefined())
        return std::nullopt;
    if (value->isDouble() && !isFigure(value->toDouble()))
        return std::nullopt;
    return scalarText(*value);
}

std::optional<int> JsonCount(const QByteArray &json, const QString &path)
{
    const auto root = parseJson(json);
    const auto steps = parsePath(path);
    if (!root || !steps)
        return std::nullopt;
    const auto value = walk(*root, *steps, true);
    if (!value || !value->isArray())
        return std::nullopt;
    const QJsonArray array = value->toArray();
    if (steps->isEmpty() || !steps->last().hasFilter)
        return static_cast<int>(array.size());
    int count = 0;
    for (const QJsonValue &element : array) {
        if (matchesFilter(element, steps->last()))
            ++count;
    }
    return count;
}

QString TimestampAsDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    static const QRegularExpression stamp(u"^\\d{14}$"_s);
    if (!stamp.match(trimmed).hasMatch())
        return text;
    const QDateTime at = QDateTime::fromString(trimmed, u"yyyyMMddHHmmss"_s);
    if (!at.isValid())
        return text;
    return at.toString(u"dd.MM.yyyy HH:mm:ss"_s);
}

QString IsoDateAsMonthYear(const QString &text)
{
    const QString trimmed = text.trimmed();
    QDate date = QDateTime::fromString(trimmed, Qt::ISODate).date();
    if (!date.isValid())
        date = QDate::fromString(trimmed.left(10), Qt::ISODate);
    if (!date.isValid())
        return text;
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, u"MMMM yyyy"_s);
}

} // namespace Lookup

#include "rankingtemplate.h"

#include "core/text/convert.h"
#include "core/text/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString Settings = u"SETTINGS"_s;
const QString KeywordPlaceholder = u"KTQKEYWORD"_s;
const QString PositionPlaceholder = u"KTQPOS"_s;

QString rankingFilePath(const QString &templateFolder, const QString &engineName)
{
    const QString wanted = engineName + u".ran"_s;
    if (QFileInfo::exists(templateFolder + wanted))
        return templateFolder + wanted;
    const QStringList files = rankingTemplateFiles(templateFolder);
    for (const QString &file : files) {
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return templateFolder + file;
    }
    return QString();
}

// A replacement text comes from the template and is meant as address text ("+", "%20",
// "%22"); only the two characters an address cannot carry raw are encoded.
QString addressSafe(const QString &text)
{
    QString safe = text;
    safe.replace(u' ', u"%20"_s);
    safe.replace(u'"', u"%22"_s);
    return safe;
}

} // namespace

int RankingTemplate::position(int pageIndex) const
{
    const qint64 factor = hasStep && step > 0 ? step : 10;
    const qint64 value = qint64(pageIndex) * factor + offset;
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QStringList rankingTemplateFiles(const QString &templateFolder)
{
    return QDir(templateFolder).entryList({ u"*.ran"_s }, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

RankingTemplate ReadRankingTemplate(const QString &templateFolder, const QString &engineName)
{
    RankingTemplate tmpl;
    const QString path = rankingFilePath(templateFolder, engineName);
    if (path.isEmpty())
        return tmpl;
    const IniFile ini(path);
    tmpl.basicUrl = ini.readString(Settings, u"BasicURL"_s).trimmed();
    tmpl.replaceSlashInUrl = ini.readString(Settings, u"ReplaceSlashInURL"_s, tmpl.replaceSlashInUrl);
    tmpl.replaceAnfuehrungszeichen
        = ini.readString(Settings, u"ReplaceAnfuehrungszeichen"_s, tmpl.replaceAnfuehrungszeichen);
    const int offset = ini.readInteger(Settings, u"Offset"_s, tmpl.offset);
    if (offset >= RankingTemplate::MinOffset && offset <= RankingTemplate::MaxOffset)
        tmpl.offset = offset;
    else
        tmpl.refusedKeys << u"Offset"_s;
    tmpl.startPos = ini.readInteger(Settings, u"StartPos"_s, tmpl.startPos);
    if (ini.hasKey(Settings, u"Step"_s)) {
        const int step = ini.readInteger(Settings, u"Step"_s, tmpl.step);
        // A step of 0 stays what it was: no factor of its own.
        if (step >= 0 && step <= RankingTemplate::MaxStep) {
            tmpl.hasStep = true;
            tmpl.step = step;
        } else {
            tmpl.refusedKeys << u"Step"_s;
        }
    }
    return tmpl;
}

QString rankingDisplayName(const QString &engineName)
{
    static const QRegularExpression underscores(u"_+"_s);
    QString name = engineName;
    name.replace(underscores, u"."_s);
    return name;
}

QString EncodeRankingTerm(const QString &term, const RankingTemplate &tmpl)
{
    const QString blank = addressSafe(tmpl.replaceSlashInUrl);
    const QString quote = addressSafe(tmpl.replaceAnfuehrungszeichen);
    QString encoded;
    qsizetype start = 0;
    // Encode the runs between blanks and quotes, which the template decides about.
    for (qsizetype i = 0; i <= term.size(); ++i) {
        if (i < term.size() && term.at(i) != u' ' && term.at(i) != u'"')
            continue;
        encoded += QString::fromLatin1(QUrl::toPercentEncoding(term.mid(start, i - start)));
        if (i < term.size())
            encoded += term.at(i) == u' ' ? blank : quote;
        start = i + 1;
    }
    return encoded;
}

QString RankingQueryAddress(const RankingTemplate &tmpl, const QString &term, int pageIndex)
{
    const QString &url = tmpl.basicUrl;
    const qsizetype keyword = url.indexOf(KeywordPlaceholder);
    qsizetype position = url.indexOf(PositionPlaceholder);
    // "KTQPOS" cannot overlap "KTQKEYWORD"; take the first one outside it all the same.
    while (position >= 0 && keyword >= 0 && position >= keyword && position < keyword + KeywordPlaceholder.size())
        position = url.indexOf(PositionPlaceholder, position + 1);

    struct Piece
    {
        qsizetype at;
        qsizetype length;
        QString text;
    };
    QList<Piece> pieces;
    if (keyword >= 0)
        pieces.append({ keyword, KeywordPlaceholder.size(), EncodeRankingTerm(term, tmpl) });
    if (position >= 0)
        pieces.append({ position, PositionPlaceholder.size(), QString::number(tmpl.position(pageIndex)) });
    std::sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.at > b.at; });
    QString address = url;
    for (const Piece &piece : pieces)
        address.replace(piece.at, piece.length, piece.text);
    return address;
}

QString reduceSiteAddress(const QString &text, bool *hadScheme)
{
    const QString lower = text.trimmed().toLower();
    if (hadScheme)
        *hadScheme = lower.contains(u"//"_s);
    const QStringList parts = lower.split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

QString rankingReportFile(const QString &reportsFolder, const QString &projectName)
{
    return reportsFolder + u"Ranking_"_s + SafeFileName(projectName) + u".html"_s;
}

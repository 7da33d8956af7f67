/*
 * Reads and writes the meta tag generator's answers and turns them into HTML or XHTML head lines.
 * "metatags.met" holds the answers as 18 lines that are read back by position, so
 * metaTagSettingsLines and parseMetaTagSettings must list the fields in the same order. The six
 * choices are indexes into option lists that readMetaTagOptions reads, and clampMetaTagChoices
 * keeps each index inside its list. The caller puts the chosen options into a MetaTagRequest for
 * generateMetaTags, which passes every user-typed value through markupText before writing it into
 * a tag.
 */
#include "metatags.h"

#include "core/app/programinfo.h"
#include "core/text/entities.h"
#include "core/text/linefile.h"

using namespace Qt::StringLiterals;

namespace {

const QString SettingsHeader = u"[METATTAGS]"_s;
constexpr int SettingsLineCount = 18;
const QString DateFormat = u"dd.MM.yyyy"_s;
const QString TagDateFormat = u"yyyy-MM-dd"_s;

QString boolText(bool value)
{
    // Written as lower-case "true"/"false"; the reader accepts "true" in any letter case.
    return value ? u"true"_s : u"false"_s;
}

// The value of a line: everything after its first "=". A line without one has no value.
bool lineValue(const QString &line, QString *value)
{
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return false;
    *value = line.mid(equals + 1);
    return true;
}

bool isDefaultValue(const QString &value)
{
    // An option whose value is "DEFAULT" in any letter case stands for writing no tag.
    return value.compare(u"DEFAULT"_s, Qt::CaseInsensitive) == 0;
}

// A choice writes its tag only when the list gave it a display text and a real value.
bool choiceWritten(const MetaTagOption &option)
{
    return !option.text.isEmpty() && !isDefaultValue(option.value);
}

// What the user typed is text: "&", "<", ">" and '"' become entities in the title and in
// every value, so "Müller & Söhne" or "1 < 2" keep the XHTML well-formed and "</title>"
// ends nothing. An apostrophe is safe in content and in double-quoted values and stays as
// typed. A value typed as an entity ("&euro;") is therefore shown as typed.
QString markupText(const QString &value)
{
    return EscapeMarkup(value, u"'");
}

} // namespace

QList<MetaTagOption> readMetaTagOptions(const QString &path)
{
    QList<MetaTagOption> options;
    const QStringList lines = readLineFile(path);
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // words.value() gives an empty string for a missing word, so a line reading just "index"
        // becomes an option with no display text, which choiceWritten then skips.
        const QStringList words = line.split(u'|');
        options.append({ words.value(0).trimmed(), words.value(1).trimmed() });
    }
    return options;
}

QString metaTagOptionFileName(MetaTagChoice choice)
{
    // Listed in the enum's order; the trailing empty return covers a value outside the enum.
    switch (choice) {
    case MetaTagChoice::Topic:
        return u"pagetopic.ini"_s;
    case MetaTagChoice::Type:
        return u"pagetype.ini"_s;
    case MetaTagChoice::Audience:
        return u"pageaudience.ini"_s;
    case MetaTagChoice::Revisit:
        return u"pagerevisit.ini"_s;
    case MetaTagChoice::Language:
        return u"pagelanguage.ini"_s;
    case MetaTagChoice::Robots:
        return u"pagerobots.ini"_s;
    }
    return {};
}

int MetaTagSettings::choice(MetaTagChoice which) const
{
    switch (which) {
    case MetaTagChoice::Topic:
        return topic;
    case MetaTagChoice::Type:
        return type;
    case MetaTagChoice::Audience:
        return audience;
    case MetaTagChoice::Revisit:
        return revisit;
    case MetaTagChoice::Language:
        return language;
    case MetaTagChoice::Robots:
        return robots;
    }
    return 0;
}

void MetaTagSettings::setChoice(MetaTagChoice which, int index)
{
    switch (which) {
    case MetaTagChoice::Topic:
        topic = index;
        break;
    case MetaTagChoice::Type:
        type = index;
        break;
    case MetaTagChoice::Audience:
        audience = index;
        break;
    case MetaTagChoice::Revisit:
        revisit = index;
        break;
    case MetaTagChoice::Language:
        language = index;
        break;
    case MetaTagChoice::Robots:
        robots = index;
        break;
    }
}

QStringList metaTagSettingsLines(const MetaTagSettings &s)
{
    return {
        SettingsHeader,
        u"title="_s + s.title,
        u"author="_s + s.author,
        u"topic="_s + QString::number(s.topic),
        u"copyright="_s + s.copyright,
        u"publisher="_s + s.publisher,
        u"dateexists="_s + boolText(s.dateExists),
        u"date="_s + s.date.toString(DateFormat),
        u"expiresexists="_s + boolText(s.expiresExists),
        u"expires="_s + s.expires.toString(DateFormat),
        u"type="_s + QString::number(s.type),
        u"audience="_s + QString::number(s.audience),
        u"revisit="_s + QString::number(s.revisit),
        u"language="_s + QString::number(s.language),
        u"robots="_s + QString::number(s.robots),
        u"description="_s + s.description,
        u"keywords="_s + s.keywords,
        u"dublin="_s + boolText(s.dublin),
    };
}

MetaTagSettings parseMetaTagSettings(const QStringList &lines, const QDate &today)
{
    MetaTagSettings s;
    // Both dates default to today, and that holds even when the file is rejected below.
    s.date = today;
    s.expires = today;
    // Reading goes by position, so a foreign or truncated file would put values into the
    // wrong fields: such a file gives the defaults as a whole.
    if (lines.size() < SettingsLineCount || lines.first().trimmed().compare(SettingsHeader, Qt::CaseInsensitive) != 0)
        return s;

    const auto text = [&lines](int line, QString *target) {
        QString value;
        if (lineValue(lines.at(line - 1), &value))
            *target = value;
    };
    const auto number = [&lines](int line, int *target) {
        QString value;
        bool ok = false;
        // "topic=-3" is stored as 0 by the qMax below, while "topic=x" fails toInt and keeps the
        // previous value.
        const int n = lineValue(lines.at(line - 1), &value) ? value.trimmed().toInt(&ok) : 0;
        if (ok)
            *target = qMax(0, n);
    };
    // Any value other than "true" in any letter case, including "yes" or "1", sets the flag to
    // false.
    const auto flag = [&lines](int line, bool *target) {
        QString value;
        if (lineValue(lines.at(line - 1), &value))
            *target = value.trimmed().compare(u"true"_s, Qt::CaseInsensitive) == 0;
    };
    const auto date = [&lines](int line, QDate *target) {
        QString value;
        if (!lineValue(lines.at(line - 1), &value))
            return;
        // A value that does not parse in the dd.MM.yyyy format keeps today.
        const QDate parsed = QDate::fromString(value.trimmed(), DateFormat);
        if (parsed.isValid())
            *target = parsed;
    };

    text(2, &s.title);
    text(3, &s.author);
    number(4, &s.topic);
    text(5, &s.copyright);
    text(6, &s.publisher);
    flag(7, &s.dateExists);
    date(8, &s.date);
    flag(9, &s.expiresExists);
    date(10, &s.expires);
    number(11, &s.type);
    number(12, &s.audience);
    number(13, &s.revisit);
    number(14, &s.language);
    number(15, &s.robots);
    text(16, &s.description);
    text(17, &s.keywords);
    flag(18, &s.dublin);
    return s;
}

MetaTagSettings readMetaTagSettings(const QString &path, const QDate &today)
{
    return parseMetaTagSettings(readLineFile(path), today);
}

bool writeMetaTagSettings(const QString &path, const MetaTagSettings &settings, QString *error)
{
    return writeLineFile(path, metaTagSettingsLines(settings), error);
}

void clampMetaTagChoices(MetaTagSettings &settings, const QList<MetaTagOption> (&lists)[MetaTagChoiceCount])
{
    for (int i = 0; i < MetaTagChoiceCount; ++i) {
        const auto which = static_cast<MetaTagChoice>(i);
        // The cast relies on list index i matching MetaTagChoice's order. With 3 options, index 7
        // becomes 2 and -1 becomes 0; an empty list gives last = -1, which qMax raises to 0.
        const int last = static_cast<int>(lists[i].size()) - 1;
        settings.setChoice(which, qBound(0, settings.choice(which), qMax(0, last)));
    }
}

QString metaTagMandatoryMessage(const MetaTagSettings &answers)
{
    // Checked in this order, so when title and keywords are both empty only the title message is
    // returned.
    if (answers.title.trimmed().isEmpty())
        return u"Bitte geben Sie einen Titel ein!"_s;
    if (answers.description.trimmed().isEmpty())
        return u"Bitte geben Sie eine Beschreibung ein!"_s;
    if (answers.keywords.trimmed().isEmpty())
        return u"Bitte geben Sie Suchwörter ein!"_s;
    return {};
}

QStringList generateMetaTags(const MetaTagRequest &request)
{
    const MetaTagSettings &a = request.answers;
    // XHTML closes empty elements with " />", HTML with ">".
    const QString close = request.xhtml ? u" />"_s : u">"_s;
    QStringList lines;
    const auto meta = [&lines, &close](const QString &name, const QString &value) {
        lines << u"<meta name=\""_s + name + u"\" content=\""_s + markupText(value) + u"\""_s + close;
    };
    const auto metaIfGiven = [&meta](const QString &name, const QString &value) {
        if (!value.trimmed().isEmpty())
            meta(name, value);
    };
    const auto metaOfChoice = [&meta, &request](const QString &name, MetaTagChoice which) {
        const MetaTagOption &option = request.option(which);
        if (choiceWritten(option))
            meta(name, option.value);
    };

    if (request.xhtml) {
        // The doctype and the html element come only with headAndDoctype, while the XHTML charset
        // line is written in XHTML mode regardless.
        if (request.headAndDoctype) {
            lines << u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                     u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"_s;
            lines << u"<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"de\" lang=\"de\">"_s;
        }
        lines << u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\" />"_s;
    } else if (request.headAndDoctype) {
        lines << u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"_s;
    }

    // "<head>" is written every time, but "</head>" only with headAndDoctype at the end.
    lines << u"<head>"_s;
    lines << u"<title>"_s + markupText(a.title) + u"</title>"_s;

    // description, keywords and title are written even when empty; only metaTagMandatoryMessage
    // keeps them filled.
    meta(u"description"_s, a.description);
    meta(u"keywords"_s, a.keywords);
    meta(u"title"_s, a.title);
    // Optional fields produce a tag only when they are non-blank after trimming; the value written
    // is the untrimmed one.
    metaIfGiven(u"author"_s, a.author);
    metaIfGiven(u"publisher"_s, a.publisher);
    metaIfGiven(u"copyright"_s, a.copyright);

    // Tag dates use yyyy-MM-dd, unlike the dd.MM.yyyy of the settings file.
    if (a.dateExists)
        meta(u"date"_s, a.date.toString(TagDateFormat));
    if (a.expiresExists)
        meta(u"expires"_s, a.expires.toString(TagDateFormat));

    meta(u"abstract"_s, a.description);

    metaOfChoice(u"page-topic"_s, MetaTagChoice::Topic);
    metaOfChoice(u"page-type"_s, MetaTagChoice::Type);
    metaOfChoice(u"audience"_s, MetaTagChoice::Audience);
    metaOfChoice(u"revisit"_s, MetaTagChoice::Revisit);
    metaOfChoice(u"robots"_s, MetaTagChoice::Robots);
    metaOfChoice(u"language"_s, MetaTagChoice::Language);

    if (a.dublin) {
        meta(u"DC.Title"_s, a.title);
        metaIfGiven(u"DC.Creator"_s, a.author);
        metaOfChoice(u"DC.Subject"_s, MetaTagChoice::Topic);
        meta(u"DC.Description"_s, a.description);
        metaIfGiven(u"DC.Publisher"_s, a.publisher);
        if (a.dateExists)
            meta(u"DC.Date"_s, a.date.toString(TagDateFormat));
        // Fixed values, written without markupText because they contain nothing to escape.
        lines << u"<meta name=\"DC.Type\" content=\"Text\""_s + close;
        lines << u"<meta name=\"DC.Format\" content=\"text/html\""_s + close;
        metaOfChoice(u"DC.Language"_s, MetaTagChoice::Language);
        metaIfGiven(u"DC.Rights"_s, a.copyright);
    }

    lines << u"<meta http-equiv=\"content-Type\" content=\"text/html; charset=iso-8859-1\""_s + close;
    // The program title goes through the same escaping as user text.
    lines << u"<meta name=\"generator\" content=\""_s + markupText(programTitle()) + u"\""_s + close;

    if (request.headAndDoctype)
        lines << u"</head>"_s;
    return lines;
}

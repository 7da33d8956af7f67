#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

/// One line of an option list ("<tag value>|<display text>").
struct MetaTagOption
{
    QString value;
    QString text;

    bool operator==(const MetaTagOption &) const = default;
};

/// Reads an option list ("pagetopic.ini" and its five siblings, Windows-1252): one option per
/// line, the tag value the first "|"-separated word and the display text the second, both
/// trimmed. Blank lines are skipped; a missing file gives an empty list.
QList<MetaTagOption> readMetaTagOptions(const QString &path);

/// The six choices of the meta tag generator, in the order of their files.
enum class MetaTagChoice {
    Topic,
    Type,
    Audience,
    Revisit,
    Language,
    Robots,
};
inline constexpr int MetaTagChoiceCount = 6;
/// "pagetopic.ini", "pagetype.ini", "pageaudience.ini", "pagerevisit.ini", "pagelanguage.ini",
/// "pagerobots.ini".
QString metaTagOptionFileName(MetaTagChoice choice);

/// The answers of the meta tag generator as "metatags.met" keeps them. The choices are
/// indexes into their option lists.
struct MetaTagSettings
{
    QString title;
    QString author;
    int topic = 0;
    QString copyright;
    QString publisher;
    bool dateExists = false;
    QDate date = QDate::currentDate();
    bool expiresExists = false;
    QDate expires = QDate::currentDate();
    int type = 0;
    int audience = 0;
    int revisit = 0;
    int language = 0;
    int robots = 0;
    QString description;
    QString keywords;
    bool dublin = false;

    int choice(MetaTagChoice which) const;
    void setChoice(MetaTagChoice which, int index);

    bool operator==(const MetaTagSettings &) const = default;
};

/// The 18 lines of "metatags.met", "[METATTAGS]" first.
QStringList metaTagSettingsLines(const MetaTagSettings &settings);
/// Reads the lines by position. A value is everything after the first "=" of its line. A file
/// that is not a meta tag file (another first line) or that is cut short gives the defaults
/// (`today` for the dates); an unreadable number or date keeps that field's default.
MetaTagSettings parseMetaTagSettings(const QStringList &lines, const QDate &today = QDate::currentDate());
/// Reads "metatags.met"; a missing file gives the defaults.
MetaTagSettings readMetaTagSettings(const QString &path, const QDate &today = QDate::currentDate());
/// Writes "metatags.met" through a temporary file.
bool writeMetaTagSettings(const QString &path, const MetaTagSettings &settings, QString *error = nullptr);

/// Everything that decides the generated lines: the answers, the chosen option of each choice
/// (empty when its list is empty), and the two boxes that are not stored.
struct MetaTagRequest
{
    MetaTagSettings answers;
    MetaTagOption options[MetaTagChoiceCount];
    bool headAndDoctype = true;
    bool xhtml = false;

    const MetaTagOption &option(MetaTagChoice which) const { return options[static_cast<int>(which)]; }
};

/// Clamps every choice index of the settings into its list (0 for an empty list).
void clampMetaTagChoices(MetaTagSettings &settings, const QList<MetaTagOption> (&lists)[MetaTagChoiceCount]);

/// The message for the first mandatory field (title, description, keywords) that is empty
/// after trimming, or an empty text when all three are given.
QString metaTagMandatoryMessage(const MetaTagSettings &answers);

/// The head lines with the meta tags, one line each. The title and every value are text:
/// "&", "<", ">" and '"' are written as entities in HTML and XHTML alike, so a typed entity
/// ("&euro;") shows as typed.
QStringList generateMetaTags(const MetaTagRequest &request);

#pragma once

#include <QString>
#include <QStringList>

/// Country group of an engine, taken from markers in its name: the flag shown beside it and
/// the basis of the country selections.
enum class CountryGroup {
    Germany = 0,
    Austria = 1,
    Switzerland = 2,
    International = 3,
    Other = 4,
};

/// One automatic engine template: the "SETTINGS" section of "Projects/Templates/<engine>.ini".
struct EngineTemplate
{
    /// The request with placeholders; for POST the text after the first "?" is the form body.
    QString basicUrl;
    QString replaceSlashInUrl = QStringLiteral("/");
    QString replaceDoppelpunktInUrl = QStringLiteral(":");
    QString replacePunktInUrl = QStringLiteral(".");
    /// The raw "Post" value; see isPost().
    QString post = QStringLiteral("FALSE");
    /// Referer header for POST requests; empty = none.
    QString referer;
    /// The raw "Encoding" value: the character encoding in which the engine expects the
    /// replaced values percent-encoded; see usesUtf8().
    QString encoding = QStringLiteral("windows-1252");

    /// "TRUE" in any letter case means POST.
    bool isPost() const;
    /// "UTF-8" (or "UTF8") in any letter case; anything else means Windows-1252.
    bool usesUtf8() const;
};

/// The engine name of a template file name: the name up to its first ".".
QString engineNameFromFileName(const QString &fileName);

/// Whether an engine name carries the group's country marker ("_DE", "_AT", "_CH", "_COM"),
/// anywhere in it and in any letter case. A name may carry several; Other has none.
bool hasCountryMarker(const QString &engineName, CountryGroup group);

/// Country group of an engine name: the first group in the order Germany, Austria,
/// Switzerland, International whose marker the name carries; Other when none.
CountryGroup countryGroupOf(const QString &engineName);

/// The template folder below the program folder ("Projects/Templates/", found without regard
/// to the letter case of either folder on disk). Always ends in "/"; it need not exist.
QString engineTemplateFolder(const QString &programFolder);

/// The template files ("*.ini", any case) of a template folder, sorted by name without regard
/// to case (the order the platform's own file listing gives).
QStringList engineTemplateFiles(const QString &templateFolder);

/// Reads the keys of an engine's template with their defaults. A missing file, or one
/// without a "SETTINGS" section, gives all defaults (an empty request).
EngineTemplate ReadEngineTemplate(const QString &templateFolder, const QString &engineName);

/// Writes one empty record file (engine name + ".ser") per template into a new project's
/// folder; existing files are left as they are. Returns false when a file could not be written.
bool createEngineRecordFiles(const QString &templateFolder, const QString &projectFolder);

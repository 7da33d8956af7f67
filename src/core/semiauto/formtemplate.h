#pragma once

#include "core/app/datapaths.h"
#include "core/projects/contactdata.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

/// The three kinds of semi-automatic engines, told apart by extension and folder.
enum class SemiAutoKind {
    SearchEngine, ///< ".hat" in "Projects/hatemplates", shown as "Suchmaschine"
    Directory, ///< ".haw" in "Projects/hatemplates", shown as "Webkatalog"
    OwnEngine, ///< ".ham" in "OwnProjects", shown as "eigene Suchmaschine"
};

/// "Suchmaschine", "Webkatalog", "eigene Suchmaschine"
QString semiAutoKindText(SemiAutoKind kind);
/// The kind whose text the "Art" column shows; "Suchmaschine" for anything else, as the
/// submission chooses the ".hat" file for every other text.
SemiAutoKind semiAutoKindFromText(const QString &text);
/// ".hat", ".haw", ".ham"
QString semiAutoExtension(SemiAutoKind kind);

/// One engine of the semi-automatic list: a form template file.
struct SemiAutoEngine
{
    QString name; ///< the file name without its extension
    SemiAutoKind kind = SemiAutoKind::SearchEngine;
    QString path;

    bool operator==(const SemiAutoEngine &other) const = default;
};

/// The template file of an engine: "Projects/hatemplates/<name>.hat|.haw" or
/// "OwnProjects/<name>.ham" below the program folder.
QString semiAutoTemplatePath(const DataPaths &paths, const QString &name, SemiAutoKind kind);

/// Every form template of "Projects/hatemplates" and "OwnProjects", sorted by name (the file
/// system lists in no fixed order; equal names keep the order search engine, directory,
/// own engine). Extensions are matched at the end of the name without regard to case, so
/// "x.hamburg.ham" is the engine "x.hamburg".
QList<SemiAutoEngine> listSemiAutoEngines(const DataPaths &paths);

/// What a form template file holds.
struct FormTemplate
{
    bool hasUrl = false; ///< a "[URL]" line followed by another line
    QString url; ///< the trimmed line after "[URL]"
    bool hasFields = false; ///< a "[FELDER]" line
    QStringList rules; ///< the trimmed lines after "[FELDER]", as written (placeholders kept)
};

/// Reads the lines of a template: the line after the first "[URL]" is the address, every
/// line after "[FELDER]" a field rule. Section lines are compared trimmed and in upper case
/// exactly; other lines before "[FELDER]" are ignored. Empty rule lines are dropped.
FormTemplate parseFormTemplate(const QStringList &lines);

/// The values the sixteen placeholders stand for.
struct PlaceholderValues
{
    QString url; ///< the page address chosen, as shown
    ContactData contact;
};

/// Replaces every placeholder ("KTQURL", "KTQMAIL", … "KTQFIRMA") in one pass over the text:
/// a replacement is never searched again, so a page title that contains "KTQPASSWORT" keeps
/// that word instead of receiving the password.
QString replacePlaceholders(const QString &text, const PlaceholderValues &values);

/// The start address of a template: its "[URL]" line with "KTQURL" replaced by the page
/// address percent-encoded (for consoles that take the site in their own address). Other
/// placeholders are not replaced there: an address must not carry contact data.
QString templateStartAddress(const QString &urlLine, const QString &pageAddress);

/// A field rule split into element name and value: the name is the text before the first
/// "|", the value everything after it (separator "|" signs directly after the first are
/// skipped), both trimmed. A "|" inside the value stays part of it; a rule that starts with
/// "|" has an empty name.
struct FieldRule
{
    QString name;
    QString value;
};
FieldRule splitFieldRule(const QString &rule);

/// The rule a drop records in template mode: "<name> |<text>".
QString makeFieldRule(const QString &name, const QString &text);
/// Replaces the last rule for the same element (text up to its first "|" equals
/// "<name> |") or appends the new rule.
void addOrReplaceFieldRule(QStringList &rules, const QString &name, const QString &text);

/// The field rules of a template with its placeholders replaced, each trimmed, empty ones
/// dropped: the content of "ip_fillbrowser.form".
QStringList fillFieldRules(const QStringList &rules, const PlaceholderValues &values);

/// The 18 texts offered for dragging, in the fixed order of "ip_fillbrowser.dragdrop"
/// (empty ones kept).
QStringList dragDropTexts(const PlaceholderValues &values);
/// Position in dragDropTexts() of the account password: shown masked, inserted as it is.
inline constexpr int DragDropPassword = 9;
/// Positions in dragDropTexts() of the two long texts whose "~" stand for line breaks.
inline constexpr int DragDropExtendedShort = 16;
inline constexpr int DragDropExtendedLong = 17;

/// The registrable part of a host name ("www.example.co.uk" gives "example.co.uk",
/// "shop.example.de" gives "example.de"); an IP address or a single label is itself.
/// Without a public-suffix list the common two-level country suffixes ("co.uk", "com.au")
/// are recognised by their shape.
QString registrableDomain(const QString &host);
/// True when both addresses lie on the same registrable domain.
bool sameSite(const QUrl &a, const QUrl &b);

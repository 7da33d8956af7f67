#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The text side of the outside lookups: how a figure is read out of a fetched page or
// answer, and how the analysed address is turned into what a service is asked about. No
// network here, so every rule can be tried on a fixture.
namespace Lookup {

/// The digits 0 to 9 of the text in order; "0" when there are none.
QString DigitsOnly(const QString &text);
/// The text with every "<…>" tag removed (an unclosed "<" drops the rest).
QString StripTags(const QString &text);
/// UTF-8 byte pairs of ö, ä, ü, Ä, Ü, Ö and ß that were read as Latin-1 put right.
QString RepairGermanLetters(const QString &text);

/// The address with "https://" and "http://" removed (every occurrence, any case).
QString SiteText(const QString &address);
/// The site text with "www." removed (every occurrence, any case).
QString SiteTextWithoutWww(const QString &address);
/// The host of a site text: everything before the first "/", ":" (port) or "?".
QString HostOfSite(const QString &site);
/// The comparison host: the first "https://" and then the first "http://" removed
/// (case-sensitive), cut before the first "/".
QString ComparisonHost(const QString &address);
/// The comparison host with its first "www." removed.
QString ComparisonHostWithoutWww(const QString &address);

/// Each line of the page split further after every occurrence of one of `tags` (any case),
/// so a pattern cannot match across such a break.
QStringList BreakLines(const QString &page, const QStringList &tags);

/// The result-page match: the page broken after "</a>", "</td>" and "</div>", searched line
/// by line with `pattern1` (then `pattern2` when the first finds nothing); the first matching
/// line gives capture group 1 (empty when the pattern has none). Nothing when no line
/// matches or a pattern is invalid.
std::optional<QString> MatchInPage(
    const QString &page, const QString &pattern1, const QString &pattern2, bool caseInsensitive);

/// The text between the first `start` and the next `end` after it, in the first line that
/// holds both in that order, with "." and "," removed, "ungefähr" removed (any case), tags stripped and
/// trimmed. Nothing when no line holds both markers.
std::optional<QString> TextBetweenInPage(const QString &page, const QString &start, const QString &end);

/// The count of a result page: the text between the result-statistics block
/// (`<div id="resultStats">`) and " result", digits separated by "." or "," joined, "about"
/// and "ungefähr" removed. "About 1,230 results" gives "1230". Nothing when the page has no
/// such line.
std::optional<QString> SearchResultCount(const QString &page);

/// The line after the first line whose lower-cased form contains `marker`, trimmed, with
/// `removal1`, `removal2` and "ungefähr" removed (any case), tags stripped. Nothing when no
/// line has the marker or it is the last line.
std::optional<QString> LineAfterMarker(
    const QString &page, const QString &marker, const QString &removal1, const QString &removal2);

/// English month names replaced by German ones (case-sensitive, every occurrence).
QString GermanMonthNames(const QString &text);
/// The domain age from a site report page: the line after "date first seen</th>" without
/// its cell markup, with German month names. Nothing when the page has no such line.
std::optional<QString> GetDomainAge(const QString &page);

/// A field of a JSON answer. `path` is a dot-separated list of steps: an object key, a key
/// with an index ("ranks[0]") or a key with a filter ("events[eventAction=registration]",
/// the first array element whose member equals the value). Numbers come back in decimal
/// without exponent, strings as they are. Nothing when the answer is not JSON or the path
/// leads nowhere (or to an object or array).
std::optional<QString> JsonField(const QByteArray &json, const QString &path);
/// How many elements the path selects: a filter step as the last step counts every matching
/// element ("messages[type=error]"), a plain array counts its elements. Nothing when the
/// answer is not JSON or the path leads nowhere.
std::optional<int> JsonCount(const QByteArray &json, const QString &path);

/// "20130919044612" (a capture time stamp) as "19.09.2013 04:46:12"; other text unchanged.
QString TimestampAsDate(const QString &text);
/// An ISO date ("1997-09-15T04:00:00Z") as English month and year ("September 1997");
/// other text unchanged.
QString IsoDateAsMonthYear(const QString &text);

} // namespace Lookup

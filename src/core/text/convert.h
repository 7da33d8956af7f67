#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small text conversions for contact data, file names and fetched pages. The QString forms
// treat each character as its Windows-1252 byte, so they give the same result as the byte
// forms for every text that fits the code page and leave other characters alone.

/// Replaces UTF-8 umlaut sequences that were decoded byte by byte (and a few other
/// mis-decodings seen on German pages) by the intended Windows-1252 characters.
QByteArray RepairUmlauts(const QByteArray &ansi);
QString RepairUmlauts(const QString &text);

/// The text reduced to what Windows-1252 can hold (decomposed characters composed,
/// combining marks dropped, anything else unmappable as "?"), then RepairUmlauts.
QString WideToAnsiRepaired(const QString &wide);

/// A lower-case form of the text that is safe as a file name on every file system.
QString SafeFileName(const QString &text);

/// German umlauts and "ß" written out ("ä" -> "ae", "ß" -> "ss").
QString TransliterateUmlauts(const QString &text);

/// The parts between occurrences of separator, the last part included; a text without
/// the separator (or an empty separator) gives one part.
QStringList SplitText(const QString &text, const QString &separator);

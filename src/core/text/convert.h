#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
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

/// A placeholder and the text that stands in for it.
using Substitution = QPair<QString, QString>;

/// Replaces every placeholder in one pass over the text, case-sensitively. Where several
/// placeholders start at the same place the longest wins. Text put in is never searched again,
/// so a value that reads like a placeholder (a page titled "KTQPASSWORT") stays as it is.
QString ReplaceInOnePass(const QString &text, const QList<Substitution> &substitutions);

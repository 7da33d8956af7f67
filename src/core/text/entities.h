#pragma once

#include <QString>

/// Decodes the few HTML entities German pages put into their meta tags ("&gt;", "&lt;",
/// "&amp;", "&nbsp;", "&quot;", "&copy;", "&szlig;" in any case; the umlaut entities of
/// Ä, Ö, Ü, ä, ö, ü in their exact case) and repairs the UTF-8 byte pairs of the German
/// umlauts and "ß" that were read as two Windows-1252 characters.
QString DecodeEntities(const QString &text);

/// An attribute value with its character references decoded as a browser does: decimal and
/// hexadecimal ones ("&#38;", "&#038;", "&#x26;", with or without ";"; 0x80–0x9F read as
/// Windows-1252, invalid code points as U+FFFD) and the named ones pages use ("&amp;",
/// "&quot;", "&auml;", "&euro;", …). A name without ";" is decoded only for the old entities
/// browsers accept so, and not before "=" or a letter or digit ("?a=1&copy=2" stays).
QString DecodeCharacterReferences(const QString &value);

/// The text with "&", "<", ">", '"' and "'" written as entities, safe in markup content and
/// in quoted attribute values. HTML and XML differ only in the apostrophe, so the caller
/// names its form ("&#39;" or "&apos;").
QString EscapeMarkup(const QString &text, QStringView apostrophe);

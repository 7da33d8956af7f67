#pragma once

#include <QString>

/// Decodes the few HTML entities German pages put into their meta tags ("&gt;", "&lt;",
/// "&amp;", "&nbsp;", "&quot;", "&copy;", "&szlig;" in any case; the umlaut entities of
/// Ä, Ö, Ü, ä, ö, ü in their exact case) and repairs the UTF-8 byte pairs of the German
/// umlauts and "ß" that were read as two Windows-1252 characters.
QString DecodeEntities(const QString &text);

/// The text with "&", "<", ">", '"' and "'" written as entities, safe in markup content and
/// in quoted attribute values. HTML and XML differ only in the apostrophe, so the caller
/// names its form ("&#39;" or "&apos;").
QString EscapeMarkup(const QString &text, QStringView apostrophe);

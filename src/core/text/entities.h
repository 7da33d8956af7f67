#pragma once

#include <QString>

/// Decodes the few HTML entities German pages put into their meta tags ("&gt;", "&lt;",
/// "&amp;", "&nbsp;", "&quot;", "&copy;", "&szlig;" in any case; the umlaut entities of
/// Ä, Ö, Ü, ä, ö, ü in their exact case) and repairs the UTF-8 byte pairs of the German
/// umlauts and "ß" that were read as two Windows-1252 characters.
QString DecodeEntities(const QString &text);

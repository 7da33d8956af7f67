#pragma once

#include "core/spider/htmlscanner.h"

#include <QString>

/// What a head tag tells the site audits, read by attribute name so that the order of
/// "name", "lang" and "content" in the page does not matter.
enum class MetaTagKind { Other, Title, Description, Keywords };

/// The kind of a tag: the title, a "description"/"metadescription" or a
/// "keywords"/"metakeywords" meta tag (its "name" attribute, else its first value).
MetaTagKind metaTagKind(const HtmlMetaTag &tag);
/// The text of a tag: the title text, or the meta tag's "content" attribute. A tag without
/// a "content" attribute gives its second value, or the third when the second is a language
/// ("DE") or repeats the name.
QString metaTagText(const HtmlMetaTag &tag);

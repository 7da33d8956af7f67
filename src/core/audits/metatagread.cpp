#include "metatagread.h"

using namespace Qt::StringLiterals;

namespace {

QString attributeValue(const HtmlMetaTag &tag, const QString &upperName, bool *found)
{
    const QString *names[] = { &tag.attrib1, &tag.attrib2, &tag.attrib3 };
    const QString *values[] = { &tag.value1, &tag.value2, &tag.value3 };
    for (int i = 0; i < 3; ++i) {
        if (names[i]->compare(upperName, Qt::CaseInsensitive) == 0) {
            *found = true;
            return *values[i];
        }
    }
    *found = false;
    return QString();
}

} // namespace

MetaTagKind metaTagKind(const HtmlMetaTag &tag)
{
    const QString type = tag.tagType.toUpper();
    if (type == u"TITLE"_s)
        return MetaTagKind::Title;
    if (type != u"META"_s)
        return MetaTagKind::Other;
    bool found = false;
    QString name = attributeValue(tag, u"NAME"_s, &found);
    if (!found)
        name = tag.value1;
    name = name.trimmed().toLower();
    if (name == u"description"_s || name == u"metadescription"_s)
        return MetaTagKind::Description;
    if (name == u"keywords"_s || name == u"metakeywords"_s)
        return MetaTagKind::Keywords;
    return MetaTagKind::Other;
}

QString metaTagText(const HtmlMetaTag &tag)
{
    const MetaTagKind kind = metaTagKind(tag);
    if (kind == MetaTagKind::Title)
        return tag.value1;
    bool found = false;
    const QString content = attributeValue(tag, u"CONTENT"_s, &found);
    if (found)
        return content;
    const QString second = tag.value2.toUpper();
    if (second == u"DE"_s || (kind == MetaTagKind::Description && second == u"DESCRIPTION"_s)
        || (kind == MetaTagKind::Keywords && second == u"KEYWORDS"_s))
        return tag.value3;
    return tag.value2;
}

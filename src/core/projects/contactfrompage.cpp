#include "contactfrompage.h"

#include "core/text/convert.h"
#include "core/text/entities.h"

using namespace Qt::StringLiterals;

namespace {

bool namesMeta(const QString &value, const QString &name)
{
    return value.toUpper() == name || value.toLower() == u"meta"_s + name.toLower();
}

} // namespace

QString ContactFromPage::metaText(const QString &name,
    const QString &attrib1,
    const QString &value1,
    const QString &attrib2,
    const QString &value2,
    const QString &value3)
{
    if (namesMeta(value1, name)) {
        const QString second = value2.toUpper();
        return second == u"DE"_s || second == name ? value3 : value2;
    }
    // Many editors write content before name; the tag still says what it holds.
    if (attrib1.toUpper() == u"CONTENT"_s && attrib2.toUpper() == u"NAME"_s && namesMeta(value2, name))
        return value1;
    return QString();
}

QString ContactFromPage::cleanValue(const QString &value)
{
    return WideToAnsiRepaired(DecodeEntities(value));
}

bool ContactFromPage::readTag(const QString &tagType,
    const QString &attrib1,
    const QString &value1,
    const QString &attrib2,
    const QString &value2,
    const QString &attrib3,
    const QString &value3)
{
    Q_UNUSED(attrib3);
    const QString type = tagType.toUpper();
    if (type == u"TITLE"_s) {
        const QString title = cleanValue(value1);
        if (title.isEmpty())
            return false;
        m_values.pageTitle = title.left(TitleLength);
        return true;
    }
    if (type != u"META"_s)
        return false;

    const QString description = cleanValue(metaText(u"DESCRIPTION"_s, attrib1, value1, attrib2, value2, value3));
    if (!description.isEmpty()) {
        m_values.shortDescription = description.left(ShortDescriptionLength);
        m_values.longDescription = description.left(LongDescriptionLength);
        return true;
    }
    const QString keywords = cleanValue(metaText(u"KEYWORDS"_s, attrib1, value1, attrib2, value2, value3));
    if (!keywords.isEmpty()) {
        m_values.keywords = keywords.left(KeywordsLength);
        return true;
    }
    return false;
}

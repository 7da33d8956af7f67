#pragma once

#include <QString>

#include <optional>

/// What reading a web page gives the contact page: the edits to overwrite. A field the page
/// has no tag for stays unset, so its edit keeps what the user typed.
struct ContactPageValues
{
    std::optional<QString> pageTitle;
    std::optional<QString> shortDescription;
    /// Set whenever a description tag is found; the memo is emptied before it gets the text.
    std::optional<QString> longDescription;
    std::optional<QString> keywords;

    bool isEmpty() const { return !pageTitle && !shortDescription && !longDescription && !keywords; }
};

/// Takes title, description and keywords from the head tags of a page, as the crawler
/// reports them (OnMetaTag), for "einlesen starten" on the contact page. Each value has its
/// HTML entities decoded and is then reduced to Windows-1252 with umlauts repaired.
class ContactFromPage final
{
public:
    static constexpr int TitleLength = 120;
    static constexpr int ShortDescriptionLength = 120;
    static constexpr int LongDescriptionLength = 300;
    static constexpr int KeywordsLength = 200;

    /// Applies one head tag; later tags of a kind overwrite earlier ones. Returns whether
    /// the tag changed anything.
    bool readTag(const QString &tagType,
        const QString &attrib1,
        const QString &value1,
        const QString &attrib2,
        const QString &value2,
        const QString &attrib3,
        const QString &value3);

    const ContactPageValues &values() const { return m_values; }
    void clear() { m_values = ContactPageValues(); }

    /// The text of the tag that names `name` ("DESCRIPTION" or "KEYWORDS"): the value after
    /// the name, or the one after that when a language ("DE") or the name itself comes
    /// between. A tag written content first ("content", then "name") gives its first value.
    /// Empty when the tag names something else.
    static QString metaText(const QString &name,
        const QString &attrib1,
        const QString &value1,
        const QString &attrib2,
        const QString &value2,
        const QString &value3);
    /// DecodeEntities, then WideToAnsiRepaired.
    static QString cleanValue(const QString &value);

private:
    ContactPageValues m_values;
};

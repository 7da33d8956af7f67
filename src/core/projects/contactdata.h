#pragma once

#include <QString>
#include <QStringList>

#include <array>

/// The contact fields of a project, in the order the contact page lists them.
enum class ContactField {
    LastName,
    FirstName,
    Password,
    Email,
    Street,
    Postcode,
    Town,
    Telephone,
    Company,
    Fax,
    Country,
    PageTitle,
    ShortDescription,
    LongDescription,
    Keywords,
    ExtendedDescription,
    TextPool,
    /// The key IndexNow engines check against the file "<key>.txt" on the site; kept apart
    /// from the account password, which must never travel to them.
    IndexNowKey,
};
inline constexpr int ContactFieldCount = static_cast<int>(ContactField::IndexNowKey) + 1;

/// The contact data the engines' forms ask for, as the program uses it: every value is the
/// normalised form of what the user typed (see normalize()), never the raw edit text.
class ContactData final
{
public:
    QString value(ContactField field) const { return m_values[static_cast<size_t>(field)]; }
    void setValue(ContactField field, const QString &value) { m_values[static_cast<size_t>(field)] = value; }

    /// "Seitenangaben immer dieser Seite statt realer Metatags benutzen": the page data of the
    /// contact page wins over a page's own meta tags.
    bool useOwnPageData() const { return m_useOwnPageData; }
    void setUseOwnPageData(bool on) { m_useOwnPageData = on; }

    bool operator==(const ContactData &other) const = default;

    /// The value a field takes for the given edit (or memo) text.
    static QString normalize(ContactField field, const QString &editText);
    /// The text an edit shows for a stored value: memos of the semi-automatic texts show
    /// each stored "~" as a line break, everything else shows the value itself.
    static QString editText(ContactField field, const QString &value);
    /// True for the fields edited in a multi-line memo.
    static bool isMemo(ContactField field);
    /// The key of the field in "Project.ini".
    static QString iniKey(ContactField field);
    /// The placeholder engine templates use for the field; empty for page data.
    static QString placeholder(ContactField field);
    /// The label of the field's edit on the contact page.
    static QString label(ContactField field);

    static QList<ContactField> allFields();
    /// The fields taken over from another project ("Importieren aus..."): all but the
    /// IndexNow key, which belongs to the project's own site.
    static QList<ContactField> importableFields();

private:
    std::array<QString, ContactFieldCount> m_values;
    bool m_useOwnPageData = false;
};

/// The completeness check that guards the submission pages. Returns true when every
/// required field is filled in; otherwise false and, when message is given, the text to show
/// (lines separated by carriage returns).
bool CheckContactData(const ContactData &data, QString *message = nullptr);
/// The field names CheckContactData complains about, in its order.
QStringList missingContactFields(const ContactData &data);

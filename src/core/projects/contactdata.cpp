#include "contactdata.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

QString replaceAmpersand(const QString &text)
{
    QString out = text;
    return out.replace(u'&', u"und"_s);
}

// A memo's lines the way the platform's string lists count them: a final line break
// does not start another (empty) line.
QStringList memoLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    static const QRegularExpression lineBreak(u"\r\n|\n|\r"_s);
    QStringList lines = text.split(lineBreak);
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

struct FieldInfo
{
    ContactField field;
    const char16_t *iniKey;
    const char16_t *placeholder;
    const char16_t *label;
};

constexpr FieldInfo kFields[] = {
    { ContactField::LastName, u"Name", u"KTQNAME", u"Nachname" },
    { ContactField::FirstName, u"Surname", u"KTQSURNAME", u"Vorname (oder Ansprechpartner bei Firmen)" },
    { ContactField::Password, u"Passwort", u"KTQPASSWORT", u"Passwort" },
    { ContactField::Email, u"Email", u"KTQMAIL", u"E-Mail" },
    { ContactField::Street, u"Street", u"KTQSTREET", u"Strasse" },
    { ContactField::Postcode, u"PLZ", u"KTQPLZ", u"Postleitzahl" },
    { ContactField::Town, u"Ort", u"KTQORT", u"Ort" },
    { ContactField::Telephone, u"Telefon", u"KTQTELEFON", u"Telefon" },
    { ContactField::Company, u"Firma", u"KTQFIRMA", u"Firma (optional)" },
    { ContactField::Fax, u"Fax", u"KTQFAX", u"Fax (optional)" },
    { ContactField::Country, u"Land", u"KTQLAND", u"Land" },
    { ContactField::PageTitle, u"Seitentitel", u"", u"Seitentitel" },
    { ContactField::ShortDescription, u"Shortdesc", u"", u"Beschreibung kurz (max. 120 Zeichen)" },
    { ContactField::LongDescription, u"Longdesc", u"", u"Beschreibung lang (max. 300 Zeichen)" },
    { ContactField::Keywords,
        u"Keywords",
        u"",
        u"Suchbegriffe - Keywords (kommagetrennt z.B. keyword1, keyword2, usw.)" },
    { ContactField::ExtendedDescription,
        u"FerwShort",
        u"",
        u"erweiterte Beschreibung (max. 500 Zeichen) für die halbaut. Anmeldung (optional)" },
    { ContactField::TextPool,
        u"FerwLong",
        u"",
        u"Textpool für die halbautomatische Anmeldung (optional) (max 2000 Zeichen)" },
    { ContactField::IndexNowKey, u"IndexNowKey", u"KTQINDEXNOWKEY", u"IndexNow-Schlüssel" },
};
static_assert(std::size(kFields) == ContactFieldCount);

const FieldInfo &info(ContactField field)
{
    return kFields[static_cast<size_t>(field)];
}

} // namespace

QString ContactData::normalize(ContactField field, const QString &editText)
{
    switch (field) {
    case ContactField::LastName:
    case ContactField::Email:
        return editText;
    case ContactField::Password:
    case ContactField::PageTitle:
    case ContactField::ShortDescription:
    case ContactField::Keywords:
        return replaceAmpersand(editText.trimmed());
    case ContactField::LongDescription: {
        QStringList lines = memoLines(editText);
        for (QString &line : lines)
            line = line.trimmed();
        return lines.join(u' ');
    }
    case ContactField::ExtendedDescription:
    case ContactField::TextPool: {
        static const QRegularExpression lineBreak(u"\r\n|\n|\r"_s);
        QString out = editText;
        return out.replace(lineBreak, u"~"_s).trimmed();
    }
    default:
        return editText.trimmed();
    }
}

QString ContactData::editText(ContactField field, const QString &value)
{
    if (field == ContactField::ExtendedDescription || field == ContactField::TextPool) {
        QString out = value;
        return out.replace(u'~', u'\n');
    }
    return value;
}

bool ContactData::isMemo(ContactField field)
{
    return field == ContactField::LongDescription || field == ContactField::ExtendedDescription
        || field == ContactField::TextPool;
}

QString ContactData::iniKey(ContactField field)
{
    return QString::fromUtf16(info(field).iniKey);
}

QString ContactData::placeholder(ContactField field)
{
    return QString::fromUtf16(info(field).placeholder);
}

QString ContactData::label(ContactField field)
{
    return QString::fromUtf16(info(field).label);
}

QList<ContactField> ContactData::allFields()
{
    QList<ContactField> fields;
    for (const FieldInfo &f : kFields)
        fields.append(f.field);
    return fields;
}

QList<ContactField> ContactData::importableFields()
{
    QList<ContactField> fields = allFields();
    fields.removeAll(ContactField::IndexNowKey);
    return fields;
}

QStringList missingContactFields(const ContactData &data)
{
    QStringList names;
    auto requireFilled = [&](ContactField field, const QString &name) {
        if (data.value(field).isEmpty())
            names.append(name);
    };
    requireFilled(ContactField::LastName, u"Name oder Firma"_s);
    const QString email = data.value(ContactField::Email);
    if (email.isEmpty() || !email.contains(u'@') || !email.contains(u'.'))
        names.append(u"E-Mail"_s);
    requireFilled(ContactField::PageTitle, u"Seitentitel"_s);
    requireFilled(ContactField::ShortDescription, u"Beschreibung kurz"_s);
    requireFilled(ContactField::LongDescription, u"Beschreibung lang"_s);
    requireFilled(ContactField::Keywords, u"Suchbegriffe/Keywords"_s);
    requireFilled(ContactField::Password, u"Passwort (beliebig)"_s);
    requireFilled(ContactField::Street, u"Strasse"_s);
    requireFilled(ContactField::Postcode, u"Postleitzahl"_s);
    requireFilled(ContactField::Town, u"Ort"_s);
    requireFilled(ContactField::Telephone, u"Telefon"_s);
    return names;
}

bool CheckContactData(const ContactData &data, QString *message)
{
    const QStringList names = missingContactFields(data);
    QString collected;
    for (const QString &name : names)
        collected += name + u'\r';
    if (collected.trimmed().isEmpty())
        return true;
    if (message)
        *message = u"Sie haben folgende Felder noch nicht oder fehlerhaft ausgefüllt!\r\r"_s + collected + u'\r'
            + u"Bitte korrigieren Sie diese!"_s;
    return false;
}

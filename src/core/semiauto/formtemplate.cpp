#include "formtemplate.h"

#include "core/text/convert.h"

#include <QCollator>
#include <QDir>
#include <QHash>
#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct Placeholder
{
    const char16_t *text;
    ContactField field; // unused for KTQURL
    bool trimmed;
};

// The sixteen placeholders with the contact field each stands for. "KTQURL" is the page
// address and has no contact field.
constexpr Placeholder kPlaceholders[] = {
    { u"KTQURL", ContactField::LastName, false },
    { u"KTQMAIL", ContactField::Email, false },
    { u"KTQNAME", ContactField::LastName, false },
    { u"KTQSURNAME", ContactField::FirstName, false },
    { u"KTQSEITENTITEL", ContactField::PageTitle, true },
    { u"KTQSHORTDESC", ContactField::ShortDescription, true },
    { u"KTQLONGDESC", ContactField::LongDescription, true },
    { u"KTQKEYS", ContactField::Keywords, true },
    { u"KTQPASSWORT", ContactField::Password, true },
    { u"KTQSTREET", ContactField::Street, true },
    { u"KTQORT", ContactField::Town, true },
    { u"KTQPLZ", ContactField::Postcode, true },
    { u"KTQTELEFON", ContactField::Telephone, true },
    { u"KTQFAX", ContactField::Fax, true },
    { u"KTQLAND", ContactField::Country, true },
    { u"KTQFIRMA", ContactField::Company, true },
};

QString placeholderValue(const QString &name, const PlaceholderValues &values)
{
    for (const Placeholder &p : kPlaceholders) {
        if (name != QStringView(p.text))
            continue;
        if (name == u"KTQURL"_s)
            return values.url;
        const QString value = values.contact.value(p.field);
        return p.trimmed ? value.trimmed() : value;
    }
    return name;
}

// Strips the extension from the end of a file name, matched without regard to case.
bool stripExtension(const QString &fileName, const QString &extension, QString *name)
{
    if (fileName.size() <= extension.size() || !fileName.endsWith(extension, Qt::CaseInsensitive))
        return false;
    *name = fileName.left(fileName.size() - extension.size());
    return true;
}

void listFolder(const QString &folder, const QList<SemiAutoKind> &kinds, QList<SemiAutoEngine> &out)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Readable | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        for (SemiAutoKind kind : kinds) {
            QString name;
            if (stripExtension(entry, semiAutoExtension(kind), &name)) {
                out.append({ name, kind, dir.filePath(entry) });
                break;
            }
        }
    }
}

} // namespace

QString semiAutoKindText(SemiAutoKind kind)
{
    switch (kind) {
    case SemiAutoKind::Directory:
        return u"Webkatalog"_s;
    case SemiAutoKind::OwnEngine:
        return u"eigene Suchmaschine"_s;
    case SemiAutoKind::SearchEngine:
        break;
    }
    return u"Suchmaschine"_s;
}

SemiAutoKind semiAutoKindFromText(const QString &text)
{
    if (text == u"Webkatalog"_s)
        return SemiAutoKind::Directory;
    if (text == u"eigene Suchmaschine"_s)
        return SemiAutoKind::OwnEngine;
    return SemiAutoKind::SearchEngine;
}

QString semiAutoExtension(SemiAutoKind kind)
{
    switch (kind) {
    case SemiAutoKind::Directory:
        return u".haw"_s;
    case SemiAutoKind::OwnEngine:
        return u".ham"_s;
    case SemiAutoKind::SearchEngine:
        break;
    }
    return u".hat"_s;
}

QString semiAutoTemplatePath(const DataPaths &paths, const QString &name, SemiAutoKind kind)
{
    const QString folder = kind == SemiAutoKind::OwnEngine ? paths.program(u"OwnProjects/"_s)
                                                           : paths.projectsFolder() + u"hatemplates/"_s;
    return folder + name + semiAutoExtension(kind);
}

QList<SemiAutoEngine> listSemiAutoEngines(const DataPaths &paths)
{
    QList<SemiAutoEngine> engines;
    listFolder(
        paths.projectsFolder() + u"hatemplates"_s, { SemiAutoKind::SearchEngine, SemiAutoKind::Directory }, engines);
    listFolder(paths.program(u"OwnProjects"_s), { SemiAutoKind::OwnEngine }, engines);
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::stable_sort(engines.begin(), engines.end(), [&collator](const SemiAutoEngine &a, const SemiAutoEngine &b) {
        const int order = collator.compare(a.name, b.name);
        if (order != 0)
            return order < 0;
        if (a.name != b.name)
            return a.name < b.name;
        return static_cast<int>(a.kind) < static_cast<int>(b.kind);
    });
    return engines;
}

FormTemplate parseFormTemplate(const QStringList &lines)
{
    FormTemplate result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line == u"[URL]"_s && !result.hasUrl) {
            if (i + 1 < lines.size()) {
                result.hasUrl = true;
                result.url = lines.at(i + 1).trimmed();
                ++i;
            }
        } else if (line == u"[FELDER]"_s) {
            result.hasFields = true;
            for (qsizetype j = i + 1; j < lines.size(); ++j) {
                const QString rule = lines.at(j).trimmed();
                if (!rule.isEmpty())
                    result.rules.append(rule);
            }
            break;
        }
    }
    return result;
}

QString replacePlaceholders(const QString &text, const PlaceholderValues &values)
{
    QList<Substitution> substitutions;
    for (const Placeholder &p : kPlaceholders) {
        const QString name = QString::fromUtf16(p.text);
        substitutions.append({ name, placeholderValue(name, values) });
    }
    return ReplaceInOnePass(text, substitutions);
}

QString templateStartAddress(const QString &urlLine, const QString &pageAddress)
{
    QString address = urlLine.trimmed();
    if (!address.contains(u"KTQURL"_s))
        return address;
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(pageAddress.trimmed()));
    return address.replace(u"KTQURL"_s, encoded);
}

FieldRule splitFieldRule(const QString &rule)
{
    // A rule recorded for a field without a name starts with its "|": its name stays empty
    // (such a rule is not applied) instead of its value being taken for a name.
    const QString text = rule.trimmed();
    const qsizetype bar = text.indexOf(u'|');
    if (bar < 0)
        return { text.trimmed(), QString() };
    FieldRule result;
    result.name = text.left(bar).trimmed();
    // "name ||value" still gives "value": separators directly after the first count as one.
    qsizetype valueStart = bar + 1;
    while (valueStart < text.size() && (text.at(valueStart) == u'|' || text.at(valueStart) == u' '))
        ++valueStart;
    result.value = text.mid(valueStart).trimmed();
    return result;
}

QString makeFieldRule(const QString &name, const QString &text)
{
    return name + u" |"_s + text.trimmed();
}

void addOrReplaceFieldRule(QStringList &rules, const QString &name, const QString &text)
{
    const QString head = name + u" |"_s;
    for (qsizetype i = rules.size() - 1; i >= 0; --i) {
        const QString &rule = rules.at(i);
        const qsizetype bar = rule.indexOf(u'|');
        if (bar >= 0 && rule.left(bar + 1) == head) {
            rules[i] = makeFieldRule(name, text);
            return;
        }
    }
    rules.append(makeFieldRule(name, text));
}

QStringList fillFieldRules(const QStringList &rules, const PlaceholderValues &values)
{
    QStringList out;
    for (const QString &rule : rules) {
        const QString filled = replacePlaceholders(rule.trimmed(), values).trimmed();
        if (!filled.isEmpty())
            out.append(filled);
    }
    return out;
}

QStringList dragDropTexts(const PlaceholderValues &values)
{
    const ContactData &c = values.contact;
    QStringList texts { values.url,
        c.value(ContactField::Email),
        c.value(ContactField::Company).trimmed(),
        c.value(ContactField::LastName),
        c.value(ContactField::FirstName) };
    for (ContactField field : { ContactField::PageTitle,
             ContactField::ShortDescription,
             ContactField::LongDescription,
             ContactField::Keywords,
             ContactField::Password,
             ContactField::Street,
             ContactField::Town,
             ContactField::Postcode,
             ContactField::Telephone,
             ContactField::Fax,
             ContactField::Country,
             ContactField::ExtendedDescription,
             ContactField::TextPool })
        texts.append(c.value(field).trimmed());
    return texts;
}

QString registrableDomain(const QString &host)
{
    QString h = host.trimmed().toLower();
    while (h.endsWith(u'.'))
        h.chop(1);
    if (h.isEmpty() || !QHostAddress(h).isNull() || h.startsWith(u'['))
        return h;
    const QStringList labels = h.split(u'.');
    if (labels.size() <= 2)
        return h;
    static const QStringList secondLevel { u"co"_s,
        u"com"_s,
        u"net"_s,
        u"org"_s,
        u"gov"_s,
        u"edu"_s,
        u"ac"_s,
        u"or"_s,
        u"ne"_s,
        u"go"_s,
        u"gv"_s,
        u"ltd"_s,
        u"plc"_s,
        u"sch"_s,
        u"nom"_s,
        u"gob"_s,
        u"mil"_s };
    const qsizetype n = labels.size();
    const bool twoLevelSuffix = labels.at(n - 1).size() == 2 && secondLevel.contains(labels.at(n - 2));
    const qsizetype keep = twoLevelSuffix ? 3 : 2;
    return labels.mid(n - keep).join(u'.');
}

bool sameSite(const QUrl &a, const QUrl &b)
{
    const QString hostA = registrableDomain(a.host());
    return !hostA.isEmpty() && hostA == registrableDomain(b.host());
}

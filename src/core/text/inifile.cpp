#include "inifile.h"

#include "codepage.h"
#include "linefile.h"

#include <QFile>

using namespace Qt::StringLiterals;

IniFile::IniFile(const QString &path)
    : m_path(path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        m_loaded = true;
        parse(file.readAll());
    }
}

void IniFile::parse(const QByteArray &bytes)
{
    m_sections.clear();
    Section *current = nullptr;
    const QStringList lines = splitCp1252Lines(bytes);
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            current = findSection(name);
            if (!current) {
                m_sections.append(Section { name, {} });
                current = &m_sections.last();
            }
            continue;
        }
        if (!current)
            continue; // keys before any section are not reachable through the platform either
        const qsizetype eq = line.indexOf(u'=');
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        bool present = false;
        for (const Entry &e : std::as_const(current->entries)) {
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                present = true;
                break;
            }
        }
        if (!present)
            current->entries.append(Entry { key, value });
    }
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &s : m_sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    for (Section &s : m_sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

const IniFile::Entry *IniFile::findEntry(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    for (const Entry &e : s->entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Entry *e = findEntry(section, key);
    return e ? e->value : def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const Entry *e = findEntry(section, key);
    if (!e)
        return def;
    QString v = e->value;
    bool ok = false;
    int result = 0;
    if (v.startsWith(u'$'))
        result = v.mid(1).toInt(&ok, 16);
    else if (v.startsWith(u"0x"_s, Qt::CaseInsensitive))
        result = v.mid(2).toInt(&ok, 16);
    else
        result = v.toInt(&ok, 10);
    return ok ? result : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    const Entry *e = findEntry(section, key);
    if (!e)
        return def;
    bool ok = false;
    const int v = e->value.toInt(&ok);
    return ok ? v != 0 : def;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return findEntry(section, key) != nullptr;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Section &s : m_sections)
        out.append(s.name);
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    if (const Section *s = findSection(section)) {
        for (const Entry &e : s->entries)
            out.append(e.key);
    }
    return out;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        m_sections.append(Section { section, {} });
        s = &m_sections.last();
    }
    for (Entry &e : s->entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    }
    s->entries.append(Entry { key, value });
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? u"1"_s : u"0"_s);
}

void IniFile::eraseKey(const QString &section, const QString &key)
{
    if (Section *s = findSection(section)) {
        s->entries.removeIf([&key](const Entry &e) { return e.key.compare(key, Qt::CaseInsensitive) == 0; });
    }
}

void IniFile::eraseSection(const QString &section)
{
    m_sections.removeIf([&section](const Section &s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    bool first = true;
    for (const Section &s : m_sections) {
        if (!first)
            out += "\r\n";
        first = false;
        out += '[' + toCp1252(s.name) + "]\r\n";
        for (const Entry &e : s.entries) {
            // A line break inside a value would split the entry; callers encode them.
            QString value = e.value;
            value.replace(u'\r', u' ').replace(u'\n', u' ');
            out += toCp1252(e.key) + '=' + toCp1252(value) + "\r\n";
        }
    }
    return out;
}

bool IniFile::save(QString *error, FileAccess access) const
{
    return saveAs(m_path, error, access);
}

bool IniFile::saveAs(const QString &path, QString *error, FileAccess access) const
{
    return writeFileAtomically(path, toBytes(), error, access);
}

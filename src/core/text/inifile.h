#pragma once

#include "core/text/linefile.h"

#include <QList>
#include <QString>
#include <QStringList>

/// A Windows-style INI file in Windows-1252: "[SECTION]" headers and "key=value" lines.
/// Sections and keys compare without regard to case, the first of duplicate keys wins, the
/// order of keys is kept, new keys go to the end of their section, and lines starting with
/// ";" are comments. Values are trimmed but otherwise kept as written (quotes included).
class IniFile final
{
public:
    IniFile() = default;
    /// Loads the file when it exists; a missing file is an empty INI file.
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }
    /// True when the file existed and could be read when this object was made.
    bool loaded() const { return m_loaded; }

    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    /// The value as a decimal integer (also "$"-prefixed hex, as the platform reads it), or
    /// def when the key is missing or its value is not a number.
    int readInteger(const QString &section, const QString &key, int def) const;
    /// "0" is false, any other integer true, anything else def.
    bool readBool(const QString &section, const QString &key, bool def) const;
    bool hasKey(const QString &section, const QString &key) const;
    bool hasSection(const QString &section) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void eraseKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    /// Writes the whole file through a temporary file (CR LF line ends).
    bool save(QString *error = nullptr, FileAccess access = FileAccess::Shared) const;
    bool saveAs(const QString &path, QString *error = nullptr, FileAccess access = FileAccess::Shared) const;
    /// The file's text as it would be written.
    QByteArray toBytes() const;
    /// Parses INI text (Windows-1252 bytes).
    void parse(const QByteArray &bytes);

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };
    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    const Entry *findEntry(const QString &section, const QString &key) const;

    QString m_path;
    bool m_loaded = false;
    QList<Section> m_sections;
};

#pragma once

#include <QObject>
#include <QStringList>

/// The recent-projects list of the application menu: project names, most recent first.
/// Kept in "ribbon_settings.txt" (one name a line, Windows-1252, CR LF); blank entries are
/// neither restored nor written.
class RecentProjects final : public QObject
{
    Q_OBJECT

public:
    explicit RecentProjects(QObject *parent = nullptr);

    QStringList entries() const { return m_entries; }
    void setEntries(const QStringList &entries);

    /// Replaces the list with the non-blank lines of the file, in the file's order. A
    /// missing file leaves the list as it is and answers false.
    bool load(const QString &path);
    /// Writes every entry whose trimmed text is not empty, top entry first.
    bool save(const QString &path, QString *error = nullptr) const;

    /// Puts the name on top; an entry with the same (trimmed) text moves rather than doubles.
    void moveToTop(const QString &name);
    /// Drops every entry whose trimmed text equals one of the names, compared in upper case.
    void remove(const QStringList &names);
    void clear();

Q_SIGNALS:
    void changed();

private:
    QStringList m_entries;
};

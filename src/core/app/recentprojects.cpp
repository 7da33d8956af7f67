#include "recentprojects.h"

#include "core/text/linefile.h"

#include <QFileInfo>

RecentProjects::RecentProjects(QObject *parent)
    : QObject(parent)
{ }

void RecentProjects::setEntries(const QStringList &entries)
{
    if (entries == m_entries)
        return;
    m_entries = entries;
    Q_EMIT changed();
}

bool RecentProjects::load(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    bool ok = false;
    const QStringList lines = readLineFile(path, &ok);
    if (!ok)
        return false;
    QStringList entries;
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty())
            entries.append(line);
    }
    setEntries(entries);
    return true;
}

bool RecentProjects::save(const QString &path, QString *error) const
{
    QStringList lines;
    for (const QString &entry : m_entries) {
        if (!entry.trimmed().isEmpty())
            lines.append(entry);
    }
    return writeLineFile(path, lines, error);
}

void RecentProjects::moveToTop(const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return;
    QStringList entries = m_entries;
    entries.erase(
        std::remove_if(
            entries.begin(), entries.end(), [&wanted](const QString &entry) { return entry.trimmed() == wanted; }),
        entries.end());
    entries.prepend(name);
    setEntries(entries);
}

void RecentProjects::remove(const QStringList &names)
{
    QStringList upper;
    for (const QString &name : names)
        upper.append(name.trimmed().toUpper());
    QStringList entries = m_entries;
    entries.erase(std::remove_if(entries.begin(),
                      entries.end(),
                      [&upper](const QString &entry) { return upper.contains(entry.trimmed().toUpper()); }),
        entries.end());
    setEntries(entries);
}

void RecentProjects::clear()
{
    setEntries(QStringList());
}

#pragma once

#include "project.h"

#include <QList>
#include <QString>

#include <optional>

/// One project folder as the project lists show it.
struct ProjectEntry
{
    QString folder; ///< folder name below the projects folder, e.g. "Project_0001"
    QString name; ///< trimmed "Titel" of its "Project.ini"
};

/// The project folders below "Projects/" of the data root and their "Project.ini".
/// A folder is a project when it holds "Project.ini" and its name does not contain "DEL";
/// folders named so are deleted projects and stay invisible.
class ProjectStore final
{
public:
    /// projectsFolder: the folder holding one sub-folder per project (trailing "/" optional).
    explicit ProjectStore(const QString &projectsFolder);

    QString projectsFolder() const { return m_folder; }
    QString folderPath(const QString &folder) const { return m_folder + folder + QLatin1Char('/'); }
    QString iniPath(const QString &folder) const;

    /// The next free "Project_NNNN" name (largest number in use + 1); creates the folder.
    QString NewProjectFolderName() const;
    /// The largest number found after "Project_" among the sub-folders, 0 when none.
    qint64 largestFolderNumber() const;
    static QString folderNameForNumber(qint64 number);

    /// Writes "Project.ini" of the folder (creating the folder); keys that other parts of the
    /// program keep in the file survive. Does nothing and succeeds for an empty folder name.
    bool SaveProject(const QString &folder, const Project &project, QString *error = nullptr) const;
    /// Reads "Project.ini" of the folder; nothing when the file is missing.
    std::optional<Project> LoadProject(const QString &folder) const;
    /// The contact data of another project as the import from it takes it: memo texts keep
    /// their "~"; the name, address and page-data option are not part of it. A missing file
    /// gives empty values.
    ContactData importContactData(const QString &folder) const;

    bool AnyProjectExists() const;
    /// Every project folder, sorted by folder name.
    QList<ProjectEntry> projects() const;
    /// The folder of the first project (in folder-name order) with exactly this name.
    QString folderForName(const QString &name) const;

    /// The folder of the automatic engine templates ("Templates" below the projects folder,
    /// found whatever its case).
    QString templatesFolder() const;
    /// One empty record file per engine template ("<engine>.ser" for "<engine>.ini") in the
    /// project folder; files that exist already are left alone.
    bool createEmptyRecordFiles(const QString &folder, QString *error = nullptr) const;

    /// Deletes the project folder with everything in it. Refuses names that are not a plain
    /// folder name of this store.
    bool deleteProject(const QString &folder, QString *error = nullptr) const;

    /// True when name is a single folder name (no separators, not "." or "..").
    static bool isPlainFolderName(const QString &name);

private:
    QString m_folder;
};

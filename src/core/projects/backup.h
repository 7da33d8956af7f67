#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

/// Backup archives (".qvb", standard ZIP) of one project or of the whole projects folder.
///
/// A single-project archive holds the files of one project folder with "Project.ini" at its
/// top level; a complete archive holds the projects folder without the engine and form
/// templates and always carries the folder entry "templates", by which an import tells the
/// two kinds apart.
///
/// Archives are outside input: every entry name is checked before anything is written
/// (no absolute paths, drive letters, ".." or symbolic links), and the number of entries and
/// the unpacked size are bounded. A complete restore unpacks into a staging folder first and
/// replaces the project folders only once that has succeeded.
class ProjectBackup final
{
public:
    enum class Kind { Invalid, Single, Complete };

    /// What a restore or an import left out, for the user to read after it succeeded.
    struct Notes
    {
        /// Files of a complete archive that an export never writes (the engine and form
        /// templates, "General.ser", "cleanup.bat"), as named in the archive.
        QStringList skippedEntries;
        /// Addresses of record files that are no http/https address with a host.
        QStringList refusedAddresses;

        bool isEmpty() const { return skippedEntries.isEmpty() && refusedAddresses.isEmpty(); }
        /// The German text naming what was left out; empty when nothing was.
        QString message() const;
    };

    struct Limits
    {
        qint64 maxEntries = 100000;
        qint64 maxTotalBytes = qint64(2) << 30;
    };

    /// The largest entry of each file kind an archive may hold (record files have their own
    /// bound, MaxRecordFileBytes): far above what a real project writes, far below what a
    /// crafted archive could unpack to.
    static constexpr qint64 MaxProjectIniBytes = qint64(1) << 20;
    static constexpr qint64 MaxOtherFileBytes = qint64(64) << 20;

    /// projectsFolder: "Projects/" of the data root; tempFolder: where "TempQV/" is made.
    ProjectBackup(const QString &projectsFolder, const QString &tempFolder);

    void setLimits(const Limits &limits) { m_limits = limits; }
    Limits limits() const { return m_limits; }

    /// The proposed archive name for a chooser text, e.g. "Alle Projekte_sicherung_01.02.2026.qvb".
    static QString proposedFileName(const QString &chooserText, const QDate &date);

    /// Writes the backup of one project folder, or of all projects when projectFolder is
    /// empty, to archivePath (replacing an existing file only once the new one is complete).
    bool exportBackup(const QString &projectFolder, const QString &archivePath, QString *error = nullptr) const;

    /// Tells the kind from the archive's entry names, after checking every entry (names, links,
    /// sizes), without unpacking anything. Invalid with an empty error: a sound ZIP that is
    /// no backup; Invalid with an error: the archive could not be read or was refused.
    Kind inspect(const QString &archivePath, QString *error = nullptr) const;

    /// Replaces every "Project_NNNN" folder (0001..1000) by the archive's content, all or
    /// nothing. Only what an export writes is taken: the engine and form templates and the
    /// program's own files are left out and named in notes. The archive is unpacked into a
    /// staging folder and checked against the projects folder (a file where the other has a
    /// folder) before any old project is touched; the old project folders, and every other file
    /// the archive replaces, are then moved aside and only deleted once the new ones are in place.
    bool restoreComplete(const QString &archivePath, QString *error = nullptr, Notes *notes = nullptr) const;

    /// Adds the archive as a new project folder (next free "Project_NNNN"); newFolder gets its name.
    bool importSingle(const QString &archivePath,
        QString *newFolder = nullptr,
        QString *error = nullptr,
        Notes *notes = nullptr) const;

    /// Unpacks every entry below targetFolder after checking the whole archive.
    bool unpack(const QString &archivePath, const QString &targetFolder, QString *error = nullptr) const;

    QString stagingFolder() const;
    /// Where the old project folders wait while a complete restore moves the new ones in.
    QString setAsideFolder() const;

private:
    QString m_projects;
    QString m_temp;
    Limits m_limits;
};

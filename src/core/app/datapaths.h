#pragma once

#include <QString>

/// The three folders every path of the program starts from, each ending in "/".
/// The program folder is the data root: QUORBIT_HOME when set, otherwise the per-user
/// application data folder. Objects receive a DataPaths; nothing looks the folders up itself.
struct DataPaths
{
    QString programFolder;
    QString tempFolder;
    QString documentsFolder;

    static DataPaths fromEnvironment();
    /// All three below one root, for tests: root/, root/tmp/, root/documents/ (created).
    static DataPaths forRoot(const QString &root);

    QString program(const QString &relative) const { return programFolder + relative; }
    QString temp(const QString &relative) const { return tempFolder + relative; }
    QString projectsFolder() const { return programFolder + QStringLiteral("Projects/"); }
    QString reportsFolder() const { return programFolder + QStringLiteral("reports/"); }
};

/// Appends "/" unless the path already ends in one.
QString withTrailingSlash(const QString &path);

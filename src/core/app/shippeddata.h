#pragma once

#include <QString>
#include <QStringList>

/// Copies the program data shipped with the build (folder `from`, in the program-folder
/// layout) into the data root `to`. Only what is missing is copied: a file the user already
/// has is never replaced, whatever its content. The one exception is "ver.ini", the
/// installed version, which always follows the shipped one. Folder and file names are matched without
/// regard to case, so a shipped "Projects/Templates" fills an existing "projects/templates".
/// Symbolic links in the shipped tree are not followed.
///
/// Returns false when something could not be copied; the files that could be copied stay.
/// `copied` receives the target paths written, `error` the first failure.
bool installShippedData(
    const QString &from, const QString &to, QStringList *copied = nullptr, QString *error = nullptr);

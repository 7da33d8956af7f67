#pragma once

#include <QString>
#include <QStringList>

/// The three files through which the form-filling browser is opened: "ip_fillbrowser.url",
/// "ip_fillbrowser.form" and "ip_fillbrowser.dragdrop" in the temporary folder.
///
/// The form rules and the contact texts hold the project's password, so the files are
/// created readable by the user only and removed once the browser has read them and before
/// each next engine; a file of an earlier engine can never stand in for a missing one.
class ExchangeFiles final
{
public:
    /// tempFolder ends in "/".
    explicit ExchangeFiles(const QString &tempFolder);

    QString urlPath() const;
    QString formPath() const;
    QString dragDropPath() const;

    /// Each writes its file (Windows-1252, CR LF) with owner-only permissions.
    bool writeUrl(const QString &address, QString *error = nullptr) const;
    bool writeForm(const QStringList &rules, QString *error = nullptr) const;
    bool writeDragDrop(const QStringList &texts, QString *error = nullptr) const;

    /// Removes all three files; true when none is left.
    bool removeAll() const;

    /// Writes the lines with owner-only permissions (read/write for the user, nothing for
    /// others), replacing the file only once the whole text is on disk.
    static bool writePrivateLineFile(const QString &path, const QStringList &lines, QString *error = nullptr);

private:
    QString m_tempFolder;
};

#pragma once

#include "core/app/datapaths.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

/// One text the user drags onto a form field while recording an own engine, and the
/// placeholder it becomes in the saved template.
struct OwnEngineLabel
{
    QString label;
    QString placeholder;
};

/// The sixteen field labels in the order they are offered for dragging.
const QList<OwnEngineLabel> &ownEngineLabels();
/// The labels alone, in the same order: the content of "ip_fillbrowser.dragdrop".
QStringList ownEngineDragTexts();

/// The value part of a recorded rule with every field label turned into its placeholder.
/// One pass, longest label first, so a placeholder is never searched again.
QString ownEngineLabelsToPlaceholders(const QString &value);

/// Limits of the editor's two inputs.
inline constexpr int OwnEngineMaxNameLength = 50;
inline constexpr int OwnEngineMaxAddressLength = 200;

/// The file name (without ".ham") the engine name is stored under: blanks become "_",
/// "/", "\", "~", "|", "*", '"', "'" and control characters are removed. Empty when nothing
/// is left or the result starts with "." (a hidden file, or a way out of the folder).
QString ownEngineFileName(const QString &name);

/// An address the editor may open and save: http or https with a host name, at most
/// OwnEngineMaxAddressLength characters. "javascript:", "file:" and bare words are refused.
bool isValidOwnEngineAddress(const QString &address);

/// The lines of the ".ham" file: "[URL]", the address as entered, an empty line, "[FELDER]",
/// then each recorded rule trimmed, with the field labels in its value part replaced by
/// their placeholders; the element name before the first "|" stays as recorded.
QStringList buildOwnEngineTemplate(const QString &address, const QStringList &rules);

/// The form body that offers the template to the collection service:
/// "name=…&url=…&inhalt=…", each value percent-encoded as a whole (UTF-8), the content being
/// "|" followed by every template line and a "|" after each.
QByteArray ownEngineUploadBody(const QString &name, const QString &address, const QStringList &lines);

/// The ".ham" files of "OwnProjects" below the program folder.
class OwnEngineStore final
{
public:
    explicit OwnEngineStore(const DataPaths &paths);

    QString folder() const;
    /// The names of the own engines (file names with the first ".ham" removed), sorted.
    QStringList names() const;
    /// The file of a stored name (as names() or ownEngineFileName() give it).
    QString path(const QString &fileName) const;
    bool exists(const QString &fileName) const;

    /// Writes the template under the file name, replacing a file of that name only once
    /// the new one is complete. False with a German reason when it failed.
    bool save(const QString &fileName, const QStringList &lines, QString *error = nullptr) const;
    /// Deletes "<name>.ham". False with a German reason when it failed or was not there.
    bool remove(const QString &fileName, QString *error = nullptr) const;

private:
    DataPaths m_paths;
};

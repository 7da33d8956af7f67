#pragma once

#include "core/app/datapaths.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;

/// "Import/Export": saves one or all projects into a ".qvb" archive and reads one back.
class TImportForm final : public QDialog
{
    Q_OBJECT

public:
    /// Asks for an archive path: save=true with a proposed path, save=false to open one.
    /// Returns an empty text when the user cancels.
    using FileChooser = std::function<QString(QWidget *parent, bool save, const QString &proposedPath)>;

    explicit TImportForm(const DataPaths &paths, QWidget *parent = nullptr);

    /// Replaces the file dialogs (tests).
    void setFileChooser(FileChooser chooser);
    /// Runs before a complete restore deletes the project folders: the main window must
    /// give up its open project first, without saving it.
    void setBeforeCompleteRestore(std::function<void()> step);

    /// Rebuilds the project chooser: "Alle Projekte", then every project.
    void rebuild();
    void exportBackup();
    void importBackup();

    QComboBox *backupCombo() const { return m_combo; }
    QPushButton *exportButton() const { return m_exportButton; }
    QPushButton *importButton() const { return m_importButton; }
    /// The hidden list beside the chooser: "|Alle Projekte", then folder + "|" + name.
    QStringList chooserLines() const { return m_lines; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    DataPaths m_paths;
    FileChooser m_chooser;
    std::function<void()> m_beforeCompleteRestore;
    QComboBox *m_combo = nullptr;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_importButton = nullptr;
    QStringList m_lines;
};

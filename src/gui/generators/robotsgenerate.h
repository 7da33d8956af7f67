#pragma once

#include "core/app/datapaths.h"
#include "core/generators/robotstxt.h"

#include <QDialog>

#include <functional>

class ActivityLog;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class TRobotsBlockedForm;

/// "Robots.txt-Generator": puts a robots.txt together from a default rule, the seven named
/// crawlers, further crawler presets, a crawl delay, four excluded directories and a sitemap
/// address. Every change regenerates the read-only preview; the hints of the protocol check
/// stand beside it and never stop a save. "Was würde blockiert?" applies the text to a list
/// of addresses.
class TRobotsgenerate final : public QDialog
{
    Q_OBJECT

public:
    /// Picks the file to save to, starting at `suggested`; "" when the user cancelled.
    using FileChooser = std::function<QString(QWidget *parent, const QString &suggested)>;
    /// The addresses "Was würde blockiert?" starts with (the open project's pages).
    using AddressSource = std::function<QStringList()>;

    static constexpr int NarrowWidth = 700;
    static constexpr int WideWidth = 969;

    TRobotsgenerate(const DataPaths &paths,
        ActivityLog *log,
        const QList<RobotsCrawler> &presets,
        AddressSource addresses,
        QWidget *parent = nullptr);

    QComboBox *defaultBox() const { return m_default; }
    QComboBox *crawlDelayBox() const { return m_delay; }
    QLineEdit *sitemapEdit() const { return m_sitemap; }
    /// The seven crawler choices in their fixed order.
    QComboBox *crawlerBox(int index) const { return m_crawlers.value(index); }
    /// The choice of a preset crawler, by its user agent; nullptr when there is none.
    QComboBox *presetBox(const QString &userAgent) const;
    QLineEdit *directoryEdit(int index) const { return m_directories.value(index); }
    QPlainTextEdit *preview() const { return m_preview; }
    QListWidget *hintList() const { return m_hints; }
    QPushButton *toggleButton() const { return m_toggle; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *previewButton() const { return m_previewButton; }
    QPushButton *helpButton() const { return m_help; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *blockedButton() const { return m_blockedButton; }
    TRobotsBlockedForm *blockedForm() const { return m_blockedForm; }

    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    RobotsOptions options() const;
    /// The generated lines, as the preview shows them.
    QStringList lines() const { return m_lines; }
    /// The help text of "Hilfe".
    static QString helpText();

public Q_SLOTS:
    /// Regenerates the preview and the hints.
    void regenerate();
    /// "Vorschau"
    void showPreview();
    /// The narrow ">"/"<" button.
    void togglePreview();
    /// "robots.txt speichern"
    void save();
    /// "Hilfe"
    void showHelp();
    /// "Was würde blockiert?"
    void openBlockedCheck();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setWidth(int width);

    DataPaths m_paths;
    ActivityLog *m_log;
    AddressSource m_addresses;
    FileChooser m_chooser;
    QStringList m_lines;

    QComboBox *m_default = nullptr;
    QComboBox *m_delay = nullptr;
    QLineEdit *m_sitemap = nullptr;
    QList<QComboBox *> m_crawlers;
    QList<RobotsCrawler> m_presets;
    QList<QComboBox *> m_presetBoxes;
    QTableWidget *m_presetTable = nullptr;
    QList<QLineEdit *> m_directories;
    QWidget *m_previewPanel = nullptr;
    QPlainTextEdit *m_preview = nullptr;
    QListWidget *m_hints = nullptr;
    QLabel *m_hintSummary = nullptr;
    QPushButton *m_toggle = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_previewButton = nullptr;
    QPushButton *m_help = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_blockedButton = nullptr;
    TRobotsBlockedForm *m_blockedForm = nullptr;
};

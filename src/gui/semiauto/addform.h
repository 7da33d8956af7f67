#pragma once

#include "core/app/datapaths.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class ActivityLog;
class ProgramSettings;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFillBrowserForm;

/// "Eigene Suchmaschine/Webkatalog hinzufügen": records an engine's submission form in the
/// form-filling browser (template mode) and saves it as "OwnProjects/<name>.ham"; deletes own
/// engines again. The file rules live in OwnEngineStore and the helpers of ownengines.h.
class TAddForm final : public QDialog
{
    Q_OBJECT

public:
    /// Shows the form-filling browser (already in template mode) and returns when it closed.
    using BrowserRunner = std::function<void(TFillBrowserForm *browser)>;
    /// Shows the tips window; answers whether "Diese Tipps nicht mehr anzeigen" was kept.
    using TipsRunner = std::function<bool()>;

    /// `log` gets the entries when `settings` says logging is on.
    TAddForm(const DataPaths &paths,
        TFillBrowserForm *browser,
        ProgramSettings *settings,
        ActivityLog *log,
        QWidget *parent = nullptr);

    void setBrowserRunner(BrowserRunner runner) { m_browserRunner = std::move(runner); }
    void setTipsRunner(TipsRunner runner) { m_tipsRunner = std::move(runner); }

    QLineEdit *nameEdit() const { return m_nameEdit; }
    QLineEdit *addressEdit() const { return m_addressEdit; }
    QPushButton *clipboardButton() const { return m_clipboardButton; }
    QPushButton *recordButton() const { return m_recordButton; }
    QPushButton *saveButton() const { return m_saveButton; }
    QComboBox *engineList() const { return m_engineList; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *closeButton() const { return m_closeButton; }

    /// The rules recorded so far, "<element name> |<field label>".
    QStringList rules() const { return m_rules; }
    void setRules(const QStringList &rules);

    /// The steps of showing the window: exchange files removed, inputs and rules cleared,
    /// the own engines listed.
    void reset();
    /// "URL aus Zwischenablage"
    void takeClipboardAddress();
    /// "Parameter hinzufügen"
    void recordFields();
    /// "Abspeichern": true when the template was written.
    bool saveTemplate();
    /// "löschen": true when the file was deleted.
    bool deleteEngine();
    void updateButtons();

Q_SIGNALS:
    /// The set of own engines changed (the semi-automatic list is refilled).
    void enginesChanged();
    /// A template was written; the exchange with the collection service may offer it.
    void templateSaved(const QString &name, const QString &address, const QStringList &lines);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void buildUi();
    void listEngines();
    void log(const QString &message);

    DataPaths m_paths;
    TFillBrowserForm *m_browser;
    ProgramSettings *m_settings;
    ActivityLog *m_log;
    BrowserRunner m_browserRunner;
    TipsRunner m_tipsRunner;
    QStringList m_rules;

    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_addressEdit = nullptr;
    QPushButton *m_clipboardButton = nullptr;
    QPushButton *m_recordButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QLabel *m_rulesLabel = nullptr;
    QComboBox *m_engineList = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};

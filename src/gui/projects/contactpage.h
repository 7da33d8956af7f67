#pragma once

#include "core/projects/contactdata.h"

#include <QStringList>
#include <QWidget>
#include <array>

class ActivityLog;
class CurrentProject;
class ProjectStore;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

/// Page "2. Schritt: Kontaktdaten": one edit per contact field, bound to the current
/// project. Every change of an edit's text goes into the project at once, in its
/// normalised form; the edits themselves keep what the user typed.
class ContactPage final : public QWidget
{
    Q_OBJECT

public:
    ContactPage(CurrentProject *project, const ProjectStore &store, ActivityLog *log, QWidget *parent = nullptr);

    /// Shows the project's values as opening a project does (stored "~" as line breaks).
    void showProject();
    /// Fills the "Importieren aus..." drop-down with every project; none selected.
    void fillImportChoices();
    /// Fills "Von Seite:" with the project's page addresses, sorted, the first selected.
    void setPageAddresses(QStringList addresses);
    /// The page "Von Seite:" shows: its place in the sorted addresses (-1: none) and its
    /// address. Other pages start from it (the semi-automatic submission).
    int chosenPageIndex() const;
    QString chosenPageAddress() const;

    /// Asks, then takes over the contact data of the project chosen in the drop-down.
    void importFromChosenProject();
    /// Asks, then writes out the umlauts of every text field but e-mail, password, telephone
    /// and fax.
    void convertUmlauts();
    /// Puts a new IndexNow key into its field, asking first when one is there.
    void generateIndexNowKey();

    QWidget *editor(ContactField field) const { return m_editors[static_cast<size_t>(field)]; }
    /// The text an editor shows (line edit or memo).
    QString editorText(ContactField field) const;
    void setEditorText(ContactField field, const QString &text);
    QLineEdit *projectNameEdit() const { return m_nameEdit; }
    QCheckBox *pageDataCheck() const { return m_pageData; }
    QComboBox *importCombo() const { return m_importCombo; }
    QPushButton *importButton() const { return m_importButton; }
    QPushButton *convertButton() const { return m_convertButton; }
    QPushButton *generateKeyButton() const { return m_generateKeyButton; }
    /// The German note under the IndexNow key while the typed key is not one the protocol allows.
    QLabel *keyProblemLabel() const { return m_keyProblemLabel; }
    QComboBox *fromPageCombo() const { return m_fromPageCombo; }
    QPushButton *readFromPageButton() const { return m_readButton; }
    QStringList importFolders() const { return m_importFolders; }

    static QString passwordHelpText();
    static QString indexNowKeyToolTip();

private:
    QWidget *makeEditor(ContactField field);
    void editorChanged(ContactField field);

    CurrentProject *m_project;
    const ProjectStore &m_store;
    ActivityLog *m_log;
    std::array<QWidget *, ContactFieldCount> m_editors {};
    QLineEdit *m_nameEdit = nullptr;
    QCheckBox *m_pageData = nullptr;
    QComboBox *m_importCombo = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_convertButton = nullptr;
    QPushButton *m_generateKeyButton = nullptr;
    QLabel *m_keyProblemLabel = nullptr;
    QComboBox *m_fromPageCombo = nullptr;
    QPushButton *m_readButton = nullptr;
    QStringList m_importFolders;
    bool m_showing = false;
};

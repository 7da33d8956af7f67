#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

/// "Suchen (Suchbegriffe)": asks for the search term of the multi-search. "Weiter" accepts,
/// "Abbrechen" rejects, "Hilfe" opens the program's help.
class TKeywordsForm final : public QDialog
{
    Q_OBJECT

public:
    /// `programFolder` ends in "/"; its "help/help.html" is the help document.
    explicit TKeywordsForm(const QString &programFolder, QWidget *parent = nullptr);

    /// The search term as typed.
    QString searchTerm() const;
    QLineEdit *termEdit() const { return m_edit; }
    QPushButton *helpButton() const { return m_help; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *continueButton() const { return m_continue; }

private:
    QString m_programFolder;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_help = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_continue = nullptr;
};

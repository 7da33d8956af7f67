#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

/// "Neues Projekt anlegen": asks for the name of a new project.
class TNewForm final : public QDialog
{
    Q_OBJECT

public:
    explicit TNewForm(QWidget *parent = nullptr);

    /// The name entered, trimmed.
    QString projectName() const;
    QLineEdit *nameEdit() const { return m_edit; }
    QPushButton *okButton() const { return m_ok; }

public Q_SLOTS:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_edit = nullptr;
    QPushButton *m_ok = nullptr;
};

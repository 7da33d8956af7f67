#pragma once

#include "core/submission/proactive.h"

#include <QDate>
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

/// "Proaktive Wiederanmeldung": the proposals of the re-submission search for review. A
/// click on any cell of a row or the space key toggles the row; the filter chooser sets many
/// rows at once; "Anmeldung ausführen" closes with OK once at least one row is checked.
class TfProAktivForm final : public QDialog
{
    Q_OBJECT

public:
    explicit TfProAktivForm(QWidget *parent = nullptr);

    /// The proposals shown and edited; the form keeps its own copy until proposals() is read.
    void setProposals(const ProactiveProposals &proposals);
    const ProactiveProposals &proposals() const { return m_proposals; }
    /// Days after which a date shows orange instead of green; "today" for the colouring.
    void setInterval(int days, const QDate &today = QDate::currentDate());

    /// The filter chooser's action (index of "nur nicht Angemeldte" ... "Keine").
    void applyFilter(int filter);
    void toggleRow(int row);

    QTableWidget *grid() const { return m_grid; }
    QComboBox *filterChooser() const { return m_filter; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString counterText() const;

    static QString explanation();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillGrid();
    void refreshRow(int row);
    void updateCounter();

    ProactiveProposals m_proposals;
    int m_interval = 90;
    QDate m_today;
    int m_lastRow = -1;
    QTableWidget *m_grid = nullptr;
    QComboBox *m_filter = nullptr;
    QLabel *m_counter = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_submit = nullptr;
};

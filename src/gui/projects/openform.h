#pragma once

#include "core/projects/projectstore.h"

#include <QDialog>

class GridLayouts;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TypeAhead;

/// "Auswahl": the list of projects, to open one or to delete several.
class TOpenForm final : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Open, Delete };

    explicit TOpenForm(const ProjectStore &store, QWidget *parent = nullptr);

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }

    /// Rebuilds the list from the project folders.
    void rebuild();
    /// The selected rows in list order.
    QList<ProjectEntry> selectedProjects() const;

    /// Selects the first row whose project name contains the text (without regard to case).
    bool search(const QString &text);

    /// Where the list's column layout is kept ("OpenForm.NextGrid1"), restored at every showing.
    void setGridLayouts(GridLayouts *layouts) { m_layouts = layouts; }
    /// Letters typed into the list select the first project whose name starts with them.
    TypeAhead *typeAhead() const { return m_typeAhead; }

    QTreeWidget *list() const { return m_list; }
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QPushButton *actionButton() const { return m_action; }

public Q_SLOTS:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectTypedProject();

    const ProjectStore &m_store;
    GridLayouts *m_layouts = nullptr;
    TypeAhead *m_typeAhead = nullptr;
    Mode m_mode = Mode::Open;
    QLabel *m_heading = nullptr;
    QTreeWidget *m_list = nullptr;
    QWidget *m_searchRow = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QPushButton *m_action = nullptr;
};

#pragma once

#include <QTableView>

/// A grid whose column 0 is a check box: a click on any other cell of a row, and the space
/// key on the selected row, toggle that row's check box too. Whole rows are selected.
class CheckGridView final : public QTableView
{
    Q_OBJECT

public:
    explicit CheckGridView(QWidget *parent = nullptr);

    /// Toggles the check box of a row through the model.
    void toggleRow(int row);

Q_SIGNALS:
    /// The selected row changed (-1 = none).
    void currentRowChanged(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
};

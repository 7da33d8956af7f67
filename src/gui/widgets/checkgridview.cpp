#include "checkgridview.h"

#include <QHeaderView>
#include <QKeyEvent>

CheckGridView::CheckGridView(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setAlternatingRowColors(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    setColumnWidth(0, 28);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // The check-box cell toggles itself through the delegate.
        if (index.isValid() && index.column() != 0)
            toggleRow(index.row());
    });
}

void CheckGridView::toggleRow(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    const QModelIndex check = model()->index(row, 0);
    const bool checked = check.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    model()->setData(check, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    viewport()->update();
}

void CheckGridView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        toggleRow(currentIndex().row());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void CheckGridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    Q_EMIT currentRowChanged(current.isValid() ? current.row() : -1);
}

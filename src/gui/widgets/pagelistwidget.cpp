#include "pagelistwidget.h"

#include "core/submission/recordset.h"
#include "gui/app/shell.h"
#include "gui/widgets/checkgridview.h"
#include "recordsetmodel.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PageListWidget::PageListWidget(RecordSet *records, QWidget *parent)
    : QWidget(parent)
    , m_records(records)
    , m_model(new RecordSetModel(records, RecordSetModel::Kind::PageList, this))
    , m_label(new QLabel(this))
    , m_grid(new CheckGridView(this))
    , m_open(&OpenAddress)
{
    // The list is a page of its own: it keeps the same distance from the window's edge as the
    // other pages' content (the style's margins), instead of touching it.
    auto *layout = new QVBoxLayout(this);
    m_label->setObjectName(u"PageListLabel"_s);
    layout->addWidget(m_label);
    m_grid->setObjectName(u"ProjectCheckGrid1"_s);
    m_grid->setModel(m_model);
    m_grid->setColumnWidth(0, 28);
    layout->addWidget(m_grid, 1);

    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!index.isValid() || index.row() >= m_records->rowCount())
            return;
        m_open(u'"' + m_records->row(index.row()).address + u'"');
    });
}

void PageListWidget::setLabelText(const QString &text)
{
    m_label->setText(text);
}

QString PageListWidget::labelText() const
{
    return m_label->text();
}

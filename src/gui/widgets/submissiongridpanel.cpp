/*
 * Builds the submission grid panel: a labelled filter line edit above a check grid showing a
 * RecordSetModel of kind SubmissionGrid, with the grid taking all spare height.
 */
#include "submissiongridpanel.h"

#include "gui/widgets/checkgridview.h"
#include "recordsetmodel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SubmissionGridPanel::SubmissionGridPanel(RecordSet *records, QWidget *parent)
    : QWidget(parent)
    , m_model(new RecordSetModel(records, RecordSetModel::Kind::SubmissionGrid, this))
    , m_search(new QLineEdit(this))
    , m_grid(new CheckGridView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *filterRow = new QHBoxLayout;
    auto *filterLabel = new QLabel(u"Filter"_s, this);
    filterLabel->setBuddy(m_search);
    m_search->setObjectName(u"SearchEdit"_s);
    m_search->setToolTip(u"Markiere alle Suchmaschinen mit Begriff"_s);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_search, 1);
    layout->addLayout(filterRow);

    m_grid->setObjectName(u"AnmeldeSeitenCheckGrid"_s);
    m_grid->setModel(m_model);
    // Only the check box and date columns get fixed widths, 28 and 120 pixels.
    m_grid->setColumnWidth(0, 28);
    m_grid->setColumnWidth(1, 120);
    layout->addWidget(m_grid, 1);
}

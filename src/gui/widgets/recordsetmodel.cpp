/*
 * Presents a RecordSet as a flat table for a check-box grid. Column 0 carries the check state,
 * which reads and writes the row's marked flag in the page list and its selected flag in the
 * submission grid. In the submission grid a bold date column sits between the check box and the
 * address, and its colour comes from the date, the re-submission interval and a clock that can be
 * swapped. Changes in the record set reach views only through the two connections made in the
 * constructor.
 */
#include "recordsetmodel.h"

#include "core/submission/recordset.h"
#include "core/submission/submissionrecords.h"

#include <QColor>
#include <QFont>

using namespace Qt::StringLiterals;

RecordSetModel::RecordSetModel(RecordSet *records, Kind kind, QObject *parent)
    : QAbstractTableModel(parent)
    , m_records(records)
    , m_kind(kind)
    , m_now([] { return QDateTime::currentDateTime(); })
{
    // The record set has already replaced its rows when it signals, so an empty begin/end pair is
    // enough to make every view fetch all rows again.
    connect(records, &RecordSet::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(records, &RecordSet::rowChanged, this, [this](int row) {
        // One changed row refreshes every column of that row, in all roles.
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void RecordSetModel::setReSubmitDays(int days)
{
    if (days == m_reSubmitDays)
        return;
    m_reSubmitDays = days;
    // Only the colours depend on the interval, so just ForegroundRole is refreshed; with no rows
    // nothing is emitted, because index(0, 0) would then be invalid.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), { Qt::ForegroundRole });
}

QColor RecordSetModel::dueColour()
{
    return QColor(255, 128, 0);
}

QColor RecordSetModel::recentColour()
{
    return QColor(0, 128, 0);
}

int RecordSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_records->rowCount();
}

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    // Submission grid: check box, date, address (3 columns); page list: check box, address (2),
    // which is why dateColumn() is -1 there and never matches.
    return parent.isValid() ? 0 : (m_kind == Kind::SubmissionGrid ? 3 : 2);
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_records->rowCount())
        return {};
    const RecordSet::Row &row = m_records->row(index.row());
    if (index.column() == 0) {
        if (role == Qt::CheckStateRole) {
            // The same column 0 stands for two different flags, chosen by the kind given at
            // construction.
            const bool checked = m_kind == Kind::SubmissionGrid ? row.selected : row.marked;
            return checked ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    }
    if (index.column() == addressColumn()) {
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return row.address;
        return {};
    }
    if (index.column() == dateColumn()) {
        // A date that cannot be read counts as never submitted, as in the searches.
        const bool never = row.generalDate == NeverRecordDate || !recordDateTime(row.generalDate).isValid();
        switch (role) {
        case Qt::DisplayRole:
            return never ? QString() : row.generalDate;
        case Qt::FontRole: {
            QFont font;
            font.setBold(true);
            return font;
        }
        case Qt::ForegroundRole:
            if (never)
                return QColor(Qt::white);
            // Overdue or not is judged against m_now(), so a clock set through setClock fixes the
            // present moment for this decision.
            return isRecordDateOverdue(row.generalDate, m_reSubmitDays, m_now()) ? dueColour() : recentColour();
        default:
            return {};
        }
    }
    return {};
}

bool RecordSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    // Only Qt::Checked counts as checked, so a partial state clears the flag. No dataChanged is
    // sent here: views see the change only if the record set emits rowChanged, which the
    // constructor forwards.
    const bool checked = value.toInt() == Qt::Checked;
    if (m_kind == Kind::SubmissionGrid)
        m_records->setSelected(index.row(), checked);
    else
        m_records->setMarked(index.row(), checked);
    return true;
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == dateColumn())
        return u"Letzte Anmeldung"_s;
    if (section == addressColumn())
        return u"Projektname"_s;
    // Column 0 gets an empty string, so the check box column has a blank header.
    return QString();
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // No cell is editable; column 0 changes only through its check box.
    if (index.column() == 0)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

#include "enginegridmodel.h"

#include "core/engines/enginecatalog.h"
#include "gui/widgets/countryflags.h"

using namespace Qt::StringLiterals;

EngineGridModel::EngineGridModel(EngineCatalog *catalog, QObject *parent)
    : QAbstractTableModel(parent)
    , m_catalog(catalog)
{
    connect(catalog, &EngineCatalog::listChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(catalog, &EngineCatalog::checkChanged, this, [this](int row) {
        Q_EMIT dataChanged(index(row, CheckColumn), index(row, CheckColumn), { Qt::CheckStateRole });
    });
}

int EngineGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_catalog->count();
}

int EngineGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EngineGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_catalog->count())
        return {};
    const int row = index.row();
    switch (index.column()) {
    case CheckColumn:
        if (role == Qt::CheckStateRole)
            return m_catalog->isChecked(row) ? Qt::Checked : Qt::Unchecked;
        break;
    case LocationColumn:
        if (role == Qt::DecorationRole)
            return countryFlag(m_catalog->countryGroup(row));
        if (role == Qt::UserRole)
            return static_cast<int>(m_catalog->countryGroup(row));
        break;
    case NameColumn:
        if (role == Qt::DisplayRole)
            return m_catalog->name(row);
        break;
    default:
        break;
    }
    return {};
}

bool EngineGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != CheckColumn || role != Qt::CheckStateRole)
        return false;
    m_catalog->setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant EngineGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case LocationColumn:
        return u"Location"_s;
    case NameColumn:
        return u"Suchmaschine"_s;
    default:
        return QString();
    }
}

Qt::ItemFlags EngineGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == CheckColumn)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

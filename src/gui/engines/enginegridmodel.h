#pragma once

#include <QAbstractTableModel>

class EngineCatalog;

/// The engine list as the three columns of the engine grid: check box, "Location" (the
/// country flag) and "Suchmaschine".
class EngineGridModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { CheckColumn = 0, LocationColumn = 1, NameColumn = 2, ColumnCount };

    explicit EngineGridModel(EngineCatalog *catalog, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    EngineCatalog *m_catalog;
};

#pragma once

#include <QAbstractTableModel>

class SitemapCrawl;

/// The sitemap grid over the crawl's rows: "Auswahl:", "URL:", "Datum:", "Frequenz:",
/// "Priorität:", all editable. The date is shown "dd.mm.yyyy"; a typed date replaces the
/// header's date-time, an emptied one leaves the entry without lastmod.
class SitemapRowModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Checked, Url, Date, Frequency, Priority, ColumnCount };

    explicit SitemapRowModel(SitemapCrawl *crawl, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    SitemapCrawl *m_crawl;
};

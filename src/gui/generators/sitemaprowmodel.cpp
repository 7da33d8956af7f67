/*
 * Shows the crawl's rows as a five-column table without keeping a copy of its own; every call
 * reads SitemapCrawl::rows(). The crawl's rowsReset, rowAdded and rowChanged signals become a
 * model reset, a one-row insert and a whole-row dataChanged. Edits are checked column by column on
 * a copy of the row, which is handed back through setRow only when accepted. Dates are kept as
 * yyyy-MM-dd in the row and shown as dd.MM.yyyy.
 */
#include "sitemaprowmodel.h"

#include "core/generators/sitemapcrawl.h"

#include <QDate>

using namespace Qt::StringLiterals;

SitemapRowModel::SitemapRowModel(SitemapCrawl *crawl, QObject *parent)
    : QAbstractTableModel(parent)
    , m_crawl(crawl)
{
    connect(crawl, &SitemapCrawl::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(crawl, &SitemapCrawl::rowAdded, this, [this](int row) {
        beginInsertRows(QModelIndex(), row, row);
        endInsertRows();
    });
    connect(crawl, &SitemapCrawl::rowChanged, this, [this](int row) {
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    });
}

int SitemapRowModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invalid root index has children.
    return parent.isValid() ? 0 : int(m_crawl->rows().size());
}

int SitemapRowModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SitemapRowModel::data(const QModelIndex &index, int role) const
{
    // The bounds check guards against a view asking for a row the crawl no longer has.
    if (!index.isValid() || index.row() >= m_crawl->rows().size())
        return QVariant();
    const SitemapRow &row = m_crawl->rows().at(index.row());
    // The checkbox column answers only CheckStateRole and shows no text.
    if (index.column() == Checked)
        return role == Qt::CheckStateRole ? QVariant(row.checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return QVariant();
    switch (index.column()) {
    case Url:
        return row.url;
    case Date: {
        // Only the first ten characters are parsed, so a lastmod that carries a time keeps just
        // its date part. Anything unparsable is shown empty.
        const QDate date = QDate::fromString(row.lastmod.left(10), u"yyyy-MM-dd"_s);
        return date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : QString();
    }
    case Frequency:
        return row.frequency;
    case Priority:
        return row.priority;
    default:
        return QVariant();
    }
}

bool SitemapRowModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_crawl->rows().size())
        return false;
    // The row is copied and edited; any early false return leaves the crawl's row unchanged.
    SitemapRow row = m_crawl->rows().at(index.row());
    if (index.column() == Checked) {
        if (role != Qt::CheckStateRole)
            return false;
        // The check state arrives as an integer and is compared to Qt::Checked; partial counts as
        // unchecked.
        row.checked = value.toInt() == Qt::Checked;
    } else {
        if (role != Qt::EditRole)
            return false;
        const QString text = value.toString().trimmed();
        switch (index.column()) {
        case Url:
            // A URL cannot be blanked out.
            if (text.isEmpty())
                return false;
            row.url = text;
            break;
        case Date: {
            // An empty date clears lastmod instead of being refused.
            if (text.isEmpty()) {
                row.lastmod.clear();
                break;
            }
            // Input must use the displayed dd.MM.yyyy format and is stored as yyyy-MM-dd; any
            // other form is refused.
            const QDate date = QDate::fromString(text, u"dd.MM.yyyy"_s);
            if (!date.isValid())
                return false;
            row.lastmod = date.toString(u"yyyy-MM-dd"_s);
            break;
        }
        case Frequency:
            // Only the values that SitemapWriter lists are accepted, matching what the delegate
            // offers.
            if (!SitemapWriter::frequencies().contains(text))
                return false;
            row.frequency = text;
            break;
        case Priority:
            if (!SitemapWriter::priorities().contains(text))
                return false;
            row.priority = text;
            break;
        default:
            return false;
        }
    }
    m_crawl->setRow(index.row(), row);
    return true;
}

QVariant SitemapRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The captions are indexed by column; value() gives an empty string for a section out of
    // range.
    static const QStringList captions = { u"Auswahl:"_s, u"URL:"_s, u"Datum:"_s, u"Frequenz:"_s, u"Priorität:"_s };
    return captions.value(section);
}

Qt::ItemFlags SitemapRowModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The checkbox column is toggled, not edited. Every other column can be edited in place.
    if (index.column() == Checked)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

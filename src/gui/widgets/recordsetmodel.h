#pragma once

#include <QAbstractTableModel>
#include <QDateTime>

#include <functional>

class RecordSet;

/// The record set as one of its two grids. The page list (page 0) checks pages for deletion
/// and shows "Projektname"; the submission grid (page 3) checks pages for the next submission
/// and shows "Letzte Anmeldung" (never = empty; bold, green within the re-submission interval,
/// orange beyond it) and "Projektname".
class RecordSetModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Kind { PageList, SubmissionGrid };

    RecordSetModel(RecordSet *records, Kind kind, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    int dateColumn() const { return m_kind == Kind::SubmissionGrid ? 1 : -1; }
    int addressColumn() const { return m_kind == Kind::SubmissionGrid ? 2 : 1; }
    /// Days after which a page is due again ("ReSubmitDays").
    void setReSubmitDays(int days);
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    /// The colours of the date column.
    static QColor dueColour();
    static QColor recentColour();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    RecordSet *m_records;
    Kind m_kind;
    int m_reSubmitDays = 90;
    std::function<QDateTime()> m_now;
};

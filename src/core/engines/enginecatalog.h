#pragma once

#include "enginetemplate.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

/// The engine list of the open project: every automatic engine template with its country
/// group and the mark that selects it for the next submission run. The engine grid of the
/// engine page is a view of it.
class EngineCatalog final : public QObject
{
    Q_OBJECT

public:
    explicit EngineCatalog(QObject *parent = nullptr);

    /// Empties the list, then adds one unmarked row per template file of the folder.
    void ListEngines(const QString &templateFolder);
    void clear();

    int count() const { return static_cast<int>(m_rows.size()); }
    QString name(int row) const;
    CountryGroup countryGroup(int row) const;
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    void toggle(int row);

    /// Every engine name, in list order.
    QStringList engineNames() const;
    /// The marked engine names, in list order.
    QStringList checkedEngines() const;
    int checkedCount() const;

    /// The row last selected in the grid (-1 = none); the space key toggles it.
    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row);
    void toggleCurrent();

    /// "Alle Markieren" / "Alle Unmarkieren".
    void markAll();
    void unmarkAll();
    /// Marks the rows whose engine name carries the group's country marker
    /// (hasCountryMarker) and unmarks all others. Returns the number of rows marked.
    int markByCountry(CountryGroup group);

Q_SIGNALS:
    /// The whole list was replaced.
    void listChanged();
    /// One row's mark changed.
    void checkChanged(int row);

private:
    struct Row
    {
        QString name;
        CountryGroup group = CountryGroup::Other;
        bool checked = false;
    };
    QList<Row> m_rows;
    int m_currentRow = -1;
};

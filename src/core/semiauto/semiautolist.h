#pragma once

#include "formtemplate.h"

#include <QDate>
#include <QList>
#include <QString>

/// The semi-automatic engine list of one page: every form template with the date of its
/// last confirmed submission for that page, and the marks (tick and selection) the user
/// set. The window shows the rows; the marking rules live here.
class SemiAutoList final
{
public:
    struct Row
    {
        QString name;
        SemiAutoKind kind = SemiAutoKind::SearchEngine;
        QString dateText; ///< the record's first line, trimmed; empty when never submitted
        bool checked = false;
        bool selected = false;
    };

    /// How the date column is drawn.
    enum class DateState {
        None, ///< no date: "noch nicht angemeldet!"
        Due, ///< older than the re-submission interval: orange
        Recent, ///< within the interval: green
    };

    /// Rebuilds the rows for the page: every template (sorted by name) with its record
    /// date; all marks cleared. projectFolder ends in "/"; empty: no dates.
    void fill(const DataPaths &paths, const QString &projectFolder, const QString &pageAddress);
    void setRows(QList<Row> rows) { m_rows = std::move(rows); }

    const QList<Row> &rows() const { return m_rows; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const Row &row(int index) const { return m_rows.at(index); }
    void setChecked(int index, bool on);
    void setSelected(int index, bool on);
    bool anyChecked() const;

    /// Applies a marking filter ("alle", "reverse", "Suchmaschine", "Webkatalog", "eigene",
    /// "nicht", "nurangemeldete", "nichtangemeldete"): each row's tick and selection are set
    /// together to the same value.
    void applyFilter(const QString &filter);
    /// "Alle unmarkieren": no row ticked or selected.
    void clearMarks();

    /// The engines a start with row -1 submits: every row ticked or selected, in row order.
    QList<int> rowsToSubmit() const;
    /// The last row with that name, or -1.
    int lastRowNamed(const QString &name) const;

    /// Whole days from the date to today decide: more than `interval` days is due.
    static DateState dateState(const QString &dateText, const QDate &today, int interval);
    /// The date cell's hint.
    static QString dateHint(const QString &dateText, const QDate &today, int interval);

private:
    QList<Row> m_rows;
};

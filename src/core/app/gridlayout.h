#pragma once

#include "core/text/inifile.h"

#include <QList>
#include <QString>

#include <optional>

/// What a grid remembers of one column. A field left empty was not in the file and leaves the
/// column as it is.
struct GridColumnLayout
{
    std::optional<int> width; ///< pixels
    std::optional<int> position; ///< display position, 0 = leftmost
    std::optional<bool> visible;
    std::optional<bool> sorted; ///< the grid is sorted by this column
    std::optional<bool> descending; ///< sort kind: "Descending" (true) or "Ascending"

    bool operator==(const GridColumnLayout &other) const = default;
};

/// The column layout of one grid, one entry per column in the grid's own (logical) order.
struct GridLayout
{
    QList<GridColumnLayout> columns;

    int columnCount() const { return static_cast<int>(columns.size()); }
    bool operator==(const GridLayout &other) const = default;

    /// The columns' logical indices from left to right. Positions outside the grid are pulled
    /// to its nearest edge, columns without a position keep the place given in current (the
    /// grid's present order), and columns asking for the same place keep their present order.
    QList<int> displayOrder(const QList<int> &current) const;
};

/// "guisettings.ini" in the program folder: per layout name the sections "Common" + name
/// ("ColumnsCount"), "Columns Sort Kind", "Visible Columns", "Sorted", "Positions" and
/// "Columns Sizes" + name, each with one key "Column" + index per column.
///
/// A file that cannot be read or holds lines that are no INI text (a half-written or binary
/// file) counts as damaged: every grid keeps its designed columns and save() writes the file
/// afresh with only the layouts handed to it.
class GridLayoutFile final
{
public:
    explicit GridLayoutFile(const QString &path);

    QString path() const { return m_path; }
    bool exists() const { return m_exists; }
    bool damaged() const { return m_damaged; }

    /// The saved layout of that name for a grid of columnCount columns; nothing when the file
    /// is missing or damaged, the layout was never saved, or it was saved for another number
    /// of columns (the grid has changed since, and indices would no longer fit).
    std::optional<GridLayout> read(const QString &name, int columnCount) const;
    /// Replaces the layout of that name; written with save().
    void write(const QString &name, const GridLayout &layout);
    /// Writes the file through a temporary file. Layouts of names never written are kept as
    /// read, unless the file was damaged.
    bool save(QString *error = nullptr);

private:
    QString m_path;
    bool m_exists = false;
    bool m_damaged = false;
    IniFile m_ini;
};

#pragma once

#include "core/app/gridlayout.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QHeaderView;

/// How a layout is applied to one grid.
struct GridLayoutOptions
{
    int checkColumn = -1; ///< the check-box column, never hidden (-1: none)
    bool sort = true; ///< apply the saved sort indicator
    bool saveOnClose = true; ///< write the grid's layout at the main window's close
};

/// The grid's present layout: sizes, display positions, hidden sections, sort indicator.
GridLayout headerLayout(const QHeaderView *header);
/// Applies a layout to the header. False, and nothing changed, when the layout was saved for
/// another number of columns. Widths are kept within sensible bounds and the check-box column
/// stays visible, so a hand-edited file cannot make a grid unusable.
bool applyHeaderLayout(QHeaderView *header, const GridLayout &layout, const GridLayoutOptions &options = {});

/// The column layouts of the program's grids, kept in "guisettings.ini". A window restores its
/// grid by name at the moment it fills it; grids restored with saveOnClose are written by
/// saveAll() at the close of the main window.
///
/// What the user arranged during the session wins over the file: a grid restored a second
/// time (the project list at each activation, the engine grid at each project load) gets the
/// layout it had just before its rows were replaced or the grid was hidden, not the one of the
/// last close. A kept grid whose rows are replaced (a model reset, which gives a header its
/// designed sections again) keeps its arrangement as well.
class GridLayouts final : public QObject
{
    Q_OBJECT

public:
    explicit GridLayouts(const QString &filePath, QObject *parent = nullptr);

    QString filePath() const { return m_filePath; }

    bool restore(QHeaderView *header, const QString &name, const GridLayoutOptions &options = {});
    /// Writes the layouts of every grid restored with saveOnClose (those still open as they
    /// are now); layouts of other names in the file stay. A damaged file is written afresh.
    bool saveAll(QString *error = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Kept
    {
        QPointer<QHeaderView> header;
        QString name;
    };
    void keep(QHeaderView *header, const QString &name, int checkColumn);
    void capture(const QHeaderView *header);

    const GridLayoutFile &file();

    QString m_filePath;
    std::optional<GridLayoutFile> m_file; ///< read once; nothing else writes it while we run
    QList<Kept> m_kept;
    QHash<QString, GridLayout> m_session; ///< by layout name, what the grids had last
};

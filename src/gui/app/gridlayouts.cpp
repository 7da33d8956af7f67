#include "gridlayouts.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcGridLayouts, "quorbit.gui.gridlayouts")

namespace {

// Wider than any screen: a larger value in the file is a slip, not an arrangement.
constexpr int MaxColumnWidth = 4000;

} // namespace

GridLayout headerLayout(const QHeaderView *header)
{
    GridLayout layout;
    const int count = header->count();
    layout.columns.resize(count);
    for (int i = 0; i < count; ++i) {
        GridColumnLayout &column = layout.columns[i];
        const bool hidden = header->isSectionHidden(i);
        column.visible = !hidden;
        // A hidden section has no size of its own to tell; its width stays as saved before.
        if (!hidden)
            column.width = header->sectionSize(i);
        column.position = header->visualIndex(i);
        const bool sorted = header->isSortIndicatorShown() && header->sortIndicatorSection() == i;
        column.sorted = sorted;
        column.descending = sorted && header->sortIndicatorOrder() == Qt::DescendingOrder;
    }
    return layout;
}

bool applyHeaderLayout(QHeaderView *header, const GridLayout &layout, const GridLayoutOptions &options)
{
    const int count = header->count();
    if (count == 0 || layout.columnCount() != count)
        return false;

    QList<int> current;
    for (int visual = 0; visual < count; ++visual)
        current.append(header->logicalIndex(visual));
    const QList<int> order = layout.displayOrder(current);
    for (int visual = 0; visual < count; ++visual) {
        const int from = header->visualIndex(order.at(visual));
        if (from != visual)
            header->moveSection(from, visual);
    }

    for (int i = 0; i < count; ++i) {
        const GridColumnLayout &column = layout.columns.at(i);
        if (column.visible)
            header->setSectionHidden(i, !*column.visible && i != options.checkColumn);
        if (column.width && *column.width > 0 && !header->isSectionHidden(i))
            header->resizeSection(i, std::clamp(*column.width, header->minimumSectionSize(), MaxColumnWidth));
    }

    if (options.sort) {
        for (int i = 0; i < count; ++i) {
            const GridColumnLayout &column = layout.columns.at(i);
            if (column.sorted.value_or(false)) {
                header->setSortIndicator(
                    i, column.descending.value_or(false) ? Qt::DescendingOrder : Qt::AscendingOrder);
                break;
            }
        }
    }
    return true;
}

GridLayouts::GridLayouts(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
{ }

bool GridLayouts::restore(QHeaderView *header, const QString &name, const GridLayoutOptions &options)
{
    if (!header)
        return false;
    bool applied = false;
    if (const auto it = m_session.constFind(name); it != m_session.constEnd()) {
        applied = applyHeaderLayout(header, *it, options);
    } else {
        if (const std::optional<GridLayout> saved = file().read(name, header->count()))
            applied = applyHeaderLayout(header, *saved, options);
    }
    if (options.saveOnClose)
        keep(header, name, options.checkColumn);
    return applied;
}

const GridLayoutFile &GridLayouts::file()
{
    if (!m_file)
        m_file.emplace(m_filePath);
    return *m_file;
}

void GridLayouts::keep(QHeaderView *header, const QString &name, int checkColumn)
{
    for (const Kept &kept : std::as_const(m_kept)) {
        if (kept.header == header)
            return;
    }
    m_kept.append(Kept { header, name });
    // The rows of a grid are replaced by a model reset, which gives the header its designed
    // sections again, and a closed window's grid may be gone by the time the program closes:
    // both moments take the arrangement the user sees.
    if (QAbstractItemModel *model = header->model()) {
        const QPointer<QHeaderView> guard(header);
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this, guard] {
            if (guard)
                capture(guard);
        });
        connect(model, &QAbstractItemModel::modelReset, this, [this, guard, name, checkColumn] {
            if (guard && m_session.contains(name))
                applyHeaderLayout(guard, m_session.value(name), { .checkColumn = checkColumn, .sort = false });
        });
    }
    if (auto *view = qobject_cast<QAbstractItemView *>(header->parentWidget()))
        view->installEventFilter(this);
    else
        header->installEventFilter(this);
}

void GridLayouts::capture(const QHeaderView *header)
{
    if (header->count() == 0)
        return;
    for (const Kept &kept : std::as_const(m_kept)) {
        if (kept.header == header) {
            m_session.insert(kept.name, headerLayout(header));
            return;
        }
    }
}

bool GridLayouts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide) {
        auto *header = qobject_cast<QHeaderView *>(watched);
        if (!header) {
            if (auto *view = qobject_cast<QAbstractItemView *>(watched)) {
                for (QHeaderView *candidate : view->findChildren<QHeaderView *>(Qt::FindDirectChildrenOnly)) {
                    if (candidate->orientation() == Qt::Horizontal)
                        header = candidate;
                }
            }
        }
        if (header)
            capture(header);
    }
    return QObject::eventFilter(watched, event);
}

bool GridLayouts::saveAll(QString *error)
{
    for (const Kept &kept : std::as_const(m_kept)) {
        if (kept.header)
            capture(kept.header);
    }
    // A damaged file holds nothing that is read back, so it is replaced by what the grids have.
    GridLayoutFile file(m_filePath);
    bool any = file.damaged();
    for (const Kept &kept : std::as_const(m_kept)) {
        if (const auto it = m_session.constFind(kept.name); it != m_session.constEnd()) {
            file.write(kept.name, *it);
            any = true;
        }
    }
    if (!any)
        return true;
    QString reason;
    if (file.save(&reason)) {
        m_file.reset();
        return true;
    }
    qCWarning(lcGridLayouts) << "grid layouts not saved:" << reason;
    if (error)
        *error = reason;
    return false;
}

/*
 * Shows a SemiAutoList as a four-column grid, together with the page chooser, the marking menu and
 * the start, report and own-engine buttons. The model keeps no rows of its own: it reads the
 * shared list on every request, writes ticks straight back into it, and colours the date column
 * from the list's date rules using an injected clock and a re-submission interval. The list holds
 * the ticks and selections: showList() resets the model and re-applies the list's selection to the
 * view, while user selection changes are copied back into the list. m_syncing suppresses
 * pageChanged and this copying back while the page itself changes the combo or the selection.
 * Starting, reporting and editing are only signalled outward.
 */
#include "semiautopage.h"

#include "gui/widgets/checkgridview.h"

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// ColumnCount sets the model's width and the extent of each row-wide selection.
enum Column { ColCheck = 0, ColName = 1, ColKind = 2, ColDate = 3, ColumnCount = 4 };

struct MarkEntry
{
    const char16_t *caption;
    const char16_t *filter;
};

// The caption is the menu text; the second string is handed unchanged to
// SemiAutoList::applyFilter, which interprets it.
constexpr MarkEntry kMarkEntries[] = {
    { u"Alle", u"alle" },
    { u"Nur Suchmaschinen", u"Suchmaschine" },
    { u"Nur Webkataloge", u"Webkatalog" },
    { u"Nur Angemeldete", u"nurangemeldete" },
    { u"Nur nicht Angemeldete", u"nichtangemeldete" },
    { u"Nur Programmeigene", u"nicht" },
    { u"Nur Benutzereigene", u"eigene" },
    { u"Auswahl umkehren", u"reverse" },
};

} // namespace

SemiAutoGridModel::SemiAutoGridModel(SemiAutoList *list, QObject *parent)
    : QAbstractTableModel(parent)
    , m_list(list)
{ }

void SemiAutoGridModel::setInterval(int days)
{
    m_interval = days;
    // Only the date column depends on the interval, so only it is repainted; with no rows nothing
    // is emitted, since the index range would be invalid.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, ColDate), index(rowCount() - 1, ColDate));
}

void SemiAutoGridModel::reset()
{
    // Nothing changes between begin and end: the views are only told to read every row again from
    // the list, which may have been rebuilt.
    beginResetModel();
    endResetModel();
}

int SemiAutoGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_list->rowCount();
}

int SemiAutoGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SemiAutoGridModel::data(const QModelIndex &index, int role) const
{
    // Returns nothing for rows past the list's current count, in case the list shrank before the
    // model was reset.
    if (!index.isValid() || index.row() >= m_list->rowCount())
        return {};
    const SemiAutoList::Row &row = m_list->row(index.row());
    const int column = index.column();
    // The check column carries only a check state and no text.
    if (column == ColCheck) {
        if (role == Qt::CheckStateRole)
            return row.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    const SemiAutoList::DateState state = SemiAutoList::dateState(row.dateText, m_today(), m_interval);
    switch (role) {
    case Qt::DisplayRole:
        if (column == ColName)
            return row.name;
        if (column == ColKind)
            return semiAutoKindText(row.kind);
        return row.dateText;
    case Qt::ToolTipRole:
        if (column == ColDate)
            return SemiAutoList::dateHint(row.dateText, m_today(), m_interval);
        return {};
    case Qt::ForegroundRole:
        if (column != ColDate || state == SemiAutoList::DateState::None)
            return {};
        // Due dates are shown in orange, every other state except None in green, and None gets no
        // colour.
        return state == SemiAutoList::DateState::Due ? QColor(255, 128, 0) : QColor(0, 128, 0);
    case Qt::FontRole:
        if (column == ColDate) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

bool SemiAutoGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only check-state edits in the check column are accepted, and only Checked ticks a row, so
    // PartiallyChecked unticks it.
    if (!index.isValid() || index.column() != ColCheck || role != Qt::CheckStateRole)
        return false;
    m_list->setChecked(index.row(), value.toInt() == Qt::Checked);
    Q_EMIT dataChanged(index, index, { Qt::CheckStateRole });
    return true;
}

QVariant SemiAutoGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColCheck:
        return u"Auswahl"_s;
    case ColName:
        return u"Bezeichnung"_s;
    case ColKind:
        return u"Art"_s;
    case ColDate:
        return u"Letzte Anmeldung"_s;
    default:
        return {};
    }
}

Qt::ItemFlags SemiAutoGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the check column becomes user-checkable; every column keeps the base flags.
    if (index.column() == ColCheck)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

SemiAutoPage::SemiAutoPage(SemiAutoList *list, QWidget *parent)
    : QWidget(parent)
    , m_list(list)
    , m_model(new SemiAutoGridModel(list, this))
{
    setObjectName(u"SemiAutoPage"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);

    m_title = new QLabel(u"Halbautomatische Anmeldung bei Suchmaschinen und Webkatalogen"_s, this);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    // The title is 1.2 times the default size, for example 10pt becomes 12pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    m_title->setFont(titleFont);
    root->addWidget(m_title);

    auto *bar = new QHBoxLayout;
    auto *pageLabel = new QLabel(u"Seite:"_s, this);
    m_pageCombo = new QComboBox(this);
    m_pageCombo->setObjectName(u"SemiAutoPageCombo"_s);
    m_pageCombo->setMinimumContentsLength(40);
    m_pageCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    pageLabel->setBuddy(m_pageCombo);
    m_marksButton = new QToolButton(this);
    m_marksButton->setObjectName(u"MarksButton"_s);
    m_marksButton->setText(u"Markieren"_s);
    m_marksButton->setToolTip(u"Diverse Markierungen"_s);
    m_marksButton->setPopupMode(QToolButton::InstantPopup);
    m_marksButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_startButton = new QPushButton(u"Anmeldung starten"_s, this);
    m_startButton->setObjectName(u"StartButton"_s);
    // The button stays disabled until the controller enables it.
    m_startButton->setEnabled(false);
    bar->addWidget(pageLabel);
    bar->addWidget(m_pageCombo, 1);
    bar->addSpacing(12);
    bar->addWidget(m_marksButton);
    bar->addWidget(m_startButton);
    m_reportButton = new QPushButton(u"Gesamtbericht als PDF"_s, this);
    m_reportButton->setObjectName(u"SemiAutoReportButton"_s);
    bar->addWidget(m_reportButton);
    m_ownEnginesButton = new QPushButton(u"hinzufügen/verwalten"_s, this);
    m_ownEnginesButton->setObjectName(u"OwnEnginesButton"_s);
    m_ownEnginesButton->setToolTip(u"Eigene halbautomatische Suchmaschine hinzufügen"_s);
    bar->addWidget(m_ownEnginesButton);
    root->addLayout(bar);

    m_marksMenu = new QMenu(this);
    m_marksMenu->setObjectName(u"MarksMenu"_s);
    for (const MarkEntry &entry : kMarkEntries) {
        QAction *action = m_marksMenu->addAction(QString::fromUtf16(entry.caption));
        const QString filter = QString::fromUtf16(entry.filter);
        action->setData(filter);
        // Each action stores its filter as data, and its handler captures its own copy of the
        // filter.
        connect(action, &QAction::triggered, this, [this, filter] { applyFilter(filter); });
    }
    m_marksButton->setMenu(m_marksMenu);

    m_grid = new CheckGridView(this);
    // The controller restores the saved column layout under this same name.
    m_grid->setObjectName(u"NextGrid1"_s);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setModel(m_model);
    m_grid->setColumnWidth(ColCheck, 70);
    m_grid->setColumnWidth(ColKind, 160);
    m_grid->setColumnWidth(ColDate, 130);
    // The name column takes the remaining width; the other columns keep the fixed widths set
    // above.
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    root->addWidget(m_grid, 1);

    // Only user changes are reported; refills done by setPages run while m_syncing is set.
    connect(m_pageCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_syncing)
            Q_EMIT pageChanged(currentPageAddress());
    });
    // The button asks for every ticked or selected row (-1), a double click for that one row.
    connect(m_startButton, &QPushButton::clicked, this, [this] { Q_EMIT startRequested(-1); });
    connect(m_reportButton, &QPushButton::clicked, this, &SemiAutoPage::reportRequested);
    connect(m_ownEnginesButton, &QPushButton::clicked, this, &SemiAutoPage::ownEnginesRequested);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT startRequested(index.row());
    });
    // User selection changes go into the list immediately; while showList re-applies the list's
    // own selection, nothing is written back.
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_syncing)
            takeSelection();
    });
}

void SemiAutoPage::setPages(const QStringList &addresses, int index)
{
    m_syncing = true;
    // Clearing and adding would report page changes, so m_syncing hides them and the caller
    // refills. An out-of-range index selects the first entry (index 5 with 3 addresses gives 0);
    // an empty list leaves the combo empty.
    m_pageCombo->clear();
    m_pageCombo->addItems(addresses);
    if (!addresses.isEmpty())
        m_pageCombo->setCurrentIndex(index >= 0 && index < addresses.size() ? index : 0);
    m_syncing = false;
}

QString SemiAutoPage::currentPageAddress() const
{
    // Empty when the combo has no entries.
    return m_pageCombo->currentText();
}

void SemiAutoPage::showList()
{
    m_syncing = true;
    // The reset drops the view's selection, so the list's selection has to be re-applied after it.
    m_model->reset();
    applySelectionFromList();
    m_syncing = false;
}

void SemiAutoPage::takeSelection()
{
    // Sets the selected flag of every list row, so rows missing from the view's selection are
    // unselected; indexes past the list's count are ignored.
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    QList<bool> selected(m_list->rowCount(), false);
    for (const QModelIndex &index : rows)
        if (index.row() < selected.size())
            selected[index.row()] = true;
    for (int i = 0; i < m_list->rowCount(); ++i)
        m_list->setSelected(i, selected.at(i));
}

void SemiAutoPage::applyFilter(const QString &filter)
{
    m_grid->setFocus();
    m_list->applyFilter(filter);
    showList();
    // Emitted after the grid shows the new marks, so the controller can enable the start buttons.
    Q_EMIT marksApplied();
}

void SemiAutoPage::clearMarks()
{
    // No marksApplied is emitted here; the caller disables the start buttons itself.
    m_list->clearMarks();
    showList();
}

void SemiAutoPage::applySelectionFromList()
{
    QItemSelection selection;
    for (int i = 0; i < m_list->rowCount(); ++i) {
        if (m_list->row(i).selected)
            selection.select(m_model->index(i, 0), m_model->index(i, ColumnCount - 1));
    }
    // ClearAndSelect with Rows replaces the previous selection with the list's selected rows
    // across every column; the viewport is then repainted.
    m_grid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid->viewport()->update();
}

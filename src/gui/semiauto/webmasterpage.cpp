/*
 * Shows the tab's page grid and account controls. WebmasterGridModel presents a WebmasterGrid it
 * doesn't own in three columns: tick, address and last submission date. It writes only tick
 * changes back and raises checkToggled for them. WebmasterPage builds the widgets and turns
 * clicks, double-clicks and ticks into signals for its binder. The view's row selection is kept
 * equal to the ticks: selectChecked rewrites it while m_syncing mutes the tick handler, and
 * showGrid calls it after each reset.
 */
#include "webmasterpage.h"

#include "core/semiauto/semiautolist.h"
#include "gui/widgets/checkgridview.h"

#include <QColor>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The model, the header texts and the view's widths all rely on this column order.
enum Column { ColCheck = 0, ColAddress = 1, ColDate = 2, ColumnCount = 3 };

QString dateText(const QDate &date)
{
    // An invalid date shows as an empty cell; a valid one as day, month and four-digit year
    // separated by dots.
    return date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : QString();
}

} // namespace

WebmasterGridModel::WebmasterGridModel(WebmasterGrid *grid, QObject *parent)
    : QAbstractTableModel(parent)
    , m_grid(grid)
{ }

void WebmasterGridModel::setInterval(int days)
{
    m_interval = days;
    // Colour and tooltip of the date depend on the interval, so only that column is repainted; an
    // empty grid emits nothing, because index(-1, ...) would be invalid.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, ColDate), index(rowCount() - 1, ColDate));
}

void WebmasterGridModel::reset()
{
    // The grid is changed outside the model, so a full reset makes views read every row again.
    beginResetModel();
    endResetModel();
}

int WebmasterGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grid->rowCount();
}

int WebmasterGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant WebmasterGridModel::data(const QModelIndex &index, int role) const
{
    // Rows at or past the grid's current size yield no data.
    if (!index.isValid() || index.row() >= m_grid->rowCount())
        return {};
    const WebmasterRow &row = m_grid->rows().at(index.row());
    const int column = index.column();
    if (column == ColCheck)
        return role == Qt::CheckStateRole ? QVariant(row.checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    const QString date = dateText(row.date);
    // The due state is computed from the displayed text, today's date from the clock and the
    // interval.
    const SemiAutoList::DateState state = SemiAutoList::dateState(date, m_today(), m_interval);
    switch (role) {
    case Qt::DisplayRole:
        return column == ColAddress ? row.address : date;
    case Qt::ToolTipRole:
        return column == ColDate ? QVariant(SemiAutoList::dateHint(date, m_today(), m_interval)) : QVariant();
    case Qt::ForegroundRole:
        if (column != ColDate || state == SemiAutoList::DateState::None)
            return {};
        // Due dates are drawn orange, other dated rows green, and undated rows in the default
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

bool WebmasterGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the check column is writable, and only its check state.
    if (!index.isValid() || index.column() != ColCheck || role != Qt::CheckStateRole)
        return false;
    // Any value other than Qt::Checked, Qt::PartiallyChecked included, unticks the row.
    m_grid->setChecked(index.row(), value.toInt() == Qt::Checked);
    Q_EMIT dataChanged(index, index, { Qt::CheckStateRole });
    // Emitted after dataChanged, so handlers see the view already updated.
    Q_EMIT checkToggled(index.row());
    return true;
}

QVariant WebmasterGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColCheck:
        return u"Auswahl:"_s;
    case ColAddress:
        return u"Seiten-URL:"_s;
    case ColDate:
        return u"Letzte Anmeldung:"_s;
    default:
        return {};
    }
}

Qt::ItemFlags WebmasterGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Ticks are user-checkable, but no column is editable.
    if (index.column() == ColCheck)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

WebmasterPage::WebmasterPage(WebmasterGrid *grid, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
    , m_model(new WebmasterGridModel(grid, this))
{
    setObjectName(u"WebmasterPage"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);

    auto *title = new QLabel(u"Anmeldung bei der Google Search Console (Google Webmaster Tools)"_s, this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    title->setFont(titleFont);
    root->addWidget(title);
    auto *howto = new QLabel(
        u"Für jede gewählte Seite öffnet sich die URL-Prüfung der Search Console in Ihrem Standardbrowser. "
        "Melden Sie sich dort an, klicken Sie auf \"Indexierung beantragen\" und bestätigen Sie danach hier, "
        "ob die Anmeldung erfolgreich war."_s,
        this);
    howto->setWordWrap(true);
    root->addWidget(howto);

    auto *account = new QFormLayout;
    m_user = new QLineEdit(this);
    m_user->setObjectName(u"UserEdit"_s);
    m_password = new QLineEdit(this);
    m_password->setObjectName(u"PasswordEdit"_s);
    m_password->setEchoMode(QLineEdit::Password);
    account->addRow(u"Google Konto (E-Mail):"_s, m_user);
    account->addRow(u"Passwort:"_s, m_password);
    root->addLayout(account);
    m_keyringNote = new QLabel(this);
    m_keyringNote->setObjectName(u"KeyringNote"_s);
    m_keyringNote->setWordWrap(true);
    m_keyringNote->hide();
    root->addWidget(m_keyringNote);

    auto *commands = new QHBoxLayout;
    m_start = new QPushButton(u"Anmeldung starten"_s, this);
    m_start->setObjectName(u"WebmasterStartButton"_s);
    m_test = new QPushButton(u"Teste Google Account Settings"_s, this);
    m_test->setObjectName(u"WebmasterTestButton"_s);
    m_report = new QPushButton(u"Gesamtbericht als PDF"_s, this);
    m_report->setObjectName(u"WebmasterReportButton"_s);
    commands->addWidget(m_start);
    commands->addWidget(m_test);
    commands->addWidget(m_report);
    commands->addStretch(1);
    root->addLayout(commands);

    auto *links = new QHBoxLayout;
    // Caption order must match the Link enum, since button i emits Link(i).
    const QStringList captions { u"Google PageSpeed Online"_s,
        u"Account für Google Webmaster Tools anlegen"_s,
        u"Manueller Login in GWT"_s,
        u"Selektierte Seite auf Mobiloptimierung testen"_s };
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new QPushButton(captions.at(i), this);
        button->setObjectName(u"WebmasterLink"_s + QString::number(i));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(u"QPushButton { color: #336699; text-decoration: underline; border: none; }"_s);
        links->addWidget(button);
        m_links.append(button);
        connect(button, &QPushButton::clicked, this, [this, i] { Q_EMIT linkRequested(Link(i)); });
    }
    links->addStretch(1);
    root->addLayout(links);

    m_view = new CheckGridView(this);
    m_view->setObjectName(u"WebmasterGrid"_s);
    // In multi-selection mode a click toggles a row's selection, which selectChecked later
    // replaces with the ticks.
    m_view->setSelectionMode(QAbstractItemView::MultiSelection);
    m_view->setModel(m_model);
    m_view->setColumnWidth(ColCheck, 70);
    m_view->setColumnWidth(ColDate, 140);
    m_view->horizontalHeader()->setStretchLastSection(false);
    m_view->horizontalHeader()->setSectionResizeMode(ColAddress, QHeaderView::Stretch);
    root->addWidget(m_view, 1);

    // -1 asks for every ticked row; a double-click asks for the clicked row alone.
    connect(m_start, &QPushButton::clicked, this, [this] { Q_EMIT startRequested(-1); });
    connect(m_test, &QPushButton::clicked, this, &WebmasterPage::testRequested);
    connect(m_report, &QPushButton::clicked, this, &WebmasterPage::reportRequested);
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT startRequested(index.row());
    });
    connect(m_model, &WebmasterGridModel::checkToggled, this, [this] {
        // Ticks raised while the selection is being rewritten are not passed on as user changes.
        if (m_syncing)
            return;
        selectChecked();
        Q_EMIT gridChanged();
    });
    // Either field raises the same signal; the binder decides whether to save.
    connect(m_user, &QLineEdit::editingFinished, this, &WebmasterPage::accountEdited);
    connect(m_password, &QLineEdit::editingFinished, this, &WebmasterPage::accountEdited);
}

QPushButton *WebmasterPage::linkButton(Link link) const
{
    // value yields nullptr for an index outside the list.
    return m_links.value(int(link));
}

void WebmasterPage::showGrid()
{
    // The reset drops the view's selection, so it is rebuilt from the ticks.
    m_model->reset();
    selectChecked();
}

void WebmasterPage::selectChecked()
{
    m_syncing = true;
    QItemSelectionModel *selection = m_view->selectionModel();
    QItemSelection rows;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (m_grid->rows().at(r).checked)
            rows.select(m_model->index(r, 0), m_model->index(r, ColumnCount - 1));
    }
    // ClearAndSelect deselects unticked rows; with no ticks the selection is simply cleared.
    selection->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
}

QList<int> WebmasterPage::selectedRows() const
{
    QList<int> rows;
    // selectedRows returns only rows whose every column is selected, not necessarily ascending,
    // hence the sort.
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

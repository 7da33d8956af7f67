#include "proaktivform.h"

#include "core/app/programinfo.h"

#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
enum Column { CheckColumn = 0, DateColumn = 1, PageColumn = 2, EngineColumn = 3 };

/// The date column: never-submitted dates vanish into the background (or the selection),
/// dates past the interval show orange, others green, all bold.
class DateDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->font.setBold(true);
        const QVariant colour = index.data(Qt::UserRole);
        if (!colour.isValid()) {
            option->font.setStrikeOut(true);
            const bool selected = option->state.testFlag(QStyle::State_Selected);
            const QColor hidden = selected ? option->palette.highlight().color() : QColor(Qt::white);
            option->palette.setColor(QPalette::Text, hidden);
            option->palette.setColor(QPalette::HighlightedText, hidden);
        } else {
            option->palette.setColor(QPalette::Text, colour.value<QColor>());
            option->palette.setColor(QPalette::HighlightedText, colour.value<QColor>());
        }
    }
};
} // namespace

TfProAktivForm::TfProAktivForm(QWidget *parent)
    : QDialog(parent)
    , m_today(QDate::currentDate())
{
    setObjectName(u"TfProAktivForm"_s);
    setWindowTitle(u"Proaktive Wiederanmeldung"_s);
    resize(820, 560);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(explanation(), this);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);

    m_grid = new QTableWidget(0, 4, this);
    m_grid->setHorizontalHeaderLabels({ QString(), u"Letzte Anmeldung:"_s, u"Seite:"_s, u"Suchmaschine:"_s });
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(PageColumn, QHeaderView::Stretch);
    m_grid->setItemDelegateForColumn(DateColumn, new DateDelegate(m_grid));
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) {
        m_lastRow = row;
        toggleRow(row);
    });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) { m_lastRow = row; });

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(u"Auswahl einschränken:"_s, this));
    m_filter = new QComboBox(this);
    m_filter->addItems(ProactiveProposals::filterItems());
    bottom->addWidget(m_filter);
    m_counter = new QLabel(this);
    m_counter->setObjectName(u"counterLabel"_s);
    bottom->addWidget(m_counter);
    bottom->addStretch();
    m_cancel = new QPushButton(u"Abbrechen"_s, this);
    m_submit = new QPushButton(u"Anmeldung ausführen"_s, this);
    m_submit->setEnabled(false);
    bottom->addWidget(m_cancel);
    bottom->addWidget(m_submit);
    layout->addLayout(bottom);

    connect(m_filter, &QComboBox::activated, this, [this](int index) {
        applyFilter(index);
        m_filter->setCurrentIndex(0);
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_submit, &QPushButton::clicked, this, &QDialog::accept);
}

QString TfProAktivForm::explanation()
{
    return u"Was ist die proaktive Wiederanmeldung? Diese Funktion hilft Ihnen dabei wiederkehrende Anmeldungen nur "
           u"dort auszuführen, wo sie auch sinnvoll sind. Legen Sie unter \"Einstellungen\" fest was für Sie ein "
           u"sinnvoller Wiederanmeldungsintervall ist.\n\n"
           u"Die proaktive Wiederanmeldung checkt, ob eine Seite bei einer Suchmaschine entweder noch nie oder vor dem "
           u"gewählten Intervall angemeldet wurde und schlägt diese dann zur Wiederanmeldung vor.\n\n"
           u"Es ist nicht sinnvoll Seiten vor dem Erreichen dieses Zeitpunktes wieder anzumelden und kann sogar im "
           u"Einzelfall nachteilig sein.\n\n"
           u"Wichtig! Die unter Schritt 3 und Schritt 4 gemachten Selektionen werden hier NICHT berücksichtigt!"_s;
}

void TfProAktivForm::setProposals(const ProactiveProposals &proposals)
{
    m_proposals = proposals;
    m_lastRow = -1;
    fillGrid();
}

void TfProAktivForm::setInterval(int days, const QDate &today)
{
    m_interval = days;
    m_today = today;
    fillGrid();
}

void TfProAktivForm::applyFilter(int filter)
{
    m_proposals.applyFilter(filter);
    for (int row = 0; row < m_grid->rowCount(); ++row)
        refreshRow(row);
    updateCounter();
}

void TfProAktivForm::toggleRow(int row)
{
    if (row < 0 || row >= m_grid->rowCount())
        return;
    m_proposals.toggle(row);
    refreshRow(row);
    updateCounter();
}

QString TfProAktivForm::counterText() const
{
    return m_counter->text();
}

void TfProAktivForm::showEvent(QShowEvent *event)
{
    setWindowTitle(programTitle() + u" - Proaktive Wiederanmeldung"_s);
    updateCounter();
    QDialog::showEvent(event);
}

bool TfProAktivForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        toggleRow(m_lastRow);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfProAktivForm::fillGrid()
{
    const auto &rows = m_proposals.rows();
    m_grid->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < 4; ++column) {
            if (!m_grid->item(row, column)) {
                auto *item = new QTableWidgetItem;
                // The row toggles on any click; the box itself must not toggle a second time.
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                m_grid->setItem(row, column, item);
            }
        }
        refreshRow(row);
    }
    m_grid->resizeColumnToContents(CheckColumn);
    m_grid->resizeColumnToContents(DateColumn);
    m_grid->resizeColumnToContents(EngineColumn);
    updateCounter();
}

void TfProAktivForm::refreshRow(int row)
{
    const ProactiveProposal &proposal = m_proposals.rows().at(row);
    m_grid->item(row, CheckColumn)->setCheckState(proposal.checked ? Qt::Checked : Qt::Unchecked);
    QTableWidgetItem *date = m_grid->item(row, DateColumn);
    if (proposal.neverSubmitted()) {
        date->setText(u"30.12.1899"_s);
        date->setData(Qt::UserRole, QVariant());
    } else {
        date->setText(proposal.lastSubmission.toString(u"dd.MM.yyyy"_s));
        const bool overdue = proposal.lastSubmission.daysTo(m_today) > m_interval;
        date->setData(Qt::UserRole, overdue ? QColor(255, 128, 0) : QColor(0, 128, 0));
    }
    m_grid->item(row, PageColumn)->setText(proposal.page);
    m_grid->item(row, EngineColumn)->setText(proposal.engine);
}

void TfProAktivForm::updateCounter()
{
    m_counter->setText(m_proposals.counterText());
    m_submit->setEnabled(m_proposals.checkedCount() > 0);
}

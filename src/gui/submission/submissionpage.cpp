/*
 * Builds and updates the run controls of page 3 and keeps no run state beyond what its widgets
 * show. During a run the results panel, a list plus a read-only memo that receive the same lines,
 * takes the place of the records grid, and resetForPageSwitch swaps them back. Each list item
 * carries a status mark and a flag mark as integers under two custom roles; ResultLineDelegate
 * reads those roles to draw the matching pictures, so the text never decides them. The four
 * pictures are drawn once and then reused.
 */
#include "submissionpage.h"

#include "core/engines/enginetemplate.h"
#include "core/submission/submissionrun.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPolygonF>
#include <QProgressBar>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
// Top of the request bar's range; setBytes clamps larger counts to it, so the bar stays full while
// the byte label still shows the whole count.
constexpr int kRequestBarMaximum = 1025 * 100;
// Roles above Qt::UserRole keep the marks apart from the item's display text; both hold a Mark
// cast to int.
constexpr int StatusMarkRole = Qt::UserRole + 1;
constexpr int FlagMarkRole = Qt::UserRole + 2;

// A row with no data under the role gives 0, which is Mark::None, the first enumerator, so
// unmarked items draw no picture.
SubmissionPage::Mark markOf(const QModelIndex &index, int role)
{
    return static_cast<SubmissionPage::Mark>(index.data(role).toInt());
}

// Every picture is 14 by 12 on white, which is why the delegate leaves 15 pixels between the
// status and flag columns.
QPixmap drawPicture(const std::function<void(QPainter &)> &draw)
{
    QPixmap pixmap(14, 12);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return pixmap;
}

/// Draws each result line with its status picture and, for engines of a country, a flag.
class ResultLineDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the selection or base background itself, then the status picture at x+5, the flag at
    // x+20, and the text from x+45, so text never overlaps either picture.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        painter->save();
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        const QPoint origin = option.rect.topLeft();
        const SubmissionPage::Mark status = markOf(index, StatusMarkRole);
        if (status == SubmissionPage::Mark::NotReachable)
            painter->drawPixmap(origin + QPoint(5, 4), SubmissionPage::notSubmittedPicture());
        else if (status == SubmissionPage::Mark::Submitted)
            painter->drawPixmap(origin + QPoint(5, 4), SubmissionPage::submittedPicture());
        const SubmissionPage::Mark flag = markOf(index, FlagMarkRole);
        if (flag == SubmissionPage::Mark::GermanFlag)
            painter->drawPixmap(origin + QPoint(20, 4), SubmissionPage::germanFlagPicture());
        else if (flag == SubmissionPage::Mark::EnglishFlag)
            painter->drawPixmap(origin + QPoint(20, 4), SubmissionPage::englishFlagPicture());
        painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        painter->drawText(option.rect.adjusted(45, 3, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        painter->restore();
    }

    // Adds the same 45-pixel indent to the width and keeps rows at least 20 pixels high, enough
    // for a 12-pixel picture at y+4.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        return QSize(size.width() + 45, qMax(size.height() + 3, 20));
    }
};
} // namespace

// Lays out top to bottom: spin button, label and worker counter; the slot grid; the grid/results
// area, which takes the stretch; then the submission label, both bars and the byte label.
SubmissionPage::SubmissionPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);

    auto *controls = new QHBoxLayout;
    m_parallelSpin = new QSpinBox(this);
    m_parallelSpin->setObjectName(u"parallelSpin"_s);
    m_parallelSpin->setRange(SubmissionRun::MinParallelProcesses, SubmissionRun::MaxParallelProcesses);
    m_parallelSpin->setSingleStep(1);
    m_parallelSpin->setValue(SubmissionRun::DefaultParallelProcesses);
    m_parallelLabel = new QLabel(this);
    m_parallelLabel->setObjectName(u"parallelLabel"_s);
    controls->addWidget(m_parallelSpin);
    controls->addWidget(m_parallelLabel);
    controls->addStretch();
    m_workersLabel = new QLabel(this);
    m_workersLabel->setObjectName(u"workersLabel"_s);
    controls->addWidget(m_workersLabel);
    layout->addLayout(controls);

    auto *slots = new QGroupBox(this);
    auto *slotGrid = new QGridLayout(slots);
    // Five columns per row, so the ten slots form two rows; slot 7, for example, lands at row 1,
    // column 2.
    for (int i = 0; i < SlotCount; ++i) {
        auto *label = new QLabel(u"FREE:"_s, slots);
        label->setObjectName(u"slotLabel%1"_s.arg(i));
        slotGrid->addWidget(label, i / 5, i % 5);
        m_slotLabels.append(label);
    }
    layout->addWidget(slots);

    auto *middle = new QWidget(this);
    m_gridHolder = new QVBoxLayout(middle);
    m_gridHolder->setContentsMargins(0, 0, 0, 0);
    m_resultsPanel = new QWidget(middle);
    auto *resultsLayout = new QVBoxLayout(m_resultsPanel);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_resultList = new QListWidget(m_resultsPanel);
    m_resultList->setObjectName(u"resultList"_s);
    m_resultList->setItemDelegate(new ResultLineDelegate(m_resultList));
    m_resultMemo = new QPlainTextEdit(m_resultsPanel);
    m_resultMemo->setObjectName(u"resultMemo"_s);
    m_resultMemo->setReadOnly(true);
    m_resultMemo->setMaximumHeight(90);
    resultsLayout->addWidget(m_resultList, 1);
    resultsLayout->addWidget(m_resultMemo);
    m_gridHolder->addWidget(m_resultsPanel);
    // The results stay hidden until beginRun, so a records grid set before then is shown.
    m_resultsPanel->hide();
    layout->addWidget(middle, 1);

    m_submissionLabel = new QLabel(this);
    m_submissionLabel->setObjectName(u"submissionLabel"_s);
    m_overallBar = new QProgressBar(this);
    m_overallBar->setObjectName(u"overallBar"_s);
    m_overallBar->setRange(0, 100);
    m_requestBar = new QProgressBar(this);
    m_requestBar->setObjectName(u"requestBar"_s);
    m_requestBar->setRange(0, kRequestBarMaximum);
    m_requestBar->setTextVisible(false);
    m_bytesLabel = new QLabel(this);
    m_bytesLabel->setObjectName(u"bytesLabel"_s);
    layout->addWidget(m_submissionLabel);
    layout->addWidget(m_overallBar);
    layout->addWidget(m_requestBar);
    layout->addWidget(m_bytesLabel);

    // setParallelProcesses blocks the spin's signals, so filling in the starting value does not
    // emit parallelProcessesEdited.
    resetProgress();
    setParallelProcesses(SubmissionRun::DefaultParallelProcesses);
    // Only user edits reach here; the label is refreshed and the new count is passed on.
    connect(m_parallelSpin, &QSpinBox::valueChanged, this, [this](int value) {
        m_parallelLabel->setText(QString::number(value) + u" parallele Prozesse"_s);
        Q_EMIT parallelProcessesEdited(value);
    });
}

// Setting the same grid again does nothing. A replaced grid is only hidden, not removed from the
// layout or deleted. The new one moves into the middle area above the results panel with stretch 1
// and is visible only while the results are not.
void SubmissionPage::setRecordGrid(QWidget *grid)
{
    if (m_recordGrid == grid)
        return;
    if (m_recordGrid)
        m_recordGrid->hide();
    m_recordGrid = grid;
    if (grid) {
        grid->setParent(m_resultsPanel->parentWidget());
        m_gridHolder->insertWidget(0, grid, 1);
        // isVisibleTo(this) checks the panel relative to this page, so it gives the right answer
        // even while the page itself is hidden.
        grid->setVisible(!m_resultsPanel->isVisibleTo(this));
    }
}

// Resets the slots and counter and brings the grid back, but leaves the result lines and the bars
// untouched.
void SubmissionPage::resetForPageSwitch()
{
    for (int i = 0; i < SlotCount; ++i)
        setSlotText(i, u"FREE:"_s);
    clearRunningWorkers();
    m_resultsPanel->hide();
    if (m_recordGrid)
        m_recordGrid->show();
}

// Clears the list and memo first, so the header line is the first entry of both.
void SubmissionPage::beginRun()
{
    m_resultList->clear();
    m_resultMemo->clear();
    addResultLine(u"Angemeldete Seiten:"_s, Mark::None, Mark::None);
    m_resultsPanel->show();
    if (m_recordGrid)
        m_recordGrid->hide();
}

// A failure with a refusal text gets no status picture; only a failure without one is marked
// NotReachable.
void SubmissionPage::addResult(const SubmissionResult &result)
{
    Mark status = Mark::None;
    if (result.success)
        status = Mark::Submitted;
    else if (result.job.refusal.isEmpty())
        status = Mark::NotReachable;
    Mark flag = Mark::None;
    // Engines of Germany, Austria and Switzerland share GermanFlag, International gets
    // EnglishFlag, and Other gets no flag.
    switch (countryGroupOf(result.job.engine)) {
    case CountryGroup::Germany:
    case CountryGroup::Austria:
    case CountryGroup::Switzerland:
        flag = Mark::GermanFlag;
        break;
    case CountryGroup::International:
        flag = Mark::EnglishFlag;
        break;
    case CountryGroup::Other:
        break;
    }
    addResultLine(result.resultLine(), status, flag);
}

// A row outside the list gives an invalid index, which reads as Mark::None.
SubmissionPage::Mark SubmissionPage::statusMark(int row) const
{
    return markOf(m_resultList->model()->index(row, 0), StatusMarkRole);
}

SubmissionPage::Mark SubmissionPage::flagMark(int row) const
{
    return markOf(m_resultList->model()->index(row, 0), FlagMarkRole);
}

// Selecting the newest row keeps the list scrolled to the latest result as lines arrive.
void SubmissionPage::addResultLine(const QString &line, Mark status, Mark flag)
{
    auto *item = new QListWidgetItem(line);
    item->setData(StatusMarkRole, int(status));
    item->setData(FlagMarkRole, int(flag));
    m_resultList->addItem(item);
    m_resultList->setCurrentRow(m_resultList->count() - 1);
    m_resultMemo->appendPlainText(line);
}

QStringList SubmissionPage::resultLines() const
{
    QStringList lines;
    for (int i = 0; i < m_resultList->count(); ++i)
        lines.append(m_resultList->item(i)->text());
    return lines;
}

bool SubmissionPage::resultsVisible() const
{
    return m_resultsPanel->isVisibleTo(this);
}

// The label reads the spin's value back rather than count, so a count outside the range shows the
// clamped value, e.g. one above MaxParallelProcesses shows the maximum.
void SubmissionPage::setParallelProcesses(int count)
{
    const QSignalBlocker blocker(m_parallelSpin);
    m_parallelSpin->setValue(count);
    m_parallelLabel->setText(QString::number(m_parallelSpin->value()) + u" parallele Prozesse"_s);
}

int SubmissionPage::parallelProcesses() const
{
    return m_parallelSpin->value();
}

// Slot numbers outside 0 to SlotCount-1 are ignored, and slotText returns an empty string for
// them.
void SubmissionPage::setSlotText(int slot, const QString &text)
{
    if (slot >= 0 && slot < m_slotLabels.size())
        m_slotLabels.at(slot)->setText(text);
}

QString SubmissionPage::slotText(int slot) const
{
    return slot >= 0 && slot < m_slotLabels.size() ? m_slotLabels.at(slot)->text() : QString();
}

void SubmissionPage::setRunningWorkers(int count)
{
    // Always writes the prefix, even for a count of 0; only clearRunningWorkers empties the label.
    m_workersLabel->setText(u"parallele Prozesse: "_s + QString::number(count));
}

void SubmissionPage::clearRunningWorkers()
{
    m_workersLabel->clear();
}

QString SubmissionPage::runningWorkersText() const
{
    return m_workersLabel->text();
}

// The bar shows a rounded percentage: 1 of 3 gives 33.3, shown as 33, and 2 of 3 gives 67; a total
// of 0 sets 0 instead of dividing by zero.
void SubmissionPage::setSubmitted(int finished, int total)
{
    m_submissionLabel->setText(u"Angemeldet: "_s % QString::number(finished) % u" von "_s % QString::number(total));
    m_overallBar->setValue(total > 0 ? int(std::lround(double(finished) / double(total) * 100.0)) : 0);
}

void SubmissionPage::setSubmissionText(const QString &text)
{
    m_submissionLabel->setText(text);
}

QString SubmissionPage::submissionText() const
{
    return m_submissionLabel->text();
}

// The bar gets the clamped value, the label the exact count.
void SubmissionPage::setBytes(qint64 bytes)
{
    m_requestBar->setValue(int(qMin<qint64>(bytes, kRequestBarMaximum)));
    m_bytesLabel->setText(u"Bytes: "_s + QString::number(bytes));
}

void SubmissionPage::clearBytes()
{
    m_bytesLabel->clear();
    m_requestBar->setValue(0);
}

QString SubmissionPage::bytesText() const
{
    return m_bytesLabel->text();
}

// Leaves the labels as they are; clearBytes is needed to empty the byte label.
void SubmissionPage::resetProgress()
{
    m_overallBar->setValue(0);
    m_requestBar->setValue(0);
}

int SubmissionPage::overallProgress() const
{
    return m_overallBar->value();
}

// The function-local static is drawn on the first call and the same pixmap is returned after that;
// C++ makes this first initialization run once.
QPixmap SubmissionPage::submittedPicture()
{
    static const QPixmap picture = drawPicture([](QPainter &p) {
        p.setPen(QPen(QColor(0, 128, 0), 2.5));
        p.drawPolyline(QPolygonF({ QPointF(2, 6), QPointF(5.5, 10), QPointF(12, 2) }));
    });
    return picture;
}

QPixmap SubmissionPage::notSubmittedPicture()
{
    static const QPixmap picture = drawPicture([](QPainter &p) {
        p.setPen(QPen(QColor(200, 0, 0), 2.5));
        p.drawLine(QPointF(3, 2), QPointF(11, 10));
        p.drawLine(QPointF(11, 2), QPointF(3, 10));
    });
    return picture;
}

QPixmap SubmissionPage::germanFlagPicture()
{
    static const QPixmap picture = drawPicture([](QPainter &p) {
        p.fillRect(QRect(0, 0, 14, 4), Qt::black);
        p.fillRect(QRect(0, 4, 14, 4), QColor(221, 0, 0));
        p.fillRect(QRect(0, 8, 14, 4), QColor(255, 206, 0));
    });
    return picture;
}

QPixmap SubmissionPage::englishFlagPicture()
{
    // The wide white diagonals are drawn first and the thin coloured ones over them, then the
    // white and coloured bars cover the centre, so the order of these calls decides what shows.
    static const QPixmap picture = drawPicture([](QPainter &p) {
        p.fillRect(QRect(0, 0, 14, 12), QColor(1, 33, 105));
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(0, 0, 14, 12);
        p.drawLine(14, 0, 0, 12);
        p.setPen(QPen(QColor(200, 16, 46), 1));
        p.drawLine(0, 0, 14, 12);
        p.drawLine(14, 0, 0, 12);
        p.fillRect(QRect(5, 0, 4, 12), Qt::white);
        p.fillRect(QRect(0, 4, 14, 4), Qt::white);
        p.fillRect(QRect(6, 0, 2, 12), QColor(200, 16, 46));
        p.fillRect(QRect(0, 5, 14, 2), QColor(200, 16, 46));
    });
    return picture;
}

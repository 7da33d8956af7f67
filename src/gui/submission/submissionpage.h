#pragma once

#include <QPixmap>
#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QSpinBox;
class QVBoxLayout;
struct SubmissionResult;

/// The run controls of page 3 ("4. Schritt: Anmeldung "): the submission grid (supplied by
/// the records view), the result list and memo that replace it during a run, the parallel
/// processes spin button with its label, the ten worker slot labels, the progress bars, the
/// byte label, the submission label and the worker counter. It only shows what it is told.
class SubmissionPage final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SlotCount = 10;

    explicit SubmissionPage(QWidget *parent = nullptr);

    /// The submission grid of the records view; shown while no run's results are shown.
    void setRecordGrid(QWidget *grid);
    QWidget *recordGrid() const { return m_recordGrid; }

    /// The page switch to page 3: slots "FREE:", counter empty, grid instead of results.
    void resetForPageSwitch();
    /// Step 4 of a run: "Angemeldete Seiten:" as the only result line, results instead of grid.
    void beginRun();
    /// A job's result as a line of the list and the memo; its pictures follow the result
    /// (submitted or unreachable) and the engine's country, never the line's text.
    void addResult(const SubmissionResult &result);
    QStringList resultLines() const;
    bool resultsVisible() const;

    void setParallelProcesses(int count);
    int parallelProcesses() const;
    void setSlotText(int slot, const QString &text);
    QString slotText(int slot) const;
    /// "parallele Prozesse: " + count; an empty text hides the figure.
    void setRunningWorkers(int count);
    void clearRunningWorkers();
    QString runningWorkersText() const;
    /// "Angemeldet: " + finished + " von " + total and the overall bar.
    void setSubmitted(int finished, int total);
    void setSubmissionText(const QString &text);
    QString submissionText() const;
    /// The current-request bar and "Bytes: " + count.
    void setBytes(qint64 bytes);
    void clearBytes();
    QString bytesText() const;
    /// Both bars back to 0.
    void resetProgress();
    int overallProgress() const;

    QListWidget *resultList() const { return m_resultList; }
    QSpinBox *parallelSpin() const { return m_parallelSpin; }
    QLabel *parallelLabel() const { return m_parallelLabel; }

    /// The four pictures of the result list, drawn once.
    static QPixmap submittedPicture();
    static QPixmap notSubmittedPicture();
    static QPixmap germanFlagPicture();
    static QPixmap englishFlagPicture();

    /// What a result line shows beside its text, kept in the list item's data.
    enum class Mark { None, Submitted, NotReachable, GermanFlag, EnglishFlag };
    Q_ENUM(Mark)
    /// The status mark (None, Submitted, NotReachable) and the flag mark (None, GermanFlag,
    /// EnglishFlag) of the list's row.
    Mark statusMark(int row) const;
    Mark flagMark(int row) const;

Q_SIGNALS:
    /// The spin button changed the number of parallel processes.
    void parallelProcessesEdited(int count);

private:
    QVBoxLayout *m_gridHolder = nullptr;
    QWidget *m_recordGrid = nullptr;
    QWidget *m_resultsPanel = nullptr;
    void addResultLine(const QString &line, Mark status, Mark flag);

    QListWidget *m_resultList = nullptr;
    QPlainTextEdit *m_resultMemo = nullptr;
    QSpinBox *m_parallelSpin = nullptr;
    QLabel *m_parallelLabel = nullptr;
    QList<QLabel *> m_slotLabels;
    QLabel *m_workersLabel = nullptr;
    QLabel *m_submissionLabel = nullptr;
    QLabel *m_bytesLabel = nullptr;
    QProgressBar *m_overallBar = nullptr;
    QProgressBar *m_requestBar = nullptr;
};

#pragma once

#include "core/app/datapaths.h"

#include <QDialog>

class CheckGridView;
class ConnectionCheck;
class GridLayouts;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class RankingCheck;

/// The ranking check window: search term, site address, the last page to search, the engines
/// of the ranking templates ("Auswahl Suchmaschinen"), the progress log and the buttons. The
/// run itself is a RankingCheck; the window only feeds it and shows what it says. While it
/// runs, "Start" and "Schließen" rest, and closing the window asks before it stops the run.
class TRankingForm final : public QDialog
{
    Q_OBJECT

public:
    /// The grid's saved column layout goes by this name.
    static QString gridLayoutName();
    static QString caption();

    TRankingForm(const DataPaths &paths, ConnectionCheck *connection, QWidget *parent = nullptr);

    /// Where the engine grid's columns are kept; restored whenever the window is filled.
    void setGridLayouts(GridLayouts *layouts) { m_layouts = layouts; }

    /// Names the report file of the next run.
    void setProjectName(const QString &name) { m_projectName = name; }
    QString projectName() const { return m_projectName; }
    /// Puts a text into the site address field as if the user had typed it.
    void setSiteAddress(const QString &text);
    /// The site address as kept (lower-cased, reduced to its last part).
    QString siteAddress() const { return m_siteAddress; }
    /// The last page to search, as last accepted.
    int maxPage() const { return m_maxPage; }
    /// The engines ticked, in grid order.
    QStringList checkedEngines() const;

    /// What happens each time the window comes up: the grid is refilled from the ranking
    /// templates with every engine ticked, and the three fields are taken over again. After a
    /// run (`keepTicks`) the engines the user had unticked stay unticked.
    void refresh(bool keepTicks = false);

    RankingCheck *check() const { return m_check; }
    QLineEdit *searchTermEdit() const { return m_termEdit; }
    QLineEdit *siteAddressEdit() const { return m_siteEdit; }
    QLineEdit *maxPageEdit() const { return m_maxPageEdit; }
    CheckGridView *grid() const { return m_grid; }
    QStandardItemModel *gridModel() const { return m_model; }
    QPlainTextEdit *progressLog() const { return m_log; }
    QLabel *googleText() const { return m_googleText; }
    QPushButton *markAllButton() const { return m_markAll; }
    QPushButton *unmarkAllButton() const { return m_unmarkAll; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *closeButton() const { return m_close; }

public Q_SLOTS:
    /// "Start": checks the input and the connection, then starts the run.
    void StartBitBtnClick();
    void markAll();
    void unmarkAll();
    /// Closing while a run is busy asks first; "Ja" stops the run without a report.
    void reject() override;

Q_SIGNALS:
    /// A run ended and its report is saved at `path`; shown modally by whoever listens.
    void reportWritten(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void siteAddressEdited(const QString &text);
    bool commitMaxPage();
    void setChecked(bool on);
    void setRunning(bool running);
    void runFinished(bool saved);

    DataPaths m_paths;
    ConnectionCheck *m_connection;
    GridLayouts *m_layouts = nullptr;
    RankingCheck *m_check;
    QString m_projectName;
    QString m_siteAddress;
    int m_maxPage = 5;

    QLineEdit *m_termEdit = nullptr;
    QLineEdit *m_siteEdit = nullptr;
    QLineEdit *m_maxPageEdit = nullptr;
    CheckGridView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QLabel *m_googleText = nullptr;
    QPushButton *m_markAll = nullptr;
    QPushButton *m_unmarkAll = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_close = nullptr;
};

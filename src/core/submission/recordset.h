#pragma once

#include "submissionrecords.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

/// The submission records of the open project in memory: one row per page, sorted by
/// address, behind the page list (page 0) and the submission grid (page 3). The files stay
/// authoritative; the selection marks live here until the next save.
class RecordSet final : public QObject
{
    Q_OBJECT

public:
    struct Row
    {
        QString address;
        /// The last submission to any engine ("General.ser").
        QString generalDate = NeverRecordDate.toString();
        /// The last submission to the current engine.
        QString engineDate = NeverRecordDate.toString();
        /// Selected for the next submission (the check box of the submission grid).
        bool selected = false;
        /// Marked for deletion in the page list (never stored).
        bool marked = false;
    };

    explicit RecordSet(QObject *parent = nullptr);

    /// The project folder (ending in "/"); empty when no project is open. Empties the set.
    void setProjectFolder(const QString &folder);
    QString projectFolder() const { return m_projectFolder; }
    /// Sets the current engine without saving or loading.
    void setCurrentEngine(const QString &engine) { m_currentEngine = engine; }
    QString currentEngine() const { return m_currentEngine; }
    /// Engine change: saves the marks, makes `engine` current and loads its records.
    void changeEngine(const QString &engine);
    /// The date source of RecordSuccessfulSubmissions (today by default).
    void setClock(std::function<QDate()> today) { m_today = std::move(today); }

    /// Empties the rows (no file is touched).
    void clear();
    /// True once records were loaded from the current engine's file; saving does nothing
    /// before, so an empty set never overwrites the files.
    bool isLoaded() const { return m_loaded; }

    /// Fills the rows from "General.ser" (or the engine file when it is missing) and the
    /// current engine's file. Without the engine file the set stays empty; returns false.
    bool LoadSubmissionRecords();
    /// Writes the current engine's file and "General.ser" from the rows: each row's mark as
    /// flag; in "General.ser" the later of the general and the engine date.
    bool SaveSubmissionRecords();
    /// Writes "General.ser" and every listed engine's file with the rows' marks, each file
    /// keeping its own dates (a page missing in a file gets "00.00.00").
    bool WriteAllRecordFiles(const QStringList &engines);
    /// A page an engine took.
    struct Submitted
    {
        QString engine;
        QString page;
    };
    /// Stamps today on every submitted page: in the engine's file and "General.ser" the page's
    /// line becomes today + " | " + page + " | FALSE"; its row is unselected and shows today.
    /// Call LoadSubmissionRecords() afterwards.
    void recordSubmitted(const QList<Submitted> &submitted);
    /// The same for the "engine ---> page ---> Seite angemeldet!" lines of a result list.
    void RecordSuccessfulSubmissions(const QStringList &resultLines);
    /// Adds every unknown address (compared trimmed) to every record file as never submitted
    /// and unselected, then loads. The marks of the rows are saved first.
    void AddPagesToRecords(const QStringList &addresses);
    /// Removes the pages from every record file and from the rows, then saves and loads.
    void removePages(const QStringList &addresses);
    /// An engine whose template arrived after the project was made has no record file, so
    /// its submissions could never be recorded: writes one with every page of "General.ser"
    /// as never submitted (keeping each page's selection). Existing files are left alone.
    /// Returns the engines that got a file.
    QStringList addMissingEngineFiles(const QStringList &engines);

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const Row &row(int index) const { return m_rows.at(index); }
    const QList<Row> &rows() const { return m_rows; }
    /// The row of an address (compared trimmed), or -1.
    int indexOf(const QString &address) const;

    void setSelected(int index, bool selected);
    void toggleSelected(int index);
    /// "Alle markieren" / "Alle unmarkieren" of the pages grid.
    void setAllSelected(bool selected);
    /// "Filter anwenden": optionally unselects every page first, then selects every page
    /// whose upper-case address contains the upper-case term (an empty term selects none)
    /// and saves the marks. Returns the number of pages the term selected.
    int applyFilter(const QString &term, bool unselectOthersFirst);
    /// The selected addresses in row order.
    QStringList selectedAddresses() const;
    int selectedCount() const;

    void setMarked(int index, bool marked);
    void toggleMarked(int index);
    /// "&Alle auswählen" / "&Keine auswählen" of the page list.
    void setAllMarked(bool marked);
    QStringList markedAddresses() const;

    QString generalFilePath() const;
    QString engineFilePath(const QString &engine) const;

Q_SIGNALS:
    /// The rows were replaced (load, clear).
    void rowsReset();
    /// One row's mark, selection or date changed.
    void rowChanged(int index);
    /// Progress text for the status line ("Add: …"); an empty text clears it.
    void statusMessage(const QString &text);
    /// An activity-log entry (" Project deleted: " …); the receiver decides whether logging is on.
    void logEntry(const QString &text);
    /// A German message for the user (a record file refused for its size, the project being
    /// written by another program just now).
    void userMessage(const QString &text);

private:
    void refuseWrite(const QString &message);
    void setRows(QList<Row> rows);

    QString m_projectFolder;
    QString m_currentEngine;
    QList<Row> m_rows;
    bool m_loaded = false;
    std::function<QDate()> m_today;
};

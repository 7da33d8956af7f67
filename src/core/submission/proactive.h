#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

/// One proposal of the proactive re-submission: a page that is due for an engine.
struct ProactiveProposal
{
    bool checked = true;
    /// Date of the last submission; a null date means never submitted (shown as the zero
    /// date 30.12.1899 by the grid).
    QDate lastSubmission;
    /// "00.00.00" for never, otherwise day "." month ".20" year as read from the record.
    QString dateText;
    QString page;
    QString engine;

    bool neverSubmitted() const { return lastSubmission.isNull(); }
    bool operator==(const ProactiveProposal &) const = default;
};

/// The proposal list of the proactive re-submission: the search over the record files, the
/// sort orders, the filters and the counter. It reads the records and changes nothing.
class ProactiveProposals final
{
public:
    enum SortOrder { ByDate = 0, ByPage = 1, ByEngine = 2 };
    /// The entries of the filter chooser after "Filter auswählen" (index 0).
    enum Filter { NotSubmittedOnly = 1, SubmittedOnly = 2, AllButGoogle = 3, All = 4, None = 5 };

    /// Called before each page/engine pair whose record file is read, with the status text.
    using StatusFunction = std::function<void(const QString &status)>;

    /// Searches every page (the checked pages of the pages grid) against every engine of the
    /// engine list, checked or not. A pair is due when the engine's record file in
    /// projectFolder does not exist, holds no line for the page, holds "00.00.00" for it, or
    /// dates it (at noon) more than intervalDays before now.
    void search(const QString &projectFolder,
        const QStringList &pages,
        const QStringList &engines,
        const QDateTime &now,
        int intervalDays,
        const StatusFunction &status = {});

    void sort(SortOrder order);
    void applyFilter(int filter);

    const QList<ProactiveProposal> &rows() const { return m_rows; }
    void setRows(const QList<ProactiveProposal> &rows) { m_rows = rows; }
    void setChecked(int row, bool checked);
    void toggle(int row);
    int checkedCount() const;
    /// The checked rows, each with page and engine: what the run works through.
    QList<ProactiveProposal> checkedRows() const;
    /// count + " Einzelanmeldung(en)".
    QString counterText() const;

    /// The filter chooser's items in order.
    static QStringList filterItems();
    /// True when "now" lies more than intervalDays after noon of the record date. Wall-clock
    /// arithmetic, like the date values of the records themselves.
    static bool isDue(const QDate &recordDate, const QDateTime &now, int intervalDays);
    /// Reads a record date "dd.mm.yy" the way the search does; null when unreadable.
    static QDate parseRecordDate(const QString &field, QString *displayText = nullptr);

private:
    QList<ProactiveProposal> m_rows;
};

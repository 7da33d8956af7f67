#pragma once

#include "core/audits/crawllistener.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

/// A message the end of an audit shows (caption: the program title).
struct AuditMessage
{
    enum class Icon { Information, Error };
    Icon icon = Icon::Information;
    QString text;
};

/// What the end of an audit asks of the window: the messages to show in order, then, when
/// saveReportType is set, the question "Ergebnis in eine Datei speichern?" and a save
/// dialog named after that report type.
struct AuditEndReport
{
    QList<AuditMessage> messages;
    QString saveReportType;
};

/// A site-wide analysis fed by one crawl: it builds its text report (the memo) line by line
/// from the crawler's events and closes it with the end lines and end report when the run
/// has ended. The window shows memoLineAdded()/memoReplaced() and, on finished(), the end
/// report; it never needs to know which audit it runs.
class SiteAudit : public CrawlListener
{
    Q_OBJECT

public:
    explicit SiteAudit(QObject *parent = nullptr);

    /// Clears the memo, the counters and the audit's lists, and attaches to the crawler.
    /// `analysisAddress` is the address the user analyses (the analysis address field).
    void begin(THttpScan *scan, const QString &analysisAddress, const QDate &today = QDate::currentDate());

    QStringList memoLines() const { return m_memo; }
    int firstCount() const { return m_first; }
    int secondCount() const { return m_second; }
    QString analysisAddress() const { return m_address; }
    /// Valid once finished() was emitted.
    const AuditEndReport &endReport() const { return m_end; }

    /// Writes the result file the user chose: the memo lines (Windows-1252, CR LF, atomic).
    virtual bool save(const QString &path, QString *error = nullptr) const;

    static const QString &saveQuestion();

Q_SIGNALS:
    void memoLineAdded(const QString &line);
    /// The whole memo changed (cleared at the start, or rewritten).
    void memoReplaced(const QStringList &lines);

protected:
    virtual void reset() { }
    void addLine(const QString &line);
    void replaceMemo(const QStringList &lines);
    void countFirst() { ++m_first; }
    void countSecond() { ++m_second; }
    void setSecondCount(int count) { m_second = count; }
    QDate today() const { return m_today; }
    AuditEndReport &end() { return m_end; }
    void addMessage(const QString &text, AuditMessage::Icon icon = AuditMessage::Icon::Information);
    /// The text shown when the crawl found no tags of the wanted kind.
    static QString noTagsMessage(const QString &lead, const QString &address);

private:
    QStringList m_memo;
    int m_first = 0;
    int m_second = 0;
    QString m_address;
    QDate m_today;
    AuditEndReport m_end;
};

#pragma once

#include "core/generators/sitemapwriter.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class THttpScan;

/// The sitemap generator's crawl: its own crawler (HttpScanXML, depth 15, results file
/// "quorbit3.bin"), the rules that turn the pages it finds into sitemap rows, and the rows.
/// The window shows the rows and lets the user edit them through setRow().
class SitemapCrawl final : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultDepth = 15;
    /// Seconds one page may take from its request to its last byte. A server that trickles
    /// its answer keeps no crawl waiting longer; the silence limit alone would never end it.
    static constexpr int DownloadTimeOutSeconds = 30;
    /// The crawl stops by itself at this many rows.
    static constexpr int DefaultRowLimit = 100000;

    /// tempFolder ends in "/" and receives the crawler's results file.
    explicit SitemapCrawl(const QString &tempFolder, QObject *parent = nullptr);
    ~SitemapCrawl() override;

    THttpScan *scan() const { return m_scan; }

    /// Cuts session ids and the like with this pattern while set ("?oscId=*").
    void setSessionPattern(bool enabled, const QString &pattern);
    void setRowLimit(int limit) { m_rowLimit = limit; }

    /// "einlesen": empties the rows, adds the start row (source + "/" unless it ends in one)
    /// and starts the crawler. False when the crawler refused to start.
    bool start(const QString &sourceText);
    void stop();
    bool isWorking() const;
    /// The trimmed source text the crawl started from.
    QString sourceText() const { return m_source; }

    /// After finished(): whether any page of the site was read. When none was, the rows
    /// are emptied (a sitemap of a site that could not be read would be made up).
    bool siteRead() const { return m_pagesRead > 0; }
    /// After finished(): the message for the user, its caption ("Information", or "Fehler"
    /// when the site could not be read) and whether it reports a failure.
    QString endMessage() const;
    QString endCaption() const { return siteRead() ? QStringLiteral("Information") : QStringLiteral("Fehler"); }

    const QList<SitemapRow> &rows() const { return m_rows; }
    void setRow(int index, const SitemapRow &row);
    void clearRows();

    /// An address the sitemap lists: a page extension (also ".PHTML"), a final "/", or a last
    /// path part without "."; never a PDF.
    static bool qualifiesAsPage(const QString &url);
    /// The address as the grid shows it: escaped UTF-8 (umlauts) and "%20" decoded.
    static QString readableAddress(const QString &url);
    /// The address with the session part cut off by the pattern's rule.
    static QString cutSession(const QString &url, const QString &pattern);

Q_SIGNALS:
    void rowsReset();
    void rowAdded(int index);
    void rowChanged(int index);
    void workingChanged(bool working);
    /// The crawl ended: the message "Es wurden … eingelesen! …" is due.
    void finished(int rowCount);

private:
    void onPage(const QString &url);
    void onError(quint32 code, const QString &message);
    void onWorking(bool working);
    void addRow(const SitemapRow &row);

    THttpScan *m_scan;
    QString m_source;
    bool m_sessionEnabled = false;
    QString m_sessionPattern = QStringLiteral("?oscId=*");
    int m_rowLimit = DefaultRowLimit;
    QList<SitemapRow> m_rows;
    int m_pagesRead = 0;
    // What the start address's download ended with, when it failed: its status (0 for
    // none) and whether the status itself was the error ("ERROR") rather than a broken
    // transfer.
    bool m_startFailed = false;
    quint32 m_startStatus = 0;
    bool m_startStatusRefused = false;
    QSet<QString> m_known; // the rows' addresses, so a cut address is listed once
};

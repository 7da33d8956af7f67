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
    void onWorking(bool working);
    void addRow(const SitemapRow &row);

    THttpScan *m_scan;
    QString m_source;
    bool m_sessionEnabled = false;
    QString m_sessionPattern = QStringLiteral("?oscId=*");
    int m_rowLimit = DefaultRowLimit;
    QList<SitemapRow> m_rows;
    QSet<QString> m_known; // the rows' addresses, so a cut address is listed once
};

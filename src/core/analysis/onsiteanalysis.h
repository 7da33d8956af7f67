#pragma once

#include "core/analysis/onsiterules.h"
#include "core/net/fetchjob.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class LookupClient;
class QNetworkAccessManager;

/// The onsite analysis of one page: downloads it, rates title, meta data, headings, alt
/// texts, text volume and page technique, counts the keyword density, asks the lookups for
/// the basis facts and writes the report into the analysis report file. Asynchronous on the
/// access manager; finished() follows every start() exactly once unless cancel() came first.
class OnsiteAnalysis final : public QObject
{
    Q_OBJECT

public:
    /// Draws the keyword pie chart from "count | keyword" lines (ascending) into the two
    /// files; false when they could not be written. Drawing needs the GUI library, so the
    /// window side provides it.
    using ChartPainter
        = std::function<bool(const QStringList &chartLines, const QString &bmpPath, const QString &jpgPath)>;

    OnsiteAnalysis(LookupClient *client,
        QNetworkAccessManager *manager,
        const QString &programFolder,
        const QString &tempFolder,
        QObject *parent = nullptr);
    ~OnsiteAnalysis() override;

    void setChartPainter(ChartPainter painter) { m_painter = std::move(painter); }

    /// The search addresses the density lines link to ("KTQKEYWORD" stands for the keyword).
    void start(const QString &address, const QString &googleTemplate, const QString &bingTemplate);
    bool isRunning() const { return m_running; }
    /// Ends a run at once: the fetch and the lookups in flight are aborted, no report is
    /// written and finished() does not come.
    void cancel();

    /// The facts of the last run (for tests and for the comparison of pages).
    const Onsite::PageFacts &facts() const { return m_facts; }

Q_SIGNALS:
    /// `saved`: the report was written; otherwise `error` says in German what went wrong
    /// (a page that could not be fetched, answered with an error or was empty gives no report).
    void finished(bool saved, const QString &error);

private:
    void onPage(const FetchResult &page);
    void onFavicon(bool present);
    void askLookups();
    void lookupDone();
    void writeReport();
    void finish(bool saved, const QString &error);
    void onParsed(const Onsite::ParsedPage &parsed);

    LookupClient *m_client;
    QNetworkAccessManager *m_manager;
    QString m_programFolder;
    QString m_tempFolder;
    ChartPainter m_painter;

    bool m_running = false;
    quint64 m_generation = 0;
    QPointer<FetchJob> m_job;
    QUrl m_url;
    QString m_address;
    QString m_google;
    QString m_bing;

    // What the page gave.
    Onsite::PageFacts m_facts;
    QString m_host;
    QStringList m_requestHeader;
    QStringList m_textLines;
    QString m_language;
    int m_textWords = 0;
    bool m_favicon = false;
    bool m_severalTitles = false;
    bool m_deprecatedTags = false;
    bool m_usesCss = false;
    bool m_tableLayout = false;
    bool m_generatorMarker = false;

    // The basis facts.
    int m_pendingLookups = 0;
    bool m_rankAsked = false;
    QString m_rank;
    bool m_rankAvailable = false;
    QString m_w3cErrors;
    QString m_domainAge;
};

/// The search addresses the density lines link to, from the multi-search engine list
/// ("<query address>|<engine name>" a line): the line naming "GOOGLE.DE" or "Google
/// Deutschland" and the one naming "BING.DE", "MSN.DE" or "Bing Deutschland" (upper-case
/// compare; a later line wins). Empty when the list or the line is missing.
struct SearchTemplates
{
    QString google;
    QString bing;
};
SearchTemplates ReadSearchTemplates(const QString &engineListPath);

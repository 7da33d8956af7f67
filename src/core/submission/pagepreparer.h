#pragma once

#include "joblist.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

class THttpScan;

/// Reads the title, description and keywords of each page to submit from the page itself,
/// one page after the other with the crawler, before the jobs of a run are built. A value
/// the page does not have comes from the project's contact data; a page that cannot be
/// fetched gets the project's values entirely.
class PagePreparer final : public QObject
{
    Q_OBJECT

public:
    struct Item
    {
        QString page;
        /// The progress shown once this page is done (0..100).
        int percent = 0;
    };

    /// The crawler is borrowed for the preparation; its other listeners see a one-page run.
    explicit PagePreparer(THttpScan *crawler, QObject *parent = nullptr);
    ~PagePreparer() override;

    /// Starts with the first item; the project's page data fills what a page lacks.
    void start(const QList<Item> &items, const PageData &projectData);
    /// Stops after the page being fetched; finished() follows.
    void cancel();
    bool isRunning() const { return m_running; }

    /// The page data lines gathered so far, in item order.
    const PageDataList &pageData() const { return m_pageData; }

    /// The meta data capture of one head tag: title, description and keywords, converted to
    /// the code page with umlauts repaired and every "&" removed. Returns false for other tags.
    static bool captureMetaTag(const QString &tagType,
        const QString &firstValue,
        const QString &secondValue,
        const QString &thirdValue,
        PageData *captured);

Q_SIGNALS:
    /// A page is about to be fetched.
    void pageStarted(const QString &page);
    /// A page's data was taken (from the page or the project's values).
    void pagePrepared(const QString &page, const PageData &data, int percent);
    void finished(bool cancelled);

private:
    void next();
    void pageReceived();
    void crawlEnded();
    void completeCurrent(bool fetched);
    void disconnectCrawler();

    QPointer<THttpScan> m_crawler;
    QList<QMetaObject::Connection> m_connections;
    QList<Item> m_items;
    PageData m_projectData;
    PageDataList m_pageData;
    PageData m_captured;
    int m_index = -1;
    bool m_running = false;
    bool m_cancelled = false;
    bool m_pageReceived = false;
    /// A crawl for the current page is under way.
    bool m_waiting = false;
};

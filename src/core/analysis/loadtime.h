#pragma once

#include "core/net/fetchjob.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

/// The elements a page loads with it: style sheets, scripts, images and frames, resolved
/// against the page's address as a browser does (honouring <base href>, keeping scheme and
/// port); only http and https, references with a query left out, each address once, sorted.
struct PageReferences
{
    QList<QUrl> elements;
    bool frameset = false;
    /// Why the page was not read (too large, nested too deeply), in German; empty when it was.
    QString refusal;
};
PageReferences ReadPageReferences(const QString &html, const QUrl &pageUrl);

/// "sehr gut" … "ungenügend" for the source size and for the total.
QString SourceSizeRating(qint64 bytes);
QString TotalSizeRating(qint64 bytes);
/// The theoretical load time of `totalBytes` at `kilobytesPerSecond`.
QString LoadTimeText(qint64 totalBytes, int kilobytesPerSecond);

struct LoadedElement
{
    QUrl url;
    qint64 bytes = 0; ///< 0 when it could not be fetched or did not answer 2xx
    bool external = false;
};
QStringList LoadTimeReport(const QString &programFolder,
    const QString &address,
    qint64 sourceBytes,
    const QList<LoadedElement> &elements,
    bool frameset);

/// Fetches a page and every element it refers to and writes the load-time report into the
/// analysis report file. finished() follows every start() once unless cancel() came first.
class LoadTimeAnalysis final : public QObject
{
    Q_OBJECT

public:
    LoadTimeAnalysis(QNetworkAccessManager *manager,
        const QString &programFolder,
        const QString &tempFolder,
        QObject *parent = nullptr);
    ~LoadTimeAnalysis() override;

    void start(const QString &address);
    bool isRunning() const { return m_running; }
    /// Ends a run at once; no report is written and finished() does not come.
    void cancel();

Q_SIGNALS:
    void finished(bool saved, const QString &error);

private:
    void fetch(const QUrl &url, const FetchPolicy &policy, std::function<void(const FetchResult &)> done);
    void onPage(const FetchResult &page);
    void onReferences(const PageReferences &refs, const QUrl &pageUrl);
    void fetchNext();
    void writeReport();

    QNetworkAccessManager *m_manager;
    QString m_programFolder;
    QString m_tempFolder;
    QPointer<FetchJob> m_job;
    bool m_running = false;
    QString m_address;
    qint64 m_sourceBytes = 0;
    bool m_frameset = false;
    QList<LoadedElement> m_elements;
    int m_next = 0;
    quint64 m_generation = 0;
};

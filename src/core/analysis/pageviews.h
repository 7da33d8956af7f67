#pragma once

#include "core/net/fetchjob.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;

/// What a crawler sees of a page: its text (from the body on; scripts, styles and comments
/// left out) and its page links, resolved against the page's address as a browser does
/// (honouring <base href>). mailto:, tel:, javascript: and other non-page addresses, links to
/// style sheets and links with a "#" are no page links.
struct SpiderView
{
    QStringList text;
    QStringList internalFollowed;
    QStringList internalNotFollowed;
    QStringList externalFollowed;
    QStringList externalNotFollowed;
    bool frameset = false;
    /// Why the page was not read (too large, nested too deeply), in German; empty when it was.
    QString refusal;
};
SpiderView ReadSpiderView(const QString &html, const QUrl &pageUrl);

/// The text-to-code ratio in percent (remainder dropped) of a source of `sourceBytes` with
/// `textBytes` of text; 0 for an empty source.
int TextCodeRatio(qint64 sourceBytes, qint64 textBytes);
/// The verdict lines of the ratio (below 10, below 20, from 20 on).
QStringList TextCodeVerdict(int ratio);

/// The report lines of each view, head and footer included.
QStringList SpiderViewReport(const QString &programFolder, const QString &address, const SpiderView &view);
QStringList TextCodeReport(const QString &programFolder, const QString &address, qint64 sourceBytes, qint64 textBytes);

/// Fetches a page and writes the spider view (kind 10) or the text-to-code ratio (kind 12)
/// into the analysis report file. finished() follows every start() once unless cancel() came
/// first; a page that cannot be fetched, answers non-2xx or is empty gives no report.
class PageViewAnalysis final : public QObject
{
    Q_OBJECT

public:
    enum class View { Spider, TextCodeRatio };

    PageViewAnalysis(QNetworkAccessManager *manager,
        const QString &programFolder,
        const QString &tempFolder,
        QObject *parent = nullptr);
    ~PageViewAnalysis() override;

    void start(View view, const QString &address);
    bool isRunning() const { return m_job != nullptr || m_parsing; }
    /// Ends a run at once; no report is written and finished() does not come.
    void cancel();

Q_SIGNALS:
    void finished(bool saved, const QString &error);

private:
    void onReply(const FetchResult &page);
    void writeReport(const SpiderView &view, qint64 sourceBytes, qint64 textBytes);

    QNetworkAccessManager *m_manager;
    QString m_programFolder;
    QString m_tempFolder;
    QPointer<FetchJob> m_job;
    View m_view = View::Spider;
    QString m_address;
    bool m_parsing = false;
    quint64 m_generation = 0;
};

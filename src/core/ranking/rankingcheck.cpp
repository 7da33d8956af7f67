/*
 * Runs the ranking check as a chain of steps on the owner's thread. start resets the state and
 * queues nextStep. nextStep reads the engine's ranking template, builds the query address for the
 * current page and hands the fetch to a pool with one thread. The worker posts the answer back as
 * fetchDone, which keeps the page in the temporary folder and then ends the engine (found or
 * failed) or moves to the next page. finishEngine records the result and its report row and moves
 * to the next engine; finishRun closes and saves the report. A generation number and a shared
 * cancel flag let answers from an abandoned run be dropped.
 */
#include "rankingcheck.h"

#include "rankingtemplate.h"

#include "core/analysis/reportframe.h"
#include "core/analysis/reporttext.h"
#include "core/engines/enginetemplate.h"
#include "core/net/fetchjob.h"
#include "core/net/systemproxy.h"
#include "core/spider/punycode.h"
#include "core/submission/submissionfetch.h"
#include "core/text/linefile.h"

#include <QDir>
#include <QLoggingCategory>
#include <QNetworkAccessManager>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcRanking, "quorbit.ranking")

namespace {

QStringList reportIntro()
{
    return {
        u"<table ID=CUSTOM>"_s,
        u"<tr><th colspan=\"3\"><big>"_s,
        u"Ranking-Bericht"_s,
        u"</big></th></tr>"_s,
        u"<tr><td width=\"10%\" colspan=\"1\" align=\"left\" valign=\"top\"><b>"_s,
        u"Ranking:"_s,
        u"</b></td><td colspan=\"1\">"_s,
        u"<b>Seite mit Suchergebnis starten:</b>"_s,
        u"</td></tr>"_s,
    };
}

QStringList reportRow(const RankingResult &result)
{
    // Only Found is shown with the "X_good" class; NotFound and Failed both use "Z_error". The
    // link cell stays empty when ReportHref returns nothing.
    const QString name = ReportText(result.displayName);
    const QString verdict = result.outcome == RankingResult::Found
        ? u"<span class=\"X_good\">"_s + ReportText(result.verdict()) + u"</span>"_s
        : u"<span class=\"Z_error\">"_s + ReportText(result.verdict()) + u"</span>"_s;
    const QString href = ReportHref(result.lastAddress);
    return {
        u"<tr><td width=\"10%\" colspan=\"1\" align=\"left\" valign=\"top\">"_s,
        name + u"<br>"_s + verdict,
        u"</td><td colspan=\"2\">"_s,
        href.isEmpty() ? QString() : u"<a href=\""_s + href + u"\">Seite anzeigen</a>"_s,
        u"</td></tr>"_s,
    };
}

// The forms a site may take on a result page: as typed, and for a name with umlauts its
// "xn--" form, which engines show as often as the Unicode one.
QStringList siteForms(const QString &site)
{
    QStringList forms { site };
    bool ascii = true;
    for (const QChar c : site)
        ascii = ascii && c.unicode() < 128;
    // A site made only of ASCII characters has just one form. A site such as "müller.de" also gets
    // its AddressToAscii form, lower-cased to match the lower-cased page lines; an empty form, or
    // one equal to the site, adds nothing.
    if (!ascii) {
        const QString encoded = QString::fromLatin1(AddressToAscii(site)).toLower();
        if (!encoded.isEmpty() && encoded != site)
            forms << encoded;
    }
    return forms;
}

bool containsSite(const QString &text, const QString &site)
{
    const QStringList forms = siteForms(site);
    // Line by line, as the page was kept; a site address never spans a line break.
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines) {
        const QString lower = line.toLower();
        for (const QString &form : forms) {
            if (lower.contains(form))
                return true;
        }
    }
    return false;
}

} // namespace

QString RankingResult::verdict() const
{
    switch (outcome) {
    case Found:
        return u"Seite "_s + QString::number(page);
    case Failed:
        return u"Fehler: Seite "_s + QString::number(page) + u" konnte nicht abgerufen werden"_s;
    case NotFound:
        break;
    }
    return u"nicht gefunden"_s;
}

RankingCheck::RankingCheck(const DataPaths &paths, QObject *parent)
    : QObject(parent)
    , m_paths(paths)
    , m_fetch(defaultFetch())
    , m_cancel(std::make_shared<std::atomic_bool>(false))
{
    // One thread, so each run's fetches happen one at a time, in page and engine order.
    m_pool.setMaxThreadCount(1);
}

RankingCheck::~RankingCheck()
{
    // The flag asks the fetch under way to end, and the wait keeps any worker task from outliving
    // the object it captured as this.
    m_cancel->store(true);
    m_pool.waitForDone();
}

RankingCheck::Fetch RankingCheck::defaultFetch()
{
    return [](const QString &address, const std::atomic_bool *cancel) {
        // One manager per fetch: it lives on the worker thread that runs it.
        QNetworkAccessManager manager;
        useSystemProxyExceptLoopback(&manager);
        FetchRequest request = FetchRequest::get(submissionRequestUrl(address));
        // If submissionRequestUrl yields no URL, the raw address is used as the URL.
        request.userAgent = "Browser";
        if (request.url.isEmpty())
            request.url = QUrl(address);
        return fetchBlocking(&manager, request, FetchPolicies::rankingPage(), cancel);
    };
}

QString RankingCheck::pageLine(int pageNumber, const QString &engine)
{
    return u"Durchsuche Seite: "_s + QString::number(pageNumber) + u" / "_s + engine;
}

QString RankingCheck::positionLine(const RankingResult &result)
{
    if (result.outcome == RankingResult::Found)
        return u"Position: "_s + result.displayName + u" / Seite "_s + QString::number(result.page);
    return u"Position: "_s + result.displayName + u" / "_s + result.verdict();
}

bool RankingCheck::start(const RankingRequest &request)
{
    if (m_running)
        return false;
    m_running = true;
    // The generation changes, and the new run gets a fresh flag, while a cancelled run's worker
    // keeps its own flag set to true.
    ++m_generation;
    m_cancel = std::make_shared<std::atomic_bool>(false);
    m_request = request;
    m_results.clear();
    m_engineIndex = 0;
    m_pageIndex = 0;
    m_lastAddress.clear();
    m_reportPath = rankingReportFile(m_paths.reportsFolder(), request.projectName);

    m_report.clear();
    // The site field holds what the user typed (reduced), so both go in as text.
    WriteReportHead(m_report,
        m_paths.programFolder,
        ReportText(u"Seite: "_s + request.siteAddress + u" - Suchbegriff: "_s + request.searchTerm),
        true);
    m_report += reportIntro();

    // Queued, so the first step runs from the event loop after start has returned. With no
    // engines, finished() would otherwise be emitted inside start.
    QMetaObject::invokeMethod(this, &RankingCheck::nextStep, Qt::QueuedConnection);
    return true;
}

void RankingCheck::cancel()
{
    if (!m_running)
        return;
    m_cancel->store(true);
    // Raising the generation makes fetchDone drop the aborted fetch's late answer. finished(false)
    // is emitted at once, and the partial report is never saved.
    ++m_generation;
    m_running = false;
    Q_EMIT finished(false);
}

void RankingCheck::nextStep()
{
    if (!m_running)
        return;
    if (m_engineIndex >= m_request.engines.size()) {
        finishRun();
        return;
    }
    // With maxPage 0 or less, no page is fetched: each engine is recorded as NotFound with page 0,
    // e.g. three "nicht gefunden" rows for three engines.
    if (m_pageIndex >= m_request.maxPage) {
        finishEngine(RankingResult::NotFound, 0);
        return;
    }

    const QString engine = m_request.engines.at(m_engineIndex);
    // Read at query time, so a template edited between two runs takes effect.
    const RankingTemplate tmpl = ReadRankingTemplate(engineTemplateFolder(m_paths.programFolder), engine);
    const QString address = RankingQueryAddress(tmpl, m_request.searchTerm, m_pageIndex);
    const int generation = m_generation;
    // The worker gets copies of the fetch, flag, address and generation, so it reads no member
    // that a later setFetch or start may change.
    const Fetch fetch = m_fetch;
    const std::shared_ptr<std::atomic_bool> cancel = m_cancel;
    m_pool.start([this, fetch, cancel, address, generation]() {
        FetchResult answer;
        try {
            answer = fetch(address, cancel.get());
        } catch (...) {
            answer.error = FetchResult::Error::Network;
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, address, answer]() { fetchDone(generation, address, answer); },
            Qt::QueuedConnection);
    });
}

void RankingCheck::fetchDone(int generation, const QString &address, const FetchResult &answer)
{
    // Ignores answers that arrive after cancel, or that belong to an earlier run.
    if (!m_running || generation != m_generation)
        return;
    const QString engine = m_request.engines.at(m_engineIndex);
    const int pageNumber = m_pageIndex + 1;
    m_lastAddress = address;

    QString error;
    // Engine "google", page 2 is kept as "google2.html"; m_pageIndex counts from 0 and page
    // numbers from 1.
    const QString pageFile = m_paths.temp(engine + QString::number(pageNumber) + u".html"_s);
    // The kept page shows the error text where no page came, as the result pages do.
    const QString text = answer.ok() ? answer.text : SubmissionErrorMarker.toString() + address;
    QStringList lines = text.split(u'\n');
    // Splitting at LF alone leaves a CR at the end of each line of a CR LF page; it is removed
    // before the lines are written.
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // A page that cannot be kept is only logged; the run goes on.
    if (!writeLineFile(pageFile, lines, &error))
        qCWarning(lcRanking) << "result page not kept:" << pageFile << error;
    Q_EMIT progressLine(pageLine(pageNumber, engine));

    // A page that could not be fetched is no result page: searching its error text would
    // call the engine "nicht gefunden" when it was never asked.
    if (!answer.ok()) {
        qCDebug(lcRanking) << engine << pageNumber << fetchErrorName(answer.error) << answer.reason;
        finishEngine(RankingResult::Failed, pageNumber);
        return;
    }
    if (containsSite(text, m_request.siteAddress)) {
        finishEngine(RankingResult::Found, pageNumber);
        return;
    }
    // Not on this page: the next page is fetched. The synchronous nextStep only queues that fetch,
    // so nothing nests deeply here.
    ++m_pageIndex;
    nextStep();
}

void RankingCheck::finishEngine(RankingResult::Outcome outcome, int page)
{
    RankingResult result;
    result.engine = m_request.engines.at(m_engineIndex);
    result.displayName = rankingDisplayName(result.engine);
    result.outcome = outcome;
    result.page = page;
    result.lastAddress = m_lastAddress;
    m_results.append(result);
    m_report += reportRow(result);
    Q_EMIT progressLine(positionLine(result));
    Q_EMIT engineFinished(result);

    ++m_engineIndex;
    // The page index and last address are reset, so the next engine starts at page 1 with no
    // address.
    m_pageIndex = 0;
    m_lastAddress.clear();
    nextStep();
}

void RankingCheck::finishRun()
{
    m_report.append(u"</table><br>"_s);
    WriteReportFooter(m_report);
    // m_running is cleared before the signals, so handlers of finished() see isRunning() false and
    // may start a new run.
    m_running = false;
    QDir().mkpath(m_paths.reportsFolder());
    QString error;
    // When the save fails, reportFailed carries the path and reason, and finished(false) follows
    // it.
    if (!SaveReport(m_reportPath, m_report, &error)) {
        Q_EMIT reportFailed(
            u"Der Ranking-Bericht konnte nicht gespeichert werden:\n"_s + m_reportPath + u"\n"_s + error);
        Q_EMIT finished(false);
        return;
    }
    Q_EMIT finished(true);
}

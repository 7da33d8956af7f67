/*
 * Sends each sitemap address to each IndexNow engine and tallies what every engine answered.
 * start() lays out one job per engine and address, engine by engine, and pump() starts jobs until
 * MaxParallel are in flight. Each reply goes through replyDone(), which records an acceptance or
 * the engine's first refusal and calls pump() again. Jobs of an engine that has already refused
 * are counted as done without being sent. finishIfDone() emits finished() once nothing is in
 * flight and either every job has been taken or the run was cancelled.
 */
#include "indexnowannounce.h"

#include "core/projects/indexnowkey.h"
#include "core/submission/requestbuilder.h"
#include "core/submission/submissionreport.h"

#include "core/net/fetchjob.h"

using namespace Qt::StringLiterals;

QList<IndexNowEngine> readIndexNowEngines(const QString &templateFolder)
{
    QList<IndexNowEngine> engines;
    for (const QString &file : engineTemplateFiles(templateFolder)) {
        const QString name = engineNameFromFileName(file);
        EngineTemplate tpl = ReadEngineTemplate(templateFolder, name);
        if (usesIndexNowKey(tpl))
            engines.append({ name, std::move(tpl) });
    }
    return engines;
}

QString indexNowRefusalText(int httpStatus, const QString &networkError)
{
    // Status 0 stands for no HTTP answer at all; networkError then gives the reason, or a generic
    // text when it is empty.
    switch (httpStatus) {
    case 200:
    case 202:
        return {};
    case 400:
        return u"Die Anfrage wurde als ungültig abgelehnt (HTTP 400)."_s;
    case 403:
        return u"Der Schlüssel wurde nicht angenommen (HTTP 403): Die Schlüsseldatei fehlt auf Ihrer Webseite "
               u"oder enthält einen anderen Schlüssel."_s;
    case 422:
        return u"Die Adressen gehören nicht zur Webseite des Schlüssels (HTTP 422)."_s;
    case 429:
        return u"Zu viele Anfragen (HTTP 429). Bitte versuchen Sie es später noch einmal."_s;
    case 0:
        return u"Keine Antwort: "_s + (networkError.isEmpty() ? u"Verbindung fehlgeschlagen"_s : networkError);
    default:
        return u"Unerwartete Antwort (HTTP "_s + QString::number(httpStatus) + u")."_s;
    }
}

IndexNowAnnouncer::IndexNowAnnouncer(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_network(network)
{ }

IndexNowAnnouncer::~IndexNowAnnouncer()
{
    // QPointer turns null for jobs that were already deleted, so only live jobs are cancelled.
    for (const QPointer<FetchJob> &job : std::as_const(m_inFlight)) {
        if (job)
            job->cancel();
    }
}

bool IndexNowAnnouncer::start(const QList<IndexNowEngine> &engines, const QString &key, const QStringList &addresses)
{
    if (m_running || !m_network || engines.isEmpty() || addresses.isEmpty() || !isValidIndexNowKey(key))
        return false;
    m_engines = engines;
    m_key = key;
    m_results.clear();
    m_jobs.clear();
    m_inFlight.clear();
    // Jobs are engine-major, and m_results shares m_engines' indexes: engines A and B with
    // addresses x and y give the jobs (A,x), (A,y), (B,x), (B,y) and the results A, B.
    for (int e = 0; e < m_engines.size(); ++e) {
        m_results.append({ m_engines.at(e).name, 0, 0, {} });
        for (const QString &address : addresses)
            m_jobs.append({ e, address });
    }
    m_next = 0;
    m_done = 0;
    m_cancelled = false;
    m_running = true;
    Q_EMIT progress(0, int(m_jobs.size()));
    pump();
    return true;
}

void IndexNowAnnouncer::pump()
{
    while (m_running && !m_cancelled && m_inFlight.size() < MaxParallel && m_next < m_jobs.size()) {
        const Job job = m_jobs.at(m_next++);
        // The check happens only when a job is taken from the list, so requests already in flight
        // for that engine still finish and may still count as accepted.
        if (!m_results.at(job.engine).refusal.isEmpty()) {
            ++m_done; // the engine was given up: the address is not sent there
            continue;
        }
        SubmissionContact contact;
        contact.indexNowKey = m_key;
        const IndexNowEngine &engine = m_engines.at(job.engine);
        const SubmissionRequest request = buildSubmissionRequest(engine.tpl, contact, job.address, {}, {}, {}, {});
        QString address = request.address;
        FetchRequest fetch;
        if (request.post) {
            fetch.method = FetchRequest::Method::Post;
            // For POST, the text after the first "?" becomes the form body and the URL keeps only
            // what comes before it.
            const qsizetype mark = address.indexOf(u'?');
            if (mark >= 0) {
                fetch.body = address.mid(mark + 1).toLatin1();
                address.truncate(mark);
            }
            fetch.contentType = "application/x-www-form-urlencoded";
            if (!request.referer.isEmpty())
                fetch.headers.append({ "Referer", request.referer.toUtf8() });
        }
        fetch.url = QUrl(address, QUrl::StrictMode);
        // Counted before the request starts, so sent includes requests that later fail or are
        // cancelled.
        ++m_results[job.engine].sent;
        FetchJob *sent = FetchJob::start(m_network, fetch, m_policy, this);
        m_inFlight.append(sent);
        const int engineIndex = job.engine;
        connect(sent, &FetchJob::finished, this, [this, sent, engineIndex](const FetchResult &answer) {
            replyDone(sent, engineIndex, answer);
        });
    }
    // Needed here as well as after each reply: when all remaining jobs were skipped, no reply
    // would come to end the run.
    finishIfDone();
}

void IndexNowAnnouncer::replyDone(FetchJob *job, int engine, const FetchResult &answer)
{
    m_inFlight.removeAll(job);
    ++m_done;
    IndexNowEngineResult &result = m_results[engine];
    // A reply that arrives after cancel() changes no tally; it only advances the done count.
    if (!m_cancelled) {
        // Only a whole answer counts: a 200 head followed by silence is no acceptance.
        const QString refusal
            = answer.ok() ? indexNowRefusalText(answer.status, QString()) : indexNowRefusalText(0, answer.reason);
        // An accepted reply adds to accepted; of the refusals only the first is kept, and later
        // ones for the same engine do not replace it.
        if (refusal.isEmpty())
            ++result.accepted;
        else if (result.refusal.isEmpty())
            result.refusal = refusal;
    }
    Q_EMIT progress(m_done, int(m_jobs.size()));
    pump();
}

void IndexNowAnnouncer::cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    // The list is copied and cleared before the jobs are cancelled, and every job cancelled here
    // counts as done at once. Jobs never started are not counted, so done can stay below the
    // total.
    const auto inFlight = m_inFlight;
    m_inFlight.clear();
    for (const QPointer<FetchJob> &job : inFlight) {
        if (job)
            job->cancel();
        ++m_done;
    }
    Q_EMIT progress(m_done, int(m_jobs.size()));
    finishIfDone();
}

void IndexNowAnnouncer::finishIfDone()
{
    // Returns while replies are still awaited or, without a cancellation, while jobs are still
    // left to take.
    if (!m_running || !m_inFlight.isEmpty())
        return;
    if (!m_cancelled && m_next < m_jobs.size())
        return;
    m_running = false;
    Q_EMIT finished(m_results, m_cancelled);
}

QString IndexNowAnnouncer::summaryText(const QList<IndexNowEngineResult> &results, bool cancelled)
{
    QStringList lines;
    if (cancelled)
        lines << u"Die Anmeldung wurde abgebrochen."_s;
    for (const IndexNowEngineResult &result : results) {
        QString line = engineDisplayName(result.engine) + u": "_s + QString::number(result.accepted) + u" von "_s
            + QString::number(result.sent) + u" Adresse(n) angenommen."_s;
        if (!result.refusal.isEmpty())
            line += u' ' + result.refusal;
        lines << line;
    }
    return lines.join(u'\n');
}

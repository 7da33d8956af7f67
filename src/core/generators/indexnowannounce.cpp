#include "indexnowannounce.h"

#include "core/projects/indexnowkey.h"
#include "core/submission/requestbuilder.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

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
    // Replies outlive us otherwise and would call back into a dead object.
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_inFlight)) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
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
        if (!m_results.at(job.engine).refusal.isEmpty()) {
            ++m_done; // the engine was given up: the address is not sent there
            continue;
        }
        SubmissionContact contact;
        contact.indexNowKey = m_key;
        const IndexNowEngine &engine = m_engines.at(job.engine);
        const SubmissionRequest request = buildSubmissionRequest(engine.tpl, contact, job.address, {}, {}, {}, {});
        QString address = request.address;
        QByteArray body;
        if (request.post) {
            const qsizetype mark = address.indexOf(u'?');
            if (mark >= 0) {
                body = address.mid(mark + 1).toLatin1();
                address.truncate(mark);
            }
        }
        QNetworkRequest net { QUrl(address, QUrl::StrictMode) };
        net.setTransferTimeout(TimeoutMs);
        net.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        QNetworkReply *reply = nullptr;
        if (request.post) {
            net.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
            if (!request.referer.isEmpty())
                net.setRawHeader("Referer", request.referer.toUtf8());
            reply = m_network->post(net, body);
        } else {
            reply = m_network->get(net);
        }
        ++m_results[job.engine].sent;
        m_inFlight.append(reply);
        const int engineIndex = job.engine;
        connect(reply, &QNetworkReply::finished, this, [this, reply, engineIndex] { replyDone(reply, engineIndex); });
    }
    finishIfDone();
}

void IndexNowAnnouncer::replyDone(QNetworkReply *reply, int engine)
{
    m_inFlight.removeAll(reply);
    reply->deleteLater();
    ++m_done;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    IndexNowEngineResult &result = m_results[engine];
    if (!m_cancelled) {
        const QString refusal = indexNowRefusalText(
            status, reply->error() == QNetworkReply::NoError || status != 0 ? QString() : reply->errorString());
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
    const auto inFlight = m_inFlight;
    for (const QPointer<QNetworkReply> &reply : inFlight) {
        if (reply)
            reply->abort(); // finished() comes synchronously and lands in replyDone()
    }
    finishIfDone();
}

void IndexNowAnnouncer::finishIfDone()
{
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
        QString line = result.engine + u": "_s + QString::number(result.accepted) + u" von "_s
            + QString::number(result.sent) + u" Adresse(n) angenommen."_s;
        if (!result.refusal.isEmpty())
            line += u' ' + result.refusal;
        lines << line;
    }
    return lines.join(u'\n');
}

#include "connectioncheck.h"

#include "core/app/programsettings.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcConnection, "quorbit.app.connection")

ConnectionCheck::ConnectionCheck(QNetworkAccessManager *manager, ProgramSettings *settings, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_settings(settings)
{
    // The probe goes through the system's proxy whatever the user chose for the crawler.
    ProgramSettings::applySystemProxy(m_manager);
}

bool ConnectionCheck::ignorePermanently() const
{
    return m_settings->ignoreConnection();
}

void ConnectionCheck::setIgnorePermanently(bool on)
{
    m_settings->setIgnoreConnection(on);
    // A lasting choice must survive a crash or a quick exit, so it is written at once.
    QString error;
    if (!m_settings->save(&error))
        qCWarning(lcConnection) << "Could not write the ignore flag:" << error;
}

bool ConnectionCheck::ignoring() const
{
    return m_ignoreUntilExit || ignorePermanently();
}

bool ConnectionCheck::systemReportsOnline() const
{
    if (!QNetworkInformation::instance()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return false;
    const QNetworkInformation *info = QNetworkInformation::instance();
    return info && info->reachability() == QNetworkInformation::Reachability::Online;
}

bool ConnectionCheck::isRunning() const
{
    return !m_reply.isNull();
}

void ConnectionCheck::start()
{
    if (m_reply)
        return; // the running probe answers this caller too
    if (ignoring() || (m_useSystemStatus && systemReportsOnline())) {
        QTimer::singleShot(0, this, [this] { Q_EMIT finished(true); });
        return;
    }
    probe();
}

void ConnectionCheck::probe()
{
    if (m_reply)
        return;
    QNetworkRequest request(m_settings->connectionProbeUrl());
    request.setHeader(QNetworkRequest::UserAgentHeader, u"Browser"_s);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(probeTimeoutMs);

    QNetworkReply *reply = m_manager->get(request);
    m_reply = reply;

    // Any HTTP answer means the site was reached; the page itself is not needed.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            onProbeDone(reply, true);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        onProbeDone(reply, reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    });
}

void ConnectionCheck::onProbeDone(QNetworkReply *reply, bool connected)
{
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
    qCDebug(lcConnection) << "Probe of" << m_settings->connectionProbeUrl() << (connected ? "answered" : "failed");
    Q_EMIT finished(connected);
}

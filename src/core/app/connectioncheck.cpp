#include "connectioncheck.h"

#include "core/app/programsettings.h"

#include "core/net/fetchjob.h"

#include <QLoggingCategory>
#include <QNetworkInformation>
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
    return !m_probe.isNull();
}

void ConnectionCheck::start()
{
    if (m_probe)
        return; // the running probe answers this caller too
    if (ignoring() || (m_useSystemStatus && systemReportsOnline())) {
        QTimer::singleShot(0, this, [this] { Q_EMIT finished(true); });
        return;
    }
    probe();
}

void ConnectionCheck::probe()
{
    if (m_probe)
        return;
    FetchRequest request = FetchRequest::get(m_settings->connectionProbeUrl());
    request.userAgent = "Browser";
    // Any HTTP answer means the site was reached; the page itself is not needed.
    m_probe = FetchJob::start(
        m_manager, request, FetchPolicies::connectionCheck(), this, [this](const FetchResult &result) {
            onProbeDone(result);
        });
}

void ConnectionCheck::onProbeDone(const FetchResult &result)
{
    m_probe = nullptr;
    const bool connected = result.answered();
    qCDebug(lcConnection) << "Probe of" << m_settings->connectionProbeUrl() << (connected ? "answered" : "failed")
                          << fetchErrorName(result.error);
    Q_EMIT finished(connected);
}

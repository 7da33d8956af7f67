/*
 * Decides, from the stored consent and the configured collection address, whether a saved template
 * is sent, the user is asked, or nothing happens, and sends it through an injected Sender
 * callback. nextStep() is the single gate: offer() sends only when it returns Send, and
 * setConsent() stores and saves the answer that changes it. fetchSender() builds the default
 * Sender as a form POST through FetchJob, and the outcome comes back as the sent or failed signal.
 */
#include "templateexchange.h"

#include "ownengines.h"

#include "core/app/programsettings.h"
#include "core/net/fetchjob.h"

#include <QPointer>

using namespace Qt::StringLiterals;

TemplateExchange::TemplateExchange(ProgramSettings *settings, Sender sender, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_sender(std::move(sender))
{ }

// Built fresh on each call; the size cap limits the answer read back, not the body that is posted.
FetchPolicy TemplateExchange::uploadPolicy()
{
    FetchPolicy policy;
    policy.purpose = "template upload";
    policy.maxBodyBytes = 64 * 1024;
    policy.silenceMs = 15000;
    policy.deadlineMs = 30000;
    policy.redirects = FetchPolicy::Redirects::None;
    policy.success = FetchPolicy::Success::Status2xx;
    policy.decodeText = false;
    return policy;
}

TemplateExchange::Sender TemplateExchange::fetchSender(QNetworkAccessManager *manager, QObject *context)
{
    // Held as QPointer so that a Sender outliving the manager or its context reports a failure
    // instead of using a destroyed object.
    QPointer<QNetworkAccessManager> network = manager;
    QPointer<QObject> owner = context;
    return [network, owner](const QUrl &url, const QByteArray &body, std::function<void(bool, const QString &)> done) {
        if (!network || !owner) {
            done(false, u"Keine Netzwerkverbindung verfügbar."_s);
            return;
        }
        FetchRequest request;
        request.url = url;
        request.method = FetchRequest::Method::Post;
        request.body = body;
        request.contentType = "application/x-www-form-urlencoded";
        FetchJob::start(network, request, uploadPolicy(), owner, [done](const FetchResult &result) {
            done(result.ok(), result.reason);
        });
    };
}

TemplateExchange::Step TemplateExchange::nextStep() const
{
    // An empty collection address or a missing Sender wins over any stored consent, so with no
    // service set up the user is never asked.
    if (!m_settings || !m_sender || m_settings->templateCollectionUrl().isEmpty())
        return Step::Nothing;
    switch (m_settings->templateUploadConsent()) {
    case ProgramSettings::UploadConsent::Agreed:
        return Step::Send;
    case ProgramSettings::UploadConsent::NotAsked:
        return Step::AskConsent;
    case ProgramSettings::UploadConsent::Declined:
        break;
    }
    return Step::Nothing;
}

void TemplateExchange::setConsent(bool agreed)
{
    if (!m_settings)
        return;
    m_settings->setTemplateUploadConsent(
        agreed ? ProgramSettings::UploadConsent::Agreed : ProgramSettings::UploadConsent::Declined);
    // Written out at once rather than left for a later save.
    m_settings->save();
}

bool TemplateExchange::offer(const QString &name, const QString &address, const QStringList &lines)
{
    if (nextStep() != Step::Send)
        return false;
    // The reply may arrive after this object is destroyed; the guard makes the callback drop it
    // then.
    QPointer<TemplateExchange> guard(this);
    m_sender(m_settings->templateCollectionUrl(),
        ownEngineUploadBody(name, address, lines),
        [guard, name](bool ok, const QString &reason) {
            if (!guard)
                return;
            if (ok)
                Q_EMIT guard->sent(name);
            else
                Q_EMIT guard->failed(name, reason);
        });
    // True means the body was handed to the Sender, not that it arrived; delivery is reported only
    // through sent or failed.
    return true;
}

#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class ProgramSettings;
class QNetworkAccessManager;
struct FetchPolicy;

/// Offers a saved own-engine template to the collection service, only with the user's
/// consent and only when a service address is set up (empty by default: nothing is sent).
/// The body is "name=…&url=…&inhalt=…" percent-encoded as a form; it goes out asynchronously
/// and the outcome is reported, a failure never as success.
class TemplateExchange final : public QObject
{
    Q_OBJECT

public:
    /// Sends the form body to the address and calls `done` once with the outcome; `reason`
    /// is a German text when it failed.
    using Sender = std::function<void(
        const QUrl &url, const QByteArray &body, std::function<void(bool ok, const QString &reason)> done)>;

    enum class Step {
        Nothing, ///< no service set up, or the user declined: nothing happens
        AskConsent, ///< the user has not decided yet
        Send, ///< the user agreed
    };

    TemplateExchange(ProgramSettings *settings, Sender sender, QObject *parent = nullptr);

    /// The road to the service: a form POST through the program's fetch layer on `manager`,
    /// under uploadPolicy(); jobs live as long as `context`.
    static Sender fetchSender(QNetworkAccessManager *manager, QObject *context);
    /// At most 30 s in all, 15 s of silence, a small answer, no redirects followed (a form
    /// POST must not be re-sent elsewhere), success only with a 2xx status.
    static FetchPolicy uploadPolicy();

    void setSender(Sender sender) { m_sender = std::move(sender); }

    /// What a newly saved template leads to.
    Step nextStep() const;
    /// Remembers the user's answer (the settings page can change it later).
    void setConsent(bool agreed);
    /// Sends when the user agreed and a service is set up; false when nothing was sent.
    bool offer(const QString &name, const QString &address, const QStringList &lines);

Q_SIGNALS:
    void sent(const QString &name);
    void failed(const QString &name, const QString &reason);

private:
    ProgramSettings *m_settings;
    Sender m_sender;
};

#pragma once

#include <QObject>
#include <QString>

#include <functional>

/// One secret in the system keyring (Secret Service / KWallet through QtKeychain), for the
/// account passwords that must not stay in plain project files. The insecure file fallback
/// is off: without a keyring service the callers keep the secret for the session only.
class KeyringSecret final : public QObject
{
    Q_OBJECT

public:
    enum class Result {
        Ok,
        NotFound, ///< read: nothing stored under the key
        NoKeyring, ///< no keyring service answered
    };

    /// service names the keyring entry (tests pass their own so they never touch the user's).
    explicit KeyringSecret(const QString &service, QObject *parent = nullptr);

    /// `done` runs on the UI thread with the outcome and, for Ok, the secret.
    void read(const QString &key, std::function<void(Result, QString)> done);
    /// Stores the secret, or removes the entry when it is empty.
    void write(const QString &key, const QString &secret, std::function<void(Result)> done = {});

private:
    QString m_service;
};

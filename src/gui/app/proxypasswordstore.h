#pragma once

#include <QObject>
#include <QString>

class ProgramSettings;

/// Keeps the proxy password in the system keyring (Secret Service / KWallet through
/// QtKeychain) instead of "Program.ini". When no keyring service answers, the password is
/// kept for this session only and sessionOnly() turns true; it is never written in clear.
class ProxyPasswordStore final : public QObject
{
    Q_OBJECT

public:
    /// service names the keyring entry (tests pass their own so they never touch the user's).
    explicit ProxyPasswordStore(
        ProgramSettings *settings, const QString &service = QStringLiteral("Quorbit"), QObject *parent = nullptr);

    /// Reads the password from the keyring into the settings (asynchronously; loaded()
    /// follows). A clear-text password found in an old "Program.ini" is moved into the keyring
    /// instead, and the file is rewritten without it.
    void load();
    /// Writes the settings' password to the keyring when it changed since the last store.
    void store();

    /// True once a keyring operation failed because no keyring service is available.
    bool sessionOnly() const { return m_sessionOnly; }
    bool isBusy() const { return m_busy > 0; }

    static QString sessionOnlyMessage();

Q_SIGNALS:
    void loaded();
    void stored();
    /// No keyring: the password lives only until the program ends.
    void sessionOnlyChanged(bool sessionOnly);

private:
    void setSessionOnly(bool on);

    ProgramSettings *m_settings;
    QString m_service;
    QString m_lastStored;
    bool m_knownStored = false;
    bool m_sessionOnly = false;
    int m_busy = 0;
};

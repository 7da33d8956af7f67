#include "proxypasswordstore.h"

#include "core/app/programsettings.h"

#include <QLoggingCategory>
#include <QTimer>

#include <memory>

#ifdef QUORBIT_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcPasswordStore, "quorbit.app.password")

namespace {
const QString kKey = u"ProxyPassword"_s;
}

ProxyPasswordStore::ProxyPasswordStore(ProgramSettings *settings, const QString &service, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_service(service)
{
    connect(m_settings, &ProgramSettings::saved, this, &ProxyPasswordStore::store);
}

QString ProxyPasswordStore::sessionOnlyMessage()
{
    return u"Auf diesem System steht kein Schlüsselbund (Passwortspeicher) zur Verfügung. Das Proxy-Passwort "
           u"wird deshalb nicht gespeichert und gilt nur bis zum Programmende."_s;
}

void ProxyPasswordStore::setSessionOnly(bool on)
{
    if (m_sessionOnly == on)
        return;
    m_sessionOnly = on;
    Q_EMIT sessionOnlyChanged(on);
}

#ifdef QUORBIT_HAVE_KEYCHAIN

void ProxyPasswordStore::load()
{
    if (m_settings->passwordFromFile()) {
        // An old file held the password in clear: move it into the keyring and rewrite the
        // file without it once the keyring has it, so it is never lost in between.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(this, &ProxyPasswordStore::stored, this, [this, once] {
            disconnect(*once);
            if (!m_sessionOnly) {
                m_settings->passwordMovedToKeyring();
                m_settings->save();
            }
        });
        store();
        Q_EMIT loaded();
        return;
    }
    auto *job = new QKeychain::ReadPasswordJob(m_service, this);
    job->setKey(kKey);
    job->setInsecureFallback(false);
    ++m_busy;
    connect(job, &QKeychain::Job::finished, this, [this, job] {
        --m_busy;
        if (job->error() == QKeychain::NoError) {
            m_lastStored = job->textData();
            m_knownStored = true;
            if (m_settings->proxyPassword().isEmpty())
                m_settings->setProxyPassword(m_lastStored);
        } else if (job->error() == QKeychain::EntryNotFound) {
            m_lastStored.clear();
            m_knownStored = true;
        } else {
            qCInfo(lcPasswordStore) << "Keyring not available:" << job->errorString();
            setSessionOnly(true);
        }
        Q_EMIT loaded();
    });
    job->start();
}

void ProxyPasswordStore::store()
{
    const QString password = m_settings->proxyPassword();
    if (m_knownStored && password == m_lastStored) {
        QTimer::singleShot(0, this, [this] { Q_EMIT stored(); });
        return;
    }
    QKeychain::Job *job = nullptr;
    if (password.isEmpty()) {
        job = new QKeychain::DeletePasswordJob(m_service, this);
    } else {
        auto *write = new QKeychain::WritePasswordJob(m_service, this);
        write->setTextData(password);
        job = write;
    }
    job->setKey(kKey);
    job->setInsecureFallback(false); // a clear-text file is no place for it
    ++m_busy;
    connect(job, &QKeychain::Job::finished, this, [this, job, password] {
        --m_busy;
        if (job->error() == QKeychain::NoError || (password.isEmpty() && job->error() == QKeychain::EntryNotFound)) {
            m_lastStored = password;
            m_knownStored = true;
            setSessionOnly(false);
        } else {
            qCInfo(lcPasswordStore) << "Proxy password kept for this session only:" << job->errorString();
            setSessionOnly(true);
        }
        Q_EMIT stored();
    });
    job->start();
}

#else

// Built without a keyring library: the password is kept for the session only.
void ProxyPasswordStore::load()
{
    setSessionOnly(true);
    QTimer::singleShot(0, this, [this] { Q_EMIT loaded(); });
}

void ProxyPasswordStore::store()
{
    setSessionOnly(true);
    QTimer::singleShot(0, this, [this] { Q_EMIT stored(); });
}

#endif

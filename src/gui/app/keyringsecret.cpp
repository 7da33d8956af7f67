#include "keyringsecret.h"

#include <QLoggingCategory>
#include <QTimer>

#ifdef QUORBIT_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

Q_LOGGING_CATEGORY(lcKeyring, "quorbit.app.keyring")

KeyringSecret::KeyringSecret(const QString &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{ }

#ifdef QUORBIT_HAVE_KEYCHAIN

void KeyringSecret::read(const QString &key, std::function<void(Result, QString)> done)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service, this);
    job->setKey(key);
    job->setInsecureFallback(false);
    connect(job, &QKeychain::Job::finished, this, [job, done = std::move(done)] {
        if (job->error() == QKeychain::NoError)
            done(Result::Ok, job->textData());
        else if (job->error() == QKeychain::EntryNotFound)
            done(Result::NotFound, QString());
        else {
            qCInfo(lcKeyring) << "keyring not available:" << job->errorString();
            done(Result::NoKeyring, QString());
        }
    });
    job->start();
}

void KeyringSecret::write(const QString &key, const QString &secret, std::function<void(Result)> done)
{
    QKeychain::Job *job = nullptr;
    if (secret.isEmpty()) {
        job = new QKeychain::DeletePasswordJob(m_service, this);
    } else {
        auto *writeJob = new QKeychain::WritePasswordJob(m_service, this);
        writeJob->setTextData(secret);
        job = writeJob;
    }
    job->setKey(key);
    job->setInsecureFallback(false);
    connect(job, &QKeychain::Job::finished, this, [job, empty = secret.isEmpty(), done = std::move(done)] {
        const bool ok = job->error() == QKeychain::NoError || (empty && job->error() == QKeychain::EntryNotFound);
        if (!ok)
            qCInfo(lcKeyring) << "secret kept for this session only:" << job->errorString();
        if (done)
            done(ok ? Result::Ok : Result::NoKeyring);
    });
    job->start();
}

#else

void KeyringSecret::read(const QString &, std::function<void(Result, QString)> done)
{
    QTimer::singleShot(0, this, [done = std::move(done)] { done(Result::NoKeyring, QString()); });
}

void KeyringSecret::write(const QString &, const QString &, std::function<void(Result)> done)
{
    QTimer::singleShot(0, this, [done = std::move(done)] {
        if (done)
            done(Result::NoKeyring);
    });
}

#endif

#include "platform/secrets/SecretStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>

#include <qt6keychain/keychain.h>

#include <memory>

namespace secrets {
namespace {

constexpr const char* kService = "Lumvex Share";

SecretStore::Result ResultOf(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return SecretStore::Result::Done;
    case QKeychain::EntryNotFound:
        return SecretStore::Result::NotFound;
    default:
        return SecretStore::Result::Unavailable;
    }
}

// Runs a job to its end. Nothing is stored in the clear when no keyring answers: the fallback of
// QtKeychain that writes secrets into a settings file stays off.
void RunJob(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

class DesktopKeyring : public SecretStore {
public:
    Result Read(const std::string& name, std::string* secret) override
    {
        if (!QCoreApplication::instance())
            return Result::Unavailable;
        QKeychain::ReadPasswordJob job(QString::fromUtf8(kService));
        job.setKey(QString::fromStdString(name));
        RunJob(job);
        const Result result = ResultOf(job);
        if (result == Result::Done)
            *secret = job.textData().toStdString();
        return result;
    }
    Result Write(const std::string& name, const std::string& secret) override
    {
        if (!QCoreApplication::instance())
            return Result::Unavailable;
        QKeychain::WritePasswordJob job(QString::fromUtf8(kService));
        job.setKey(QString::fromStdString(name));
        job.setTextData(QString::fromStdString(secret));
        RunJob(job);
        return ResultOf(job);
    }
    Result Remove(const std::string& name) override
    {
        if (!QCoreApplication::instance())
            return Result::Unavailable;
        QKeychain::DeletePasswordJob job(QString::fromUtf8(kService));
        job.setKey(QString::fromStdString(name));
        RunJob(job);
        return ResultOf(job);
    }
};

SecretStore* g_store = nullptr;

} // namespace

SecretStore& GetSecretStore()
{
    static DesktopKeyring desktop;
    return g_store ? *g_store : desktop;
}

void SetSecretStore(SecretStore* store)
{
    g_store = store;
}

} // namespace secrets

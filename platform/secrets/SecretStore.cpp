#include "platform/secrets/SecretStore.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace secrets {
namespace {

constexpr const char* kService = "Lumvex Share";

// A keyring that has not answered within this time counts as none.
constexpr std::chrono::seconds kKeyringWait{5};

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

// What a job hands back to its caller, who may have stopped waiting.
struct Answer {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    SecretStore::Result result = SecretStore::Result::Unavailable;
    std::string secret;
};

// The jobs run on a thread of their own with its event loop: a keyring that never answers (or a
// session bus that takes the connection and says nothing, which blocks the connecting thread
// itself) holds that thread, never the caller. The thread and its context are kept for the life
// of the process: a job that is stuck may still be running at its end.
QObject* KeyringContext()
{
    static QObject* context = [] {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("keyring"));
        auto* object = new QObject;
        object->moveToThread(thread);
        thread->start();
        return object;
    }();
    return context;
}

// Makes the job on the keyring thread (make), starts it and waits for its answer, the keyring's
// time at most. Nothing is stored in the clear when no keyring answers: the fallback of
// QtKeychain that writes secrets into a settings file stays off.
SecretStore::Result RunJob(const std::function<QKeychain::Job*()>& make, std::string* secret = nullptr)
{
    if (!QCoreApplication::instance())
        return SecretStore::Result::Unavailable;
    auto answer = std::make_shared<Answer>();
    QMetaObject::invokeMethod(
        KeyringContext(),
        [make, answer] {
            QKeychain::Job* job = make();
            job->setAutoDelete(true);
            job->setInsecureFallback(false);
            QObject::connect(job, &QKeychain::Job::finished, [answer](QKeychain::Job* ended) {
                std::lock_guard<std::mutex> lock(answer->mutex);
                answer->result = ResultOf(*ended);
                if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(ended))
                    answer->secret = read->textData().toStdString();
                answer->done = true;
                answer->ended.notify_all();
            });
            job->start();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(answer->mutex);
    if (!answer->ended.wait_for(lock, kKeyringWait, [&] { return answer->done; }))
        return SecretStore::Result::Unavailable;
    if (answer->result == SecretStore::Result::Done && secret)
        *secret = answer->secret;
    return answer->result;
}

class DesktopKeyring : public SecretStore {
public:
    Result Read(const std::string& name, std::string* secret) override
    {
        return RunJob(
            [name] {
                auto* job = new QKeychain::ReadPasswordJob(QString::fromUtf8(kService));
                job->setKey(QString::fromStdString(name));
                return job;
            },
            secret);
    }
    Result Write(const std::string& name, const std::string& secret) override
    {
        return RunJob([name, secret] {
            auto* job = new QKeychain::WritePasswordJob(QString::fromUtf8(kService));
            job->setKey(QString::fromStdString(name));
            job->setTextData(QString::fromStdString(secret));
            return job;
        });
    }
    Result Remove(const std::string& name) override
    {
        return RunJob([name] {
            auto* job = new QKeychain::DeletePasswordJob(QString::fromUtf8(kService));
            job->setKey(QString::fromStdString(name));
            return job;
        });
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

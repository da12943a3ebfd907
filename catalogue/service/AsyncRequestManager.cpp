#include "catalogue/service/AsyncRequestManager.h"

#include "catalogue/service/LocalProtocols.h"
#include "core/DBStatus.h"
#include "core/ThreadLib.h"
#include "platform/sync/SystemThread.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

const ServiceSettings kSettings{"CAsynCAsyncDatabaseRequestManager", MultiStaticPool, 2};

std::string TextAt(ServiceArgument word)
{
    const char* text = reinterpret_cast<const char*>(word);
    return text ? text : "";
}

template <class T> T* PointerAt(ServiceArgument word)
{
    return reinterpret_cast<T*>(word);
}

std::int32_t NumberAt(ServiceArgument word)
{
    return static_cast<std::int32_t>(word);
}

std::unique_ptr<CDBCatalogInfoRec> RecordAt(ServiceArgument word)
{
    const auto* info = PointerAt<const CDBCatalogInfoRec>(word);
    return info ? std::make_unique<CDBCatalogInfoRec>(*info) : nullptr;
}

// The name a worker takes while it handles the request.
const char* NameOf(ServiceArgument code)
{
    switch (code) {
    case MESSAGE_ASYNCGETASSETLIST: return "CAsyncDatabaseRequestManager::MESSAGE_ASYNCGETASSETLIST";
    case MESSAGE_ASYNCGETORPHANASSETCHECKRECMAP:
        return "CAsyncDatabaseRequestManager::MESSAGE_ASYNCGETORPHANASSETCHECKRECMAP";
    case MESSAGE_ASYNCRESTOREGENERATERESTORERECS:
        return "CAsyncDatabaseRequestManager::MESSAGE_ASYNCRESTOREGENERATERESTORERECS";
    case MESSAGE_ASYNCOPTIMIZEDB: return "CAsyncDatabaseRequestManager::MESSAGE_ASYNCOPTIMIZEDB";
    case MESSAGE_ASYNCEXPORTCATALOG: return "CAsyncDatabaseRequestManager::MESSAGE_ASYNCEXPORTCATALOG";
    case MESSAGE_ASYNCIMPORTCATALOG: return "CAsyncDatabaseRequestManager::MESSAGE_ASYNCIMPORTCATALOG";
    case MESSAGE_ASYNCBACKUPCATALOG: return "CAsyncDatabaseRequestManager::MESSAGE_ASYNCBACKUPCATALOG";
    case MESSAGE_ASYNCRESTORECATALOG: return "CAsyncDatabaseRequestManager::MESSAGE_ASYNCRESTORECATALOG";
    case MESSAGE_ASYNCCONVERTDATABASE: return "CAsyncDatabaseRequestManager::MESSAGE_ASYNCCONVERTDATABASE";
    case MESSAGE_ASYNCIMPORTCATALOGFROMCONNECTION:
        return "CAsyncDatabaseRequestManager::MESSAGE_ASYNCIMPORTCATALOGFROMCONNECTION";
    case MESSAGE_ASYNCBACKUPGENERATEBACKUPRECS:
        return "CAsyncDatabaseRequestManager::MESSAGE_ASYNCBACKUPGENERATEBACKUPRECS";
    case MESSAGE_ASYNCCONVERTAMBRYX: return "CAsyncDatabaseRequestManager::MESSAGE_ASYNCCONVERTAMBRYX";
    default: return "CAsyncDatabaseRequestManager::UNKNOWN";
    }
}

// The words each code needs, the code included.
int WordsOf(ServiceArgument code)
{
    switch (code) {
    case MESSAGE_ASYNCGETASSETLIST: return 5;
    case MESSAGE_ASYNCGETORPHANASSETCHECKRECMAP: return 4;
    case MESSAGE_ASYNCRESTOREGENERATERESTORERECS: return 6;
    case MESSAGE_ASYNCOPTIMIZEDB: return 5;
    case MESSAGE_ASYNCEXPORTCATALOG: return 12;
    case MESSAGE_ASYNCIMPORTCATALOG: return 10;
    case MESSAGE_ASYNCBACKUPCATALOG: return 7;
    case MESSAGE_ASYNCRESTORECATALOG: return 6;
    case MESSAGE_ASYNCCONVERTDATABASE: return 8;
    case MESSAGE_ASYNCIMPORTCATALOGFROMCONNECTION: return 6;
    case MESSAGE_ASYNCBACKUPGENERATEBACKUPRECS: return 7;
    case MESSAGE_ASYNCCONVERTAMBRYX: return 6;
    default: return 0;
    }
}

template <class Callback> Callback CallbackAt(ServiceArgument word)
{
    return reinterpret_cast<Callback>(word);
}

// Copies what the request points to and answers the job that runs the operation with the copies;
// empty for a code that is not handled.
std::function<void()> MakeJob(CLocalDatabase* db, const ServiceArgument* w)
{
    CDBProtocolInterface* protocols = db->GetProtocols();
    // The words lie in the sender's call: everything is read here, before the answer.
    const ServiceArgument callback = w[2];
    void* user = PointerAt<void>(w[3]);
    switch (w[0]) {
    case MESSAGE_ASYNCGETASSETLIST: {
        const auto* criteria = PointerAt<const AssetListCriteria>(w[4]);
        auto copy = criteria ? AssetListArguments::Copy(*criteria) : std::make_shared<AssetListArguments>();
        return [=] { protocols->GetAssetListAsync(db, CallbackAt<AssetListCallback>(callback), user, copy); };
    }
    case MESSAGE_ASYNCGETORPHANASSETCHECKRECMAP:
        return [=] { protocols->AsyncGetOrphanAssetCheckRecMap(db, CallbackAt<AsyncOrphanCallback>(callback), user); };
    case MESSAGE_ASYNCRESTOREGENERATERESTORERECS: {
        auto a = std::make_shared<RestoreRecordArguments>();
        a->path = TextAt(w[4]);
        a->number = NumberAt(w[5]);
        return [=] { protocols->AsyncRestoreGenerateRestoreRecs(db, CallbackAt<AsyncCountCallback>(callback), user, a); };
    }
    case MESSAGE_ASYNCOPTIMIZEDB: {
        auto a = std::make_shared<OptimizeArguments>();
        a->options = NumberAt(w[4]);
        return [=] { protocols->AsyncOptimizeDB(db, CallbackAt<AsyncTextCallback>(callback), user, a); };
    }
    case MESSAGE_ASYNCEXPORTCATALOG: {
        auto a = std::make_shared<ExportArguments>();
        a->file = TextAt(w[4]);
        a->number = NumberAt(w[5]);
        a->format = NumberAt(w[6]);
        a->text = TextAt(w[7]);
        const auto* ids = PointerAt<const std::int64_t>(w[8]);
        if (ids && NumberAt(w[9]) > 0)
            a->ids.assign(ids, ids + NumberAt(w[9]));
        a->text2 = TextAt(w[10]);
        a->text3 = TextAt(w[11]);
        return [=] { protocols->AsyncExportCatalog(db, CallbackAt<AsyncTextCallback>(callback), user, a); };
    }
    case MESSAGE_ASYNCIMPORTCATALOG: {
        auto a = std::make_shared<ImportArguments>();
        a->file = TextAt(w[4]);
        a->text = TextAt(w[5]);
        a->format = NumberAt(w[6]);
        a->number = NumberAt(w[7]);
        a->text2 = TextAt(w[8]);
        a->text3 = TextAt(w[9]);
        return [=] { protocols->AsyncImportCatalog(db, CallbackAt<AsyncTextCallback>(callback), user, a); };
    }
    case MESSAGE_ASYNCBACKUPCATALOG: {
        auto a = std::make_shared<BackupArguments>();
        a->backupValue = static_cast<std::int64_t>(w[4]);
        a->destination = TextAt(w[5]);
        a->number = NumberAt(w[6]);
        return [=] { protocols->AsyncBackupCatalog(db, CallbackAt<AsyncTextCallback>(callback), user, a); };
    }
    case MESSAGE_ASYNCRESTORECATALOG: {
        auto a = std::make_shared<RestoreArguments>();
        a->path = TextAt(w[4]);
        a->number = NumberAt(w[5]);
        return [=] { protocols->AsyncRestoreCatalog(db, CallbackAt<AsyncTextCallback>(callback), user, a); };
    }
    case MESSAGE_ASYNCCONVERTDATABASE: {
        auto a = std::make_shared<ConversionArguments>();
        a->version = NumberAt(w[4]);
        a->sourcePath = TextAt(w[5]);
        a->info = RecordAt(w[6]);
        a->secondPath = TextAt(w[7]);
        return [=] { protocols->AsyncConvertDatabase(db, CallbackAt<AsyncConversionCallback>(callback), user, a); };
    }
    case MESSAGE_ASYNCIMPORTCATALOGFROMCONNECTION: {
        auto a = std::make_shared<ImportFromConnectionArguments>();
        a->number = NumberAt(w[4]);
        a->path = TextAt(w[5]);
        return [=] { protocols->AsyncImportCatalogFromConnection(db, CallbackAt<AsyncTextCallback>(callback), user, a); };
    }
    case MESSAGE_ASYNCBACKUPGENERATEBACKUPRECS: {
        auto a = std::make_shared<BackupRecordArguments>();
        a->path = TextAt(w[4]);
        a->number = NumberAt(w[5]);
        a->value = static_cast<std::int64_t>(w[6]);
        return [=] { protocols->AsyncBackupGenerateBackupRecs(db, CallbackAt<AsyncCountCallback>(callback), user, a); };
    }
    case MESSAGE_ASYNCCONVERTAMBRYX: {
        auto a = std::make_shared<AmbryxArguments>();
        a->path = TextAt(w[4]);
        a->info = RecordAt(w[5]);
        return [=] { protocols->AsyncConvertAmbryx(db, CallbackAt<AsyncMapCallback>(callback), user, a); };
    }
    default:
        return {};
    }
}

} // namespace

CAsyncDatabaseRequestManager::CAsyncDatabaseRequestManager() : Service(kSettings) {}

CAsyncDatabaseRequestManager::~CAsyncDatabaseRequestManager()
{
    if (IsStarted())
        Stop();
}

LONG CAsyncDatabaseRequestManager::Send(std::initializer_list<ServiceArgument> words)
{
    if (!IsStarted())
        return kServiceRequestRefused;
    std::vector<ServiceArgument> arguments(words);
    return SendRequest(this, static_cast<LONG>(arguments.size()), arguments.data());
}

LONG CAsyncDatabaseRequestManager::HandleRequest(DWORD requesterId, LONG argumentCount,
                                                 const ServiceArgument* arguments)
{
    ThreadLib::SetThreadName(GetCurrentThreadId(), NameOf(argumentCount >= 1 ? arguments[0] : 0));
    CLocalDatabase* db = argumentCount >= 2 ? PointerAt<CLocalDatabase>(arguments[1]) : nullptr;
    std::function<void()> job;
    if (db && db->GetProtocols() && argumentCount >= WordsOf(arguments[0]) && WordsOf(arguments[0]) > 0)
        job = MakeJob(db, arguments);
    if (!job) {
        // Nothing runs and the handle stays the sender's.
        AnswerRequest(requesterId, kServiceRequestRefused);
        return 1;
    }
    AnswerRequest(requesterId, DB_SERVICE_SUCCESS);
    job();
    job = nullptr;
    delete db;
    return 1;
}

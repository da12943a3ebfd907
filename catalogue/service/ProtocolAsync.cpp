// The asynchronous asset-list query and the long catalogue jobs. Each runs on a worker of the
// asynchronous request manager, which already answered the caller: the database work runs on a
// DB thread of the query manager, and every progress message, and the end, reach the caller
// only through its callback. A job runs on an exclusive connection (opened for it when the
// handle brings no ticket, and closed again once its DB thread ends); the orphan check runs on
// whatever connection the handle's ticket names; the asset list on the handle's connection.

#include "catalogue/service/ProtocolRequests.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kAsyncProtocolNotValid = 613;
constexpr int kNoCatalogRecord = 621;

template <class T> std::vector<T> CopyArray(const T* items, std::int32_t count)
{
    if (!items || count <= 0)
        return {};
    return std::vector<T>(items, items + count);
}

template <class T> const T* DataOrNull(const std::vector<T>& items)
{
    return items.empty() ? nullptr : items.data();
}

template <class T> std::int32_t CountOf(const std::vector<T>& items)
{
    return static_cast<std::int32_t>(items.size());
}

// The text a message of the text kinds brings (null when it brings none), freed with the
// holder.
std::unique_ptr<std::string> TextOf(void* payload)
{
    return std::unique_ptr<std::string>(static_cast<std::string*>(payload));
}

// Copies a records payload into a result array (615 when it cannot be allocated); records
// beyond the count are traced and skipped.
template <class T>
int CopyRecords(RecordsPayload<T>* payload, ResultArray<T>& out, const char* overflowTrace)
{
    if (!payload)
        return DB_SERVICE_SUCCESS;
    const std::int32_t count = payload->records.GetCount();
    if (count <= 0)
        return DB_SERVICE_SUCCESS;
    if (!out.Allocate(count))
        return 615;
    std::int32_t i = 0;
    for (T* record = payload->records.GetFirst(); record; record = payload->records.GetNext(), ++i) {
        if (i >= count)
            protocoldetail::Trace(overflowTrace);
        else
            out[i] = *record;
    }
    return DB_SERVICE_SUCCESS;
}

} // namespace

std::shared_ptr<AssetListArguments> AssetListArguments::Copy(const AssetListCriteria& criteria)
{
    auto copy = std::make_shared<AssetListArguments>();
    copy->searchText = criteria.searchText ? criteria.searchText : "";
    copy->scopeFolderIds = CopyArray(criteria.scopeFolderIds, criteria.scopeFolderCount);
    copy->categoryIds = CopyArray(criteria.categoryIds, criteria.categoryCount);
    copy->dateRanges = CopyArray(criteria.dateRanges, criteria.dateRangeCount);
    copy->criteriaWords[0] = criteria.criteriaWords[0];
    copy->criteriaWords[1] = criteria.criteriaWords[1];
    copy->phrases = CopyArray(criteria.phrases, criteria.phraseCount);
    copy->strings = CopyArray(criteria.strings, criteria.stringCount);
    copy->ids = CopyArray(criteria.ids, criteria.idCount);
    copy->furtherWords[0] = criteria.furtherWords[0];
    copy->furtherWords[1] = criteria.furtherWords[1];
    copy->queryFlags = criteria.queryFlags;
    copy->furtherIds = CopyArray(criteria.furtherIds, criteria.furtherIdCount);
    copy->hasFieldMask = criteria.fieldMask != nullptr;
    copy->fieldMask = criteria.fieldMask ? *criteria.fieldMask : 0;
    return copy;
}

AssetListCriteria AssetListArguments::View() const
{
    AssetListCriteria view;
    view.searchText = searchText.c_str();
    view.scopeFolderIds = DataOrNull(scopeFolderIds);
    view.scopeFolderCount = CountOf(scopeFolderIds);
    view.categoryIds = DataOrNull(categoryIds);
    view.categoryCount = CountOf(categoryIds);
    view.dateRanges = DataOrNull(dateRanges);
    view.dateRangeCount = CountOf(dateRanges);
    view.criteriaWords[0] = criteriaWords[0];
    view.criteriaWords[1] = criteriaWords[1];
    view.phrases = DataOrNull(phrases);
    view.phraseCount = CountOf(phrases);
    view.strings = DataOrNull(strings);
    view.stringCount = CountOf(strings);
    view.ids = DataOrNull(ids);
    view.idCount = CountOf(ids);
    view.furtherWords[0] = furtherWords[0];
    view.furtherWords[1] = furtherWords[1];
    view.queryFlags = queryFlags;
    view.furtherIds = DataOrNull(furtherIds);
    view.furtherIdCount = CountOf(furtherIds);
    view.fieldMask = hasFieldMask ? &fieldMask : nullptr;
    return view;
}

int CLocalProtocols::StartJob(CLocalDatabase* db, unsigned messageType, bool needsExclusive, QueryWork& work,
                              AsyncQuery** query)
{
    *query = nullptr;
    if (!queries_)
        return kAsyncProtocolNotValid;
    const std::string path = db->GetDatabasePath();
    int ticket = db->GetTicket();
    // The asset list runs on the handle's own connection; a job on an exclusive one.
    const bool isJob = messageType != 0;
    bool opened = false;
    if (isJob && ticket == 0) {
        const int status = manager_.OpenExclusiveConnection(path, &ticket, 2);
        if (status != DB_SERVICE_SUCCESS)
            return status;
        opened = true;
        db->SetConnectionMode(ticket);
    }
    ServiceConnection* connection = nullptr;
    int status = manager_.ObtainConnection(path, &connection, ticket);
    if (connection && protocoldetail::Succeeded(status)) {
        if (needsExclusive && connection->GetConnectType() != 2)
            status = DB_STATUS_NEEDS_EXCLUSIVE;
        else
            status = queries_->StartQuery(query, connection, ticket, messageType, work, opened ? 1 : 0);
    } else if (!connection && protocoldetail::Succeeded(status)) {
        status = kAsyncProtocolNotValid;
    }
    if (status == DB_SERVICE_SUCCESS)
        return status; // the connection is the DB thread's now
    if (connection)
        manager_.ReleaseConnection(connection);
    if (opened)
        manager_.CloseExclusiveConnection(path, ticket);
    return status;
}

template <class Deliver>
void CLocalProtocols::RunJob(CLocalDatabase* db, unsigned messageType, bool needsExclusive, QueryWork work,
                             Deliver deliver)
{
    AsyncQuery* query = nullptr;
    int status = StartJob(db, messageType, needsExclusive, work, &query);
    work = nullptr; // a job that did not start frees its arguments here
    for (;;) {
        void* payload = nullptr;
        int progress = 0;
        bool done = true;
        if (status == DB_SERVICE_SUCCESS) {
            int fetched = 0;
            if (!queries_->FetchNext(query, &fetched, &progress, &payload)) {
                status = kAsyncProtocolNotValid;
            } else {
                status = fetched == 0 ? DB_SERVICE_SUCCESS : fetched;
                done = fetched != 0;
            }
        }
        AsyncStatusRecord record{status, 0, 0, progress};
        if (deliver(record, payload, done ? 1 : 0) == 1) {
            if (query)
                queries_->CancelQuery(query);
            return;
        }
        if (done)
            return;
    }
}

int CLocalProtocols::GetAssetListAsync(CLocalDatabase* db, AssetListCallback callback, void* context,
                                       std::shared_ptr<AssetListArguments> criteria)
{
    NoticeFlushGuard guard(sink_, &queue_);
    if (!criteria)
        criteria = std::make_shared<AssetListArguments>();
    QueryWork work = [criteria](ServiceConnection* connection, ProgressQueue* queue) {
        QueryCalls* calls = connection->GetQueryInterface();
        if (!calls)
            return 0;
        AssetListBatchSink sink(*queue);
        const AssetListCriteria view = criteria->View();
        return calls->GetAssetList(&view, nullptr, &sink);
    };
    criteria.reset(); // the work's alone: freed on the DB thread after the query
    RunJob(db, 0, false, std::move(work), [&](AsyncStatusRecord& record, void* payload, int done) {
        std::unique_ptr<ProgressPayload> batch(static_cast<ProgressPayload*>(payload));
        return callback ? callback(context, &record, batch.release(), done) : 0;
    });
    return 0;
}

template <class Arguments, class Call>
void CLocalProtocols::RunTextJob(CLocalDatabase* db, AsyncTextCallback callback, void* userData, unsigned messageType,
                                 std::shared_ptr<Arguments> arguments, Call call, const std::int32_t* outNumber)
{
    NoticeFlushGuard guard(sink_, &queue_);
    QueryWork work = [arguments, call](ServiceConnection* connection, ProgressQueue* queue) {
        MaintenanceCalls* calls = connection->GetMaintenanceInterface();
        return calls ? call(calls, *arguments, queue) : 0;
    };
    RunJob(db, messageType, true, std::move(work), [&](AsyncStatusRecord& record, void* payload, int done) {
        const std::unique_ptr<std::string> text = TextOf(payload);
        // The job's out number reaches the caller with the final call: the work wrote it before
        // it posted its final message.
        if (done && record.status == DB_SERVICE_SUCCESS && outNumber)
            record.result = *outNumber;
        return callback ? callback(userData, &record, text ? text->c_str() : nullptr, done) : 0;
    });
}

template <class Record>
void CLocalProtocols::RunCountJob(CLocalDatabase* db, AsyncCountCallback callback, void* userData,
                                  unsigned messageType, QueryWork work)
{
    NoticeFlushGuard guard(sink_, &queue_);
    RunJob(db, messageType, true, std::move(work), [&](AsyncStatusRecord& record, void* payload, int done) {
        std::unique_ptr<ProgressPayload> owned(static_cast<ProgressPayload*>(payload));
        auto* records = dynamic_cast<RecordsPayload<Record>*>(owned.get());
        const int count = done && record.status == DB_SERVICE_SUCCESS && records ? records->records.GetCount() : 0;
        return callback ? callback(userData, &record, nullptr, count, done) : 0;
    });
}

int CLocalProtocols::AsyncGetOrphanAssetCheckRecMap(CLocalDatabase* db, AsyncOrphanCallback callback, void* userData)
{
    NoticeFlushGuard guard(sink_, &queue_);
    QueryWork work = [](ServiceConnection* connection, ProgressQueue* queue) {
        MaintenanceCalls* calls = connection->GetMaintenanceInterface();
        return calls ? calls->GetOrphanAssetCheckRecMap(queue) : 0;
    };
    // The check posts its records in batches as it walks; the caller gets them all with the final
    // call, so the batches before the last are gathered here rather than dropped.
    std::vector<CDBOrphanAssetCheckRec> gathered;
    RunJob(db, 1, false, std::move(work), [&](AsyncStatusRecord& record, void* payload, int done) {
        std::unique_ptr<ProgressPayload> owned(static_cast<ProgressPayload*>(payload));
        if (auto* batch = dynamic_cast<RecordsPayload<CDBOrphanAssetCheckRec>*>(owned.get()))
            for (CDBOrphanAssetCheckRec* one = batch->records.GetFirst(); one; one = batch->records.GetNext())
                gathered.push_back(*one);
        ResultArray<CDBOrphanAssetCheckRec> records;
        if (done && record.status == DB_SERVICE_SUCCESS && !gathered.empty()) {
            if (records.Allocate(static_cast<std::int32_t>(gathered.size())))
                std::copy(gathered.begin(), gathered.end(), &records[0]);
            else
                record.status = 615;
        }
        return callback ? callback(userData, &record, &records, records.Count(), done) : 0;
    });
    return 0;
}

int CLocalProtocols::AsyncRestoreGenerateRestoreRecs(CLocalDatabase* db, AsyncCountCallback callback, void* userData,
                                                     std::shared_ptr<RestoreRecordArguments> arguments)
{
    QueryWork work = [arguments](ServiceConnection* connection, ProgressQueue* queue) {
        MaintenanceCalls* calls = connection->GetMaintenanceInterface();
        return calls ? calls->RestoreGenerateRestoreRecs(arguments->path.c_str(), arguments->number, queue) : 0;
    };
    RunCountJob<CDBBackupAssetRec>(db, callback, userData, 2, std::move(work));
    return 0;
}

int CLocalProtocols::AsyncOptimizeDB(CLocalDatabase* db, AsyncTextCallback callback, void* userData,
                                     std::shared_ptr<OptimizeArguments> arguments)
{
    RunTextJob(db, callback, userData, 3, arguments, [](MaintenanceCalls* calls, OptimizeArguments& a, ProgressQueue* q) {
        return calls->OptimizeDB(a.options, q);
    });
    return 0;
}

int CLocalProtocols::AsyncExportCatalog(CLocalDatabase* db, AsyncTextCallback callback, void* userData,
                                        std::shared_ptr<ExportArguments> arguments)
{
    RunTextJob(db, callback, userData, 4, arguments, [](MaintenanceCalls* calls, ExportArguments& a, ProgressQueue* q) {
        return calls->ExportCatalog(a.file.c_str(), a.number, a.format, a.text.c_str(), DataOrNull(a.ids),
                                    CountOf(a.ids), a.text2.c_str(), a.text3.c_str(), q);
    });
    return 0;
}

int CLocalProtocols::AsyncImportCatalog(CLocalDatabase* db, AsyncTextCallback callback, void* userData,
                                        std::shared_ptr<ImportArguments> arguments)
{
    RunTextJob(db, callback, userData, 5, arguments, [](MaintenanceCalls* calls, ImportArguments& a, ProgressQueue* q) {
        return calls->ImportCatalog(a.file.c_str(), a.text.c_str(), a.format, a.number, a.text2.c_str(),
                                    a.text3.c_str(), q);
    });
    return 0;
}

int CLocalProtocols::AsyncBackupCatalog(CLocalDatabase* db, AsyncTextCallback callback, void* userData,
                                        std::shared_ptr<BackupArguments> arguments)
{
    RunTextJob(
        db, callback, userData, 6, arguments,
        [](MaintenanceCalls* calls, BackupArguments& a, ProgressQueue* q) {
            return calls->CopyCatalogFiles(a.backupValue, a.destination.c_str(), &a.number, q);
        },
        arguments ? &arguments->number : nullptr);
    return 0;
}

int CLocalProtocols::AsyncRestoreCatalog(CLocalDatabase* db, AsyncTextCallback callback, void* userData,
                                         std::shared_ptr<RestoreArguments> arguments)
{
    RunTextJob(db, callback, userData, 7, arguments, [](MaintenanceCalls* calls, RestoreArguments& a, ProgressQueue* q) {
        return calls->RestoreCatalog(a.path.c_str(), a.number, q);
    });
    return 0;
}

int CLocalProtocols::AsyncConvertDatabase(CLocalDatabase* db, AsyncConversionCallback callback, void* userData,
                                          std::shared_ptr<ConversionArguments> arguments)
{
    // The conversion's guard delivers nothing: the catalogue it writes is not yet the program's.
    NoticeFlushGuard guard(nullptr, &queue_);
    if (!arguments || !arguments->info) {
        AsyncStatusRecord record{kNoCatalogRecord, 0, 0, 100};
        if (callback)
            callback(userData, &record, nullptr, 0, nullptr, 1);
        return 0;
    }
    QueryWork work = [arguments](ServiceConnection* connection, ProgressQueue* queue) {
        MaintenanceCalls* calls = connection->GetMaintenanceInterface();
        const char* second = arguments->secondPath.empty() ? nullptr : arguments->secondPath.c_str();
        return calls ? calls->ConvertDatabase(arguments->version, arguments->sourcePath.c_str(), 0,
                                              arguments->info.get(), queue, nullptr, 0, second)
                     : 0;
    };
    RunJob(db, 8, true, std::move(work), [&](AsyncStatusRecord& record, void* payload, int done) {
        std::unique_ptr<ProgressTextList> message(static_cast<ProgressTextList*>(payload));
        ResultArray<std::string> texts;
        if (done && record.status == DB_SERVICE_SUCCESS && message && message->list && !message->list->empty()) {
            if (texts.Allocate(static_cast<std::int32_t>(message->list->size()))) {
                for (std::int32_t i = 0; i < texts.Count(); ++i)
                    texts[i] = std::move((*message->list)[static_cast<std::size_t>(i)]);
            } else {
                record.status = 615;
            }
        }
        const char* text = message ? message->text.c_str() : nullptr;
        return callback ? callback(userData, &record, &texts, texts.Count(), text, done) : 0;
    });
    return 0;
}

int CLocalProtocols::AsyncImportCatalogFromConnection(CLocalDatabase* db, AsyncTextCallback callback, void* userData,
                                                      std::shared_ptr<ImportFromConnectionArguments> arguments)
{
    RunTextJob(
        db, callback, userData, 9, arguments,
        [](MaintenanceCalls* calls, ImportFromConnectionArguments& a, ProgressQueue* q) {
            return calls->ImportCatalogFromConnection(a.number, a.path.c_str(), &a.outNumber, q);
        },
        arguments ? &arguments->outNumber : nullptr);
    return 0;
}

int CLocalProtocols::AsyncBackupGenerateBackupRecs(CLocalDatabase* db, AsyncCountCallback callback, void* userData,
                                                   std::shared_ptr<BackupRecordArguments> arguments)
{
    QueryWork work = [arguments](ServiceConnection* connection, ProgressQueue* queue) {
        MaintenanceCalls* calls = connection->GetMaintenanceInterface();
        if (!calls)
            return 0;
        CollectionClass<CDBBackupAssetRec> records(true);
        return calls->BackupGenerateBackupRecs(&records, queue);
    };
    RunCountJob<CDBBackupAssetRec>(db, callback, userData, 10, std::move(work));
    return 0;
}

int CLocalProtocols::AsyncConvertAmbryx(CLocalDatabase* db, AsyncMapCallback callback, void* userData,
                                        std::shared_ptr<AmbryxArguments> arguments)
{
    NoticeFlushGuard guard(sink_, &queue_);
    if (!arguments || !arguments->info) {
        AsyncStatusRecord record{kNoCatalogRecord, 0, 0, 100};
        if (callback)
            callback(userData, &record, nullptr, 1);
        return 0;
    }
    QueryWork work = [arguments](ServiceConnection* connection, ProgressQueue* queue) {
        MaintenanceCalls* calls = connection->GetMaintenanceInterface();
        return calls ? calls->ConvertAmbryx(arguments->path.c_str(), arguments->info.get(), queue) : 0;
    };
    // The result map travels as a kind-11 payload, the queue's kind for a map of texts by id.
    RunJob(db, 11, true, std::move(work), [&](AsyncStatusRecord& record, void* payload, int done) {
        std::unique_ptr<ProgressIdMap> map(static_cast<ProgressIdMap*>(payload));
        return callback ? callback(userData, &record, map.release(), done) : 0;
    });
    return 0;
}

#pragma once
// What the asynchronous catalogue work hands to its callers: the status record and the callback
// forms of the long jobs and of the asset-list query, and the argument records that a job's
// request carries from the facade to the worker that runs it.
//
// A callback runs on a worker thread of the asynchronous request manager, never on a window's
// thread (a caller that updates windows posts). It answers 1 to cancel the job or query; any
// other answer lets it go on. A result array passed to a callback may be moved from (the
// callback takes it over); what is left in it is freed after the call. A result object or map
// passed by pointer belongs to the callback.
//
// Threads: a request record is read by the worker while its sender waits; a job's argument
// record is shared between the job (on the worker) and its work (on the DB thread), which writes
// the job's outputs before it posts its final message.

#include "catalogue/service/ResultArray.h"
#include "catalogue/service/ServiceConnection.h"
#include "catalogue/tables/ProgressQueue.h"
#include "catalogue/tables/TableRecords.h"
#include "core/DBRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Handed to every callback: the step's status (513 while the job runs well and when it ends
// well, else the failure code), the job's out number on the final call of a backup or an import
// from a connection (0 otherwise), a spare word, and the progress value of the last message.
struct AsyncStatusRecord {
    int status = 0;
    int result = 0;
    int spare = 0;
    int progress = 0;
};

// The asset-list query: each batch's result object (null when the message brought none).
using AssetListCallback = int (*)(void* context, const AsyncStatusRecord* status, ProgressPayload* batch,
                                  int finished);
// Optimize, export, import, backup, restore, import from a connection: the message's text.
using AsyncTextCallback = int (*)(void* userData, const AsyncStatusRecord* status, const char* text, int done);
// The orphan check: on its final call, the records found.
using AsyncOrphanCallback = int (*)(void* userData, const AsyncStatusRecord* status,
                                    ResultArray<CDBOrphanAssetCheckRec>* records, int count, int done);
// Restore-record and backup-record generation: no array, the number of records made.
using AsyncCountCallback = int (*)(void* userData, const AsyncStatusRecord* status, void* none, int count, int done);
// The database conversion: on its final call the converted items' texts, and the message's text.
using AsyncConversionCallback = int (*)(void* userData, const AsyncStatusRecord* status,
                                        ResultArray<std::string>* texts, int count, const char* text, int done);
// The offline-disc conversion: on its final call the result map.
using AsyncMapCallback = int (*)(void* userData, const AsyncStatusRecord* status, ProgressIdMap* map, int done);

// The criteria of an asset-list query, owned (the request's copy of the caller's criteria).
struct AssetListArguments {
    std::string searchText;
    std::vector<std::int64_t> scopeFolderIds;
    std::vector<std::int64_t> categoryIds;
    std::vector<CDBDateRangeRec> dateRanges;
    std::int32_t criteriaWords[2] = {};
    std::vector<CDBQueryPhraseRec> phrases;
    std::vector<std::string> strings;
    std::vector<std::int64_t> ids;
    std::int32_t furtherWords[2] = {};
    std::uint16_t queryFlags = 0;
    std::vector<std::int64_t> furtherIds;
    std::uint32_t fieldMask = 0;
    bool hasFieldMask = false;

    // Copies what the criteria point to; an array with a null pointer or a count of 0 stays empty.
    static std::shared_ptr<AssetListArguments> Copy(const AssetListCriteria& criteria);
    // The criteria over this copy: empty arrays as null with count 0.
    AssetListCriteria View() const;
};

// The argument records of the jobs (owned copies of what the request pointed to).
struct OrphanCheckArguments {};
struct RestoreRecordArguments {
    std::string path;
    std::int32_t number = 0;
};
struct OptimizeArguments {
    std::int32_t options = 0;
};
struct ExportArguments {
    std::string file;
    std::int32_t number = 0;
    std::int32_t format = 0;
    std::string text;
    std::vector<std::int64_t> ids;
    std::string text2;
    std::string text3;
};
struct ImportArguments {
    std::string file;
    std::string text;
    std::int32_t format = 0;
    std::int32_t number = 0;
    std::string text2;
    std::string text3;
};
struct BackupArguments {
    std::int64_t backupValue = 0;
    std::string destination;
    std::int32_t number = 0; // in and out: the maintenance operation writes it
};
struct RestoreArguments {
    std::string path;
    std::int32_t number = 0;
};
struct ConversionArguments {
    std::int32_t version = 0;
    std::string sourcePath;
    std::string secondPath; // a 5.x source's ExtendedDB folder; empty for the other kinds
    std::unique_ptr<CDBCatalogInfoRec> info; // null: the conversion answers 621
};
struct ImportFromConnectionArguments {
    std::int32_t number = 0;
    std::string path;
    std::int32_t outNumber = 0; // written by the maintenance operation
};
struct BackupRecordArguments {
    std::string path;
    std::int32_t number = 0;
    std::int64_t value = 0;
};
struct AmbryxArguments {
    std::string path;
    std::unique_ptr<CDBCatalogInfoRec> info;
};

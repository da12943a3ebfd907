#include "catalogue/operations/DBConnection.h"

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/CategoryInterface.h"
#include "catalogue/operations/DBErrorLog.h"
#include "catalogue/operations/FieldSetInterface.h"
#include "catalogue/operations/FileTypeInterface.h"
#include "catalogue/operations/FolderInterface.h"
#include "catalogue/operations/LookupListInterface.h"
#include "catalogue/operations/PhotoShareInterface.h"
#include "catalogue/operations/MaintenanceInterface.h"
#include "catalogue/operations/QueryInterface.h"
#include "catalogue/operations/SyncDeviceInterface.h"
#include "catalogue/operations/ThumbnailInterface.h"
#include "catalogue/tables/ConfigTable.h"
#include "catalogue/tables/ThumbDefnTable.h"
#include "catalogue/tables/ThumbTable.h"
#include "platform/base/Time.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace {

// Connect, CreateCatalog and Disconnect of every core run one at a time; Connect and
// CreateCatalog call Disconnect while they hold it.
std::recursive_mutex& CoreLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Cores connected now (changed under the core lock): the first one takes up "RebuildIndexes".
std::atomic<int> connectedCores{0};

const char* const kTableExtensions[] = {"dbf", "cdx", "fpt"};

// The tables DeleteCatalog removes before the thumbnail tables, and after them.
const char* const kTablesBeforeThumbs[] = {"Asset",      "Category", "CategoryRoot", "Folder",
                                           "FolderRoot", "FileType", "AssetType",    "JoinAssetTypeFileType"};
const char* const kTablesAfterThumbs[] = {
    "ThumbDefn",      "JoinCategoryAsset", "LookupValueItem", "FieldSetField",        "LookupList",
    "LookupListItem", "JoinFieldDefn",     "FieldSetDefn",    "JoinFieldSetFileType", "Config",
    "AssetExif",      "AssetMedia",        "BackupUnit",      "BackupRoot",           "ExifGPS",
    "ExifImage",      "FieldSetTable",     "JoinBackupAsset", "JoinSyncDeviceAsset",  "MakerCanon",
    "MakerCasio",     "MakerFuji",         "MakerNikon",      "MakerOlympus",         "ShareDefinition",
    "SyncDevice"};

std::string ErrnoText(int error)
{
    char buffer[260] = {};
    // The GNU form answers the text, which may or may not be the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return text ? text : "";
}

} // namespace

// The engine instance, remembering whether code4init succeeded so that only then is it undone.
struct CDBConnectionCore::Engine : CODE4 {
    bool initialised = false;
};

CDBConnectionCore::CDBConnectionCore(CDBConnection* owner) : owner_(owner) {}

CDBConnectionCore::~CDBConnectionCore()
{
    Disconnect(1);
}

CODE4* CDBConnectionCore::GetCodeBase()
{
    return engine_.get();
}

int CDBConnectionCore::SetDBPath(const char* path, int create)
{
    if (!path)
        return DB_STATUS_SUCCESS;
    path_ = path;
    if (path_.empty() || path_.back() != '/')
        path_ += '/';
    std::error_code ec;
    const auto status = std::filesystem::status(path_.substr(0, path_.size() - 1), ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        if (!create)
            return DB_STATUS_NO_CATALOGUE;
        std::filesystem::create_directories(path_, ec);
        return ec ? RecordWindowsError(ec.value()) : DB_STATUS_SUCCESS;
    }
    if (ec)
        return RecordWindowsError(ec.value());
    return status.type() == std::filesystem::file_type::directory ? DB_STATUS_SUCCESS : DB_STATUS_PATH_IS_FILE;
}

int CDBConnectionCore::SetCode4Parms(int mode)
{
    mode_ = mode;
    CODE4& c4 = *engine_;
    c4.codePage = 3;
    c4.compatibility = 30;
    c4.errDefaultUnique = r4unique;
    c4.errOpen = 0;
    c4.autoOpen = 1;
    c4.errorHook = CodeBaseErrorHook;
    code4dateFormatSet(&c4, "YYYY/MM/DD");
    const DWORD cacheSize = ReadDBServerDword(kCacheSizeValue, 0);
    switch (mode) {
    case DB_MODE_SHARED:
    case DB_MODE_READ_ONLY:
        c4.accessMode = OPEN4DENY_NONE;
        c4.lockAttempts = 3;
        c4.lockEnforce = 1;
        c4.readOnly = mode == DB_MODE_READ_ONLY ? 1 : 0;
        c4.optimize = mode == DB_MODE_READ_ONLY ? 1 : 0;
        c4.optimizeWrite = 0;
        c4.memStartMax = cacheSize ? static_cast<long>(cacheSize) : mode == DB_MODE_READ_ONLY ? 4194304 : 983040;
        break;
    case DB_MODE_EXCLUSIVE:
    case DB_MODE_EXCLUSIVE_NO_TABLES:
        c4.accessMode = OPEN4DENY_RW;
        c4.lockAttempts = 1;
        c4.lockEnforce = 0;
        c4.optimize = -1;
        c4.optimizeWrite = -1;
        c4.memStartMax = cacheSize ? static_cast<long>(cacheSize) : 15728640;
        break;
    default:
        break;
    }
    return DB_STATUS_SUCCESS;
}

int CDBConnectionCore::MakeEngine(int mode)
{
    engine_ = std::make_unique<Engine>();
    engine_->initialised = code4init(engine_.get()) == r4success;
    return SetCode4Parms(mode);
}

int CDBConnectionCore::CheckVersion(int rebuild)
{
    CDBConfigTable& config = catalog_->Config();
    if (config.Open(rebuild) != DB_STATUS_SUCCESS) {
        // A Config that does not open is answered by the existence check and the open of every
        // table that follows.
        error4set(engine_.get(), 0);
        return DB_STATUS_SUCCESS;
    }
    switch (config.CheckVersion()) {
    case DB_VERSION_UNREADABLE:
        engineError_ = error4code(engine_.get());
        engineText_ = error4text(engine_.get(), engineError_);
        return DB_STATUS_ENGINE_ERROR;
    case DB_VERSION_OLDER:
        return DB_STATUS_VERSION_OLDER;
    case DB_VERSION_NEWER:
        return DB_STATUS_VERSION_NEWER;
    default:
        return DB_STATUS_SUCCESS;
    }
}

int CDBConnectionCore::OpenCatalogue(int mode, int rebuild)
{
    int exists = 0;
    int status = MakeEngine(mode);
    if (status == DB_STATUS_SUCCESS) {
        catalog_ = std::make_unique<CDBCatalog>(this);
        status = catalog_->CheckCatalogExists(exists);
    }
    if (mode == DB_MODE_EXCLUSIVE_NO_TABLES || status != DB_STATUS_SUCCESS)
        return status;
    status = CheckVersion(rebuild);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (!exists)
        return DB_STATUS_NO_CATALOGUE;
    status = catalog_->OpenAllTables(rebuild);
    if (status == DB_STATUS_FILE_BUSY)
        return DB_STATUS_CATALOGUE_BUSY;
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (rebuild)
        WriteDBServerDword(kRebuildIndexesValue, 0);
    return SetOptimization();
}

int CDBConnectionCore::Connect(const char* path, int mode, int createInterfaces)
{
    std::lock_guard<std::recursive_mutex> hold(CoreLock());
    if (IsConnected())
        Disconnect(1);
    const int rebuild =
        connectedCores.load() == 0 && mode != DB_MODE_READ_ONLY && ReadDBServerDword(kRebuildIndexesValue, 0) != 0;
    ++connectedCores;
    int status = SetDBPath(path, 0);
    if (status == DB_STATUS_SUCCESS)
        status = OpenCatalogue(mode, rebuild);
    if (status == DB_STATUS_SUCCESS && createInterfaces == 1)
        status = CreateInterfaces();
    if (status != DB_STATUS_SUCCESS) {
        // A failure before an engine was made leaves nothing for Disconnect to count down.
        if (!IsConnected() && connectedCores.load() > 0)
            --connectedCores;
        Disconnect(1);
    }
    return status;
}

int CDBConnectionCore::CreateCatalog(const char* path, int stayConnected, int overwrite)
{
    std::lock_guard<std::recursive_mutex> hold(CoreLock());
    if (IsConnected())
        Disconnect(1);
    int status = SetDBPath(path, 1);
    if (status == DB_STATUS_SUCCESS) {
        ++connectedCores;
        status = MakeEngine(DB_MODE_EXCLUSIVE);
        catalog_ = std::make_unique<CDBCatalog>(this);
        int exists = 0;
        if (status == DB_STATUS_SUCCESS)
            status = catalog_->CheckCatalogExists(exists);
        if (status == DB_STATUS_SUCCESS && exists && !overwrite)
            status = DB_STATUS_CATALOGUE_EXISTS;
        // The thumbnail tables are not made anew with the others: an overwritten catalogue's
        // would give its thumbnails to the new catalogue's assets of the same ids.
        if (status == DB_STATUS_SUCCESS && exists && DeleteThumbTables(path_) == DB_STATUS_FILE_ERROR)
            status = DB_STATUS_FILE_ERROR;
        if (status == DB_STATUS_SUCCESS)
            status = catalog_->CreateCatalog();
    }
    if (!stayConnected) {
        Disconnect(1);
    } else if (status == DB_STATUS_SUCCESS) {
        SetOptimization();
        status = CreateInterfaces();
    }
    return status;
}

int CDBConnectionCore::SetOptimization()
{
    if (mode_ != DB_MODE_EXCLUSIVE_NO_TABLES && engine_)
        code4optStart(engine_.get());
    return DB_STATUS_SUCCESS;
}

int CDBConnectionCore::CreateInterfaces()
{
    // The interface objects of the other areas come with their own parts of the business layer.
    fieldSets_ = std::make_unique<CDBFieldSetInterface>(this);
    assets_ = std::make_unique<CDBAssetInterface>(this);
    folders_ = std::make_unique<CDBFolderInterface>(this);
    thumbnails_ = std::make_unique<CDBThumbnailInterface>(this);
    categories_ = std::make_unique<CDBCategoryInterface>(this);
    fileTypes_ = std::make_unique<CDBFileTypeInterface>(this);
    lookupLists_ = std::make_unique<CDBLookupListInterface>(this);
    shares_ = std::make_unique<CDBPhotoShareInterface>(this);
    syncDevices_ = std::make_unique<CDBSyncDeviceInterface>(this);
    queries_ = std::make_unique<CDBQueryInterface>(this);
    maintenance_ = std::make_unique<CDBMaintenanceInterface>(this);
    return DB_STATUS_SUCCESS;
}

void CDBConnectionCore::ReleaseInterfaces()
{
    maintenance_.reset();
    syncDevices_.reset();
    queries_.reset();
    shares_.reset();
    lookupLists_.reset();
    fileTypes_.reset();
    categories_.reset();
    thumbnails_.reset();
    folders_.reset();
    assets_.reset();
    fieldSets_.reset();
}

int CDBConnectionCore::Disconnect(int releaseInterfaces)
{
    if (!engine_)
        return DB_STATUS_SUCCESS;
    std::lock_guard<std::recursive_mutex> hold(CoreLock());
    if (releaseInterfaces)
        ReleaseInterfaces();
    else if (categories_)
        categories_->ReleaseStatusList(); // its scratch table lives in the engine
    catalog_.reset();
    code4optSuspend(engine_.get());
    code4closeAll(engine_.get());
    if (engine_->initialised)
        code4initUndo(engine_.get());
    engine_.reset();
    batchOpen_ = 0;
    batchFlags_ = 0;
    batchThumbs_.clear();
    if (connectedCores.load() > 0)
        --connectedCores;
    return DB_STATUS_SUCCESS;
}

int CDBConnectionCore::StartOptimization(int flags)
{
    if (mode_ == DB_MODE_READ_ONLY || mode_ == DB_MODE_EXCLUSIVE)
        return DB_STATUS_SUCCESS;
    if (batchOpen_)
        return DB_STATUS_BATCH_OPEN;
    if (!(flags & (DB_BATCH_ASSETS | DB_BATCH_FOLDERS | DB_BATCH_CATEGORIES)))
        return DB_STATUS_BAD_ARGUMENT;
    if (!catalog_)
        return DB_STATUS_NO_ENGINE;
    batchFlags_ = flags;
    int status = catalog_->StartOptimization(flags);
    if (status == DB_STATUS_SUCCESS && !(flags & DB_BATCH_KEEP_RECORD_LOCKS)) {
        const int rc = code4lock(engine_.get());
        if (rc != r4success)
            status = rc == r4locked ? DB_STATUS_LOCKED : TakeCodeBaseError(rc);
    }
    if (status == DB_STATUS_SUCCESS) {
        batchOpen_ = 1;
        return status;
    }
    code4lockClear(engine_.get());
    catalog_->EndOptimization(flags);
    batchFlags_ = 0;
    return status;
}

int CDBConnectionCore::EndOptimization()
{
    if (mode_ == DB_MODE_READ_ONLY || mode_ == DB_MODE_EXCLUSIVE)
        return DB_STATUS_SUCCESS;
    if (batchOpen_ && catalog_) {
        if (!(batchFlags_ & DB_BATCH_KEEP_RECORD_LOCKS))
            code4unlock(engine_.get());
        // Notices wait for the batch's end: the flag goes before the gathered notice is posted.
        batchOpen_ = 0;
        catalog_->EndOptimization(batchFlags_);
        for (CDBThumbTable* thumbs : catalog_->GetThumbTables())
            if (thumbs->IsOptimized() && std::count(batchThumbs_.begin(), batchThumbs_.end(), thumbs))
                thumbs->EndOptimization();
    }
    batchOpen_ = 0;
    batchFlags_ = 0;
    batchThumbs_.clear();
    return DB_STATUS_SUCCESS;
}

void CDBConnectionCore::HoldThumbsForBatch(CDBTableBase& thumbs)
{
    const int wanted = DB_BATCH_ASSETS | DB_BATCH_KEEP_RECORD_LOCKS;
    if (!batchOpen_ || (batchFlags_ & wanted) != DB_BATCH_ASSETS || thumbs.IsOptimized() ||
        std::count(batchThumbs_.begin(), batchThumbs_.end(), &thumbs))
        return;
    batchThumbs_.push_back(&thumbs);
    // Not held, it is written with a lock per row as outside a batch.
    thumbs.StartOptimizationIfFree();
}

int CDBConnectionCore::DeleteTable(const std::string& folder, const char* name)
{
    for (const char* extension : kTableExtensions) {
        const std::string path = folder + name + "." + extension;
        std::error_code ec;
        if (!std::filesystem::remove(path, ec) && ec && ec != std::errc::no_such_file_or_directory)
            return RecordWindowsError(ec.value());
    }
    return DB_STATUS_SUCCESS;
}

// The thumbnail tables named by every row of ThumbDefn, deleted rows too.
int CDBConnectionCore::DeleteThumbTables(const std::string& folder)
{
    CODE4 reader;
    code4init(&reader);
    reader.errOpen = 0;
    DATA4* definitions = d4open(&reader, (folder + "ThumbDefn.dbf").c_str());
    int status = definitions ? DB_STATUS_SUCCESS : DB_STATUS_TABLE_MISSING;
    FIELD4* id = definitions ? d4field(definitions, "THM_DEF_ID") : nullptr;
    if (definitions && !id)
        status = DB_STATUS_TABLE_MISSING;
    for (int rc = id ? d4top(definitions) : r4eof; rc == r4success && status == DB_STATUS_SUCCESS;
         rc = d4skip(definitions, 1)) {
        const auto definitionId = static_cast<long long>(f4double(id) + (f4double(id) < 0 ? -0.5 : 0.5));
        status = DeleteTable(folder, ("Thumb" + std::to_string(definitionId)).c_str());
    }
    if (definitions)
        d4close(definitions);
    code4initUndo(&reader);
    return status;
}

int CDBConnectionCore::DeleteCatalog(const char* path)
{
    if (mode_ != DB_MODE_EXCLUSIVE)
        return DB_STATUS_NEEDS_EXCLUSIVE;
    std::string folder = path ? path : path_;
    if (folder.empty())
        return DB_STATUS_BAD_ARGUMENT;
    Disconnect(1);
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    int status = DB_STATUS_SUCCESS;
    for (const char* name : kTablesBeforeThumbs)
        if ((status = DeleteTable(folder, name)) != DB_STATUS_SUCCESS)
            return status;
    if ((status = DeleteThumbTables(folder)) != DB_STATUS_SUCCESS)
        return status;
    for (const char* name : kTablesAfterThumbs)
        if ((status = DeleteTable(folder, name)) != DB_STATUS_SUCCESS)
            return status;
    std::error_code ec;
    if (!std::filesystem::remove(folder + kVersionFileName, ec) && ec && ec != std::errc::no_such_file_or_directory)
        return RecordWindowsError(ec.value());
    return DB_STATUS_SUCCESS;
}

int CDBConnectionCore::TakeCodeBaseError(int engineResult)
{
    CODE4* c4 = engine_.get();
    if (engineResult == 0) {
        if (c4)
            error4set(c4, 0);
        engineError_ = 0;
        engineText_.clear();
        return DB_STATUS_SUCCESS;
    }
    const int code = c4 ? error4code(c4) : 0;
    engineError_ = code != 0 ? code : engineResult;
    engineText_ = c4 ? error4text(c4, engineError_) : "";
    if (c4)
        error4set(c4, 0);
    return DB_STATUS_ENGINE_ERROR;
}

int CDBConnectionCore::RecordWindowsError(int error)
{
    fileError_ = error;
    fileText_ = ErrnoText(error);
    LogDatabaseError(engine_.get(), DB_STATUS_FILE_ERROR, DB_SEVERITY_ERROR, fileText_.c_str());
    return DB_STATUS_FILE_ERROR;
}

void CDBConnectionCore::Trace(const char* label, const char* message)
{
    if (!owner_)
        return;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    char clock[64];
    if (lastTraceCount_ < 0)
        std::snprintf(clock, sizeof clock, "%lld", static_cast<long long>(now));
    else
        std::snprintf(clock, sizeof clock, "%lld (+%6.6f sec.)", static_cast<long long>(lastTraceCount_),
                      static_cast<double>(now - lastTraceCount_) / 1e9);
    lastTraceCount_ = now;
    owner_->Trace(label ? label : "", message ? message : "", clock);
}

void CDBConnectionCore::MarkChanged(std::uint32_t bits)
{
    if (catalog_)
        catalog_->FireChangeNotice(bits);
}

CDBTableBase* CDBConnectionCore::GetTable(DBTableKind kind)
{
    return catalog_ ? catalog_->GetTable(kind) : nullptr;
}

CDBTableBase* CDBConnectionCore::GetThumbTable(std::int64_t definitionId)
{
    return catalog_ ? catalog_->FindThumbTable(definitionId) : nullptr;
}

CDBConnection::CDBConnection() : core_(std::make_unique<CDBConnectionCore>(this)) {}

CDBConnection::~CDBConnection() = default;

void CDBConnection::Trace(const char*, const char*, const char*) {}

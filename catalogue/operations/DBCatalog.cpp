#include "catalogue/operations/DBCatalog.h"

#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/DBErrorLog.h"
#include "catalogue/operations/FieldSetInterface.h"
#include "catalogue/operations/search/Search.h"
#include "catalogue/tables/AssetMoveTable.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/BackupTables.h"
#include "catalogue/tables/CategoryRootTable.h"
#include "catalogue/tables/CategoryTable.h"
#include "catalogue/tables/ChangeNoticeQueue.h"
#include "catalogue/tables/ConfigTable.h"
#include "catalogue/tables/FieldSetJoinTables.h"
#include "catalogue/tables/FieldSetTables.h"
#include "catalogue/tables/FileTypeTables.h"
#include "catalogue/tables/FolderRootTable.h"
#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/LookupListTables.h"
#include "catalogue/tables/LookupValueTables.h"
#include "catalogue/tables/ProgressQueue.h"
#include "catalogue/tables/ShareDefinitionTable.h"
#include "catalogue/tables/SyncDeviceTables.h"
#include "catalogue/tables/ThumbDefnTable.h"
#include "catalogue/tables/ThumbTable.h"
#include "platform/base/Time.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"
#include "platform/files/Profile.h"
#include "platform/resources/Resources.h"

#include <cstdio>
#include <filesystem>

namespace {

enum : UINT {
    IDS_FOLDER_FILE_TYPE = 22500,
    IDS_FOLDER_FILE_TYPE_TEXT = 22501,
    IDS_UNKNOWN_FILE_TYPE = 22502,
    IDS_UNKNOWN_FILE_TYPE_TEXT = 22503,
    IDS_DONE = 22512,
    IDS_FOLDER_ASSET_TYPE = 22621,
    IDS_FOLDER_ASSET_TYPE_TEXT = 22622,
    IDS_PACKING_THUMBNAILS = 22749,
};

const StringResource kStrings[] = {
    {IDS_FOLDER_FILE_TYPE, "資料夾"},
    {IDS_FOLDER_FILE_TYPE_TEXT, " "},
    {IDS_UNKNOWN_FILE_TYPE, "未知檔案類型"},
    {IDS_UNKNOWN_FILE_TYPE_TEXT, " "},
    {IDS_DONE, "完成"},
    {IDS_FOLDER_ASSET_TYPE, "資料夾"},
    {IDS_FOLDER_ASSET_TYPE_TEXT, "資料夾內容"},
    {IDS_PACKING_THUMBNAILS, "打包縮圖資訊中 (這可能要花幾分鐘時間)"},
};

std::string Text(UINT id)
{
    static HINSTANCE instance = RegisterStringTable("Lumvex7", kStrings);
    const char* text = FindResourceString(instance, id);
    return text ? text : "";
}

// The number of steps of the whole-catalogue walks besides the thumbnail tables.
constexpr int kTableSteps = 34;
constexpr int kMemoSteps = 16;

// A fresh engine instance that opens one table of a folder for reading, quietly.
class TablePeek {
public:
    explicit TablePeek(const std::string& path)
    {
        code4init(&engine_);
        engine_.errOpen = 0;
        engine_.readOnly = 1;
        data_ = d4open(&engine_, path.c_str());
        if (data_ && d4top(data_) != r4success) {
            d4close(data_);
            data_ = nullptr;
        }
    }
    ~TablePeek()
    {
        if (data_)
            d4close(data_);
        code4initUndo(&engine_);
    }
    TablePeek(const TablePeek&) = delete;
    TablePeek& operator=(const TablePeek&) = delete;
    // The column of the first record, null when the table or the column cannot be had.
    FIELD4* Column(const char* name) const { return data_ ? d4field(data_, name) : nullptr; }

private:
    CODE4 engine_;
    DATA4* data_ = nullptr;
};

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

CDBCatalog::CDBCatalog(CDBConnectionCore* core)
    : core_(core), asset_(std::make_unique<CDBAssetTable>(core, this)),
      category_(std::make_unique<CDBCategoryTable>(core)), categoryRoot_(std::make_unique<CDBCategoryRootTable>(core)),
      folder_(std::make_unique<CDBFolderTable>(core)), folderRoot_(std::make_unique<CDBFolderRootTable>(core)),
      thumbDefn_(std::make_unique<CDBThumbDefnTable>(core)),
      joinCategoryAsset_(std::make_unique<CDBJoinCategoryAssetTable>(core)),
      fileType_(std::make_unique<CDBFileTypeTable>(core)), assetType_(std::make_unique<CDBAssetTypeTable>(core)),
      joinAssetTypeFileType_(std::make_unique<CDBJoinAssetTypeFileTypeTable>(core)),
      lookupValueItem_(std::make_unique<CDBLookupValueItemTable>(core)),
      fieldSetField_(std::make_unique<CDBFieldSetFieldTable>(core)),
      lookupList_(std::make_unique<CDBLookupListTable>(core)),
      lookupListItem_(std::make_unique<CDBLookupListItemTable>(core)),
      joinFieldDefn_(std::make_unique<CDBJoinFieldDefnTable>(core)),
      fieldSetDefn_(std::make_unique<CDBFieldSetDefnTable>(core)),
      joinFieldSetFileType_(std::make_unique<CDBJoinFieldSetFileTypeTable>(core)),
      config_(std::make_unique<CDBConfigTable>(core)), assetMove_(std::make_unique<CDBAssetMoveTable>(core)),
      fieldSetTable_(std::make_unique<CDBFieldSetTableTable>(core)),
      syncDevice_(std::make_unique<CDBSyncDeviceTable>(core)),
      joinSyncDeviceAsset_(std::make_unique<CDBJoinSyncDeviceAssetTable>(core)),
      backupRoot_(std::make_unique<CDBBackupRootTable>(core)), backupUnit_(std::make_unique<CDBBackupUnitTable>(core)),
      joinBackupAsset_(std::make_unique<CDBJoinBackupAssetTable>(core)),
      shareDefinition_(std::make_unique<CDBShareDefinitionTable>(core)),
      fieldSets_(std::make_unique<CDBFieldSetInterface>(core))
{
}

CDBCatalog::~CDBCatalog() = default;

// ---- creating and opening

int CDBCatalog::CheckCatalogExists(int& exists)
{
    exists = 1;
    if (config_->IsOpen())
        return DB_STATUS_SUCCESS;
    const int status = config_->Open(0);
    if (status == DB_STATUS_FILE_MISSING)
        exists = 0;
    else if (status == DB_STATUS_SUCCESS)
        config_->CloseTable();
    // Whatever kept the Config from opening is answered by the open of every table.
    if (core_->GetCodeBase())
        error4set(core_->GetCodeBase(), 0);
    return DB_STATUS_SUCCESS;
}

int CDBCatalog::CreateCatalog()
{
    if (!core_->GetCodeBase())
        return DB_STATUS_NO_ENGINE;
    int status = CreateAllTables();
    if (status == DB_STATUS_SUCCESS)
        status = OpenAllTables(0);
    if (status == DB_STATUS_SUCCESS)
        status = config_->AddDefaultRecords();
    if (status == DB_STATUS_SUCCESS)
        status = CreateDefaultRecords();
    if (status == DB_STATUS_SUCCESS)
        status = lookupListItem_->AddDefaultRecords();
    if (status == DB_STATUS_SUCCESS)
        status = WriteVersionFile(nullptr);
    return status;
}

int CDBCatalog::CreateAllTables()
{
    // The Asset table's creation writes its field definitions, property groups and lookup lists
    // into these tables, so they are open before it.
    CDBTableBase* const writtenByAsset[] = {fieldSetTable_.get(), fieldSetField_.get(), fieldSetDefn_.get(),
                                            joinFieldDefn_.get(), lookupList_.get(),    lookupListItem_.get()};
    CDBTableBase* const tables[] = {category_.get(),
                                    categoryRoot_.get(),
                                    folder_.get(),
                                    folderRoot_.get(),
                                    thumbDefn_.get(),
                                    joinCategoryAsset_.get(),
                                    fileType_.get(),
                                    assetType_.get(),
                                    joinAssetTypeFileType_.get(),
                                    lookupValueItem_.get(),
                                    fieldSetField_.get(),
                                    lookupList_.get(),
                                    lookupListItem_.get(),
                                    fieldSetTable_.get(),
                                    joinFieldDefn_.get(),
                                    fieldSetDefn_.get(),
                                    joinFieldSetFileType_.get(),
                                    syncDevice_.get(),
                                    shareDefinition_.get(),
                                    joinSyncDeviceAsset_.get(),
                                    config_.get()};
    for (CDBTableBase* table : tables) {
        // A table left open (a catalogue created over another) lets its files go first.
        table->CloseTable();
        int status = table->Create();
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    for (CDBTableBase* table : writtenByAsset) {
        int status = table->Open(0);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    asset_->CloseTable();
    CDBTableBase* const last[] = {asset_.get(), backupRoot_.get(), backupUnit_.get(), joinBackupAsset_.get()};
    for (CDBTableBase* table : last) {
        int status = table->Create();
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}

int CDBCatalog::CreateDefaultRecords()
{
    CDBAssetTypeRec folderType;
    folderType.name = Text(IDS_FOLDER_ASSET_TYPE);
    folderType.description = Text(IDS_FOLDER_ASSET_TYPE_TEXT);
    int status = assetType_->AddRecord(folderType);
    CDBFileTypeRec folderFiles;
    folderFiles.name = Text(IDS_FOLDER_FILE_TYPE);
    folderFiles.extensionList = Text(IDS_FOLDER_FILE_TYPE_TEXT);
    if (status == DB_STATUS_SUCCESS)
        status = fileType_->AddRecord(folderFiles);
    std::int64_t joinId = 0;
    if (status == DB_STATUS_SUCCESS)
        status = joinAssetTypeFileType_->AddRecord(folderFiles.fileTypeId, folderType.assetTypeId, joinId);
    CDBFileTypeRec unknown;
    unknown.name = Text(IDS_UNKNOWN_FILE_TYPE);
    unknown.extensionList = Text(IDS_UNKNOWN_FILE_TYPE_TEXT);
    if (status == DB_STATUS_SUCCESS)
        status = fileType_->AddRecord(unknown);
    return status;
}

int CDBCatalog::WriteVersionFile(const char* folder)
{
    const unsigned char version[12] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const LONG rc = files::AtomicWriteFile(WithSlash(folder ? folder : core_->GetDBPath()) + kVersionFileName,
                                           version, sizeof version);
    return rc == ERROR_SUCCESS ? DB_STATUS_SUCCESS : core_->RecordWindowsError(files::ErrnoFromError(rc));
}

int CDBCatalog::OpenAllTables(int rebuild)
{
    for (CDBTableBase* table :
         {static_cast<CDBTableBase*>(config_.get()), static_cast<CDBTableBase*>(category_.get()),
          static_cast<CDBTableBase*>(categoryRoot_.get()), static_cast<CDBTableBase*>(folder_.get()),
          static_cast<CDBTableBase*>(folderRoot_.get())}) {
        int status = table->Open(rebuild);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    thumbDefn_->Open(rebuild);
    int status = OpenThumbTables(rebuild);
    if (status != DB_STATUS_SUCCESS)
        return status;
    CDBTableBase* const rest[] = {
        joinCategoryAsset_.get(), syncDevice_.get(),   joinSyncDeviceAsset_.get(),   shareDefinition_.get(),
        fileType_.get(),          assetType_.get(),    joinAssetTypeFileType_.get(), lookupValueItem_.get(),
        fieldSetField_.get(),     lookupList_.get(),   lookupListItem_.get(),        fieldSetTable_.get(),
        joinFieldDefn_.get(),     fieldSetDefn_.get(), joinFieldSetFileType_.get(),  asset_.get(),
        backupRoot_.get(),        backupUnit_.get(),   joinBackupAsset_.get()};
    for (CDBTableBase* table : rest) {
        status = table->Open(rebuild);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}

int CDBCatalog::OpenThumbTables(int rebuild)
{
    definitions_.RemoveAll();
    int status = thumbDefn_->GetThumbDefnList(definitions_);
    // Definitions made now (a new catalogue) have no tables yet: making them loses nothing.
    const bool madeNow = status == DB_STATUS_SUCCESS && definitions_.GetCount() == 0;
    if (madeNow) {
        status = thumbDefn_->AddDefaultRecords();
        if (status == DB_STATUS_SUCCESS)
            status = thumbDefn_->GetThumbDefnList(definitions_);
    }
    for (std::int32_t i = 0; status == DB_STATUS_SUCCESS && i < definitions_.GetCount(); ++i)
        status = OpenThumbTable(definitions_.GetAt(i)->definitionId, rebuild, !madeNow);
    return status;
}

int CDBCatalog::OpenThumbTable(std::int64_t definitionId, int rebuild, bool reportMissing)
{
    auto found = thumbs_.find(definitionId);
    if (found == thumbs_.end()) {
        found = thumbs_.emplace(definitionId, std::make_unique<CDBThumbTable>(core_)).first;
        thumbOrder_.push_back(found->second.get());
    }
    CDBThumbTable& table = *found->second;
    table.CloseTable();
    const int status = table.OpenForDefinition(definitionId, rebuild);
    if (status != DB_STATUS_FILE_MISSING && status != DB_STATUS_REPAIR_FAILED)
        return status;

    const std::string name = "Thumb" + std::to_string(definitionId);
    std::string warning;
    if (status == DB_STATUS_FILE_MISSING) {
        warning = "Thumbnail Table " + name +
                  " is missing; it has been recreated as an empty table. All thumbnails in this table have been lost.";
    } else {
        // The damaged files stay beside the catalogue for a repair that can still read them.
        std::string kept;
        for (const std::string& file : KeepDamagedFiles(name))
            kept += (kept.empty() ? "" : ", ") + file;
        warning = "Thumbnail Table " + name + " is corrupted; it has been recreated as an empty table." +
                  (kept.empty() ? " All thumbnails in this table have been lost."
                                : " Its damaged files have been kept as " + kept + ".");
    }
    int made = table.CreateForDefinition(definitionId);
    if (made == DB_STATUS_SUCCESS)
        made = table.OpenForDefinition(definitionId, 0);
    if (made == DB_STATUS_SUCCESS && (reportMissing || status != DB_STATUS_FILE_MISSING))
        LogDatabaseError(core_->GetCodeBase(), DB_STATUS_FILE_MISSING, DB_SEVERITY_WARNING, warning.c_str());
    return made;
}

std::vector<std::string> CDBCatalog::KeepDamagedFiles(const std::string& name)
{
    SYSTEMTIME now{};
    GetSystemTime(&now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    const std::string folder = core_->GetDBPath();
    // The same name for the three files of the table, so that they still open together.
    std::string base;
    for (int n = 0; base.empty() || files::Exists(folder + base + ".dbf"); ++n)
        base = name + "-damaged-" + stamp + (n ? "-" + std::to_string(n) : "");
    std::vector<std::string> kept;
    for (const char* extension : {"dbf", "cdx", "fpt"}) {
        const std::string from = folder + name + "." + extension;
        const std::string to = base + "." + extension;
        if (files::Exists(from) && files::RenameNoReplace(from, folder + to) == ERROR_SUCCESS)
            kept.push_back(to);
    }
    return kept;
}

int CDBCatalog::CloseEngineFiles()
{
    definitions_.RemoveAll();
    CODE4* c4 = core_->GetCodeBase();
    if (!c4)
        return DB_STATUS_NO_ENGINE;
    // Each table object lets go of its handle first, so that none is left pointing at a closed
    // file when the tables are opened again.
    for (auto& [id, side] : asset_->GetSideTables())
        side->CloseTable();
    for (CDBTableBase* table : AllTables())
        table->CloseTable();
    for (CDBThumbTable* table : thumbOrder_)
        table->CloseTable();
    code4closeAll(c4);
    return DB_STATUS_SUCCESS;
}

std::vector<CDBTableBase*> CDBCatalog::AllTables() const
{
    return {asset_.get(),           category_.get(),         categoryRoot_.get(),          folder_.get(),
            folderRoot_.get(),      thumbDefn_.get(),        joinCategoryAsset_.get(),     fileType_.get(),
            assetType_.get(),       joinAssetTypeFileType_.get(), lookupValueItem_.get(),  fieldSetField_.get(),
            lookupList_.get(),      lookupListItem_.get(),   joinFieldDefn_.get(),         fieldSetDefn_.get(),
            joinFieldSetFileType_.get(), config_.get(),      assetMove_.get(),             fieldSetTable_.get(),
            syncDevice_.get(),      joinSyncDeviceAsset_.get(), backupRoot_.get(),         backupUnit_.get(),
            joinBackupAsset_.get(), shareDefinition_.get()};
}

// ---- batches and notices

int CDBCatalog::StartOptimization(int flags)
{
    const int lock = (flags & DB_BATCH_KEEP_RECORD_LOCKS) ? 0 : 1;
    int status = DB_STATUS_SUCCESS;
    if (flags & DB_BATCH_ASSETS) {
        status = asset_->StartOptimization(lock);
        if (status == DB_STATUS_SUCCESS)
            status = lookupValueItem_->StartOptimization(lock);
    }
    if (status == DB_STATUS_SUCCESS && (flags & DB_BATCH_FOLDERS))
        status = folder_->StartOptimization(lock);
    if (status == DB_STATUS_SUCCESS && (flags & DB_BATCH_CATEGORIES)) {
        status = category_->StartOptimization(lock);
        if (status == DB_STATUS_SUCCESS)
            status = joinCategoryAsset_->StartOptimization(lock);
    }
    if (status == DB_STATUS_SUCCESS)
        pending_ = std::make_unique<CDBChangeNotice>(core_->GetDBPath(), 0);
    return status;
}

int CDBCatalog::EndOptimization(int flags)
{
    if (flags & DB_BATCH_ASSETS) {
        asset_->EndOptimization();
        lookupValueItem_->EndOptimization();
    }
    if (flags & DB_BATCH_FOLDERS)
        folder_->EndOptimization();
    if (flags & DB_BATCH_CATEGORIES) {
        category_->EndOptimization();
        joinCategoryAsset_->EndOptimization();
    }
    std::unique_ptr<CDBChangeNotice> notice = std::move(pending_);
    if (notice && notice->GetMask() != 0)
        PostNotice(std::move(notice));
    return DB_STATUS_SUCCESS;
}

int CDBCatalog::FireChangeNotice(std::uint32_t mask)
{
    if (core_->GetNoticeSuppression())
        return 1;
    if (core_->IsOptimizationOn() && pending_)
        pending_->AddMask(mask);
    else if (mask != 0)
        PostNotice(std::make_unique<CDBChangeNotice>(core_->GetDBPath(), mask));
    return 1;
}

void CDBCatalog::PostNotice(std::unique_ptr<CDBChangeNotice> notice)
{
    notice->Serialize();
    Notices().Add(std::move(notice));
}

ChangeNoticeQueue& CDBCatalog::Notices()
{
    return notices_ ? *notices_ : ChangeNoticeQueue::Instance();
}

CDBThumbTable* CDBCatalog::FindThumbTable(std::int64_t definitionId) const
{
    auto found = thumbs_.find(definitionId);
    return found == thumbs_.end() ? nullptr : found->second.get();
}

// ---- whole-catalogue maintenance

int CDBCatalog::RunSteps(const std::vector<CDBTableBase*>& tables, const std::vector<TableStep>& steps, int step,
                         MaintenanceProgress* sink)
{
    for (std::size_t i = 0; i < tables.size(); ++i) {
        int status = (tables[i]->*steps[i])(step, sink);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}

void CDBCatalog::Finish(int step, CDBProgressStepper* sink)
{
    if (sink)
        sink->AddMessage((std::to_string(step) + "," + Text(IDS_DONE)).c_str(), 1);
}

int CDBCatalog::PackAllTables(int step, CDBProgressStepper* sink)
{
    if (sink)
        sink->Begin(0, kTableSteps, 1, nullptr);
    const std::vector<CDBTableBase*> tables = {asset_.get(),
                                               category_.get(),
                                               categoryRoot_.get(),
                                               folder_.get(),
                                               folderRoot_.get(),
                                               thumbDefn_.get(),
                                               joinCategoryAsset_.get(),
                                               syncDevice_.get(),
                                               joinSyncDeviceAsset_.get(),
                                               shareDefinition_.get(),
                                               fileType_.get(),
                                               assetType_.get(),
                                               joinAssetTypeFileType_.get(),
                                               lookupValueItem_.get(),
                                               fieldSetField_.get(),
                                               lookupList_.get(),
                                               lookupListItem_.get(),
                                               joinFieldDefn_.get(),
                                               fieldSetDefn_.get(),
                                               joinFieldSetFileType_.get(),
                                               fieldSetTable_.get(),
                                               backupRoot_.get(),
                                               backupUnit_.get(),
                                               joinBackupAsset_.get(),
                                               config_.get()};
    int status = RunSteps(tables, std::vector<TableStep>(tables.size(), &CDBTableBase::PackTable), step, sink);
    if (status == DB_STATUS_SUCCESS)
        Finish(step, sink);
    return status;
}

int CDBCatalog::PackAllMemos(int step, CDBProgressStepper* sink)
{
    if (sink)
        sink->Begin(0, kMemoSteps, 1, nullptr);
    const std::vector<CDBTableBase*> tables = {asset_.get(),           backupRoot_.get(), backupUnit_.get(),
                                               joinBackupAsset_.get(), syncDevice_.get(), joinSyncDeviceAsset_.get()};
    int status = RunSteps(tables, std::vector<TableStep>(tables.size(), &CDBTableBase::CompressMemos), step, sink);
    if (status == DB_STATUS_SUCCESS)
        Finish(step, sink);
    return status;
}

int CDBCatalog::ReindexAllTables(int step, CDBProgressStepper* sink)
{
    if (sink)
        sink->Begin(0, kTableSteps + static_cast<int>(thumbOrder_.size()), 1, nullptr);
    std::vector<CDBTableBase*> tables = {asset_.get(), category_.get(), categoryRoot_.get(), folder_.get(),
                                         folderRoot_.get()};
    tables.insert(tables.end(), thumbOrder_.begin(), thumbOrder_.end());
    for (CDBTableBase* table :
         {static_cast<CDBTableBase*>(thumbDefn_.get()), static_cast<CDBTableBase*>(joinCategoryAsset_.get()),
          static_cast<CDBTableBase*>(syncDevice_.get()), static_cast<CDBTableBase*>(joinSyncDeviceAsset_.get()),
          static_cast<CDBTableBase*>(shareDefinition_.get()), static_cast<CDBTableBase*>(fileType_.get()),
          static_cast<CDBTableBase*>(assetType_.get()), static_cast<CDBTableBase*>(joinAssetTypeFileType_.get()),
          static_cast<CDBTableBase*>(lookupValueItem_.get()), static_cast<CDBTableBase*>(fieldSetField_.get()),
          static_cast<CDBTableBase*>(lookupList_.get()), static_cast<CDBTableBase*>(lookupListItem_.get()),
          static_cast<CDBTableBase*>(joinFieldDefn_.get()), static_cast<CDBTableBase*>(fieldSetDefn_.get()),
          static_cast<CDBTableBase*>(joinFieldSetFileType_.get())})
        tables.push_back(table);
    std::vector<TableStep> steps(tables.size(), &CDBTableBase::Reindex);
    // These four are packed by this walk (a pack makes their indexes anew too).
    for (CDBTableBase* table :
         {static_cast<CDBTableBase*>(fieldSetTable_.get()), static_cast<CDBTableBase*>(backupRoot_.get()),
          static_cast<CDBTableBase*>(backupUnit_.get()), static_cast<CDBTableBase*>(joinBackupAsset_.get())}) {
        tables.push_back(table);
        steps.push_back(&CDBTableBase::PackTable);
    }
    tables.push_back(config_.get());
    steps.push_back(&CDBTableBase::Reindex);
    int status = RunSteps(tables, steps, step, sink);
    if (status == DB_STATUS_SUCCESS)
        Finish(step, sink);
    return status;
}

int CDBCatalog::PackThumbnails(int step, CDBProgressStepper* sink)
{
    int total = 0;
    for (CDBThumbTable* table : thumbOrder_)
        total += (table->IsOpen() ? static_cast<int>(d4recCount(table->GetDataHandle())) : 0) + 12;
    if (sink) {
        sink->Begin(0, total, 1, nullptr);
        sink->AddMessage((std::to_string(step) + "," + Text(IDS_PACKING_THUMBNAILS)).c_str(), 1);
    }
    for (CDBThumbTable* table : thumbOrder_) {
        int status = table->PackThumbnails(sink);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    Finish(step, sink);
    return DB_STATUS_SUCCESS;
}

// ---- copies

int CDBCatalog::CopyCatalogToFolder(const char* folder, int first, int second, int third, CDBProgressStepper* display)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    if (display)
        display->Begin(0, kTableSteps + static_cast<int>(thumbOrder_.size()), 1, nullptr);
    const std::string target = WithSlash(files::AbsolutePath(folder));
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    if (ec)
        return core_->RecordWindowsError(ec.value());
    CODE4* c4 = core_->GetCodeBase();
    code4memoCompress(c4, 1);
    // The category root named by second (low word) and third (high word) is left out with the
    // option DB_COPY_WITHOUT_ROOT in first.
    const std::int64_t rootId =
        static_cast<std::int64_t>(static_cast<std::uint32_t>(second)) | (static_cast<std::int64_t>(third) << 32);
    int status = config_->CopyTableTo(target.c_str(), nullptr, nullptr, display, 0);
    if (status == DB_STATUS_SUCCESS)
        status = categoryRoot_->CopyTableWithoutRoot(target.c_str(), first, rootId, nullptr, display);
    if (status == DB_STATUS_SUCCESS)
        status = category_->CopyTableWithoutRoot(target.c_str(), first, rootId, nullptr, display);
    struct Copy {
        CDBTableBase* table;
        bool structureOnly;
    };
    const Copy copies[] = {{thumbDefn_.get(), false},
                           {fileType_.get(), false},           {assetType_.get(), false},
                           {joinSyncDeviceAsset_.get(), true}, {syncDevice_.get(), true},
                           {shareDefinition_.get(), true},     {joinAssetTypeFileType_.get(), false},
                           {fieldSetField_.get(), false},      {lookupList_.get(), false},
                           {lookupListItem_.get(), false},     {joinFieldDefn_.get(), false},
                           {fieldSetDefn_.get(), false},       {joinFieldSetFileType_.get(), false},
                           {fieldSetTable_.get(), false},      {backupRoot_.get(), true},
                           {backupUnit_.get(), true},          {joinBackupAsset_.get(), true}};
    for (const Copy& copy : copies) {
        if (status != DB_STATUS_SUCCESS)
            break;
        status = copy.table->CopyTableTo(target.c_str(), nullptr, nullptr, display, copy.structureOnly ? 1 : 0);
    }
    // A disc's catalogue holds only the disc's files, each under its disc path; any other copy
    // takes the whole asset table.
    CDBTableBase* moves = GetTable(DBTableKind::AssetMoveWork);
    const bool disc = moves && moves->IsOpen() && CDBFolderTable::MoveTargetsNameTheirRoots(*moves);
    if (status == DB_STATUS_SUCCESS)
        status = disc ? asset_->WriteMovedAssets(target.c_str(), first, second, third, nullptr, display)
                      : asset_->CopyTableWithSideTables(target.c_str(), nullptr, display);
    code4memoCompress(c4, 0);
    return status;
}

int CDBCatalog::CopyTables(const std::string& folder, bool partial, const Int64IdList* ids, CDBProgressStepper* display)
{
    const char* target = folder.c_str();
    auto copy = [&](CDBTableBase* table) { return table->CopyTableTo(target, nullptr, nullptr, display, 0); };
    int status = copy(config_.get());
    for (CDBTableBase* table :
         {static_cast<CDBTableBase*>(categoryRoot_.get()), static_cast<CDBTableBase*>(category_.get())})
        if (status == DB_STATUS_SUCCESS)
            status = copy(table);
    if (status == DB_STATUS_SUCCESS && !partial) {
        status = copy(folderRoot_.get());
        if (status == DB_STATUS_SUCCESS)
            status = copy(folder_.get());
    }
    if (status == DB_STATUS_SUCCESS)
        status = copy(thumbDefn_.get());
    for (CDBThumbTable* thumbs : thumbOrder_)
        if (status == DB_STATUS_SUCCESS && !partial)
            status = copy(thumbs);
    for (CDBTableBase* table :
         {static_cast<CDBTableBase*>(fileType_.get()), static_cast<CDBTableBase*>(assetType_.get())})
        if (status == DB_STATUS_SUCCESS)
            status = copy(table);
    if (status == DB_STATUS_SUCCESS && !partial)
        status = copy(joinCategoryAsset_.get());
    for (CDBTableBase* table :
         {static_cast<CDBTableBase*>(joinSyncDeviceAsset_.get()), static_cast<CDBTableBase*>(syncDevice_.get()),
          static_cast<CDBTableBase*>(shareDefinition_.get()), static_cast<CDBTableBase*>(joinAssetTypeFileType_.get()),
          static_cast<CDBTableBase*>(fieldSetField_.get()), static_cast<CDBTableBase*>(lookupList_.get()),
          static_cast<CDBTableBase*>(lookupListItem_.get()), static_cast<CDBTableBase*>(joinFieldDefn_.get()),
          static_cast<CDBTableBase*>(fieldSetDefn_.get()), static_cast<CDBTableBase*>(joinFieldSetFileType_.get())})
        if (status == DB_STATUS_SUCCESS)
            status = copy(table);
    if (status == DB_STATUS_SUCCESS && !partial)
        status = copy(lookupValueItem_.get());
    for (CDBTableBase* table :
         {static_cast<CDBTableBase*>(fieldSetTable_.get()), static_cast<CDBTableBase*>(backupRoot_.get()),
          static_cast<CDBTableBase*>(backupUnit_.get()), static_cast<CDBTableBase*>(joinBackupAsset_.get())})
        if (status == DB_STATUS_SUCCESS)
            status = copy(table);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (!partial)
        return asset_->CopyTableWithSideTables(target, nullptr, display);
    return asset_->CopyAssetSubset(target, 1, ids ? ids->Data() : nullptr, ids ? ids->Count() : 0, display);
}

int CDBCatalog::ExportCatalogToFolder(int, const char* folder, const Int64IdList* ids, int partial,
                                      const char* myDocuments, const char* desktop, CDBProgressStepper* display)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    if (display)
        display->Begin(0, kTableSteps + static_cast<int>(thumbOrder_.size()), 1, nullptr);
    const std::string target = WithSlash(files::AbsolutePath(folder));
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    int status = ec ? core_->RecordWindowsError(ec.value()) : DB_STATUS_SUCCESS;
    CODE4* c4 = core_->GetCodeBase();
    if (status == DB_STATUS_SUCCESS) {
        code4memoCompress(c4, 1);
        status = CopyTables(target, partial != 0, ids, display);
    }
    const std::string info = target + kExportInfoFileName;
    WritePrivateProfileString("ExportInfo", "MyDocuments", myDocuments ? myDocuments : "", info.c_str());
    WritePrivateProfileString("ExportInfo", "Desktop", desktop ? desktop : "", info.c_str());
    code4memoCompress(c4, 0);
    return status;
}

// ---- disc catalogues

int CDBCatalog::GetDiscVersion(const char* folder)
{
    if (!folder)
        return 0;
    TablePeek config(WithSlash(folder) + "Config.dbf");
    FIELD4* major = config.Column("MAJOR_VER");
    if (!major)
        return 0;
    switch (f4int(major)) {
    case 0:
        return 3;
    case 1:
        return 4;
    default:
        return 0;
    }
}

int CDBCatalog::IsDiscCatalog(const char* folder)
{
    if (!folder)
        return 0;
    TablePeek roots(WithSlash(folder) + "FolderRoot.dbf");
    FIELD4* name = roots.Column("NAME");
    if (!name)
        return 0;
    const std::string text(f4ptr(name), f4len(name));
    return text.compare(0, 2, "CD") == 0 ? 1 : 0;
}

// ---- the tables by kind

CDBTableBase* CDBCatalog::GetTable(DBTableKind kind) const
{
    switch (kind) {
    case DBTableKind::Asset:
        return asset_.get();
    case DBTableKind::Folder:
        return folder_.get();
    case DBTableKind::FolderRoot:
        return folderRoot_.get();
    case DBTableKind::FileType:
        return fileType_.get();
    case DBTableKind::LookupListItem:
        return lookupListItem_.get();
    case DBTableKind::LookupValueItem:
        return lookupValueItem_.get();
    case DBTableKind::Category:
        return category_.get();
    case DBTableKind::JoinCategoryAsset:
        return joinCategoryAsset_.get();
    case DBTableKind::JoinSyncDeviceAsset:
        return joinSyncDeviceAsset_.get();
    case DBTableKind::FieldSetField:
        return fieldSetField_.get();
    case DBTableKind::AssetMoveWork:
        return assetMove_.get();
    case DBTableKind::ShareDefinition:
        return shareDefinition_.get();
    case DBTableKind::LookupList:
        return lookupList_.get();
    case DBTableKind::SyncDevice:
        return syncDevice_.get();
    case DBTableKind::BackupRoot:
        return backupRoot_.get();
    case DBTableKind::CategoryRoot:
        return categoryRoot_.get();
    case DBTableKind::AssetType:
        return assetType_.get();
    case DBTableKind::JoinAssetTypeFileType:
        return joinAssetTypeFileType_.get();
    case DBTableKind::ThumbDefn:
        return thumbDefn_.get();
    case DBTableKind::FieldSetDefn:
        return fieldSetDefn_.get();
    case DBTableKind::Temp:
        return nullptr;
    }
    return nullptr;
}

IFieldSetTableTable* CDBCatalog::GetFieldSetTableTable()
{
    return fieldSetTable_.get();
}

IFieldSetFieldTable* CDBCatalog::GetFieldSetFieldTable()
{
    return fieldSetField_.get();
}

IFieldSetDefnTable* CDBCatalog::GetFieldSetDefnTable()
{
    return fieldSetDefn_.get();
}

IJoinFieldDefnTable* CDBCatalog::GetJoinFieldDefnTable()
{
    return joinFieldDefn_.get();
}

ILookupListTable* CDBCatalog::GetLookupListTable()
{
    return lookupList_.get();
}

ILookupListItemTable* CDBCatalog::GetLookupListItemTable()
{
    return lookupListItem_.get();
}

ILookupValueItemTable* CDBCatalog::GetLookupValueItemTable()
{
    return lookupValueItem_.get();
}

IJoinCategoryAssetTable* CDBCatalog::GetJoinCategoryAssetTable()
{
    return joinCategoryAsset_.get();
}

IFieldSetInterface* CDBCatalog::GetFieldSetInterface()
{
    return fieldSets_.get();
}

int CDBCatalog::SearchAssets(int mode, std::int64_t id, CollectionClass<CDBAssetRec>* result)
{
    if (!core_ || !result || (mode != DB_SEARCH_BY_FOLDER && mode != DB_SEARCH_BY_CATEGORY))
        return DB_STATUS_BAD_ARGUMENT;
    CDBSearch search(*core_);
    const bool byFolder = mode == DB_SEARCH_BY_FOLDER;
    int status = search.Init(nullptr, byFolder ? &id : nullptr, byFolder ? 1 : 0, byFolder ? nullptr : &id,
                             byFolder ? 0 : 1, nullptr, 0, 0, nullptr, 0,
                             byFolder ? SEARCH_FOLDER_SUBTREE : SEARCH_CATEGORY_SUBTREE, result, nullptr);
    if (status == DB_STATUS_SUCCESS)
        status = search.DoSearch();
    return status;
}

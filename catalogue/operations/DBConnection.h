#pragma once
// CDBConnection: one open catalogue as the catalogue service holds it in its pools, and
// CDBConnectionCore, which does its work: it owns the engine instance, the catalogue object with
// one object per table (DBCatalog.h), the catalogue folder, the connection mode, the last engine
// and file errors, the open batch and the business layer's interface objects. The core is the
// connection the table layer sees (ITableConnection).
//
// Modes: 0 shared read-write, 1 read-only, 2 exclusive (no other connection or process may open
// the catalogue's files), 3 exclusive without tables (for the version upgrade: nothing is opened).
// Each mode sets up its own engine instance (SetCode4Parms); the setting "CBCacheSize" replaces
// the mode's memory size when it is not 0.
//
// The first connection of the process that is not read-only takes up the setting
// "RebuildIndexes" (which engine errors set, DBErrorLog.h) and clears it once it has connected.
//
// Threads: a connection is used by one thread at a time. Connect, CreateCatalog and Disconnect
// of every connection of the process run one at a time under one re-entrant lock; the business
// operations take no lock of their own.

#include "catalogue/tables/TableConnection.h"
#include "core/DBStatus.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDBAssetInterface;
class CDBCatalog;
class CDBCategoryInterface;
class CDBConnection;
class CDBFieldSetInterface;
class CDBFileTypeInterface;
class CDBFolderInterface;
class CDBLookupListInterface;
class CDBMaintenanceInterface;
class CDBPhotoShareInterface;
class CDBSyncDeviceInterface;
class CDBQueryInterface;
class CDBThumbnailInterface;

class CDBConnectionCore : public ITableConnection {
public:
    // owner is null for a core that works on its own (the other catalogue of a merge).
    explicit CDBConnectionCore(CDBConnection* owner);
    ~CDBConnectionCore() override;
    CDBConnectionCore(const CDBConnectionCore&) = delete;
    CDBConnectionCore& operator=(const CDBConnectionCore&) = delete;

    // Opens the catalogue in folder path: the version of its Config table checked, every table
    // opened (a missing or damaged thumbnail table made anew), and with createInterfaces the
    // interface objects made. Any failure leaves the core disconnected. DB_STATUS_NO_CATALOGUE
    // for a missing folder or one without a catalogue, DB_STATUS_PATH_IS_FILE for a file,
    // DB_STATUS_VERSION_OLDER / DB_STATUS_VERSION_NEWER, DB_STATUS_CATALOGUE_BUSY when another
    // process keeps a table file to itself.
    int Connect(const char* path, int mode, int createInterfaces);
    // Makes every table, the default records and "ver.bin" in folder path (made when missing);
    // DB_STATUS_CATALOGUE_EXISTS there without overwrite. Stays connected exclusively with
    // stayConnected.
    int CreateCatalog(const char* path, int stayConnected, int overwrite);
    // Always success.
    int Disconnect(int releaseInterfaces);
    // Removes the catalogue's table files and "ver.bin" from path (the connection's own folder
    // when null), leaving the folder and files of other tables; only on an exclusive connection
    // (DB_STATUS_NEEDS_EXCLUSIVE), which is disconnected first.
    int DeleteCatalog(const char* path);
    // The table's ".dbf", ".cdx" and ".fpt" in folder (ending with '/'); missing files are no
    // error.
    int DeleteTable(const std::string& folder, const char* name);
    // Keeps the folder (with a '/' added); with create makes it when missing.
    int SetDBPath(const char* path, int create);
    int SetCode4Parms(int mode);
    int SetOptimization();
    // A batch over the tables of the flags (1 assets and keyword rows, 2 folders, 4 categories
    // and their assignments): buffered, and locked whole unless DB_BATCH_KEEP_RECORD_LOCKS is set;
    // change notices wait for its end. Read-only and exclusive connections do nothing.
    // DB_STATUS_BATCH_OPEN when one is open, DB_STATUS_BAD_ARGUMENT without a table flag.
    int StartOptimization(int flags);
    int EndOptimization();
    // A thumbnail table an asset batch adds to (assets are added with their thumbnails) is held
    // whole from its first add to the batch's end, so that its rows are one batch too, when it can
    // be had without waiting; the batch's own tables stay those of its flags.
    void HoldThumbsForBatch(CDBTableBase& thumbs);
    int CreateInterfaces();

    bool IsConnected() const { return engine_ != nullptr; }
    CDBCatalog* GetCatalog() const { return catalog_.get(); }
    int IsOptimizationOn() const { return batchOpen_; }
    int GetNoticeSuppression() const { return suppressNotices_; }
    void SetNoticeSuppression(int on) { suppressNotices_ = on; }
    CDBFieldSetInterface* GetFieldSetInterface() const { return fieldSets_.get(); }
    CDBAssetInterface* GetAssetInterface() const { return assets_.get(); }
    CDBFolderInterface* GetFolderInterface() const { return folders_.get(); }
    CDBThumbnailInterface* GetThumbnailInterface() const { return thumbnails_.get(); }
    CDBCategoryInterface* GetCategoryInterface() const { return categories_.get(); }
    CDBFileTypeInterface* GetFileTypeInterface() const { return fileTypes_.get(); }
    CDBLookupListInterface* GetLookupListInterface() const { return lookupLists_.get(); }
    CDBPhotoShareInterface* GetPhotoShareInterface() const { return shares_.get(); }
    CDBSyncDeviceInterface* GetSyncDeviceInterface() const { return syncDevices_.get(); }
    CDBQueryInterface* GetQueryInterface() const { return queries_.get(); }
    CDBMaintenanceInterface* GetMaintenanceInterface() const { return maintenance_.get(); }
    int GetLastEngineError() const { return engineError_; }
    const std::string& GetLastEngineText() const { return engineText_; }
    int GetLastFileError() const { return fileError_; }
    const std::string& GetLastFileText() const { return fileText_; }

    // ---- ITableConnection
    CODE4* GetCodeBase() override;
    const std::string& GetDBPath() const override { return path_; }
    int GetConnectionMode() const override { return mode_; }
    int GetOptimizationFlags() const override { return batchFlags_; }
    int TakeCodeBaseError(int engineResult) override;
    // Keeps errno's value and text and logs them as DB_STATUS_FILE_ERROR.
    int RecordWindowsError(int error) override;
    void Trace(const char* label, const char* message) override;
    void MarkChanged(std::uint32_t bits) override;
    CDBTableBase* GetTable(DBTableKind kind) override;
    CDBTableBase* GetThumbTable(std::int64_t definitionId) override;

private:
    struct Engine;
    int MakeEngine(int mode);
    int CheckVersion(int rebuild);
    int OpenCatalogue(int mode, int rebuild);
    void ReleaseInterfaces();
    int DeleteThumbTables(const std::string& folder);

    CDBConnection* owner_;
    std::unique_ptr<CDBCatalog> catalog_;
    std::unique_ptr<Engine> engine_;
    std::string path_;
    int mode_ = DB_MODE_SHARED;
    int engineError_ = 0;
    std::string engineText_;
    int fileError_ = 0;
    std::string fileText_;
    int batchOpen_ = 0;
    int batchFlags_ = 0;
    // The thumbnail tables the open batch tried to hold (held or not), compared by address only.
    std::vector<const CDBTableBase*> batchThumbs_;
    std::unique_ptr<CDBFieldSetInterface> fieldSets_;
    std::unique_ptr<CDBAssetInterface> assets_;
    std::unique_ptr<CDBFolderInterface> folders_;
    std::unique_ptr<CDBThumbnailInterface> thumbnails_;
    std::unique_ptr<CDBCategoryInterface> categories_;
    std::unique_ptr<CDBFileTypeInterface> fileTypes_;
    std::unique_ptr<CDBLookupListInterface> lookupLists_;
    std::unique_ptr<CDBPhotoShareInterface> shares_;
    std::unique_ptr<CDBSyncDeviceInterface> syncDevices_;
    std::unique_ptr<CDBQueryInterface> queries_;
    std::unique_ptr<CDBMaintenanceInterface> maintenance_;
    std::int64_t lastTraceCount_ = -1;
    int suppressNotices_ = 0;
};

class CDBConnection {
public:
    CDBConnection();
    virtual ~CDBConnection();
    CDBConnection(const CDBConnection&) = delete;
    CDBConnection& operator=(const CDBConnection&) = delete;

    // The diagnostic hook of the core's Trace: does nothing.
    virtual void Trace(const char* label, const char* message, const char* clock);

    int Connect(const char* path, int mode) { return core_->Connect(path, mode, 1); }
    int CreateCatalog(const char* path, int stayConnected, int overwrite)
    {
        return core_->CreateCatalog(path, stayConnected, overwrite);
    }
    int DeleteCatalog(const char* path) { return core_->DeleteCatalog(path); }
    int Disconnect() { return core_->Disconnect(1); }
    int IsConnected() const { return core_->IsConnected() ? 1 : 0; }
    int StartOptimization(int flags) { return core_->StartOptimization(flags); }
    int EndOptimization() { return core_->EndOptimization(); }
    const std::string& GetDBPath() const { return core_->GetDBPath(); }
    int GetConnectionMode() const { return core_->GetConnectionMode(); }
    int IsOptimizationOn() const { return core_->IsOptimizationOn(); }
    // Null until Connect has made the interfaces.
    CDBFieldSetInterface* GetFieldSetInterface() const { return core_->GetFieldSetInterface(); }
    CDBAssetInterface* GetAssetInterface() const { return core_->GetAssetInterface(); }
    CDBFolderInterface* GetFolderInterface() const { return core_->GetFolderInterface(); }
    CDBThumbnailInterface* GetThumbnailInterface() const { return core_->GetThumbnailInterface(); }
    CDBCategoryInterface* GetCategoryInterface() const { return core_->GetCategoryInterface(); }
    CDBFileTypeInterface* GetFileTypeInterface() const { return core_->GetFileTypeInterface(); }
    CDBLookupListInterface* GetLookupListInterface() const { return core_->GetLookupListInterface(); }
    CDBPhotoShareInterface* GetPhotoShareInterface() const { return core_->GetPhotoShareInterface(); }
    CDBSyncDeviceInterface* GetSyncDeviceInterface() const { return core_->GetSyncDeviceInterface(); }
    CDBQueryInterface* GetQueryInterface() const { return core_->GetQueryInterface(); }
    CDBMaintenanceInterface* GetMaintenanceInterface() const { return core_->GetMaintenanceInterface(); }
    CDBConnectionCore& GetCore() { return *core_; }

private:
    std::unique_ptr<CDBConnectionCore> core_;
};

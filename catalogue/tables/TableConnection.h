#pragma once
// What the catalogue's tables need of the rest of the catalogue: the connection that owns them
// (its engine instance and settings, catalogue folder, mode, batch flags, error recording, trace,
// change notices and the other tables of its catalogue), and the progress callback that long
// table operations report to (CDBProgressStepper gives one over a ProgressQueue). The connection
// core implements ITableConnection; the tests use the double in catalogue/tables/testing.
//
// Threads: a connection and its tables are used by one thread at a time.

#include "core/DBStatus.h"
#include "platform/xbase/XBase.h"

#include <cstdint>
#include <string>

class CDBTableBase;
// The queue through which a job on a service thread reports to its client (ProgressQueue.h).
class ProgressQueue;

// The tables a catalogue gives to the table layer by kind.
enum class DBTableKind {
    Asset,
    Folder,
    FolderRoot,
    FileType,
    LookupListItem,
    LookupValueItem,
    Category,
    JoinCategoryAsset,
    JoinSyncDeviceAsset,
    Temp,
    FieldSetField,
    AssetMoveWork,
    ShareDefinition,
    LookupList,
    SyncDevice,
    BackupRoot,
    CategoryRoot,
    AssetType,
    JoinAssetTypeFileType,
    ThumbDefn,
    FieldSetDefn,
};

// Connection modes.
enum : int {
    DB_MODE_SHARED = 0,
    DB_MODE_READ_ONLY = 1, // no table is repaired
    DB_MODE_EXCLUSIVE = 2,
    DB_MODE_EXCLUSIVE_NO_TABLES = 3,
};

// Batch flag: record locks stay in use and no table is locked whole.
constexpr int DB_BATCH_KEEP_RECORD_LOCKS = 0x100;

class ITableConnection {
public:
    virtual ~ITableConnection() = default;

    // The engine instance; the table layer saves, changes and restores its settings.
    virtual CODE4* GetCodeBase() = 0;
    // The catalogue folder, ending with '/'.
    virtual const std::string& GetDBPath() const = 0;
    virtual int GetConnectionMode() const = 0;
    // The flags of the open batch (0 without one).
    virtual int GetOptimizationFlags() const = 0;

    // With a non-zero engine result: keeps the engine's error code and its text, clears the
    // engine's error and answers DB_STATUS_ENGINE_ERROR; with 0 clears them and answers success.
    virtual int TakeCodeBaseError(int engineResult) = 0;
    // Keeps the system error (an errno value) with its text, logs it and answers
    // DB_STATUS_FILE_ERROR.
    virtual int RecordWindowsError(int error) = 0;
    // One diagnostic line labelled with the method that writes it.
    virtual void Trace(const char* label, const char* message) = 0;
    // A change notice for the catalogue with these change bits.
    virtual void MarkChanged(std::uint32_t bits) = 0;

    // The catalogue's table of that kind, or null when it holds none.
    virtual CDBTableBase* GetTable(DBTableKind kind) = 0;
    // The thumbnail table of a thumbnail definition, or null.
    virtual CDBTableBase* GetThumbTable(std::int64_t definitionId) = 0;
};

// The progress callback of the catalogue's maintenance jobs.
class MaintenanceProgress {
public:
    virtual ~MaintenanceProgress() = default;
    // 0 when the message is refused (the user cancelled).
    virtual int AddMessage(const char* text, int count) = 0;
    // 0 after the user cancelled.
    virtual int Step(int count) = 0;
};

#pragma once
// CDBMaintenanceInterface: the whole-catalogue jobs of the maintenance tool and the backup and
// restore wizards. Its operations fall into three groups, each in a source file of its own:
// moving catalogues in and out (export, import, merge, conversion), keeping a catalogue healthy
// (orphans, packing, folder contents, special folders, upgrade), and backup and restore.
//
// Threads: used by the thread that holds the connection; no lock of its own. The long jobs run on
// a worker thread and report through a ProgressQueue.

#include "catalogue/tables/ProgressQueue.h"
#include "core/DBRecords.h"

#include <cstdint>
#include <string>

class CDBConnectionCore;

class CDBMaintenanceInterface {
public:
    explicit CDBMaintenanceInterface(CDBConnectionCore* core);

    CDBConnectionCore* Core() const { return core_; }

    // ---- Export, import and conversion (MaintenanceExchange.cpp) ----
    //
    // With a queue, each ends with the final message (no payload, DB_SERVICE_SUCCESS for
    // success, else the status, at 100), except a conversion that ran: its converter reports.
    // A successful import or conversion raises the catalogue-changed notice (255).

    // format 0: the exchange document at path (items: 1 categories, 2 keywords, 4 image
    // information of the listed pictures, every picture for none); format 1: an exported
    // catalogue folder (only the listed pictures when there are some). The two folder texts
    // are the user's documents and desktop folders, which exported paths are made portable
    // against. DB_STATUS_BAD_ARGUMENT for a null path or another format,
    // DB_STATUS_NEEDS_EXCLUSIVE unless the connection is exclusive.
    int ExportCatalog(int format, int value, int items, const char* path, const std::int64_t* ids, int count,
                      const char* myDocuments, const char* desktop, ProgressQueue* queue);
    // format 0: the exchange document at source; format 1: the exported catalogue folder
    // source, merged (a disc catalogue refused with DB_STATUS_DISC_CATALOGUE). options are the
    // merge or import options, rootValue the icon of categories the import makes.
    // DB_STATUS_READ_ONLY on a read-only connection.
    int ImportCatalog(int format, const char* source, int options, int rootValue, int stepOffset,
                      ProgressQueue* queue);
    // The other open catalogue merged table by table into this one.
    int ImportCatalogFromConnection(class CDBConnection* other, int options, ProgressQueue* queue);
    // The catalogue of a disc in folder merged into this one; options must not be 0.
    int ImportCatalogFromCD(const char* folder, int options, int stepOffset, ProgressQueue* queue);
    // Converts an older catalogue (kind 1: sourcePath; 2: sourcePath and secondPath; 3:
    // sourcePath and third, a disc catalogue refused with DB_STATUS_DISC_CATALOGUE unless
    // force) into this one. Messages go to the caller's list only without a queue; the list is
    // the caller's whatever the outcome. DB_STATUS_BAD_ARGUMENT for a missing argument,
    // DB_STATUS_NEEDS_EXCLUSIVE, DB_STATUS_NO_CATALOGUE for another kind,
    // DB_STATUS_NOT_SUPPORTED when no converter is installed (LegacyCatalogConverter.h).
    int ConvertDatabase(int kind, const char* sourcePath, const char* secondPath, const char* third,
                        std::vector<std::string>* messages, ProgressQueue* queue, int force);
    // Converts the catalogue of one offline disc (source and second) under a root of its own.
    // DB_STATUS_BAD_ARGUMENT for a missing argument, DB_STATUS_NEEDS_EXCLUSIVE unless exclusive.
    int ConvertAmbryx(const char* discId, const char* discName, int value, const char* source, const char* second,
                      ProgressQueue* queue);

    // ---- Orphans, optimisation, folder contents, special folders, upgrade (MaintenanceJobs.cpp) ----

    // ---- Backup and restore (BackupRestore.cpp) ----

private:
    CDBConnectionCore* core_;

    // ---- State of export, import and conversion ----

    // ---- State of the maintenance jobs ----

    // ---- State of backup and restore ----
};

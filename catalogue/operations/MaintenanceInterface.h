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

    // ---- Orphans, optimisation, folder contents, special folders, upgrade (MaintenanceJobs.cpp) ----

    // ---- Backup and restore (BackupRestore.cpp) ----

private:
    CDBConnectionCore* core_;

    // ---- State of export, import and conversion ----

    // ---- State of the maintenance jobs ----

    // ---- State of backup and restore ----
};

#pragma once
// The upgrade of a catalogue of version 1.0 at patch level -1 to patch level 1: the Asset table's
// index file is built anew with the tags the Asset table seeks by (AssetTable.h) and the tags of
// the three user columns COL0000002, COL0000015 and COL0000047; every other user column of the
// FieldSetField table is marked not indexed; a Config record with patch level 1 is appended.
// The caller writes "ver.bin" afterwards.
//
// The step works on the table files with the connection's engine, with the engine's automatic
// index opening off while it lives (the setting is put back when it goes); the FieldSetField and
// Config tables, which it writes, are opened with their indexes so that these stay true.
//
// Threads: used by the thread that holds the connection, which has the catalogue to itself.

#include "platform/xbase/XBase.h"

#include <string>

class CatalogUpgradeStep {
public:
    virtual ~CatalogUpgradeStep() = default;
    // 0 on success, a positive engine result when a step met one (r4locked, ...), -1 when the
    // old index file cannot be deleted or a column is missing, a negative engine error.
    virtual int Run() = 0;
};

class AssetIndexUpgrade : public CatalogUpgradeStep {
public:
    // folder: the catalogue folder; engine: the connection's, which the step does not own.
    AssetIndexUpgrade(const char* folder, CODE4* engine);
    ~AssetIndexUpgrade() override;
    AssetIndexUpgrade(const AssetIndexUpgrade&) = delete;
    AssetIndexUpgrade& operator=(const AssetIndexUpgrade&) = delete;

    int Run() override;

private:
    int RebuildAssetIndex();
    int UnmarkOtherIndexedColumns();
    int AppendPatchLevel();
    // withIndex: the table's own index is kept up to date while the step writes.
    DATA4* OpenTable(const char* name, bool withIndex);
    int EngineResult(int rc) const;

    std::string folder_;
    CODE4* engine_;
    bool ownsEngine_ = false;
    int autoOpen_;
};

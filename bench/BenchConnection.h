#pragma once
// A catalogue connection in shared mode for the catalogue benches, as the connection core sets
// up its engine, with the tables of its catalogue registered by kind.

#include "catalogue/tables/DBTableBase.h"

#include <cstdio>
#include <map>
#include <string>

class BenchConnection : public ITableConnection {
public:
    explicit BenchConnection(std::string folder) : folder_(std::move(folder))
    {
        code4init(&engine_);
        engine_.errOpen = 0;
        engine_.errDefaultUnique = r4unique;
        engine_.accessMode = OPEN4DENY_NONE;
        engine_.lockAttempts = 3;
        engine_.lockEnforce = 1;
        engine_.optimize = 0;
        engine_.optimizeWrite = 0;
    }
    ~BenchConnection() override { code4initUndo(&engine_); }

    CODE4* GetCodeBase() override { return &engine_; }
    const std::string& GetDBPath() const override { return folder_; }
    int GetConnectionMode() const override { return DB_MODE_SHARED; }
    int GetOptimizationFlags() const override { return batchFlags; }
    int TakeCodeBaseError(int engineResult) override
    {
        if (engineResult != 0)
            std::fprintf(stderr, "engine error %d\n", error4code(&engine_) ? error4code(&engine_) : engineResult);
        error4set(&engine_, 0);
        return engineResult == 0 ? DB_STATUS_SUCCESS : DB_STATUS_ENGINE_ERROR;
    }
    int RecordWindowsError(int) override { return DB_STATUS_FILE_ERROR; }
    void Trace(const char*, const char*) override {}
    void MarkChanged(std::uint32_t) override {}
    CDBTableBase* GetTable(DBTableKind kind) override
    {
        auto it = tables.find(kind);
        return it == tables.end() ? nullptr : it->second;
    }
    CDBTableBase* GetThumbTable(std::int64_t) override { return nullptr; }

    std::map<DBTableKind, CDBTableBase*> tables;
    int batchFlags = 0;

private:
    std::string folder_;
    CODE4 engine_;
};

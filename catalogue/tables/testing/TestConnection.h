#pragma once
// The connection that table tests run with: a real engine instance with the settings a catalogue
// connection of the given mode gives it, on a private catalogue folder, with the trace, the error
// log and the change notices kept for the test to read. The tables a catalogue would give by kind
// are registered by the test. Used by one thread.

#include "catalogue/tables/TableConnection.h"
#include "testsupport/TempDir.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tabletest {

struct TraceLine {
    std::string label;
    std::string message;
};

class TestConnection : public ITableConnection {
public:
    // With a folder (ending with '/'), a second connection to the catalogue there.
    explicit TestConnection(int mode = DB_MODE_SHARED, const std::string& folder = "");
    ~TestConnection() override;

    CODE4* GetCodeBase() override { return &engine_; }
    const std::string& GetDBPath() const override { return folder_; }
    int GetConnectionMode() const override { return mode_; }
    int GetOptimizationFlags() const override { return batchFlags_; }
    int TakeCodeBaseError(int engineResult) override;
    int RecordWindowsError(int error) override;
    void Trace(const char* label, const char* message) override;
    void MarkChanged(std::uint32_t bits) override { changes.push_back(bits); }
    CDBTableBase* GetTable(DBTableKind kind) override;
    CDBTableBase* GetThumbTable(std::int64_t definitionId) override;

    void SetOptimizationFlags(int flags) { batchFlags_ = flags; }
    void SetTable(DBTableKind kind, CDBTableBase* table) { tables_[kind] = table; }
    void SetThumbTable(std::int64_t id, CDBTableBase* table) { thumbs_[id] = table; }
    // folder + name
    std::string Path(const std::string& name) const { return folder_ + name; }
    // Whether a trace line holds the text.
    bool Traced(const std::string& text) const;

    std::vector<TraceLine> trace;
    std::vector<std::string> errorLog; // one entry per engine or file error
    std::vector<std::uint32_t> changes;
    int lastEngineError = 0;
    std::string lastEngineText;
    long lastFileError = 0;
    std::string lastFileText;

private:
    struct Engine : CODE4 {
        TestConnection* owner = nullptr;
    };
    static void ErrorHook(CODE4* c4, int code, long extra, const char* desc1, const char* desc2, const char* desc3);

    testsupport::TempDir dir_{"lumvex-tables"};
    std::string folder_;
    int mode_;
    int batchFlags_ = 0;
    Engine engine_;
    std::map<DBTableKind, CDBTableBase*> tables_;
    std::map<std::int64_t, CDBTableBase*> thumbs_;
};

} // namespace tabletest

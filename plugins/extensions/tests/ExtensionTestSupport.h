#pragma once
// What the extension hosts' tests share: the test plug-ins built in the tree, a manager over a
// private folder of copies of them, and the report the plug-ins append to.

#include "core/RegKey.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace extensiontest {

inline std::string Built(const std::string& plugIn)
{
    return std::string(LUMVEX_TEST_PLUGIN_DIR) + "/" + plugIn + ".zpm";
}

// The lines the plug-ins appended to the file since the last call; the file starts again empty,
// so that each step of a test sees only its own lines.
inline std::vector<std::string> TakeLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    in.close();
    std::filesystem::remove(path);
    return lines;
}

// Sets an environment variable for the scope.
class EnvScope {
public:
    EnvScope(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
    ~EnvScope() { unsetenv(name_); }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    const char* name_;
};

class ExtensionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        report_ = folder_.file("report.txt");
        setenv("LUMVEX_TEST_REPORT", report_.c_str(), 1);
        setenv("LUMVEX_TEST_PLUGIN_LOG", log_.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("LUMVEX_TEST_REPORT");
        unsetenv("LUMVEX_TEST_PLUGIN_LOG");
    }

    // Copies the test plug-ins under their own names, and under others as (built, name) pairs,
    // then starts a manager and scans the families of the mask.
    PlugInManager& Start(std::initializer_list<const char*> plugIns,
                         std::vector<std::pair<std::string, std::string>> renamed = {},
                         int mask = LVX_FAMILY_COMMAND | LVX_FAMILY_PANE, std::vector<std::string> modules = {})
    {
        for (const char* plugIn : plugIns)
            std::filesystem::copy_file(Built(plugIn), plugIns_.file(std::string(plugIn) + ".zpm"),
                                       std::filesystem::copy_options::overwrite_existing);
        for (const auto& [built, name] : renamed)
            std::filesystem::copy_file(Built(built), plugIns_.file(name), std::filesystem::copy_options::overwrite_existing);
        for (const std::string& module : modules)
            std::filesystem::copy_file(module, plugIns_.file(std::filesystem::path(module).filename().string()),
                                       std::filesystem::copy_options::overwrite_existing);
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {});
        manager_->ScanFolders(mask);
        return *manager_;
    }

    // A second manager over the same folder and settings (the info caches written by the first).
    std::unique_ptr<PlugInManager> Restart(int mask = LVX_FAMILY_COMMAND | LVX_FAMILY_PANE)
    {
        manager_->WriteInfoCaches(-1);
        manager_->Shutdown();
        auto manager = std::make_unique<PlugInManager>();
        manager->SetJournalFolder(journal_.path());
        PlugInHostRecord host;
        host.companyName = "Qor Systems";
        host.productName = "Lumvex";
        EXPECT_TRUE(manager->Init(host));
        manager->BeginUnattended();
        manager->ScanFolders(mask);
        return manager;
    }

    // The report's lines since the last call; the report starts again empty.
    std::vector<std::string> TakeReport() { return TakeLines(report_); }

    std::vector<std::string> TakeLog() { return TakeLines(log_); }

    static CX_PlugIn* Command(PlugInManager& manager, const std::string& fileName)
    {
        Table<CX_PlugIn> table;
        manager.GetCommandPlugIns(table);
        for (std::int32_t i = 0; i < table.GetCount(); ++i)
            if (table[i]->GetFileName() == fileName)
                return table[i];
        return nullptr;
    }

    static PX_PlugIn* Pane(PlugInManager& manager, const std::string& fileName)
    {
        Table<PX_PlugIn> table;
        manager.GetPanePlugIns(table);
        for (std::int32_t i = 0; i < table.GetCount(); ++i)
            if (table[i]->GetFileName() == fileName)
                return table[i];
        return nullptr;
    }

    testsupport::TempDir plugIns_{"plugins"};
    testsupport::TempDir journal_{"journal"};
    testsupport::TempDir folder_{"files"};
    std::string report_;
    std::string log_ = folder_.file("plugin-calls.log");
    std::unique_ptr<PlugInManager> manager_;
};

} // namespace extensiontest

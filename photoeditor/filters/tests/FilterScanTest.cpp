// The module list: the folder list and its saving, the scan with its cache, and reading filter
// descriptions from our own modules and from Windows modules (made by make_pe.py).
#include "photoeditor/filters/AdobePlugInManager.h"
#include "photoeditor/filters/ModuleResources.h"

#include "platform/settings/Registry.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using filters::AdobeFilterPlugin;
using filters::AdobePlugInManager;

constexpr char kProfile[] = "Software\\Qor Systems\\QOR Photo Editor\\31";
const std::string kFolders = std::string(kProfile) + "\\PluginFolders";

std::string TestModule(const char* name)
{
    return std::string(LUMVEX_TEST_FILTER_DIR) + "/" + name;
}

void CopyModule(const std::string& from, const std::string& to)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

void SetText(HKEY root, const std::string& keyPath, const char* name, const std::string& text)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(root, keyPath.c_str(), KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

std::string GetText(const std::string& keyPath, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, keyPath.c_str(), KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    char text[512] = {};
    DWORD size = sizeof text, type = 0;
    const LONG status = RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::string(text) : "<none>";
}

bool KeyExists(const std::string& keyPath)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, keyPath.c_str(), KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::vector<std::string> Names(const AdobePlugInManager& manager)
{
    std::vector<std::string> names;
    for (int i = 0; i < manager.GetPlugInCount(); ++i)
        for (int f = 0; f < manager.GetPlugIn(i)->GetFilterCount(); ++f)
            names.push_back(manager.GetPlugIn(i)->GetFilter(f)->name);
    return names;
}

class FilterScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegDeleteTree(HKEY_CURRENT_USER, "Software");
        RegDeleteTree(HKEY_LOCAL_MACHINE, "Software");
    }

    testsupport::TempDir folder_{"filters"};
    int autoScan_ = 0;
};

TEST_F(FilterScan, NoFoldersAndNoPhotoshopFolderGiveAnEmptyListAndNoCacheKey)
{
    AdobePlugInManager manager(kProfile);
    manager.SetAutoScanOption(&autoScan_);
    // A Photoshop folder that holds a module is not looked at while the option is off.
    CopyModule(TestModule("Invert.8bf"), folder_.file("Invert.8bf"));
    SetText(HKEY_CURRENT_USER, "Software\\Adobe\\Photoshop\\9.0", "PlugInDirectory", folder_.path());
    SetText(HKEY_CURRENT_USER, manager.CacheKeyPath(), "/gone.8bf", "old");
    manager.LoadFolderList();
    EXPECT_EQ(manager.Rescan(nullptr), 0);
    EXPECT_EQ(manager.GetPlugInCount(), 0);
    EXPECT_TRUE(manager.HasScanned());
    EXPECT_FALSE(KeyExists(manager.CacheKeyPath()));
}

TEST_F(FilterScan, FoldersKeepTheirTextWhileThePhotoshopFolderLosesOneTrailingSeparator)
{
    testsupport::TempDir photoshop("photoshop");
    CopyModule(TestModule("Invert.8bf"), folder_.file("Invert.8bf"));
    CopyModule(TestModule("Cancel.8bf"), photoshop.file("Cancel.8bf"));
    SetText(HKEY_CURRENT_USER, kFolders, "PhotoshopPI_Folder0", folder_.path() + "/");
    SetText(HKEY_CURRENT_USER, "Software\\Adobe\\Photoshop\\9.0", "PlugInDirectory", "/elsewhere");
    SetText(HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop\\7.0\\PluginPath", "", photoshop.path() + "/");
    autoScan_ = 1;
    AdobePlugInManager manager(kProfile);
    manager.SetAutoScanOption(&autoScan_);
    manager.LoadFolderList();
    std::vector<std::pair<int, int>> steps;
    manager.Rescan([&steps](int index, int count) { steps.emplace_back(index, count); });

    ASSERT_EQ(manager.GetPlugInCount(), 2);
    // Sorted by the first filter's category, descending: "Test" before "Another".
    EXPECT_EQ(manager.GetPlugIn(0)->Path(), folder_.path() + "//Invert.8bf");
    EXPECT_EQ(manager.GetPlugIn(1)->Path(), photoshop.path() + "/Cancel.8bf");
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 2}}));
    // The Photoshop folder is never part of the user's list.
    ASSERT_EQ(manager.GetFolderCount(), 1);
    char text[300];
    manager.GetFolder(0, text, sizeof text);
    EXPECT_EQ(text, folder_.path() + "/");
    manager.GetFolder(0, text, 4);
    EXPECT_EQ(std::string(text), folder_.path().substr(0, 3));
}

TEST_F(FilterScan, TheCacheSparesReadingAnUnchangedModuleAndAChangedOneIsReadAgain)
{
    const std::string module = folder_.file("Invert.8bf");
    CopyModule(TestModule("Invert.8bf"), module);
    SetText(HKEY_CURRENT_USER, kFolders, "PhotoshopPI_Folder0", folder_.path());
    {
        AdobePlugInManager manager(kProfile);
        manager.SetAutoScanOption(&autoScan_);
        manager.LoadFolderList();
        manager.Rescan(nullptr);
        EXPECT_EQ(Names(manager), std::vector<std::string>{"Invert"});
    }
    // The stored value names another filter at the file's own time: the scan believes it.
    HKEY key = nullptr;
    const std::string cacheKey = std::string(kProfile) + "\\PhotoshopPlugins";
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, cacheKey.c_str(), KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    BYTE value[64] = {};
    DWORD size = sizeof value, type = 0;
    ASSERT_EQ(RegQueryValueEx(key, module.c_str(), &type, value, &size), ERROR_SUCCESS);
    ASSERT_EQ(size, 12u + 4 + 7 + 4 + 5); // time, count, "Invert" and "Test" with their lengths and zeros
    std::memcpy(value + 16, "Cached", 6);
    RegSetValueEx(key, module.c_str(), REG_BINARY, value, size);
    RegCloseKey(key);

    AdobePlugInManager manager(kProfile);
    manager.SetAutoScanOption(&autoScan_);
    manager.LoadFolderList();
    manager.Rescan(nullptr);
    EXPECT_EQ(Names(manager), std::vector<std::string>{"Cached"});
    EXPECT_FALSE(manager.GetPlugIn(0)->IsLoaded());

    std::filesystem::last_write_time(module, std::filesystem::last_write_time(module) + std::chrono::seconds(5));
    manager.Rescan(nullptr);
    EXPECT_EQ(Names(manager), std::vector<std::string>{"Invert"});
    AdobeFilterPlugin reread(module);
    EXPECT_EQ(reread.ReadCache(cacheKey), 0);
    EXPECT_EQ(reread.GetFilter(0)->name, "Invert");
}

TEST_F(FilterScan, TheFolderListIsSavedWithIndicesFromZero)
{
    SetText(HKEY_CURRENT_USER, kFolders, "PhotoshopPI_Folder0", "/a");
    SetText(HKEY_CURRENT_USER, kFolders, "PhotoshopPI_Folder1", "/b");
    SetText(HKEY_CURRENT_USER, kFolders, "PhotoshopPI_Folder2", "/c");
    SetText(HKEY_CURRENT_USER, kFolders, "PhotoshopPI_Folder4", "/e");
    {
        AdobePlugInManager manager(kProfile);
        manager.SetAutoScanOption(&autoScan_);
        manager.LoadFolderList();
        EXPECT_EQ(manager.GetFolderCount(), 3);
        manager.RemoveAllFolders();
        manager.AddFolder("/x");
        manager.AddFolder("/x");
        manager.AddFolder("/X");
        EXPECT_EQ(manager.GetFolderCount(), 2);
        manager.Rescan(nullptr);
    }
    EXPECT_EQ(GetText(kFolders, "PhotoshopPI_Folder0"), "/x");
    EXPECT_EQ(GetText(kFolders, "PhotoshopPI_Folder1"), "/X");
    EXPECT_EQ(GetText(kFolders, "PhotoshopPI_Folder2"), "<none>");
    EXPECT_EQ(GetText(kFolders, "PhotoshopPI_Folder4"), "/e");
}

TEST_F(FilterScan, NothingIsWrittenBackWithoutAScan)
{
    SetText(HKEY_CURRENT_USER, kFolders, "PhotoshopPI_Folder0", "/a");
    {
        AdobePlugInManager manager(kProfile);
        manager.LoadFolderList();
        manager.RemoveAllFolders();
    }
    EXPECT_EQ(GetText(kFolders, "PhotoshopPI_Folder0"), "/a");
}

class WindowsModules : public FilterScan {
protected:
    void SetUp() override
    {
        FilterScan::SetUp();
        const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(
            {"/usr/bin/python3", std::string(LUMVEX_FILTER_TESTS_DIR) + "/make_pe.py", folder_.path()});
        ASSERT_EQ(answer.status, 0) << answer.output;
    }

    filters::ModuleResources Read(const char* name) { return filters::ReadModuleResourcesFromFile(folder_.file(name)); }
};

TEST_F(WindowsModules, AreListedWithTheirCategoriesButCannotRun)
{
    SetText(HKEY_CURRENT_USER, kFolders, "PhotoshopPI_Folder0", folder_.path());
    AdobePlugInManager manager(kProfile);
    manager.SetAutoScanOption(&autoScan_);
    manager.LoadFolderList();
    manager.Rescan(nullptr);
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> listed;
    for (int i = 0; i < manager.GetPlugInCount(); ++i) {
        AdobeFilterPlugin* plugIn = manager.GetPlugIn(i);
        EXPECT_FALSE(plugIn->IsRunnable());
        for (int f = 0; f < plugIn->GetFilterCount(); ++f)
            listed[std::filesystem::path(plugIn->Path()).filename()].emplace_back(plugIn->GetFilter(f)->category,
                                                                                  plugIn->GetFilter(f)->name);
    }
    using Filters = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(listed["TwoFilters.8bf"], (Filters{{"Blur", "Blur more"}, {"Stylize", "Emboss"}}));
    EXPECT_EQ(listed["OldStyle.8bf"], (Filters{{"Sharpen", "Sharpen edges"}}));
    // The refused kind ends the reading after the first filter; the module stays listed.
    EXPECT_EQ(listed["Refused.8bf"], (Filters{{"Other", "Accepted"}}));

    AdobeFilterPlugin windows(folder_.file("TwoFilters.8bf"));
    EXPECT_EQ(windows.Load(), -1);
    EXPECT_FALSE(windows.IsLoaded());
}

TEST_F(WindowsModules, DescriptionsFollowTheirRules)
{
    std::vector<filters::FilterDescription> found;
    EXPECT_EQ(filters::ReadFilterDescriptions(Read("Refused.8bf"), &found), -4);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].entryName, "AcceptedEntry");
    EXPECT_TRUE(found[0].hasCaseInfo);

    EXPECT_EQ(filters::ReadFilterDescriptions(Read("OldStyle.8bf"), &found), 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].entryName, "ENTRYPOINT1");

    filters::ModuleResources unpaired = Read("OldStyle.8bf");
    unpaired.resources.pop_back();
    EXPECT_EQ(filters::ReadFilterDescriptions(unpaired, &found), -999);
    EXPECT_EQ(filters::ReadFilterDescriptions(filters::ModuleResources{}, &found), -3);
}

TEST_F(WindowsModules, EveryCutOfAModuleIsReadWithinItsBytes)
{
    std::ifstream file(folder_.file("TwoFilters.8bf"), std::ios::binary);
    const std::vector<std::uint8_t> whole{std::istreambuf_iterator<char>(file), {}};
    ASSERT_EQ(filters::ReadModuleResources(whole.data(), whole.size()).OfType("PiPL").size(), 2u);
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        const filters::ModuleResources resources = filters::ReadModuleResources(cut.data(), cut.size());
        std::vector<filters::FilterDescription> found;
        filters::ReadFilterDescriptions(resources, &found);
        ASSERT_LE(resources.resources.size(), 2u);
    }
    const filters::ModuleResources truncated = Read("Truncated.8bf");
    EXPECT_EQ(truncated.format, filters::ModuleFormat::Pe);
    EXPECT_EQ(truncated.OfType("PiPL").size(), 1u);
}

TEST(FilterModules, OurModulesAreDescribedFromTheirFileWithoutLoading)
{
    AdobeFilterPlugin plugIn(TestModule("Invert.8bf"));
    ASSERT_EQ(plugIn.ReadDescriptions(), 0);
    EXPECT_TRUE(plugIn.IsRunnable());
    EXPECT_FALSE(plugIn.IsLoaded());
    ASSERT_EQ(plugIn.GetFilterCount(), 1);
    const AdobeFilterPlugin::FilterInfo& filter = *plugIn.GetFilter(0);
    EXPECT_EQ(filter.name, "Invert");
    EXPECT_EQ(filter.category, "Test");
    EXPECT_EQ(filter.entryName, "InvertEntry");
    EXPECT_TRUE(filter.hasCaseInfo);
    char text[4];
    plugIn.GetFilterName(0, text, sizeof text);
    EXPECT_STREQ(text, "Inv");
    plugIn.GetFilterCategory(5, text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST(FilterModules, OnlyTheUsersOwnModulesThatNoOneElseMayWriteAreLoaded)
{
    testsupport::TempDir folder("filters");
    const std::string module = folder.file("Invert.8bf");
    CopyModule(TestModule("Invert.8bf"), module);
    AdobeFilterPlugin plugIn(module);
    ASSERT_EQ(plugIn.Load(), 0);
    EXPECT_NE(plugIn.GetFilter(0)->entry, nullptr);
    plugIn.Unload();
    EXPECT_EQ(plugIn.GetFilter(0)->entry, nullptr);

    std::filesystem::permissions(module, std::filesystem::perms::others_write, std::filesystem::perm_options::add);
    EXPECT_EQ(plugIn.Load(), -1);
    EXPECT_FALSE(plugIn.IsLoaded());
    EXPECT_EQ(AdobeFilterPlugin("").Load(), -1);
}

} // namespace

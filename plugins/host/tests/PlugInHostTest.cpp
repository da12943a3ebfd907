#include "core/RegKey.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/Quarantine.h"
#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* const kEveryTestPlugIn[] = {"IDP_Good",  "IDP_NoStep",     "IDP_Refuse",  "IDP_Both",
                                        "IDP_Crash", "IDP_BadVersion", "IDP_NoDecode"};

std::string Built(const std::string& plugIn)
{
    return std::string(LUMVEX_TEST_PLUGIN_DIR) + "/" + plugIn + ".zpm";
}

std::vector<std::string> Names(Table<PlugIn>& table)
{
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < table.GetCount(); ++i)
        names.push_back(table[i]->GetFileName());
    return names;
}

// A picture in memory with its file name; every byte is available at once.
struct Picture {
    std::string name;
    std::string bytes = "LVXT and some pixels";
    IdpOpenRecord record{};

    explicit Picture(std::string path) : name(std::move(path))
    {
        record.name = name.c_str();
        record.data = reinterpret_cast<const uint8_t*>(bytes.data());
        record.size = bytes.size();
        record.read = [](void* user, size_t, size_t* available) -> int32_t {
            *available = static_cast<Picture*>(user)->bytes.size();
            return 1;
        };
        record.readUserData = this;
    }
};

// Each test gets empty plug-in settings, its own plug-in folder (copies of the chosen test
// modules), its own call journal and a log of the modules' Init and Free calls.
class PlugInHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, "Software\\Qor Systems");
        DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, "Software\\Qor Systems");
        for (const char* helper :
             {"SOFTWARE\\Microsoft", "SOFTWARE\\Apple Computer, Inc.", "SOFTWARE\\AFPL Ghostscript"})
            DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, helper);
        RegKey key;
        key.Open(HKEY_CURRENT_USER, PlugInManager::kKey);
        key.WriteString("PIFolderV2", folder_.path().c_str());
        setenv("LUMVEX_TEST_PLUGIN_LOG", log_.c_str(), 1);
        fs::remove(log_);
    }

    void TearDown() override { unsetenv("LUMVEX_TEST_PLUGIN_LOG"); }

    void Install(std::initializer_list<const char*> plugIns)
    {
        for (const char* plugIn : plugIns)
            fs::copy_file(Built(plugIn), folder_.file(std::string(plugIn) + ".zpm"),
                          fs::copy_options::overwrite_existing);
    }

    static PlugInHostRecord Host()
    {
        PlugInHostRecord host;
        host.companyName = "Qor Systems";
        host.productName = "Lumvex";
        return host;
    }

    std::unique_ptr<PlugInManager> Start(bool unattended = true)
    {
        auto manager = std::make_unique<PlugInManager>();
        manager->SetJournalFolder(journal_.path());
        EXPECT_TRUE(manager->Init(Host()));
        if (unattended)
            manager->BeginUnattended();
        return manager;
    }

    // Waits (with a deadline) until a module logged the line; the log stays as it is.
    bool WaitForLogLine(const std::string& wanted)
    {
        // The modules only write their log.
        return testsupport::WaitUntil(
            [&] {
                std::ifstream in(log_);
                for (std::string line; std::getline(in, line);)
                    if (line == wanted)
                        return true;
                return false;
            },
            std::chrono::seconds(20));
    }

    // The lines the modules logged since the last call, and the log emptied.
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> lines;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        in.close();
        fs::remove(log_);
        return lines;
    }

    static ID_PlugIn* Decoder(PlugInManager& manager, const std::string& fileName)
    {
        Table<ID_PlugIn> decoders;
        manager.GetDecoders(decoders);
        for (std::int32_t i = 0; i < decoders.GetCount(); ++i)
            if (decoders[i]->GetFileName() == fileName)
                return decoders[i];
        return nullptr;
    }

    static std::vector<std::string> CacheValueNames(const char* family)
    {
        RegKey key;
        key.Open(HKEY_LOCAL_MACHINE, (std::string(PlugInManager::kKey) + "\\InfoCache\\" + family).c_str());
        StringTable names;
        names.SetOwnsItems(true);
        key.ListValueNames(names);
        std::vector<std::string> result;
        for (std::int32_t i = 0; i < names.GetCount(); ++i)
            result.push_back(std::string(files::FileName(names[i])));
        std::sort(result.begin(), result.end());
        return result;
    }

    testsupport::TempDir folder_{"plugins"};
    testsupport::TempDir journal_{"journal"};
    testsupport::TempDir pictures_{"pictures"};
    std::string log_ = testsupport::RunFolder() + "/plugin-calls.log";
};

TEST_F(PlugInHost, AScanListsTheValidPlugInsSortedAndASecondScanLoadsNone)
{
    Install({"IDP_Good", "IDP_NoStep", "IDP_Refuse", "IDP_Both", "IDP_Crash", "IDP_BadVersion", "IDP_NoDecode"});
    {
        auto manager = Start();
        EXPECT_EQ(manager->ScanFolders(PlugInManager::kAllFamilies), 5);
        Table<PlugIn> decoders, encoders;
        manager->GetFamilySnapshot(PlugInManager::kDecoder, decoders);
        manager->GetFamilySnapshot(PlugInManager::kEncoder, encoders);
        EXPECT_EQ(Names(decoders),
                  (std::vector<std::string>{"IDP_Both.zpm", "IDP_Crash.zpm", "IDP_Good.zpm", "IDP_NoStep.zpm"}));
        EXPECT_EQ(Names(encoders), (std::vector<std::string>{"IDP_Both.zpm"}));
        for (std::int32_t i = 0; i < decoders.GetCount(); ++i) {
            EXPECT_EQ(decoders[i]->GetOrder(), i);
            EXPECT_FALSE(decoders[i]->IsLoaded());
        }
        std::vector<std::string> log = TakeLog();
        for (const char* plugIn : {"IDP_Good", "IDP_Refuse", "IDP_Both", "IDP_Crash", "IDP_BadVersion"})
            EXPECT_NE(std::find(log.begin(), log.end(), std::string(plugIn) + " init"), log.end()) << plugIn;
    }
    // Refused and unreadable modules write no cache, so they are examined again; a module
    // without a decoder's required export is cached as none.
    EXPECT_EQ(CacheValueNames("IDP"), (std::vector<std::string>{"IDP_Both.zpm", "IDP_Crash.zpm", "IDP_Good.zpm",
                                                                "IDP_NoDecode.zpm", "IDP_NoStep.zpm"}));
    // Every module was examined as an encoder too: only one is, the others are cached as none.
    EXPECT_EQ(CacheValueNames("IEP").size(), 7u);

    {
        auto manager = Start();
        EXPECT_EQ(manager->ScanFolders(PlugInManager::kAllFamilies), 5);
        std::vector<std::string> log = TakeLog();
        std::sort(log.begin(), log.end());
        EXPECT_EQ(log, (std::vector<std::string>{"IDP_BadVersion init", "IDP_Refuse init"}));
        ID_PlugIn* good = Decoder(*manager, "IDP_Good.zpm");
        ASSERT_NE(good, nullptr);
        int count = 0;
        const IDP_FormatInfoS* formats = good->GetFormats(&count);
        ASSERT_EQ(count, 2);
        EXPECT_STREQ(formats[0].longName, "Test picture IDP_Good");
        EXPECT_EQ(std::string(formats[0].extensions, 10), std::string("lvxt\0lvx\0\0", 10));
        EXPECT_STREQ(formats[0].text, "made for tests");
        EXPECT_EQ(formats[1].text, nullptr);
        EXPECT_EQ(formats[1].flags, 4u);
        EXPECT_EQ(good->GetFlags(), PlugIn::kDescribed | PlugIn::kEnabled | PlugIn::kHasDialog | PlugIn::kHasHelp);
    }

    // A changed module is described again, and keeps the order it had.
    fs::last_write_time(folder_.file("IDP_Good.zpm"), fs::file_time_type::clock::now() + std::chrono::hours(1));
    {
        auto manager = Start();
        manager->ScanFolders(LVX_FAMILY_DECODER);
        std::vector<std::string> log = TakeLog();
        EXPECT_NE(std::find(log.begin(), log.end(), "IDP_Good init"), log.end());
        EXPECT_EQ(std::count(log.begin(), log.end(), "IDP_Crash init"), 0);
        EXPECT_EQ(Decoder(*manager, "IDP_Good.zpm")->GetOrder(), 2);
    }
}

// Edits the stored info cache value of a module in place.
void EditCache(const std::string& modulePath, const std::function<void(std::vector<BYTE>&)>& edit)
{
    RegKey key;
    key.Open(HKEY_LOCAL_MACHINE, (std::string(PlugInManager::kKey) + "\\InfoCache\\IDP").c_str());
    DWORD size = 0;
    std::unique_ptr<BYTE[]> value(key.ReadValueAlloc(modulePath.c_str(), &size));
    ASSERT_NE(value, nullptr);
    std::vector<BYTE> bytes(value.get(), value.get() + size);
    edit(bytes);
    ASSERT_EQ(key.WriteBinary(modulePath.c_str(), bytes.data(), static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
}

constexpr std::size_t kHeaderChunk = 2 + 18;

struct CacheCase {
    const char* what;
    std::function<void(std::vector<BYTE>&)> edit;
    bool loadedAgain;
    bool listed;
};

TEST_F(PlugInHost, InfoCacheValuesAreReadAsFarAsTheyAreSound)
{
    Install({"IDP_Good"});
    const std::string path = folder_.file("IDP_Good.zpm");
    const CacheCase cases[] = {
        {"unchanged", [](std::vector<BYTE>&) {}, false, true},
        {"version 99",
         [](std::vector<BYTE>& v) {
             v[18] = 99;
             v[19] = 0;
         },
         true, true},
        {"a longer header from a newer host",
         [](std::vector<BYTE>& v) {
             v[0] = 22;
             v.insert(v.begin() + kHeaderChunk, {1, 2, 3, 4});
         },
         false, true},
        {"a format chunk cut short", [](std::vector<BYTE>& v) { v.erase(v.end() - 10, v.end()); }, true, true},
        {"a format count beyond the chunks", [](std::vector<BYTE>& v) { v[kHeaderChunk + 2 + 52] = 3; }, true, true},
        {"no plug-in of the family",
         [](std::vector<BYTE>& v) {
             v[4] &= static_cast<BYTE>(~PlugIn::kDescribed);
             v.resize(kHeaderChunk);
         },
         false, false},
    };
    for (const CacheCase& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, "Software\\Qor Systems");
        Start()->ScanFolders(LVX_FAMILY_DECODER);
        TakeLog();
        EditCache(path, c.edit);
        auto manager = Start();
        manager->ScanFolders(LVX_FAMILY_DECODER);
        std::vector<std::string> log = TakeLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), "IDP_Good init"), c.loadedAgain ? 1 : 0);
        ID_PlugIn* good = Decoder(*manager, "IDP_Good.zpm");
        ASSERT_EQ(good != nullptr, c.listed);
        if (good) {
            int count = 0;
            EXPECT_STREQ(good->GetFormats(&count)[1].shortName, "LVXU");
            EXPECT_EQ(count, 2);
        }
    }
}

TEST_F(PlugInHost, AnUpdatedModuleKeepsTheUsersOrder)
{
    Install({"IDP_Good", "IDP_NoStep"});
    Start()->ScanFolders(LVX_FAMILY_DECODER);
    EditCache(folder_.file("IDP_NoStep.zpm"), [](std::vector<BYTE>& v) {
        v[2] = 0; // the user put it first
        v[3] = 0;
    });
    EditCache(folder_.file("IDP_Good.zpm"), [](std::vector<BYTE>& v) {
        v[2] = 1;
        v[3] = 0;
    });
    fs::last_write_time(folder_.file("IDP_NoStep.zpm"), fs::file_time_type::clock::now() + std::chrono::hours(1));
    TakeLog();
    auto manager = Start();
    manager->ScanFolders(LVX_FAMILY_DECODER);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"IDP_NoStep init", "IDP_NoStep free"}));
    Table<PlugIn> decoders;
    manager->GetFamilySnapshot(PlugInManager::kDecoder, decoders);
    EXPECT_EQ(Names(decoders), (std::vector<std::string>{"IDP_NoStep.zpm", "IDP_Good.zpm"}));
}

TEST_F(PlugInHost, CallsAnswerThePlugInsResultOrTheFamilysCodes)
{
    Install({"IDP_Good", "IDP_NoStep", "IDP_Both"});
    auto manager = Start();
    manager->ScanFolders(PlugInManager::kAllFamilies);
    ID_PlugIn* good = Decoder(*manager, "IDP_Good.zpm");
    ID_PlugIn* noStep = Decoder(*manager, "IDP_NoStep.zpm");
    ASSERT_TRUE(good && noStep);

    Picture picture(pictures_.file("a.lvxt"));
    LvxImageHandle image = nullptr;
    ASSERT_EQ(good->OpenImage(&picture.record, &image), 0);
    EXPECT_TRUE(good->IsLoaded());
    IdpImageInfo info{};
    EXPECT_EQ(good->GetImageInfo(image, &info), 0);
    EXPECT_EQ(info.height, 3);
    IdpPageInfo page{};
    EXPECT_EQ(good->GetPageInfo(image, 1, &page), -9);
    IdpDecodeParams params{};
    IdpDecodeOutput output{};
    EXPECT_EQ(good->PageDecode(image, &params, &output), 0);
    ASSERT_NE(output.dib, nullptr);
    std::free(output.dib); // the decoded page is the host's
    EXPECT_EQ(good->CloseImage(image), 0);

    Picture other(pictures_.file("b.lvxt"));
    other.bytes = "not a test picture";
    other.record.size = other.bytes.size();
    other.record.data = reinterpret_cast<const uint8_t*>(other.bytes.data());
    EXPECT_EQ(good->OpenImage(&other.record, &image), -6);

    // Missing optional exports: the not-implemented code, nothing loaded for it.
    ASSERT_EQ(noStep->OpenImage(&picture.record, &image), 0);
    IdpDecodeStartInfo start{};
    EXPECT_EQ(noStep->PageDecodeStart(image, &params, &start), -4);
    EXPECT_EQ(noStep->ShowPlugInDialog(nullptr), -4);
    EXPECT_EQ(noStep->GetFlags() & (PlugIn::kHasDialog | PlugIn::kHasHelp), 0);
    EXPECT_EQ(noStep->CloseImage(image), 0);

    // A disabled plug-in is not called.
    good->SetEnabled(false);
    EXPECT_EQ(good->OpenImage(&picture.record, &image), -14);
    good->Unload();
    EXPECT_EQ(good->GetImageInfo(nullptr, &info), -14);
    EXPECT_FALSE(good->IsLoaded());

    // The encoder family of the same module answers with its own codes.
    Table<IE_PlugIn> encoders;
    manager->GetEncoders(encoders);
    ASSERT_EQ(encoders.GetCount(), 1);
    EXPECT_EQ(encoders[0]->ShowPlugInDialog(nullptr), -4);
    encoders[0]->SetEnabled(false);
    EXPECT_EQ(encoders[0]->GetError(-1000, nullptr, 0), -12);

    EXPECT_EQ(manager->LoadPlugInByName("idp_nostep.ZPM"), 0);
    EXPECT_TRUE(noStep->IsLoaded());
    EXPECT_EQ(manager->LoadPlugInByName("IDP_Missing.zpm"), -1);
}

TEST_F(PlugInHost, ErrorTextsComeFromThePlugInOrTheFamilysTable)
{
    Install({"IDP_Good"});
    auto manager = Start();
    manager->ScanFolders(LVX_FAMILY_DECODER);
    ID_PlugIn* good = Decoder(*manager, "IDP_Good.zpm");
    ASSERT_NE(good, nullptr);
    char text[256];
    EXPECT_EQ(PlugInManager::GetDecoderErrorText(nullptr, good, -1000, text, sizeof(text)), 0);
    EXPECT_STREQ(text, "the test plug-in's own failure");
    EXPECT_EQ(PlugInManager::GetCommandErrorText(nullptr, good, -1000, text, sizeof(text)), 0);
    EXPECT_STREQ(text, "發生一個內部錯誤。");

    struct Case {
        LONG (*get)(HINSTANCE, PlugIn*, LONG, char*, int);
        LONG code;
        const char* text;
    } cases[] = {
        {&PlugInManager::GetDecoderErrorText, -9, "指定頁面不存在。 "},
        {&PlugInManager::GetDecoderErrorText, -14, "發生一個內部錯誤。"},
        {&PlugInManager::GetEncoderErrorText, -12, "發生一個內部錯誤。"},
        {&PlugInManager::GetEncoderErrorText, -13, "指定的音訊檔案不存在或無效。"},
        {&PlugInManager::GetArchiveErrorText, -1, "無法辨識來源資料格式。"},
        {&PlugInManager::GetArchiveErrorText, -14, "發生一個內部錯誤。"},
        {&PlugInManager::GetCommandErrorText, -5, "外掛程式不支援所要求的指令。"},
        {&PlugInManager::GetCommandErrorText, -12, "發生一個內部錯誤。"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.get(nullptr, nullptr, c.code, text, sizeof(text)), 0);
        EXPECT_STREQ(text, c.text) << c.code;
    }
}

// A fault inside a call: the call answers -14, the reaction runs and the program goes on.
struct FaultCase {
    const char* name; // the picture's file name asks the test plug-in how to fail
    bool unattended;
    bool userSaysYes;
    bool quarantined;
    bool dialogShown;
    bool stillEnabled;
    bool dialogsSuppressed = false;
};

class PlugInFaults : public PlugInHost, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PlugInFaults, TheCallAnswersTheDisabledCodeAndTheReactionRuns)
{
    const FaultCase& c = GetParam();
    Install({"IDP_Crash", "IDP_Good"});
    auto manager = Start(c.unattended);
    int dialogs = 0;
    manager->SetFaultDialog([&](PlugIn&) { return ++dialogs > 0; });
    if (c.dialogsSuppressed) {
        // Two jobs suppress; the first to end leaves the other's suppression in force.
        manager->SuppressFaultDialogs();
        manager->SuppressFaultDialogs();
        manager->AllowFaultDialogs();
    }
    int questions = 0;
    manager->GetQuarantine().SetAskHook([&](const char*) {
        ++questions;
        return c.userSaysYes;
    });
    manager->ScanFolders(LVX_FAMILY_DECODER);
    ID_PlugIn* crash = Decoder(*manager, "IDP_Crash.zpm");
    ASSERT_NE(crash, nullptr);

    Picture picture(pictures_.file(c.name));
    LvxImageHandle image = nullptr;
    ASSERT_EQ(crash->OpenImage(&picture.record, &image), 0);
    IdpImageInfo info{};
    EXPECT_EQ(crash->GetImageInfo(image, &info), -14);
    EXPECT_EQ(questions, c.unattended ? 0 : 1);
    EXPECT_EQ(dialogs, c.dialogShown ? 1 : 0);
    EXPECT_EQ(crash->IsEnabled(), c.stillEnabled);
    std::vector<std::string> listed = manager->GetQuarantine().GetFiles();
    EXPECT_EQ(listed.size(), c.quarantined ? 1u : 0u);
    // A plug-in put aside is not called even to close (its module, and the handle, are gone).
    EXPECT_EQ(crash->CloseImage(image), c.stillEnabled ? 0 : -14);

    // The list is in the settings, and a listed file reaches no decoder at all.
    RegKey key;
    key.Open(HKEY_CURRENT_USER, PlugInQuarantine::kKey);
    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(key.QueryValue("quarantinedfiles", &type, nullptr, &size) == ERROR_SUCCESS, c.quarantined);
    if (c.quarantined) {
        EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
        EXPECT_EQ(crash->OpenImage(&picture.record, &image), -7);
        EXPECT_EQ(Decoder(*manager, "IDP_Good.zpm")->OpenImage(&picture.record, &image), -7);
    }

    // The program goes on: other pictures open in other decoders.
    Picture fine(pictures_.file("fine.lvxt"));
    ID_PlugIn* good = Decoder(*manager, "IDP_Good.zpm");
    ASSERT_EQ(good->OpenImage(&fine.record, &image), 0);
    EXPECT_EQ(good->GetImageInfo(image, &info), 0);
    EXPECT_EQ(good->CloseImage(image), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlugInFaults,
                         ::testing::Values(FaultCase{"segv.lvxt", true, false, true, false, true},
                                           FaultCase{"segv.lvxt", false, false, false, true, true},
                                           // A scan's suppression: the fault goes to the output only.
                                           FaultCase{"segv.lvxt", false, false, false, false, true, true},
                                           FaultCase{"segv.lvxt", false, true, true, false, true},
                                           FaultCase{"throw.lvxt", true, false, true, false, true},
                                           // The error handler faults as well: the plug-in is put aside for the run.
                                           FaultCase{"double.lvxt", true, false, true, false, false}));

// Faults where no file can be blamed: the plug-in's answer decides.
TEST_F(PlugInHost, ThePlugInsFaultFlagsDisableItForTheRunOrForEver)
{
    Install({"IDP_Crash"});
    struct Case {
        const char* flags;
        bool enabledAtNextStart;
    } cases[] = {{"4", true}, {"2", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, "Software\\Qor Systems");
        setenv("LUMVEX_TEST_FAULT_FLAGS", c.flags, 1);
        {
            auto manager = Start(false);
            manager->GetQuarantine().SetAskHook([](const char*) { return false; });
            manager->ScanFolders(LVX_FAMILY_DECODER);
            ID_PlugIn* crash = Decoder(*manager, "IDP_Crash.zpm");
            Picture picture(pictures_.file("segv.lvxt"));
            LvxImageHandle image = nullptr;
            ASSERT_EQ(crash->OpenImage(&picture.record, &image), 0);
            IdpImageInfo info{};
            EXPECT_EQ(crash->GetImageInfo(image, &info), -14);
            EXPECT_FALSE(crash->IsEnabled());
            EXPECT_FALSE(crash->IsLoaded());
            TakeLog();
            manager.reset();
            EXPECT_TRUE(TakeLog().empty()); // a plug-in put aside is not even asked to free itself
        }
        unsetenv("LUMVEX_TEST_FAULT_FLAGS");
        auto manager = Start();
        manager->ScanFolders(LVX_FAMILY_DECODER);
        ID_PlugIn* crash = Decoder(*manager, "IDP_Crash.zpm");
        ASSERT_NE(crash, nullptr);
        EXPECT_EQ(crash->IsEnabled(), c.enabledAtNextStart);
    }
}

TEST_F(PlugInHost, TheStandardDecoderNeverShowsTheFaultDialog)
{
    fs::copy_file(Built("IDP_Crash"), folder_.file("IDE_QORStd.zpm"));
    auto manager = Start(false);
    int dialogs = 0;
    manager->SetFaultDialog([&](PlugIn&) { return ++dialogs > 0; });
    manager->GetQuarantine().SetAskHook([](const char*) { return false; });
    manager->ScanFolders(LVX_FAMILY_DECODER);
    ID_PlugIn* standard = Decoder(*manager, "IDE_QORStd.zpm");
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(manager->LoadPlugInByName("IDE_QORSTD.zpm"), 0);
    Picture picture(pictures_.file("segv.lvxt"));
    LvxImageHandle image = nullptr;
    ASSERT_EQ(standard->OpenImage(&picture.record, &image), 0);
    IdpImageInfo info{};
    EXPECT_EQ(standard->GetImageInfo(image, &info), -14);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(standard->IsEnabled());
    EXPECT_EQ(standard->CloseImage(image), 0);
}

TEST_F(PlugInHost, AFaultOnOneThreadLeavesCallsOnOthersAlone)
{
    Install({"IDP_Crash", "IDP_Good"});
    auto manager = Start();
    manager->ScanFolders(LVX_FAMILY_DECODER);
    ID_PlugIn* crash = Decoder(*manager, "IDP_Crash.zpm");
    ID_PlugIn* good = Decoder(*manager, "IDP_Good.zpm");
    std::atomic<int> faults{0};
    std::atomic<int> decoded{0};
    std::thread faulting([&] {
        for (int i = 0; i < 10; ++i) {
            Picture picture(pictures_.file("segv-" + std::to_string(i) + ".lvxt"));
            LvxImageHandle image = nullptr;
            if (crash->OpenImage(&picture.record, &image) != 0)
                continue;
            IdpImageInfo info{};
            faults += crash->GetImageInfo(image, &info) == -14;
            crash->CloseImage(image);
        }
    });
    std::thread decoding([&] {
        for (int i = 0; i < 100; ++i) {
            Picture picture(pictures_.file("fine-" + std::to_string(i) + ".lvxt"));
            LvxImageHandle image = nullptr;
            IdpImageInfo info{};
            if (good->OpenImage(&picture.record, &image) == 0 && good->GetImageInfo(image, &info) == 0)
                ++decoded;
            good->CloseImage(image);
        }
    });
    faulting.join();
    decoding.join();
    EXPECT_EQ(faults.load(), 10);
    EXPECT_EQ(decoded.load(), 100);
    EXPECT_EQ(manager->GetQuarantine().GetFiles().size(), 10u);
}

// Opens the picture and calls into the module on a thread of its own; `done` is set when it
// returned.
struct WorkerCall {
    LONG answer = 0;
    std::atomic<bool> done{false};
    std::thread thread;

    WorkerCall(ID_PlugIn* decoder, Picture& picture)
        : thread([this, decoder, &picture] {
              LvxImageHandle image = nullptr;
              answer = decoder->OpenImage(&picture.record, &image);
              if (answer == 0) {
                  IdpImageInfo info{};
                  answer = decoder->GetImageInfo(image, &info);
                  decoder->CloseImage(image);
              }
              done = true;
          })
    {
    }
    ~WorkerCall()
    {
        if (thread.joinable())
            thread.join();
    }
};

// Whether another thread could take the lock now (the lock is re-entrant, so the test's
// thread cannot tell by itself).
bool IsFree(CriticalSection& lock)
{
    bool free = false;
    std::thread([&] {
        free = lock.TryEnter();
        if (free)
            lock.Leave();
    }).join();
    return free;
}

// A fault on a worker thread builds no window there: the question and the fault dialog reach
// the user-interface thread, the worker waits for the answer holding none of the host's
// locks, and its call answers -14.
TEST_F(PlugInHost, AFaultOnAWorkerAsksTheUserOnTheUserInterfaceThread)
{
    uitest::TestApplication();
    Install({"IDP_Crash"});
    const std::thread::id ui = std::this_thread::get_id();
    for (bool userSaysYes : {true, false}) {
        SCOPED_TRACE(userSaysYes);
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, PlugInQuarantine::kKey);
        auto manager = Start(false);
        manager->ScanFolders(LVX_FAMILY_DECODER);
        ID_PlugIn* crash = Decoder(*manager, "IDP_Crash.zpm");
        ASSERT_NE(crash, nullptr);
        std::thread::id askedOn;
        std::thread::id toldOn;
        bool locksFree = false;
        manager->GetQuarantine().SetAskHook([&](const char* name) {
            askedOn = std::this_thread::get_id();
            locksFree = IsFree(crash->GetLock()) && std::string(name) == "segv.lvxt";
            Picture other(pictures_.file("other.lvxt"));
            locksFree = locksFree && !manager->GetQuarantine().IsQuarantined(&other.record);
            return userSaysYes;
        });
        bool toldWithLockFree = false;
        manager->SetFaultDialog([&](PlugIn&) {
            toldOn = std::this_thread::get_id();
            toldWithLockFree = IsFree(crash->GetLock());
            return true;
        });

        Picture picture(pictures_.file("segv.lvxt"));
        WorkerCall call(crash, picture);
        ASSERT_TRUE(uitest::RunUntil([&] { return call.done.load(); }, 20000));
        // The worker waited for the dialog, which ran without the wrapper's lock.
        if (!userSaysYes) {
            EXPECT_EQ(toldOn, ui);
            EXPECT_TRUE(toldWithLockFree);
        }
        EXPECT_EQ(call.answer, -14);
        EXPECT_EQ(askedOn, ui);
        EXPECT_TRUE(locksFree);
        EXPECT_EQ(manager->GetQuarantine().GetFiles().size(), userSaysYes ? 1u : 0u);
        // Not blamed on the file, the plug-in is told about (its handler asks for that).
        if (!userSaysYes) {
            EXPECT_TRUE(uitest::RunUntil([&] { return toldOn != std::thread::id(); }, 20000));
            EXPECT_EQ(toldOn, ui);
        } else {
            uitest::RunPending();
            EXPECT_EQ(toldOn, std::thread::id());
        }
    }
}

// A user-interface thread that waits for the worker cannot answer: the worker gives up after
// its time-out, and the stale question is never shown.
TEST_F(PlugInHost, AWorkerGivesUpOnAQuestionNobodyCanAnswer)
{
    uitest::TestApplication();
    Install({"IDP_Crash"});
    auto manager = Start(false);
    manager->SetQuestionTimeout(200);
    int questions = 0;
    manager->GetQuarantine().SetAskHook([&](const char*) { return ++questions > 0; });
    manager->ScanFolders(LVX_FAMILY_DECODER);
    Picture picture(pictures_.file("segv.lvxt"));
    {
        WorkerCall call(Decoder(*manager, "IDP_Crash.zpm"), picture);
        call.thread.join(); // without a message loop
        EXPECT_EQ(call.answer, -14);
    }
    uitest::RunPending();
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(manager->GetQuarantine().GetFiles().empty());
}

// The host loads the other families while a decode runs: the second load starts nothing again,
// so the running call stays journalled and a crash inside it is still blamed.
TEST_F(PlugInHost, ASecondLoadKeepsTheJournalOfACallInProgress)
{
    Install({"IDP_Good", "IDP_Both"});
    const std::string path = pictures_.file("running.lvxt");
    ASSERT_EQ(mkfifo(pictures_.file("never").c_str(), 0600), 0);
    setenv("LUMVEX_TEST_RELEASE_FILE", pictures_.file("never").c_str(), 1);
    EXPECT_EXIT(
        {
            auto manager = Start();
            manager->ScanFolders(LVX_FAMILY_DECODER);
            ID_PlugIn* good = Decoder(*manager, "IDP_Good.zpm");
            Picture picture(path);
            LvxImageHandle image = nullptr;
            good->OpenImage(&picture.record, &image);
            std::thread([good, image] {
                IdpPageInfo page{};
                good->GetPageInfo(image, 1000, &page);
            }).detach();
            if (!WaitForLogLine("IDP_Good waiting"))
                std::exit(1);
            PlugInInitRecord before = *manager->GetInitRecord();
            if (!manager->Init(Host()) || std::memcmp(&before, manager->GetInitRecord(), sizeof(before)) != 0)
                std::exit(1);
            manager->ScanFolders(LVX_FAMILY_ENCODER);
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    unsetenv("LUMVEX_TEST_RELEASE_FILE");

    auto manager = Start();
    manager->ScanFolders(LVX_FAMILY_DECODER);
    EXPECT_EQ(manager->GetQuarantine().GetFiles(), std::vector<std::string>{path});
}

TEST_F(PlugInHost, AModuleUnloadedDuringACallStaysMappedUntilTheCallReturns)
{
    Install({"IDP_Good"});
    const std::string release = pictures_.file("release");
    ASSERT_EQ(mkfifo(release.c_str(), 0600), 0);
    setenv("LUMVEX_TEST_RELEASE_FILE", release.c_str(), 1);
    auto manager = Start();
    manager->ScanFolders(LVX_FAMILY_DECODER);
    ID_PlugIn* good = Decoder(*manager, "IDP_Good.zpm");
    Picture picture(pictures_.file("a.lvxt"));
    LvxImageHandle image = nullptr;
    ASSERT_EQ(good->OpenImage(&picture.record, &image), 0);
    TakeLog();

    LONG answer = 1;
    std::thread decoding([&] {
        IdpPageInfo page{};
        answer = good->GetPageInfo(image, 1000, &page);
    });
    // Once the call runs inside the module, it is put aside.
    ASSERT_TRUE(WaitForLogLine("IDP_Good waiting"));
    good->SetEnabled(false);
    good->Unload();
    EXPECT_FALSE(good->IsLoaded());
    std::ofstream(release).put('x');
    decoding.join();
    EXPECT_EQ(answer, 0); // it returned through code that was still there
    // The module is gone now, with the image it held.
    EXPECT_EQ(good->CloseImage(image), -14);
    unsetenv("LUMVEX_TEST_RELEASE_FILE");
}

TEST_F(PlugInHost, AProcessThatDiesInsideACallIsBlamedAtTheNextStart)
{
    Install({"IDP_Crash"});
    std::string path = pictures_.file("abort.lvxt");
    EXPECT_EXIT(
        {
            auto manager = Start();
            manager->ScanFolders(LVX_FAMILY_DECODER);
            Picture picture(path);
            LvxImageHandle image = nullptr;
            Decoder(*manager, "IDP_Crash.zpm")->OpenImage(&picture.record, &image);
            IdpImageInfo info{};
            Decoder(*manager, "IDP_Crash.zpm")->GetImageInfo(image, &info);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGABRT), "");

    auto manager = Start();
    EXPECT_TRUE(manager->GetQuarantine().GetFiles().empty());
    manager->ScanFolders(LVX_FAMILY_DECODER);
    EXPECT_EQ(manager->GetQuarantine().GetFiles(), std::vector<std::string>{path});
    Picture picture(path);
    LvxImageHandle image = nullptr;
    EXPECT_EQ(Decoder(*manager, "IDP_Crash.zpm")->OpenImage(&picture.record, &image), -7);
}

TEST_F(PlugInHost, ProbesReadTheInstalledVersions)
{
    RegKey directX;
    directX.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX");
    const struct {
        const char* version;
        int present;
    } directXCases[] = {{"4.09.00.0904", 1}, {"4.08.01.0881", 0}, {"3.09.00.0000", 0}, {"4.9", 0}};
    EXPECT_EQ(PlugInManager::ProbeDirectX(), 0); // no value
    for (const auto& c : directXCases) {
        directX.WriteString("Version", c.version);
        EXPECT_EQ(PlugInManager::ProbeDirectX(), c.present) << c.version;
    }

    RegKey quickTime;
    quickTime.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Apple Computer, Inc.\\QuickTime");
    const BYTE five[] = {0, 0, 0x50, 5};
    const BYTE six[] = {0, 0, 0x10, 6};
    quickTime.WriteBinary("Version", five, sizeof(five));
    EXPECT_EQ(PlugInManager::ProbeQuickTime(), 0);
    quickTime.WriteBinary("Version", six, 3);
    EXPECT_EQ(PlugInManager::ProbeQuickTime(), 0);
    quickTime.WriteBinary("Version", six, sizeof(six));
    EXPECT_EQ(PlugInManager::ProbeQuickTime(), 1);

    RegKey ghostscript;
    ghostscript.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\AFPL Ghostscript\\9.05");
    EXPECT_EQ(PlugInManager::ProbeGhostscript(), 0);
    RegKey seven;
    seven.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\AFPL Ghostscript\\7.04");
    EXPECT_EQ(PlugInManager::ProbeGhostscript(), 1);
}

TEST_F(PlugInHost, TheMediaDecoderIsDescribedAgainWhenQuickTimeChanged)
{
    fs::copy_file(Built("IDP_Good"), folder_.file("ID_MOTION.zpm"));
    RegKey quickTime;
    quickTime.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Apple Computer, Inc.\\QuickTime");
    const BYTE five[] = {0, 0, 0, 5};
    const BYTE six[] = {0, 0, 0, 6};
    quickTime.WriteBinary("Version", five, sizeof(five));
    Start()->ScanFolders(LVX_FAMILY_DECODER);
    EXPECT_EQ(TakeLog().size(), 2u); // described: init and free
    Start()->ScanFolders(LVX_FAMILY_DECODER);
    EXPECT_TRUE(TakeLog().empty());

    quickTime.WriteBinary("Version", six, sizeof(six));
    auto manager = Start();
    manager->ScanFolders(LVX_FAMILY_DECODER);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"IDP_Good init", "IDP_Good free"}));
    EXPECT_NE(Decoder(*manager, "ID_MOTION.zpm"), nullptr);
    RegKey machine;
    machine.Open(HKEY_LOCAL_MACHINE, PlugInManager::kKey);
    EXPECT_EQ(machine.ReadDword("LAST-QT-STATE", 7), 1u);
    EXPECT_EQ(machine.ReadDword("LAST-DX-STATE", 7), 0u);
}

TEST_F(PlugInHost, TheRegisteringWindowShowsOnlyWhileModulesAreLoaded)
{
    uitest::TestApplication();
    Install({"IDP_Good"});
    {
        auto manager = Start();
        manager->ScanFolders(LVX_FAMILY_DECODER);
        QDialog* window = manager->GetRegisteringWindow().GetDialog();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(GetDlgItemText(window, RegisteringWindow::kTitle), "Lumvex 是註冊中的外掛程式模組:");
        EXPECT_EQ(GetDlgItemText(window, RegisteringWindow::kFileName), "IDP_Good.zpm");
        manager->DestroyWindow();
        EXPECT_EQ(manager->GetRegisteringWindow().GetDialog(), nullptr);
    }
    // Described from the cache: nothing to register.
    auto manager = Start();
    manager->ScanFolders(LVX_FAMILY_DECODER);
    EXPECT_EQ(manager->GetRegisteringWindow().GetDialog(), nullptr);
}

TEST_F(PlugInHost, TheQuarantineHoldsFullPathsOnlyAndCanBeSwitchedOff)
{
    Install({"IDP_Good"});
    const std::string listed = pictures_.file("listed.lvxt");
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, PlugInQuarantine::kKey);
        std::string block = listed + '\0' + "listed.lvxt" + '\0' + '\0';
        key.WriteValue("quarantinedfiles", block.data(), static_cast<DWORD>(block.size()), REG_MULTI_SZ);
    }
    const struct {
        const char* name;
        DWORD enable;
        LONG answer;
    } cases[] = {
        {"", 1, -7},           // the listed full path
        {"listed.lvxt", 1, 0}, // a bare name is never a quarantined file
        {"", 0, 0},            // the quarantine switched off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.enable));
        RegKey key;
        key.Open(HKEY_CURRENT_USER, PlugInQuarantine::kKey);
        key.WriteDword("enable", c.enable);
        auto manager = Start();
        manager->ScanFolders(LVX_FAMILY_DECODER);
        Picture picture(*c.name ? std::string(c.name) : listed);
        LvxImageHandle image = nullptr;
        EXPECT_EQ(Decoder(*manager, "IDP_Good.zpm")->OpenImage(&picture.record, &image), c.answer);
        if (c.answer == 0) {
            EXPECT_EQ(Decoder(*manager, "IDP_Good.zpm")->CloseImage(image), 0);
        }
    }
}

TEST_F(PlugInHost, FaultCatchingFollowsItsOneByteSetting)
{
    Install({"IDP_Crash"});
    RegKey settings;
    settings.Open(HKEY_LOCAL_MACHINE, PlugInManager::kKey);
    const BYTE off = 0;
    settings.WriteBinary("HandleExceptions", &off, 1);
    EXPECT_FALSE(Start()->HandlesExceptions());
    settings.WriteDword("HandleExceptions", 0); // not one byte: catching stays on
    EXPECT_TRUE(Start()->HandlesExceptions());

    // With catching off an exception still never crosses into the host.
    auto manager = Start();
    manager->SetHandleExceptions(0);
    manager->ScanFolders(LVX_FAMILY_DECODER);
    ID_PlugIn* crash = Decoder(*manager, "IDP_Crash.zpm");
    Picture picture(pictures_.file("throw.lvxt"));
    LvxImageHandle image = nullptr;
    ASSERT_EQ(crash->OpenImage(&picture.record, &image), 0);
    IdpImageInfo info{};
    EXPECT_EQ(crash->GetImageInfo(image, &info), -14);
    EXPECT_EQ(crash->CloseImage(image), 0);
}

TEST(HandleMap, GrowsAlongTheLadderAtNineTenthsAndKeepsPointerSizedKeysApart)
{
    HandleMap map(2729);
    EXPECT_EQ(map.GetBucketCount(), 2729u);
    for (std::uintptr_t key = 1; key <= 2457; ++key)
        ASSERT_TRUE(map.Insert(key << 4, reinterpret_cast<void*>(key)));
    EXPECT_EQ(map.GetBucketCount(), 2729u);
    EXPECT_FALSE(map.Insert(16, nullptr)); // present: nothing changes
    EXPECT_EQ(map.GetBucketCount(), 2729u);
    ASSERT_TRUE(map.Insert(std::uintptr_t{2458} << 4, reinterpret_cast<void*>(2458)));
    EXPECT_EQ(map.GetBucketCount(), 5471u);
    for (std::uintptr_t key = 1; key <= 2458; ++key)
        ASSERT_EQ(map.Find(key << 4), reinterpret_cast<void*>(key));

    // Keys equal in their low 32 bits are different handles.
    std::uintptr_t low = 0x1000;
    std::uintptr_t high = low | (std::uintptr_t{1} << 40);
    HandleMap small(1);
    EXPECT_EQ(small.GetBucketCount(), 3u);
    ASSERT_TRUE(small.Insert(low, &low));
    ASSERT_TRUE(small.Insert(high, &high));
    EXPECT_EQ(small.Find(low), &low);
    EXPECT_EQ(small.Find(high), &high);
    EXPECT_EQ(small.Remove(low), &low);
    EXPECT_EQ(small.Find(high), &high);
    EXPECT_EQ(small.GetCount(), 1u);
    EXPECT_EQ(HandleMap(30000000).GetBucketCount(), 22458671u);
}

// Runs readelf on a module with an argument vector and answers its output.
std::string ReadElfDynamicSymbols(const std::string& module)
{
    int pipe_[2];
    if (pipe(pipe_) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_[0]);
    std::string program = "readelf";
    std::string option = "--dyn-syms";
    std::string wide = "--wide";
    std::string file = module;
    char* argv[] = {program.data(), option.data(), wide.data(), file.data(), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "readelf", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_[1]);
    std::string output;
    char block[4096];
    for (ssize_t n; (n = read(pipe_[0], block, sizeof(block))) > 0;)
        output.append(block, static_cast<std::size_t>(n));
    close(pipe_[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return output;
}

TEST(PlugInModules, ExportOnlyTheirFamiliesFunctions)
{
    for (const char* plugIn : kEveryTestPlugIn) {
        std::string output = ReadElfDynamicSymbols(Built(plugIn));
        ASSERT_FALSE(output.empty()) << plugIn;
        std::istringstream lines(output);
        int exports = 0;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string number, value, size, type, bind, visibility, section, name;
            if (!(fields >> number >> value >> size >> type >> bind >> visibility >> section >> name) ||
                number.back() != ':' || section == "UND" || (type != "FUNC" && type != "OBJECT"))
                continue;
            name = name.substr(0, name.find('@'));
            EXPECT_TRUE(name.rfind("IDP_", 0) == 0 || name.rfind("IEP_", 0) == 0) << plugIn << ": " << name;
            ++exports;
        }
        EXPECT_GE(exports, 6) << plugIn;
    }
}

} // namespace

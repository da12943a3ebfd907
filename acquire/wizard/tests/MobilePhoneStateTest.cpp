// The phone wizard's run without its pages: folder checks, listing, copying into dated
// folders, the store that remembers the last scan, failed copies and the copy thread's passes.

#include "acquire/wizard/MobilePhoneState.h"
#include "acquire/wizard/MobilePhoneText.h"

#include "acquire/wizard/AcquireResources.h"
#include "platform/files/CopyMove.h"
#include "platform/settings/Registry.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

constexpr char kKey[] = "Software\\Lumvex Tests\\MobilePhoneSync";

void Write(const fs::path& path, const std::string& contents)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

std::set<std::string> FilesBelow(const fs::path& folder)
{
    std::set<std::string> out;
    if (!fs::exists(folder))
        return out;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            out.insert(fs::relative(entry.path(), folder).string());
    return out;
}

std::string ReadText(HKEY root, const std::string& key, const char* name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyEx(root, key.c_str(), KEY_READ, &handle) != ERROR_SUCCESS)
        return "<no key>";
    char buffer[512] = {};
    DWORD size = sizeof buffer;
    DWORD type = 0;
    const LONG result = RegQueryValueEx(handle, name, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(handle);
    return result == ERROR_SUCCESS ? std::string(buffer) : "<no value>";
}

bool KeyExists(const std::string& key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

class MobilePhoneStateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::TestApplication(); }
    void SetUp() override
    {
        RegDeleteTree(HKEY_CURRENT_USER, kKey);
        Write(phone() / "a.jpg", "aaaa");
        Write(phone() / "DCIM" / "b.jpg", "bbbbbb");
    }
    void TearDown() override { RegDeleteTree(HKEY_CURRENT_USER, kKey); }

    fs::path phone() const { return fs::path(root_.path()) / "phone"; }
    fs::path destination() const { return fs::path(root_.path()) / "pictures"; }

    std::unique_ptr<MobilePhoneWizardState> MakeState()
    {
        return std::make_unique<MobilePhoneWizardState>(nullptr, kKey);
    }

    // The welcome page's Next followed by the copy page's listing and one whole pass.
    static int Pass(MobilePhoneWizardState& state, const fs::path& phone, const fs::path& destination,
                    bool subfolder, bool changed = false)
    {
        std::string error;
        EXPECT_EQ(state.CheckFolders(phone.string(), destination.string(), &error), "");
        state.AcceptFolders(phone.string(), destination.string(), subfolder, state.Settings().removePhotos != 0,
                            changed);
        const int listed = state.NextCopyMode() == MobilePhoneWizardState::kNewRun ? state.ListAll() : state.ListNew();
        if (listed == 0) {
            state.RemoveEmptyTarget();
            return 0;
        }
        state.StartPass(nullptr);
        state.WaitIdle();
        return state.CopiedCount();
    }

    testsupport::TempDir root_{"lumvex-phone"};
};

TEST_F(MobilePhoneStateTest, FolderChecksInOrder)
{
    auto state = MakeState();
    fs::create_directories(phone());
    const std::string p = phone().string();
    struct Case {
        std::string phone, destination;
        UINT message;
    } cases[] = {
        {p, p + "/", IDS_PHONE_FOLDERS_SAME},
        {p, p + "/saved", IDS_PHONE_DEST_INSIDE},
        // A sibling whose name begins with the phone folder's is outside it.
        {p + "/missing", root_.path() + "/out", IDS_PHONE_FOLDER_MISSING},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(state->CheckFolders(c.phone, c.destination, &error), AcquireString(c.message)) << c.destination;
    }
    std::string error;
    EXPECT_EQ(state->CheckFolders(p, p + "2/new/deeper", &error), "");
    EXPECT_TRUE(fs::is_directory(p + "2/new/deeper"));
    Write(destination(), "a file where the folder should be");
    EXPECT_EQ(state->CheckFolders(p, (destination() / "sub").string(), &error),
              AcquireString(IDS_PHONE_MAKE_FOLDER_FAILED));
    EXPECT_FALSE(error.empty());
}

TEST_F(MobilePhoneStateTest, CopiesIntoDatedFolderKeepingSubFoldersAndSecondRunCopiesNothing)
{
    fs::path firstTarget;
    {
        auto state = MakeState();
        EXPECT_EQ(Pass(*state, phone(), destination(), true), 2);
        firstTarget = state->TargetFolder();
        EXPECT_EQ(firstTarget.parent_path(), destination());
        EXPECT_EQ(firstTarget.filename().string().size(), std::string("yyyyMMdd_HHmmss").size());
        EXPECT_EQ(FilesBelow(firstTarget), (std::set<std::string>{"a.jpg", "DCIM/b.jpg"}));
    }
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kKey, "MobilePhoneDatabase"), "MobilePhoneLastScan1");
    {
        auto state = MakeState();
        EXPECT_EQ(Pass(*state, phone(), destination(), true), 0);
        // The new dated folder, empty, went again; the first stays.
        EXPECT_FALSE(fs::exists(state->TargetFolder()) && state->TargetFolder() != firstTarget.string());
    }
    std::size_t folders = 0;
    for (const auto& entry : fs::directory_iterator(destination()))
        folders += entry.is_directory();
    EXPECT_EQ(folders, 1u);
    // After this run's destruction the new scan is the database and the previous one is gone.
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kKey, "MobilePhoneDatabase"), "MobilePhoneLastScan2");
    EXPECT_FALSE(KeyExists(std::string(kKey) + "\\MobilePhoneLastScan1"));
    EXPECT_TRUE(KeyExists(std::string(kKey) + "\\MobilePhoneLastScan2\\DCIM\\b.jpg"));
}

TEST_F(MobilePhoneStateTest, ChangedFileIsCopiedAgainBesideTheOld)
{
    MakeState().reset();  // nothing recorded yet
    {
        auto state = MakeState();
        EXPECT_EQ(Pass(*state, phone(), destination(), false), 2);
    }
    Write(phone() / "a.jpg", "a changed, longer picture");
    auto state = MakeState();
    EXPECT_EQ(Pass(*state, phone(), destination(), false), 1);
    EXPECT_EQ(FilesBelow(destination()), (std::set<std::string>{"a.jpg", "a_2.jpg", "DCIM/b.jpg"}));
    std::ifstream copy(destination() / "a_2.jpg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "a changed, longer picture");
}

TEST_F(MobilePhoneStateTest, NewDestinationCopiesEverythingAndStillRecords)
{
    {
        auto state = MakeState();
        EXPECT_EQ(Pass(*state, phone(), destination(), false), 2);
    }
    auto state = MakeState();
    // The welcome page marks a changed destination: the store is not asked.
    EXPECT_EQ(Pass(*state, phone(), destination() / "other", false, true), 2);
    EXPECT_EQ(FilesBelow(destination() / "other"), (std::set<std::string>{"a.jpg", "DCIM/b.jpg"}));
    state.reset();
    EXPECT_TRUE(KeyExists(std::string(kKey) + "\\MobilePhoneLastScan2\\a.jpg"));
}

TEST_F(MobilePhoneStateTest, BackThenNextWithoutChangeListsOnlyUnknownFiles)
{
    auto state = MakeState();
    EXPECT_EQ(Pass(*state, phone(), destination(), true), 2);
    const std::string target = state->TargetFolder();
    Write(phone() / "c.jpg", "cc");
    // Back and Next again with the same choices: the run continues into the same target, and
    // only the new file is listed (the copied number counts the whole run).
    EXPECT_EQ(Pass(*state, phone(), destination(), true), 3);
    EXPECT_EQ(state->ListedCount(), 1);
    EXPECT_EQ(state->NextCopyMode(), MobilePhoneWizardState::kContinue);
    EXPECT_EQ(state->TargetFolder(), target);
    EXPECT_EQ(FilesBelow(target), (std::set<std::string>{"a.jpg", "c.jpg", "DCIM/b.jpg"}));
}

TEST_F(MobilePhoneStateTest, FailedCopiesAreNeitherCountedRecordedNorRemoved)
{
    ASSERT_EQ(::mkfifo((phone() / "pipe.jpg").c_str(), 0600), 0);
    Write(phone() / "broken.jpg", "will fail");
    {
        auto state = MakeState();
        state->Settings().removePhotos = 1;
        state->SetCopyFunction([](const std::string& from, const std::string& to) -> LONG {
            if (from.find("broken") != std::string::npos) {
                std::ofstream(to) << "w";  // a short copy that claims success
                return ERROR_SUCCESS;
            }
            files::TransferOptions options;
            options.overwrite = true;
            struct stat st {};
            if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                return ERROR_ACCESS_DENIED;
            return files::CopyPath(from, to, options);
        });
        EXPECT_EQ(Pass(*state, phone(), destination(), false), 2);
        std::set<std::string> failed;
        for (const std::string& path : state->FailedFiles())
            failed.insert(fs::path(path).filename().string());
        EXPECT_EQ(failed, (std::set<std::string>{"broken.jpg", "pipe.jpg"}));
        EXPECT_EQ(FilesBelow(destination()), (std::set<std::string>{"a.jpg", "DCIM/b.jpg"}));
    }
    // The copied files left the phone; the failed ones stay, and only the copies are recorded.
    EXPECT_FALSE(fs::exists(phone() / "a.jpg"));
    EXPECT_TRUE(fs::exists(phone() / "broken.jpg"));
    EXPECT_TRUE(fs::exists(phone() / "pipe.jpg"));
    const std::string scan = std::string(kKey) + "\\MobilePhoneLastScan1";
    EXPECT_TRUE(KeyExists(scan + "\\a.jpg"));
    EXPECT_FALSE(KeyExists(scan + "\\broken.jpg"));
    EXPECT_FALSE(KeyExists(scan + "\\pipe.jpg"));
}

TEST_F(MobilePhoneStateTest, PausedPassResumesFromKnownFiles)
{
    auto state = MakeState();
    std::string error;
    state->CheckFolders(phone().string(), destination().string(), &error);
    state->AcceptFolders(phone().string(), destination().string(), false, false, false);
    ASSERT_EQ(state->ListAll(), 2);
    // The pause is asked from inside the first file's copy, so the pass cannot reach its end
    // before it; Pause then waits for the pass as the Stop button does.
    Event pauseAsked(true, false);
    int copies = 0;
    MobilePhoneWizardState* raw = state.get();
    state->SetCopyFunction([&](const std::string& from, const std::string& to) -> LONG {
        files::TransferOptions options;
        options.overwrite = true;
        const LONG result = files::CopyPath(from, to, options);
        if (++copies == 1) {
            raw->RequestPause();
            pauseAsked.Set();
        }
        return result;
    });
    state->StartPass(nullptr);
    ASSERT_EQ(pauseAsked.Wait(INFINITE), WAIT_OBJECT_0);
    state->Pause();
    EXPECT_TRUE(state->IsPaused());
    EXPECT_EQ(state->CopiedCount(), 1);
    state->StartPass(nullptr);
    state->WaitIdle();
    EXPECT_FALSE(state->IsPaused());
    EXPECT_EQ(state->CopiedCount(), 2);
    EXPECT_EQ(FilesBelow(destination()), (std::set<std::string>{"a.jpg", "DCIM/b.jpg"}));
}

TEST(MobilePhoneStoreTest, BackslashInANameStaysOneLevel)
{
    RegDeleteTree(HKEY_CURRENT_USER, kKey);
    testsupport::TempDir phone("lumvex-phone-store");
    const MobilePhoneFile file{phone.path() + "/odd\\name%5C.jpg", 7, {1, 2}};
    {
        MobilePhoneStore store;
        ASSERT_TRUE(store.Open(HKEY_CURRENT_USER, kKey, phone.path()));
        store.Record(file);
        store.Commit();
    }
    EXPECT_TRUE(KeyExists(std::string(kKey) + "\\MobilePhoneLastScan1\\odd%5Cname%255C.jpg"));
    MobilePhoneStore store;
    ASSERT_TRUE(store.Open(HKEY_CURRENT_USER, kKey, phone.path()));
    EXPECT_TRUE(store.IsKnown(file));
    // Another phone folder does not inherit the scan.
    MobilePhoneStore other;
    ASSERT_TRUE(other.Open(HKEY_CURRENT_USER, kKey, phone.path() + "/elsewhere"));
    EXPECT_FALSE(other.IsKnown({phone.path() + "/elsewhere/odd\\name%5C.jpg", 7, {1, 2}}));
    RegDeleteTree(HKEY_CURRENT_USER, kKey);
}

TEST(MobilePhoneTextTest, Conversions)
{
    const std::string utf8 = "行動電話 photo";
    const std::wstring wide = MultiByteToWideString(utf8.c_str(), -1, 65001);
    EXPECT_EQ(wide, L"行動電話 photo");
    EXPECT_EQ(WideToMultiByteString(wide, 0), utf8);
    const std::string big5 = WideToMultiByteString(L"行動電話", 950);
    EXPECT_EQ(big5, "\xA6\xE6\xB0\xCA\xB9\x71\xB8\xDC");
    EXPECT_EQ(MultiByteToWideString(big5.data(), static_cast<int>(big5.size()), 950), L"行動電話");
    struct Case {
        std::string bytes;
        unsigned codePage;
    } invalid[] = {{"\xC3\x28", 65001}, {"ab\xFF", 0}, {"\xA6", 950}, {"", 65001}};
    for (const Case& c : invalid)
        EXPECT_EQ(MultiByteToWideString(c.bytes.data(), static_cast<int>(c.bytes.size()), c.codePage), L"")
            << c.codePage;
    EXPECT_EQ(WideToMultiByteString(std::wstring(1, wchar_t(0xD800)), 65001), "");
    EXPECT_EQ(WideToMultiByteString(L"\u00e9", 950), "");  // no Big5 form
}

} // namespace

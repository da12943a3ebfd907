// A folder standing in for a synchronised card: which files are new, and what a delete-all
// clean-up leaves on it.

#include "acquire/wizard/SyncCard.h"

#include "acquire/devices/AcquireCard.h"
#include "acquire/devices/tests/DeviceTestSupport.h"
#include "platform/files/CopyMove.h"
#include "platform/sync/Sync.h"

#include <algorithm>
#include <filesystem>

namespace {

using acquiretest::DeviceTest;
using acquiretest::FakeList;

class SyncCardTest : public DeviceTest {
protected:
    std::unique_ptr<CAcquireFLControllerMSD> Open()
    {
        auto card = std::make_unique<CAcquireFLControllerMSD>(browser_.get(), dir_.path());
        card->AttachList(&list_);
        return card;
    }
    std::vector<std::string> Left() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path()))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    FakeList list_;
};

TEST_F(SyncCardTest, NewFilesAreThoseWithoutMatchingRecord)
{
    Write("DCIM/100CANON/IMG_0001.JPG", "one");
    Write("DCIM/100CANON/IMG_0002.JPG", "two");
    auto card = Open();
    ASSERT_EQ(card->GetItemCount(true), 2);
    std::vector<SyncJoin> joins;
    for (const SyncCardFile& file : CardFilesOf(*card))
        joins.push_back({file.name, file.time});
    // Everything copied before: nothing new, nothing ticked.
    EXPECT_EQ(MarkNewFiles(*card, joins), 0);
    EXPECT_EQ(card->IsItemChecked(0) + card->IsItemChecked(1), 0);
    // An edit gives the file a new time: it is new again.
    const FILETIME later{joins[1].time.dwLowDateTime, joins[1].time.dwHighDateTime + 1};
    const int edited = card->GetItemFileName(0) == joins[1].name ? 0 : 1;
    ASSERT_EQ(files::SetLastWriteTime(card->GetItemSourcePath(edited), later), ERROR_SUCCESS);
    EXPECT_EQ(MarkNewFiles(*card, joins), 1);
    EXPECT_EQ(card->IsItemChecked(edited), 1);
    EXPECT_EQ(card->IsItemChecked(1 - edited), 0);
}

TEST_F(SyncCardTest, DeleteAllLeavesFilesThatWereNotCopied)
{
    Write("DCIM/100CANON/IMG_0001.JPG", "copied");
    Write("DCIM/100CANON/IMG_0002.JPG", "skipped at a name conflict");
    Write("DCIM/100CANON/IMG_0003.JPG", "copy failed");
    auto card = Open();
    const std::vector<SyncCardFile> files = CardFilesOf(*card);
    ASSERT_EQ(files.size(), 3u);
    card->SetAllChecks(1);  // all three stay ticked after the transfer
    int copied = -1;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i].name == "IMG_0001.JPG")
            copied = static_cast<int>(i);
    SyncDeviceSettings settings;  // delete all after copying
    SYSTEMTIME now{};
    now.wYear = 2026, now.wMonth = 3, now.wDay = 1;
    const SyncCleanUpPlan plan = PlanCleanUp(files, {copied}, {}, settings, {}, now);
    SyncDeletion deletion;
    for (int i : plan.toDelete)
        deletion.paths.push_back(files[static_cast<std::size_t>(i)].path);
    Event done(true, false);
    std::vector<std::size_t> steps;
    deletion.progress = [&](std::size_t k, std::size_t, const std::string&) { steps.push_back(k); };
    deletion.done = [&] { done.Set(); };
    ASSERT_NE(StartDeleteFilesThread(std::move(deletion)), 0u);
    ASSERT_EQ(done.Wait(10000), WAIT_OBJECT_0);
    EXPECT_EQ(steps, std::vector<std::size_t>{0});
    EXPECT_EQ(Left(), (std::vector<std::string>{"IMG_0002.JPG", "IMG_0003.JPG"}));
}

TEST_F(SyncCardTest, CancelStopsTheDeletion)
{
    SyncDeletion deletion;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        deletion.paths.push_back(Write(name, "x"));
    std::atomic<bool> cancel{false};
    deletion.cancel = &cancel;
    deletion.progress = [&](std::size_t k, std::size_t, const std::string&) { cancel = k == 1; };
    bool done = false;
    deletion.done = [&] { done = true; };
    DeleteFiles(deletion);
    EXPECT_TRUE(done);
    EXPECT_EQ(Left(), std::vector<std::string>{"c.jpg"});
}

} // namespace

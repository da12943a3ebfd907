// The file page: the folder-size job on the test's clock, the attributes and their writing.

#include "browser/panes/PropsFileDlg.h"
#include "browser/panes/PropertyResources.h"
#include "browser/panes/tests/PropertiesTestSupport.h"
#include "core/Formatting.h"
#include "core/ThreadLib.h"
#include "platform/sync/SystemThread.h"

#include <QCheckBox>

#include <atomic>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file page whose timer the test fires.
class ClockedFileDlg : public CPropsFileDlg {
public:
    using CPropsFileDlg::CPropsFileDlg;
    bool timerRunning = false;

protected:
    void StartTimer(UINT_PTR, UINT elapseMs) override { timerRunning = elapseMs == 1000; }
    void StopTimer(UINT_PTR) override { timerRunning = false; }
};

std::string Size(std::uint64_t bytes)
{
    char buffer[128] = {};
    FormatFileSize(static_cast<LONGLONG>(bytes), buffer);
    return buffer;
}

class FilePage : public propstest::PropertiesTest {
protected:
    ClockedFileDlg& Page()
    {
        page_ = std::make_unique<ClockedFileDlg>(bar_.get());
        page_->Create(&Host());
        page_->show();
        // Every reading of the clock is a second later than the one before.
        page_->SetClock([this] { return static_cast<std::time_t>(++seconds_); });
        return *page_;
    }

    void TearDown() override
    {
        page_.reset();
        PropertiesTest::TearDown();
    }

    std::string File(const std::string& name, std::size_t bytes)
    {
        const std::string path = dir_.file(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path;
    }

    std::string SizeShown() { return GetDlgItemText(page_.get(), CPropsFileDlg::IDC_SIZE); }

    // The size texts the page shows while its job runs, up to the text wanted.
    std::vector<std::string> SizesUntil(const std::string& wanted)
    {
        std::vector<std::string> seen;
        uitest::RunUntil([&] {
            const std::string now = SizeShown();
            if (seen.empty() || seen.back() != now)
                seen.push_back(now);
            return now == wanted && page_->RunningJobs() == 0;
        });
        return seen;
    }

    std::unique_ptr<ClockedFileDlg> page_;
    std::atomic<long> seconds_{0};
};

TEST_F(FilePage, AFolderShowsZeroThenRunningTotalsThenItsTotal)
{
    for (int i = 0; i < 5; ++i)
        File("folder/sub/f" + std::to_string(i), 1000 * (i + 1));
    ClockedFileDlg& page = Page();
    bar_->Select({Entry(dir_.file("folder"))});
    page.UpdateProperties();
    EXPECT_EQ(SizeShown(), Size(0));
    EXPECT_TRUE(page.timerRunning) << "the job starts a second after the refill";
    page.StartSizeJob();
    const std::vector<std::string> seen = SizesUntil(Size(15000));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), Size(15000));
    EXPECT_GT(page.SizeMessages(), 2) << "running totals came before the total";
}

TEST_F(FilePage, ASparseFileOverFourGigabytesAddsItsFullSize)
{
    const std::string big = File("sparse/big", 0);
    ASSERT_EQ(::truncate(big.c_str(), 5LL << 30), 0);
    File("sparse/small", 10);
    std::uint64_t total = 0;
    std::time_t last = 0;
    ASSERT_TRUE(WalkFolderSize(dir_.file("sparse"), total, last, [] { return std::time_t(0); },
                               [](std::uint64_t) {}, [] { return false; }));
    EXPECT_EQ(total, (5ULL << 30) + 10);
}

TEST_F(FilePage, ASymbolicLinkLoopEnds)
{
    File("loop/file", 100);
    ASSERT_EQ(::symlink(".", dir_.file("loop/self").c_str()), 0);
    ASSERT_EQ(::symlink("..", dir_.file("loop/up").c_str()), 0);
    std::uint64_t total = 0;
    std::time_t last = 0;
    ASSERT_TRUE(WalkFolderSize(dir_.file("loop"), total, last, [] { return std::time_t(0); },
                               [](std::uint64_t) {}, [] { return false; }));
    // The links count as themselves: their targets' names.
    EXPECT_EQ(total, 100u + 1 + 2);
}

TEST_F(FilePage, AQuitRequestStopsTheWalk)
{
    for (int i = 0; i < 4; ++i)
        File("quit/f" + std::to_string(i), 10);
    std::uint64_t total = 0;
    std::time_t last = 0;
    EXPECT_FALSE(WalkFolderSize(dir_.file("quit"), total, last, [] { return std::time_t(0); },
                                [](std::uint64_t) {}, [] { return true; }));
    EXPECT_EQ(total, 10u) << "stopped after the first name";
}

TEST_F(FilePage, ANewJobAsksTheOldOneToQuit)
{
    for (int i = 0; i < 200; ++i)
        File("many/f" + std::to_string(i), 1);
    ClockedFileDlg& page = Page();
    bar_->Select({Entry(dir_.file("many"))});
    page.UpdateProperties();
    page.StartSizeJob();
    page.StartSizeJob();
    EXPECT_LE(page.RunningJobs(), 1);
    const std::vector<std::string> seen = SizesUntil(Size(200));
    EXPECT_EQ(seen.back(), Size(200));
}

// The old job, held before its walk, reports after the new one has ended: its late total is
// not the selection's size.
TEST_F(FilePage, AQuitJobsLateTotalDoesNotReplaceTheNewJobs)
{
    for (int i = 0; i < 3; ++i)
        File("late/f" + std::to_string(i), 1);
    ClockedFileDlg& page = Page();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto held = std::make_shared<std::atomic<DWORD>>(0);
    page.SetClock([held, released] {
        DWORD none = 0;
        if (held->compare_exchange_strong(none, GetCurrentThreadId()))
            released.wait();
        return std::time_t(0);
    });
    bar_->Select({Entry(dir_.file("late"))});
    page.UpdateProperties();
    page.StartSizeJob();
    uitest::RunUntil([&] { return held->load() != 0; });
    page.StartSizeJob();
    uitest::RunUntil([&] { return SizeShown() == Size(3) && page.RunningJobs() == 0; });
    EXPECT_EQ(SizeShown(), Size(3));
    release.set_value();
    EXPECT_TRUE(ThreadLib::WaitForThreadEnd(held->load(), 5000));
    uitest::RunPending();
    EXPECT_EQ(SizeShown(), Size(3));
}

TEST_F(FilePage, AMixedReadOnlySelectionWritesOneStateToAll)
{
    const std::string locked = File("a.txt", 5);
    const std::string open = File("b.txt", 5);
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    ClockedFileDlg& page = Page();
    bar_->Select({Entry(locked), Entry(open)});
    page.UpdateProperties();
    auto* box = static_cast<QCheckBox*>(GetDlgItem(&page, CPropsFileDlg::IDC_READ_ONLY));
    ASSERT_TRUE(box->isEnabled());
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    box->click();
    EXPECT_FALSE(box->isTristate());
    const Qt::CheckState state = box->checkState();
    ASSERT_NE(state, Qt::PartiallyChecked);
    for (const std::string& path : {locked, open}) {
        struct stat facts {};
        ASSERT_EQ(stat(path.c_str(), &facts), 0);
        EXPECT_EQ((facts.st_mode & 0222) == 0, state == Qt::Checked) << path;
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(bar_->readOnlyChanges, 1);
}

TEST_F(FilePage, AnAttributeThatCannotBeWrittenIsReportedAndShownAsItIs)
{
    // A file is hidden by its name: the box cannot hide it.
    const std::string shown = File("shown.txt", 5);
    ClockedFileDlg& page = Page();
    bar_->Select({Entry(shown)});
    page.UpdateProperties();
    auto* box = static_cast<QCheckBox*>(GetDlgItem(&page, CPropsFileDlg::IDC_HIDDEN));
    ASSERT_TRUE(box->isEnabled());
    ASSERT_FALSE(box->isChecked());
    box->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], PropertiesString(IDS_PROPS_ATTRIBUTE_WRITE_FAILED));
    EXPECT_FALSE(box->isChecked()) << "the box shows the file as it is";
}

TEST_F(FilePage, AMissingFileDisablesBothBoxes)
{
    const std::string gone = File("gone.txt", 5);
    const std::string here = File("here.txt", 5);
    DirEntryRefCountPtr entry = Entry(gone);
    ASSERT_EQ(::unlink(gone.c_str()), 0);
    ClockedFileDlg& page = Page();
    for (bool several : {false, true}) {
        if (several)
            bar_->Select({Entry(here), entry});
        else
            bar_->Select({entry});
        page.UpdateProperties();
        auto* readOnly = static_cast<QCheckBox*>(GetDlgItem(&page, CPropsFileDlg::IDC_READ_ONLY));
        auto* hidden = static_cast<QCheckBox*>(GetDlgItem(&page, CPropsFileDlg::IDC_HIDDEN));
        EXPECT_FALSE(readOnly->isEnabled()) << several;
        EXPECT_FALSE(hidden->isEnabled()) << several;
        EXPECT_FALSE(hidden->isChecked()) << several;
    }
}

TEST_F(FilePage, SeveralEntriesShowCountsPlaceAndType)
{
    const std::string a = File("c/one.txt", 5);
    const std::string b = File("c/two.txt", 7);
    ClockedFileDlg& page = Page();
    bar_->Select({Entry(a), Entry(b), Entry(dir_.file("c"))});
    page.UpdateProperties();
    char name[256];
    std::snprintf(name, sizeof name, PropertiesString(IDS_PROPS_FILES_AND_FOLDERS), 2, 1);
    EXPECT_EQ(GetDlgItemText(&page, CPropsFileDlg::IDC_FILE_NAME), name);
    EXPECT_EQ(GetDlgItemText(&page, CPropsFileDlg::IDC_SIZE), Size(12));
    EXPECT_EQ(GetDlgItemText(&page, CPropsFileDlg::IDC_TYPE), PropertiesString(IDS_PROPS_MULTIPLE_TYPES));
}

} // namespace

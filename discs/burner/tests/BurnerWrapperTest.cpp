#include "discs/burner/BurnerWrapper.h"
#include "discs/burner/BurnerRecord.h"

#include "core/ThreadLib.h"
#include "core/ThreadLibTesting.h"
#include "platform/disc/testing/FakeDrive.h"
#include "platform/sync/Sync.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

using namespace disc;
using namespace disc::testing;
using uitest::RunUntil;
using uitest::TestApplication;

namespace {

// A window that keeps the erase results posted to it.
class ResultWindow {
public:
    ResultWindow()
    {
        TestApplication();
        handle_ = WindowHandle(&window_);
        SetMessageProc(handle_, [this](Message& message) -> LRESULT {
            if (message.message == kEraseResultMessage)
                results_.push_back(message.wParam);
            return 0;
        });
    }
    HWND Handle() const { return handle_; }
    const std::vector<WPARAM>& Results() const { return results_; }

private:
    QObject window_;
    HWND handle_ = nullptr;
    std::vector<WPARAM> results_;
};

class BurnerTest : public ::testing::Test {
protected:
    void SetUp() override { openedThreads_ = ThreadLib::Initialize() != 0; }
    void TearDown() override
    {
        burner_.reset();
        if (openedThreads_)
            ThreadLib::Shutdown();
    }

    FakeDrive& Drive(const std::string& name = "LUMVEX DVDRW 1")
    {
        if (!drive_)
            drive_ = &bay_.AddDrive(name);
        return *drive_;
    }
    // The first drive selected and its disc loaded.
    CBurnerWrapper& Loaded()
    {
        Drive();
        EXPECT_TRUE(burner_->Initialize());
        EXPECT_TRUE(burner_->SelectDevice(0, false, false));
        EXPECT_TRUE(burner_->LoadMedium()) << burner_->LastError;
        return *burner_;
    }

    FakeBay bay_;
    FakeDrive* drive_ = nullptr;
    std::unique_ptr<CBurnerWrapper> burner_ = std::make_unique<CBurnerWrapper>();
    bool openedThreads_ = false;
};

struct ErrorCase {
    const char* what;
    int code;
    std::function<void(FakeBay&, FakeDrive&)> arrange;
    std::function<bool(CBurnerWrapper&)> act;
};

bool LoadFirst(CBurnerWrapper& burner)
{
    return burner.Initialize() && burner.SelectDevice(0, false, false) && burner.LoadMedium();
}

} // namespace

TEST_F(BurnerTest, EachRefusalLeavesItsCode)
{
    const ErrorCase cases[] = {
        {"no window", 1, {}, [](CBurnerWrapper& b) { return b.SetNotifyWindow(nullptr); }},
        {"no device manager", 2, [](FakeBay& bay, FakeDrive&) { bay.managerFails = true; },
         [](CBurnerWrapper& b) { return b.Initialize(); }},
        {"no writer", 4, [](FakeBay&, FakeDrive& d) { d.writer = false; },
         [](CBurnerWrapper& b) {
             CBurnerWrapper::DeviceList list;
             return b.EnumerateDevices(list, false);
         }},
        {"index out of range",
         5,
         {},
         [](CBurnerWrapper& b) { return b.Initialize() && b.SelectDevice(2, false, false); }},
        {"drive held elsewhere", 6, [](FakeBay&, FakeDrive& d) { d.lockedElsewhere = true; },
         [](CBurnerWrapper& b) { return b.Initialize() && b.SelectDevice(0, false, false); }},
        {"no medium", 7, [](FakeBay&, FakeDrive& d) { d.inserted = false; }, LoadFirst},
        {"load refused", 8, [](FakeBay&, FakeDrive& d) { d.refusesLoad = true; }, LoadFirst},
        {"no image-file device", 9, [](FakeBay& bay, FakeDrive&) { bay.imageDevice = false; },
         [](CBurnerWrapper& b) { return b.Initialize(); }},
        {"TOC unreadable", 12, [](FakeBay&, FakeDrive& d) { d.tocUnreadable = true; }, LoadFirst},
        {"not erasable", 17, [](FakeBay&, FakeDrive& d) { InsertDisc(d, DiscState::Closed, false, false); },
         [](CBurnerWrapper& b) { return LoadFirst(b) && b.Erase(1); }},
        {"nothing erasable", 18,
         [](FakeBay&, FakeDrive& d) {
             InsertDisc(d, DiscState::Appendable, true, true);
             d.medium.lastErasableAddress = kNothingErasable;
         },
         [](CBurnerWrapper& b) { return LoadFirst(b) && b.Erase(1); }},
        {"no free block", 20, [](FakeBay&, FakeDrive& d) { InsertDisc(d, DiscState::Closed, true, false); },
         [](CBurnerWrapper& b) {
             DWORD free = 0, used = 0;
             return LoadFirst(b) && b.GetDiscSpace(&free, &used);
         }},
        {"speed query fails",
         22,
         {},
         [this](CBurnerWrapper& b) {
             std::vector<DWORD> speeds;
             if (!LoadFirst(b))
                 return true;
             drive_->waitFails = true;
             return b.GetWriteSpeeds(speeds);
         }},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeBay bay;
        drive_ = &bay.AddDrive("LUMVEX DVDRW 1");
        if (c.arrange)
            c.arrange(bay, *drive_);
        CBurnerWrapper burner;
        EXPECT_FALSE(c.act(burner));
        EXPECT_EQ(burner.LastError, c.code);
        drive_ = nullptr;
    }
}

TEST_F(BurnerTest, NoMediumIsGivenUpAfterThirtySeconds)
{
    Drive().inserted = false;
    ASSERT_TRUE(burner_->Initialize());
    ASSERT_TRUE(burner_->SelectDevice(0, false, false));
    EXPECT_FALSE(burner_->LoadMedium());
    EXPECT_EQ(burner_->LastError, kBurnNoMedium);
    EXPECT_EQ(Drive().waitTimes, std::vector<DWORD>{30000});
    EXPECT_EQ(bay_.Clock().NowMs(), 30000u);
}

TEST_F(BurnerTest, AMediumThatComesWithinTheWaitIsLoaded)
{
    Drive().inserted = false;
    Drive().arrival = 12000;
    CBurnerWrapper& burner = Loaded();
    EXPECT_EQ(bay_.Clock().NowMs(), 12000u);
    DWORD free = 0;
    ASSERT_TRUE(burner.GetFreeBlocks(&free));
    EXPECT_EQ(free, kCdImageSectors);
}

TEST_F(BurnerTest, ImageDevicesAndRealWritersAreListedApart)
{
    FakeDrive& first = bay_.AddDrive("LUMVEX CDRW 2");
    FakeDrive& reader = bay_.AddDrive("LUMVEX CDROM");
    reader.writer = false;
    bay_.AddDrive("LUMVEX DVDRW 3");
    CBurnerWrapper::DeviceList list;
    ASSERT_TRUE(burner_->EnumerateDevices(list, true));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].deviceIndex, 3u);
    ASSERT_TRUE(burner_->EnumerateDevices(list, false));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].deviceIndex, 0u);
    EXPECT_EQ(list[0].name, "LUMVEX CDRW 2");
    EXPECT_EQ(list[0].driveRoot, first.id);
    EXPECT_EQ(list[1].deviceIndex, 2u);
    EXPECT_EQ(list[1].name, "LUMVEX DVDRW 3");
}

TEST_F(BurnerTest, ListWritersUsesAManagerOfItsOwnAndLeavesOutHeldDrives)
{
    bay_.AddDrive("LUMVEX CDRW 2");
    bay_.AddDrive("LUMVEX DVDRW 3").lockedElsewhere = true;
    CBurnerWrapper::DeviceList list;
    ASSERT_TRUE(burner_->ListWriters(list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "LUMVEX CDRW 2");
    EXPECT_EQ(bay_.managersOpened, 1);
    EXPECT_EQ(bay_.managersAlive, 0);
    // With a manager of its own the wrapper lists nothing.
    ASSERT_TRUE(burner_->Initialize());
    EXPECT_FALSE(burner_->ListWriters(list));
    EXPECT_TRUE(list.empty());
}

TEST_F(BurnerTest, AHeldDriveIsRefusedAtOnceAndNotWaitedFor)
{
    Drive().lockedElsewhere = true;
    ASSERT_TRUE(burner_->Initialize());
    EXPECT_FALSE(burner_->SelectDevice(0, false, false));
    EXPECT_EQ(burner_->LastError, kBurnWriterNotOpened);
    EXPECT_EQ(Drive().waits, 0);
    EXPECT_FALSE(Drive().filtered);
    EXPECT_FALSE(burner_->LoadMedium());
}

TEST_F(BurnerTest, TheImageDeviceIsSizedForTheDiscItImitatesAndOffersOneSpeed)
{
    testsupport::TempDir dir;
    Drive();
    for (const bool dvd : {false, true}) {
        SCOPED_TRACE(dvd ? "DVD" : "CD");
        CBurnerWrapper burner;
        ASSERT_TRUE(burner.Initialize());
        ASSERT_TRUE(burner.SetImageFileTarget(dir.file("Image.iso"), 0, dvd));
        ASSERT_TRUE(burner.LoadMedium()) << burner.LastError;
        DWORD free = 0;
        ASSERT_TRUE(burner.GetFreeBlocks(&free));
        EXPECT_EQ(free, dvd ? kDvdImageSectors : kCdImageSectors);
        int isDvd = -1, blank = -1;
        ASSERT_TRUE(burner.IsDvdMedium(&isDvd));
        EXPECT_EQ(isDvd, dvd ? 1 : 0);
        ASSERT_TRUE(burner.IsBlankMedium(&blank));
        EXPECT_EQ(blank, 1);
        std::vector<DWORD> speeds{1, 2};
        ASSERT_TRUE(burner.GetWriteSpeeds(speeds));
        EXPECT_EQ(speeds, std::vector<DWORD>{80});
        EXPECT_TRUE(burner.ReleaseMedium());
        EXPECT_TRUE(burner.CloseAllWriters());
    }
    // The real drive's medium was waited for and loaded once per target.
    EXPECT_EQ(Drive().waitTimes, (std::vector<DWORD>{30000, 0, 30000, 0}));
}

TEST_F(BurnerTest, ANegativeSpeedIsRefusedAndZeroLeavesTheSpeedToTheDrive)
{
    EXPECT_FALSE(burner_->SetWriteSpeed(16)); // no medium yet
    CBurnerWrapper& burner = Loaded();
    EXPECT_EQ(burner.WriteSpeed(), 80);
    EXPECT_TRUE(burner.SetWriteSpeed(16));
    EXPECT_FALSE(burner.SetWriteSpeed(-4));
    EXPECT_EQ(burner.WriteSpeed(), 16);
    EXPECT_TRUE(burner.SetWriteSpeed(0));
    EXPECT_EQ(burner.WriteSpeed(), 0);
    EXPECT_EQ(CBurnerRecord::RemainingMs(1000, 0), 0u) << "no estimate divides by it";
    EXPECT_TRUE(burner.SetWriteSpeed(16));
    std::vector<DWORD> speeds;
    ASSERT_TRUE(burner.GetWriteSpeeds(speeds));
    EXPECT_EQ(speeds, (std::vector<DWORD>{24, 16, 8}));
    EXPECT_EQ(burner.GetWriteSpeedRange(1, 0), 24);
}

TEST_F(BurnerTest, StartEraseOnABlankDiscPostsSuccessAtOnceWithoutAThread)
{
    ResultWindow window;
    InsertDisc(Drive(), DiscState::Blank, false, true);
    CBurnerWrapper& burner = Loaded();
    ASSERT_TRUE(burner.SetNotifyWindow(window.Handle()));
    ASSERT_TRUE(burner.StartErase());
    ASSERT_TRUE(RunUntil([&] { return !window.Results().empty(); }));
    EXPECT_EQ(window.Results(), std::vector<WPARAM>{1});
    EXPECT_EQ(Drive().erases, 0);
}

TEST_F(BurnerTest, StartEraseErasesOnItsWorkerAndPostsTheResult)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing" : "erasing");
        ResultWindow window;
        FakeBay bay;
        FakeDrive& drive = bay.AddDrive("LUMVEX CDRW");
        InsertDisc(drive, DiscState::Appendable, false, true);
        drive.eraseFails = fails;
        CBurnerWrapper burner;
        ASSERT_TRUE(LoadFirst(burner));
        ASSERT_TRUE(burner.SetNotifyWindow(window.Handle()));
        ASSERT_TRUE(burner.StartErase());
        ASSERT_TRUE(RunUntil([&] { return !window.Results().empty(); }));
        EXPECT_EQ(window.Results(), std::vector<WPARAM>{fails ? 0u : 1u});
        EXPECT_EQ(bay.With([&] { return drive.erases; }), 1);
        EXPECT_TRUE(bay.With([&] { return drive.lastEraseQuick; }));
    }
}

TEST_F(BurnerTest, ClosingTheWrapperCancelsARunningEraseAndWaitsForIt)
{
    ResultWindow window;
    InsertDisc(Drive(), DiscState::Appendable, false, true);
    Drive().eraseHolds = true;
    CBurnerWrapper& burner = Loaded();
    ASSERT_TRUE(burner.SetNotifyWindow(window.Handle()));
    ASSERT_TRUE(burner.StartErase());
    ASSERT_TRUE(RunUntil([&] { return bay_.With([&] { return Drive().erasing; }); }));
    burner_.reset();
    EXPECT_FALSE(Drive().closedWhileErasing);
    EXPECT_EQ(bay_.managersAlive, 0);
    ASSERT_TRUE(RunUntil([&] { return !window.Results().empty(); }));
    EXPECT_EQ(window.Results(), std::vector<WPARAM>{0});
}

// A worker thread that was made but could not be started leaves no busy count behind: the wrapper
// closes at once instead of waiting for a worker that never ran.
TEST_F(BurnerTest, WorkersThatCannotStartLeaveNothingToWaitFor)
{
    ResultWindow window;
    InsertDisc(Drive(), DiscState::Appendable, false, true);
    CBurnerWrapper& burner = Loaded();
    ASSERT_TRUE(burner.SetNotifyWindow(window.Handle()));
    ThreadLib::RefuseStartsForTest(1);
    EXPECT_FALSE(burner.StartErase());
    EXPECT_EQ(burner.LastError, kBurnNotErasable);
    ThreadLib::RefuseStartsForTest(1);
    testsupport::TempDir dir;
    DiscNodeList entries;
    auto file = std::make_unique<DiscNode>();
    file->discName = "one.jpg";
    file->source = dir.file("one.jpg");
    std::ofstream(file->source) << "one";
    entries.push_back(std::move(file));
    int tooLarge = 0;
    EXPECT_FALSE(burner.StartRecording(1, &tooLarge, 360000, entries, "X"));
    ThreadLib::RefuseStartsForTest(0);

    // The next erase runs as usual; then the wrapper closes without waiting for ever.
    ASSERT_TRUE(burner.StartErase());
    ASSERT_TRUE(RunUntil([&] { return !window.Results().empty(); }));
    auto closed = std::make_shared<Event>(true, false);
    std::thread closer([this, closed] {
        burner_.reset();
        closed->Set();
    });
    const bool closedInTime = closed->Wait(20000) == WAIT_OBJECT_0;
    if (closedInTime)
        closer.join();
    else
        closer.detach();
    EXPECT_TRUE(closedInTime) << "the wrapper waits for a worker that never ran";
    EXPECT_EQ(bay_.With([&] { return Drive().erases; }), 1);
}

TEST_F(BurnerTest, StartEraseWithoutAWindowStartsNothing)
{
    InsertDisc(Drive(), DiscState::Appendable, false, true);
    CBurnerWrapper& burner = Loaded();
    EXPECT_FALSE(burner.StartErase());
    EXPECT_EQ(burner.LastError, kBurnNoWindow);
    EXPECT_EQ(Drive().erases, 0);
}

TEST_F(BurnerTest, EraseRereadsTheContentsSoTheWholeDiscIsFreeAgain)
{
    InsertDisc(Drive(), DiscState::Appendable, true, true, 50000);
    CBurnerWrapper& burner = Loaded();
    DWORD free = 0;
    ASSERT_TRUE(burner.GetFreeBlocks(&free));
    EXPECT_EQ(free, kDvdImageSectors - 50000);
    ASSERT_TRUE(burner.Erase(0));
    EXPECT_FALSE(Drive().lastEraseQuick);
    ASSERT_TRUE(burner.GetFreeBlocks(&free));
    EXPECT_EQ(free, kDvdImageSectors);
    int blank = 0;
    ASSERT_TRUE(burner.IsBlankMedium(&blank));
    EXPECT_EQ(blank, 1);
    // Taken for the erase only; the writer's own selection had none (no filter asked).
    EXPECT_FALSE(Drive().filtered);
}

TEST_F(BurnerTest, AFailedEraseKeepsTheContentsItRead)
{
    InsertDisc(Drive(), DiscState::Appendable, false, true, 7000);
    Drive().eraseFails = true;
    CBurnerWrapper& burner = Loaded();
    const int reads = Drive().tocReads;
    EXPECT_FALSE(burner.Erase(1));
    EXPECT_EQ(Drive().tocReads, reads);
    DWORD free = 0;
    ASSERT_TRUE(burner.GetFreeBlocks(&free));
    EXPECT_EQ(free, kCdImageSectors - 7000);
}

TEST_F(BurnerTest, ReleaseAsksFiveTimesHalfASecondApartBeforeGivingUp)
{
    CBurnerWrapper& burner = Loaded();
    const std::uint64_t start = bay_.Clock().NowMs();
    const int waits = Drive().waits;
    Drive().waitFails = true;
    EXPECT_FALSE(burner.ReleaseMedium());
    EXPECT_EQ(Drive().waits - waits, 5);
    EXPECT_EQ(bay_.Clock().NowMs() - start, 2000u);
    const std::vector<DWORD> sleeps = bay_.Clock().Sleeps();
    EXPECT_EQ(std::vector<DWORD>(sleeps.end() - 4, sleeps.end()), (std::vector<DWORD>(4, 500)));
    EXPECT_EQ(Drive().releases, 0);
}

TEST_F(BurnerTest, ReleaseEjectsOnlyWhenAsked)
{
    for (const int eject : {0, 1}) {
        SCOPED_TRACE(eject);
        FakeBay bay;
        FakeDrive& drive = bay.AddDrive("LUMVEX CDRW");
        CBurnerWrapper burner;
        ASSERT_TRUE(LoadFirst(burner));
        burner.ejectWhenReleased = eject;
        EXPECT_TRUE(burner.ReleaseMedium());
        EXPECT_EQ(drive.releases, 1);
        EXPECT_EQ(drive.unloads, eject);
        EXPECT_EQ(drive.waitTimes.back(), eject ? 20000u : 0u);
        // Released once: a second release has nothing to do.
        EXPECT_TRUE(burner.ReleaseMedium());
        EXPECT_EQ(drive.releases, 1);
    }
}

TEST_F(BurnerTest, ReleaseAfterTheWriterClosedTouchesNoDrive)
{
    CBurnerWrapper& burner = Loaded();
    ASSERT_TRUE(burner.CloseAllWriters());
    const int waits = Drive().waits;
    EXPECT_TRUE(burner.ReleaseMedium());
    EXPECT_EQ(Drive().waits, waits);
    EXPECT_EQ(Drive().releases, 0);
    // A new selection loads its own medium rather than trusting the old one.
    ASSERT_TRUE(burner.SelectDevice(0, false, false));
    Drive().inserted = false;
    EXPECT_FALSE(burner.LoadMedium());
    EXPECT_EQ(burner.LastError, kBurnNoMedium);
}

TEST_F(BurnerTest, APulledDriveFailsQuietlyAndIsNotOpenedAgain)
{
    CBurnerWrapper& burner = Loaded();
    Drive().vanished = true;
    EXPECT_FALSE(burner.ReleaseMedium());
    burner.CloseAllWriters();
    EXPECT_TRUE(burner.ReleaseMedium());
    EXPECT_FALSE(burner.SelectDevice(0, false, false));
    EXPECT_EQ(burner.LastError, kBurnWriterNotOpened);
}

TEST_F(BurnerTest, SelectingAgainClosesTheEarlierWriter)
{
    Loaded();
    ASSERT_TRUE(burner_->SelectDevice(0, false, true));
    EXPECT_EQ(Drive().openWriters, 1);
    burner_.reset();
    EXPECT_EQ(bay_.managersAlive, 0);
}

TEST(PacketWriting, OnlyAWritableDiscWithASerialCounts)
{
    testsupport::TempDir dir;
    const struct {
        const char* what;
        std::vector<OpticalVolume> volumes;
        bool none;
    } cases[] = {
        {"no disc", {}, true},
        {"writable disc", {{dir.path(), 0x1234}}, false},
        {"no serial", {{dir.path(), 0}}, true},
        {"cannot take a file", {{dir.file("missing"), 0x1234}, {"", 7}}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBurnerWrapper::NoWritableOpticalDiscAmong(c.volumes), c.none) << c.what;
    // The probe leaves nothing behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

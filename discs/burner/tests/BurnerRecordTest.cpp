#include "discs/burner/BurnerRecord.h"

#include "core/ThreadLib.h"
#include "platform/disc/testing/FakeDrive.h"
#include "platform/sync/Sync.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QObject>

#include <gtest/gtest.h>

#include <filesystem>

using namespace disc;
using namespace disc::testing;
using uitest::RunUntil;

namespace {

constexpr UINT kProgress = 1176;
constexpr UINT kCompletion = 1177;

struct Report {
    UINT message;
    WPARAM w;
    LPARAM l;
    bool operator==(const Report& o) const { return message == o.message && w == o.w && l == o.l; }
};

// Runs the worker on a fake drive, the image reader reading sparse image files.
class RecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        openedThreads_ = ThreadLib::Initialize() != 0;
        uitest::TestApplication();
        handle_ = WindowHandle(&window_);
        SetMessageProc(handle_, [this](Message& m) -> LRESULT {
            if (m.message == kProgress || m.message == kCompletion)
                reports_.push_back({m.message, m.wParam, m.lParam});
            return 0;
        });
        drive_ = &bay_.AddDrive("LUMVEX CDRW");
        manager_ = OpenDeviceManager();
        writer_ = manager_->OpenWriter(drive_->id, 16, &cancel_);
        reader_ = manager_->OpenReader(ImageFileDevice().id, 32, &cancel_);
    }
    void TearDown() override
    {
        record_.reset();
        manager_.reset();
        if (openedThreads_)
            ThreadLib::Shutdown();
    }

    // An image file of `blocks` zero blocks, as a track source.
    Track TrackOf(DWORD start, DWORD blocks, DWORD fileBlocks = ~DWORD(0))
    {
        const std::string path = dir_.file("image" + std::to_string(images_++) + ".iso");
        {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            std::fclose(f);
        }
        std::filesystem::resize_file(path, std::uintmax_t(fileBlocks == ~DWORD(0) ? blocks : fileBlocks) * kBlockBytes);
        Track track;
        track.start = start;
        track.length = blocks;
        track.toWrite = true;
        track.source.name = path;
        return track;
    }

    static Toc OneTrack(Track track, DWORD total)
    {
        Toc toc;
        Session session;
        session.address = track.start;
        session.tracks.push_back(std::move(track));
        toc.sessions.push_back(session);
        toc.usedBlocks = total;
        return toc;
    }

    // Starts the worker and waits for its final report.
    void Write(const Toc& toc, int speed = 8)
    {
        CBurnerRecord::Job job;
        job.window = handle_;
        job.progressMessage = kProgress;
        job.completionMessage = kCompletion;
        job.manager = manager_.get();
        job.reader = reader_;
        job.writer = writer_;
        job.toc = toc;
        job.transferBlocks = 16;
        job.cancel = &cancel_;
        job.speed = speed;
        ASSERT_TRUE(record_->Start(job));
        ASSERT_TRUE(RunUntil([&] { return Final() != nullptr; }));
        record_->WaitIdle();
    }

    const Report* Final() const
    {
        for (const Report& r : reports_)
            if (r.message == kCompletion && r.l == 1)
                return &r;
        return nullptr;
    }
    int Count(const Report& wanted) const { return int(std::count(reports_.begin(), reports_.end(), wanted)); }
    std::vector<Report> Progress() const
    {
        std::vector<Report> out;
        for (const Report& r : reports_)
            if (r.message == kProgress)
                out.push_back(r);
        return out;
    }

    testsupport::TempDir dir_;
    int images_ = 0;
    FakeBay bay_;
    FakeDrive* drive_ = nullptr;
    std::unique_ptr<DeviceManager> manager_;
    Writer* writer_ = nullptr;
    Reader* reader_ = nullptr;
    Event cancel_{true, false};
    std::unique_ptr<CBurnerRecord> record_ = std::make_unique<CBurnerRecord>();
    QObject window_;
    HWND handle_ = nullptr;
    std::vector<Report> reports_;
    bool openedThreads_ = false;
};

} // namespace

TEST(RecordEstimate, CountsSpeedCodesOf150KiBPerSecond)
{
    EXPECT_EQ(CBurnerRecord::RemainingMs(45000, 8), 75000u); // 90,000 KiB at 1,200 KiB/s
    EXPECT_EQ(CBurnerRecord::RemainingMs(100, 8), 0u);       // whole seconds only
    EXPECT_EQ(CBurnerRecord::RemainingMs(45000, 0), 0u);
}

TEST_F(RecordTest, SuccessfulWriteEndsWithOneThenOneOne)
{
    Write(OneTrack(TrackOf(0, 48), 48));
    const std::vector<Report> progress = Progress();
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[0].w, 33u);
    EXPECT_EQ(progress[1].w, 66u);
    EXPECT_EQ(Count({kProgress, 100, 0}), 0) << "the final track's last step reports completion instead";
    ASSERT_GE(reports_.size(), 2u);
    EXPECT_EQ(reports_[reports_.size() - 2], (Report{kCompletion, 1, 0}));
    EXPECT_EQ(reports_.back(), (Report{kCompletion, 1, 1}));
    EXPECT_EQ(drive_->blocksWritten, 48u);
    EXPECT_EQ(drive_->writeCalls,
              (std::vector<std::string>{"disc+", "session+0", "track+", "track-", "session-0", "disc-"}));
    EXPECT_EQ(drive_->writeModes, (std::vector<DWORD>{0x4000 | 8}));
}

TEST_F(RecordTest, EstimatesTheTimeLeftFromTheWholeDisc)
{
    Write(OneTrack(TrackOf(0, 32), 45016));
    ASSERT_FALSE(Progress().empty());
    EXPECT_EQ(Progress().front().l, 75000);
}

TEST_F(RecordTest, ASecondSessionStartsAtItsShare)
{
    Toc toc;
    Session first;
    first.type = kSessionClosed;
    Track old;
    old.length = 1000;
    first.tracks.push_back(old);
    toc.sessions.push_back(first);
    Session second;
    second.address = 1000;
    second.tracks.push_back(TrackOf(1000, 32));
    toc.sessions.push_back(second);
    toc.usedBlocks = 2000;
    Write(toc);
    ASSERT_FALSE(Progress().empty());
    EXPECT_EQ(Progress().front().w, 50u); // (1000 + 16) of 2000
    EXPECT_EQ(drive_->writeCalls.at(1), "session+1");
    EXPECT_EQ(drive_->writeModes.at(0), 8u);
    EXPECT_EQ(Final()->w, 1u);
}

TEST_F(RecordTest, CancelMidCopyGivesFailureReportsAndOneFinal)
{
    drive_->cancelAfterBlocks = 32;
    Write(OneTrack(TrackOf(0, 128), 128));
    EXPECT_EQ(drive_->blocksWritten, 32u);
    EXPECT_GE(Count({kCompletion, 0, 0}), 1);
    EXPECT_EQ(Count({kCompletion, 0, 1}), 1);
    EXPECT_EQ(Count({kCompletion, 1, 0}), 0);
    EXPECT_EQ(reports_.back(), (Report{kCompletion, 0, 1}));
}

TEST_F(RecordTest, FailuresEndInAFailedFinalReport)
{
    const struct {
        const char* what;
        std::function<void(FakeDrive&)> arrange;
        DWORD fileBlocks;
    } cases[] = {
        {"begin disc", [](FakeDrive& d) { d.beginDiscFails = true; }, 64},
        {"begin session", [](FakeDrive& d) { d.beginSessionFails = true; }, 64},
        {"begin track", [](FakeDrive& d) { d.beginTrackFails = true; }, 64},
        {"a write takes one block less", [](FakeDrive& d) { d.shortWriteAt = 40; }, 64},
        {"the image file is shorter than its track", [](FakeDrive&) {}, 40},
        {"the image file is gone", [](FakeDrive&) {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bay_.With([&] {
            drive_->beginDiscFails = drive_->beginSessionFails = drive_->beginTrackFails = false;
            drive_->shortWriteAt.reset();
            drive_->blocksWritten = 0;
            c.arrange(*drive_);
        });
        reports_.clear();
        cancel_.Reset();
        Track track = TrackOf(0, 64, c.fileBlocks);
        if (c.fileBlocks == 0)
            std::filesystem::remove(track.source.name);
        Write(OneTrack(track, 64));
        EXPECT_EQ(Count({kCompletion, 1, 0}), 0);
        EXPECT_EQ(reports_.back(), (Report{kCompletion, 0, 1}));
        EXPECT_GE(Count({kCompletion, 0, 0}), 1);
    }
}

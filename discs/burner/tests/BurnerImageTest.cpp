#include "discs/burner/BurnerWrapper.h"

#include "core/ThreadLib.h"
#include "platform/disc/testing/FakeDrive.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QMessageBox>
#include <QObject>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <regex>

using namespace disc;
using namespace disc::testing;
using testsupport::RunTool;
using uitest::RunUntil;

namespace {

void WriteFile(const std::string& path, std::size_t bytes)
{
    std::ofstream out(path, std::ios::binary);
    for (std::size_t i = 0; i < bytes; ++i)
        out.put(static_cast<char>('a' + i % 23));
}

// The positions and labels RecordSessions reports; stops at `stopAt` when set.
struct Progress {
    std::vector<int> positions;
    std::vector<std::string> labels;
    int stopAt = -1;
    static int Report(void* user, int position, int range, const char* label)
    {
        auto* self = static_cast<Progress*>(user);
        EXPECT_EQ(range, 100);
        self->positions.push_back(position);
        if (label)
            self->labels.push_back(label);
        return position == self->stopAt ? 0 : 1;
    }
};

class BurnerImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        openedThreads_ = ThreadLib::Initialize() != 0;
        uitest::TestApplication();
        handle_ = WindowHandle(&window_);
        SetMessageProc(handle_, [this](Message& m) -> LRESULT {
            reports_.push_back({m.message, m.wParam, static_cast<std::uint64_t>(m.lParam)});
            return 0;
        });
        SetMessageBoxHook([this](QMessageBox& box) {
            boxes_.push_back(box.text().toStdString());
            return IDOK;
        });
        drive_ = &bay_.AddDrive("LUMVEX CDRW");
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        burner_.reset();
        if (openedThreads_)
            ThreadLib::Shutdown();
    }

    CBurnerWrapper& Loaded()
    {
        EXPECT_TRUE(burner_->Initialize());
        EXPECT_TRUE(burner_->SelectDevice(0, false, false));
        EXPECT_TRUE(burner_->LoadMedium()) << burner_->LastError;
        EXPECT_TRUE(burner_->SetNotifyWindow(handle_));
        return *burner_;
    }

    std::string Source(const std::string& name, std::size_t bytes)
    {
        const std::string path = dir_.file(name);
        WriteFile(path, bytes);
        return path;
    }

    std::string Text(UINT id, const char* suffix = "")
    {
        return std::string(FindResourceString(FindModuleInstance("Lumvex7"), id)) + suffix;
    }

    bool FinalArrived(UINT message) const
    {
        for (const auto& r : reports_)
            if (r[0] == message && r[2] == 1)
                return true;
        return false;
    }

    testsupport::TempDir dir_;
    FakeBay bay_;
    FakeDrive* drive_ = nullptr;
    QObject window_;
    HWND handle_ = nullptr;
    std::vector<std::array<std::uint64_t, 3>> reports_;
    std::vector<std::string> boxes_;
    std::unique_ptr<CBurnerWrapper> burner_ = std::make_unique<CBurnerWrapper>();
    bool openedThreads_ = false;
};

} // namespace

TEST_F(BurnerImageTest, AddFileToImageMakesFoldersAndRefusesRepeatsAndOverflow)
{
    CBurnerWrapper& burner = Loaded();
    DWORD free = 0;
    ASSERT_TRUE(burner.GetFreeBlocks(&free));
    std::string path = "Backup\\2024\\a.jpg";
    EXPECT_FALSE(burner.AddFileToImage(Source("a", 10), path, 0));
    EXPECT_EQ(burner.LastError, kBurnPathInImage) << "no tree yet";

    ASSERT_TRUE(burner.CreateFileSystem());
    path = "Backup\\2024\\a.jpg";
    ASSERT_TRUE(burner.AddFileToImage(Source("a", 10), path, 0)) << burner.LastError;
    EXPECT_EQ(path, "\\Backup\\2024\\a.jpg");
    int found = 0;
    for (const char* p : {"\\Backup", "\\Backup\\2024", "Backup\\2024\\a.jpg"}) {
        EXPECT_TRUE(burner.FileExistsInImage(p, &found));
        EXPECT_EQ(found, 1) << p;
    }
    std::string again = "\\Backup\\2024\\a.jpg";
    EXPECT_FALSE(burner.AddFileToImage(Source("b", 10), again, 0));
    EXPECT_EQ(burner.LastError, kBurnPathInImage);

    DWORD size = 0;
    ASSERT_TRUE(burner.GetImageSize(&size));
    std::string big = "\\Backup\\big.jpg";
    EXPECT_FALSE(burner.AddFileToImage(Source("big", 200 * 2048), big, free - size - 100));
    EXPECT_EQ(burner.LastError, kBurnNoRoomInImage);
    EXPECT_TRUE(burner.FileExistsInImage(big, &found));
    EXPECT_EQ(found, 0) << "the file that did not fit is taken out again";
    std::string small = "\\Backup\\small.jpg";
    EXPECT_FALSE(burner.AddFileToImage(Source("small", 10), small, free + 1));
    EXPECT_EQ(burner.LastError, kBurnNoRoomInImage);
}

TEST_F(BurnerImageTest, ImageFileFromATreeIsWrittenByTheWorker)
{
    const std::string iso = dir_.file("Image.iso");
    ASSERT_TRUE(burner_->Initialize());
    ASSERT_TRUE(burner_->SetImageFileTarget(iso, 0, false));
    ASSERT_TRUE(burner_->LoadMedium()) << burner_->LastError;
    ASSERT_TRUE(burner_->SetNotifyWindow(handle_));
    DiscNodeList entries;
    auto folder = std::make_unique<DiscNode>();
    folder->discName = "Pictures";
    folder->folder = true;
    auto file = std::make_unique<DiscNode>();
    file->discName = "one.jpg";
    file->source = Source("one", 5000);
    file->parent = folder.get();
    folder->children.push_back(std::move(file));
    auto orphan = std::make_unique<DiscNode>();
    orphan->discName = "nothing.jpg"; // no source: left out
    entries.push_back(std::move(folder));
    entries.push_back(std::move(orphan));

    int tooLarge = 0;
    ASSERT_TRUE(burner_->StartRecording(1, &tooLarge, 360000, entries, "MY DISC")) << burner_->LastError;
    ASSERT_TRUE(RunUntil([&] { return FinalArrived(kImageDoneMessage); }));
    EXPECT_EQ(reports_.back()[1], 1u);
    // A small image is padded to the shortest track.
    EXPECT_EQ(std::filesystem::file_size(iso), 300u * 2048);
    const std::string listed = RunTool({"xorriso", "-indev", iso, "-find", "/", "-exec", "lsdl"}, "", dir_.file("l"));
    EXPECT_NE(listed.find("'/Pictures/one.jpg'"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("nothing.jpg"), std::string::npos);
    const std::string pvd = RunTool({"isoinfo", "-d", "-i", iso}, "", dir_.file("d"));
    EXPECT_NE(pvd.find("Volume id: MY DISC\n"), std::string::npos) << pvd;
}

// The wizard's two passes: the tree to the image file, then the image file to the drive at the
// chosen speed; a disc without room for the image is refused before any write.
TEST_F(BurnerImageTest, TheImageFileIsBurntToTheDriveInTheSecondPass)
{
    InsertDisc(*drive_, DiscState::Blank, false, false);
    const std::string iso = dir_.file("Image.iso");
    ASSERT_TRUE(burner_->Initialize());
    ASSERT_TRUE(burner_->SetImageFileTarget(iso, 0, false));
    ASSERT_TRUE(burner_->LoadMedium()) << burner_->LastError;
    ASSERT_TRUE(burner_->SetNotifyWindow(handle_));
    DiscNodeList entries;
    auto file = std::make_unique<DiscNode>();
    file->discName = "one.jpg";
    file->source = Source("one", 900 * 2048);
    entries.push_back(std::move(file));
    int tooLarge = 0;
    ASSERT_TRUE(burner_->StartRecording(1, &tooLarge, 360000, entries, "MY DISC")) << burner_->LastError;
    ASSERT_TRUE(RunUntil([&] { return FinalArrived(kImageDoneMessage); }));
    ASSERT_EQ(reports_.back()[1], 1u);
    const DWORD imageBlocks = DWORD(std::filesystem::file_size(iso) / 2048);

    burner_->FreeImageFileSystem();
    ASSERT_TRUE(burner_->ReleaseMedium());
    ASSERT_TRUE(burner_->CloseAllWriters());
    ASSERT_TRUE(burner_->SelectDevice(0, false, false));
    ASSERT_TRUE(burner_->LoadMedium()) << burner_->LastError;
    ASSERT_TRUE(burner_->SetWriteSpeed(16));
    reports_.clear();
    ASSERT_TRUE(burner_->StartRecording(0, &tooLarge, 0, {}, "")) << burner_->LastError;
    ASSERT_TRUE(RunUntil([&] { return FinalArrived(kBurnDoneMessage); }));
    EXPECT_EQ(reports_.back(), (std::array<std::uint64_t, 3>{kBurnDoneMessage, 1, 1}));
    for (const auto& r : reports_)
        EXPECT_TRUE(r[0] == kBurnDoneMessage || r[0] == kBurnProgressMessage) << r[0];
    bay_.With([&] {
        EXPECT_EQ(drive_->blocksWritten, imageBlocks);
        EXPECT_EQ(drive_->writeModes.back(), DWORD(0x4000 | 16));
    });

    burner_->WaitRecordIdle();
    burner_ = std::make_unique<CBurnerWrapper>();
    InsertDisc(*drive_, DiscState::Appendable, false, false, kCdImageSectors - imageBlocks + 1);
    CBurnerWrapper& full = Loaded();
    ASSERT_TRUE(full.SetImageFileTarget(iso, 0, false));
    full.CloseAllWriters();
    ASSERT_TRUE(full.SelectDevice(0, false, false));
    ASSERT_TRUE(full.LoadMedium());
    EXPECT_FALSE(full.StartRecording(0, &tooLarge, 0, {}, ""));
    EXPECT_EQ(full.LastError, kBurnImageFileTooLarge);
}

// The second pass on a drive that libburn writes (a pseudo drive on a second file): the disc
// holds the image file byte for byte.
TEST_F(BurnerImageTest, TheSecondPassThroughLibburnGivesTheImageByteForByte)
{
    const std::string disc = dir_.file("disc.img");
    bay_.libburnDrive = "stdio:" + disc;
    const std::string iso = dir_.file("Image.iso");
    ASSERT_TRUE(burner_->Initialize());
    ASSERT_TRUE(burner_->SetImageFileTarget(iso, 0, false));
    ASSERT_TRUE(burner_->LoadMedium()) << burner_->LastError;
    ASSERT_TRUE(burner_->SetNotifyWindow(handle_));
    DiscNodeList entries;
    auto file = std::make_unique<DiscNode>();
    file->discName = "one.jpg";
    file->source = Source("one", 300 * 2048 + 5);
    entries.push_back(std::move(file));
    int tooLarge = 0;
    ASSERT_TRUE(burner_->StartRecording(1, &tooLarge, 360000, entries, "MY DISC")) << burner_->LastError;
    ASSERT_TRUE(RunUntil([&] { return FinalArrived(kImageDoneMessage); }));
    ASSERT_EQ(reports_.back()[1], 1u);

    burner_->FreeImageFileSystem();
    ASSERT_TRUE(burner_->ReleaseMedium());
    ASSERT_TRUE(burner_->CloseAllWriters());
    ASSERT_TRUE(burner_->SelectDevice(2, false, false)) << burner_->LastError; // after the image-file device
    ASSERT_TRUE(burner_->LoadMedium()) << burner_->LastError;
    ASSERT_TRUE(burner_->SetWriteSpeed(8));
    reports_.clear();
    ASSERT_TRUE(burner_->StartRecording(0, &tooLarge, 0, {}, "")) << burner_->LastError;
    ASSERT_TRUE(RunUntil([&] { return FinalArrived(kBurnDoneMessage); }, 60000));
    EXPECT_EQ(reports_.back(), (std::array<std::uint64_t, 3>{kBurnDoneMessage, 1, 1}));
    burner_->WaitRecordIdle();
    burner_.reset();
    EXPECT_EQ(testsupport::RunToolAnswer({"cmp", iso, disc}).status, 0);
}

// After the burn the disc is read back: a file is verified only where it is on the disc with its
// source's bytes (a source changed since is not).
TEST_F(BurnerImageTest, WrittenFilesAreVerifiedAgainstTheirSources)
{
    const std::string disc = dir_.file("disc.img");
    bay_.libburnDrive = "stdio:" + disc;
    const std::string iso = dir_.file("Image.iso");
    ASSERT_TRUE(burner_->Initialize());
    ASSERT_TRUE(burner_->SetImageFileTarget(iso, 0, false));
    ASSERT_TRUE(burner_->LoadMedium()) << burner_->LastError;
    ASSERT_TRUE(burner_->SetNotifyWindow(handle_));
    DiscNodeList entries;
    auto folder = std::make_unique<DiscNode>();
    folder->discName = "Trip";
    folder->folder = true;
    const std::string one = Source("one", 70000), two = Source("two", 3000);
    for (const auto& [name, source] : {std::pair{"one.jpg", one}, std::pair{"two.jpg", two}}) {
        auto file = std::make_unique<DiscNode>();
        file->discName = name;
        file->source = source;
        folder->children.push_back(std::move(file));
    }
    entries.push_back(std::move(folder));
    int tooLarge = 0;
    ASSERT_TRUE(burner_->StartRecording(1, &tooLarge, 360000, entries, "TRIP")) << burner_->LastError;
    ASSERT_TRUE(RunUntil([&] { return FinalArrived(kImageDoneMessage); }));
    burner_->FreeImageFileSystem();
    ASSERT_TRUE(burner_->ReleaseMedium());
    ASSERT_TRUE(burner_->CloseAllWriters());
    ASSERT_TRUE(burner_->SelectDevice(2, false, false)) << burner_->LastError;
    ASSERT_TRUE(burner_->LoadMedium()) << burner_->LastError;
    ASSERT_TRUE(burner_->SetWriteSpeed(8));
    ASSERT_TRUE(burner_->StartRecording(0, &tooLarge, 0, {}, "")) << burner_->LastError;
    ASSERT_TRUE(RunUntil([&] { return FinalArrived(kBurnDoneMessage); }, 60000));
    ASSERT_EQ(reports_.back()[1], 1u);
    burner_->WaitRecordIdle();

    std::ofstream(two, std::ios::binary | std::ios::app) << "changed after the burn";
    std::vector<bool> same;
    EXPECT_TRUE(burner_->VerifyWrittenFiles(
        {{"Trip\\one.jpg", one}, {"Trip\\two.jpg", two}, {"Trip\\three.jpg", one}, {"one.jpg", one}}, &same));
    EXPECT_EQ(same, (std::vector<bool>{true, false, false, false}));
    EXPECT_TRUE(burner_->LoadMedium()) << "the writer is there again";
}

// Two entries of one folder that the tree cannot tell apart fail the image: no disc silently
// lacks one of them.
TEST_F(BurnerImageTest, EntriesWhoseNamesMeetFailTheImage)
{
    CBurnerWrapper& burner = Loaded();
    DiscNodeList entries;
    for (const char* name : {"same.jpg", "same.jpg"}) {
        auto file = std::make_unique<DiscNode>();
        file->discName = name;
        file->source = Source(std::string("s") + std::to_string(entries.size()), 3000);
        entries.push_back(std::move(file));
    }
    int tooLarge = 0;
    EXPECT_FALSE(burner.StartRecording(1, &tooLarge, 360000, entries, "X"));
    EXPECT_EQ(burner.LastError, kBurnPathInImage);
    burner.WaitRecordIdle();
    EXPECT_TRUE(drive_->writeCalls.empty());
    EXPECT_TRUE(reports_.empty());
}

TEST_F(BurnerImageTest, ImageOverTheSizeLimitStartsNoWorker)
{
    CBurnerWrapper& burner = Loaded();
    DiscNodeList entries;
    auto file = std::make_unique<DiscNode>();
    file->discName = "one.jpg";
    file->source = Source("one", 5000);
    entries.push_back(std::move(file));
    int tooLarge = 0;
    EXPECT_FALSE(burner.StartRecording(1, &tooLarge, 10, entries, "X"));
    EXPECT_EQ(tooLarge, 1);
    EXPECT_EQ(burner.LastError, kBurnImageTooLarge);
    burner.WaitRecordIdle();
    EXPECT_TRUE(drive_->writeCalls.empty());
}

TEST_F(BurnerImageTest, SessionTypesDecideAppending)
{
    const struct {
        const char* what;
        DiscState state;
        bool open;
        bool append;
    } cases[] = {
        {"blank", DiscState::Blank, true, false},
        {"appendable with one data track", DiscState::Appendable, true, true},
        {"closed", DiscState::Closed, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        burner_ = std::make_unique<CBurnerWrapper>();
        InsertDisc(*drive_, c.state, false, false);
        CBurnerWrapper& burner = Loaded();
        int open = -1;
        EXPECT_TRUE(burner.HasOpenEmptySession(&open));
        EXPECT_EQ(open, c.open ? 1 : 0);
        EXPECT_EQ(burner.CanAppendSession(), c.append);
    }
}

TEST_F(BurnerImageTest, PreparedSessionIsPaddedAndRecordedWithItsPositions)
{
    InsertDisc(*drive_, DiscState::Appendable, false, false, 1000);
    CBurnerWrapper& burner = Loaded();
    ASSERT_TRUE(burner.CreateFileSystem());
    std::string path = "\\Set\\a.jpg";
    ASSERT_TRUE(burner.AddFileToImage(Source("a", 70000), path, 0));
    ASSERT_TRUE(burner.PrepareSessionImage("BACKUP", false)) << burner.LastError;
    Progress progress;
    EXPECT_TRUE(burner.RecordSessions(&Progress::Report, &progress));
    ASSERT_GE(progress.positions.size(), 5u);
    EXPECT_EQ(progress.positions.front(), 6);
    EXPECT_EQ(progress.positions[1], 9);
    EXPECT_EQ(progress.positions[progress.positions.size() - 2], 90);
    EXPECT_EQ(progress.positions.back(), 100);
    EXPECT_EQ(progress.positions[progress.positions.size() - 3], 94);
    // 6, 9, then 9 + written × 85 / length for each step of the copy, 90 and 100.
    EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end() - 2));
    EXPECT_EQ(progress.labels, (std::vector<std::string>{"BURN2", "BURN3"}));
    EXPECT_EQ(drive_->blocksWritten, 300u) << "index 1 padded to 300 blocks";
    EXPECT_EQ(drive_->writeCalls.at(1), "session+1");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(BurnerImageTest, APreparedSessionWhoseTreeWasFreedIsNotWritten)
{
    InsertDisc(*drive_, DiscState::Appendable, false, false, 1000);
    CBurnerWrapper& burner = Loaded();
    burner.CreateFileSystem();
    std::string path = "a.jpg";
    ASSERT_TRUE(burner.AddFileToImage(Source("a", 10), path, 0));
    ASSERT_TRUE(burner.PrepareSessionImage("BACKUP", false));
    burner.ResetFileSystem();
    Progress progress;
    EXPECT_FALSE(burner.RecordSessions(&Progress::Report, &progress));
    EXPECT_EQ(boxes_, std::vector<std::string>{Text(10366, " 2")});
    EXPECT_EQ(drive_->blocksWritten, 0u);
}

TEST_F(BurnerImageTest, ZeroAtTheStartWritesNothing)
{
    InsertDisc(*drive_, DiscState::Appendable, false, false, 1000);
    CBurnerWrapper& burner = Loaded();
    burner.CreateFileSystem();
    std::string path = "a.jpg";
    ASSERT_TRUE(burner.AddFileToImage(Source("a", 10), path, 0));
    ASSERT_TRUE(burner.PrepareSessionImage("BACKUP", false));
    Progress progress;
    progress.stopAt = 6;
    EXPECT_FALSE(burner.RecordSessions(&Progress::Report, &progress));
    EXPECT_EQ(progress.positions, std::vector<int>{6});
    EXPECT_TRUE(drive_->writeCalls.empty());
}

TEST_F(BurnerImageTest, RecordSessionsAnswersFailureAfterAnyReportedError)
{
    const struct {
        const char* what;
        std::function<void(FakeDrive&)> arrange;
        const char* step;
    } cases[] = {
        {"begin disc", [](FakeDrive& d) { d.beginDiscFails = true; }, " 6"},
        {"begin session", [](FakeDrive& d) { d.beginSessionFails = true; }, " 5"},
        {"begin track", [](FakeDrive& d) { d.beginTrackFails = true; }, " 3"},
        {"short write", [](FakeDrive& d) { d.shortWriteAt = 20; }, " 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        burner_ = std::make_unique<CBurnerWrapper>();
        boxes_.clear();
        bay_.With([&] {
            drive_->beginDiscFails = drive_->beginSessionFails = drive_->beginTrackFails = false;
            drive_->shortWriteAt.reset();
            drive_->blocksWritten = 0;
            InsertDisc(*drive_, DiscState::Appendable, false, false, 1000);
            c.arrange(*drive_);
        });
        CBurnerWrapper& burner = Loaded();
        burner.CreateFileSystem();
        std::string path = "a.jpg";
        ASSERT_TRUE(burner.AddFileToImage(Source("a", 10), path, 0));
        ASSERT_TRUE(burner.PrepareSessionImage("BACKUP", false));
        Progress progress;
        EXPECT_FALSE(burner.RecordSessions(&Progress::Report, &progress));
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_.front(), Text(10366, c.step));
        EXPECT_EQ(progress.positions.back(), 100);
    }
}

TEST_F(BurnerImageTest, SessionCountAfterWritingIsChecked)
{
    const struct {
        std::size_t after;
        UINT message;
        bool result;
    } cases[] = {{4, 10367, false}, {2, 10375, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        burner_ = std::make_unique<CBurnerWrapper>();
        boxes_.clear();
        InsertDisc(*drive_, DiscState::Appendable, false, false, 1000);
        drive_->sessionsAfterWrite = c.after; // planned: three
        CBurnerWrapper& burner = Loaded();
        burner.CreateFileSystem();
        std::string path = "a.jpg";
        ASSERT_TRUE(burner.AddFileToImage(Source("a", 10), path, 0));
        ASSERT_TRUE(burner.PrepareSessionImage("BACKUP", false));
        Progress progress;
        EXPECT_EQ(burner.RecordSessions(&Progress::Report, &progress), c.result);
        EXPECT_EQ(boxes_, std::vector<std::string>{Text(c.message)});
    }
}

TEST_F(BurnerImageTest, PreparingWithoutAnOpenEmptySessionSaysSo)
{
    InsertDisc(*drive_, DiscState::Closed, false, false, 1000);
    CBurnerWrapper& burner = Loaded();
    burner.CreateFileSystem();
    EXPECT_FALSE(burner.PrepareSessionImage("BACKUP", false));
    EXPECT_EQ(burner.LastError, kBurnImageTooLarge) << "a closed disc has no free block";

    burner_ = std::make_unique<CBurnerWrapper>();
    InsertDisc(*drive_, DiscState::Appendable, false, false, 1000);
    drive_->toc.sessions.back().tracks.push_back(Track());
    CBurnerWrapper& again = Loaded();
    again.CreateFileSystem();
    EXPECT_FALSE(again.PrepareSessionImage("BACKUP", false));
    EXPECT_EQ(boxes_, std::vector<std::string>{Text(10365)});
}

// The fake drive's disc is an image made by xorriso for overwritable media (its session at
// block 32), described by the drive's table of contents as a closed session and an open one.
class PreviousSessionTest : public BurnerImageTest {
protected:
    void SetUp() override
    {
        BurnerImageTest::SetUp();
        const std::string image = dir_.file("disc.iso");
        WriteFile(dir_.file("one"), 5000);
        ASSERT_EQ(testsupport::RunToolAnswer({"xorriso", "-outdev", image, "-volid", "BACKUP_1", "-map",
                                              dir_.file("one"), "/Set 2024/one.jpg", "-commit"})
                      .status,
                  0);
        const DWORD blocks = DWORD(std::filesystem::file_size(image) / 2048);
        InsertDisc(*drive_, DiscState::Appendable, false, false, blocks);
        drive_->discImage = image;
        drive_->toc.sessions.front().address = 32;
        drive_->toc.sessions.front().tracks.front().start = 32;
        drive_->toc.sessions.front().tracks.front().length = blocks - 32;
    }
};

TEST_F(PreviousSessionTest, ImportCarriesTheFilesAndLabelForward)
{
    CBurnerWrapper& burner = Loaded();
    ASSERT_TRUE(burner.CreateFileSystem());
    ASSERT_TRUE(burner.ImportPreviousSession());
    EXPECT_TRUE(boxes_.empty());
    int found = 0;
    EXPECT_TRUE(burner.FileExistsInImage("Set 2024\\one.jpg", &found));
    EXPECT_EQ(found, 1);
    std::string label;
    EXPECT_TRUE(burner.GetVolumeName(label));
    EXPECT_EQ(label, "BACKUP_1");
    std::string same = "Set 2024\\one.jpg";
    EXPECT_FALSE(burner.AddFileToImage(Source("again", 10), same, 0));
    EXPECT_EQ(burner.LastError, kBurnPathInImage);
    EXPECT_EQ(drive_->readersOpen, 0) << "the import reader is closed again";
    EXPECT_EQ(drive_->openWriters, 1) << "and the writer opened again";

    for (const auto& [prefix, exists] : {std::pair{"Set", 1}, std::pair{"Set 2024", 1}, std::pair{"one", 0}}) {
        int out = -1;
        EXPECT_TRUE(burner.FolderExistsInPreviousSession(prefix, &out));
        EXPECT_EQ(out, exists) << prefix;
    }
}

TEST_F(PreviousSessionTest, FailuresAreToldByMessageBox)
{
    drive_->readerRefusesLoad = true;
    CBurnerWrapper& burner = Loaded();
    burner.CreateFileSystem();
    EXPECT_FALSE(burner.ImportPreviousSession());
    EXPECT_EQ(boxes_, std::vector<std::string>{Text(10362)});

    drive_->readerRefusesLoad = false;
    burner_ = std::make_unique<CBurnerWrapper>();
    boxes_.clear();
    drive_->toc.sessions.front().tracks.front().length = 1; // the files lie past this session's end
    CBurnerWrapper& again = Loaded();
    again.CreateFileSystem();
    EXPECT_FALSE(again.ImportPreviousSession());
    EXPECT_EQ(boxes_, std::vector<std::string>{Text(10362)});
}

// The image-file device takes a further session on an image made multisession as xorriso makes
// one on overwritable media; the new session carries the first one's files forward.
class ImageFileSessionTest : public BurnerImageTest {
protected:
    CBurnerWrapper& LoadedImage(const std::string& image)
    {
        EXPECT_TRUE(burner_->Initialize());
        EXPECT_TRUE(burner_->SetImageFileTarget(image, 0, false));
        EXPECT_TRUE(burner_->LoadMedium()) << burner_->LastError;
        EXPECT_TRUE(burner_->SetNotifyWindow(handle_));
        return *burner_;
    }
    // "ISO session  :   1 ,        32 ,        24s , FIRST" as (start, label).
    std::vector<std::pair<int, std::string>> Sessions(const std::string& image)
    {
        const std::string toc = RunTool({"xorriso", "-indev", image, "-toc"}, "", dir_.file("toc"));
        std::vector<std::pair<int, std::string>> found;
        static const std::regex line(R"(ISO session\s*:\s*\d+\s*,\s*(\d+)\s*,\s*\d+s\s*,\s*(\S*))");
        for (std::sregex_iterator i(toc.begin(), toc.end(), line), end; i != end; ++i)
            found.emplace_back(std::stoi((*i)[1]), (*i)[2]);
        return found;
    }
};

TEST_F(ImageFileSessionTest, TheSessionTypesOfTheFileDecideAppending)
{
    const std::string multi = dir_.file("multi.iso"), plain = dir_.file("plain.iso");
    WriteFile(dir_.file("one"), 5000);
    ASSERT_EQ(
        testsupport::RunToolAnswer({"xorriso", "-outdev", multi, "-map", dir_.file("one"), "/one", "-commit"}).status,
        0);
    ASSERT_EQ(testsupport::RunToolAnswer({"xorriso", "-as", "mkisofs", "-quiet", "-o", plain, dir_.file("one")}).status,
              0);
    // A head whose root directory is none of the sessions' would be lost by appending.
    const std::string stray = dir_.file("stray.iso");
    std::filesystem::copy_file(multi, stray);
    {
        std::fstream patch(stray, std::ios::in | std::ios::out | std::ios::binary);
        patch.seekp(16 * 2048 + 158);
        patch.put('\x7F');
    }
    const struct {
        const char* what;
        std::string image;
        bool append;
    } cases[] = {
        {"multisession", multi, true},
        {"a head that names no session", stray, false},
        {"plain image: replaced, its head would be lost", plain, false},
        {"no file yet", dir_.file("new.iso"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        burner_ = std::make_unique<CBurnerWrapper>();
        CBurnerWrapper& burner = LoadedImage(c.image);
        int open = -1, blank = -1;
        EXPECT_TRUE(burner.HasOpenEmptySession(&open));
        EXPECT_EQ(open, 1);
        EXPECT_TRUE(burner.IsBlankMedium(&blank));
        EXPECT_EQ(blank, c.append ? 0 : 1);
        EXPECT_EQ(burner.CanAppendSession(), c.append);
    }
}

TEST_F(ImageFileSessionTest, ASessionAppendedCarriesTheFirstSessionsFiles)
{
    const std::string image = dir_.file("backup.iso");
    WriteFile(dir_.file("one"), 5000);
    WriteFile(dir_.file("sub"), 0);
    ASSERT_EQ(
        testsupport::RunToolAnswer({"xorriso", "-outdev", image, "-volid", "BACKUP_1", "-map", dir_.file("one"),
                                    "/Set 2024/one.jpg", "-map", dir_.file("sub"), "/Set 2024/empty.txt", "-commit"})
            .status,
        0);
    CBurnerWrapper& burner = LoadedImage(image);
    ASSERT_TRUE(burner.CanAppendSession());
    ASSERT_TRUE(burner.CreateFileSystem());
    ASSERT_TRUE(burner.ImportPreviousSession());
    const std::string two = Source("two", 70000);
    std::string path = "Set 2025\\two.jpg";
    ASSERT_TRUE(burner.AddFileToImage(two, path, 0)) << burner.LastError;
    ASSERT_TRUE(burner.PrepareSessionImage("BACKUP_2", false)) << burner.LastError;
    Progress progress;
    ASSERT_TRUE(burner.RecordSessions(&Progress::Report, &progress));
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    EXPECT_EQ(progress.positions.back(), 100);

    const auto sessions = Sessions(image);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0], (std::pair<int, std::string>{32, "BACKUP_1"}));
    EXPECT_EQ(sessions[1].first % 32, 0);
    EXPECT_GT(sessions[1].first, 32);
    // The label of a later session is the first one's, which the import carried forward.
    EXPECT_EQ(sessions[1].second, "BACKUP_1");
    const std::string listed =
        RunTool({"xorriso", "-indev", image, "-find", "/", "-type", "f", "-exec", "lsdl"}, "", dir_.file("l"));
    for (const char* name : {"'/Set 2024/one.jpg'", "'/Set 2024/empty.txt'", "'/Set 2025/two.jpg'"})
        EXPECT_NE(listed.find(name), std::string::npos) << name << "\n" << listed;
    const std::string out = dir_.file("out");
    std::filesystem::create_directory(out);
    RunTool({"bsdtar", "-x", "-f", image, "-C", out}, "", dir_.file("tar"));
    for (const auto& [extracted, source] : {std::pair{"Set 2024/one.jpg", "one"}, std::pair{"Set 2025/two.jpg", "two"},
                                            std::pair{"Set 2024/empty.txt", "sub"}})
        EXPECT_EQ(testsupport::RunToolAnswer({"cmp", out + "/" + extracted, dir_.file(source)}).status, 0) << extracted;

    // The image takes a third session after the second, whose folders the next backup finds.
    int open = 0;
    EXPECT_TRUE(burner.HasOpenEmptySession(&open));
    EXPECT_EQ(open, 1);
    EXPECT_TRUE(burner.CanAppendSession());
    int found = 0;
    EXPECT_TRUE(burner.FolderExistsInPreviousSession("Set 2025", &found));
    EXPECT_EQ(found, 1);
}

TEST_F(ImageFileSessionTest, ASessionCutShortLeavesTheImageAsItWas)
{
    const std::string image = dir_.file("backup.iso");
    WriteFile(dir_.file("one"), 5000);
    ASSERT_EQ(testsupport::RunToolAnswer(
                  {"xorriso", "-outdev", image, "-volid", "BACKUP_1", "-map", dir_.file("one"), "/one.jpg", "-commit"})
                  .status,
              0);
    CBurnerWrapper& burner = LoadedImage(image);
    ASSERT_TRUE(burner.CreateFileSystem());
    ASSERT_TRUE(burner.ImportPreviousSession());
    std::string path = "two.jpg";
    ASSERT_TRUE(burner.AddFileToImage(Source("two", 900 * 2048), path, 0)) << burner.LastError;
    ASSERT_TRUE(burner.PrepareSessionImage("BACKUP_2", false)) << burner.LastError;
    // The user stops the backup after the first step of the copy: the new session's descriptors
    // are in the file by then.
    struct StopInCopy {
        static int Report(void*, int position, int, const char*) { return position > 9 && position < 90 ? 0 : 1; }
    };
    EXPECT_FALSE(burner.RecordSessions(&StopInCopy::Report, nullptr));

    EXPECT_EQ(Sessions(image), (std::vector<std::pair<int, std::string>>{{32, "BACKUP_1"}}));
    const std::string listed =
        RunTool({"xorriso", "-indev", image, "-find", "/", "-type", "f", "-exec", "lsdl"}, "", dir_.file("l"));
    EXPECT_NE(listed.find("'/one.jpg'"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("two.jpg"), std::string::npos) << listed;
    int open = 0;
    EXPECT_TRUE(burner.HasOpenEmptySession(&open));
    EXPECT_EQ(open, 1);
    EXPECT_TRUE(burner.CanAppendSession()) << "the next backup may try again";
}

// Overwritable media behind libburn (a pseudo drive on an image file stands for a rewritable
// DVD) keep a multisession image the same way: the backup appends to it through the drive.
TEST_F(ImageFileSessionTest, ASessionIsAppendedOnOverwritableMediaThroughLibburn)
{
    const std::string image = dir_.file("rewritable.img");
    WriteFile(dir_.file("one"), 5000);
    ASSERT_EQ(testsupport::RunToolAnswer({"xorriso", "-outdev", image, "-volid", "BACKUP_1", "-map", dir_.file("one"),
                                          "/Set/one.jpg", "-commit"})
                  .status,
              0);
    bay_.libburnDrive = "stdio:" + image;
    ASSERT_TRUE(burner_->Initialize());
    ASSERT_TRUE(burner_->SelectDevice(2, false, false)) << burner_->LastError;
    ASSERT_TRUE(burner_->LoadMedium()) << burner_->LastError;
    ASSERT_TRUE(burner_->SetNotifyWindow(handle_));
    ASSERT_TRUE(burner_->CanAppendSession());
    ASSERT_TRUE(burner_->CreateFileSystem());
    ASSERT_TRUE(burner_->ImportPreviousSession()) << (boxes_.empty() ? "" : boxes_.front());
    std::string path = "Set 2\\two.jpg";
    ASSERT_TRUE(burner_->AddFileToImage(Source("two", 70000), path, 0)) << burner_->LastError;
    ASSERT_TRUE(burner_->PrepareSessionImage("BACKUP_2", false)) << burner_->LastError;
    Progress progress;
    ASSERT_TRUE(burner_->RecordSessions(&Progress::Report, &progress)) << (boxes_.empty() ? "" : boxes_.front());
    EXPECT_TRUE(burner_->CanAppendSession());
    burner_.reset();

    const auto sessions = Sessions(image);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].first, 32);
    const std::string listed =
        RunTool({"xorriso", "-indev", image, "-find", "/", "-type", "f", "-exec", "lsdl"}, "", dir_.file("l"));
    for (const char* name : {"'/Set/one.jpg'", "'/Set 2/two.jpg'"})
        EXPECT_NE(listed.find(name), std::string::npos) << name << "\n" << listed;
}

// A first backup on blank rewritable media leaves room for the head, so the next one appends.
TEST_F(ImageFileSessionTest, AFirstBackupOnBlankRewritableMediaLeavesRoomForTheNext)
{
    const std::string image = dir_.file("rewritable.img");
    bay_.libburnDrive = "stdio:" + image;
    for (const char* name : {"one.jpg", "two.jpg"}) {
        SCOPED_TRACE(name);
        burner_ = std::make_unique<CBurnerWrapper>();
        ASSERT_TRUE(burner_->Initialize());
        ASSERT_TRUE(burner_->SelectDevice(2, false, false)) << burner_->LastError;
        ASSERT_TRUE(burner_->LoadMedium()) << burner_->LastError;
        ASSERT_TRUE(burner_->SetNotifyWindow(handle_));
        ASSERT_TRUE(burner_->CreateFileSystem());
        if (burner_->CanAppendSession()) {
            ASSERT_TRUE(burner_->ImportPreviousSession());
        }
        std::string path = name;
        ASSERT_TRUE(burner_->AddFileToImage(Source(name, 3000), path, 0)) << burner_->LastError;
        ASSERT_TRUE(burner_->PrepareSessionImage("BACKUP", false)) << burner_->LastError;
        Progress progress;
        ASSERT_TRUE(burner_->RecordSessions(&Progress::Report, &progress));
        EXPECT_TRUE(burner_->CanAppendSession());
    }
    burner_.reset();
    const auto sessions = Sessions(image);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0], (std::pair<int, std::string>{32, "BACKUP"}));
    const std::string listed =
        RunTool({"xorriso", "-indev", image, "-find", "/", "-type", "f", "-exec", "lsdl"}, "", dir_.file("l"));
    for (const char* name : {"'/one.jpg'", "'/two.jpg'"})
        EXPECT_NE(listed.find(name), std::string::npos) << name << "\n" << listed;
}

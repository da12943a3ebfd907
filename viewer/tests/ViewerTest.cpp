// The viewer's picture list, its three loaded pictures, navigation, idle read-ahead, fitting
// and the folder notice, on pictures decoded by the Netpbm decoder.

#include "viewer/Viewer.h"
#include "core/Options.h"
#include "core/OptionsViewer.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Counts the pictures opened and keeps the failure messages instead of showing them.
class CountingPictures : public ViewerPictures {
public:
    using ViewerPictures::ViewerPictures;
    int opens = 0;
    std::vector<std::string> failures;

protected:
    Image* OpenPicture(const std::string& path, int flag) override
    {
        ++opens;
        return ViewerPictures::OpenPicture(path, flag);
    }
    void ShowOpenFailure(const std::string& path) override { failures.push_back(path); }
};

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_NETPBM_MODULE});
        ASSERT_NE(manager_, nullptr);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        options_ = std::make_unique<COptions>("Software\\Qor Systems\\Lumvex\\70");
        frame_ = std::make_unique<QWidget>();
        frame_->resize(200, 150);
        frame_->show();
    }

    void TearDown() override
    {
        pictures_.reset();
        frame_.reset();
        uitest::RunPending();
    }

    void MakeViewer()
    {
        const HWND handle = WindowHandle(frame_.get());
        pictures_ = std::make_unique<CountingPictures>(*manager_, options_.get(), frame_.get(), handle);
        pictures_->GetImageWindow()->setGeometry(0, 0, 200, 150);
        pictures_->GetImageWindow()->show();
        SetMessageProc(handle, [this](Message& message) -> LRESULT {
            if (message.message == WM_VIEWER_LOAD_COMPLETE) {
                ++loadsCompleted_;
                pictures_->OnLoadComplete();
            }
            return 0;
        });
    }

    std::string Ppm(const std::string& name, int width, int height)
    {
        const std::string path = files_.file(name);
        std::ofstream file(path, std::ios::binary);
        file << "P6\n" << width << " " << height << "\n255\n";
        for (int i = 0; i < width * height; ++i)
            file << static_cast<char>(i & 255) << static_cast<char>(40) << static_cast<char>(200);
        return path;
    }

    // Waits for the shown picture's load to end.
    bool WaitForLoad()
    {
        const bool done = uitest::RunUntil([&] {
            return pictures_->GetCurrentImage() && !pictures_->GetImageView()->IsLoading() &&
                   pictures_->GetCurrentImage()->IsPageReady(-1);
        });
        uitest::RunPending();
        return done;
    }

    // Gives idle time until the read-ahead picture is complete.
    bool IdleUntilReadAhead()
    {
        for (int i = 0; i < 1000; ++i) {
            Image* ahead = pictures_->GetReadAheadImage();
            if (ahead && ahead->IsPageReady(-1) && !ahead->HasRenderer())
                return true;
            pictures_->OnIdle(true);
        }
        return false;
    }

    int Open(const std::vector<std::string>& paths, int current, int flags = 0)
    {
        ViewerOpenRequest request;
        request.paths = paths;
        request.current = current;
        request.flags = flags;
        return pictures_->OpenPaths(request);
    }

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir files_;
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<COptions> options_;
    std::unique_ptr<QWidget> frame_;
    std::unique_ptr<CountingPictures> pictures_;
    int loadsCompleted_ = 0;
};

TEST_F(ViewerTest, ViewAllListsTheFolderPicturesByNameAndShowsTheRequestedOne)
{
    MakeViewer();
    const std::string c = Ppm("c.ppm", 8, 8);
    const std::string a = Ppm("A.ppm", 8, 8);
    const std::string b = Ppm("b.ppm", 8, 8);
    std::ofstream(files_.file("notes.txt")) << "not a picture";
    std::filesystem::create_directory(files_.file("sub.ppm"));
    ASSERT_EQ(Open({b}, 0, ViewerOpenRequest::kViewAll), 1);
    EXPECT_EQ(pictures_->GetPictures(), (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(pictures_->GetCurrentIndex(), 1);
    EXPECT_EQ(pictures_->GetCurrentPath(), b);
}

TEST_F(ViewerTest, ARequestedFileOfAnUnlistedTypeIsStillListed)
{
    MakeViewer();
    Ppm("a.ppm", 8, 8);
    const std::string odd = files_.file("odd.xyz");
    std::ofstream(odd) << "???";
    Open({odd}, 0, ViewerOpenRequest::kViewAll);
    ASSERT_EQ(pictures_->GetCount(), 2);
    EXPECT_EQ(pictures_->GetPictures()[1], odd);
    EXPECT_EQ(pictures_->GetCurrentIndex(), 1);
}

TEST_F(ViewerTest, InsertAfterTheCurrentPictureAndAppend)
{
    MakeViewer();
    const std::string a = Ppm("a.ppm", 8, 8), b = Ppm("b.ppm", 8, 8), c = Ppm("c.ppm", 8, 8);
    Open({a, c}, 0);
    ViewerOpenRequest insert;
    insert.paths = {b};
    insert.add = 3;
    pictures_->OpenPaths(insert);
    EXPECT_EQ(pictures_->GetPictures(), (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(pictures_->GetCurrentIndex(), 1);
}

TEST_F(ViewerTest, SteppingReusesTheReadAheadAndTheKeptPictures)
{
    MakeViewer();
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i)
        paths.push_back(Ppm("p" + std::to_string(i) + ".ppm", 64, 48));
    ASSERT_EQ(Open(paths, 0), 1);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(pictures_->opens, 2); // the current picture and the one read ahead
    EXPECT_EQ(pictures_->GetReadAheadIndex(), 1);
    ASSERT_TRUE(IdleUntilReadAhead());
    Image* ahead = pictures_->GetReadAheadImage();

    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_NEXT));
    EXPECT_EQ(pictures_->GetCurrentImage(), ahead); // not read again
    EXPECT_EQ(pictures_->GetCurrentIndex(), 1);
    EXPECT_EQ(pictures_->GetCacheBehindIndex(), 0);
    EXPECT_EQ(pictures_->GetReadAheadIndex(), 2);
    EXPECT_EQ(pictures_->opens, 3); // only the new read-ahead picture
    ASSERT_TRUE(WaitForLoad());
    Image* behind = pictures_->GetCacheBehindImage();

    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_PREVIOUS));
    EXPECT_EQ(pictures_->GetCurrentImage(), behind);
    EXPECT_EQ(pictures_->GetCurrentIndex(), 0);
    // Going back to the first picture reads ahead towards the second, which was just kept.
    EXPECT_EQ(pictures_->GetCacheBehindIndex(), 1);
    EXPECT_EQ(pictures_->GetReadAheadIndex(), 1);
    EXPECT_EQ(pictures_->GetReadAheadImage(), pictures_->GetCacheBehindImage());
    EXPECT_EQ(pictures_->opens, 3);
    ASSERT_TRUE(WaitForLoad());

    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_LAST));
    EXPECT_EQ(pictures_->GetCurrentIndex(), 3);
    EXPECT_EQ(pictures_->opens, 5); // the last picture, and the one before it read ahead
    EXPECT_EQ(pictures_->GetReadAheadIndex(), 2);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_FALSE(pictures_->IsCommandEnabled(ID_VIEWER_NEXT));
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_NEXT)); // does nothing at the end
    EXPECT_EQ(pictures_->GetCurrentIndex(), 3);
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_FIRST));
    EXPECT_EQ(pictures_->GetCurrentIndex(), 0);
    ASSERT_TRUE(WaitForLoad());
}

TEST_F(ViewerTest, TheReadAheadPictureIsDecodedOnlyInIdleTime)
{
    MakeViewer();
    const std::string a = Ppm("a.ppm", 64, 48), b = Ppm("b.ppm", 300, 200);
    Open({a, b}, 0);
    ASSERT_TRUE(WaitForLoad());
    uitest::RunPending();
    Image* ahead = pictures_->GetReadAheadImage();
    ASSERT_NE(ahead, nullptr);
    EXPECT_FALSE(ahead->IsPageReady(-1));
    EXPECT_FALSE(pictures_->OnIdle(false)); // a hidden viewer wants none and decodes nothing
    EXPECT_FALSE(ahead->IsPageReady(-1));
    ASSERT_TRUE(IdleUntilReadAhead());
    EXPECT_FALSE(pictures_->OnIdle(true));
}

TEST_F(ViewerTest, APictureThatFailsShowsTheMessageAndNavigationGoesOn)
{
    MakeViewer();
    const std::string a = Ppm("a.ppm", 16, 16);
    const std::string bad = files_.file("b.ppm");
    std::ofstream(bad) << "P6 garbage";
    const std::string c = Ppm("c.ppm", 16, 16);
    Open({a, bad, c}, 0);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_NEXT));
    ASSERT_EQ(pictures_->failures.size(), 1u);
    EXPECT_EQ(pictures_->failures[0], bad);
    EXPECT_EQ(pictures_->GetCount(), 3); // the entry stays
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_NEXT));
    EXPECT_EQ(pictures_->GetCurrentPath(), c);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(pictures_->failures.size(), 1u);
}

TEST_F(ViewerTest, TheFittingZoomFollowsTheModeAndTheShrinkAndZoomSwitches)
{
    struct Case {
        int mode, w, h, W, H;
        double before;
        bool shrink, zoom;
        double expected;
    };
    const Case cases[] = {
        {kZoomFitPicture, 100, 100, 1000, 800, 1.0, true, false, 1.0}, // small pictures stay
        {kZoomFitPicture, 100, 100, 1000, 800, 1.0, true, true, 8.0},  // unless enlarging is on
        {kZoomFitPicture, 100, 100, 1000, 800, 2.0, true, false, 2.0}, // the zoom before stays
        {kZoomFitPicture, 4000, 3000, 1000, 800, 1.0, true, false, 0.25},
        {kZoomFitPicture, 4000, 3000, 1000, 800, 1.0, false, false, 1.0}, // no shrinking
        {kZoomFitWidth, 4000, 500, 1000, 800, 1.0, true, false, 0.25},    // the width alone
        {kZoomFitHeight, 4000, 1600, 1000, 800, 1.0, true, false, 0.5},
        {kZoomFitPicture, 1000000, 10, 1000, 800, 1.0, true, false, 0.01}, // at least 1 %
        {kZoomFitPicture, 1, 1, 1000, 800, 1.0, true, true, 100.0},        // at most 10000 %
        {kZoomActualSize, 4000, 3000, 1000, 800, 0.5, true, false, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(FittingZoom(c.mode, c.w, c.h, c.W, c.H, c.before, c.shrink, c.zoom), c.expected)
            << c.mode << " " << c.w << "x" << c.h << " from " << c.before;
}

TEST_F(ViewerTest, TheShownPictureIsFittedAndTheFitCommandsChangeTheMode)
{
    MakeViewer();
    const std::string wide = Ppm("wide.ppm", 400, 100);
    Open({wide}, 0);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(pictures_->GetZoomMode(), kZoomFitPicture);
    EXPECT_NEAR(pictures_->GetImageView()->GetZoom(), 0.5, 0.01);
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_FIT_HEIGHT));
    EXPECT_EQ(pictures_->GetZoomMode(), kZoomFitHeight);
    // 150 / 100 would enlarge; without automatic enlarging the picture goes to 100 %.
    EXPECT_NEAR(pictures_->GetImageView()->GetZoom(), 1.0, 0.01);
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_FIT_WIDTH));
    EXPECT_NEAR(pictures_->GetImageView()->GetZoom(), 0.5, 0.01);
    // A larger window refits the picture in a fitting mode.
    pictures_->GetImageWindow()->resize(300, 150);
    uitest::RunPending();
    EXPECT_NEAR(pictures_->GetImageView()->GetZoom(), 0.75, 0.01);
    WaitForLoad();
}

TEST_F(ViewerTest, NewFilesOfTheWatchedFolderJoinTheListAndGonePicturesLeaveIt)
{
    MakeViewer();
    const std::string a = Ppm("a.ppm", 16, 16), b = Ppm("b.ppm", 16, 16);
    Open({a, b}, 0);
    ASSERT_TRUE(WaitForLoad());
    const std::string c = Ppm("c.ppm", 16, 16);
    std::filesystem::remove(b);
    const std::vector<std::string> entries{a, c, files_.file("readme.txt")};
    pictures_->OnFolderEntries(&entries);
    EXPECT_EQ(pictures_->GetPictures(), (std::vector<std::string>{a, c}));
    EXPECT_EQ(pictures_->GetCurrentPath(), c); // a new picture is shown at once
    ASSERT_TRUE(WaitForLoad());
    pictures_->OnFolderEntries(nullptr);
    const std::vector<std::string> same{a, c};
    pictures_->OnFolderEntries(&same);
    EXPECT_EQ(pictures_->GetCount(), 2);
    EXPECT_EQ(pictures_->GetCurrentPath(), c);
}

TEST_F(ViewerTest, WithoutShowingNewFilesAtOnceTheyAreSortedIntoTheListAndTheCurrentPictureStays)
{
    {
        LockedSharedPtr<CViewerOptions> area = options_->GetViewerOptions();
        LockHolder<CViewerOptions> o(area);
        o->syncShowNewImmed = 0;
    }
    MakeViewer();
    const std::string b = Ppm("b.ppm", 16, 16), d = Ppm("d.ppm", 16, 16);
    Open({b, d}, 1);
    ASSERT_TRUE(WaitForLoad());
    const std::string a = Ppm("a.ppm", 16, 16), c = Ppm("c.ppm", 16, 16);
    const std::vector<std::string> entries{c, a, b, d};
    pictures_->OnFolderEntries(&entries);
    EXPECT_EQ(pictures_->GetPictures(), (std::vector<std::string>{a, b, c, d}));
    EXPECT_EQ(pictures_->GetCurrentPath(), d);
    EXPECT_EQ(pictures_->GetCurrentIndex(), 3);
    EXPECT_EQ(pictures_->GetReadAheadIndex(), -1); // neighbours are read again
    EXPECT_EQ(pictures_->GetCacheBehindIndex(), -1);
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_PREVIOUS));
    EXPECT_EQ(pictures_->GetCurrentPath(), c);
    ASSERT_TRUE(WaitForLoad());
}

} // namespace

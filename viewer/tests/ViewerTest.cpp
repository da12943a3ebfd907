// The viewer's picture list, its three loaded pictures, navigation, idle read-ahead, fitting
// and the folder notice, on pictures decoded by the Netpbm decoder.

#include "ViewerFixture.h"

#include <filesystem>
#include <fstream>

namespace {

class ViewerTest : public viewertest::ViewerFixture {};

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

// The preview control: the delayed load of the hot entry, the basket fallback, the fit that
// waits for the mouse button, removed and re-applied entries, the place holder, the background
// and media files shown in their decoder's own view.

#include "browser/panes/tests/PreviewTestSupport.h"

#include "core/ColorManager.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsFeatures.h"
#include "imageview/PlugInView.h"
#include "imaging/SharedDib.h"
#include "platform/ui/SystemLook.h"

#include <algorithm>
#include <filesystem>

namespace panestest {
namespace {

TEST(PreviewRules, FitScaleNeverEnlarges)
{
    struct Case {
        int pw, ph, tw, th;
        double scale;
    } cases[] = {
        {40, 30, 200, 150, 1.0},   {200, 150, 200, 150, 1.0},  {400, 300, 200, 150, 0.5},
        {400, 100, 200, 150, 0.5}, {100, 600, 200, 150, 0.25}, {400, 300, 0, 150, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PreviewFitScale(c.pw, c.ph, c.tw, c.th), c.scale) << c.pw << "x" << c.ph;
}

TEST(PreviewRules, ModesCommandsAndBackground)
{
    const UINT commands[] = {2121, 2122, 2123, 2124, 2120};
    for (int mode = 0; mode <= 4; ++mode)
        EXPECT_EQ(PreviewModeCommand(mode), commands[mode]);
    EXPECT_EQ(PreviewModeCommand(5), UINT(-1));
    EXPECT_DOUBLE_EQ(PreviewModeZoom(3), 0.125);
    EXPECT_DOUBLE_EQ(PreviewModeZoom(4), 0.0);
    // Scheme 0 lightens the window colour halfway towards 239.
    EXPECT_EQ(PreviewBackground(0, RGB(1, 2, 3), RGB(255, 0, 100)), RGB(247, 119, 169));
    EXPECT_EQ(PreviewBackground(2, RGB(1, 2, 3), RGB(255, 0, 100)), RGB(1, 2, 3));
}

TEST_F(PreviewTest, HotEntriesWithinTheDelayLoadOnlyTheLast)
{
    ClockedPreview& preview = MakePreview();
    std::vector<DirEntryRefCountPtr> entries;
    for (int i = 0; i < 5; ++i)
        entries.push_back(Picture("p" + std::to_string(i) + ".ppm", 20, 10));
    preview.Fire(kPreviewDelayTimer); // the show's own delay, with nothing pending
    for (const DirEntryRefCountPtr& entry : entries)
        Notify(13, entry);
    EXPECT_EQ(preview.decodes, 0);
    ASSERT_TRUE(preview.Running(kPreviewDelayTimer));
    EXPECT_EQ(preview.timers[kPreviewDelayTimer], 300u);
    preview.Fire(kPreviewDelayTimer);
    EXPECT_EQ(preview.decodes, 1);
    EXPECT_EQ(preview.CurrentEntry().GetOrNull(), entries.back().GetOrNull());
    EXPECT_FALSE(preview.Running(kPreviewDelayTimer));
    // The same entry again within the delay loads nothing new.
    Notify(13, entries.back());
    preview.Fire(kPreviewDelayTimer);
    EXPECT_EQ(preview.decodes, 1);
}

TEST_F(PreviewTest, NoDelayLoadsEachHotEntry)
{
    SetBrowserOption([](CBrowserOptions& o) { o.previewDelay = 0; });
    ClockedPreview& preview = MakePreview();
    for (int i = 0; i < 5; ++i)
        Notify(13, Picture("p" + std::to_string(i) + ".ppm", 20, 10));
    EXPECT_EQ(preview.decodes, 5);
    EXPECT_FALSE(preview.Running(kPreviewDelayTimer));
}

TEST_F(PreviewTest, HotEntryNoneFallsBackToTheBasket)
{
    ClockedPreview& preview = MakePreview();
    const DirEntryRefCountPtr basket = Picture("basket.ppm", 20, 10);
    const DirEntryRefCountPtr hot = Picture("hot.ppm", 20, 10);
    Notify(13, hot);
    Notify(13, DirEntryRefCountPtr());
    preview.Fire(kPreviewDelayTimer);
    EXPECT_FALSE(preview.CurrentEntry()) << "no basket entry yet: nothing shown";
    Notify(11, basket);
    Notify(13, hot);
    preview.Fire(kPreviewDelayTimer);
    EXPECT_EQ(preview.CurrentEntry().GetOrNull(), hot.GetOrNull());
    Notify(13, DirEntryRefCountPtr());
    preview.Fire(kPreviewDelayTimer);
    EXPECT_EQ(preview.CurrentEntry().GetOrNull(), basket.GetOrNull());
}

TEST_F(PreviewTest, AFitWaitsForTheMouseButton)
{
    ClockedPreview& preview = MakePreview(200, 150);
    Notify(13, Picture("big.ppm", 400, 300));
    preview.Fire(kPreviewDelayTimer);
    ASSERT_TRUE(WaitDecoded(preview));
    Image* image = preview.GetImageView()->GetImage();
    EXPECT_EQ(image->GetDisplayWidth(-1), 200);
    EXPECT_FALSE(preview.Running(kPreviewRefitTimer)) << "a new picture stops the pending fit";
    const int decodes = preview.decodes;
    preview.timers[kPreviewRefitTimer] = 50;
    preview.Fire(kPreviewRefitTimer);
    EXPECT_EQ(preview.decodes, decodes) << "the size did not change";

    preview.leftDown = true;
    preview.resize(100, 75);
    ASSERT_TRUE(preview.Running(kPreviewRefitTimer));
    preview.Fire(kPreviewRefitTimer);
    EXPECT_EQ(preview.decodes, decodes) << "the border is still being dragged";
    EXPECT_TRUE(preview.Running(kPreviewRefitTimer));
    preview.leftDown = false;
    preview.Fire(kPreviewRefitTimer);
    EXPECT_EQ(preview.decodes, decodes + 1);
    EXPECT_FALSE(preview.Running(kPreviewRefitTimer));
    ASSERT_TRUE(WaitDecoded(preview));
    EXPECT_EQ(preview.GetImageView()->GetImage()->GetDisplayWidth(-1), 100);
}

TEST_F(PreviewTest, ASmallPictureKeepsItsSizeCentred)
{
    ClockedPreview& preview = MakePreview(200, 150);
    ASSERT_TRUE(preview.LoadEntry(Picture("small.ppm", 40, 30)));
    ASSERT_TRUE(WaitDecoded(preview));
    EXPECT_DOUBLE_EQ(preview.GetImageView()->GetZoom(), 1.0);
    EXPECT_EQ(preview.GetImageView()->GetImageWindow()->geometry(), QRect(80, 60, 40, 30));
    EXPECT_TRUE(preview.GetImageView()->GetImageWindow()->isVisible());
}

TEST_F(PreviewTest, NotAPictureLeavesTheControlEmpty)
{
    ClockedPreview& preview = MakePreview();
    std::ofstream(dir_.file("notes.txt")) << "text";
    EXPECT_FALSE(preview.LoadEntry(context_->GetEntry(dir_.file("notes.txt"))));
    EXPECT_EQ(preview.GetImageView()->GetImage(), nullptr);
    EXPECT_FALSE(preview.GetImageView()->GetImageWindow()->isVisible());
    EXPECT_TRUE(preview.LoadEntry(DirEntryRefCountPtr()));
    EXPECT_FALSE(preview.CurrentEntry());
}

TEST_F(PreviewTest, ARemovedFileIsMatchedWithItsExactCase)
{
    ClockedPreview& preview = MakePreview();
    const DirEntryRefCountPtr shown = Picture("Shown.ppm", 20, 10);
    browser_->focused = Picture("next.ppm", 20, 10);
    ASSERT_TRUE(preview.LoadEntry(shown));
    std::string upper = shown->GetPath();
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    StringTable paths;
    paths.SetOwnsItems(true);
    paths.Add(NewStringCopy(upper.c_str()));
    Notify(15, DirEntryRefCountPtr(), reinterpret_cast<std::intptr_t>(&paths));
    EXPECT_EQ(preview.CurrentEntry().GetOrNull(), shown.GetOrNull()) << "another file: names differ in case";
    paths.Add(NewStringCopy(shown->GetPath().c_str()));
    Notify(15, DirEntryRefCountPtr(), reinterpret_cast<std::intptr_t>(&paths));
    EXPECT_EQ(preview.CurrentEntry().GetOrNull(), browser_->focused.GetOrNull());
}

TEST_F(PreviewTest, AReappliedEntryReloads)
{
    ClockedPreview& preview = MakePreview();
    const DirEntryRefCountPtr shown = Picture("shown.ppm", 20, 10);
    Notify(13, shown);
    preview.Fire(kPreviewDelayTimer);
    ASSERT_EQ(preview.decodes, 1);
    CDirRefTable entries;
    entries.Add(Picture("other.ppm", 20, 10));
    entries.Add(shown);
    Notify(16, DirEntryRefCountPtr(), 0, &entries);
    ASSERT_TRUE(preview.Running(kPreviewDelayTimer));
    preview.Fire(kPreviewDelayTimer);
    EXPECT_EQ(preview.decodes, 2) << "the same entry, decoded again";
}

TEST_F(PreviewTest, HidingDropsThePictureAndShowingReloadsIt)
{
    ClockedPreview& preview = MakePreview();
    const DirEntryRefCountPtr shown = Picture("shown.ppm", 20, 10);
    Notify(13, shown);
    preview.Fire(kPreviewDelayTimer);
    preview.hide();
    EXPECT_EQ(preview.GetImageView()->GetImage(), nullptr);
    EXPECT_EQ(preview.CurrentEntry().GetOrNull(), shown.GetOrNull());
    Notify(13, shown);
    EXPECT_FALSE(preview.Running(kPreviewDelayTimer)) << "a hidden control waits for its show";
    preview.show();
    ASSERT_TRUE(preview.Running(kPreviewDelayTimer));
    preview.Fire(kPreviewDelayTimer);
    EXPECT_NE(preview.GetImageView()->GetImage(), nullptr);
    EXPECT_EQ(preview.decodes, 2);
}

TEST_F(PreviewTest, ThePlaceHolderShowsFirst)
{
    SetBrowserOption([](CBrowserOptions& o) { o.showPreviewPlaceHolder = 1; });
    ClockedPreview& preview = MakePreview();
    const DirEntryRefCountPtr entry = Picture("held.ppm", 400, 300);
    // The catalogue holds the picture's asset with a small thumbnail.
    std::int64_t assetId = 0;
    ASSERT_TRUE(context_->Catalogue().AddAsset("held.ppm", context_->BrowsedFolderID(entry), &assetId));
    auto dib = std::make_unique<Dib>();
    ASSERT_TRUE(dib->Create(8, 6, 24));
    SharedDib* thumbnail = SharedDib::SharedDibFromDib(dib.release());
    SharedDib* kept = nullptr;
    ASSERT_TRUE(context_->Catalogue().StoreThumbnail(assetId, thumbnail, 0, &kept));
    thumbnail->Release();
    if (kept)
        kept->Release();
    SharedDib* stored = nullptr;
    ASSERT_TRUE(LoadDatabaseThumbnail(context_.get(), entry, &stored));
    stored->Release();
    preview.GetImageView()->EnableDrawing(false);
    ASSERT_TRUE(preview.LoadEntry(entry));
    EXPECT_TRUE(preview.GetImageView()->HasPlaceHolder());

    SetBrowserOption([](CBrowserOptions& o) { o.showPreviewPlaceHolder = 0; });
    ASSERT_TRUE(preview.LoadEntry(Picture("plain.ppm", 400, 300)));
    EXPECT_FALSE(preview.GetImageView()->HasPlaceHolder());
}

TEST_F(PreviewTest, TheBackgroundFollowsTheScheme)
{
    ClockedPreview& preview = MakePreview();
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const COLORREF lightened = PreviewBackground(0, 0, window);
    EXPECT_EQ(preview.BackgroundColour(), QColor(lightened & 0xFF, (lightened >> 8) & 0xFF, (lightened >> 16) & 0xFF));
    COLORREF scheme = 0;
    {
        LockHolder<CThumbnailOptions> thumbs(browser_->GetOptions()->GetThumbnailOptions());
        thumbs->thumbColorScheme = 2;
        scheme = thumbs->GetSchemeBackColor();
    }
    Notify(32, DirEntryRefCountPtr(), 0x200);
    EXPECT_EQ(preview.BackgroundColour(), QColor(scheme & 0xFF, (scheme >> 8) & 0xFF, (scheme >> 16) & 0xFF));
    EXPECT_TRUE(preview.Running(kPreviewRefitTimer));
    const QImage shot = preview.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(2, 2)), preview.BackgroundColour());
}

// With colour management on for the preview the picture is painted through the monitor's
// profile; off for the preview, it is painted as it is.
TEST_F(PreviewTest, ThePictureIsColourManagedWhenThePreviewAsksForIt)
{
    const double white[2] = {0.3127, 0.3290}, r[2] = {0.64, 0.33}, g[2] = {0.30, 0.60}, b[2] = {0.15, 0.06};
    const icm::Profile linear = icm::Profile::MakeRGB(white, r, g, b, 1.0);
    const std::string monitor = dir_.file("linear.icc");
    ASSERT_TRUE(linear.SaveToFile(monitor));
    COptions* options = browser_->GetOptions();
    auto setColour = [&](int forPreview) {
        LockedSharedPtr<CColorMgtOptions> area = options->GetColorMgtOptions();
        LockHolder<CColorMgtOptions> colour(area);
        colour->enabled = 1;
        colour->enabledPreview = forPreview;
        colour->monitorProfile = monitor;
        colour->inputProfile.clear();
    };
    setColour(1);
    CLumvexColorManager colours;
    colours.Init(options, nullptr);
    ClockedPreview& preview = MakePreview(200, 150, &colours);
    ASSERT_TRUE(preview.LoadEntry(Picture("colour.ppm", 40, 30)));
    ASSERT_TRUE(WaitDecoded(preview));
    QWidget* window = preview.GetImageView()->GetImageWindow();
    QImage shot = window->grab().toImage();
    EXPECT_TRUE(preview.GetImageView()->PaintedColourMatched());
    // Pixel 5 of the picture: (35, 15, 100) in sRGB, converted to the linear monitor.
    const icm::Transform expected =
        icm::Transform::Create(icm::Profile::SRGB(), linear, icm::PixelLayout::Bgra8, icm::kPerceptual);
    BYTE pixel[4] = {100, 15, 35, 255};
    expected.Apply(pixel, 1);
    EXPECT_EQ(QColor(shot.pixel(5, 0)), QColor(pixel[2], pixel[1], pixel[0]));

    setColour(0);
    window->update();
    shot = window->grab().toImage();
    EXPECT_FALSE(preview.GetImageView()->PaintedColourMatched());
    EXPECT_EQ(QColor(shot.pixel(5, 0)), QColor(35, 15, 100));
}

// The preview decodes without the two extra options of the image view.
TEST_F(PreviewTest, ThePreviewKeepsTheExtraDecodeOptionsOff)
{
    ClockedPreview& preview = MakePreview();
    preview.GetImageView()->SetForcedReduction(true);
    preview.GetImageView()->SetPreciseScaling(true);
    ASSERT_TRUE(preview.LoadEntry(Picture("a.ppm", 40, 30)));
    EXPECT_FALSE(preview.GetImageView()->GetPreciseScaling());
    preview.ApplyDisplayOptions(0);
    EXPECT_FALSE(preview.GetImageView()->GetForcedReduction());
}

TEST_F(PreviewTest, ADoubleClickOpensTheShownPicture)
{
    ClockedPreview& preview = MakePreview();
    const DirEntryRefCountPtr shown = Picture("shown.ppm", 20, 10);
    ASSERT_TRUE(preview.LoadEntry(shown));
    ViewNotifyHeader header{preview.GetImageView()->GetImageWindowHandle(), 0, kViewDoubleClick};
    SendMessage(WindowHandle(&preview), kViewNotify, 0, reinterpret_cast<LPARAM>(&header));
    ASSERT_EQ(browser_->opened.size(), 1u);
    EXPECT_EQ(browser_->opened[0], std::vector<std::string>{shown->GetPath()});
}

TEST_F(PreviewTest, AMediaFileShowsInItsDecodersViewOverTheWholeControl)
{
    ClockedPreview& preview = MakePreview(200, 150);
    CPlugInView* host = preview.GetPlugInView();
    const DirEntryRefCountPtr still = Picture("still.ppm", 20, 10);
    ASSERT_TRUE(preview.LoadEntry(still));
    const std::string clip = Clip("clip.lvv");
    std::filesystem::create_symlink(clip, dir_.file("clip-link"));
    for (const char* name : {"clip.lvv", "clip-link"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(preview.LoadEntry(context_->GetEntry(dir_.file(name))));
        EXPECT_EQ(host->GetEntry(), clip) << "a link shows its target";
        ASSERT_NE(host->GetViewWindow(), nullptr);
        EXPECT_EQ(host->GetViewWindow()->property("lvxPath").toString().toStdString(), clip);
        EXPECT_TRUE(host->isVisible());
        EXPECT_EQ(host->geometry(), QRect(0, 0, 200, 150));
        EXPECT_EQ(preview.GetImageView()->GetImage(), nullptr);
        EXPECT_FALSE(preview.GetImageView()->GetImageWindow()->isVisible());
    }

    ASSERT_TRUE(preview.LoadEntry(still));
    EXPECT_TRUE(host->GetEntry().empty());
    EXPECT_TRUE(host->findChildren<QWidget*>("lvxTestView").isEmpty());
    EXPECT_FALSE(host->isVisible()) << "the picture is not covered";
    EXPECT_NE(preview.GetImageView()->GetImage(), nullptr);
}

TEST_F(PreviewTest, WithPreviewMediaOffAMediaFileIsDecodedAsAPicture)
{
    SetBrowserOption([](CBrowserOptions& o) { o.previewMCI = 0; });
    ClockedPreview& preview = MakePreview();
    EXPECT_TRUE(preview.LoadEntry(context_->GetEntry(Clip("clip.lvv"))));
    EXPECT_TRUE(preview.GetPlugInView()->GetEntry().empty());
    EXPECT_TRUE(preview.GetPlugInView()->findChildren<QWidget*>("lvxTestView").isEmpty());
    EXPECT_NE(preview.GetImageView()->GetImage(), nullptr);
}

TEST_F(PreviewTest, AMediaFileWhoseViewCannotBeMadeLeavesNoOtherFileShowing)
{
    ClockedPreview& preview = MakePreview();
    ASSERT_TRUE(preview.LoadEntry(context_->GetEntry(Clip("clip.lvv"))));
    const DirEntryRefCountPtr gone = context_->GetEntry(Clip("gone.lvv"));
    ASSERT_TRUE(gone);
    std::filesystem::remove(gone->GetPath());
    EXPECT_FALSE(preview.LoadEntry(gone));
    EXPECT_EQ(preview.CurrentEntry().GetOrNull(), gone.GetOrNull());
    EXPECT_TRUE(preview.GetPlugInView()->GetEntry().empty());
    EXPECT_TRUE(preview.GetPlugInView()->findChildren<QWidget*>("lvxTestView").isEmpty())
        << "the previous file's view is gone";
}

TEST_F(PreviewTest, AGoneControlHearsNoMore)
{
    ClockedPreview& preview = MakePreview();
    delete &preview;
    Notify(13, Picture("late.ppm", 20, 10)); // reached a freed control before
    SUCCEED();
}

} // namespace
} // namespace panestest

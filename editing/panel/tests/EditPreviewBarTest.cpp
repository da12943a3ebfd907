// The preview bar: the 35 zoom levels and their limits, fit (the closest level strictly below
// the ratio, level 0 when none is; a picture without a size leaves the level), actual size, a
// new size with fit on, both views at one zoom, deep pictures shown through a copy, and the
// survey window's scroll messages.

#include "editing/panel/EditPreviewBar.h"
#include "editing/panel/PanelResources.h"
#include "editing/testing/RecordingFilterCB.h"
#include "editing/view/EditDIBView.h"

#include "platform/ui/TestHarness.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using OwnedPicture = std::unique_ptr<Dib, void (*)(Dib*)>;

OwnedPicture Picture(LONG width, LONG height, WORD bits = 24, bool grey16 = false)
{
    return OwnedPicture(NewDib(width, height, bits, 0, nullptr, nullptr, grey16), DeleteDib);
}

TEST(PreviewBarLevels, TheTableAndTheFitChoice)
{
    struct Case {
        int level, num, den;
    } const zooms[] = {{0, 1, 17}, {15, 1, 2}, {16, 2, 3}, {17, 1, 1}, {18, 3, 2}, {19, 2, 1}, {34, 17, 1}};
    for (const Case& c : zooms) {
        EXPECT_EQ(CEditPreviewBar::LevelZoom(c.level).num, c.num) << c.level;
        EXPECT_EQ(CEditPreviewBar::LevelZoom(c.level).den, c.den) << c.level;
    }
    struct Fit {
        double ratio;
        int level;
    } const fits[] = {{0.05, 0}, {1.0 / 17, 0}, {0.5, 14}, {0.51, 15}, {1.0, 16}, {1.2, 17}, {100.0, 34}};
    for (const Fit& f : fits)
        EXPECT_EQ(CEditPreviewBar::FitLevel(f.ratio), f.level) << f.ratio;
}

class PreviewBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        bar_ = std::make_unique<CEditPreviewBar>();
        bar_->Create(nullptr);
        bar_->SetEditMgr(&manager_);
        bar_->resize(220, 2 * 170 + CEditPreviewBar::kRowHeight);
        bar_->show();
        uitest::RunPending();
    }

    void TearDown() override
    {
        bar_->SetPicture(nullptr);
        bar_.reset();
    }

    QPushButton* Button(int id) { return bar_->Button(id); }

    RecordingFilterCB manager_;
    std::unique_ptr<CEditPreviewBar> bar_;
};

TEST_F(PreviewBar, ZoomStopsAtBothEndsAndActualSizeIsChecked)
{
    bar_->SetZoomLevel(34);
    Button(IDC_PREVIEW_ZOOM_IN)->click();
    EXPECT_EQ(bar_->GetZoomLevel(), 34);
    bar_->SetZoomLevel(0);
    Button(IDC_PREVIEW_ZOOM_OUT)->click();
    EXPECT_EQ(bar_->GetZoomLevel(), 0);

    bar_->SetZoomLevel(17);
    EXPECT_TRUE(Button(IDC_PREVIEW_ACTUAL_SIZE)->isChecked());
    EXPECT_FALSE(Button(IDC_PREVIEW_FIT)->isChecked());
    EXPECT_EQ(bar_->BeforeView()->GetZoom(), 1.0);
    EXPECT_EQ(bar_->AfterView()->GetZoom(), 1.0);
    bar_->SetZoomLevel(40);
    EXPECT_EQ(bar_->GetZoomLevel(), 34);
    EXPECT_FALSE(Button(IDC_PREVIEW_ACTUAL_SIZE)->isChecked());
    EXPECT_EQ(bar_->AfterView()->GetZoom(), 17.0);
    EXPECT_GT(manager_.Count("RefreshPreviewIfIdle"), 0) << "the after view asks for a new preview";
}

TEST_F(PreviewBar, FitChoosesTheLevelBelowTheRatio)
{
    auto large = Picture(4000, 3000);
    bar_->SetPicture(large.get());
    bar_->resize(200 + bar_->width() - bar_->BeforeView()->ClientWidth(), bar_->height());
    bar_->SetZoomLevel(kPreviewFit);
    EXPECT_EQ(bar_->GetZoomLevel(), kPreviewFit);
    EXPECT_TRUE(Button(IDC_PREVIEW_FIT)->isChecked());
    EXPECT_EQ(bar_->Level(), 0) << "1/17 is above 0.05: no level lies below";

    const int w = bar_->BeforeView()->ClientWidth(), h = bar_->BeforeView()->ClientHeight();
    auto twice = Picture(2 * w, 2 * h);
    bar_->SetPicture(twice.get());
    bar_->SetZoomLevel(kPreviewFit);
    EXPECT_EQ(bar_->Level(), 14) << "1/2 is not strictly below 0.5";
}

TEST_F(PreviewBar, ANewSizeWithFitOnRecomputesTheLevel)
{
    auto picture = Picture(400, 300);
    bar_->SetPicture(picture.get());
    bar_->SetZoomLevel(kPreviewFit);
    const int small = bar_->Level();
    bar_->resize(900, 2 * 700 + CEditPreviewBar::kRowHeight);
    EXPECT_GT(bar_->Level(), small);
    EXPECT_EQ(bar_->GetZoomLevel(), kPreviewFit);

    bar_->SetZoomLevel(3);
    bar_->resize(220, 2 * 170 + CEditPreviewBar::kRowHeight);
    EXPECT_EQ(bar_->GetZoomLevel(), 3) << "without fit the level stays";
}

TEST_F(PreviewBar, APictureWithoutASizeLeavesTheLevel)
{
    bar_->SetZoomLevel(12);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biPlanes = 1;
    header.biBitCount = 24;
    Dib empty;
    empty.header = &header;
    bar_->BeforeView()->SetDib(&empty, FALSE);
    bar_->SetZoomLevel(kPreviewFit);
    EXPECT_EQ(bar_->Level(), 12);
    EXPECT_EQ(bar_->GetZoomLevel(), kPreviewFit);
    bar_->BeforeView()->SetDib(nullptr, FALSE);
}

TEST_F(PreviewBar, DeepPicturesShowThroughA24BitCopy)
{
    auto deep = Picture(8, 6, 64);
    auto grey = Picture(8, 6, 16, true);
    auto plain = Picture(8, 6);
    struct Case {
        Dib* picture;
        bool copied;
    } const cases[] = {{deep.get(), true}, {grey.get(), true}, {plain.get(), false}};
    for (const Case& c : cases) {
        bar_->SetPicture(c.picture);
        Dib* shown = bar_->BeforeView()->GetDib();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown != c.picture, c.copied);
        EXPECT_EQ(shown->GetPixelFormat(), PF_RGB24);
    }
    bar_->SetPicture(nullptr);
    EXPECT_EQ(bar_->BeforeView()->GetDib(), nullptr);
}

TEST_F(PreviewBar, TheSurveyWindowScrollsBothViews)
{
    auto picture = Picture(2000, 1500);
    bar_->SetPicture(picture.get());
    bar_->SetAfterPicture(picture.get());
    bar_->SetZoomLevel(17);
    POINT to{300, 200};
    SendMessage(WindowHandle(bar_.get()), CEditPreviewBar::kScrollTo, 0, reinterpret_cast<LPARAM>(&to));
    POINT now{};
    SendMessage(WindowHandle(bar_.get()), CEditPreviewBar::kGetScroll, 0, reinterpret_cast<LPARAM>(&now));
    EXPECT_EQ(now.x, 300);
    EXPECT_EQ(now.y, 200);
    EXPECT_EQ(bar_->AfterView()->GetScrollPosition().x, 300);
    EXPECT_EQ(bar_->AfterView()->GetScrollPosition().y, 200);

    SendMessage(WindowHandle(bar_.get()), CEditPreviewBar::kOpenSurvey, 0, 0);
    ASSERT_TRUE(IsWindow(bar_->SurveyWindow()));
    const HWND survey = bar_->SurveyWindow();
    SendMessage(WindowHandle(bar_.get()), CEditPreviewBar::kCloseSurvey, 0, 0);
    EXPECT_FALSE(IsWindow(survey));
    EXPECT_EQ(bar_->SurveyWindow(), nullptr);
}

} // namespace

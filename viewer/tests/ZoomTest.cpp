// The free zoom and its locks, the pointer tools, resampling, the selection, the wheel, the
// modifier keys, the pixel information and the status texts of the current picture.

#include "ViewerFixture.h"

#include "core/Formatting.h"
#include "platform/ui/KeyState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <fstream>
#include <map>

namespace viewertest {
namespace {

class ZoomHost : public ViewerHost {
public:
    bool IsPlugInViewActive() const override { return plugInView; }
    bool GetAvailableArea(bool whole, SIZE* size) const override
    {
        if (!area)
            return false;
        *size = *area;
        return true;
    }
    void SetStatusPaneText(int pane, const std::string& text) override { panes[pane] = text; }
    void RefreshStatusTexts() override { ++refreshes; }
    bool ShowLoadProgressBar(int progress) override
    {
        progressShown = progress;
        return true;
    }

    bool plugInView = false;
    std::optional<SIZE> area;
    std::map<int, std::string> panes;
    int refreshes = 0;
    int progressShown = -1;
};

class ZoomTest : public ViewerFixture {
protected:
    void TearDown() override
    {
        Change([](CViewerOptions& o) { o.SetDefaults(); });
        {
            LockedSharedPtr<CDisplayOptions> area = options_->GetDisplayOptions();
            LockHolder<CDisplayOptions> d(area);
            d->viewingResampleLevel = 0;
        }
        ViewerFixture::TearDown();
    }

    template <class F> void Change(F change)
    {
        LockedSharedPtr<CViewerOptions> area = options_->GetViewerOptions();
        LockHolder<CViewerOptions> o(area);
        change(*o.Get());
    }
    int Option(int CViewerOptions::*member)
    {
        LockedSharedPtr<CViewerOptions> area = options_->GetViewerOptions();
        LockHolder<CViewerOptions> o(area);
        return o.Get()->*member;
    }

    void Show(const std::vector<std::string>& paths)
    {
        MakeViewer();
        pictures_->SetHost(&host_);
        ASSERT_EQ(Open(paths, 0), 1);
        ASSERT_TRUE(WaitForLoad());
    }

    // A picture whose pixel (10, 20) is red 255, green 128, blue 0 and all others black.
    std::string MarkedPpm(const std::string& name)
    {
        const std::string path = files_.file(name);
        std::ofstream file(path, std::ios::binary);
        file << "P6\n40 30\n255\n";
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                if (x == 10 && y == 20)
                    file << static_cast<char>(255) << static_cast<char>(128) << static_cast<char>(0);
                else
                    file << std::string(3, '\0');
        return path;
    }

    VImageView* View() { return pictures_->GetImageView(); }
    int Percent() { return static_cast<int>(std::floor(View()->GetZoom() * 100 + 0.5)); }
    bool Enabled(UINT id) { return pictures_->IsCommandEnabled(id); }
    int Checked(UINT id)
    {
        CmdUI ui(id);
        pictures_->Commands().Update(ui);
        return ui.Check().value_or(-1);
    }

    ZoomHost host_;
};

TEST_F(ZoomTest, StepsFollowTheZoomTableFromTheNearestPercentage)
{
    Show({Ppm("a.ppm", 40, 30)});
    struct Case {
        double from;
        UINT id;
        int expected;
    };
    const Case cases[] = {
        {1.00, ID_VIEWER_ZOOM_IN, 150},  {1.04, ID_VIEWER_ZOOM_IN, 150}, {1.00, ID_VIEWER_ZOOM_OUT, 70},
        {1.04, ID_VIEWER_ZOOM_OUT, 100}, {0.02, ID_VIEWER_ZOOM_OUT, 1},  {70.0, ID_VIEWER_ZOOM_IN, 100 * 100},
        {0.005, ID_VIEWER_ZOOM_IN, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.id);
        pictures_->SetZoom(c.from, false);
        ASSERT_TRUE(pictures_->RunCommand(c.id));
        EXPECT_EQ(Percent(), c.expected);
        EXPECT_TRUE(pictures_->IsZoomChangedByUser());
    }
    pictures_->SetZoom(100.0, false);
    EXPECT_FALSE(Enabled(ID_VIEWER_ZOOM_IN));
    EXPECT_TRUE(Enabled(ID_VIEWER_ZOOM_OUT));
    pictures_->SetZoom(0.01, false);
    EXPECT_TRUE(Enabled(ID_VIEWER_ZOOM_IN));
    EXPECT_FALSE(Enabled(ID_VIEWER_ZOOM_OUT));
    host_.plugInView = true;
    EXPECT_FALSE(Enabled(ID_VIEWER_ZOOM_IN));
}

TEST_F(ZoomTest, ActualSizeAndZoomLockEndTheUsersZoomAndShowTheirMarks)
{
    Show({Ppm("a.ppm", 400, 300)});
    Change([](CViewerOptions& o) { o.panLock = 1; });
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_ZOOM_IN));
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_ACTUAL_SIZE));
    EXPECT_EQ(Percent(), 100);
    EXPECT_EQ(Option(&CViewerOptions::panLock), 0);
    EXPECT_FALSE(pictures_->IsZoomChangedByUser());
    EXPECT_EQ(Checked(ID_VIEWER_ACTUAL_SIZE), 1);
    EXPECT_EQ(Checked(ID_VIEWER_ZOOM_LOCK), 0);

    const int refreshes = host_.refreshes;
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_ZOOM_LOCK));
    EXPECT_EQ(pictures_->GetZoomMode(), kZoomLock);
    EXPECT_GT(host_.refreshes, refreshes);
    EXPECT_EQ(Checked(ID_VIEWER_ZOOM_LOCK), 1);
    host_.plugInView = true;
    EXPECT_EQ(Checked(ID_VIEWER_ZOOM_LOCK), 0);
    EXPECT_FALSE(Enabled(ID_VIEWER_ACTUAL_SIZE));
}

TEST_F(ZoomTest, ASelectionOfOnePixelZoomsToTheLimitAndComesToTheCentre)
{
    Show({Ppm("a.ppm", 400, 300)});
    host_.area = SIZE{900, 900};
    struct Case {
        RECT selection;
        int expected;
    };
    // The divisors are the inclusive sizes: 899 + 1 across in 900 pixels is 100 %.
    const Case cases[] = {{{50, 60, 51, 61}, 10000}, {{0, 0, 899, 299}, 100}, {{10, 10, 109, 59}, 900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        View()->SetZoom(1.0);
        View()->SetSelection(c.selection);
        ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_ZOOM_TO_SELECTION));
        EXPECT_EQ(Percent(), c.expected);
        EXPECT_FALSE(View()->HasSelection());
        EXPECT_TRUE(pictures_->IsZoomChangedByUser());
    }
    // The centre of the last selection lies at the centre of the window (within the limits).
    const POINT centre = pictures_->GetViewCentre();
    EXPECT_NEAR(centre.x, 59, 1);
    EXPECT_NEAR(centre.y, 34, 1);
}

// Shift+Z: the next rectangle dragged over the picture is zoomed to; a click without one ends
// the mode and keeps the zoom.
TEST_F(ZoomTest, TheRectangleCommandZoomsToTheNextDraggedRectangle)
{
    Show({Ppm("a.ppm", 400, 300)});
    pictures_->SetZoom(0.5, false);
    QWidget* window = View()->GetImageWindow();
    const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), window->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(window, &event);
    };
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_ZOOM_TO_RECTANGLE));
    EXPECT_TRUE(pictures_->IsZoomingToRectangle());
    mouse(QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(10, 10), Qt::NoButton);
    EXPECT_FALSE(pictures_->IsZoomingToRectangle());
    EXPECT_EQ(Percent(), 50);

    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_ZOOM_TO_RECTANGLE));
    mouse(QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(30, 25), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(50, 40), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(50, 40), Qt::NoButton);
    EXPECT_FALSE(pictures_->IsZoomingToRectangle());
    EXPECT_GT(Percent(), 200);
    EXPECT_TRUE(pictures_->IsZoomChangedByUser());
    ASSERT_TRUE(WaitForLoad());
}

TEST_F(ZoomTest, AClickWithTheZoomToolKeepsTheClickedPixelAtTheCentre)
{
    Show({Ppm("a.ppm", 400, 300)});
    pictures_->SetZoom(1.0, false);
    const POINT origin = View()->GetOrigin();
    pictures_->ZoomInAtPoint(POINT{50, 40});
    EXPECT_EQ(Percent(), 150);
    EXPECT_TRUE(pictures_->IsZoomChangedByUser());
    const POINT centre = pictures_->GetViewCentre();
    EXPECT_NEAR(centre.x, 50 + origin.x, 1);
    EXPECT_NEAR(centre.y, 40 + origin.y, 1);
    ASSERT_TRUE(WaitForLoad());
}

TEST_F(ZoomTest, PanLockComesWithZoomLockAndKeepsThePointAtTheCentreAcrossAStep)
{
    Show({Ppm("a.ppm", 400, 400), Ppm("b.ppm", 400, 400)});
    pictures_->SetZoom(2.0, false);
    POINT origin{300, 250};
    SendMessage(View()->GetImageWindowHandle(), kViewScrollTo, 0, reinterpret_cast<LPARAM>(&origin));
    const POINT before = pictures_->GetViewCentre();
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_PAN_LOCK));
    EXPECT_EQ(Option(&CViewerOptions::panLock), 1);
    EXPECT_EQ(pictures_->GetZoomMode(), kZoomLock);
    EXPECT_EQ(Checked(ID_VIEWER_PAN_LOCK), 1);
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_NEXT));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(pictures_->GetCurrentIndex(), 1);
    EXPECT_DOUBLE_EQ(View()->GetZoom(), 2.0);
    const POINT after = pictures_->GetViewCentre();
    EXPECT_NEAR(after.x, before.x, 1);
    EXPECT_NEAR(after.y, before.y, 1);
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_PAN_LOCK));
    EXPECT_EQ(Option(&CViewerOptions::panLock), 0);
}

TEST_F(ZoomTest, ToolsResamplingAndTheSelectionCommands)
{
    Show({Ppm("a.ppm", 400, 300)});
    const UINT tools[] = {ID_VIEWER_SCROLL_TOOL, ID_VIEWER_SELECT_TOOL, ID_VIEWER_ZOOM_TOOL};
    for (int t : {2, 1, 0}) {
        ASSERT_TRUE(pictures_->RunCommand(tools[t]));
        EXPECT_EQ(Option(&CViewerOptions::viewTool), t);
        for (int u = 0; u < 3; ++u)
            EXPECT_EQ(Checked(tools[u]), u == t ? 1 : 0) << t << " " << u;
    }
    host_.plugInView = true;
    EXPECT_FALSE(Enabled(ID_VIEWER_SCROLL_TOOL));
    EXPECT_EQ(Checked(ID_VIEWER_SCROLL_TOOL), 0);
    host_.plugInView = false;

    const auto level = [this] {
        LockedSharedPtr<CDisplayOptions> area = options_->GetDisplayOptions();
        LockHolder<CDisplayOptions> d(area);
        return d->viewingResampleLevel;
    };
    std::vector<int> levels;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_NEXT_RESAMPLE_LEVEL));
        levels.push_back(level());
    }
    EXPECT_EQ(levels, (std::vector<int>{2, 1, 0}));

    EXPECT_FALSE(Enabled(ID_VIEWER_CLEAR_SELECTION));
    View()->SetSelection(RECT{5, 5, 50, 40});
    EXPECT_TRUE(Enabled(ID_VIEWER_CLEAR_SELECTION));
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_CLEAR_SELECTION));
    EXPECT_FALSE(View()->HasSelection());
}

TEST_F(ZoomTest, TheWheelZoomsWithCtrlPagesWithShiftAndStepsPicturesAlone)
{
    Show({Scripted("a.lvs", "w=40 h=30 pages=3"), Ppm("b.ppm", 40, 30), Ppm("c.ppm", 40, 30)});
    View()->SetZoom(1.0);
    EXPECT_FALSE(pictures_->OnMouseWheel(0, true, false));
    EXPECT_EQ(Percent(), 100);
    EXPECT_TRUE(pictures_->OnMouseWheel(120, true, false));
    EXPECT_EQ(Percent(), 150);
    EXPECT_TRUE(pictures_->OnMouseWheel(-120, true, false));
    EXPECT_EQ(Percent(), 100);
    EXPECT_TRUE(pictures_->OnMouseWheel(-120, false, true));
    EXPECT_EQ(pictures_->GetCurrentImage()->GetCurrentPage(), 1);
    EXPECT_TRUE(pictures_->OnMouseWheel(120, false, true));
    EXPECT_EQ(pictures_->GetCurrentImage()->GetCurrentPage(), 0);
    EXPECT_TRUE(pictures_->OnMouseWheel(-120, false, false));
    EXPECT_EQ(pictures_->GetCurrentIndex(), 1);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_TRUE(pictures_->OnMouseWheel(120, false, false));
    EXPECT_EQ(pictures_->GetCurrentIndex(), 0);
    ASSERT_TRUE(WaitForLoad());
    // The plug-in view keeps zoom and pages to itself; the pictures still step.
    host_.plugInView = true;
    EXPECT_FALSE(pictures_->OnMouseWheel(120, true, false));
    EXPECT_FALSE(pictures_->OnMouseWheel(-120, false, true));
    EXPECT_TRUE(pictures_->OnMouseWheel(-120, false, false));
    ASSERT_TRUE(WaitForLoad());
}

TEST_F(ZoomTest, ShiftShowsThePixelUnderThePointerOrTheSizeOfTheSelection)
{
    Show({MarkedPpm("marked.ppm")});
    pictures_->SetZoom(2.0, false);
    View()->UpdateScrollLimits();
    POINT origin{0, 0};
    SendMessage(View()->GetImageWindowHandle(), kViewScrollTo, 0, reinterpret_cast<LPARAM>(&origin));
    ASSERT_TRUE(WaitForLoad());
    pictures_->OnViewMouseMove(MK_SHIFT, 21, 41);
    EXPECT_EQ(host_.panes[kStatusCaption], "(10,20) - 紅: 255 綠: 128 藍: 0");
    EXPECT_EQ(PixelInfoText(1, 2, 3, 4, 5), "(1,2) - 紅: 3 綠: 4 藍: 5");
    host_.panes.clear();
    pictures_->OnViewMouseMove(0, 21, 41);
    pictures_->OnViewMouseMove(MK_SHIFT, -5, 41); // outside the window
    EXPECT_TRUE(host_.panes.empty());
    View()->SetSelection(RECT{2, 3, 12, 23});
    pictures_->OnViewMouseMove(MK_SHIFT, 21, 41);
    EXPECT_EQ(host_.panes[kStatusCaption], "(10x20)");
}

TEST_F(ZoomTest, KeysOnlyWhileHeldAndNotWithoutTheFocus)
{
    Show({Ppm("a.ppm", 400, 300)});
    const auto key = [this](QEvent::Type type, int code) {
        QKeyEvent event(type, code, Qt::NoModifier);
        QApplication::sendEvent(frame_.get(), &event);
    };
    key(QEvent::KeyPress, Qt::Key_P);
    EXPECT_TRUE(pictures_->IsFullPathKeyDown());
    EXPECT_EQ(pictures_->BuildStatusTexts().texts[kStatusFile], pictures_->GetCurrentPath());
    key(QEvent::KeyRelease, Qt::Key_P);
    EXPECT_FALSE(pictures_->IsFullPathKeyDown());
    EXPECT_EQ(pictures_->BuildStatusTexts().texts[kStatusFile], "a.ppm");

    key(QEvent::KeyPress, Qt::Key_Right);
    EXPECT_TRUE(pictures_->IsScrolling());
    QFocusEvent lost(QEvent::FocusOut);
    QApplication::sendEvent(frame_.get(), &lost);
    EXPECT_FALSE(pictures_->IsScrolling());
}

TEST_F(ZoomTest, StatusTextsOfTheCurrentPicture)
{
    const std::string a = Ppm("a.ppm", 640, 480);
    Show({a, Ppm("b.ppm", 40, 30), Ppm("c.ppm", 40, 30)});
    View()->SetZoom(1.5);
    ASSERT_TRUE(WaitForLoad());
    StatusTexts status = pictures_->BuildStatusTexts();
    char size[kFileSizeTextSize];
    FormatFileSize(640 * 480 * 3 + 15, size);
    EXPECT_EQ(status.texts[kStatusPosition], "1/3");
    EXPECT_EQ(status.texts[kStatusFile], "a.ppm");
    EXPECT_EQ(status.texts[kStatusSize], size);
    EXPECT_EQ(status.texts[kStatusDescription], "640x480x24b ppm");
    EXPECT_EQ(status.texts[kStatusZoom], "150%");
    EXPECT_TRUE(status.loadTimeShown);
    EXPECT_EQ(status.texts[kStatusLoadTime].rfind("載入時間 ", 0), 0u);

    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_ZOOM_LOCK));
    EXPECT_EQ(pictures_->BuildStatusTexts().texts[kStatusZoom], "*150%");
    Change([](CViewerOptions& o) { o.showFullPath = 1; });
    EXPECT_EQ(pictures_->BuildStatusTexts().texts[kStatusFile], a);

    struct Case {
        int ms;
        const char* text;
    };
    for (const Case& c : {Case{1050, "載入時間 1.0 秒"}, Case{1500, "載入時間 1.5 秒"}, Case{0, "載入時間 0.0 秒"},
                          Case{12345, "載入時間 12.3 秒"}})
        EXPECT_EQ(LoadTimeText(c.ms), c.text);
}

TEST_F(ZoomTest, StatusTextsOfAnEmptyListAndOfAFailedPicture)
{
    MakeViewer();
    StatusTexts empty = pictures_->BuildStatusTexts();
    EXPECT_EQ(empty.texts[kStatusPosition], "沒有圖像");
    for (int pane = 1; pane < kStatusPaneCount; ++pane)
        EXPECT_EQ(empty.texts[pane], "") << pane;

    pictures_->SetHost(&host_);
    ASSERT_EQ(Open({Scripted("bad.lvs", "w=20 h=10 badband=1")}, 0), 1);
    ASSERT_TRUE(WaitForLoad());
    char error[81] = {};
    pictures_->GetCurrentImage()->GetLastErrorText(nullptr, error, sizeof error);
    const StatusTexts failed = pictures_->BuildStatusTexts();
    EXPECT_NE(std::string(error), "");
    EXPECT_EQ(failed.texts[kStatusDescription], error);
    EXPECT_EQ(failed.texts[kStatusZoom], "");
    EXPECT_FALSE(failed.loadTimeShown);
}

} // namespace
} // namespace viewertest

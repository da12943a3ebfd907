// The picking tools in a real edit view: what a press, a drag and a right press report, what the
// view still does with them (pans in mode 0, not in modes 1-4), the cursors, and the colour
// read checked against a table of pixels of every depth the tools read.

#include "editing/tools/PickingTools.h"

#include "editing/view/EditDIBView.h"
#include "editing/view/LayerView.h"
#include "editing/view/testing/ViewTestSupport.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/TestHarness.h"

#include <QCursor>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace picking_tools_test {

namespace {

using OwnedDib = std::unique_ptr<Dib, void (*)(Dib*)>;

struct Heard {
    int code;
    std::vector<BYTE> bytes;
};

// A page's side: what the tool reported, the data copied (it lives only for the call).
class Listener : public IObserver {
public:
    explicit Listener(std::size_t size) : size_(size) {}
    void OnSubjectChanged(int code, const void* data) override
    {
        const auto* p = static_cast<const BYTE*>(data);
        heard.push_back({code, std::vector<BYTE>(p, p + size_)});
    }
    std::vector<std::pair<double, double>> Points() const
    {
        std::vector<std::pair<double, double>> points;
        for (const Heard& h : heard) {
            double xy[2];
            std::memcpy(xy, h.bytes.data(), sizeof xy);
            points.emplace_back(xy[0], xy[1]);
        }
        return points;
    }

    std::vector<Heard> heard;

private:
    std::size_t size_;
};

// A 24-bit picture whose pixel (x, y) is blue x, green y, red 7.
OwnedDib Picture(int width, int height)
{
    return viewtest::MakePicture(width, height, [](int x, int y) {
        return viewtest::Bgr{static_cast<BYTE>(x), static_cast<BYTE>(y), 7};
    });
}

class PickingTools : public ::testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;

    void SetUp() override
    {
        uitest::TestApplication();
        view_ = std::make_unique<CEditDIBView>();
        ASSERT_TRUE(viewtest::ShowAtClientSize(*view_, kWidth, kHeight));
    }

    void TearDown() override
    {
        view_->SetTool(nullptr);
        tool_.reset();
        view_.reset();
        uitest::RunPending();
    }

    void Show(OwnedDib picture)
    {
        picture_ = std::move(picture);
        view_->SetDib(picture_.get(), TRUE);
        view_->SetZoom(1, 1, FALSE);
    }

    template <class Tool> Tool& Install(IObserver* listener)
    {
        tool_.reset(
            CreateEditViewTool(std::is_same_v<Tool, CColorSelectTool> ? kColorSelectToolId : kPointSelectToolId));
        auto* tool = dynamic_cast<Tool*>(tool_.get());
        EXPECT_TRUE(tool);
        view_->SetTool(tool);
        tool->Attach(listener);
        return *tool;
    }

    // A left drag through the points, as the view receives it.
    void Drag(const std::vector<POINT>& points)
    {
        view_->OnLButtonDown(MK_LBUTTON, points[0].x, points[0].y);
        for (std::size_t i = 1; i < points.size(); ++i)
            view_->OnMouseMove(MK_LBUTTON, points[i].x, points[i].y);
        view_->OnLButtonUp(0, points.back().x, points.back().y);
    }

    std::unique_ptr<CEditDIBView> view_;
    std::unique_ptr<CEditViewTool> tool_;
    OwnedDib picture_{nullptr, DeleteDib};
};

TEST_F(PickingTools, TheCatalogueMakesThePickingToolsByTheirIdentifiers)
{
    std::unique_ptr<CEditViewTool> colour(CreateEditViewTool(kColorSelectToolId));
    std::unique_ptr<CEditViewTool> point(CreateEditViewTool(kPointSelectToolId));
    EXPECT_TRUE(dynamic_cast<CColorSelectTool*>(colour.get()));
    EXPECT_TRUE(dynamic_cast<CPointSelectTool*>(point.get()));
    const GUID unknown = {0x8E7EA6F1, 0x853E, 0x4320, {0x9C, 0xE0, 0xE0, 0x51, 0x88, 0x58, 0x10, 0x09}};
    EXPECT_EQ(CreateEditViewTool(unknown), nullptr);
}

TEST_F(PickingTools, APointIsReportedFromTheBottomLeftAndNothingOutsideThePicture)
{
    Show(Picture(400, 50)); // wider than the view, centred from top to bottom (25 pixels above)
    Listener heard(2 * sizeof(double));
    Install<CPointSelectTool>(&heard);
    const POINT at = view_->ViewToImage(10, 35);
    ASSERT_GT(at.y, 0);

    view_->OnLButtonDown(MK_LBUTTON, 10, 35);
    view_->OnLButtonUp(0, 10, 35);
    ASSERT_EQ(heard.Points().size(), 1u);
    EXPECT_DOUBLE_EQ(heard.Points()[0].first, at.x / 400.0);
    EXPECT_DOUBLE_EQ(heard.Points()[0].second, 1.0 - at.y / 50.0);

    // Above the picture: nothing reported, and the view pans as for any click.
    heard.heard.clear();
    const int before = view_->GetScrollPosition().x;
    Drag({{100, 5}, {80, 5}, {60, 5}});
    EXPECT_TRUE(heard.heard.empty());
    EXPECT_EQ(view_->GetScrollPosition().x, before + 40);

    // A right press picks too.
    const POINT bottom = view_->ViewToImage(20, 75);
    ASSERT_EQ(bottom.y, 49);
    view_->OnRButtonDown(MK_RBUTTON, 20, 75);
    view_->OnRButtonUp(0, 20, 75);
    ASSERT_EQ(heard.Points().size(), 1u);
    EXPECT_DOUBLE_EQ(heard.Points()[0].second, 1.0 - 49.0 / 50) << "the bottom row is just above 0";
}

TEST_F(PickingTools, ModeZeroPicksAndPansWhileModesOneToFourTakeTheDrag)
{
    for (int mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        Show(Picture(400, 200));
        Listener heard(sizeof(PixelBgr));
        CColorSelectTool& tool = Install<CColorSelectTool>(&heard);
        tool.SetColorPickMode(mode);
        const POINT start = view_->GetScrollPosition();
        view_->OnLButtonDown(MK_LBUTTON, 100, 50);
        view_->OnMouseMove(MK_LBUTTON, 80, 50);
        // The tool sees the move before the view pans.
        const POINT under = view_->ViewToImage(60, 50);
        view_->OnMouseMove(MK_LBUTTON, 60, 50);
        view_->OnLButtonUp(0, 60, 50);
        ASSERT_EQ(heard.heard.size(), 3u) << "the press and each move with the button held";
        EXPECT_EQ(view_->GetScrollPosition().x - start.x, mode == 0 ? 40 : 0);
        const std::vector<BYTE>& last = heard.heard.back().bytes;
        EXPECT_EQ(last[0], static_cast<BYTE>(under.x));
        EXPECT_EQ(last[1], static_cast<BYTE>(under.y));
        EXPECT_EQ(last[2], 7);

        // A move without the button picks nothing.
        view_->OnMouseMove(0, 70, 50);
        EXPECT_EQ(heard.heard.size(), 3u);

        view_->OnRButtonDown(MK_RBUTTON, 10, 20);
        view_->OnRButtonUp(0, 10, 20);
        EXPECT_EQ(heard.heard.size(), 4u) << "a right press picks too";
    }
}

TEST_F(PickingTools, TheDroppersFollowTheModeAndOtherHitTestsAreTheViewsArrow)
{
    Show(Picture(400, 200));
    Listener heard(sizeof(PixelBgr));
    CColorSelectTool& tool = Install<CColorSelectTool>(&heard);
    const struct {
        int mode;
        std::optional<int> dropper; // 0 empty, 1 grey, 2 white
    } cases[] = {{0, {}}, {1, 1}, {2, 0}, {3, 1}, {4, 2}, {5, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        tool.SetColorPickMode(c.mode);
        EXPECT_TRUE(view_->OnSetCursor(view_->viewport(), HTCLIENT, WM_MOUSEMOVE));
        const QCursor cursor = view_->viewport()->cursor();
        if (!c.dropper) {
            EXPECT_EQ(cursor.shape(), Qt::ArrowCursor);
            continue;
        }
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.hotSpot(), kDropperHotSpot);
        EXPECT_EQ(cursor.pixmap().toImage(), tool.CursorOf(c.mode)->pixmap().toImage());
    }
    EXPECT_NE(tool.CursorOf(1)->pixmap().toImage(), tool.CursorOf(2)->pixmap().toImage());
    EXPECT_NE(tool.CursorOf(2)->pixmap().toImage(), tool.CursorOf(4)->pixmap().toImage());

    // Outside the client area the tool declines and the view sets the arrow, never its own.
    tool.SetColorPickMode(2);
    EXPECT_FALSE(tool.OnSetCursor(view_->viewport(), 2, WM_MOUSEMOVE));
    view_->viewport()->setCursor(Qt::OpenHandCursor);
    view_->OnSetCursor(view_->viewport(), 2, WM_MOUSEMOVE);
    EXPECT_EQ(view_->viewport()->cursor().shape(), Qt::ArrowCursor);

    // The tool leaves the arrow when it goes.
    tool.OnSetCursor(view_->viewport(), HTCLIENT, WM_MOUSEMOVE);
    view_->SetTool(nullptr);
    tool_.reset();
    EXPECT_EQ(view_->viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(PickingTools, PointPickingShowsTheCrossWhileOnAndTakesMovesOnlyThen)
{
    Show(Picture(400, 200));
    Listener heard(2 * sizeof(double));
    CPointSelectTool& tool = Install<CPointSelectTool>(&heard);
    view_->OnSetCursor(view_->viewport(), HTCLIENT, WM_MOUSEMOVE);
    EXPECT_EQ(view_->viewport()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(tool.OnMouseMove(0, 5, 5));
    tool.SetPointPicking(TRUE);
    view_->OnSetCursor(view_->viewport(), HTCLIENT, WM_MOUSEMOVE);
    EXPECT_EQ(view_->viewport()->cursor().shape(), Qt::CrossCursor);
    EXPECT_TRUE(tool.OnMouseMove(0, 5, 5));

    // While picking, a drag reports every move and the view does not pan.
    const POINT start = view_->GetScrollPosition();
    Drag({{100, 50}, {80, 50}});
    EXPECT_EQ(heard.heard.size(), 2u);
    EXPECT_EQ(view_->GetScrollPosition().x, start.x);
}

// ---- The colour read ------------------------------------------------------------------------

struct PixelCase {
    const char* name;
    std::function<Dib*()> make; // the pixel read is (1, row 0 from the top) unless x says
    int x;
    std::optional<PixelBgr> expected;
};

Dib* Indexed(WORD bits, DWORD colours, const std::function<void(BYTE*)>& fillTopRow)
{
    std::vector<RGBQUAD> table(colours);
    for (DWORD i = 0; i < colours; ++i)
        table[i] = RGBQUAD{static_cast<BYTE>(10 + i), static_cast<BYTE>(20 + i), static_cast<BYTE>(30 + i), 0};
    Dib* dib = NewDib(4, 2, bits, colours, table.data());
    fillTopRow(dib->Row(0));
    return dib;
}

TEST(PixelColour, EachDepthIsReadAsThePickReportsIt)
{
    const PixelCase cases[] = {
        {"1-bit", [] { return Indexed(1, 2, [](BYTE* r) { r[0] = 0x40; }); }, 1, PixelBgr{11, 21, 31}},
        {"1-bit unset", [] { return Indexed(1, 2, [](BYTE* r) { r[0] = 0xBF; }); }, 1, PixelBgr{10, 20, 30}},
        {"4-bit low nibble", [] { return Indexed(4, 16, [](BYTE* r) { r[0] = 0x52; }); }, 1, PixelBgr{12, 22, 32}},
        {"4-bit high nibble", [] { return Indexed(4, 16, [](BYTE* r) { r[0] = 0x52; }); }, 0, PixelBgr{15, 25, 35}},
        {"8-bit", [] { return Indexed(8, 256, [](BYTE* r) { r[1] = 200; }); }, 1, PixelBgr{210, 220, 230}},
        {"8-bit past the table", // a picture from outside that lists four colours
         [] {
             Dib* d = Indexed(8, 4, [](BYTE* r) { r[1] = 9; });
             d->header->biClrUsed = 4;
             return d;
         },
         1, std::nullopt},
        {"16-bit 5-5-5",
         [] {
             Dib* d = NewDib(4, 2, 16);
             const WORD v = (31 << 10) | (16 << 5) | 1;
             d->Row(0)[2] = static_cast<BYTE>(v);
             d->Row(0)[3] = static_cast<BYTE>(v >> 8);
             return d;
         },
         1, PixelBgr{8, 128, 248}},
        {"24-bit",
         [] {
             Dib* d = NewDib(4, 2, 24);
             d->Row(0)[3] = 1;
             d->Row(0)[4] = 2;
             d->Row(0)[5] = 3;
             d->Row(1)[3] = 99; // the bottom row is another pixel
             return d;
         },
         1, PixelBgr{1, 2, 3}},
        {"64-bit",
         [] {
             Dib* d = NewDib(4, 2, 64);
             const WORD words[4] = {0x1234, 0x5678, 0x9ABC, 0xFFFF}; // red, green, blue, fourth
             std::memcpy(d->Row(0) + 8, words, sizeof words);
             return d;
         },
         1, PixelBgr{0x9A, 0x56, 0x12}},
        {"32-bit", [] { return NewDib(4, 2, 32); }, 1, std::nullopt},
        {"outside", [] { return NewDib(4, 2, 24); }, 4, std::nullopt},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedDib dib(c.make(), DeleteDib);
        ASSERT_TRUE(dib);
        PixelBgr out{0xEE, 0xEE, 0xEE};
        const BOOL read = GetDibPixelColor(dib.get(), c.x, 0, &out);
        EXPECT_EQ(read != FALSE, c.expected.has_value());
        const PixelBgr want = c.expected.value_or(PixelBgr{0xEE, 0xEE, 0xEE});
        EXPECT_EQ(out.blue, want.blue);
        EXPECT_EQ(out.green, want.green);
        EXPECT_EQ(out.red, want.red);
    }
}

TEST_F(PickingTools, APictureOfAnotherDepthReportsNoColour)
{
    Show(OwnedDib(NewDib(400, 200, 32), DeleteDib));
    Listener heard(sizeof(PixelBgr));
    Install<CColorSelectTool>(&heard).SetColorPickMode(2);
    view_->OnLButtonDown(MK_LBUTTON, 10, 10);
    view_->OnLButtonUp(0, 10, 10);
    EXPECT_TRUE(heard.heard.empty());
}

} // namespace

} // namespace picking_tools_test

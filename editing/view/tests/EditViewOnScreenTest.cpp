// The edit view on a real X server: an Xvfb of its own runs this executable's on-screen case,
// which shows a picture zoomed to 2/1 through an overlay layer, draws an ellipse selection with
// the mouse modes, selects the layer's top object (which frames it with handles), and grabs the
// screen once the marching ants went round. Skipped with a message where Xvfb is missing.

#include "editing/view/EditDIBView.h"

#include "editing/view/OverlayTracker.h"
#include "editing/view/SelectionMask.h"
#include "editing/view/testing/ViewTestSupport.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kViewWidth = 600;
constexpr int kViewHeight = 400;
constexpr int kPictureWidth = 200;
constexpr int kPictureHeight = 120;
const QColor kHandle(255, 200, 0);
const QColor kObject(0, 200, 200);

// Red on the left half, blue on the right.
viewtest::Bgr Halves(int x, int /*y*/)
{
    return x < kPictureWidth / 2 ? viewtest::Bgr{20, 20, 220} : viewtest::Bgr{220, 20, 20};
}

viewtest::Bgr ObjectColour(int /*x*/, int /*y*/)
{
    return viewtest::Bgr{200, 200, 0};
}

// An overlay object's client that renders a picture from a colour rule at the object's size.
class PaintedContent : public CLayerContent {
public:
    PaintedContent(int width, int height, viewtest::Bgr (*colour)(int, int))
        : width_(width), height_(height), colour_(colour)
    {
    }
    void SetSize(int width, int height) override
    {
        width_ = width;
        height_ = height;
        Render();
    }
    void Render() override { SetObjectImages(viewtest::MakePicture(width_, height_, colour_).release(), nullptr); }

private:
    int width_, height_;
    viewtest::Bgr (*colour_)(int, int);
};

bool IsAnt(const QColor& c)
{
    return c == QColor(Qt::black) || c == QColor(Qt::white);
}

// Where the view's client point (x, y) is on the screen, when the view sits at the screen's
// top-left corner without a frame.
struct Expectations {
    static void Check(const QImage& screen)
    {
        // Zoomed to 2/1 and centred: the picture spans client x 100..499 and y 80..319.
        EXPECT_GT(screen.pixelColor(150, 200).red(), 150) << "the red half, zoomed";
        EXPECT_GT(screen.pixelColor(450, 280).blue(), 150) << "the blue half, zoomed";
        EXPECT_NE(screen.pixelColor(50, 200).red(), screen.pixelColor(150, 200).red()) << "outside the picture";
        // The overlay object covers picture (130, 20)..(180, 60); its frame's top-left handle sits
        // on picture (130, 20), client (361, 121).
        EXPECT_EQ(screen.pixelColor(411, 161), kObject) << "the overlay object, zoomed";
        EXPECT_EQ(screen.pixelColor(361, 121), kHandle);
        EXPECT_EQ(screen.pixelColor(361 + 50 * 2, 121 + 40 * 2), kHandle) << "the bottom-right handle";
        CheckAnts(screen);
    }

    struct AntCounts {
        int black = 0, white = 0, inside = 0, beside = 0;
    };

    // The ellipse drawn from client (201, 141) to (301, 221): the ant pixels on its outline, inside
    // it and beside it.
    static AntCounts CountAnts(const QImage& screen)
    {
        AntCounts n;
        for (int y = 120; y < 240; ++y) {
            for (int x = 180; x < 320; ++x) {
                const QColor c = screen.pixelColor(x, y);
                const double dx = (x - 251.0) / 50.0, dy = (y - 181.0) / 40.0;
                const double r = dx * dx + dy * dy;
                if (r < 0.7)
                    n.inside += IsAnt(c);
                else if (r > 1.4)
                    n.beside += IsAnt(c);
                else if (c == QColor(Qt::black))
                    ++n.black;
                else if (c == QColor(Qt::white))
                    ++n.white;
            }
        }
        return n;
    }

    static bool AntsShown(const QImage& screen)
    {
        const AntCounts n = CountAnts(screen);
        return n.black > 40 && n.white > 40;
    }

    // The outline carries dashes of both colours, its inside and the picture beside it none.
    static void CheckAnts(const QImage& screen)
    {
        const AntCounts n = CountAnts(screen);
        EXPECT_GT(n.black, 40) << "dashes of the first colour on the outline";
        EXPECT_GT(n.white, 40) << "dashes of the second colour on the outline";
        EXPECT_EQ(n.inside, 0) << "nothing drawn inside the ellipse";
        EXPECT_EQ(n.beside, 0) << "nothing drawn around it";
    }
};

TEST(EditViewOnScreen, AZoomedPictureWithASelectionAndAFrameShowsOnTheScreen)
{
    testsupport::RunOnScreenCase({.filter = "EditViewOnScreenRun.DISABLED_ZoomSelectAndFrame",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .ignoreLeaks = true,
                                  .inspect = [](const QImage& shot) {
                                      Expectations::Check(shot.convertToFormat(QImage::Format_RGB32));
                                  }});
}

TEST(EditViewOnScreenRun, DISABLED_ZoomSelectAndFrame)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by EditViewOnScreen.AZoomedPictureWithASelectionAndAFrameShowsOnTheScreen";
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    OwnedDib picture = viewtest::MakePicture(kPictureWidth, kPictureHeight, Halves);
    CEditDIBView view;
    view.setWindowFlags(Qt::FramelessWindowHint);
    view.setFrameStyle(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setGeometry(0, 0, kViewWidth, kViewHeight);
    view.SetBackgroundColor(RGB(40, 160, 40));
    view.show();
    ASSERT_TRUE(uitest::RunUntil([&] { return view.isVisible() && view.ClientWidth() == kViewWidth; }, 10000));
    view.SetDib(picture.get(), TRUE);
    view.SetZoom(2, 1, FALSE);

    ViewState state;
    view.GetViewState(&state);
    state.showSelection = 1;
    state.mouseMode = kModeEllipse;
    view.SetViewState(&state);
    view.OnLButtonDown(MK_LBUTTON, 201, 141);
    view.OnMouseMove(MK_LBUTTON, 251, 181);
    view.OnMouseMove(MK_LBUTTON, 301, 221);
    view.OnLButtonUp(0, 301, 221);
    SelectionMask* selection = view.GetSelection();
    ASSERT_NE(selection, nullptr);

    // The layer's canvas takes the picture's place: the picture below, an object over it.
    PaintedContent below(kPictureWidth, kPictureHeight, Halves);
    PaintedContent above(50, 40, ObjectColour);
    OverlayLayer layer(&view);
    ASSERT_TRUE(layer.CreateCanvas(kPictureWidth, kPictureHeight));
    OverlayObject* base = layer.AddObject(&below, nullptr, FALSE);
    OverlayObject* object = layer.AddObject(&above, nullptr, FALSE);
    ASSERT_TRUE(base && object);
    base->selectable = FALSE;
    object->AddFlags(OverlayObject::kResizable | OverlayObject::kMovable);
    object->MoveTo(130, 20);
    layer.Compose();
    layer.GetTracker()->Select(object);
    ASSERT_EQ(view.GetSelection(), selection) << "the canvas keeps the drawn selection";

    // The ants go round a whole phase after the last repaint before the grab; a repaint of the
    // view from the picture can still land between a step of the ants and the grab, so the
    // screen is grabbed until the ants are on it.
    uitest::RunUntilDrawn();
    const int phase = selection->GetPhase();
    ASSERT_TRUE(uitest::RunUntil([&] { return selection->GetPhase() != phase; }, 10000));
    QImage screen;
    ASSERT_TRUE(uitest::RunUntil(
        [&] {
            screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
            return Expectations::AntsShown(screen);
        },
        10000))
        << "the ants never reached the screen";
    ASSERT_TRUE(screen.save(QString::fromUtf8(shot)));
    ASSERT_EQ(view.mapToGlobal(QPoint(0, 0)), QPoint(0, 0)) << "the view sits at the screen's corner";
    Expectations::Check(screen);
}

} // namespace

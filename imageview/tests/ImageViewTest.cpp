// The image view's painting, zoom, fitting, scrolling and gamma against pictures whose pixels
// the tests know.

#include "imageview/tests/ViewFixture.h"
#include "platform/icm/DeviceIcm.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using namespace viewtest;

TEST_F(ViewTest, PnmPageAtOneHundredPercentIsThePicturesPixels)
{
    ASSERT_TRUE(ShowAndLoad(Pnm(64, 48)));
    EXPECT_EQ(view_->GetZoomPercent(), 100);
    const QImage shown = GrabView();
    ASSERT_EQ(shown.size(), QSize(64, 48));
    int wrong = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            wrong += (shown.pixel(x, y) & 0xFFFFFF) != (FixtureColour(x, y) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);
}

// A page with alpha shows over the view's background: a wholly transparent pixel is the
// background, an opaque one the picture's colour, at 100 % and fitted into a smaller window.
TEST_F(ViewTest, APageWithAlphaShowsOverTheBackground)
{
    view_->SetBackgroundColor(QColor(10, 200, 30));
    ASSERT_TRUE(ShowAndLoad(Script("w=8 h=6 bpp=32")));
    QImage shown = GrabView();
    ASSERT_EQ(shown.size(), QSize(8, 6));
    // Alpha is 255 - 85 ((x + 2y) mod 4): (3, 0) and (1, 1) are clear, (0, 0) and (2, 1) opaque.
    EXPECT_EQ(shown.pixel(3, 0) & 0xFFFFFF, qRgb(10, 200, 30) & 0xFFFFFF);
    EXPECT_EQ(shown.pixel(1, 1) & 0xFFFFFF, qRgb(10, 200, 30) & 0xFFFFFF);
    EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, qRgb(11, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(shown.pixel(2, 1) & 0xFFFFFF, qRgb(13, 23, 74) & 0xFFFFFF);

    // Fitted to half the size, a pixel inside the picture stands for source pixels whose alphas
    // are 255, 170, 85 and 0 (the scaler samples the edges apart): half of it is the
    // background, so its green is at least half of the background's.
    view_->SetBackgroundColor(QColor(0, 255, 0));
    view_->SetDisplaySize(40, 30);
    ASSERT_TRUE(ShowAndLoad(Script("w=80 h=60 bpp=32")));
    shown = GrabView();
    ASSERT_EQ(shown.size(), QSize(40, 30));
    int dark = 0;
    for (int y = 1; y < 30; ++y)
        for (int x = 1; x < 40; ++x)
            dark += qGreen(shown.pixel(x, y)) < 120;
    EXPECT_EQ(dark, 0);
}

TEST_F(ViewTest, ScrolledPageShowsThePartAtTheOrigin)
{
    owner_->resize(40, 30);
    ASSERT_TRUE(ShowAndLoad(Pnm(64, 48)));
    ASSERT_EQ(view_->GetImageWindow()->size(), QSize(40, 30));
    EXPECT_EQ(view_->GetScrollLimits().x, 24);
    EXPECT_EQ(view_->GetScrollLimits().y, 18);
    // Past the limits the scroll stops there and answers the part applied.
    const POINT applied = view_->ScrollBy(100, 5);
    EXPECT_EQ(applied.x, 24);
    EXPECT_EQ(applied.y, 5);
    EXPECT_EQ(view_->ScrollBy(-30, 0).x, -24);
    view_->ScrollBy(7, 0);
    uitest::RunPending();
    const QImage shown = GrabView();
    int wrong = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            wrong += (shown.pixel(x, y) & 0xFFFFFF) != (FixtureColour(x + 7, y + 5) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);
}

TEST_F(ViewTest, ZoomedPagesAreReplicatedOrAveragedTheRightWayUp)
{
    ASSERT_TRUE(ShowAndLoad(Pnm(64, 48)));
    view_->SetZoom(2.0);
    view_->CenterImageWindow();
    uitest::RunPending();
    QImage shown = GrabView();
    ASSERT_EQ(shown.size(), QSize(128, 96));
    int wrong = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x)
            wrong += (shown.pixel(x, y) & 0xFFFFFF) != (FixtureColour(x / 2, y / 2) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);

    view_->SetZoom(0.5);
    view_->CenterImageWindow();
    uitest::RunPending();
    shown = GrabView();
    ASSERT_EQ(shown.size(), QSize(32, 24));
    int far = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            int sum[3] = {};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const QRgb c = FixtureColour(2 * x + dx, 2 * y + dy);
                    sum[0] += qRed(c);
                    sum[1] += qGreen(c);
                    sum[2] += qBlue(c);
                }
            const QRgb got = shown.pixel(x, y);
            far += std::abs(qRed(got) - sum[0] / 4) > 1 || std::abs(qGreen(got) - sum[1] / 4) > 1 ||
                   std::abs(qBlue(got) - sum[2] / 4) > 1;
        }
    EXPECT_EQ(far, 0);
}

TEST_F(ViewTest, GammaIsAppliedWhenPainting)
{
    ASSERT_TRUE(ShowAndLoad(Pnm(64, 48)));
    view_->SetGamma(2.2);
    view_->GetImageWindow()->update();
    uitest::RunPending();
    const GammaTable table(2.2);
    const QImage shown = GrabView();
    int wrong = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb c = FixtureColour(x, y);
            const QRgb expected = qRgb(table.Bytes()[qRed(c)], table.Bytes()[qGreen(c)], table.Bytes()[qBlue(c)]);
            wrong += (shown.pixel(x, y) & 0xFFFFFF) != (expected & 0xFFFFFF);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_NE(table.Bytes()[100], 100);
}

// A view whose window manages colour: its context is switched on for a monitor profile, or off.
class ColourView : public RecordingView {
public:
    using RecordingView::RecordingView;
    bool PrepareColourMatch(icm::IcmContext* dc) override
    {
        dc->SetICMMode(monitor.empty() ? icm::ICM_OFF : icm::ICM_ON);
        dc->SetColorSpace(nullptr);
        dc->SetICMProfile(monitor.c_str());
        return dc->IsICMOn();
    }
    std::string monitor;
};

// The page's pixels go through the paint's transform (sRGB to the monitor's linear profile),
// at 100 % and enlarged; with colour management off they are the picture's own again.
TEST_F(ViewTest, ColourManagedPaintsConvertThePagesPixelsToTheMonitor)
{
    const double white[2] = {0.3127, 0.3290}, r[2] = {0.64, 0.33}, g[2] = {0.30, 0.60}, b[2] = {0.15, 0.06};
    const icm::Profile linear = icm::Profile::MakeRGB(white, r, g, b, 1.0);
    const std::string monitor = files_.file("linear.icc");
    ASSERT_TRUE(linear.SaveToFile(monitor));
    const icm::Transform expected =
        icm::Transform::Create(icm::Profile::SRGB(), linear, icm::PixelLayout::Bgra8, icm::kPerceptual);
    ASSERT_TRUE(expected.IsValid());
    auto expectedAt = [&](int x, int y) {
        const QRgb c = FixtureColour(x, y);
        BYTE pixel[4] = {static_cast<BYTE>(qBlue(c)), static_cast<BYTE>(qGreen(c)), static_cast<BYTE>(qRed(c)), 255};
        expected.Apply(pixel, 1);
        return qRgb(pixel[2], pixel[1], pixel[0]);
    };

    auto* view = new ColourView(owner_.get());
    view_.reset(view);
    view_->SetMatchScreenDepth(false);
    view->monitor = monitor;
    ASSERT_TRUE(ShowAndLoad(Pnm(64, 48)));
    QImage shown = GrabView();
    EXPECT_TRUE(view->PaintedColourMatched());
    int wrong = 0, changed = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            wrong += (shown.pixel(x, y) & 0xFFFFFF) != (expectedAt(x, y) & 0xFFFFFF);
            changed += (shown.pixel(x, y) & 0xFFFFFF) != (FixtureColour(x, y) & 0xFFFFFF);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(changed, 64 * 48 / 2);

    // Enlarged by replication, each screen pixel is its picture pixel converted.
    view_->SetZoom(2.0);
    view_->CenterImageWindow();
    uitest::RunPending();
    shown = GrabView();
    ASSERT_EQ(shown.size(), QSize(128, 96));
    wrong = 0;
    for (int y = 0; y < 96; y += 7)
        for (int x = 0; x < 128; x += 5)
            wrong += (shown.pixel(x, y) & 0xFFFFFF) != (expectedAt(x / 2, y / 2) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);

    view->monitor.clear();
    view_->SetZoom(1.0);
    view_->CenterImageWindow();
    uitest::RunPending();
    shown = GrabView();
    EXPECT_FALSE(view->PaintedColourMatched());
    wrong = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            wrong += (shown.pixel(x, y) & 0xFFFFFF) != (FixtureColour(x, y) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);
}

TEST_F(ViewTest, FittingTakesThePageSizeOrTheBoxNeverEnlarging)
{
    view_->SetImage(Script("w=2000 h=1000"), kSetImageOwned, 0);
    struct Case {
        int width, height;
        double zoom;
    } cases[] = {{0, 0, 1.0}, {500, 500, 0.25}, {4000, 4000, 1.0}, {1000, 0, 0.5}};
    for (const Case& c : cases) {
        view_->SetDisplaySize(c.width, c.height);
        EXPECT_DOUBLE_EQ(view_->GetZoom(), c.zoom) << c.width << "x" << c.height;
    }
}

TEST_F(ViewTest, ChangingTheZoomKeepsTheCentreOnTheSamePicturePoint)
{
    view_->SetImage(Script("w=2000 h=1000"), kSetImageOwned, 0);
    view_->SetZoom(1.0);
    view_->CenterImageWindow();
    ASSERT_EQ(view_->GetImageWindow()->size(), QSize(200, 150));
    view_->ScrollBy(500, 300);
    // Each change keeps the centre within a pixel of the coarser of the two zooms.
    double previous = 1.0;
    double centreX = (view_->GetOrigin().x + 100) / previous;
    double centreY = (view_->GetOrigin().y + 75) / previous;
    for (const double zoom : {2.0, 0.5, 3.0, 1.0, 7.0}) {
        view_->SetZoom(zoom);
        const double x = (view_->GetOrigin().x + 100) / zoom;
        const double y = (view_->GetOrigin().y + 75) / zoom;
        const double tolerance = 1.0 / std::min(zoom, previous);
        EXPECT_NEAR(x, centreX, tolerance) << zoom;
        EXPECT_NEAR(y, centreY, tolerance) << zoom;
        centreX = x;
        centreY = y;
        previous = zoom;
    }
}

TEST_F(ViewTest, ShowingTheShownImageAgainChangesOnlyItsOwnership)
{
    Image* image = Script("w=40 h=30");
    view_->SetImage(image, 0, 0);
    view_->ScrollBy(0, 0);
    view_->SetImage(image, kSetImageOwned, -1);
    EXPECT_EQ(view_->GetImage(), image);
    view_->SetImage(nullptr, 0, 0); // the view owned it and deletes it here (the sanitizer sees leaks)
    EXPECT_EQ(view_->GetImage(), nullptr);
}

TEST_F(ViewTest, ExposureWarningsMarkDarkAndBrightPixels)
{
    // Scripted pixel (x, y) is blue 37x, green 23y, red xy + 11: (0, 0) is dark in all three
    // channels below 12, (20, 10) bright in all three above 200.
    ASSERT_TRUE(ShowAndLoad(Script("w=24 h=12")));
    view_->SetExposureWarnings(true, true, 12, 200);
    view_->SetZoom(2.0);
    view_->CenterImageWindow();
    uitest::RunPending();
    const QImage marked = GrabView();
    EXPECT_EQ(marked.pixel(1, 1) & 0xFFFFFF, qRgb(0, 255, 0) & 0xFFFFFF);
    EXPECT_EQ(marked.pixel(41, 21) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(marked.pixel(3, 1) & 0xFFFFFF, qRgb(11, 0, 37) & 0xFFFFFF);

    view_->SetExposureWarnings(false, false);
    view_->GetImageWindow()->update();
    uitest::RunPending();
    EXPECT_EQ(GrabView().pixel(1, 1) & 0xFFFFFF, qRgb(11, 0, 0) & 0xFFFFFF);
}

TEST_F(ViewTest, PalettePagesAreDrawnThroughTheirColours)
{
    RGBQUAD colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
    Dib indexed;
    ASSERT_TRUE(indexed.Create(16, 12, 8, 256, colours));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            indexed.Row(y)[x] = static_cast<BYTE>(16 * y + x);
    Image* image = Script("w=16 h=12");
    ASSERT_EQ(image->SetFromDib(&indexed), 1);
    indexed.Free();
    view_->SetImage(image, kSetImageOwned, 0);
    const auto expected = [](int x, int y) {
        const int i = 16 * y + x;
        return qRgb(i / 2, 255 - i, i);
    };
    for (const int zoom : {1, 3}) {
        view_->SetZoom(zoom);
        view_->CenterImageWindow();
        uitest::RunPending();
        const QImage shown = GrabView();
        ASSERT_EQ(shown.size(), QSize(16 * zoom, 12 * zoom));
        int wrong = 0;
        for (int y = 0; y < 12 * zoom; ++y)
            for (int x = 0; x < 16 * zoom; ++x)
                wrong += (shown.pixel(x, y) & 0xFFFFFF) != (expected(x / zoom, y / zoom) & 0xFFFFFF);
        EXPECT_EQ(wrong, 0) << zoom;
    }
}

// The background picture is tiled from the image window's place in the owner plus the scroll
// origin, so the pattern stays put on the owner while the picture scrolls.
TEST_F(ViewTest, TheBackgroundPictureIsTiledFromTheWindowsPlaceAndTheOrigin)
{
    std::unique_ptr<Image> tile(Pnm(7, 5));
    view_->SetBackgroundImage(tile.get());
    struct Case {
        const char* page; // scripted, never decoded: the window shows only background
        int scrollX;
        int scrollY;
    };
    const Case cases[] = {{"w=80 h=60", 0, 0}, {"w=400 h=300", 13, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        view_->SetImage(Script(c.page), kSetImageOwned, 0);
        view_->SetZoom(1.0);
        view_->CenterImageWindow();
        view_->ScrollBy(c.scrollX, c.scrollY);
        uitest::RunPending();
        const QImage shown = GrabView();
        const QPoint tiling = view_->GetImageWindow()->pos() + QPoint(view_->GetOrigin().x, view_->GetOrigin().y);
        int wrong = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const int tx = ((tiling.x() + x) % 7 + 7) % 7;
                const int ty = ((tiling.y() + y) % 5 + 5) % 5;
                wrong += (shown.pixel(x, y) & 0xFFFFFF) != (FixtureColour(tx, ty) & 0xFFFFFF);
            }
        EXPECT_EQ(wrong, 0);
    }
    // A background picture that cannot be decoded leaves the plain colour.
    std::unique_ptr<Image> broken(Script("w=8 h=8 decodeerr=3"));
    view_->SetBackgroundImage(broken.get());
    view_->GetImageWindow()->repaint();
    const QImage shown = GrabView();
    EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, 0xFF00FFu);
    EXPECT_EQ(shown.pixel(shown.width() - 1, shown.height() - 1) & 0xFFFFFF, 0xFF00FFu);
    view_->SetBackgroundImage(nullptr);
}

// An overlay of 20 x 10 whose pixels tell where they come from.
void MakeOverlay(Dib* overlay, bool halves)
{
    ASSERT_TRUE(overlay->Create(20, 10, 24));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            overlay->SetPixel24(x, y,
                                halves ? (x < 10 ? 0xFF0000 : 0x0000FF) : ((10 * x) << 16) | ((20 * y) << 8) | 99);
}

TEST_F(ViewTest, TheCentredOverlayIsCopiedUnscaledInTheMiddleOfTheOwnerUnlessThereIsAGamma)
{
    Dib overlay;
    MakeOverlay(&overlay, false);
    view_->SetImage(Script("w=80 h=60"), kSetImageOwned, 0);
    view_->SetZoom(1.0);
    view_->CenterImageWindow();
    view_->SetOverlayDib(&overlay, kOverlayCentred);
    view_->GetImageWindow()->repaint();
    QImage shown = GrabView();
    // The owner is 200 x 150: the overlay's corner is at (90, 70) there.
    const QPoint at = QPoint(90, 70) - view_->GetImageWindow()->pos();
    int wrong = 0;
    int background = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QPoint p = QPoint(x, y) - at;
            const QRgb c = shown.pixel(x, y) & 0xFFFFFF;
            if (p.x() >= 0 && p.x() < 20 && p.y() >= 0 && p.y() < 10)
                wrong += c != static_cast<QRgb>(((10 * p.x()) << 16) | ((20 * p.y()) << 8) | 99);
            else
                background += c == 0xFF00FF;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(background, shown.width() * shown.height() - 200);

    // With a gamma the overlay is stretched over the whole page instead.
    view_->SetGamma(1.5);
    view_->GetImageWindow()->repaint();
    shown = GrabView();
    int uncovered = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            uncovered += (shown.pixel(x, y) & 0xFFFFFF) == 0xFF00FF;
    EXPECT_EQ(uncovered, 0);
    view_->SetOverlayDib(nullptr, kOverlayLinear);
    overlay.Free();
}

TEST_F(ViewTest, TheCubicOverlayCoversThePageWithEachOverlayPixelInItsPlace)
{
    Dib overlay;
    MakeOverlay(&overlay, true);
    view_->SetImage(Script("w=80 h=60"), kSetImageOwned, 0);
    view_->SetZoom(1.0);
    view_->CenterImageWindow();
    view_->SetOverlayDib(&overlay, kOverlayCubic);
    view_->GetImageWindow()->repaint();
    const QImage shown = GrabView();
    ASSERT_EQ(shown.size(), QSize(80, 60));
    // Each overlay pixel stands for 4 x 6 page pixels: red on the left half, blue on the right,
    // blended only next to the middle, and no background anywhere.
    int wrong = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            const QRgb c = shown.pixel(x, y);
            if (x < 36)
                wrong += !(qRed(c) > 200 && qBlue(c) < 55);
            else if (x >= 44)
                wrong += !(qBlue(c) > 200 && qRed(c) < 55);
            else
                wrong += qGreen(c) > 55;
        }
    EXPECT_EQ(wrong, 0);
    view_->SetOverlayDib(nullptr, kOverlayLinear);
    overlay.Free();
}

} // namespace

// The histogram's counting and statistics over small pictures, its strip height, its range
// dragging and the level markers under it.

#include "editing/widgets/HistogramCtrl.h"
#include "editing/widgets/HistogramMarker.h"

#include "controls/tests/ControlsTestSupport.h"
#include "imaging/Dib.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <memory>
#include <numeric>
#include <vector>

namespace {

using controlstest::NotingParent;
using DibPtr = std::unique_ptr<Dib, void (*)(Dib*)>;

DibPtr MakeDib(LONG width, LONG height, WORD bits, DWORD colours = 0, const RGBQUAD* palette = nullptr,
               bool grey16 = false)
{
    DibPtr dib(new Dib, &DeleteDib);
    EXPECT_TRUE(dib->Create(width, height, bits, colours, palette, nullptr, grey16));
    return dib;
}

// A 10 x 10 grey picture: the first `dark` pixels at one level, the rest at another.
DibPtr TwoLevels(int dark, BYTE darkLevel, BYTE lightLevel)
{
    DibPtr dib = MakeDib(10, 10, 24);
    for (int i = 0; i < 100; ++i) {
        BYTE* p = dib->Row(i / 10) + 3 * (i % 10);
        p[0] = p[1] = p[2] = i < dark ? darkLevel : lightLevel;
    }
    return dib;
}

int Sum(const std::vector<int>& table)
{
    return std::accumulate(table.begin(), table.end(), 0);
}

TEST(HistogramData, AllBlackPictureIsAllInBinZero)
{
    HistogramData data;
    ASSERT_TRUE(data.Compute(MakeDib(8, 5, 24).get()));
    EXPECT_EQ(data.valid, 1);
    EXPECT_EQ(data.pixelCount, 40);
    EXPECT_EQ(data.luminance[0], 40);
    EXPECT_EQ(data.maxLuminance, 40);
    double inside = -1;
    int median = -1;
    data.GetStatistics(3, 0, 0, nullptr, nullptr, &inside, nullptr, nullptr, nullptr, nullptr, &median);
    EXPECT_DOUBLE_EQ(inside, 100.0);
    EXPECT_EQ(median, 0);
}

TEST(HistogramData, StatisticsOfTwoLevels)
{
    HistogramData data;
    ASSERT_TRUE(data.Compute(TwoLevels(50, 10, 200).get()));
    for (int channel : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(channel);
        int below = -1, inside = -1, above = -1, mean = -1, median = -1;
        double belowPercent = -1, abovePercent = -1;
        data.GetStatistics(channel, 11, 199, &belowPercent, &below, nullptr, &inside, &abovePercent, &above, &mean,
                           &median);
        EXPECT_EQ(median, 9) << "the last level still below half the pixels";
        EXPECT_EQ(mean, 105);
        EXPECT_EQ(below, 50);
        EXPECT_EQ(inside, 0);
        EXPECT_EQ(above, 50);
        EXPECT_DOUBLE_EQ(belowPercent, 50.0);
        EXPECT_DOUBLE_EQ(abovePercent, 50.0);
    }
    // to below from is raised to from; both ends past the scale are brought in.
    int inside = -1;
    data.GetStatistics(0, 300, 5, nullptr, nullptr, nullptr, &inside, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(inside, 0);
    data.GetStatistics(0, -4, 10, nullptr, nullptr, nullptr, &inside, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(inside, 50);
}

TEST(HistogramData, FindLevelFromEitherEnd)
{
    HistogramData data;
    ASSERT_TRUE(data.Compute(TwoLevels(30, 10, 200).get()));
    const struct {
        double fraction;
        bool fromDark;
        int level;
    } cases[] = {
        {0.0, true, 10},    {0.0, false, 200}, {0.29, true, 10}, {0.30, true, 200},
        {0.69, false, 200}, {0.70, false, 10}, {1.0, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data.FindLevel(3, c.fraction, c.fromDark), c.level) << c.fraction << " " << c.fromDark;
}

TEST(HistogramData, FormatsOtherThanColour)
{
    // 8-bit grey: the pixel values themselves, in the luminance table only.
    RGBQUAD greys[256] = {};
    for (int i = 0; i < 256; ++i)
        greys[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    DibPtr grey = MakeDib(4, 1, 8, 256, greys);
    const BYTE values[] = {3, 3, 250, 7};
    std::copy(values, values + 4, grey->Row(0));
    HistogramData data;
    ASSERT_TRUE(data.Compute(grey.get()));
    EXPECT_EQ(data.luminance[3], 2);
    EXPECT_EQ(data.luminance[250], 1);
    EXPECT_EQ(Sum(data.red), 0);

    // 16-bit grey: the high byte.
    DibPtr grey16 = MakeDib(2, 1, 16, 0, nullptr, true);
    reinterpret_cast<WORD*>(grey16->Row(0))[0] = 0x12FF;
    reinterpret_cast<WORD*>(grey16->Row(0))[1] = 0xFE00;
    ASSERT_TRUE(data.Compute(grey16.get()));
    EXPECT_EQ(data.luminance[0x12], 1);
    EXPECT_EQ(data.luminance[0xFE], 1);

    // 8-bit colour palette: counted as valid with nothing in it.
    RGBQUAD colours[256] = {};
    colours[1] = RGBQUAD{0, 0, 255, 0};
    DibPtr palette = MakeDib(3, 3, 8, 256, colours);
    ASSERT_TRUE(data.Compute(palette.get()));
    EXPECT_EQ(data.valid, 1);
    EXPECT_EQ(Sum(data.red) + Sum(data.green) + Sum(data.blue) + Sum(data.luminance), 0);
    EXPECT_EQ(data.GetMaximum(true, true, true, true), 0);

    EXPECT_FALSE(data.Compute(nullptr));
    EXPECT_EQ(data.valid, 0);
}

TEST(HistogramData, DeepPicturesAreCountedAtFullPrecisionThenFolded)
{
    DibPtr deep = MakeDib(3, 1, 64);
    WORD* p = reinterpret_cast<WORD*>(deep->Row(0));
    const WORD pixels[3][3] = {{0x0100, 0x01FF, 0xFFFF}, {0x01FE, 0x0000, 0xFF00}, {0x2000, 0x0000, 0x0000}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            p[4 * i + c] = pixels[i][c];
    HistogramData data;
    ASSERT_TRUE(data.Compute(deep.get()));
    EXPECT_EQ(data.deepRed[0x0100], 1);
    EXPECT_EQ(data.deepRed[0x01FE], 1);
    EXPECT_EQ(data.red[1], 2) << "0x0100 and 0x01FE fold into one bin";
    EXPECT_EQ(data.red[0x20], 1);
    EXPECT_EQ(data.blue[0xFF], 2);
    EXPECT_EQ(Sum(data.luminance), 3);
    EXPECT_EQ(data.maxRed, 2);
}

// The picture as a BMP file: the record's header and colour table, then its rows.
void WriteBmp(const Dib& dib, const std::string& path)
{
    const WORD bits = dib.header->biBitCount;
    const std::uint32_t colours = dib.header->biClrUsed ? dib.header->biClrUsed : bits <= 8 ? 1u << bits : 0u;
    const std::uint32_t headerBytes = dib.header->biSize + 4 * colours;
    const std::uint32_t pixels = static_cast<std::uint32_t>(dib.GetImageSize());
    std::ofstream out(path, std::ios::binary);
    const auto put32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.put(static_cast<char>(v >> (8 * i)));
    };
    out.write("BM", 2);
    put32(14 + headerBytes + pixels);
    put32(0);
    put32(14 + headerBytes);
    out.write(reinterpret_cast<const char*>(dib.header), headerBytes);
    out.write(reinterpret_cast<const char*>(dib.bits), pixels);
}

// Pillow's Image.histogram() of the file: the bands one after the other.
std::vector<int> PillowHistogram(const std::string& path)
{
    const char* script = "import sys\nfrom PIL import Image\n"
                         "print(' '.join(map(str, Image.open(sys.argv[1]).histogram())))\n";
    const testsupport::ToolAnswer answer = testsupport::RunToolAnswer({"/usr/bin/python3", "-c", script, path});
    EXPECT_EQ(answer.status, 0) << answer.output;
    std::vector<int> counts;
    std::istringstream in(answer.output);
    for (int v = 0; in >> v;)
        counts.push_back(v);
    return counts;
}

TEST(HistogramData, CountsEqualPillowsOnTheSameFile)
{
    testsupport::TempDir folder("lumvex-histogram-pillow");
    DibPtr colour = MakeDib(37, 23, 24);
    RGBQUAD greys[256];
    for (int i = 0; i < 256; ++i)
        greys[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    DibPtr grey = MakeDib(37, 23, 8, 256, greys);
    std::uint32_t seed = 12345;
    for (Dib* dib : {colour.get(), grey.get()})
        for (std::size_t i = 0; i < dib->GetImageSize(); ++i) {
            seed = seed * 1103515245 + 12345;
            dib->bits[i] = static_cast<BYTE>(seed >> 16);
        }
    HistogramData data;
    ASSERT_TRUE(data.Compute(colour.get()));
    WriteBmp(*colour, folder.file("colour.bmp"));
    std::vector<int> ours(data.red);
    ours.insert(ours.end(), data.green.begin(), data.green.end());
    ours.insert(ours.end(), data.blue.begin(), data.blue.end());
    EXPECT_EQ(ours, PillowHistogram(folder.file("colour.bmp"))) << "red, green, blue";

    ASSERT_TRUE(data.Compute(grey.get()));
    WriteBmp(*grey, folder.file("grey.bmp"));
    EXPECT_EQ(data.luminance, PillowHistogram(folder.file("grey.bmp"))) << "the grey values";
}

TEST(HistogramCtrl, StripHeightFollowsTheWidth)
{
    const struct {
        int width, set, strip;
    } cases[] = {{600, -1, 10}, {60, -1, 3}, {150, -1, 5}, {600, 20, 10}, {600, 1, 3}, {600, 6, 6}};
    uitest::TestApplication();
    HistogramCtrl control;
    for (const auto& c : cases) {
        control.resize(c.width, 80);
        control.SetStripHeight(c.set);
        EXPECT_EQ(control.StripHeight(), c.strip) << c.width << " " << c.set;
    }
}

TEST(HistogramCtrl, DraggingSetsTheRangeAndEveryMoveTellsTheParent)
{
    uitest::TestApplication();
    NotingParent parent;
    auto* control = new HistogramCtrl(&parent);
    control->setGeometry(0, 0, 256, 60);
    controlstest::Move(control, {101, 10}, Qt::NoButton);
    EXPECT_EQ(control->rangeStart, 100);
    EXPECT_EQ(control->rangeEnd, 100);
    controlstest::Press(control, {11, 10});
    EXPECT_EQ(control->dragging, 1);
    controlstest::Move(control, {51, 10});
    controlstest::Move(control, {-30, 10});
    EXPECT_EQ(control->rangeStart, 50);
    EXPECT_EQ(control->rangeEnd, 0) << "left of the control counts as its left edge";
    controlstest::Move(control, {900, 10});
    EXPECT_EQ(control->rangeEnd, 255);
    controlstest::Release(control, {900, 10});
    EXPECT_EQ(control->dragging, 0);
    EXPECT_EQ(parent.Of(WM_HISTOGRAM_HOVER).size(), 4u);

    control->rangeEnabled = 0;
    controlstest::Press(control, {11, 10});
    EXPECT_EQ(control->dragging, 0);
}

TEST(HistogramCtrl, PaintsGreyWithoutDataAndTheStripWithIt)
{
    uitest::TestApplication();
    HistogramCtrl control;
    control.resize(300, 60);
    control.SetDisplay(kHistogramRed, 1, 0, 0, 0, nullptr, 1);
    const QImage empty = control.grab().toImage();
    EXPECT_NE(empty.pixelColor(150, 10), QColor(Qt::white)) << "no data paints the grey state";
    ASSERT_TRUE(control.SetDib(TwoLevels(50, 10, 200).get()));
    const QImage counted = control.grab().toImage();
    EXPECT_EQ(counted.pixelColor(150, 5), QColor(Qt::white));
    EXPECT_EQ(counted.pixelColor(299, 59).red(), 254) << "the strip runs towards the channel's colour";
    EXPECT_EQ(counted.pixelColor(299, 59).green(), 0);
}

// ---- Markers --------------------------------------------------------------------------------

class Markers : public ::testing::Test {
protected:
    Markers()
    {
        // Height 11: level v sits at x = v + 9, the scale 255 pixels wide.
        marker = new CHistogramMarker(&parent);
        marker->setGeometry(0, 0, 273, 11);
        parent.show();
    }

    void ClickAtLevel(int level)
    {
        // Row 0 lies above every triangle, so the nearest marker moves.
        controlstest::Press(marker, {level + 9, 0});
        controlstest::Release(marker, {level + 9, 0});
    }

    struct Application {
        Application() { uitest::TestApplication(); }
    } application;
    NotingParent parent;
    CHistogramMarker* marker = nullptr;
};

TEST_F(Markers, ScaleFollowsTheSize)
{
    EXPECT_EQ(marker->inset, 9);
    EXPECT_EQ(marker->scaleWidth, 255);
    EXPECT_EQ(marker->markerHeight, 10);
    EXPECT_EQ(marker->markerWidth, 19);
    EXPECT_EQ(marker->XOf(200), 209);
    EXPECT_EQ(marker->LevelAt(0), 0);
    EXPECT_EQ(marker->LevelAt(500), 255);
}

TEST_F(Markers, ClicksMoveTheNearestMarker)
{
    const struct {
        int level, black, mid, white, notices;
    } cases[] = {
        {200, 0, 100, 200, 1}, // 55 from white against 72 and 200; the midtone follows
        {64, 0, 64, 200, 1},   // as far from black as from the midtone: the midtone wins
        {200, 0, 64, 200, 0},  // white already stands there
    };
    for (const auto& c : cases) {
        parent.noted.clear();
        ClickAtLevel(c.level);
        EXPECT_EQ(std::vector<int>({marker->black, marker->mid, marker->white}),
                  std::vector<int>({c.black, c.mid, c.white}))
            << c.level;
        EXPECT_EQ(parent.Of(WM_MARKER_CHANGED).size(), size_t(c.notices));
    }
}

TEST_F(Markers, NoticeCarriesMidtoneAndMovedMarker)
{
    ClickAtLevel(200);
    const auto notices = parent.Of(WM_MARKER_CHANGED);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].wParam, WPARAM(100 << 16 | 1));
    EXPECT_EQ(notices[0].lParam, LPARAM(200 << 16 | 3));
}

TEST_F(Markers, ClickOnWhiteLevelChangesNothing)
{
    ClickAtLevel(255);
    EXPECT_EQ(marker->white, 255);
    EXPECT_TRUE(parent.noted.empty());
}

TEST_F(Markers, DraggingKeepsTheOrder)
{
    // Black grabbed on its triangle and dragged past the white point stops two below it.
    controlstest::Press(marker, {9, 8});
    ASSERT_EQ(marker->dragMarker, kMarkerBlack);
    controlstest::Move(marker, {300, 8});
    EXPECT_EQ(marker->black, 253);
    EXPECT_EQ(marker->mid, 254);
    controlstest::Release(marker, {300, 8});
    EXPECT_EQ(marker->dragMarker, kMarkerNone);

    marker->SetLevels(0, 255, 1.0);
    marker->midRatio = 128.0 / 255.0;
    marker->mid = 128;
    marker->SetMarker(kMarkerWhite, 200);
    EXPECT_EQ(marker->mid, 100);
    marker->SetMarker(kMarkerWhite, 1);
    EXPECT_EQ(marker->white, 2);
    EXPECT_EQ(marker->mid, 1);
}

TEST_F(Markers, GammaAndMidtone)
{
    marker->SetLevels(0, 255, 1.0);
    EXPECT_EQ(marker->mid, 127);
    EXPECT_DOUBLE_EQ(marker->GetGamma(), std::pow(10.0, 2.0 * 126 / 253 - 1));
    marker->SetLevels(10, 200, 0.1);
    EXPECT_EQ(marker->mid, 11);
    marker->SetGamma(10.0);
    EXPECT_EQ(marker->mid, 199);
    marker->SetGamma(1000.0);
    EXPECT_EQ(marker->mid, 199) << "SetGamma clamps";
    marker->SetLevels(100, 102, 1.0);
    EXPECT_EQ(marker->mid, 101);
    EXPECT_DOUBLE_EQ(marker->GetGamma(), 0.1) << "a span of 2 divides by 1";
}

} // namespace

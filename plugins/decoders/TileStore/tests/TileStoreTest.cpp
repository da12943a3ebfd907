// ID_TileStore.zpm loaded by the plug-in manager, and its decoder class built in, reading the
// FlashPix pictures of the fixture script beside this file: the resolution the setting
// chooses, tiles of one colour, uncompressed and JPEG, the view's quarter turns, pictures of
// another kind, and damaged files.

#include "plugins/decoders/TileStore/DecodeFPX.h"
#include "plugins/decoders/TileStore/FpxSettings.h"
#include "plugins/decoders/TileStore/FpxTiles.h"
#include "plugins/decoders/testing/DecoderPlugInTest.h"
#include "plugins/decoders/testing/DecoderTesting.h"

#include "platform/ui/TestLayout.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using decodertest::CompareRgb;
using decodertest::Rgb;
using pnmtest::MemoryPicture;
using pnmtest::Page;

// The picture turned as the view turns it: 90 a quarter turn clockwise.
Rgb Turn(const Rgb& in, int angle)
{
    const bool sideways = angle == 90 || angle == 270;
    Rgb out{sideways ? in.height : in.width, sideways ? in.width : in.height, {}};
    out.samples.resize(in.samples.size());
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            int X = x, Y = y;
            if (angle == 90) {
                X = in.height - 1 - y;
                Y = x;
            } else if (angle == 180) {
                X = in.width - 1 - x;
                Y = in.height - 1 - y;
            } else if (angle == 270) {
                X = y;
                Y = in.width - 1 - x;
            }
            std::memcpy(out.samples.data() + (static_cast<std::size_t>(Y) * out.width + X) * 3, in.At(x, y), 3);
        }
    }
    return out;
}

// The decoding calls of one handle, on the module or on the class.
struct Calls {
    std::function<int32_t(const IdpDecodeParams*, IdpDecodeOutput*)> pageDecode;
    std::function<int32_t(const IdpDecodeParams*, IdpDecodeStartInfo*)> start;
    std::function<int32_t(IdpDecodeStep*)> step;
    std::function<int32_t()> stop;
};

Page Whole(const Calls& calls, const IdpDecodeParams& params)
{
    IdpDecodeOutput output{};
    const int32_t result = calls.pageDecode(&params, &output);
    Page page = pnmtest::PageFromDib(output.dib, result);
    std::free(output.dib);
    return page;
}

// Start, one step per delivered line, Stop. A line is one row or one column of the turned
// picture, as its band says; it holds the pixels from the band's top or left on.
Page Bands(const Calls& calls, const IdpDecodeParams& params, std::uint32_t* order = nullptr)
{
    IdpDecodeStartInfo start{};
    Page page;
    page.result = calls.start(&params, &start);
    if (page.result != 0)
        return page;
    if (order)
        *order = start.order;
    page.width = start.width;
    page.height = start.height;
    page.bits = start.bitsPerPixel;
    page.palette.assign(start.palette, start.palette + 4 * start.paletteCount);
    page.stride = DibStride(page.width, page.bits);
    page.rows.assign(page.stride * static_cast<std::size_t>(page.height), 0);
    const std::size_t bpp = static_cast<std::size_t>(page.bits / 8);
    const bool columns = start.order == LVX_IDP_ORDER_RIGHT_LEFT || start.order == LVX_IDP_ORDER_LEFT_RIGHT;
    const int lines = columns ? page.width : page.height;
    for (int n = 0; n < lines; ++n) {
        IdpDecodeStep step{};
        page.result = calls.step(&step);
        if (page.result != 0)
            break;
        EXPECT_EQ(step.rowsDone, n + 1);
        const IdpRect& band = step.band;
        const int length = columns ? band.bottom - band.top : band.right - band.left;
        EXPECT_EQ(length, columns ? page.height : page.width);
        EXPECT_EQ(columns ? band.right - band.left : band.bottom - band.top, 1);
        for (int i = 0; i < length; ++i) {
            const int x = columns ? band.left : band.left + i;
            const int y = columns ? band.top + i : band.top;
            std::memcpy(page.rows.data() + (page.height - 1 - y) * page.stride + x * bpp, step.pixels + i * bpp, bpp);
        }
    }
    calls.stop();
    return page;
}

Calls ClassCalls(DecodeFPX& decoder)
{
    return {[&](const IdpDecodeParams* p, IdpDecodeOutput* o) { return decoder.PageDecode(p, o); },
            [&](const IdpDecodeParams* p, IdpDecodeStartInfo* s) { return decoder.PageDecodeStart(p, s); },
            [&](IdpDecodeStep* s) { return decoder.PageDecodeStep(s); }, [&] { return decoder.PageDecodeStop(); }};
}

class TileStoreFixtures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Damaged files make libgsf complain on the standard error; the answers are what counts.
        g_log_set_handler("libgsf:msole", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
                          [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
        folder_ = new testsupport::TempDir();
        decodertest::RunPythonScript(std::string(LUMVEX_DECODER_TESTS_DIR) + "/make_fpx.py", {folder_->path()});
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string Fixture(const std::string& name) { return folder_->file(name); }
    static std::string File(const std::string& name) { return testsupport::ReadFile(Fixture(name)); }
    static Rgb Picture(const std::string& name) { return decodertest::ReadPnm(Fixture(name)); }

    static testsupport::TempDir* folder_;
};

testsupport::TempDir* TileStoreFixtures::folder_ = nullptr;

// ---- The decoder class ----------------------------------------------------------------

TEST_F(TileStoreFixtures, TheReportedResolutionFollowsMaxResolution)
{
    struct Case {
        const char* file;
        int maxResolution;
        int width, height;
    };
    const Case cases[] = {
        {"big.fpx", 2, 750, 500},     {"big.fpx", 5, 3000, 2000},   {"big.fpx", 0, 187, 125},
        {"big.fpx", 1, 375, 250},     {"big.fpx", 3, 1500, 1000},   {"big.fpx", 4, 3000, 2000},
        // Outside the list the default holds, as it does for a value never stored.
        {"big.fpx", 6, 750, 500},     {"big.fpx", -1, 750, 500},    {"big.fpx", 0x7FFFFFFF, 750, 500},
        // Only the three largest stored: none fits 256 x 256, the smallest is reported.
        {"big-top.fpx", 0, 750, 500}, {"big-top.fpx", 2, 750, 500}, {"big-top.fpx", 3, 1500, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.maxResolution));
        MemoryPicture picture(c.file, File(c.file));
        DecodeFPX decoder(picture.record, c.maxResolution);
        IdpImageInfo info{};
        ASSERT_EQ(decoder.GetImageInfo(&info), 0);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(std::memcmp(&info.formatCode, "FPX0", 4), 0);
        EXPECT_EQ(info.channels, 3);
        EXPECT_EQ(info.bitsPerChannel, 8);
        EXPECT_EQ(info.pageCount, 1);
    }
}

TEST_F(TileStoreFixtures, OneColourTilesFillTheirTilesAndTheLastTilesAreClipped)
{
    MemoryPicture picture("big.fpx", File("big.fpx"));
    DecodeFPX decoder(picture.record, 2);
    IdpImageInfo info{};
    ASSERT_EQ(decoder.GetImageInfo(&info), 0);
    const Rgb want = Picture("big-750.ppm");
    // Without a size the host shows the reported resolution; 700 x 400 is reached by it too.
    for (int show : {0, 700}) {
        IdpDecodeParams params{};
        params.showWidth = show;
        params.showHeight = show ? 400 : 0;
        const Page whole = Whole(ClassCalls(decoder), params);
        const Page bands = Bands(ClassCalls(decoder), params);
        ASSERT_EQ(whole.result, 0);
        ASSERT_EQ(bands.result, 0);
        EXPECT_EQ(whole.bits, 24);
        EXPECT_EQ(CompareRgb(decodertest::RgbFromPage(whole), want), "");
        EXPECT_EQ(CompareRgb(decodertest::RgbFromPage(bands), want), "");
    }
    // A size that only the full resolution reaches decodes it.
    IdpDecodeParams params{};
    params.showWidth = 2000;
    params.showHeight = 1800;
    const Page full = Whole(ClassCalls(decoder), params);
    ASSERT_EQ(full.result, 0);
    EXPECT_EQ(full.width, 3000);
    EXPECT_EQ(full.height, 2000);
    // The last tile, row 31 and column 46 of the full resolution, is the colour of its
    // subtype's three bytes (the script's numbers run into each other there).
    const std::uint32_t subtype = (31u * 20 + 5) | (46u * 9 + 3) << 8 | 77u << 16;
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(full.Sample(2999, 1999, c), subtype >> (8 * c) & 0xFF);
}

TEST_F(TileStoreFixtures, JpegTilesDecodeWithTheirSharedOrOwnTables)
{
    MemoryPicture picture("jpeg.fpx", File("jpeg.fpx"));
    DecodeFPX decoder(picture.record, 2);
    IdpDecodeParams params{};
    EXPECT_EQ(CompareRgb(decodertest::RgbFromPage(Whole(ClassCalls(decoder), params)), Picture("jpeg.ppm")), "");
    EXPECT_EQ(CompareRgb(decodertest::RgbFromPage(Bands(ClassCalls(decoder), params)), Picture("jpeg.ppm")), "");
    // 75 x 50 is reached by the grey level below: 8 bits through a grey palette.
    params.showWidth = 75;
    params.showHeight = 50;
    const Page grey = Whole(ClassCalls(decoder), params);
    ASSERT_EQ(grey.result, 0);
    EXPECT_EQ(grey.bits, 8);
    ASSERT_EQ(grey.palette.size(), 1024u);
    EXPECT_EQ(grey.palette[4 * 200], 200);
    EXPECT_EQ(CompareRgb(decodertest::RgbFromPage(grey), Picture("jpeg-grey.pgm")), "");
}

TEST_F(TileStoreFixtures, TheViewsQuarterTurnsTurnTheSizeAndThePicture)
{
    const Rgb colour = Picture("raw.ppm");
    for (int angle : {0, 90, 180, 270}) {
        SCOPED_TRACE(angle);
        const std::string name = "raw-" + std::to_string(angle) + ".fpx";
        MemoryPicture picture(name, File(name));
        DecodeFPX decoder(picture.record, 2);
        IdpImageInfo info{};
        ASSERT_EQ(decoder.GetImageInfo(&info), 0);
        EXPECT_EQ(decoder.Rotation(), angle);
        EXPECT_EQ(info.width, angle % 180 ? 70 : 100);
        EXPECT_EQ(info.height, angle % 180 ? 100 : 70);
        IdpPageInfo page{};
        EXPECT_EQ(decoder.GetPageInfo(0, &page), 0);
        EXPECT_EQ(page.width, info.width);
        EXPECT_EQ(page.flags, 1u);
        EXPECT_EQ(decoder.GetPageInfo(1, &page), -9);
        const Rgb want = Turn(colour, angle);
        IdpDecodeParams params{};
        // The size asked for is that of the turned picture.
        params.showWidth = info.width;
        params.showHeight = info.height;
        std::uint32_t order = 0;
        EXPECT_EQ(CompareRgb(decodertest::RgbFromPage(Whole(ClassCalls(decoder), params)), want), "");
        EXPECT_EQ(CompareRgb(decodertest::RgbFromPage(Bands(ClassCalls(decoder), params, &order)), want), "");
        const std::uint32_t orders[] = {LVX_IDP_ORDER_TOP_DOWN, LVX_IDP_ORDER_RIGHT_LEFT, LVX_IDP_ORDER_BOTTOM_UP,
                                        LVX_IDP_ORDER_LEFT_RIGHT};
        EXPECT_EQ(order, orders[angle / 90]);
    }
    // Two-channel monochrome keeps its first channel, turned a quarter turn.
    MemoryPicture picture("raw-grey.fpx", File("raw-grey.fpx"));
    DecodeFPX decoder(picture.record, 2);
    IdpPageInfo page{};
    ASSERT_EQ(decoder.GetPageInfo(0, &page), 0);
    EXPECT_EQ(page.flags, 2u);
    EXPECT_EQ(page.channels, 1);
    const Rgb want = Turn(Picture("raw-grey.pgm"), 90);
    IdpDecodeParams params{};
    EXPECT_EQ(CompareRgb(decodertest::RgbFromPage(Whole(ClassCalls(decoder), params)), want), "");
    EXPECT_EQ(CompareRgb(decodertest::RgbFromPage(Bands(ClassCalls(decoder), params)), want), "");
}

TEST_F(TileStoreFixtures, ASecondStartDecodesAgainFromTheFirstTile)
{
    MemoryPicture picture("raw-0.fpx", File("raw-0.fpx"));
    DecodeFPX decoder(picture.record, 2);
    IdpDecodeParams params{};
    IdpDecodeStartInfo start{};
    ASSERT_EQ(decoder.PageDecodeStart(&params, &start), 0);
    for (int i = 0; i < 65; ++i) {
        IdpDecodeStep step{};
        ASSERT_EQ(decoder.PageDecodeStep(&step), 0);
    }
    EXPECT_EQ(CompareRgb(decodertest::RgbFromPage(Bands(ClassCalls(decoder), params)), Picture("raw.ppm")), "");
    // Every row delivered: a further step has nothing left.
    IdpDecodeStep step{};
    ASSERT_EQ(decoder.PageDecodeStart(&params, &start), 0);
    for (int i = 0; i < 70; ++i)
        ASSERT_EQ(decoder.PageDecodeStep(&step), 0);
    EXPECT_EQ(decoder.PageDecodeStep(&step), -1);
}

TEST_F(TileStoreFixtures, PicturesOfAnotherKindAndOversizedTilesAreRefused)
{
    struct Case {
        const char* name;
        std::string bytes;
        int32_t info;
    };
    std::string noStorage = File("raw-0.fpx");
    noStorage.resize(600);
    const Case cases[] = {
        {"other-class.fpx", File("other-class.fpx"), -6},
        {"text.fpx", "not a compound file at all", -6},
        {"short.fpx", "\xD0\xCF\x11", -1},
        {"cut.fpx", noStorage, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPicture picture(c.name, c.bytes);
        DecodeFPX decoder(picture.record, 2);
        IdpImageInfo info{};
        EXPECT_EQ(decoder.GetImageInfo(&info), c.info);
    }
    // A stored tile above 16384 bytes is not read: the page fails, and band by band the first
    // row of tiles does.
    MemoryPicture picture("oversized-tile.fpx", File("oversized-tile.fpx"));
    DecodeFPX decoder(picture.record, 2);
    IdpDecodeParams params{};
    IdpDecodeOutput output{};
    EXPECT_EQ(decoder.PageDecode(&params, &output), -1);
    EXPECT_EQ(output.dib, nullptr);
    EXPECT_EQ(Bands(ClassCalls(decoder), params).result, -1);
}

TEST(FpxTiles, PhotoYccConvertsThroughTheTruncatedTables)
{
    std::uint8_t bgr[3];
    // Y 100, C1 150, C2 200, opaque: red 135 + 364 - 249, green 135 - 64 - 185 + 194,
    // blue 135 + 332 - 345.
    fpx::YccToBgr(100, 150, 200, 255, bgr);
    EXPECT_EQ(bgr[2], 250);
    EXPECT_EQ(bgr[1], 80);
    EXPECT_EQ(bgr[0], 122);
    // Clamped at both ends.
    fpx::YccToBgr(255, 0, 255, 0, bgr);
    EXPECT_EQ(bgr[2], 255);
    fpx::YccToBgr(0, 0, 0, 255, bgr);
    EXPECT_EQ(bgr[2], 0);
    EXPECT_EQ(bgr[0], 0);
    // A one-colour PhotoYCC tile is that colour throughout.
    std::vector<std::uint8_t> tile(64 * 64 * 3);
    ASSERT_TRUE(fpx::FillOneColour({3, fpx::kPhotoYcc}, 100 | 150 << 8 | 200 << 16, tile.data()));
    EXPECT_EQ(tile[3 * 4095 + 2], 250);
    EXPECT_EQ(tile[3 * 4095], 122);
    // Unknown colour spaces are refused.
    EXPECT_FALSE(fpx::FillOneColour({3, 7}, 0, tile.data()));
    EXPECT_FALSE(fpx::ConvertSamples({3, 7}, tile.data(), tile.data()));
}

// Small pictures of every kind, each damaged thousands of times in all: no decode reads or
// writes out of bounds (ASan), and every answer is a picture or a code for bad data.
TEST_F(TileStoreFixtures, MutatedFilesNeverCrashTheDecoder)
{
    std::vector<std::string> originals;
    for (const char* name : {"raw-0.fpx", "raw-90.fpx", "raw-grey.fpx", "jpeg.fpx", "big-top.fpx"})
        originals.push_back(File(name));
    std::mt19937 random(87);
    int decoded = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string bytes = decodertest::Mutate(originals[round % originals.size()], random, 512);
        MemoryPicture picture("mutated.fpx", bytes);
        DecodeFPX decoder(picture.record, 2);
        IdpImageInfo info{};
        int32_t result = decoder.GetImageInfo(&info);
        if (result == 0) {
            IdpDecodeParams params{};
            const Page whole = Whole(ClassCalls(decoder), params);
            const Page bands = Bands(ClassCalls(decoder), params);
            result = whole.result;
            EXPECT_TRUE(bands.result == 0 || bands.result == -1) << "round " << round;
        }
        EXPECT_TRUE(result == 0 || result == -1 || result == -6 || result == -10)
            << "round " << round << " answered " << result;
        decoded += result == 0;
    }
    EXPECT_GT(decoded, 300) << "the mutations should leave many files readable";
}

// ---- The module through the plug-in manager ---------------------------------------------

class TileStorePlugIn : public TileStoreFixtures {
protected:
    // Starts the manager with MaxResolution stored as given (none when negative).
    void Start(int maxResolution = -1)
    {
        manager_.reset();
        plugIns_ = std::make_unique<testsupport::TempDir>();
        journal_ = std::make_unique<testsupport::TempDir>();
        manager_ = plugintest::StartPlugInManager(plugIns_->path(), journal_->path(), {LUMVEX_DECODER_MODULE});
        ASSERT_NE(manager_, nullptr);
        if (maxResolution >= 0) {
            ASSERT_TRUE(fpx::WriteMaxResolution("Software\\Qor Systems\\Lumvex\\PlugIns\\FPX", maxResolution));
        }
        ASSERT_EQ(manager_->ScanFolders(LVX_FAMILY_DECODER), 1);
        Table<ID_PlugIn> decoders;
        manager_->GetDecoders(decoders);
        ASSERT_EQ(decoders.GetCount(), 1);
        decoder_ = decoders[0];
    }
    void TearDown() override { manager_.reset(); }

    IdpImageInfo Info(const std::string& name)
    {
        MemoryPicture picture(name, File(name));
        LvxImageHandle image = nullptr;
        IdpImageInfo info{};
        EXPECT_EQ(manager_->OpenWithDecoder(&picture.record, nullptr, &image, 1), decoder_) << name;
        if (image) {
            EXPECT_EQ(decoder_->GetImageInfo(image, &info), 0);
            EXPECT_EQ(decoder_->CloseImage(image), 0);
        }
        return info;
    }

    std::unique_ptr<testsupport::TempDir> plugIns_;
    std::unique_ptr<testsupport::TempDir> journal_;
    std::unique_ptr<PlugInManager> manager_;
    ID_PlugIn* decoder_ = nullptr;
};

TEST_F(TileStorePlugIn, DescribesItsOneFormat)
{
    Start();
    const PlugInInfoRecord* info = decoder_->GetInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->description, "Flashpix 图像导入库");
    int count = 0;
    const IDP_FormatInfoS* formats = decoder_->GetFormats(&count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(formats[0].longName, "FlashPix");
    EXPECT_STREQ(formats[0].shortName, "FPX");
    EXPECT_STREQ(formats[0].extensions, "FPX");
    EXPECT_STREQ(formats[0].defaultExtension, "FPX");
    EXPECT_EQ(formats[0].colour, 0xFFFFCCu);
    EXPECT_EQ(std::memcmp(&formats[0].formatCode, "FPX0", 4), 0);
}

TEST_F(TileStorePlugIn, TheStoredMaxResolutionIsReadAtInitialisation)
{
    struct Case {
        int stored;
        int width;
    };
    // Nothing stored, the full size, and a value outside the list.
    for (const Case& c : {Case{-1, 750}, Case{5, 3000}, Case{0, 187}, Case{77, 750}}) {
        SCOPED_TRACE(c.stored);
        Start(c.stored);
        const IdpImageInfo info = Info("big.fpx");
        EXPECT_EQ(info.width, c.width);
        manager_.reset();
    }
}

TEST_F(TileStorePlugIn, DecodesTurnedPicturesAndLeavesOtherCompoundFiles)
{
    Start();
    MemoryPicture picture("raw-90.fpx", File("raw-90.fpx"));
    LvxImageHandle image = nullptr;
    ASSERT_EQ(manager_->OpenWithDecoder(&picture.record, nullptr, &image, 1), decoder_);
    IdpDecodeParams params{};
    IdpDecodeOutput output{};
    ASSERT_EQ(decoder_->PageDecode(image, &params, &output), 0);
    const Rgb got = decodertest::RgbFromDib(output.dib);
    std::free(output.dib);
    EXPECT_EQ(CompareRgb(got, Turn(Picture("raw.ppm"), 90)), "");
    EXPECT_EQ(decoder_->CloseImage(image), 0);
    MemoryPicture other("other-class.fpx", File("other-class.fpx"));
    image = reinterpret_cast<LvxImageHandle>(1);
    EXPECT_EQ(decoder_->OpenImage(&other.record, &image), -6);
    EXPECT_EQ(image, nullptr);
}

// The pictures opened as the programs open them: a loaded image over the manager, which decodes
// them at once and band by band (the turned ones column by column).
class TileStoreLoadedImage : public decodertest::DecoderPlugInTest {
protected:
    TileStoreLoadedImage() : DecoderPlugInTest(LUMVEX_DECODER_MODULE) {}
};

TEST_F(TileStoreLoadedImage, PicturesOpenAsTheProgramsOpenThem)
{
    testsupport::TempDir folder;
    decodertest::RunPythonScript(std::string(LUMVEX_DECODER_TESTS_DIR) + "/make_fpx.py", {folder.path()});
    for (const char* name : {"raw-0.fpx", "raw-90.fpx", "raw-270.fpx", "raw-grey.fpx", "jpeg.fpx"}) {
        SCOPED_TRACE(name);
        MemoryPicture picture(name, testsupport::ReadFile(folder.file(name)));
        DecodeFPX decoder(picture.record, 2);
        IdpDecodeParams params{};
        const Page page = Whole(ClassCalls(decoder), params);
        ASSERT_EQ(page.result, 0);
        ExpectLoadedImage(folder.file(name), page);
    }
}

// The about and settings dialog keeps its controls whole and apart at every text scale.
TEST(TileStoreDialog, FitsAtEveryTextScale)
{
    uitest::TestApplication();
    uitest::CodeBuiltLayoutCheck check("ID_TileStore");
    check.ExpectOpened("about and settings", [](const std::function<void(QWidget*)>& look) {
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                poll.stop();
                look(dialog);
                dialog->reject();
            }
        });
        poll.start();
        EXPECT_EQ(fpx::ShowSettingsDialog(), LVX_IDP_OK);
    });
}

} // namespace

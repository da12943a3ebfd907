// WebP pictures made by cwebp (lossless and lossy, with and without alpha) and img2webp
// (animations), decoded through IDE_QORStd.zpm exactly as dwebp decodes them; and damaged
// WebP files.

#include "plugins/IDE_QORStd/WebpDecoder.h"
#include "DecoderTestSupport.h"

#include "testsupport/Allocations.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <webp/demux.h>

namespace webp_decoder_test {

namespace {

using namespace qorstdtest;
using pnmtest::MemoryPicture;
using testsupport::ReadFile;
using testsupport::RunTool;

struct WebpCase {
    const char* name;
    const char* source; // "plasma" or "plasma+alpha"
    std::vector<std::string> cwebp;
    int channels;
};

const WebpCase kCases[] = {
    {"lossless.webp", "plasma", {"-lossless"}, 3},
    {"lossy.webp", "plasma", {"-q", "80"}, 3},
    {"lossless-alpha.webp", "plasma+alpha", {"-lossless", "-exact"}, 4},
    {"lossy-alpha.webp", "plasma+alpha", {"-q", "60", "-alpha_q", "100"}, 4},
    {"lossy-sharp.webp", "plasma", {"-q", "95", "-sharp_yuv", "-m", "6"}, 3},
};

// The frames libwebp's own animation decoder composes (what its anim_dump writes), as pixels.
std::vector<Pixels> LibwebpFrames(const std::string& bytes)
{
    std::vector<Pixels> frames;
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    const WebPData data = {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder)
        return frames;
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    while (WebPAnimDecoderGetNext(decoder, &canvas, &timestamp)) {
        Pixels frame;
        frame.result = 0;
        frame.width = static_cast<int>(info.canvas_width);
        frame.height = static_cast<int>(info.canvas_height);
        frame.samples.assign(canvas, canvas + static_cast<std::size_t>(frame.width) * frame.height * 4);
        frames.push_back(frame);
    }
    WebPAnimDecoderDelete(decoder);
    return frames;
}

class WebpDecoding : public PlugInTest {
protected:
    std::string Source(const std::string& kind, const std::string& seed = "7")
    {
        const std::string path = work_.file(kind + seed + ".pam");
        if (kind == "plasma")
            Run({"convert", "-seed", seed, "-size", "45x31", "plasma:", "-depth", "8", "ppm:" + path});
        else
            Run({"convert", "-seed", seed, "-size", "45x31", "plasma:", "(", "-size", "45x31", "gradient:", ")",
                 "-alpha", "off", "-compose", "CopyOpacity", "-composite", "-depth", "8", "pam:" + path});
        return path;
    }

    std::string Write(const WebpCase& c)
    {
        std::vector<std::string> cwebp = {"cwebp", "-quiet"};
        cwebp.insert(cwebp.end(), c.cwebp.begin(), c.cwebp.end());
        const std::string webp = work_.file(c.name);
        cwebp.insert(cwebp.end(), {Source(c.source), "-o", webp});
        Run(cwebp);
        return webp;
    }

    Pixels Dwebp(const std::string& webp)
    {
        Pixels pixels = ReadNetpbm(Output({"dwebp", "-quiet", webp, "-pam", "-o", "-"}));
        return pixels;
    }
};

TEST_F(WebpDecoding, StillPicturesDecodeAsDwebpDecodesThem)
{
    for (const WebpCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string webp = Write(c);
        Pixels expected = Dwebp(webp);
        MemoryPicture picture(webp, ReadFile(webp));
        LvxImageHandle image = Open(picture);
        ASSERT_NE(image, nullptr);
        IdpImageInfo info{};
        EXPECT_EQ(decoder_->GetImageInfo(image, &info), 0);
        EXPECT_EQ(std::memcmp(&info.formatCode, "WEBP", 4), 0);
        EXPECT_EQ(info.pageCount, 1);
        EXPECT_EQ(info.channels, c.channels);
        IdpPageInfo page{};
        EXPECT_EQ(decoder_->GetPageInfo(image, 0, &page), 0);
        EXPECT_EQ(page.frameDelay, 0);
        EXPECT_EQ(decoder_->GetPageInfo(image, 1, &page), -9);
        // Every sample, also of transparent pixels.
        expected.alpha = false;
        EXPECT_EQ(Diff(DecodeBoth(image, 0), expected), "");
        if (std::string(c.cwebp[0]) == "-lossless") {
            Pixels source = ReadNetpbm(ReadFile(work_.file(std::string(c.source) + "7.pam")));
            EXPECT_EQ(Diff(DecodeWhole(image, 0), source), "") << "lossless";
        }
        EXPECT_EQ(decoder_->CloseImage(image), 0);
    }
}

TEST_F(WebpDecoding, AnimationFramesArePagesWithTheirDurations)
{
    const std::string webp = work_.file("anim.webp");
    std::vector<Pixels> frames;
    std::vector<std::string> command = {"img2webp", "-lossless"};
    const char* seeds[] = {"1", "2", "3"};
    const char* durations[] = {"80", "150", "40"};
    for (int i = 0; i < 3; ++i) {
        const std::string source = Source("plasma", seeds[i]);
        frames.push_back(ReadNetpbm(ReadFile(source)));
        command.insert(command.end(), {"-d", durations[i], source});
    }
    command.insert(command.end(), {"-o", webp});
    Run(command);
    MemoryPicture picture(webp, ReadFile(webp));
    LvxImageHandle image = Open(picture);
    ASSERT_NE(image, nullptr);
    IdpImageInfo info{};
    EXPECT_EQ(decoder_->GetImageInfo(image, &info), 0);
    EXPECT_EQ(info.pageCount, 3);
    EXPECT_EQ(info.flags, 2u);
    std::vector<int> delays;
    for (int page = 0; page < 3; ++page) {
        IdpPageInfo pageInfo{};
        EXPECT_EQ(decoder_->GetPageInfo(image, page, &pageInfo), 0);
        delays.push_back(pageInfo.frameDelay);
    }
    EXPECT_EQ(delays, (std::vector<int>{80, 150, 40}));
    // Whole opaque frames: each page is its frame, in any order, as libwebp composes it too
    // (img2webp stores the later frames as the parts that changed).
    const std::vector<Pixels> composed = LibwebpFrames(ReadFile(webp));
    ASSERT_EQ(composed.size(), 3u);
    for (int page : {0, 1, 2, 1, 0, 2}) {
        SCOPED_TRACE(page);
        const Pixels decoded = DecodeBoth(image, page);
        EXPECT_EQ(Diff(decoded, frames[static_cast<std::size_t>(page)]), "");
        EXPECT_EQ(Diff(decoded, composed[static_cast<std::size_t>(page)]), "");
    }
    EXPECT_EQ(decoder_->CloseImage(image), 0);
}

TEST_F(WebpDecoding, TheProgressCallbackCanStopTheDecode)
{
    const std::string webp = Write(kCases[1]);
    MemoryPicture picture(webp, ReadFile(webp));
    LvxImageHandle image = Open(picture);
    ASSERT_NE(image, nullptr);
    const Progress seen = DecodeWithProgress(decoder_, image, 0, 5);
    EXPECT_EQ(seen.result, -11);
    EXPECT_FALSE(seen.block);
    EXPECT_EQ(seen.calls, 5);
    EXPECT_EQ(seen.inAll, 31);
    Pixels expected = Dwebp(webp);
    EXPECT_EQ(Diff(DecodeBoth(image, 0), expected), "");
    EXPECT_EQ(decoder_->CloseImage(image), 0);
}

TEST_F(WebpDecoding, DataThatIsNoWebpOrCutShortIsRefused)
{
    const std::string whole = ReadFile(Write(kCases[0]));
    for (const std::string& bytes :
         {std::string(""), std::string("RIFF\0\0\0\0WEBP", 12), std::string("RIFF"), whole.substr(0, 20)}) {
        MemoryPicture picture("", bytes);
        WebpDecoder decoder(picture.record);
        IdpImageInfo info{};
        EXPECT_NE(decoder.GetImageInfo(&info), 0);
    }
    // A picture cut inside its data opens, and its decode says the data ended.
    MemoryPicture picture("", whole.substr(0, whole.size() / 2));
    WebpDecoder decoder(picture.record);
    IdpImageInfo info{};
    EXPECT_EQ(decoder.GetImageInfo(&info), 0);
    IdpDecodeParams params{};
    IdpDecodeOutput output{};
    EXPECT_EQ(decoder.PageDecode(&params, &output), -5);
    EXPECT_EQ(output.dib, nullptr);
}

// A 2 KB animation (found by the fuzz target) whose canvas claims 4,980,760 x 16 pixels: its
// information is read without the canvas being allocated, which happens only for a page decoded.
TEST_F(WebpDecoding, AnAnimationsCanvasIsNotAllocatedToReadItsInformation)
{
    if (!testsupport::AllocationsAvailable())
        GTEST_SKIP() << "allocations are seen only under the address sanitizer";
    const std::string bytes = ReadFile(std::string(LUMVEX_TEST_DATA_DIR) + "/webp-canvas-taken-on-open.webp");
    ASSERT_EQ(bytes.size(), 2124u);
    IdpImageInfo info{};
    IdpPageInfo page{};
    int32_t opened = -1;
    const auto record = testsupport::RecordAllocations([&] {
        MemoryPicture picture("/p/canvas.webp", bytes);
        WebpDecoder decoder(picture.record);
        opened = decoder.GetImageInfo(&info);
        if (opened == 0)
            decoder.GetPageInfo(0, &page);
    });
    ASSERT_EQ(opened, 0);
    EXPECT_EQ(info.width, 4980760);
    EXPECT_EQ(info.height, 16);
    EXPECT_EQ(page.width, 4980760);
    EXPECT_LT(record.largest, std::size_t{1} << 20);
}

// Frames with transparency on part of the canvas, blended over it or put in place, their area
// cleared after them or not: every page, in any order, equals the frame libwebp composes.
TEST_F(WebpDecoding, PartialFramesAreComposedAsLibwebpComposesThem)
{
    struct Frame {
        const char* seed;
        const char* crop;   // of the 45 x 31 source
        const char* placing; // webpmux: +duration+x+y+dispose then +b (blend) or -b
    };
    const Frame frames[] = {
        {"1", "45x31+0+0", "+80+0+0+0-b"},
        {"2", "20x12+3+3", "+60+10+6+1+b"},  // cleared after it
        {"3", "24x14+0+5", "+40+16+10+0+b"}, // over the cleared area and the first frame
        {"4", "18x9+7+2", "+50+2+2+0-b"},    // put in place, transparent pixels and all
    };
    std::vector<std::string> mux = {"webpmux"};
    for (const Frame& frame : frames) {
        const std::string part = work_.file(std::string("part") + frame.seed + ".pam");
        Run({"convert", Source("plasma+alpha", frame.seed), "-crop", frame.crop, "+repage", "pam:" + part});
        const std::string webp = part + ".webp";
        Run({"cwebp", "-quiet", "-lossless", "-exact", part, "-o", webp});
        mux.insert(mux.end(), {"-frame", webp, frame.placing});
    }
    const std::string webp = work_.file("composed.webp");
    mux.insert(mux.end(), {"-o", webp});
    Run(mux);
    const std::string bytes = ReadFile(webp);
    const std::vector<Pixels> expected = LibwebpFrames(bytes);
    ASSERT_EQ(expected.size(), 4u);
    MemoryPicture picture(webp, bytes);
    LvxImageHandle image = Open(picture);
    ASSERT_NE(image, nullptr);
    IdpImageInfo info{};
    EXPECT_EQ(decoder_->GetImageInfo(image, &info), 0);
    EXPECT_EQ(info.pageCount, 4);
    EXPECT_EQ(info.channels, 4);
    for (int page : {0, 1, 2, 3, 2, 0, 3}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(Diff(DecodeBoth(image, page), expected[static_cast<std::size_t>(page)]), "");
    }
    EXPECT_EQ(decoder_->CloseImage(image), 0);
}

// Animations of a 2 x 63 frame whose canvas claims 8,388,608 and 16,777,216 pixels across: the
// canvas would not fit beside its page, and is refused with the out-of-memory code before any of
// it is allocated, whole page or band by band.
TEST_F(WebpDecoding, AHugeAnimationCanvasIsRefusedBeforeItIsAllocated)
{
    if (!testsupport::AllocationsAvailable())
        GTEST_SKIP() << "allocations are seen only under the address sanitizer";
    const std::string tiny = work_.file("tiny.webp");
    Run({"convert", "-size", "2x63", "xc:red", "ppm:" + work_.file("tiny.ppm")});
    Run({"cwebp", "-quiet", "-lossless", work_.file("tiny.ppm"), "-o", tiny});
    for (const int width : {8388608, 16777216}) {
        SCOPED_TRACE(width);
        const std::string webp = work_.file("huge" + std::to_string(width) + ".webp");
        Run({"webpmux", "-frame", tiny, "+100+" + std::to_string(width - 2) + "+0", "-frame", tiny, "+100+0+0", "-o",
             webp});
        const std::string bytes = ReadFile(webp);
        IdpImageInfo info{};
        int32_t opened = -100, whole = -100, started = -100;
        IdpDecodeOutput output{};
        const auto record = testsupport::RecordAllocations([&] {
            MemoryPicture picture("/p/huge.webp", bytes);
            WebpDecoder decoder(picture.record);
            opened = decoder.GetImageInfo(&info);
            IdpDecodeParams params{};
            whole = decoder.PageDecode(&params, &output);
            IdpDecodeStartInfo start{};
            started = decoder.PageDecodeStart(&params, &start);
            decoder.PageDecodeStop();
        });
        ASSERT_EQ(opened, 0);
        EXPECT_EQ(info.width, width);
        EXPECT_EQ(info.height, 63);
        EXPECT_EQ(info.pageCount, 2);
        EXPECT_EQ(whole, -10);
        EXPECT_EQ(output.dib, nullptr);
        EXPECT_EQ(started, -10);
        // Every block asked for added up: the peak can be no more.
        EXPECT_LT(record.total, std::size_t{64} << 20);
    }
}

TEST_F(WebpDecoding, DamagedWebpFilesGiveAnErrorOrAPictureNeverACrash)
{
    std::vector<std::string> originals;
    for (const WebpCase& c : kCases)
        originals.push_back(ReadFile(Write(c)));
    const int failed = RunMutations(originals, 64, DecodeDirectly<WebpDecoder>);
    EXPECT_GT(failed, 0);
}

} // namespace

} // namespace webp_decoder_test

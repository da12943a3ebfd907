// GIF pictures made by netpbm and ImageMagick, decoded through IDE_QORStd.zpm exactly as
// giftopnm and ImageMagick's coalescing decode them, frame by frame; and damaged GIF files.

#include "plugins/IDE_QORStd/GifDecoder.h"
#include "DecoderTestSupport.h"

#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace qorstdtest;
using pnmtest::MemoryPicture;
using testsupport::ReadFile;

class GifDecoding : public PlugInTest {
protected:
    // A still picture made by the netpbm tools, written by ppmtogif with the given options.
    std::string NetpbmGif(const std::string& name, const std::vector<std::string>& make,
                          std::vector<std::string> ppmtogif = {})
    {
        std::string pnm = work_.file(name + ".pnm");
        testsupport::RunTool(make, "", pnm);
        ppmtogif.insert(ppmtogif.begin(), "ppmtogif");
        std::string gif = work_.file(name);
        testsupport::RunTool(ppmtogif, pnm, gif);
        return gif;
    }

    // Every page of the bytes decoded both ways, with the delays from the page information.
    std::vector<Pixels> DecodePages(const std::string& name, const std::string& bytes,
                                    std::vector<int>* delays = nullptr)
    {
        MemoryPicture picture(name, bytes);
        LvxImageHandle image = Open(picture);
        std::vector<Pixels> pages;
        if (!image)
            return pages;
        IdpImageInfo info{};
        EXPECT_EQ(decoder_->GetImageInfo(image, &info), 0);
        EXPECT_EQ(std::memcmp(&info.formatCode, "GIF", 4), 0);
        EXPECT_EQ(info.flags, info.pageCount > 1 ? 2u : 0u) << "the pages of an animation are its frames";
        for (int32_t page = 0; page < info.pageCount; ++page) {
            IdpPageInfo pageInfo{};
            EXPECT_EQ(decoder_->GetPageInfo(image, page, &pageInfo), 0);
            EXPECT_EQ(pageInfo.width, info.width);
            if (delays)
                delays->push_back(pageInfo.frameDelay);
            pages.push_back(DecodeBoth(image, page));
        }
        IdpPageInfo none{};
        EXPECT_EQ(decoder_->GetPageInfo(image, info.pageCount, &none), -9);
        EXPECT_EQ(decoder_->CloseImage(image), 0);
        return pages;
    }
};

TEST_F(GifDecoding, ThePlugInListsGifTiffAndWebpWithTheirCodesAndExtensions)
{
    struct Listed {
        const char* shortName;
        const char* code; // four bytes
        std::vector<std::string> extensions;
    };
    const Listed wanted[] = {{"GIF", "GIF\0", {"GIF"}}, {"TIFF", "TIFF", {"TIF", "TIFF"}}, {"WEBP", "WEBP", {"WEBP"}}};
    int count = 0;
    const IDP_FormatInfoS* formats = decoder_->GetFormats(&count);
    for (const Listed& w : wanted) {
        SCOPED_TRACE(w.shortName);
        const IDP_FormatInfoS* found = nullptr;
        for (int i = 0; i < count; ++i)
            if (std::string(formats[i].shortName) == w.shortName)
                found = &formats[i];
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(std::memcmp(&found->formatCode, w.code, 4), 0);
        std::vector<std::string> extensions;
        for (const char* e = found->extensions; *e; e += std::strlen(e) + 1)
            extensions.push_back(e);
        EXPECT_EQ(extensions, w.extensions);
    }
}

TEST_F(GifDecoding, StillPicturesDecodeAsGiftopnmDecodesThem)
{
    struct Case {
        const char* name;
        std::vector<std::string> make;
        std::vector<std::string> ppmtogif;
    };
    const Case cases[] = {
        {"camo.gif", {"convert", "-seed", "7", "-size", "37x23", "plasma:", "-colors", "200", "ppm:-"}, {}},
        {"camo-interlaced.gif",
         {"convert", "-seed", "5", "-size", "41x29", "plasma:", "-colors", "256", "ppm:-"},
         {"-interlace"}},
        {"interlaced-short.gif", {"ppmpat", "-gingham3", "-randomseed=2", "13", "3"}, {"-interlace"}},
        {"ramp.gif", {"pgmramp", "-diagonal", "64", "40"}, {}},
        {"one.gif", {"ppmpat", "-gingham2", "-color=rgb:ff/20/00,rgb:00/80/ff", "1", "1"}, {}},
        {"bilevel.gif", {"pbmmake", "-g", "19", "7"}, {}},
        {"transparent.gif",
         {"ppmpat", "-gingham2", "-color=rgb:ff/00/00,rgb:00/00/ff", "16", "9"},
         {"-transparent=rgb:ff/00/00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string gif = NetpbmGif(c.name, c.make, c.ppmtogif);
        std::string bytes = ReadFile(gif);
        ASSERT_FALSE(bytes.empty());
        Pixels expected = ReadNetpbm(Output({"giftopnm", gif}));
        if (std::string(c.name) == "transparent.gif") {
            Pixels alpha = ReadNetpbm(Output({"giftopnm", "-alphaout=-", gif}));
            for (std::size_t p = 0; p < alpha.samples.size() / 4; ++p)
                expected.samples[4 * p + 3] = alpha.samples[4 * p] ? 255 : 0;
            expected.alpha = true;
        }
        std::vector<Pixels> pages = DecodePages(gif, bytes);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(Diff(pages[0], expected), "");
    }
}

TEST_F(GifDecoding, AnimationFramesAreComposedAsTheirDisposalSays)
{
    struct Case {
        const char* dispose;
        const char* interlace;
    };
    for (const Case& c :
         {Case{"None", "GIF"}, Case{"Background", "None"}, Case{"Previous", "GIF"}, Case{"Previous", "None"}}) {
        SCOPED_TRACE(std::string(c.dispose) + " " + c.interlace);
        const std::string gif = Animation(c.dispose, "None", c.interlace);
        std::vector<Pixels> expected = Coalesced(gif);
        ASSERT_EQ(expected.size(), 5u);
        std::vector<int> delays;
        std::vector<Pixels> pages = DecodePages(gif, ReadFile(gif), &delays);
        ASSERT_EQ(pages.size(), expected.size());
        for (std::size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(Diff(pages[i], expected[i]), "") << "frame " << i;
        EXPECT_EQ(delays, (std::vector<int>{70, 250, 0, 0, 0}));
    }
}

TEST_F(GifDecoding, AFirstFrameRestoredToPreviousLeavesTheEmptyScreen)
{
    // What was there before the first frame is nothing: the screen is transparent again
    // (ImageMagick keeps the frame, which is why the table above starts with "None").
    const std::string gif = Animation("None", "Previous");
    std::vector<Pixels> pages = DecodePages(gif, ReadFile(gif));
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_EQ(pages[0].At(0, 0, 3), 255u);
    EXPECT_EQ(pages[1].At(0, 0, 3), 0u);
    EXPECT_EQ(pages[1].At(6, 7, 3), 255u) << "inside the second frame";
}

TEST_F(GifDecoding, PagesInAnyOrderAndAStoppedPageDecodeAlike)
{
    const std::string gif = Animation("Previous");
    std::vector<Pixels> expected = Coalesced(gif);
    MemoryPicture picture(gif, ReadFile(gif));
    LvxImageHandle image = Open(picture);
    ASSERT_NE(image, nullptr);
    for (int page : {3, 1, 4, 4, 0, 2}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(Diff(DecodeWhole(image, page), expected[static_cast<std::size_t>(page)]), "");
    }
    // Stopped by the progress callback after 5 rows, page 2 then decodes in full, as does page 3.
    const Progress seen = DecodeWithProgress(decoder_, image, 2, 5);
    EXPECT_EQ(seen.result, -11);
    EXPECT_FALSE(seen.block);
    EXPECT_EQ(seen.calls, 5);
    EXPECT_EQ(seen.inAll, 32);
    EXPECT_EQ(Diff(DecodeByRows(image, 2), expected[2]), "");
    EXPECT_EQ(Diff(DecodeByRows(image, 3), expected[3]), "");
    EXPECT_EQ(decoder_->CloseImage(image), 0);
}

// Writes a GIF's logical screen size.
void SetScreen(std::string* bytes, int width, int height)
{
    (*bytes)[6] = static_cast<char>(width & 0xFF);
    (*bytes)[7] = static_cast<char>(width >> 8);
    (*bytes)[8] = static_cast<char>(height & 0xFF);
    (*bytes)[9] = static_cast<char>(height >> 8);
}

TEST_F(GifDecoding, FramesReachingPastTheScreenAreClippedToIt)
{
    const std::string gif = Animation("None");
    std::vector<Pixels> expected = Coalesced(gif);
    // Drawing is local: a smaller screen shows the top-left part of the larger one's frames.
    std::string bytes = ReadFile(gif);
    SetScreen(&bytes, 25, 11);
    std::vector<Pixels> pages = DecodePages("/p/small.gif", bytes);
    ASSERT_EQ(pages.size(), expected.size());
    for (std::size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(Diff(pages[i], Crop(expected[i], 25, 11)), "") << "frame " << i;
    // A screen of no size holds every frame.
    SetScreen(&bytes, 0, 0);
    pages = DecodePages("/p/none.gif", bytes);
    ASSERT_EQ(pages.size(), expected.size());
    EXPECT_EQ(pages[0].width, 48);
    EXPECT_EQ(pages[0].height, 32);
    EXPECT_EQ(Diff(pages[4], expected[4]), "");
}

TEST_F(GifDecoding, DataThatIsNoGifOrNoFrameIsRefused)
{
    for (const std::string& bytes : {std::string(""), std::string("GIF89a"), std::string("GIF88a\x01\x00\x01\x00", 10),
                                     std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00\x3B", 14)}) {
        MemoryPicture picture("", bytes);
        GifDecoder decoder(picture.record);
        IdpImageInfo info{};
        EXPECT_NE(decoder.GetImageInfo(&info), 0);
    }
}

TEST_F(GifDecoding, AGifCutShortShowsTheRowsThatArrived)
{
    // As a picture still downloading is shown: the rows decoded so far, the rest the screen's
    // background colour.
    const std::string gif =
        NetpbmGif("cut.gif", {"convert", "-seed", "7", "-size", "37x23", "plasma:", "-colors", "200", "ppm:-"});
    const Pixels expected = ReadNetpbm(Output({"giftopnm", gif}));
    const std::string whole = ReadFile(gif);
    std::vector<Pixels> pages = DecodePages("/p/cut.gif", whole.substr(0, whole.size() * 2 / 3));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].result, 0);
    EXPECT_EQ(Diff(Crop(pages[0], 37, 5), Crop(expected, 37, 5)), "") << "the first rows arrived";
    EXPECT_NE(Diff(pages[0], expected), "");
    for (int x = 0; x < 37; ++x)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(pages[0].At(x, 22, c), pages[0].At(0, 22, c)) << "the last row did not arrive";
}

TEST_F(GifDecoding, DamagedGifFilesGiveAnErrorOrAPictureNeverACrash)
{
    std::vector<std::string> originals;
    const std::string animation = Animation("Previous");
    originals.push_back(ReadFile(animation));
    originals.push_back(ReadFile(
        NetpbmGif("camo.gif", {"convert", "-seed", "7", "-size", "37x23", "plasma:", "-colors", "200", "ppm:-"})));
    originals.push_back(ReadFile(NetpbmGif(
        "i.gif", {"convert", "-seed", "5", "-size", "41x29", "plasma:", "-colors", "256", "ppm:-"}, {"-interlace"})));
    const int failed = RunMutations(originals, 800, DecodeDirectly<GifDecoder>);
    EXPECT_GT(failed, 0);
}

} // namespace

// Every decoder plug-in as shipped, loaded together by the plug-in manager, asked for pages
// outside its pictures and stopped by its progress callback on the first row. The page rule
// holds in each module's own exports (the skeleton keeps it for every decoder) and in the host's
// wrapper around them; a cancelled decode answers -11 and leaves no page behind.

#include "plugins/decoders/testing/DecoderTesting.h"
#include "plugins/decoders/testing/PnmTestSupport.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::ReadFile;
using testsupport::RunTool;

struct Case {
    const char* file;   // in the fixtures' folder; its extension picks the decoder
    const char* module; // the module that must take it
};

const Case kCases[] = {
    {"plasma.png", "IDE_QORStd.zpm"},
    {"plasma.jpg", "IDE_QORStd.zpm"},
    {"frames.gif", "IDE_QORStd.zpm"},
    {"pages.tif", "IDE_QORStd.zpm"},
    {"plasma.webp", "IDE_QORStd.zpm"},
    {"frames.webp", "IDE_QORStd.zpm"},
    {"plasma.bmp", "IDE_QORStd.zpm"},
    {"plasma.ppm", "ID_Netpbm.zpm"},
    {"plasma.pct", "ID_QuickDraw.zpm"},
    {"plasma.xbm", "ID_TextBitmap.zpm"},
    {"plasma.xpm", "ID_TextBitmap.zpm"},
    {"stripes.pix", "ID_AliasImage.zpm"},
    {"palette.icn", "ID_Emblem.zpm"},
    {"v5-24-deflate.psp", "ID_LayerPaint.zpm"},
    {"v5-jpeg-grey.psp", "ID_LayerPaint.zpm"},
    {"v3-merge-overlay.psp", "ID_LayerPaint.zpm"},
    {"raw-0.fpx", "ID_TileStore.zpm"},
    {"jpeg.fpx", "ID_TileStore.zpm"},
    {"DejaVuSans.ttf", "ID_TrueType.zpm"},
};

using GetPageInfoFn = int32_t (*)(LvxImageHandle, int32_t, IdpPageInfo*);
using PageDecodeFn = int32_t (*)(LvxImageHandle, const IdpDecodeParams*, IdpDecodeOutput*);
using PageDecodeStartFn = int32_t (*)(LvxImageHandle, const IdpDecodeParams*, IdpDecodeStartInfo*);

// A module's own exports, bound from the copy the manager loaded.
struct Exports {
    void* module = nullptr;
    GetPageInfoFn getPageInfo = nullptr;
    PageDecodeFn pageDecode = nullptr;
    PageDecodeStartFn pageDecodeStart = nullptr;

    explicit Exports(const std::string& path) : module(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD))
    {
        if (!module)
            return;
        getPageInfo = reinterpret_cast<GetPageInfoFn>(dlsym(module, "IDP_GetPageInfo"));
        pageDecode = reinterpret_cast<PageDecodeFn>(dlsym(module, "IDP_PageDecode"));
        pageDecodeStart = reinterpret_cast<PageDecodeStartFn>(dlsym(module, "IDP_PageDecodeStart"));
    }
    ~Exports()
    {
        if (module)
            dlclose(module);
    }
    Exports(const Exports&) = delete;
    Exports& operator=(const Exports&) = delete;
};

class DecoderPageRules : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fixtures_ = new testsupport::TempDir;
        const std::string folder = fixtures_->path();
        auto file = [&](const std::string& name) { return fixtures_->file(name); };
        const std::string plasma = file("plasma.ppm");
        RunTool({"convert", "-seed", "3", "-size", "32x24", "plasma:", "-depth", "8", "ppm:" + plasma}, "", "/dev/null");
        for (const char* name : {"plasma.png", "plasma.jpg", "plasma.bmp", "plasma.xpm"})
            RunTool({"convert", plasma, file(name)}, "", "/dev/null");
        RunTool({"convert", plasma, "-monochrome", file("plasma.xbm")}, "", "/dev/null");
        RunTool({"convert", plasma, "pict:" + file("plasma.pct")}, "", "/dev/null");
        RunTool({"convert", plasma, plasma, plasma, file("pages.tif")}, "", "/dev/null");
        RunTool({"convert", "-delay", "10", plasma, "(", plasma, "-negate", ")", file("frames.gif")}, "", "/dev/null");
        RunTool({"cwebp", "-quiet", plasma, "-o", file("plasma.webp")}, "", "/dev/null");
        RunTool({"img2webp", "-lossless", plasma, file("plasma.png"), "-o", file("frames.webp")}, "", "/dev/null");
        const std::string tests = LUMVEX_DECODERS_DIR;
        RunTool({"/usr/bin/python3", tests + "/AliasImage/tests/make_fixtures.py", folder}, "", "/dev/null");
        RunTool({"/usr/bin/python3", tests + "/Emblem/tests/make_fixtures.py", folder}, "", "/dev/null");
        decodertest::RunPythonScript(tests + "/LayerPaint/tests/make_psp.py", {folder});
        decodertest::RunPythonScript(tests + "/TileStore/tests/make_fpx.py", {folder});
        RunTool({"cp", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", folder}, "", "/dev/null");
    }
    static void TearDownTestSuite()
    {
        delete fixtures_;
        fixtures_ = nullptr;
    }

    void SetUp() override
    {
        manager_ = plugintest::StartPlugInManager(
            plugIns_.path(), journal_.path(),
            {LUMVEX_QORSTD_MODULE, LUMVEX_NETPBM_MODULE, LUMVEX_QUICKDRAW_MODULE, LUMVEX_TEXTBITMAP_MODULE,
             LUMVEX_ALIASIMAGE_MODULE, LUMVEX_EMBLEM_MODULE, LUMVEX_LAYERPAINT_MODULE, LUMVEX_TILESTORE_MODULE,
             LUMVEX_TRUETYPE_MODULE});
        ASSERT_NE(manager_, nullptr);
        ASSERT_EQ(manager_->ScanFolders(LVX_FAMILY_DECODER), 9);
    }
    void TearDown() override { manager_.reset(); }

    static testsupport::TempDir* fixtures_;
    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    std::unique_ptr<PlugInManager> manager_;
};

testsupport::TempDir* DecoderPageRules::fixtures_ = nullptr;

// A picture opened by the manager's choice of decoder, closed with its handle.
struct Opened {
    ID_PlugIn* decoder = nullptr;
    LvxImageHandle image = nullptr;
    IdpImageInfo info{};

    ~Opened()
    {
        if (decoder && image)
            decoder->CloseImage(image);
    }
};

TEST_F(DecoderPageRules, PagesOutsideThePictureAreRefusedByEveryDecoder)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        pnmtest::MemoryPicture picture(fixtures_->file(c.file), ReadFile(fixtures_->file(c.file)));
        Opened opened;
        opened.decoder = manager_->OpenWithDecoder(&picture.record, nullptr, &opened.image, 1);
        ASSERT_NE(opened.decoder, nullptr);
        ASSERT_EQ(opened.decoder->GetFileName(), c.module);
        ASSERT_EQ(opened.decoder->GetImageInfo(opened.image, &opened.info), 0);
        const int32_t count = opened.info.pageCount;
        ASSERT_GE(count, 1);
        Exports exports(opened.decoder->GetPath());
        ASSERT_NE(exports.getPageInfo, nullptr);
        ASSERT_NE(exports.pageDecode, nullptr);
        ASSERT_NE(exports.pageDecodeStart, nullptr);
        for (const int32_t page : {-1, count, count + 1}) {
            SCOPED_TRACE(page);
            IdpPageInfo info{};
            EXPECT_EQ(exports.getPageInfo(opened.image, page, &info), -9) << "the module";
            EXPECT_EQ(opened.decoder->GetPageInfo(opened.image, page, &info), -9) << "the host";
            IdpDecodeParams params{};
            params.page = page;
            IdpDecodeOutput output{};
            EXPECT_EQ(exports.pageDecode(opened.image, &params, &output), -9) << "the module";
            EXPECT_EQ(output.dib, nullptr);
            EXPECT_EQ(opened.decoder->PageDecode(opened.image, &params, &output), -9) << "the host";
            EXPECT_EQ(output.dib, nullptr);
            IdpDecodeStartInfo start{};
            EXPECT_EQ(exports.pageDecodeStart(opened.image, &params, &start), -9) << "the module";
            EXPECT_EQ(opened.decoder->PageDecodeStart(opened.image, &params, &start), -9) << "the host";
        }
        // The last page itself is still there.
        IdpPageInfo last{};
        EXPECT_EQ(opened.decoder->GetPageInfo(opened.image, count - 1, &last), 0);
    }
}

TEST_F(DecoderPageRules, ACallbackAnsweringZeroOnTheFirstRowCancelsEveryDecoder)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        pnmtest::MemoryPicture picture(fixtures_->file(c.file), ReadFile(fixtures_->file(c.file)));
        Opened opened;
        opened.decoder = manager_->OpenWithDecoder(&picture.record, nullptr, &opened.image, 1);
        ASSERT_NE(opened.decoder, nullptr);
        ID_PlugIn& decoder = *opened.decoder;
        int calls = 0;
        IdpDecodeParams params{};
        params.progress = [](void* user, int32_t, int32_t) -> int32_t {
            ++*static_cast<int*>(user);
            return 0;
        };
        params.progressUserData = &calls;
        IdpDecodeOutput output{};
        EXPECT_EQ(decoder.PageDecode(opened.image, &params, &output), -11) << "at once";
        EXPECT_EQ(output.dib, nullptr);
        std::free(output.dib);
        EXPECT_EQ(calls, 1);
        // Band by band, where the decoder has it: the first step is the last.
        calls = 0;
        IdpDecodeStartInfo start{};
        const int32_t started = decoder.PageDecodeStart(opened.image, &params, &start);
        if (started == -4)
            continue;
        ASSERT_EQ(started, 0);
        IdpDecodeStep step{};
        EXPECT_EQ(decoder.PageDecodeStep(opened.image, &step), -11) << "band by band";
        EXPECT_EQ(calls, 1);
        decoder.PageDecodeStop(opened.image);
        // The picture still decodes whole afterwards.
        IdpDecodeParams plain{};
        output = IdpDecodeOutput{};
        EXPECT_EQ(decoder.PageDecode(opened.image, &plain, &output), 0);
        EXPECT_NE(output.dib, nullptr);
        std::free(output.dib);
    }
}

} // namespace

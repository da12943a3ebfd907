// The encoder family through the manager: which modules are encoders, every encoding call
// with its records arriving whole, and the result codes of the wrapper and of the plug-in.

#include "core/RegKey.h"
#include "imaging/Dib.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/PlugInManager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace encoder_plug_in_test {

namespace {

namespace fs = std::filesystem;

constexpr DWORD Code(const char* text)
{
    DWORD code = 0;
    for (int i = 0; i < 4 && text[i]; ++i)
        code |= static_cast<DWORD>(static_cast<unsigned char>(text[i])) << (8 * i);
    return code;
}

const DWORD kMulti = Code("LVXE");
const DWORD kSingle = Code("LVXF");

// The scripted encoder's block.
struct Params {
    IepParamsHead head{sizeof(Params), 0};
    int32_t answer = 0;
    int32_t pixelFormats = 3;
};

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class EncoderPlugIns : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, "Software\\Qor Systems");
        DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, "Software\\Qor Systems");
        for (const char* plugIn : {"IEP_Script", "IEP_NoFinish", "IEP_NoEncode"})
            fs::copy_file(std::string(LUMVEX_TEST_PLUGIN_DIR) + "/" + plugIn + ".zpm",
                          folder_.file(std::string(plugIn) + ".zpm"));
        RegKey key;
        key.Open(HKEY_CURRENT_USER, PlugInManager::kKey);
        key.WriteString("PIFolderV2", folder_.path().c_str());
        manager_ = std::make_unique<PlugInManager>();
        manager_->SetJournalFolder(journal_.path());
        PlugInHostRecord host;
        host.companyName = "Qor Systems";
        host.productName = "Lumvex";
        ASSERT_TRUE(manager_->Init(host));
        manager_->BeginUnattended();
        manager_->ScanFolders(LVX_FAMILY_ENCODER);
        picture_ = NewDib(5, 3, 24);
        ASSERT_NE(picture_, nullptr);
    }

    void TearDown() override { DeleteDib(picture_); }

    IE_PlugIn* Encoder(const std::string& fileName)
    {
        Table<IE_PlugIn> encoders;
        manager_->GetEncoders(encoders);
        for (std::int32_t i = 0; i < encoders.GetCount(); ++i)
            if (encoders[i]->GetFileName() == fileName)
                return encoders[i];
        return nullptr;
    }

    IepImageRecord Record(const IdpMetadataItem* metadata = nullptr) const
    {
        IepImageRecord record{};
        record.header = picture_->header;
        record.bits = picture_->bits;
        record.pixelFormat = PF_RGB24;
        record.metadata = metadata;
        record.bareBitmap = -1;
        return record;
    }

    std::string Text(LONG code, IE_PlugIn* plugIn)
    {
        char text[256] = {};
        EXPECT_EQ(PlugInManager::GetEncoderErrorText(nullptr, plugIn, code, text, sizeof(text)), 0);
        return text;
    }

    testsupport::TempDir folder_{"encoders"};
    testsupport::TempDir journal_{"journal"};
    testsupport::TempDir output_{"written"};
    std::unique_ptr<PlugInManager> manager_;
    Dib* picture_ = nullptr;
    IepEncodeOptions options_{0, 1};
};

TEST_F(EncoderPlugIns, AModuleWithoutImageEncodeIsNoEncoderAndMultiPageNeedsAllThreeExports)
{
    Table<IE_PlugIn> encoders;
    manager_->GetEncoders(encoders);
    ASSERT_EQ(encoders.GetCount(), 2);
    EXPECT_EQ(Encoder("IEP_NoEncode.zpm"), nullptr);

    IE_PlugIn* script = Encoder("IEP_Script.zpm");
    IE_PlugIn* noFinish = Encoder("IEP_NoFinish.zpm");
    ASSERT_TRUE(script && noFinish);
    int index = -1;
    EXPECT_EQ(manager_->FindEncoderByExtension("LVE", &index), noFinish) << "the first in file-name order";
    EXPECT_TRUE(script->IsMultiPageFormat(0));
    EXPECT_FALSE(script->IsMultiPageFormat(1)) << "flag 0x002 clear";
    EXPECT_FALSE(script->IsMultiPageFormat(2));
    EXPECT_FALSE(noFinish->IsMultiPageFormat(0)) << "without IEP_ImageEncodeFinish the format is single-page";

    char text[16] = {};
    PlugInListText request{3, text, sizeof(text)};
    script->GetListText(request);
    EXPECT_STREQ(text, "LVE LVF");
}

TEST_F(EncoderPlugIns, DefaultParametersComeInTwoStepsAndTheDialogEditsTheBlockInPlace)
{
    IE_PlugIn* script = Encoder("IEP_Script.zpm");
    ASSERT_NE(script, nullptr);
    uint32_t size = 0;
    ASSERT_EQ(script->GetDefaultEncodeParams(kMulti, &size, nullptr), 0);
    ASSERT_EQ(size, sizeof(Params));
    Params block;
    block.pixelFormats = 77;
    ASSERT_EQ(script->GetDefaultEncodeParams(kMulti, &size, &block), 0);
    EXPECT_EQ(block.head.size, sizeof(Params));
    EXPECT_EQ(block.pixelFormats, 3);

    size = 99;
    EXPECT_EQ(script->GetDefaultEncodeParams(kSingle, &size, nullptr), 0);
    EXPECT_EQ(size, 0u) << "a format without a block";

    EXPECT_EQ(script->ShowEncodeParamsDialog(kMulti, nullptr, &block), 0);
    EXPECT_EQ(block.head.flags & 1, 1u);
    EXPECT_EQ(block.answer, -1000);
}

TEST_F(EncoderPlugIns, ValidPixelFormatsFillTheRoomGivenAndFollowTheBlock)
{
    IE_PlugIn* script = Encoder("IEP_Script.zpm");
    ASSERT_NE(script, nullptr);
    int32_t formats[30] = {};
    int32_t count = 30;
    ASSERT_EQ(script->GetValidPixelFormats(kMulti, nullptr, &count, formats), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(formats[0], PF_RGB24);
    EXPECT_EQ(formats[2], PF_PALETTE8);

    Params block;
    block.pixelFormats = 1;
    count = 30;
    ASSERT_EQ(script->GetValidPixelFormats(kMulti, &block, &count, formats), 0);
    EXPECT_EQ(count, 1);
    count = 30;
    ASSERT_EQ(script->GetValidPixelFormats(kSingle, nullptr, &count, formats), 0);
    EXPECT_EQ(count, 1);
}

TEST_F(EncoderPlugIns, OnePictureArrivesWithItsHeaderPixelFormatAndMetadata)
{
    IE_PlugIn* script = Encoder("IEP_Script.zpm");
    ASSERT_NE(script, nullptr);
    const uint16_t orientation = 6;
    IdpMetadataItem second{271, 5, "Qor\0", nullptr, 2, 0, 5};
    IdpMetadataItem first{274, 2, &orientation, &second, 3, 0, 1};
    IepImageRecord record = Record(&first);
    std::string path = output_.file("one.lve");
    IepDestination destination{0, kMulti, path.c_str()};
    int steps = 0;
    IepProgress progress{[](void* user, int32_t, int32_t) -> int32_t { return ++*static_cast<int*>(user) > 0; },
                         &steps};
    ASSERT_EQ(script->ImageEncode(&destination, nullptr, &options_, &record, &progress), 0);
    EXPECT_EQ(ReadText(path), "page 0 5x3 pf=40 bare=-1 meta=274:3:1,271:2:5\n");
    EXPECT_EQ(steps, 4);
}

TEST_F(EncoderPlugIns, PagesOfAMultiPageFileArriveInOrderUntilFinish)
{
    IE_PlugIn* script = Encoder("IEP_Script.zpm");
    ASSERT_NE(script, nullptr);
    std::string path = output_.file("pages.lve");
    IepDestination destination{0, kMulti, path.c_str()};
    LvxEncodeHandle handle = nullptr;
    ASSERT_EQ(script->ImageEncodeStart(1, &destination, &options_, &handle), 0);
    IepImageRecord record = Record();
    record.bareBitmap = 0;
    for (int32_t page = 0; page < 3; ++page)
        ASSERT_EQ(script->ImageEncodePage(handle, page, nullptr, &record, nullptr), 0);
    EXPECT_EQ(script->ImageEncodePage(handle, 7, nullptr, &record, nullptr), LVX_IEP_BAD_PARAMETER);
    EXPECT_FALSE(fs::exists(path));
    ASSERT_EQ(script->ImageEncodeFinish(handle, nullptr), 0);
    EXPECT_EQ(ReadText(path), "page 0 5x3 pf=40 bare=0 meta=\npage 1 5x3 pf=40 bare=0 meta=\n"
                              "page 2 5x3 pf=40 bare=0 meta=\n");

    IepDestination single{0, kSingle, path.c_str()};
    EXPECT_EQ(script->ImageEncodeStart(1, &single, &options_, &handle), LVX_IEP_NOT_IMPLEMENTED)
        << "the host then writes the pages one at a time";
    EXPECT_EQ(Encoder("IEP_NoFinish.zpm")->ImageEncodeFinish(handle, nullptr), IE_PlugIn::kMissing);
}

TEST_F(EncoderPlugIns, MetadataOfAnExistingFileIsRewritten)
{
    IE_PlugIn* script = Encoder("IEP_Script.zpm");
    ASSERT_NE(script, nullptr);
    std::string path = output_.file("meta.lve");
    std::ofstream(path) << "picture\n";
    IdpMetadataItem item{306, 20, "2026:12:14 11:00:00", nullptr, 2, 0, 20};
    ASSERT_EQ(script->SetMetadata(path.c_str(), 0, &item, nullptr), 0);
    EXPECT_EQ(ReadText(path), "picture\nset meta=306:2:20\n");
    LONG missing = script->SetMetadata(output_.file("absent.lve").c_str(), 0, &item, nullptr);
    EXPECT_EQ(missing, LVX_IEP_WRITE_FAILED);
    EXPECT_EQ(Text(missing, script), "在試圖寫到目的地時發生一個錯誤。目的地可能已沒有多餘空間或帶有寫保護屬性。");
}

// What the plug-in answers reaches the caller unchanged; the wrapper adds -4 and -12.
TEST_F(EncoderPlugIns, ResultCodesAndTheirTexts)
{
    IE_PlugIn* script = Encoder("IEP_Script.zpm");
    ASSERT_NE(script, nullptr);
    std::string path = output_.file("codes.lve");
    IepDestination destination{0, kMulti, path.c_str()};
    IepImageRecord record = Record();
    struct Case {
        int32_t answer;
        uint32_t size;
        LONG expected;
        const char* text;
    } cases[] = {
        {LVX_IEP_WRITE_FAILED, sizeof(Params), -5,
         "在試圖寫到目的地時發生一個錯誤。目的地可能已沒有多餘空間或帶有寫保護屬性。"},
        {LVX_IEP_BAD_PIXEL_FORMAT, sizeof(Params), -8, "源點陣圖資料的畫素格式無效。"},
        {LVX_IEP_BAD_PARAMETER, sizeof(Params), -3, "參數無效。"},
        {0, 12, -11, "參數結構大小不正確。"},
        {-1000, sizeof(Params), -1000, "Scripted failure"},
    };
    for (const Case& c : cases) {
        Params block;
        block.answer = c.answer;
        block.head.size = c.size;
        LONG result = script->ImageEncode(&destination, &block, &options_, &record, nullptr);
        EXPECT_EQ(result, c.expected) << c.answer;
        EXPECT_EQ(Text(result, script), c.text) << c.answer;
    }

    IepProgress stop{[](void*, int32_t, int32_t) -> int32_t { return 0; }, nullptr};
    LONG cancelled = script->ImageEncode(&destination, nullptr, &options_, &record, &stop);
    EXPECT_EQ(cancelled, LVX_IEP_CANCELLED);
    EXPECT_EQ(Text(cancelled, script), "取消作業。");
    EXPECT_EQ(script->SetAudio(path.c_str(), 0, nullptr, nullptr), IE_PlugIn::kMissing);
    EXPECT_EQ(Text(IE_PlugIn::kMissing, script), "此功能未被執行。");
}

TEST_F(EncoderPlugIns, ADisabledOrFaultingEncoderAnswersMinus12)
{
    IE_PlugIn* script = Encoder("IEP_Script.zpm");
    ASSERT_NE(script, nullptr);
    std::string path = output_.file("fault.lve");
    IepDestination destination{0, kMulti, path.c_str()};
    IepImageRecord record = Record();
    Params block;
    block.answer = -999;
    LONG faulted = script->ImageEncode(&destination, &block, &options_, &record, nullptr);
    EXPECT_EQ(faulted, IE_PlugIn::kDisabled);
    EXPECT_EQ(Text(faulted, script), "發生一個內部錯誤。");

    script->SetEnabled(false);
    int32_t formats[30];
    int32_t count = 30;
    uint32_t size = 0;
    LvxEncodeHandle handle = nullptr;
    EXPECT_EQ(script->GetValidPixelFormats(kMulti, nullptr, &count, formats), IE_PlugIn::kDisabled);
    EXPECT_EQ(script->GetDefaultEncodeParams(kMulti, &size, nullptr), IE_PlugIn::kDisabled);
    EXPECT_EQ(script->ImageEncode(&destination, nullptr, &options_, &record, nullptr), IE_PlugIn::kDisabled);
    EXPECT_EQ(script->ImageEncodeStart(1, &destination, &options_, &handle), IE_PlugIn::kDisabled);
    EXPECT_EQ(script->SetMetadata(path.c_str(), 0, nullptr, nullptr), IE_PlugIn::kDisabled);
    EXPECT_FALSE(script->IsMultiPageFormat(0));
    EXPECT_FALSE(fs::exists(path));
}

} // namespace

} // namespace encoder_plug_in_test

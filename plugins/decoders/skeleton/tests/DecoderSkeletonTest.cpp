#include "plugins/decoders/skeleton/DecoderExports.h"
#include "plugins/decoders/skeleton/DecoderModule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Picture bytes that the host hands over as far as it is asked, up to a limit it can reach.
struct Source {
    std::vector<std::uint8_t> bytes;
    std::size_t reachable;
    int calls = 0;
    IdpOpenRecord record{};

    explicit Source(std::size_t size, std::size_t canReach) : bytes(size), reachable(canReach)
    {
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(i);
        record.data = bytes.data();
        record.size = bytes.size();
        record.readUserData = this;
        record.read = [](void* user, std::size_t wanted, std::size_t* available) -> int32_t {
            auto* self = static_cast<Source*>(user);
            ++self->calls;
            if (wanted > self->reachable)
                return 0;
            *available = wanted;
            return 1;
        };
    }
};

// Delivers rows of exactly their pixels' length, in its own separate blocks, so that a copy of
// a full DIB stride from them reads past their end.
class RowDecoder : public IdpDecoder {
public:
    RowDecoder(const IdpOpenRecord& source, int width, int height, int bits, uint32_t order, int failAt = -1)
        : IdpDecoder(source), width_(width), height_(height), bits_(bits), order_(order), failAt_(failAt)
    {
    }
    int32_t GetImageInfo(IdpImageInfo*) override { return 0; }
    int32_t GetPageInfo(int32_t, IdpPageInfo*) override { return 0; }
    int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output) override
    {
        return DecodeWholePage(params, output);
    }
    int32_t PageDecodeStart(const IdpDecodeParams*, IdpDecodeStartInfo* info) override
    {
        info->order = order_;
        info->width = width_;
        info->height = height_;
        info->bitsPerPixel = bits_;
        info->paletteCount = bits_ <= 8 ? 2 : 0;
        info->palette[4] = 0x11;
        return 0;
    }
    int32_t PageDecodeStep(IdpDecodeStep* step) override
    {
        if (done_ == failAt_)
            return -5;
        std::size_t length = (static_cast<std::size_t>(width_) * bits_ + 7) / 8;
        row_ = std::make_unique<std::uint8_t[]>(length);
        std::memset(row_.get(), 0x10 + done_, length);
        // order 1: top-down; otherwise bottom-up. The band says where the row goes.
        const int y = order_ == 1 ? done_ : height_ - 1 - done_;
        ++done_;
        FillRowStep(step, row_.get(), y, width_, done_, height_);
        return 0;
    }
    int32_t PageDecodeStop() override
    {
        stopped_ = true;
        return 0;
    }
    bool stopped_ = false;

private:
    int width_, height_, bits_;
    uint32_t order_;
    int failAt_;
    int done_ = 0;
    std::unique_ptr<std::uint8_t[]> row_;
};

TEST(DecoderSkeleton, ReadsStayWithinWhatTheHostMadeAvailable)
{
    Source source(10, 6);
    RowDecoder decoder(source.record, 1, 1, 8, 1);
    std::uint8_t got[8] = {};
    EXPECT_EQ(decoder.RequestMoreData(4), 1);
    EXPECT_EQ(source.calls, 1);
    EXPECT_EQ(decoder.RequestMoreData(4), 1);
    EXPECT_EQ(source.calls, 1) << "bytes already available need no call";
    ASSERT_EQ(decoder.Read(got, 4), 1);
    EXPECT_EQ(got[3], 3);
    // The host cannot reach byte 8: the read fails and the position stays.
    EXPECT_EQ(decoder.Read(got, 4), 0);
    EXPECT_EQ(decoder.GetOffset(), 4u);
    ASSERT_EQ(decoder.Read(got, 2), 1);
    EXPECT_EQ(got[1], 5);
    // Past the data's size nothing is asked at all.
    int calls = source.calls;
    EXPECT_EQ(decoder.Read(got, 5), 0);
    EXPECT_EQ(decoder.RequestMoreData(static_cast<std::size_t>(-1)), 0);
    EXPECT_EQ(source.calls, calls);
}

TEST(DecoderSkeleton, AHostThatClaimsSuccessWithoutTheBytesFailsTheRead)
{
    Source source(10, 10);
    source.record.read = [](void*, std::size_t, std::size_t* available) -> int32_t {
        *available = 2;
        return 1;
    };
    RowDecoder decoder(source.record, 1, 1, 8, 1);
    std::uint8_t got[8] = {};
    EXPECT_EQ(decoder.Read(got, 5), 0);
    EXPECT_EQ(decoder.GetOffset(), 0u);
}

TEST(DecoderSkeleton, TheWholePagePlacesEachRowWhereItsBandSaysAndPadsTheStride)
{
    struct Case {
        int width, bits;
        uint32_t order;
    };
    // 1- and 4-bit pages delivered bottom-up were once given 256 colours with biClrUsed 0 and
    // their rows stacked in delivery order.
    for (const Case& c : {Case{5, 24, 1}, Case{5, 24, 2}, Case{3, 8, 1}, Case{9, 1, 2}, Case{1, 24, 1}, Case{7, 4, 2},
                          Case{13, 1, 1}, Case{3, 4, 1}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.bits) + " order " + std::to_string(c.order));
        Source source(4, 4);
        RowDecoder decoder(source.record, c.width, 3, c.bits, c.order);
        IdpDecodeOutput output{};
        ASSERT_EQ(decoder.PageDecode(nullptr, &output), 0);
        ASSERT_NE(output.dib, nullptr);
        EXPECT_TRUE(decoder.stopped_);
        auto* block = static_cast<std::uint8_t*>(output.dib);
        std::size_t stride = DibStride(c.width, c.bits);
        std::size_t length = (static_cast<std::size_t>(c.width) * c.bits + 7) / 8;
        // biClrUsed 0: the table holds as many colours as the depth can index.
        std::size_t palette = c.bits <= 8 ? 4u << c.bits : 0;
        EXPECT_EQ(block[0], 40);
        EXPECT_EQ(block[4], c.width);
        EXPECT_EQ(block[8], 3);
        EXPECT_EQ(block[14], c.bits);
        EXPECT_EQ(block[32], 0) << "biClrUsed";
        if (palette) {
            EXPECT_EQ(block[40 + 4], 0x11);
        }
        for (int r = 0; r < 3; ++r) {
            // The block is bottom-up: memory row r is picture row 2 - r, delivered in the
            // decoder's order.
            const int y = 2 - r;
            const int delivered = c.order == 1 ? y : 2 - y;
            const std::uint8_t* row = block + 40 + palette + r * stride;
            for (std::size_t i = 0; i < stride; ++i)
                EXPECT_EQ(row[i], i < length ? 0x10 + delivered : 0) << r << " " << i;
        }
        std::free(output.dib);
    }
}

TEST(DecoderSkeleton, AFailingStepAnswersItsErrorAndLeavesNoBlock)
{
    Source source(4, 4);
    RowDecoder decoder(source.record, 4, 3, 24, 1, 1);
    IdpDecodeOutput output{};
    EXPECT_EQ(decoder.PageDecode(nullptr, &output), -5);
    EXPECT_EQ(output.dib, nullptr);
    EXPECT_TRUE(decoder.stopped_);
}

TEST(DecoderSkeleton, TheHelpFileReplacesTheModuleFilesExtension)
{
    struct Case {
        const char* module;
        const char* help;
    };
    for (const Case& c : {Case{"/opt/lumvex/PlugIns/ID_QuickDraw.zpm", "/opt/lumvex/PlugIns/ID_QuickDraw.chm"},
                          Case{"/opt/lumvex.d/PlugIns/ID_QuickDraw", "/opt/lumvex.d/PlugIns/ID_QuickDraw.chm"},
                          Case{"/a.b/c.d/x.y.zpm", "/a.b/c.d/x.y.chm"}, Case{"plain", "plain.chm"}})
        EXPECT_EQ(HelpFilePath(c.module), c.help) << c.module;
}

TEST(DecoderSkeleton, VersionsShowFourPartsTheLastWithFourDigits)
{
    EXPECT_EQ(FormatModuleVersion(0, 0, 0, 0), "0.0.0.0000");
    EXPECT_EQ(FormatModuleVersion(7, 0, 1, 23), "7.0.1.0023");
    EXPECT_EQ(FormatModuleVersion(1, 2, 3, 12345), "1.2.3.12345");
}

struct RefusingDecoder : RowDecoder {
    explicit RefusingDecoder(const IdpOpenRecord& source) : RowDecoder(source, 1, 1, 8, 1) {}
    int32_t GetImageInfo(IdpImageInfo*) override { return -6; }
};

IdpDecoder* MakeRefusing(const IdpOpenRecord& source)
{
    return new RefusingDecoder(source);
}

IdpDecoder* MakeAccepting(const IdpOpenRecord& source)
{
    return new RowDecoder(source, 1, 1, 8, 1);
}

uint32_t g_answerFor = 0;
uint32_t RightAnswer(const char* challenge)
{
    return LvxHandshakeExpected("Qor Systems", challenge) + g_answerFor;
}

TEST(DecoderSkeleton, ImagesOpenOnlyAfterAPassedHandshakeAndAValidation)
{
    Source source(4, 4);
    LvxImageHandle image = reinterpret_cast<LvxImageHandle>(0x1234);
    const IdpDecoderMaker refusing[] = {&MakeRefusing};
    const IdpDecoderMaker both[] = {&MakeRefusing, &MakeAccepting};
    EXPECT_EQ(OpenDecoder(&source.record, &image, both, 2), -1);
    EXPECT_EQ(image, reinterpret_cast<LvxImageHandle>(0x1234));

    PlugInInitRecord init{};
    std::strcpy(init.companyName, "Qor Systems");
    init.answer = &RightAnswer;
    const IDP_FormatInfoS formats[1] = {};
    DecoderModuleRecords records{"A decoder", formats, 1};
    g_answerFor = 1;
    EXPECT_EQ(InitDecoderModule(&init, records), -1);
    EXPECT_FALSE(IsDecoderModuleInitialised());
    init.reserved = 1;
    g_answerFor = 0;
    EXPECT_EQ(InitDecoderModule(&init, records), -1);
    init.reserved = 0;
    ASSERT_EQ(InitDecoderModule(&init, records), 0);
    EXPECT_EQ(GetDecoderModuleInfo()->version, 100u);
    EXPECT_EQ(GetDecoderModuleInfo()->formatCount, 1u);
    EXPECT_STREQ(GetDecoderModuleInfo()->description, "A decoder");

    EXPECT_EQ(OpenDecoder(&source.record, &image, refusing, 1), -6);
    EXPECT_EQ(image, nullptr);
    ASSERT_EQ(OpenDecoder(&source.record, &image, both, 2), 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(CloseDecoder(image), 0);
    EXPECT_EQ(CloseDecoder(nullptr), 0);
}

} // namespace

TEST(DecoderSkeleton, PageDataDefaultsToNoneAndChainItemsOwnCopiesOfTheirBytes)
{
    Source source(4, 4);
    RowDecoder decoder(source.record, 1, 1, 8, 1);
    IdpMetadataItem* metadata = reinterpret_cast<IdpMetadataItem*>(1);
    IdpEmbeddedDataItem* embedded = reinterpret_cast<IdpEmbeddedDataItem*>(1);
    EXPECT_EQ(decoder.GetMetadata(0, &metadata), -4);
    EXPECT_EQ(metadata, nullptr);
    EXPECT_EQ(decoder.GetEmbeddedData(0, &embedded), -4);
    EXPECT_EQ(embedded, nullptr);
    IdpProfileRequest request{0, "/nowhere", 0};
    EXPECT_EQ(decoder.GetColorProfile(&request), -4);

    std::uint8_t rational[8] = {1, 0, 0, 0, 60, 0, 0, 0};
    IdpMetadataItem* item = NewMetadataItem(33434, 5, 1, rational, sizeof(rational));
    ASSERT_NE(item, nullptr);
    rational[0] = 9; // the item keeps its own copy
    EXPECT_EQ(item->tag, 33434u);
    EXPECT_EQ(item->type, 5);
    EXPECT_EQ(item->count, 1u);
    EXPECT_EQ(item->size, 8u);
    EXPECT_EQ(static_cast<const std::uint8_t*>(item->value)[0], 1);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(item->value) % 8, 0u);
    item->next = NewMetadataItem(271, 2, 0, nullptr, 0);
    ASSERT_NE(item->next, nullptr);
    EXPECT_EQ(item->next->value, nullptr);
    FreeMetadataChain(item);

    const std::uint8_t key[16] = {0xEB, 0xA9, 0x86, 0x2C};
    IdpEmbeddedDataItem* block = NewEmbeddedDataItem(key, 1, "a label longer than sixteen", "\x10\0\0\0", 4);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block->key, key, 16), 0);
    EXPECT_STREQ(block->name, "a label longer ");
    EXPECT_EQ(block->size, 4u);
    FreeEmbeddedDataChain(block);
    FreeMetadataChain(nullptr);
}

// ---- The exports ----------------------------------------------------------------------------

namespace {

// Throws what a decoder may throw, where the test says: an allocation that fails, or another
// error of a library.
enum class Throw { kNothing, kMemory, kOther };
Throw g_onInfo = Throw::kNothing;
Throw g_onDecode = Throw::kNothing;

void ThrowAsAsked(Throw what)
{
    if (what == Throw::kMemory)
        throw std::bad_alloc();
    if (what == Throw::kOther)
        throw std::runtime_error("a library's error");
}

class ThrowingDecoder : public IdpDecoder {
public:
    using IdpDecoder::IdpDecoder;
    int32_t GetImageInfo(IdpImageInfo*) override
    {
        ThrowAsAsked(g_onInfo);
        return 0;
    }
    int32_t GetPageInfo(int32_t, IdpPageInfo*) override { return 0; }
    int32_t PageDecode(const IdpDecodeParams*, IdpDecodeOutput*) override
    {
        ThrowAsAsked(g_onDecode);
        return 0;
    }
    int32_t PageDecodeStep(IdpDecodeStep*) override
    {
        ThrowAsAsked(g_onDecode);
        return 0;
    }
    int32_t GetMetadata(int32_t, IdpMetadataItem** list) override
    {
        *list = nullptr;
        ThrowAsAsked(g_onDecode);
        return 0;
    }
};

const IDP_FormatInfoS kThrowingFormats[1] = {};
const DecoderModuleRecords kThrowingRecords = {"Throwing decoder", kThrowingFormats, 1};
const IdpDecoderMaker kThrowingMakers[] = {&MakeDecoder<ThrowingDecoder>};

} // namespace

LVX_DECODER_EXPORTS(kThrowingRecords, kThrowingMakers, 1, 2)

namespace {

// An exception inside a decoder ends the export with the family's code and leaves the module
// no further: the host would take it for a fault of the plug-in.
TEST(DecoderSkeleton, NoExceptionLeavesAnExport)
{
    PlugInInitRecord init{};
    std::strcpy(init.companyName, "Qor Systems");
    init.answer = &RightAnswer;
    g_answerFor = 0;
    ASSERT_EQ(IDP_Init(&init), 0);
    Source source(4, 4);
    LvxImageHandle image = nullptr;
    g_onInfo = Throw::kMemory;
    EXPECT_EQ(IDP_OpenImage(&source.record, &image), -10);
    EXPECT_EQ(image, nullptr);
    g_onInfo = Throw::kOther;
    EXPECT_EQ(IDP_OpenImage(&source.record, &image), -1);
    g_onInfo = Throw::kNothing;
    ASSERT_EQ(IDP_OpenImage(&source.record, &image), 0);
    ASSERT_NE(image, nullptr);

    struct Case {
        Throw what;
        int32_t code;
    };
    for (const Case c : {Case{Throw::kMemory, -10}, Case{Throw::kOther, -1}}) {
        g_onInfo = g_onDecode = c.what;
        IdpImageInfo info{};
        EXPECT_EQ(IDP_GetImageInfo(image, &info), c.code);
        IdpDecodeParams params{};
        IdpDecodeOutput output{};
        EXPECT_EQ(IDP_PageDecode(image, &params, &output), c.code);
        IdpDecodeStep step{};
        EXPECT_EQ(IDP_PageDecodeStep(image, &step), c.code);
        void* list = nullptr;
        EXPECT_EQ(IDP_GetMetadata(image, 0, &list), c.code);
    }
    g_onInfo = g_onDecode = Throw::kNothing;
    EXPECT_EQ(IDP_CloseImage(image), 0);
}

} // namespace

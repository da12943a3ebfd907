#include "PictureTestSupport.h"

#include "plugins/decoders/skeleton/IdpDecoder.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/Tools.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>

namespace qorstdtest {

namespace {

std::uint32_t Get32(const std::uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The colours of one row of the given depth; palette entries are blue, green, red, 0.
void RowColours(const std::uint8_t* row, int32_t width, int32_t bits, std::uint32_t compression,
                const std::uint8_t* palette, std::uint16_t* out)
{
    for (int32_t x = 0; x < width; ++x) {
        std::uint16_t* c = out + 3 * x;
        if (bits <= 8) {
            unsigned index = bits == 8   ? row[x]
                             : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15
                                         : (row[x / 8] >> (7 - x % 8)) & 1;
            c[0] = palette[4 * index + 2];
            c[1] = palette[4 * index + 1];
            c[2] = palette[4 * index];
        } else if (bits == 16 && compression == kDibGrey16) {
            c[0] = c[1] = c[2] = static_cast<std::uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
        } else if (bits == 64) {
            for (int i = 0; i < 3; ++i)
                c[i] = static_cast<std::uint16_t>(row[8 * x + 2 * i] | row[8 * x + 2 * i + 1] << 8);
        } else if (bits == 24) {
            c[0] = row[3 * x + 2];
            c[1] = row[3 * x + 1];
            c[2] = row[3 * x];
        } else {
            c[0] = c[1] = c[2] = 0xFFFF; // not a depth these decoders deliver
        }
    }
}

} // namespace

Colours ColoursFromDib(const void* dib, int32_t result)
{
    Colours page;
    page.result = result;
    if (!dib)
        return page;
    auto* block = static_cast<const std::uint8_t*>(dib);
    page.width = static_cast<int32_t>(Get32(block + 4));
    page.height = static_cast<int32_t>(Get32(block + 8));
    page.bits = block[14] | block[15] << 8;
    page.compression = Get32(block + 16);
    const std::uint32_t used = Get32(block + 32);
    const std::size_t entries = page.bits <= 8 ? (used != 0 ? used : 1u << page.bits) : 0;
    const std::uint8_t* palette = block + 40;
    const std::uint8_t* rows = palette + 4 * entries;
    const std::size_t stride = DibStride(page.width, page.bits);
    const std::size_t rowBytes = (static_cast<std::size_t>(page.width) * page.bits + 7) / 8;
    page.samples.resize(3 * static_cast<std::size_t>(page.width) * page.height);
    for (int32_t y = 0; y < page.height; ++y) {
        const std::uint8_t* row = rows + stride * static_cast<std::size_t>(page.height - 1 - y);
        RowColours(row, page.width, page.bits, page.compression, palette,
                   page.samples.data() + 3 * static_cast<std::size_t>(page.width) * y);
        page.rows.insert(page.rows.end(), row, row + rowBytes);
    }
    return page;
}

Colours DecodeWholeToColours(const pnmtest::DecoderCalls& calls, std::uint32_t flags)
{
    IdpDecodeParams params{};
    params.flags = flags;
    IdpDecodeOutput output{};
    const int32_t result = calls.pageDecode(&params, &output);
    if (result != 0) {
        EXPECT_EQ(output.dib, nullptr) << "a failed decode leaves no block behind";
    }
    Colours page = ColoursFromDib(output.dib, result);
    std::free(output.dib);
    return page;
}

Colours DecodeBandsToColours(const pnmtest::DecoderCalls& calls)
{
    IdpDecodeParams params{};
    IdpDecodeStartInfo start{};
    Colours page;
    page.result = calls.start(&params, &start);
    if (page.result != 0)
        return page;
    page.order = start.order;
    page.width = start.width;
    page.height = start.height;
    page.bits = start.bitsPerPixel;
    const std::size_t rowBytes = (static_cast<std::size_t>(page.width) * page.bits + 7) / 8;
    std::vector<std::uint8_t> rows(rowBytes * page.height);
    std::vector<bool> seen(page.height, false);
    int32_t done = 0;
    int32_t inAll = -1;
    for (;;) {
        IdpDecodeStep step{};
        page.result = calls.step(&step);
        if (page.result != 0)
            return page;
        const IdpRect& band = step.band;
        EXPECT_EQ(step.rowsDone, done + 1);
        EXPECT_TRUE(inAll < 0 || step.rowsInAll == inAll);
        inAll = step.rowsInAll;
        done = step.rowsDone;
        EXPECT_EQ(step.unitsInAll, 10000);
        EXPECT_EQ(step.unitsDone, static_cast<int32_t>(int64_t{done} * 10000 / inAll));
        if (!(step.pixels && band.left == 0 && band.right == page.width && band.top >= 0 &&
              band.bottom == band.top + 1 && band.bottom <= page.height)) {
            ADD_FAILURE() << "band " << band.left << "," << band.top << "," << band.right << "," << band.bottom;
            page.result = -100;
            return page;
        }
        if (start.order == 1) {
            EXPECT_EQ(band.top, done - 1);
        } else if (start.order == 2) {
            EXPECT_EQ(band.top, page.height - done);
        }
        seen[band.top] = true;
        std::memcpy(rows.data() + rowBytes * band.top, step.pixels, rowBytes);
        if (done >= inAll)
            break;
    }
    for (int32_t y = 0; y < page.height; ++y)
        EXPECT_TRUE(seen[y]) << "row " << y << " never delivered";
    IdpDecodeStep after{};
    EXPECT_EQ(calls.step(&after), -1) << "a step after the last row";
    page.result = calls.stop();
    page.rows = rows;
    page.samples.resize(3 * static_cast<std::size_t>(page.width) * page.height);
    for (int32_t y = 0; y < page.height; ++y)
        RowColours(rows.data() + rowBytes * y, page.width, page.bits, 0, start.palette,
                   page.samples.data() + 3 * static_cast<std::size_t>(page.width) * y);
    return page;
}

Colours ColoursFromPlain(const pnmtest::Plain& plain, bool keep16)
{
    Colours page;
    page.result = 0;
    page.width = plain.width;
    page.height = plain.height;
    const std::size_t pixels = static_cast<std::size_t>(plain.width) * plain.height;
    const std::size_t channels = plain.kind == 3 ? 3 : 1;
    if (plain.kind < 1 || plain.kind > 3 || plain.samples.size() != pixels * channels) {
        ADD_FAILURE() << "the reference picture is short or of an unknown kind";
        page.result = -100;
        return page;
    }
    if (plain.maxValue > 255 && !keep16)
        ADD_FAILURE() << "a 16-bit reference where 8 bits are wanted";
    page.samples.resize(3 * pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            const unsigned v = plain.samples[i * channels + (channels == 3 ? c : 0)];
            unsigned scaled = 0;
            if (plain.kind == 1)
                scaled = v ? 0 : 255;
            else if (plain.maxValue > 255)
                scaled = v;
            else
                scaled = v * 255 / plain.maxValue;
            page.samples[3 * i + c] = static_cast<std::uint16_t>(scaled);
        }
    }
    return page;
}

std::string CompareColours(const Colours& decoded, const Colours& expected)
{
    std::ostringstream out;
    if (decoded.result != 0 || decoded.width != expected.width || decoded.height != expected.height)
        return "result " + std::to_string(decoded.result) + ", " + std::to_string(decoded.width) + "x" +
               std::to_string(decoded.height) + " for " + std::to_string(expected.width) + "x" +
               std::to_string(expected.height);
    int differences = 0;
    for (std::size_t i = 0; i < expected.samples.size() && differences < 8; ++i) {
        if (decoded.samples[i] != expected.samples[i]) {
            const std::size_t pixel = i / 3;
            out << "(" << pixel % expected.width << "," << pixel / expected.width << "," << i % 3 << ") "
                << decoded.samples[i] << " != " << expected.samples[i] << "; ";
            ++differences;
        }
    }
    return out.str();
}

void QorStdModuleTest::SetUp()
{
    manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
    ASSERT_NE(manager_, nullptr);
    ASSERT_EQ(manager_->ScanFolders(LVX_FAMILY_DECODER), 1);
    Table<ID_PlugIn> decoders;
    manager_->GetDecoders(decoders);
    decoder_ = decoders[0];
}

void QorStdModuleTest::TearDown()
{
    manager_.reset();
}

void QorStdModuleTest::DecodeBothWays(const std::string& name, const std::string& bytes, Colours* whole, Colours* bands,
                                      std::uint32_t flags)
{
    pnmtest::MemoryPicture picture(name, bytes);
    LvxImageHandle image = nullptr;
    ID_PlugIn* chosen = manager_->OpenWithDecoder(&picture.record, nullptr, &image, 1);
    ASSERT_EQ(chosen, decoder_) << name;
    pnmtest::DecoderCalls calls{
        [&](const IdpDecodeParams* p, IdpDecodeOutput* o) { return chosen->PageDecode(image, p, o); },
        [&](const IdpDecodeParams* p, IdpDecodeStartInfo* i) { return chosen->PageDecodeStart(image, p, i); },
        [&](IdpDecodeStep* s) { return chosen->PageDecodeStep(image, s); },
        [&]() { return chosen->PageDecodeStop(image); }};
    *whole = DecodeWholeToColours(calls, flags);
    *bands = DecodeBandsToColours(calls);
    EXPECT_EQ(chosen->CloseImage(image), 0);
}

pnmtest::Plain QorStdModuleTest::PlainOf(const std::vector<std::string>& tool, const std::string& input)
{
    const std::string raw = work_.file("reference.pnm");
    testsupport::RunTool(tool, input, raw);
    return pnmtest::ReadPlain(testsupport::RunTool({"pnmtoplainpnm"}, raw, work_.file("reference-plain.pnm")));
}

int MutationCount()
{
    const char* value = std::getenv("LUMVEX_MUTATIONS");
    const int count = value ? std::atoi(value) : 0;
    return count > 0 ? count : 300;
}

int RunMutations(const std::vector<std::string>& originals, std::size_t headerBytes,
                 const std::function<int32_t(const std::string&)>& decode)
{
    std::mt19937 random(20261214);
    int failed = 0;
    const int count = MutationCount();
    for (int n = 0; n < count; ++n) {
        std::string bytes = originals[n % originals.size()];
        switch (random() % 3) {
        case 0: // a few bytes changed anywhere
            for (int k = 1 + random() % 4; k > 0; --k)
                bytes[random() % bytes.size()] = static_cast<char>(random());
            break;
        case 1: // cut short
            bytes.resize(random() % bytes.size());
            break;
        default: // header bytes changed: sizes, depths, counts, offsets
            for (int k = 1 + random() % 2; k > 0; --k)
                bytes[random() % std::min(bytes.size(), headerBytes)] = static_cast<char>(random());
            break;
        }
        const int32_t result = decode(bytes);
        EXPECT_TRUE(result == 0 || result == -5 || result == -6 || result == -7 || result == -10)
            << "mutation " << n << " answered " << result;
        failed += result != 0;
    }
    return failed;
}

int32_t DecodeEveryWay(IdpDecoder& decoder)
{
    IdpImageInfo info{};
    int32_t result = decoder.GetImageInfo(&info);
    // A damaged size may be honest and huge: decoding it is right but slow, so it stops here.
    if (result != 0 || static_cast<int64_t>(info.width) * info.height > (1 << 22))
        return result;
    IdpPageInfo page{};
    EXPECT_EQ(decoder.GetPageInfo(0, &page), 0);
    for (std::uint32_t flags : {0u, 2u}) {
        IdpDecodeParams params{};
        params.flags = flags;
        IdpDecodeOutput output{};
        const int32_t whole = decoder.PageDecode(&params, &output);
        std::free(output.dib);
        if (whole != 0)
            return whole;
    }
    IdpDecodeParams params{};
    IdpDecodeStartInfo start{};
    result = decoder.PageDecodeStart(&params, &start);
    if (result != 0)
        return result;
    for (int guard = 0; guard < 8 * start.height; ++guard) {
        IdpDecodeStep step{};
        result = decoder.PageDecodeStep(&step);
        if (result != 0 || step.rowsDone >= step.rowsInAll)
            break;
    }
    decoder.PageDecodeStop();
    return result;
}

} // namespace qorstdtest

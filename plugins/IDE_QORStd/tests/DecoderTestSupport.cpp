#include "DecoderTestSupport.h"

#include "platform/base/Sanitizer.h"
#include "plugins/decoders/skeleton/IdpDecoder.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/Tools.h"

#ifdef LUMVEX_ASAN
// The runtime's hooks; GCC ships no header that declares them.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));
#endif

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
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
        } else if (bits == 24 || bits == 32) {
            const int bytes = bits / 8;
            c[0] = row[bytes * x + 2];
            c[1] = row[bytes * x + 1];
            c[2] = row[bytes * x];
        } else {
            c[0] = c[1] = c[2] = 0xFFFF; // not a depth these decoders deliver
        }
    }
}

// The next whitespace-separated word of a netpbm header, skipping comments.
std::string Word(const std::string& bytes, std::size_t* at)
{
    std::size_t& i = *at;
    for (;;) {
        while (i < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[i])))
            ++i;
        if (i < bytes.size() && bytes[i] == '#') {
            while (i < bytes.size() && bytes[i] != '\n')
                ++i;
            continue;
        }
        break;
    }
    std::size_t from = i;
    while (i < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[i])))
        ++i;
    return bytes.substr(from, i - from);
}

unsigned Load16(const std::uint8_t* p)
{
    return static_cast<unsigned>(p[0] | p[1] << 8);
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

void ExpectBothWays(const Colours& whole, const Colours& bands, const Colours& expected, std::uint32_t order)
{
    EXPECT_EQ(CompareColours(whole, expected), "") << "at once";
    EXPECT_EQ(CompareColours(bands, expected), "") << "band by band";
    EXPECT_EQ(bands.order, order);
    EXPECT_EQ(whole.rows, bands.rows);
}

Pixels ReadNetpbm(const std::string& bytes)
{
    Pixels pixels;
    std::size_t at = 0;
    const std::string magic = Word(bytes, &at);
    int depth = 0;
    if (magic == "P7") {
        for (std::string key = Word(bytes, &at); key != "ENDHDR" && !key.empty(); key = Word(bytes, &at)) {
            if (key == "WIDTH")
                pixels.width = std::stoi(Word(bytes, &at));
            else if (key == "HEIGHT")
                pixels.height = std::stoi(Word(bytes, &at));
            else if (key == "DEPTH")
                depth = std::stoi(Word(bytes, &at));
            else if (key == "MAXVAL")
                pixels.maxValue = static_cast<unsigned>(std::stoul(Word(bytes, &at)));
            else
                Word(bytes, &at);
        }
    } else if (magic == "P4" || magic == "P5" || magic == "P6") {
        pixels.width = std::stoi(Word(bytes, &at));
        pixels.height = std::stoi(Word(bytes, &at));
        pixels.maxValue = magic == "P4" ? 1 : static_cast<unsigned>(std::stoul(Word(bytes, &at)));
        depth = magic == "P6" ? 3 : 1;
    } else {
        return pixels;
    }
    ++at; // the single whitespace after the header
    pixels.alpha = depth == 2 || depth == 4;
    const std::size_t count = static_cast<std::size_t>(pixels.width) * pixels.height;
    pixels.samples.assign(count * 4, pixels.maxValue);
    const int wide = pixels.maxValue > 255 ? 2 : 1;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (std::size_t p = 0; p < count; ++p) {
        const int x = static_cast<int>(p % pixels.width);
        const int y = static_cast<int>(p / pixels.width);
        unsigned v[4] = {0, 0, 0, pixels.maxValue};
        if (magic == "P4") {
            const std::size_t rowBytes = (static_cast<std::size_t>(pixels.width) + 7) / 8;
            const std::size_t i = at + y * rowBytes + x / 8;
            if (i >= bytes.size())
                return Pixels{};
            v[0] = ((data[i] >> (7 - x % 8)) & 1) ? 0 : 1; // 1 is black
        } else {
            for (int c = 0; c < depth; ++c) {
                const std::size_t i = at + (p * depth + c) * wide;
                if (i + wide > bytes.size())
                    return Pixels{};
                v[c] = wide == 2 ? static_cast<unsigned>(data[i] << 8 | data[i + 1]) : data[i];
            }
        }
        const bool grey = depth <= 2;
        unsigned* s = &pixels.samples[p * 4];
        s[0] = v[0];
        s[1] = grey ? v[0] : v[1];
        s[2] = grey ? v[0] : v[2];
        s[3] = depth == 2 ? v[1] : depth == 4 ? v[3] : pixels.maxValue;
    }
    return pixels;
}

Pixels FromDib(const void* dib, int32_t result)
{
    Pixels pixels;
    pixels.result = result;
    if (!dib)
        return pixels;
    const auto* block = static_cast<const std::uint8_t*>(dib);
    std::int32_t width, height;
    std::uint16_t bits;
    std::memcpy(&width, block + 4, 4);
    std::memcpy(&height, block + 8, 4);
    std::memcpy(&bits, block + 14, 2);
    pixels.width = width;
    pixels.height = height;
    pixels.maxValue = bits == 16 || bits == 64 ? 65535 : 255;
    const std::size_t entries = bits == 8 ? 256 : 0;
    const std::uint8_t* palette = block + 40;
    const std::uint8_t* rows = block + 40 + 4 * entries;
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    pixels.samples.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rows + (height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            unsigned* s = &pixels.samples[(static_cast<std::size_t>(y) * width + x) * 4];
            s[3] = pixels.maxValue;
            switch (bits) {
            case 8:
                s[0] = palette[4 * row[x] + 2];
                s[1] = palette[4 * row[x] + 1];
                s[2] = palette[4 * row[x]];
                break;
            case 16:
                s[0] = s[1] = s[2] = Load16(row + 2 * x);
                break;
            case 24:
            case 32: {
                const std::uint8_t* p = row + x * (bits / 8);
                s[0] = p[2];
                s[1] = p[1];
                s[2] = p[0];
                if (bits == 32)
                    s[3] = p[3];
                break;
            }
            case 64:
                for (int c = 0; c < 4; ++c)
                    s[c] = Load16(row + 8 * x + 2 * c);
                break;
            default:
                return Pixels{};
            }
        }
    }
    return pixels;
}

std::string Diff(const Pixels& got, const Pixels& want, unsigned tolerance)
{
    std::ostringstream out;
    if (got.result != 0 || got.width != want.width || got.height != want.height || want.samples.empty())
        return "result " + std::to_string(got.result) + ", " + std::to_string(got.width) + "x" +
               std::to_string(got.height) + " for " + std::to_string(want.width) + "x" + std::to_string(want.height);
    auto scale = [&](unsigned v) {
        if (want.maxValue == got.maxValue)
            return v;
        if (want.maxValue == 65535 && got.maxValue == 255)
            return v >> 8;
        return v * got.maxValue / want.maxValue;
    };
    int shown = 0;
    for (int y = 0; y < want.height; ++y) {
        for (int x = 0; x < want.width; ++x) {
            const bool clear = want.alpha && want.At(x, y, 3) == 0;
            for (int c = clear ? 3 : 0; c < 4; ++c) {
                const unsigned a = got.At(x, y, c);
                const unsigned b = scale(want.At(x, y, c));
                if ((a > b ? a - b : b - a) > tolerance && shown++ < 8)
                    out << "(" << x << "," << y << "," << c << ") " << a << " != " << b << "; ";
            }
        }
    }
    if (shown > 8)
        out << shown << " samples differ";
    return out.str();
}

Pixels Crop(const Pixels& pixels, int width, int height)
{
    Pixels part = pixels;
    part.width = width;
    part.height = height;
    part.samples.clear();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                part.samples.push_back(pixels.At(x, y, c));
    return part;
}

void PlugInTest::SetUp()
{
    manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
    ASSERT_NE(manager_, nullptr);
    ASSERT_EQ(manager_->ScanFolders(LVX_FAMILY_DECODER), 1);
    Table<ID_PlugIn> decoders;
    manager_->GetDecoders(decoders);
    decoder_ = decoders[0];
}

void PlugInTest::TearDown()
{
    manager_.reset();
}

void PlugInTest::DecodeBothWays(const std::string& name, const std::string& bytes, Colours* whole, Colours* bands,
                                      std::uint32_t flags)
{
    pnmtest::MemoryPicture picture(name, bytes);
    LvxImageHandle image = Open(picture);
    ASSERT_NE(image, nullptr) << name;
    pnmtest::DecoderCalls calls{
        [&](const IdpDecodeParams* p, IdpDecodeOutput* o) { return decoder_->PageDecode(image, p, o); },
        [&](const IdpDecodeParams* p, IdpDecodeStartInfo* i) { return decoder_->PageDecodeStart(image, p, i); },
        [&](IdpDecodeStep* s) { return decoder_->PageDecodeStep(image, s); },
        [&]() { return decoder_->PageDecodeStop(image); }};
    *whole = DecodeWholeToColours(calls, flags);
    *bands = DecodeBandsToColours(calls);
    EXPECT_EQ(decoder_->CloseImage(image), 0);
}

pnmtest::Plain PlugInTest::PlainOf(const std::vector<std::string>& tool, const std::string& input)
{
    const std::string raw = work_.file("reference.pnm");
    testsupport::RunTool(tool, input, raw);
    return pnmtest::ReadPlain(testsupport::RunTool({"pnmtoplainpnm"}, raw, work_.file("reference-plain.pnm")));
}

Progress DecodeWithProgress(ID_PlugIn* decoder, LvxImageHandle image, int32_t page, int stopAt, std::uint32_t flags)
{
    struct Seen {
        Progress progress;
        int stopAt = 0;
    } seen;
    seen.stopAt = stopAt;
    IdpDecodeParams params{};
    params.page = page;
    params.flags = flags;
    params.progressUserData = &seen;
    params.progress = [](void* user, int32_t done, int32_t inAll) -> int32_t {
        auto* s = static_cast<Seen*>(user);
        ++s->progress.calls;
        s->progress.lastDone = done;
        s->progress.inAll = s->progress.calls == 1 || s->progress.inAll == inAll ? inAll : -1;
        return s->stopAt == 0 || done < s->stopAt;
    };
    IdpDecodeOutput output{};
    seen.progress.result = decoder->PageDecode(image, &params, &output);
    seen.progress.block = output.dib != nullptr;
    std::free(output.dib);
    return seen.progress;
}

void CheckProgressAndStop(ID_PlugIn* decoder, const std::string& name, const std::string& bytes, int inAll)
{
    for (int stopAt : {0, 5}) {
        SCOPED_TRACE(stopAt);
        pnmtest::MemoryPicture picture(name, bytes);
        LvxImageHandle image = nullptr;
        ASSERT_EQ(decoder->OpenImage(&picture.record, &image), 0);
        const Progress seen = DecodeWithProgress(decoder, image, 0, stopAt);
        EXPECT_EQ(seen.inAll, inAll);
        if (stopAt == 0) {
            EXPECT_EQ(seen.result, 0);
            EXPECT_EQ(seen.calls, inAll);
            EXPECT_EQ(seen.lastDone, inAll);
            EXPECT_TRUE(seen.block);
        } else {
            EXPECT_EQ(seen.result, -11);
            EXPECT_EQ(seen.calls, 5);
            EXPECT_FALSE(seen.block) << "a stopped decode leaves no block behind";
        }
        IdpDecodeParams plain{};
        IdpDecodeOutput again{};
        EXPECT_EQ(decoder->PageDecode(image, &plain, &again), 0) << "the handle decodes again after a stop";
        std::free(again.dib);
        EXPECT_EQ(decoder->CloseImage(image), 0);
    }
}

#ifdef LUMVEX_ASAN
namespace {

std::atomic<bool> g_watching{false};
std::atomic<unsigned long long> g_largest{0};

void NoteAllocation(const volatile void*, std::size_t size)
{
    if (!g_watching.load(std::memory_order_relaxed))
        return;
    unsigned long long seen = g_largest.load(std::memory_order_relaxed);
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
}

void NoteFree(const volatile void*) {}

} // namespace
#endif

long long LargestAllocationDuring(const std::function<void()>& fn)
{
#ifdef LUMVEX_ASAN
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree) != 0;
    if (!installed)
        return -1;
    g_largest = 0;
    g_watching = true;
    fn();
    g_watching = false;
    return static_cast<long long>(g_largest.load());
#else
    fn();
    return -1;
#endif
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

std::string PlugInTest::Animation(const std::string& dispose, const std::string& firstDispose,
                                  const std::string& interlace)
{
    static std::map<std::string, std::string> made;
    const std::string name = "anim-" + firstDispose + "-" + dispose + "-" + interlace + ".gif";
    const std::string out = work_.file(name);
    auto found = made.find(name);
    if (found != made.end()) {
        std::ofstream(out, std::ios::binary) << found->second;
        return out;
    }
    Run({"convert",
         "-dispose",
         firstDispose,
         "-delay",
         "7",
         "-size",
         "48x32",
         "gradient:yellow-navy",
         "-dispose",
         dispose,
         "-delay",
         "25",
         "-page",
         "+5+6",
         "-size",
         "20x12",
         "gradient:red-green",
         "-delay",
         "0",
         "-page",
         "+20+10",
         "-size",
         "16x16",
         "xc:none",
         "-fill",
         "blue",
         "-draw",
         "circle 8,8 8,3",
         "-page",
         "+30+2",
         "-size",
         "18x28",
         "pattern:checkerboard",
         "-page",
         "+0+0",
         "-size",
         "9x5",
         "xc:white",
         "-interlace",
         "GIF",
         out});
    made[name] = testsupport::ReadFile(out);
    return out;
}

void PlugInTest::Run(const std::vector<std::string>& tool)
{
    testsupport::RunTool(tool, "", work_.file("tool.log"));
}

std::vector<Pixels> PlugInTest::Coalesced(const std::string& gif)
{
    const std::string folder = work_.file("frames-" + std::filesystem::path(gif).filename().string());
    std::filesystem::create_directory(folder);
    Run({"convert", gif, "-coalesce", folder + "/%03d.pam"});
    std::vector<Pixels> frames;
    for (int i = 0;; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "/%03d.pam", i);
        const std::string bytes = testsupport::ReadFile(folder + name);
        if (bytes.empty())
            break;
        frames.push_back(ReadNetpbm(bytes));
    }
    return frames;
}

std::string PlugInTest::Output(const std::vector<std::string>& tool, const std::string& input)
{
    return testsupport::RunTool(tool, input, work_.file("output"));
}

LvxImageHandle PlugInTest::Open(pnmtest::MemoryPicture& picture)
{
    LvxImageHandle image = nullptr;
    ID_PlugIn* chosen = manager_->OpenWithDecoder(&picture.record, nullptr, &image, 1);
    EXPECT_EQ(chosen, decoder_) << picture.name;
    return chosen == decoder_ ? image : nullptr;
}

Pixels PlugInTest::DecodeWhole(LvxImageHandle image, int32_t page, uint32_t flags)
{
    IdpDecodeParams params{};
    params.page = page;
    params.flags = flags;
    IdpDecodeOutput output{};
    const int32_t result = decoder_->PageDecode(image, &params, &output);
    if (result != 0) {
        EXPECT_EQ(output.dib, nullptr) << "a failed decode leaves no block behind";
    }
    Pixels pixels = FromDib(output.dib, result);
    std::free(output.dib);
    return pixels;
}

Pixels PlugInTest::DecodeByRows(LvxImageHandle image, int32_t page, uint32_t flags)
{
    IdpDecodeParams params{};
    params.page = page;
    params.flags = flags;
    IdpDecodeStartInfo start{};
    Pixels pixels;
    pixels.result = decoder_->PageDecodeStart(image, &params, &start);
    if (pixels.result != 0)
        return pixels;
    EXPECT_EQ(start.order, 1u);
    const int bits = start.bitsPerPixel;
    EXPECT_TRUE(bits == 16 || bits == 64 ? start.compression == (bits == 16 ? LVX_DIB_GREY16 : LVX_DIB_DEEP_RGB)
                                         : start.compression == 0)
        << bits << " bits, compression " << start.compression;
    // The rows go into a packed DIB, so that both ways are read alike.
    const std::size_t stride = (static_cast<std::size_t>(start.width) * bits + 31) / 32 * 4;
    const std::size_t used = (static_cast<std::size_t>(start.width) * bits + 7) / 8;
    const std::size_t entries = start.paletteCount ? 256 : 0;
    std::vector<std::uint8_t> block(40 + 4 * entries + stride * start.height);
    WriteDibHeader(block.data(), start.width, start.height, bits);
    std::memcpy(block.data() + 40, start.palette, 4 * entries);
    for (int r = 0; r < start.height; ++r) {
        IdpDecodeStep step{};
        pixels.result = decoder_->PageDecodeStep(image, &step);
        if (pixels.result != 0)
            return pixels;
        EXPECT_EQ(step.band.top, r);
        EXPECT_EQ(step.band.bottom, r + 1);
        EXPECT_EQ(step.rowsDone, r + 1);
        EXPECT_EQ(step.rowsInAll, start.height);
        std::memcpy(block.data() + 40 + 4 * entries + (start.height - 1 - r) * stride, step.pixels, used);
    }
    IdpDecodeStep after{};
    EXPECT_EQ(decoder_->PageDecodeStep(image, &after), -1) << "a step after the last row";
    EXPECT_EQ(decoder_->PageDecodeStop(image), 0);
    return FromDib(block.data(), 0);
}

Pixels PlugInTest::DecodeBoth(LvxImageHandle image, int32_t page, uint32_t flags)
{
    Pixels whole = DecodeWhole(image, page, flags);
    Pixels rows = DecodeByRows(image, page, flags);
    EXPECT_EQ(whole.result, rows.result);
    EXPECT_EQ(whole.width, rows.width);
    EXPECT_TRUE(whole.samples == rows.samples) << "row by row differs from the whole page " << page;
    return whole;
}

} // namespace qorstdtest

#include "plugins/decoders/testing/PnmTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace pnmtest {

MemoryPicture::MemoryPicture(std::string fileName, std::string content)
    : name(std::move(fileName)), bytes(std::move(content))
{
    record.name = name.empty() ? nullptr : name.c_str();
    record.data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    record.size = bytes.size();
    record.readUserData = this;
    record.read = [](void* user, std::size_t wanted, std::size_t* available) -> int32_t {
        auto* self = static_cast<MemoryPicture*>(user);
        if (wanted > self->bytes.size())
            return 0;
        *available = wanted;
        return 1;
    };
}

unsigned Page::Sample(int x, int y, int c) const
{
    const std::uint8_t* row = Row(y);
    if (bits == 1)
        return (row[x / 8] >> (7 - x % 8)) & 1;
    if (bits == 4)
        return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
    if (bits == 8)
        return row[x];
    return row[3 * x + 2 - c];
}

std::vector<std::uint8_t> Page::Rgb() const
{
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (bits > 8) {
                for (int c = 0; c < 3; ++c)
                    out.push_back(static_cast<std::uint8_t>(Sample(x, y, c)));
                continue;
            }
            const std::size_t entry = 4 * static_cast<std::size_t>(Sample(x, y, 0));
            for (int c = 2; c >= 0; --c)
                out.push_back(entry + 3 < palette.size() ? palette[entry + c] : 0);
        }
    }
    return out;
}

Page PageFromDib(const void* dib, int32_t result)
{
    Page page;
    page.result = result;
    if (!dib)
        return page;
    auto* block = static_cast<const std::uint8_t*>(dib);
    std::memcpy(&page.width, block + 4, 4);
    std::memcpy(&page.height, block + 8, 4);
    std::uint16_t bits = 0;
    std::memcpy(&bits, block + 14, 2);
    page.bits = bits;
    // A palette shorter than the depth's says so in the colours-used field.
    std::uint32_t used = 0;
    std::memcpy(&used, block + 32, 4);
    std::size_t entries = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    if (used != 0 && used < entries)
        entries = used;
    page.palette.assign(block + 40, block + 40 + 4 * entries);
    page.stride = static_cast<std::size_t>((page.width * page.bits + 31) / 32 * 4);
    const std::uint8_t* rows = block + 40 + 4 * entries;
    page.rows.assign(rows, rows + page.stride * page.height);
    return page;
}

Page DecodeWhole(const DecoderCalls& calls)
{
    IdpDecodeParams params{};
    IdpDecodeOutput output{};
    int32_t result = calls.pageDecode(&params, &output);
    if (result != 0) {
        EXPECT_EQ(output.dib, nullptr) << "a failed decode leaves no block behind";
    }
    Page page = PageFromDib(output.dib, result);
    std::free(output.dib);
    return page;
}

Page DecodeByRows(const DecoderCalls& calls, int32_t afterEnd)
{
    IdpDecodeParams params{};
    IdpDecodeStartInfo start{};
    Page page;
    page.result = calls.start(&params, &start);
    if (page.result != 0)
        return page;
    EXPECT_EQ(start.order, 1u);
    page.width = start.width;
    page.height = start.height;
    page.bits = start.bitsPerPixel;
    page.palette.assign(start.palette, start.palette + 4 * start.paletteCount);
    page.stride = static_cast<std::size_t>((page.width * page.bits + 31) / 32 * 4);
    page.rows.assign(page.stride * page.height, 0);
    for (int r = 0; r < page.height; ++r) {
        IdpDecodeStep step{};
        page.result = calls.step(&step);
        if (page.result != 0)
            return page;
        EXPECT_EQ(step.band.top, r);
        EXPECT_EQ(step.band.bottom, r + 1);
        EXPECT_EQ(step.band.right, page.width);
        EXPECT_EQ(step.rowsDone, r + 1);
        EXPECT_EQ(step.rowsInAll, page.height);
        std::memcpy(page.rows.data() + (page.height - 1 - r) * page.stride, step.pixels, page.stride);
    }
    IdpDecodeStep after{};
    EXPECT_EQ(calls.step(&after), afterEnd) << "a step after the last row";
    page.result = calls.stop();
    return page;
}

Plain ReadPlain(const std::string& text)
{
    std::string clean;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        }
        if (i < text.size())
            clean += text[i];
    }
    Plain plain;
    std::istringstream in(clean);
    std::string magic;
    in >> magic >> plain.width >> plain.height;
    plain.kind = magic.size() == 2 ? magic[1] - '0' : 0;
    if (plain.kind != 1)
        in >> plain.maxValue;
    std::size_t count = static_cast<std::size_t>(plain.width) * plain.height * (plain.kind == 3 ? 3 : 1);
    if (plain.kind == 1) {
        for (char c; plain.samples.size() < count && in.get(c);)
            if (c == '0' || c == '1')
                plain.samples.push_back(static_cast<unsigned>(c - '0'));
    } else {
        for (unsigned v; plain.samples.size() < count && in >> v;)
            plain.samples.push_back(v);
    }
    return plain;
}

std::string Compare(const Page& page, const Plain& plain)
{
    std::ostringstream out;
    const int channels = plain.kind == 3 ? 3 : 1;
    const int bits = plain.kind == 1 ? 1 : plain.kind == 2 ? 8 : 24;
    if (page.result != 0 || page.width != plain.width || page.height != plain.height || page.bits != bits)
        return "result " + std::to_string(page.result) + ", " + std::to_string(page.width) + "x" +
               std::to_string(page.height) + "x" + std::to_string(page.bits);
    if (plain.samples.size() != static_cast<std::size_t>(plain.width) * plain.height * channels)
        return "the plain file is short";
    for (int y = 0; y < plain.height; ++y) {
        for (int x = 0; x < plain.width; ++x) {
            for (int c = 0; c < channels; ++c) {
                unsigned v = plain.samples[(static_cast<std::size_t>(y) * plain.width + x) * channels + c];
                unsigned want = plain.kind == 1 ? v : v * 255 / plain.maxValue;
                if (page.Sample(x, y, c) != want)
                    out << "(" << x << "," << y << "," << c << ") " << page.Sample(x, y, c) << " != " << want << "; ";
            }
        }
        // The bytes after the row's pixels are 255.
        std::size_t used = (static_cast<std::size_t>(plain.width) * bits + 7) / 8;
        for (std::size_t i = used; i < page.stride; ++i)
            if (page.Row(y)[i] != 255)
                out << "pad byte " << i << " of row " << y << "; ";
    }
    return out.str().substr(0, 400);
}

std::vector<std::uint8_t> PlainRgb(const Plain& plain)
{
    std::vector<std::uint8_t> out;
    const std::size_t pixels = static_cast<std::size_t>(plain.width) * plain.height;
    const std::size_t channels = plain.kind == 3 ? 3 : 1;
    for (std::size_t i = 0; i < pixels && (i + 1) * channels <= plain.samples.size(); ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            const unsigned v = plain.samples[i * channels + (channels == 3 ? c : 0)];
            out.push_back(static_cast<std::uint8_t>(plain.kind == 1 ? (v ? 0 : 255) : v * 255 / plain.maxValue));
        }
    }
    return out;
}

std::string CompareRgb(const Page& page, const Plain& plain)
{
    if (page.result != 0 || page.width != plain.width || page.height != plain.height)
        return "result " + std::to_string(page.result) + ", " + std::to_string(page.width) + "x" +
               std::to_string(page.height) + " for " + std::to_string(plain.width) + "x" + std::to_string(plain.height);
    const std::vector<std::uint8_t> got = page.Rgb();
    const std::vector<std::uint8_t> want = PlainRgb(plain);
    if (want.size() != got.size())
        return "the plain file is short";
    std::ostringstream out;
    int shown = 0;
    for (std::size_t i = 0; i < got.size() && shown < 8; i += 3) {
        if (std::equal(got.begin() + i, got.begin() + i + 3, want.begin() + i))
            continue;
        out << "(" << i / 3 % plain.width << "," << i / 3 / plain.width << ") " << int(got[i]) << "," << int(got[i + 1])
            << "," << int(got[i + 2]) << " != " << int(want[i]) << "," << int(want[i + 1]) << "," << int(want[i + 2])
            << "; ";
        ++shown;
    }
    return out.str();
}

} // namespace pnmtest

// The decoder classes on their own: the header and sample rules, their codes, and mutated files.

#include "plugins/decoders/testing/PnmTestSupport.h"

#include "plugins/decoders/Netpbm/PnmDecoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace {

using namespace pnmtest;
using namespace std::string_literals;

std::unique_ptr<PnmDecoder> Make(char magic, const IdpOpenRecord& record)
{
    switch (magic) {
    case '1':
    case '4':
        return std::make_unique<PbmDecoder>(record);
    case '2':
    case '5':
        return std::make_unique<PgmDecoder>(record);
    default:
        return std::make_unique<PpmDecoder>(record);
    }
}

int32_t HeaderResult(const std::string& bytes)
{
    MemoryPicture picture("", bytes);
    auto decoder = Make(bytes.size() > 1 ? bytes[1] : '3', picture.record);
    IdpImageInfo info{};
    return decoder->GetImageInfo(&info);
}

DecoderCalls CallsOf(PnmDecoder& decoder)
{
    return DecoderCalls{[&](const IdpDecodeParams* p, IdpDecodeOutput* o) { return decoder.PageDecode(p, o); },
                        [&](const IdpDecodeParams* p, IdpDecodeStartInfo* i) { return decoder.PageDecodeStart(p, i); },
                        [&](IdpDecodeStep* s) { return decoder.PageDecodeStep(s); },
                        [&]() { return decoder.PageDecodeStop(); }};
}

// Decodes at once and row by row with two objects; both must agree on the result.
Page Decode(const std::string& bytes)
{
    MemoryPicture picture("", bytes);
    auto whole = Make(bytes[1], picture.record);
    auto rows = Make(bytes[1], picture.record);
    IdpImageInfo info{};
    EXPECT_EQ(whole->GetImageInfo(&info), 0);
    Page page = DecodeWhole(CallsOf(*whole));
    Page byRows = DecodeByRows(CallsOf(*rows));
    EXPECT_EQ(page.result, byRows.result) << bytes;
    if (page.result == 0) {
        EXPECT_EQ(page.rows, byRows.rows) << bytes;
    }
    return page;
}

TEST(PnmDecoder, TextPixelsCommentsAndRowsDecodeAsWritten)
{
    Page page = Decode("P1\n# made by hand\n3 2\n0 1 0\n101\n");
    ASSERT_EQ(page.result, 0);
    EXPECT_EQ(Compare(page, ReadPlain("P1 3 2 010 101")), "");
    EXPECT_EQ(page.Row(0)[0], 0x40);
    EXPECT_EQ(page.Row(1)[0], 0xA0);

    page = Decode("P2\n2 1\n15\n0 15\n");
    ASSERT_EQ(page.result, 0);
    EXPECT_EQ(page.Sample(0, 0, 0), 0u);
    EXPECT_EQ(page.Sample(1, 0, 0), 255u);

    // Comments between samples, a token that ends in a comment sign, the last sample at the end.
    page = Decode("P3 2 1 #c\n 100 # one\n100 0 50 12#x 0 100");
    ASSERT_EQ(page.result, 0);
    EXPECT_EQ(page.Sample(0, 0, 0), 255u);
    EXPECT_EQ(page.Sample(0, 0, 2), 127u);
    EXPECT_EQ(page.Sample(1, 0, 0), 30u);
    EXPECT_EQ(page.Sample(1, 0, 2), 255u);
}

TEST(PnmDecoder, ARowOfOnePixelIsOneByteAndThreeBytesOf255)
{
    Page text = Decode("P1 1 2 1 0");
    ASSERT_EQ(text.result, 0);
    EXPECT_EQ(text.rows, (std::vector<std::uint8_t>{0x00, 255, 255, 255, 0x80, 255, 255, 255}));
    Page raw = Decode("P4 1 2\n\x81\x7F"s);
    ASSERT_EQ(raw.result, 0);
    EXPECT_EQ(raw.rows, (std::vector<std::uint8_t>{0x7F, 255, 255, 255, 0x81, 255, 255, 255}));
}

TEST(PnmDecoder, RawSamplesAboveAByteTakeTwoBytesAndAreScaled)
{
    Page page = Decode("P5 3 1 1000\n\x00\x00\x01\xF4\x03\xE8"s);
    ASSERT_EQ(page.result, 0);
    EXPECT_EQ(page.Sample(0, 0, 0), 0u);
    EXPECT_EQ(page.Sample(1, 0, 0), 127u);
    EXPECT_EQ(page.Sample(2, 0, 0), 255u);
    page = Decode("P6 1 1 65535\n\xFF\xFF\x80\x00\x00\x01"s);
    ASSERT_EQ(page.result, 0);
    EXPECT_EQ(page.Sample(0, 0, 0), 255u);
    EXPECT_EQ(page.Sample(0, 0, 1), 127u);
    EXPECT_EQ(page.Sample(0, 0, 2), 0u);
    EXPECT_EQ(Decode("P5 1 1 1000\n\x03\xE9"s).result, -7);
}

TEST(PnmDecoder, HeadersAnswerTheFamilysCodes)
{
    struct Case {
        std::string bytes;
        int32_t result;
    };
    const std::string longToken(257, '1');
    const Case cases[] = {
        {"P2 3 2 255 ", 0},
        {"P2 3 2 255", -7},  // the host cannot supply the byte after the maximum
        {"P2", -1},          // fewer than 3 bytes
        {"P7 3 2 255 ", -6}, // no class's magic
        {"Q2 3 2 255 ", -6},
        {"P2 \0 3 2 255 "s, -1}, // a NUL byte where white space is skipped
        {"P2 # no end", -1},     // a comment that runs out
        {"P2 3\0 2 255 "s, -5},  // a NUL byte inside a token
        {"P2 x 2 255 ", -1},     // no number
        {"P2 " + longToken + " 2 255 ", -1},
        {"P2 " + longToken.substr(1) + " 2 255 ", -7}, // 256 characters read, but far too wide
        {"P2 000000000000000000000003 2 255 ", 0},
        {"P2 12#a 2 255 ", 0},
        {"P2 0 2 255 ", -7}, // no pixels
        {"P2 3 0 255 ", -7},
        {"P2 -3 2 255 ", -7}, // negative as a 32-bit number
        {"P2 3 4294967295 255 ", -7},
        {"P2 3 99999999999999999999 255 ", -7},
        {"P2 3 2 0 ", -7},     // a maximum of 0 would divide by zero
        {"P5 3 2 65536 ", -7}, // no raw sample holds it
        {"P2 3 2 65536 ", 0},
        {"P6 30000 30000 255 ", -7}, // stride times height beyond a DIB's 32-bit size
        {"P4 70000 30000 ", 0},
        {"P1 2147483647 20 ", -7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeaderResult(c.bytes), c.result) << c.bytes;
}

TEST(PnmDecoder, AFailedHeaderReadIsRepeatedFromTheStart)
{
    std::string bytes = "P2 3 2 255 ";
    MemoryPicture picture("", bytes);
    bool refuse = true;
    picture.record.readUserData = &refuse;
    picture.record.read = [](void* user, std::size_t wanted, std::size_t* available) -> int32_t {
        if (*static_cast<bool*>(user) && wanted > 4)
            return 0;
        *available = wanted;
        return 1;
    };
    PgmDecoder decoder(picture.record);
    IdpImageInfo info{};
    EXPECT_EQ(decoder.GetImageInfo(&info), -7);
    IdpPageInfo page{};
    EXPECT_EQ(decoder.GetPageInfo(0, &page), -7);
    refuse = false;
    ASSERT_EQ(decoder.GetImageInfo(&info), 0);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.bitsPerChannel, 8);
    EXPECT_EQ(info.pageCount, 1);
    EXPECT_EQ(decoder.GetPageInfo(1, &page), -9);
    ASSERT_EQ(decoder.GetPageInfo(0, &page), 0);
    EXPECT_EQ(page.flags, 4u);
    EXPECT_EQ(page.width, 3);
}

TEST(PnmDecoder, RowsAnswerTheFamilysCodes)
{
    struct Case {
        std::string bytes;
        int32_t result;
    };
    const Case cases[] = {
        {"P2 2 1 15 0 16 ", -7},    // above the maximum
        {"P2 2 1 15 0 -1 ", -7},    // negative
        {"P2 1 1 255 000255 ", -1}, // six characters
        {"P2 1 1 255 00255 ", 0},
        {"P2 2 1 255 0 x ", -1},    // no number
        {"P2 2 1 255 0 \0 1"s, -1}, // a NUL byte ends the text
        {"P2 2 1 255 0 # to the end 1", -1},
        {"P1 3 1 012", -1},                                // not a pixel character
        {"P1 3 1 01", -1},                                 // the data ends
        {"P5 2 1 100\n\x05\xC8"s, -7},                     // a raw sample above the maximum
        {"P6 2 2 255\n\x01\x02\x03\x04\x05\x06\x07"s, -5}, // stops in the middle of a row
        {"P4 9 2\n\x01\x02\x03"s, -5},
        {"P5 2 1 1000\n\x00\x01\x02"s, -5},
        {"P6 2147483 1 255\n\x01\x02\x03"s, -5}, // far more pixels than bytes: no block is made
        {"P3 9999 999 255 1 2 3", -1},           // far more samples than the text can hold
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.bytes).result, c.result) << c.bytes;
}

TEST(PnmDecoder, EveryDecodeStartsAfterTheHeaderAgain)
{
    std::string bytes = "P3 2 1 255 1 2 3 4 5 6";
    MemoryPicture picture("", bytes);
    PpmDecoder decoder(picture.record);
    IdpImageInfo info{};
    ASSERT_EQ(decoder.GetImageInfo(&info), 0);
    Page first = DecodeWhole(CallsOf(decoder));
    Page byRows = DecodeByRows(CallsOf(decoder));
    Page again = DecodeWhole(CallsOf(decoder));
    ASSERT_EQ(again.result, 0);
    EXPECT_EQ(first.rows, again.rows);
    EXPECT_EQ(first.rows, byRows.rows);
    IdpDecodeStep step{};
    PpmDecoder fresh(picture.record);
    EXPECT_EQ(fresh.PageDecodeStep(&step), -1) << "a step without a start";
}

// Small files of every kind, both forms, each mutated many times: no decode may read or write
// out of bounds, and a failure never leaves a block behind.
TEST(PnmDecoder, MutatedFilesNeverCrashTheDecoder)
{
    const std::string seeds[] = {
        "P1\n# c\n5 3\n1 0 1 0 1\n01010\n11111\n",
        "P4 11 3\n\xAA\x55\x0F\xF0\x12\x34"s,
        "P2 4 2 # c\n15 0 1 2 3\n4 5 6 15\n",
        "P5 3 2 255\n\x01\x02\x03\x04\x05\x06"s,
        "P5 2 2 1000\n\x00\x01\x02\x03\x03\xE8\x00\x00"s,
        "P3 2 2 255 255 0 0 0 255 0 0 0 255 9 9 9\n",
        "P6 3 1 255\n\x01\x02\x03\x04\x05\x06\x07\x08\x09"s,
        "P6 1 2 65535\n\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C"s,
    };
    const char interesting[] = {'0', '1', '9', ' ', '\n', '#', '\0', '-', 'P', '\xFF'};
    std::mt19937 random(20261214);
    int decoded = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string bytes = seeds[random() % std::size(seeds)];
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0 && !bytes.empty(); --edits) {
            std::size_t at = random() % bytes.size();
            switch (random() % 5) {
            case 0:
                bytes[at] = static_cast<char>(random());
                break;
            case 1:
                bytes[at] = interesting[random() % std::size(interesting)];
                break;
            case 2:
                bytes.insert(at, 1, interesting[random() % std::size(interesting)]);
                break;
            case 3:
                bytes.erase(at, 1 + random() % 3);
                break;
            default:
                bytes.resize(at);
                break;
            }
        }
        MemoryPicture picture("", bytes);
        for (char magic : {'1', '2', '3'}) {
            auto decoder = Make(magic, picture.record);
            IdpImageInfo info{};
            if (decoder->GetImageInfo(&info) != 0)
                continue;
            Page page = DecodeWhole(CallsOf(*decoder));
            auto rows = Make(magic, picture.record);
            Page byRows = DecodeByRows(CallsOf(*rows));
            EXPECT_EQ(page.result, byRows.result) << bytes;
            decoded += page.result == 0;
        }
    }
    EXPECT_GT(decoded, 100) << "the mutations should leave many files readable";
}

} // namespace

#pragma once
// BmpDecoder: the Windows and OS/2 bitmap decoder of the standard picture plug-in (format code
// "BMP"), read here without a library: the 12-byte core header and the 40-, 52-, 56-, 108- and
// 124-byte information headers; 1, 4, 8, 16, 24 and 32 bits per pixel; uncompressed,
// BI_RLE4, BI_RLE8 and BI_BITFIELDS; rows stored bottom-up or top-down. Indexed pictures are
// delivered as indices with their palette (the declared entries, the rest black), the others
// as 24-bit colour, or as 32-bit colour with alpha when a bit-field header of 56 bytes or more
// has an alpha mask; a channel of n bits becomes value * 255 / (2^n - 1), rounded down. Rows
// go out in the file's order, bottom-up or top-down.
//
// Threads: as IdpDecoder (one thread at a time per object).

#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <cstdint>
#include <memory>

class BmpDecoder : public IdpDecoder {
public:
    explicit BmpDecoder(const IdpOpenRecord& source);
    ~BmpDecoder() override;

    int32_t GetImageInfo(IdpImageInfo* info) override;
    int32_t GetPageInfo(int32_t page, IdpPageInfo* info) override;
    int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output) override;
    int32_t PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info) override;
    int32_t PageDecodeStep(IdpDecodeStep* step) override;
    int32_t PageDecodeStop() override;

    struct Header {
        std::uint32_t pixelOffset = 0; // from the start of the file
        std::uint32_t headerSize = 0;
        int32_t width = 0;
        int32_t height = 0; // always positive; topDown says the order
        bool topDown = false;
        int bits = 0;
        std::uint32_t compression = 0;
        std::uint32_t masks[4] = {};        // red, green, blue, alpha (0: none), for 16 and 32 bits
        int paletteCount = 0;               // the entries read: those declared, at most 256
        std::uint8_t palette[256 * 4] = {}; // blue, green, red, 0
    };
    struct State; // the rows under way

private:
    int32_t ReadHeader();
    int32_t ReadFileHeader();
    int32_t ReadPalette(std::uint32_t paletteStart, std::uint32_t entrySize, std::uint32_t declared);
    int32_t PrepareRows(const IdpDecodeParams* params, IdpDecodeStartInfo* start);
    int32_t ReadRawRow(std::uint8_t* row);
    int32_t DecodeRunRow(std::uint8_t* row);
    bool NextByte(std::uint8_t* byte);
    int DeliveredBits() const { return header_.bits <= 8 ? header_.bits : header_.masks[3] != 0 ? 32 : 24; }

    Header header_;
    bool headerRead_ = false;
    std::unique_ptr<State> state_;
};

#pragma once
// PictDecoder: Apple PICT pictures of versions 1 and 2. The opcodes are read up to the first
// bitmap the picture holds, whose rows make the page: 8-bit palette indices for bitmaps and
// pixel maps of 1, 2, 4 and 8 bits, 24-bit rows for pixel maps of 16 and 32 bits. Drawing,
// text and everything after the first bitmap are not shown.
//
// Threads: as IdpDecoder (one thread at a time per object).

#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <cstdint>
#include <vector>

class PictDecoder : public IdpDecoder {
public:
    explicit PictDecoder(const IdpOpenRecord& source);

    int32_t GetImageInfo(IdpImageInfo* info) override;
    int32_t GetPageInfo(int32_t page, IdpPageInfo* info) override;
    int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output) override;
    int32_t PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info) override;
    int32_t PageDecodeStep(IdpDecodeStep* step) override;
    // Ends the decode and forgets the header too: the next description reads it again.
    int32_t PageDecodeStop() override;

    // The most bytes a page may take: a DIB's size fields are 32-bit.
    static constexpr std::uint64_t kMaxPageBytes = 0x7FFFFFFFu - 40 - 1024;

private:
    struct Rect {
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
    };
    // What the first bitmap opcode says of its rows.
    struct Bitmap {
        std::uint32_t opcode = 0;
        std::uint32_t rowBytesWord = 0;
        bool pixelMap = false;
        Rect bounds;
        std::uint32_t pixelSize = 1;
        std::uint32_t componentCount = 1;
    };
    enum RowMode { kPlanes = 1, kBytes = 2, kPacked = 3 };

    int32_t ReadHeader();
    int32_t EnsureHeader();
    int32_t FindPictureStart();

    // The input, every offset checked against the data's size: a skip that leaves the data
    // and a read of bytes the host cannot supply answer -7.
    int32_t Skip(std::uint64_t count);
    int32_t ReadBytes(std::uint8_t* to, std::size_t count);
    int32_t Read16(std::uint32_t* value);
    int32_t Read32(std::uint32_t* value);
    int32_t ReadRect(Rect* rect);

    // Scans the opcodes from the first one up to the first bitmap and reads its header.
    int32_t ScanToBitmap(Bitmap* bitmap);
    int32_t ReadOpcode(std::uint32_t* opcode);
    int32_t SkipOpcode(std::uint32_t opcode);
    int32_t SkipRegion();
    int32_t SkipPattern();
    int32_t ReadPixelMap(Bitmap* bitmap);
    int32_t ReadColourTable(bool keep);
    int32_t ReadBitmapHeader(std::uint32_t opcode, Bitmap* bitmap);
    int32_t ReadDirectHeader(std::uint32_t opcode, Bitmap* bitmap);
    int32_t TakeGeometry(const Bitmap& bitmap);

    int32_t SetUpRows(const Bitmap& bitmap);
    // The next packed (or raw) row into unpacked_, units of unitBytes_ at a time.
    int32_t UnpackRow();
    int32_t DecodeRow();

    int version_ = 0;
    std::size_t firstOpcode_ = 0;
    bool scanned_ = false;
    int32_t headerResult_ = kIdpInternal;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t bitsPerChannel_ = 0;
    int32_t channels_ = 0;
    std::uint32_t depth_ = 0;
    // The colours of the pixel values: an entry at its value (or at its place in the table when
    // the table says so), blue, green, red and 0.
    std::uint8_t palette_[1024] = {};

    RowMode mode_ = kBytes;
    std::uint32_t rowBytes_ = 0;
    std::size_t unpackedLength_ = 0;
    std::size_t capacity_ = 0;
    std::uint32_t componentCount_ = 0;
    std::uint32_t pixelSize_ = 0;
    std::size_t unitBytes_ = 1;
    std::vector<std::uint8_t> unpacked_;
    std::vector<std::uint8_t> row_;
    bool decoding_ = false;
    int32_t rowsDone_ = 0;
    IdpProgressCallback progress_ = nullptr;
    void* progressUserData_ = nullptr;
};

#pragma once
// PixDecoder: Alias PIX pictures of 24 bits per pixel. A 10-byte big-endian header (width,
// height, two offsets the picture does not use, bits per pixel) is followed by the rows, top
// row first, each a sequence of 4-byte runs (count, blue, green, red) that never continue into
// the next row. The file is one page, delivered row by row as 24-bit rows. The format has no
// signature: only a source named "*.pix" (in any letter case) is taken for one.
//
// Threads: as IdpDecoder (one thread at a time per object).

#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <cstdint>
#include <memory>

class PixDecoder : public IdpDecoder {
public:
    explicit PixDecoder(const IdpOpenRecord& source);

    int32_t GetImageInfo(IdpImageInfo* info) override;
    int32_t GetPageInfo(int32_t page, IdpPageInfo* info) override;
    int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output) override;
    int32_t PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info) override;
    int32_t PageDecodeStep(IdpDecodeStep* step) override;
    // Ends the pass and forgets the header too: the next description reads it again.
    int32_t PageDecodeStop() override;

    static constexpr int kHeaderBytes = 10;

private:
    int32_t ReadHeader();
    int32_t EnsureHeader();
    int32_t DecodeRow();

    bool headerRead_ = false;
    int32_t headerResult_ = kIdpInternal;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::size_t stride_ = 0;
    std::unique_ptr<std::uint8_t[]> row_;
    int32_t rowsDone_ = 0;
    IdpProgressCallback progress_ = nullptr;
    void* progressUserData_ = nullptr;
};

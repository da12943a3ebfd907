#pragma once
// IcnDecoder: ICN pictures. A 72-byte text header (the magic " 9642916", then decimal numbers
// at fixed offsets: the colour map's length in bytes, bytes per pixel, width and height) is
// followed by the planar colour map (all reds, then all greens, then all blues) and the rows,
// top row first, without fill bytes: palette indices of 8 bits, or three bytes per pixel that
// are taken in the order a DIB keeps them. The file is one page.
//
// Threads: as IdpDecoder (one thread at a time per object).

#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <cstdint>
#include <memory>

class IcnDecoder : public IdpDecoder {
public:
    explicit IcnDecoder(const IdpOpenRecord& source);

    int32_t GetImageInfo(IdpImageInfo* info) override;
    int32_t GetPageInfo(int32_t page, IdpPageInfo* info) override;
    // The DIB says how many colours the palette holds (its colours-used field); after a cancel
    // or a failed row the block stays in the output with the rows read so far.
    int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output) override;
    int32_t PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info) override;
    int32_t PageDecodeStep(IdpDecodeStep* step) override;
    int32_t PageDecodeStop() override;

    static constexpr int kHeaderBytes = 72;

private:
    int32_t ReadHeader();
    int32_t EnsureHeader();
    // Reads the colour map from the position into palette (4 bytes an entry: blue, green, red,
    // 0), or only moves past it when palette is null.
    int32_t ReadColourMap(std::uint8_t* palette);
    // Reads the next file row into row; indices beyond the palette are brought into it.
    int32_t ReadRow(std::uint8_t* row);
    int PaletteEntries() const { return bits_ == 8 ? colours_ : 0; }

    bool headerRead_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t bits_ = 0;
    int32_t colours_ = 0;
    std::size_t rowLength_ = 0;
    std::unique_ptr<std::uint8_t[]> row_;
    int32_t rowsDone_ = 0;
    RowProgress progress_; // of the band-by-band decode under way
};

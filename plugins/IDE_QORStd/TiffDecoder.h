#pragma once
// TiffDecoder: the TIFF decoder of the standard picture plug-in (format code "TIFF"), through
// libtiff reading the host's input stream. Every directory is a page. Grey, palette, RGB and
// RGBA pages of 1, 2, 4, 8 or 16 bits per sample, in strips or tiles, are read sample by
// sample: grey pages come as 8-bit grey with a grey palette, palette pages as 8-bit indices
// with their colours, the others as 24-bit colour or 32-bit colour with alpha. 16-bit samples
// are rounded to 8 bits, or, in a whole-page decode that asks for the decoder's own depth,
// come whole as 16-bit grey or 64-bit colour. Every other kind of page (CMYK, YCbCr, Lab,
// separate planes, other depths) goes through libtiff's RGBA reader. libtiff's messages go
// nowhere.
//
// Threads: as IdpDecoder (one thread at a time per object).

#include "plugins/IDE_QORStd/RowDecoder.h"

#include <cstdint>
#include <memory>

class TiffDecoder : public RowDecoder {
public:
    explicit TiffDecoder(const IdpOpenRecord& source);
    ~TiffDecoder() override;

    int32_t GetImageInfo(IdpImageInfo* info) override;
    int32_t GetPageInfo(int32_t page, IdpPageInfo* info) override;
    int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output) override;

    // Directories beyond this many are not pages.
    static constexpr int32_t kMaxPages = 4096;

    struct State; // libtiff's objects, kept out of this header

protected:
    int32_t BeginRows(const IdpDecodeParams& params, IdpDecodeStartInfo* start) override;
    int32_t ProduceRow(int32_t y, std::uint8_t* row) override;
    void EndRows(bool complete) override;

private:
    int32_t Open();
    int32_t SelectPage(int32_t page);
    int32_t StartReading();
    int32_t DecodeDeep(const IdpDecodeParams& params, IdpDecodeOutput* output);

    std::unique_ptr<State> state_;
    int32_t pageCount_ = 0;
};

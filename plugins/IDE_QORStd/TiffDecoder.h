#pragma once
// TiffDecoder: the TIFF decoder of the standard picture plug-in (format code "TIFF"), through
// libtiff reading the host's input stream. Every directory is a page. Grey, palette, RGB and
// RGBA pages of 1, 2, 4, 8 or 16-bit integer samples or 16, 32 or 64-bit floating-point samples
// (0.0 to 1.0 spanning the levels, clamped), in strips or tiles, contiguous or in separate
// planes of whole bytes, are read sample by sample: grey pages come as 8-bit grey with a grey
// palette, palette pages as 8-bit indices with their colours, the others as 24-bit colour or
// 32-bit colour with straight alpha (associated alpha is divided out). Pages of 16-bit or
// floating-point samples count as 16 bits per channel: they are rounded to 8 bits, or, when
// full depth is asked for, come whole as 16-bit grey or 64-bit colour. Every other kind of page
// (CMYK, YCbCr, Lab, other depths) goes through libtiff's RGBA reader, whose colours are
// divided by their alpha again. libtiff's messages go nowhere.
//
// The rows of an uncompressed page in strips are read straight from the host's data; the
// others a strip or a row of tiles at a time. No buffer grows beyond what the page needs (a
// tile may reach a little past a small page), and libtiff reads the file's tables of strips
// only as far as they are used, so a small file cannot make the decoder allocate more than
// the page it describes.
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
    int32_t StartDirect();
    int32_t StartRgba();

    std::unique_ptr<State> state_;
    int32_t pageCount_ = 0;
};

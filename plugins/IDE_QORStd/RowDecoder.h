#pragma once
// RowDecoder: the band-by-band delivery that the GIF, TIFF and WebP decoders of the standard
// picture plug-in share. A decoder prepares a page (BeginRows), then writes its rows top-down
// one at a time (ProduceRow); this class hands each row to the host with the step's band and
// counts, calls the host's progress callback after every row and stops with the cancelled
// code when it answers 0. The whole-page decode has the rows written straight into the page's
// packed DIB, with the same progress.
//
// Threads: as IdpDecoder (one thread at a time per object).

#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class RowDecoder : public IdpDecoder {
public:
    explicit RowDecoder(const IdpOpenRecord& source);
    ~RowDecoder() override;

    int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output) override;
    int32_t PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* start) override;
    int32_t PageDecodeStep(IdpDecodeStep* step) override;
    int32_t PageDecodeStop() override;

    // Copies up to count bytes from offset, asking the host for them first; answers how many
    // there were (fewer at the end of the data, 0 past it).
    std::size_t ReadAt(std::size_t offset, void* destination, std::size_t count);
    std::size_t DataSize() const { return source_.size; }

protected:
    // Prepares the page of params for delivery and fills the start block's width, height,
    // bits per pixel (8, 24 or 32; 16 or 64 with its compression when full depth is asked for)
    // and palette; anything but kIdpOk ends the decode.
    virtual int32_t BeginRows(const IdpDecodeParams& params, IdpDecodeStartInfo* start) = 0;
    // Writes top-down row y into row (the row's pixels, without padding); called for every row
    // in order.
    virtual int32_t ProduceRow(int32_t y, std::uint8_t* row) = 0;
    // The delivery ended, after the last row (complete) or early.
    virtual void EndRows(bool complete) = 0;

    // The information of an 8-bit RGB (or RGBA with alpha) canvas whose pages all share one
    // size, as animations are: more than one page marks the picture animated.
    static void DescribeCanvas(IdpImageInfo* info, const char* formatCode, int32_t width, int32_t height, bool alpha,
                               int32_t pageCount);
    static void DescribeCanvasPage(IdpPageInfo* info, int32_t width, int32_t height, bool alpha, int32_t frameDelay);

private:
    // BeginRows and the checks that both ways of decoding need.
    int32_t Prepare(const IdpDecodeParams& params, IdpDecodeStartInfo* start);
    int32_t DecodeRowsInto(const IdpDecodeParams& params, const IdpDecodeStartInfo& start, std::uint8_t* rows);
    void Abandon();

    bool delivering_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t rowsDone_ = 0;
    std::unique_ptr<std::uint8_t[]> row_;
    IdpProgressCallback progress_ = nullptr;
    void* progressUserData_ = nullptr;
};

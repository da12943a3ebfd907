#pragma once
// JpegDecoder: the JPEG decoder of the standard picture plug-in (format code "JPG"), baseline
// and progressive files through libjpeg. A page is delivered top-down as 24-bit colour, or
// 8-bit grey with a grey palette; when the host shows the page smaller, the DCT scales it
// down by 1/2, 1/4 or 1/8 while it decodes, never below the size the host shows.
//
// Threads: as IdpDecoder (one thread at a time per object).

#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <cstdint>
#include <memory>

class JpegDecoder : public IdpDecoder {
public:
    explicit JpegDecoder(const IdpOpenRecord& source);
    ~JpegDecoder() override;

    int32_t GetImageInfo(IdpImageInfo* info) override;
    int32_t GetPageInfo(int32_t page, IdpPageInfo* info) override;
    int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output) override;
    int32_t PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info) override;
    int32_t PageDecodeStep(IdpDecodeStep* step) override;
    int32_t PageDecodeStop() override;

    // The DCT scale denominator (1, 2, 4 or 8) for a picture shown at a size: the largest
    // that keeps both sides at least as large as shown; 1 when a shown side is 0 or less.
    static int ScaleDenominator(int32_t width, int32_t height, int32_t showWidth, int32_t showHeight);

    struct State; // libjpeg's objects, kept out of this header

private:
    int32_t ReadHeader();
    int32_t StartReading();
    int32_t StartOutput(const IdpDecodeParams* params, IdpDecodeStartInfo* start);
    int32_t DecodeIntoBlock(const IdpDecodeParams* params, IdpDecodeOutput* output);
    void EndDecode();

    std::unique_ptr<State> state_;
    bool headerRead_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t channels_ = 0;
};

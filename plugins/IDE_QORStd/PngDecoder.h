#pragma once
// PngDecoder: the PNG decoder of the standard picture plug-in (format code "PNG"), every colour
// type and bit depth through libpng. A page is delivered as the host's formats allow:
// palette pictures as 1-, 4- or 8-bit indices with their palette (2-bit indices widened to
// 8), grey as 1-, 4- or 8-bit levels with a grey palette (2-bit widened to 8), colour as
// 24-bit; a picture with transparency (an alpha channel or tRNS) as 32-bit blue, green, red
// and straight alpha, as the GIF and WebP decoders deliver theirs. 16-bit samples go out
// rounded to 8 bits, except in a decode that asks for full depth (at once or band by band),
// which gets them whole: 16-bit grey, or four 16-bit words per pixel with the fourth 65535 (no
// alpha). Gamma and colour chunks are left alone. No chunk may claim more bytes than the file
// has.
//
// Interlaced (Adam7) pictures are delivered pass by pass as single rows in any order, each
// row as far as the passes so far have filled it; non-interlaced pictures top-down.
//
// Threads: as IdpDecoder (one thread at a time per object).

#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <cstdint>
#include <memory>

class PngDecoder : public IdpDecoder {
public:
    explicit PngDecoder(const IdpOpenRecord& source);
    ~PngDecoder() override;

    int32_t GetImageInfo(IdpImageInfo* info) override;
    int32_t GetPageInfo(int32_t page, IdpPageInfo* info) override;
    int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output) override;
    int32_t PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info) override;
    int32_t PageDecodeStep(IdpDecodeStep* step) override;
    int32_t PageDecodeStop() override;

    std::size_t DataSize() const { return source_.size; }

    struct State; // libpng's objects and the row buffers, kept out of this header

private:
    int32_t ReadHeader();
    int32_t BeginReading();
    int32_t PrepareRows(const IdpDecodeParams* params, IdpDecodeStartInfo* start);
    int32_t ReadNextRow(int32_t* y);
    void EndDecode();
    bool IsDeep() const { return deep_ && depth_ == 16; }
    int DeliveredBits() const;

    std::unique_ptr<State> state_;
    bool headerRead_ = false;
    bool deep_ = false; // the decode under way delivers 16-bit samples whole
    int32_t width_ = 0;
    int32_t height_ = 0;
    int depth_ = 0;
    int colourType_ = 0;
    bool interlaced_ = false;
    bool alpha_ = false; // an alpha channel or a transparent colour
};

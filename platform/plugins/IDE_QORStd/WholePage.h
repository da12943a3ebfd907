#pragma once
// The whole-page decode of the band-by-band decoders of the standard picture plug-in: runs
// PageDecodeStart, every PageDecodeStep and PageDecodeStop and gathers the rows into one
// packed DIB, placing each row where its band says, so that rows delivered bottom-up or in
// any order (interlaced pictures) land in their place. Pages of 8 bits or fewer carry the
// colour table their depth implies (2, 16 or 256 entries), as DIB readers expect.
//
// Threads: as the decoder it is given (one thread at a time per decoder).

#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <cstdint>

// The biCompression values of the deep pages: one 16-bit grey sample per pixel, and four
// 16-bit words per pixel (red, green, blue, fourth).
constexpr std::uint32_t kDibGrey16 = 1000;
constexpr std::uint32_t kDibDeepRgb = 1001;

// The largest block of pixel rows a page may take: a DIB's size fields are 32-bit.
constexpr std::uint64_t kMaxPageBytes = 0x7FFFFFFFu;

// Decodes the page into output->dib (malloc'd, the host's once stored). On failure nothing
// is left in the output. compression goes into the header (0, or a deep value above, which
// needs 16 or 64 bits per pixel).
int32_t DecodeWholePageByRows(IdpDecoder& decoder, const IdpDecodeParams* params, IdpDecodeOutput* output,
                              std::uint32_t compression = 0);

// The step fields of one delivered row y (from the top) of a page of the given width, after
// done rows of inAll; the units run to 10000.
void FillRowStep(IdpDecodeStep* step, const std::uint8_t* pixels, int32_t y, int32_t width, int32_t done,
                 int32_t inAll);

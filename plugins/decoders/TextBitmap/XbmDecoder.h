#pragma once
// XbmDecoder: X bitmaps, C source that defines the width and the height and then an array of
// hexadecimal byte values, eight pixels each with the leftmost in the least significant bit.
// The file is one page of 1 bit per pixel: palette entry 0 white, entry 1 black.
//
// The header is the two #define lines (one /* comment */ may come first). Decoding at once
// goes to the first '{' after them; band by band, the declaration line must follow the height
// line directly and the values start on the line after it.
//
// Threads: as IdpDecoder (one thread at a time per object).

#include "plugins/decoders/TextBitmap/TextDecoder.h"

#include <cstdint>
#include <memory>

class XbmDecoder : public TextDecoder {
public:
    explicit XbmDecoder(const IdpOpenRecord& source);

    int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output) override;
    int32_t PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info) override;

private:
    int32_t ReadHeader() override;
    int32_t ReadDefine(const char* suffix, std::uint32_t* value);
    // Decodes the next row into row: its bytes, then 255 up to the stride.
    int32_t DecodeRow(std::uint8_t* row) override;
    std::uint8_t NextValue(int32_t* result);
};

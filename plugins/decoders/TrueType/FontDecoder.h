#pragma once
// FontDecoder: a TrueType font (or the first font of a collection) shown as a picture of a
// sample text drawn in it. The font's name is read from its name table; the sample is drawn
// with FreeType from the bytes in memory (nothing is installed or copied), in the settings
// the picture was opened with, into one page: a 24-bit raster of the text's extent, the text's
// ascender line at its top. The page is decoded at once only.
//
// Threads: as IdpDecoder (one thread at a time per object); each object has its own FreeType
// library.

#include "plugins/decoders/TrueType/FontSampleSettings.h"
#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <cstdint>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

class FontDecoder : public IdpDecoder {
public:
    explicit FontDecoder(const IdpOpenRecord& source);
    ~FontDecoder() override;

    int32_t GetImageInfo(IdpImageInfo* info) override;
    int32_t GetPageInfo(int32_t page, IdpPageInfo* info) override;
    // A new raster of the sample on every call.
    int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output) override;

    // The face name from the font's name table: the full name when the table has at most 8
    // records, else the family name of the first US English Windows record; in UTF-8.
    int32_t ReadFaceName();
    const std::string& FaceName() const { return faceName_; }

    // A font file must hold at least this much.
    static constexpr std::size_t kMinimumFile = 4096;
    // The pixels a point of the sample takes: the reference screen's 96 per inch.
    static constexpr int kPixelsPerInch = 96;

private:
    struct Glyph {
        FT_UInt index = 0;
        FT_Pos x = 0; // the pen, 26.6
    };

    // Reads count bytes at an offset of the data: -1 when they lie outside it.
    int32_t ReadAt(std::uint64_t offset, void* to, std::size_t count);
    int32_t Read16At(std::uint64_t offset, std::uint32_t* value);
    int32_t Read32At(std::uint64_t offset, std::uint32_t* value);
    int32_t FindNameTable(std::uint32_t* offset);
    int32_t OpenFace();
    int32_t LayOut();
    void DrawGlyph(const Glyph& glyph, std::uint8_t* rows, std::size_t stride) const;

    bool headerRead_ = false;
    std::string faceName_;
    FontSampleSettings settings_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    std::vector<Glyph> glyphs_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int ascender_ = 0;
};

// A name record's bytes as UTF-8: big-endian UTF-16 for the Unicode and Windows platforms (0
// and 3, and ISO's encoding 1), Mac Roman for the Macintosh platform (1), Latin-1 otherwise.
std::string FontNameText(std::uint32_t platform, std::uint32_t encoding, const std::uint8_t* bytes, std::size_t length);

#pragma once
// XpmDecoder: X pixmaps of version 3, C source that holds an array of strings: the values
// (width, height, colour count, characters per pixel), one string per colour (a pixel code and
// its description: keyed values such as "c #FF0000" or "c light goldenrod yellow") and one
// string per row of pixel codes. The file is one page of 24 bits per pixel; the colour none
// is black.
//
// Threads: as IdpDecoder (one thread at a time per object).

#include "plugins/decoders/TextBitmap/TextDecoder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class XpmDecoder : public TextDecoder {
public:
    explicit XpmDecoder(const IdpOpenRecord& source);

    int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output) override;
    int32_t PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info) override;

    // The most colours a pixmap may have.
    static constexpr std::uint32_t kMaxColours = 511;

private:
    struct Colour {
        std::string code;
        std::uint8_t blue = 0;
        std::uint8_t green = 0;
        std::uint8_t red = 0;
    };

    int32_t ReadHeader() override;
    // The text up to the next double quote, which the position then stands past; false when
    // it is longer than the longest string a pixmap holds or the text ends first.
    bool ReadQuoted(std::string* text, std::size_t limit);
    int32_t ReadColour(Colour* colour);
    void IndexCodes();
    int32_t PrepareRows();
    // Decodes the next row's pixels into row (blue, green, red) and zeroes the rest of the
    // stride.
    int32_t DecodeRow(std::uint8_t* row) override;
    // The colour of a pixel code: the first entry with that code, or null.
    const Colour* Find(const std::uint8_t* code) const;

    std::uint32_t charsPerPixel_ = 0;
    std::vector<Colour> colours_;
    // Pixel codes of one or two characters are looked up in a table by value; longer ones by
    // hashing. Both hold the first entry of each code.
    std::vector<std::int16_t> shortCodes_;
    std::unordered_map<std::string_view, const Colour*> longCodes_;
};

// The red, green and blue of a colour description, or -7 (no key; a bad '#' value; a name
// that is not in the colour table).
int32_t ParseXpmColour(std::string_view description, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue);

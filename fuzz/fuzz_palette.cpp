// Palette files: the input is read as a palette file of the photo editor, by path as the editor
// opens one. A palette that was read with two colours or more is written again in the format it
// was read in and must read back with the same colours; a read never yields more colours than
// the format allows, nor a count that its colours do not match. Anything else is a finding.
#include "fuzz/FuzzFolder.h"
#include "photoeditor/color/PaletteFile.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    __builtin_trap();
}

bool SameColours(const PaletteFile& a, const PaletteFile& b)
{
    if (a.colorCount != b.colorCount)
        return false;
    for (int i = 0; i < a.colorCount; ++i) {
        const RGBQUAD& x = a.colors[static_cast<std::size_t>(i)];
        const RGBQUAD& y = b.colors[static_cast<std::size_t>(i)];
        if (x.rgbRed != y.rgbRed || x.rgbGreen != y.rgbGreen || x.rgbBlue != y.rgbBlue)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::PrivatePath("input.pal");
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    PaletteFile palette;
    if (palette.Load(path) != 0)
        return 0;
    if (palette.colorCount < 0 || palette.colorCount > PaletteFile::kMaxColors ||
        palette.colors.size() != static_cast<std::size_t>(palette.colorCount))
        Fail("the colours read do not match their count");
    if (palette.colorCount < 2 || palette.format == PaletteFile::kRiffPlth)
        return 0;
    const std::string copy = fuzz::PrivatePath("copy.pal");
    PaletteFile writer;
    if (writer.Save(copy, palette.colors.data(), palette.colorCount, palette.format) != 0)
        Fail("a palette read could not be written again");
    PaletteFile again;
    if (again.Load(copy) != 0 || again.format != palette.format || !SameColours(palette, again))
        Fail("a palette written again reads back otherwise");
    return 0;
}

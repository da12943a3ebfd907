#pragma once
// Palette files: the text format whose first line is "JASC-PAL" and the RIFF palette
// ("RIFF" ... "PAL data"). RIFF entries keep the program's blue, green, red, 0 order in both
// directions, as the palettes the editor has always written hold them.
//
// Reading is bounded by the file: a palette that declares more colours than it holds gets
// black for the missing ones. Files are written through an atomic replace.
//
// Threads: any; one object per thread.

#include "platform/base/DibLayout.h"

#include <string>
#include <vector>

class PaletteFile {
public:
    enum Format : int { kRiff = 0, kText = 1, kRiffPlth = 2 };

    static constexpr int kMaxColors = 1024;
    static constexpr std::size_t kMaxFileSize = 2097152;

    // 0 success; -1 the file cannot be opened, is empty, or a text file has no third line;
    // -2 no path or a file over 2 MB; -4 the read failed; -5 neither format.
    int Load(const std::string& path);
    // -1 without a path or colours, below 2 colours, or when the file cannot be written; 0 on
    // success. More than kMaxColors are cut; an unknown format writes RIFF.
    int Save(const std::string& path, const RGBQUAD* colors, int count, int format);

    int colorCount = 0;
    std::vector<RGBQUAD> colors;
    int format = kRiff;
    int result = 0;

private:
    int ReadText(const std::string& bytes);
    void ReadRiff(const std::string& bytes);
};

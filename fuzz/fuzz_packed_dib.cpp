// Packed DIBs as every caller takes them (the clipboard, stored thumbnails, cameras, the photo
// editor's mask, the screen capture): the input is read as a packed block, with and without a
// colour to put alpha over, and seen where it lies. A picture that was made must hold every
// row its header gives, each of the stride it gives, and be read through whole; a view must
// point inside the block and hold the same size. Anything else is a finding.
#include "imaging/Dib.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    __builtin_trap();
}

// Reads every byte of the rows and the colour table, as a drawing of the picture does.
unsigned ReadThrough(const Dib& dib)
{
    unsigned sum = 0;
    const std::size_t stride = dib.GetStride();
    if (dib.GetImageSize() < stride * static_cast<std::size_t>(dib.GetHeight()))
        Fail("the rows do not fit the picture's size");
    for (LONG y = 0; y < dib.GetHeight(); ++y) {
        const BYTE* row = dib.Row(y);
        for (std::size_t x = 0; x < stride; ++x)
            sum += row[x];
    }
    const RGBQUAD* table = dib.GetColorTable();
    for (DWORD i = 0; table && i < GetDibColorCount(dib.header); ++i)
        sum += table[i].rgbRed;
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const COLORREF white = 0xFFFFFF;
    unsigned sum = 0;
    for (const COLORREF* alpha : {static_cast<const COLORREF*>(nullptr), &white}) {
        if (Dib* dib = DibFromPackedBlock(data, size, alpha)) {
            if (dib->GetWidth() <= 0 || dib->GetHeight() <= 0)
                Fail("a picture was made of no size");
            sum += ReadThrough(*dib);
            DeleteDib(dib);
        }
    }
    std::vector<std::uint8_t> block(data, data + size);
    Dib view;
    if (ViewPackedBlock(block.data(), block.size(), &view)) {
        const auto* begin = reinterpret_cast<const BYTE*>(block.data());
        const auto* bits = static_cast<const BYTE*>(view.bits);
        if (reinterpret_cast<const BYTE*>(view.header) != begin || bits < begin ||
            bits + view.GetImageSize() > begin + block.size())
            Fail("a view points outside its block");
        sum += ReadThrough(view);
    }
    return static_cast<int>(sum & 0);
}

// BMP: the page's own bitmap, bottom-up, with a file header in front. Indexed and grey pages
// keep their colour table; 5-5-5 and 24-bit pages their pixels as they are.

#include "plugins/IDE_QORStd/FormatWriter.h"

#include <cstdio>
#include <cstring>

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

class BmpWriter : public StdioFormatWriter {
public:
    std::int32_t AddPage(const EncodePage& page, const void*, const EncodeProgress& progress) override
    {
        const std::uint64_t imageSize = static_cast<std::uint64_t>(page.stride) * page.height;
        const std::uint32_t colours = static_cast<std::uint32_t>(page.palette.size());
        const std::uint64_t offset = 14 + 40 + 4 * std::uint64_t{colours};
        if (offset + imageSize > 0xFFFFFFFFu)
            return LVX_IEP_TOO_LARGE;
        std::vector<std::uint8_t> head;
        head.push_back('B');
        head.push_back('M');
        Put32(head, static_cast<std::uint32_t>(offset + imageSize));
        Put32(head, 0);
        Put32(head, static_cast<std::uint32_t>(offset));
        Put32(head, 40);
        Put32(head, static_cast<std::uint32_t>(page.width));
        Put32(head, static_cast<std::uint32_t>(page.height));
        Put16(head, 1);
        Put16(head, static_cast<std::uint32_t>(page.bitCount));
        Put32(head, 0); // BI_RGB
        Put32(head, static_cast<std::uint32_t>(imageSize));
        Put32(head, 2835); // 72 dots per inch
        Put32(head, 2835);
        Put32(head, colours);
        Put32(head, 0);
        for (const PaletteEntry& entry : page.palette) {
            head.push_back(entry.blue);
            head.push_back(entry.green);
            head.push_back(entry.red);
            head.push_back(0);
        }
        if (std::fwrite(head.data(), 1, head.size(), file_) != head.size())
            return LVX_IEP_WRITE_FAILED;
        // Bottom-up, as a BMP file stores its rows.
        for (int row = page.height - 1, done = 0; row >= 0; --row, ++done) {
            if (std::fwrite(page.Row(row), 1, page.stride, file_) != page.stride)
                return LVX_IEP_WRITE_FAILED;
            if (!progress.Report(done + 1, page.height))
                return LVX_IEP_CANCELLED;
        }
        return 0;
    }
};

std::vector<std::int32_t> BmpPixelFormats(const void*)
{
    return {LVX_PF_RGB24, LVX_PF_PALETTE8, LVX_PF_PALETTE4, LVX_PF_PALETTE1, LVX_PF_GREY8, LVX_PF_GREY4, LVX_PF_GREY1, LVX_PF_RGB555};
}

std::unique_ptr<FormatWriter> MakeBmpWriter()
{
    return std::make_unique<BmpWriter>();
}

} // namespace

const EncoderFormat kBmpEncoderFormat = {
    {0, QORSTD_FORMAT_BMP, "Windows Bitmap", "BMP", "bmp"}, 0, nullptr, nullptr, &BmpPixelFormats, &MakeBmpWriter,
};

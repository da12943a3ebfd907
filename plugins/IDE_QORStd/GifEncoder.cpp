// GIF with giflib: palette and grey pages as they are, 24-bit pages reduced to 256 colours by
// the imaging library's median cut first. Several pages make one file of several images,
// each with its own colour table, on a screen as large as the largest page; the file is
// written when the last page is in, since the screen comes first in a GIF file.

#include "plugins/IDE_QORStd/FormatWriter.h"

#include "imaging/quantize/Quantizers.h"

#include <algorithm>
#include <cstring>

#include <gif_lib.h>

namespace {

std::vector<std::int32_t> GifPixelFormats(const void*)
{
    return {LVX_PF_PALETTE8, LVX_PF_PALETTE4, LVX_PF_PALETTE1, LVX_PF_GREY8, LVX_PF_GREY4, LVX_PF_GREY1, LVX_PF_RGB24};
}

struct GifFrame {
    int width = 0;
    int height = 0;
    std::vector<GifColorType> colours; // a power of two, 2 .. 256
    std::vector<GifPixelType> indices; // width x height, top-down
};

// The table padded to the power of two that GIF asks for.
std::vector<GifColorType> GifColours(const std::vector<PaletteEntry>& palette)
{
    std::size_t size = 2;
    while (size < palette.size())
        size *= 2;
    std::vector<GifColorType> colours(size, GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = GifColorType{palette[i].red, palette[i].green, palette[i].blue};
    return colours;
}

// A 24-bit page reduced to 256 colours by median cut with error diffusion, its rows taken
// bottom row first as a DIB holds them; false when the quantizer could not.
bool QuantizedFrame(const EncodePage& page, GifFrame* frame)
{
    MedianCutQuantizer quantizer;
    if (!quantizer.Init(256, true, page.width, nullptr))
        return false;
    for (int y = page.height - 1; y >= 0; --y)
        quantizer.AddRow(page.Row(y));
    quantizer.SelectColors();
    RGBQUAD table[256] = {};
    quantizer.GetPalette(table);
    std::vector<PaletteEntry> palette;
    for (const RGBQUAD& colour : table)
        palette.push_back(PaletteEntry{colour.rgbBlue, colour.rgbGreen, colour.rgbRed, 0});
    frame->colours = GifColours(palette);
    frame->indices.resize(static_cast<std::size_t>(page.width) * page.height);
    for (int y = page.height - 1; y >= 0; --y)
        quantizer.MapRow(page.Row(y), frame->indices.data() + static_cast<std::size_t>(page.width) * y, page.width);
    return true;
}

void IndexedFrame(const EncodePage& page, GifFrame* frame)
{
    frame->colours = GifColours(page.palette);
    for (int y = 0; y < page.height; ++y) {
        const std::uint8_t* row = page.Row(y);
        for (int x = 0; x < page.width; ++x)
            frame->indices.push_back(static_cast<GifPixelType>(page.Index(row, x)));
    }
}

int BitsFor(std::size_t colours)
{
    int bits = 1;
    while ((std::size_t{1} << bits) < colours)
        ++bits;
    return bits;
}

class GifWriter : public FormatWriter {
public:
    std::int32_t Begin(const std::string& path) override
    {
        path_ = path;
        return 0;
    }

    std::int32_t AddPage(const EncodePage& page, const void*, const EncodeProgress& progress) override
    {
        if (page.width > 65535 || page.height > 65535)
            return LVX_IEP_TOO_LARGE;
        GifFrame frame;
        frame.width = page.width;
        frame.height = page.height;
        if (page.pixelFormat == LVX_PF_RGB24) {
            if (!QuantizedFrame(page, &frame))
                return LVX_IEP_INTERNAL;
        } else {
            IndexedFrame(page, &frame);
        }
        // The rows are ready; they reach the file when the last page is in.
        for (int y = 0; y < page.height; ++y)
            if (!progress.Report(y + 1, page.height))
                return LVX_IEP_CANCELLED;
        frames_.push_back(std::move(frame));
        return 0;
    }

    std::int32_t End() override
    {
        int error = 0;
        GifFileType* gif = EGifOpenFileName(path_.c_str(), false, &error);
        if (!gif)
            return LVX_IEP_WRITE_FAILED;
        const bool written = WriteFrames(gif);
        const bool closed = EGifCloseFile(gif, &error) == GIF_OK;
        return written && closed ? 0 : LVX_IEP_WRITE_FAILED;
    }

private:
    bool WriteFrames(GifFileType* gif)
    {
        int width = 0, height = 0;
        for (const GifFrame& frame : frames_) {
            width = std::max(width, frame.width);
            height = std::max(height, frame.height);
        }
        const GifFrame& first = frames_.front();
        ColorMapObject* screenMap = GifMakeMapObject(static_cast<int>(first.colours.size()), first.colours.data());
        if (!screenMap)
            return false;
        const bool described =
            EGifPutScreenDesc(gif, width, height, BitsFor(first.colours.size()), 0, screenMap) == GIF_OK;
        GifFreeMapObject(screenMap);
        if (!described)
            return false;
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            GifFrame& frame = frames_[i];
            ColorMapObject* map =
                i == 0 ? nullptr : GifMakeMapObject(static_cast<int>(frame.colours.size()), frame.colours.data());
            if (i > 0 && !map)
                return false;
            const bool placed = EGifPutImageDesc(gif, 0, 0, frame.width, frame.height, false, map) == GIF_OK;
            GifFreeMapObject(map);
            if (!placed)
                return false;
            for (int y = 0; y < frame.height; ++y)
                if (EGifPutLine(gif, frame.indices.data() + static_cast<std::size_t>(frame.width) * y, frame.width) !=
                    GIF_OK)
                    return false;
        }
        return true;
    }

    std::string path_;
    std::vector<GifFrame> frames_;
};

std::unique_ptr<FormatWriter> MakeGifWriter()
{
    return std::make_unique<GifWriter>();
}

} // namespace

const EncoderFormat kGifEncoderFormat = {
    {LVX_IEP_MULTI_PAGE, QORSTD_FORMAT_GIF, "CompuServe Graphics Interchange", "GIF", "gif"},
    0,
    nullptr,
    nullptr,
    &GifPixelFormats,
    &MakeGifWriter,
};

#include "plugins/IDE_QORStd/GifDecoder.h"

#include <algorithm>
#include <cstring>

#include <gif_lib.h>

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// The frame row that the k-th line of an interlaced frame of the given height belongs to: the
// four passes hold every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
int32_t InterlacedRow(int32_t k, int32_t height)
{
    const int32_t first = (height + 7) / 8;
    if (k < first)
        return 8 * k;
    k -= first;
    const int32_t second = (height + 3) / 8;
    if (k < second)
        return 4 + 8 * k;
    k -= second;
    const int32_t third = (height + 1) / 4;
    if (k < third)
        return 2 + 4 * k;
    return 1 + 2 * (k - third);
}

// Skips a frame's compressed data; false when the stream ends inside it.
bool SkipImageData(GifFileType* gif)
{
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR)
        return false;
    while (block) {
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
            return false;
    }
    return true;
}

// Skips the rest of an extension after its first block; false when the stream fails.
bool SkipExtension(GifFileType* gif, GifByteType* block)
{
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            return false;
    }
    return true;
}

} // namespace

GifDecoder::GifDecoder(const IdpOpenRecord& source) : RowDecoder(source) {}

GifDecoder::~GifDecoder()
{
    CloseStream();
}

int GifDecoder::ReadStream(GifFileType* gif, unsigned char* buffer, int length)
{
    auto* self = static_cast<GifDecoder*>(gif->UserData);
    if (length <= 0)
        return 0;
    const std::size_t got = self->ReadAt(self->offset_, buffer, static_cast<std::size_t>(length));
    self->offset_ += got;
    return static_cast<int>(got);
}

bool GifDecoder::OpenStream()
{
    CloseStream();
    offset_ = 0;
    int error = 0;
    gif_ = DGifOpen(this, &GifDecoder::ReadStream, &error);
    return gif_ != nullptr;
}

void GifDecoder::CloseStream()
{
    if (gif_) {
        int error = 0;
        DGifCloseFile(gif_, &error);
        gif_ = nullptr;
    }
}

int32_t GifDecoder::ReadStructure()
{
    if (structureRead_)
        return kIdpOk;
    unsigned char signature[6];
    if (ReadAt(0, signature, 6) != 6 ||
        (std::memcmp(signature, "GIF87a", 6) != 0 && std::memcmp(signature, "GIF89a", 6) != 0))
        return kIdpUnknownFormat;
    if (!OpenStream())
        return kIdpCorrupt; // the screen descriptor or the global colour map is cut short
    frames_.clear();
    GraphicsControlBlock control{};
    bool haveControl = false;
    // The walk skips the compressed data: it reads only the descriptors and control blocks.
    bool going = true;
    while (going && static_cast<int>(frames_.size()) < kMaxFrames) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif_, &type) == GIF_ERROR)
            break;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif_) == GIF_ERROR)
                break;
            Frame frame;
            frame.left = gif_->Image.Left;
            frame.top = gif_->Image.Top;
            frame.width = std::max(0, gif_->Image.Width);
            frame.height = std::max(0, gif_->Image.Height);
            frame.interlaced = gif_->Image.Interlace;
            if (haveControl) {
                frame.disposal = control.DisposalMode;
                frame.transparent = control.TransparentColor;
                frame.delay = control.DelayTime * 10;
            }
            haveControl = false;
            frames_.push_back(frame);
            going = SkipImageData(gif_);
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR)
                break;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4)
                haveControl = DGifExtensionToGCB(4, block + 1, &control) == GIF_OK;
            going = SkipExtension(gif_, block);
        } else {
            going = false; // the trailer, or a record giflib does not know
        }
    }
    int32_t screenWidth = gif_->SWidth;
    int32_t screenHeight = gif_->SHeight;
    background_ = 0;
    if (gif_->SColorMap && gif_->SBackGroundColor >= 0 && gif_->SBackGroundColor < gif_->SColorMap->ColorCount) {
        const GifColorType& c = gif_->SColorMap->Colors[gif_->SBackGroundColor];
        background_ = static_cast<std::uint32_t>(c.Blue) | static_cast<std::uint32_t>(c.Green) << 8 |
                      static_cast<std::uint32_t>(c.Red) << 16;
    }
    CloseStream();
    if (frames_.empty())
        return kIdpCorrupt;
    // A screen of no size is taken to be the one that holds every frame.
    if (screenWidth <= 0 || screenHeight <= 0) {
        screenWidth = screenHeight = 0;
        for (const Frame& f : frames_) {
            screenWidth = std::max(screenWidth, f.left + f.width);
            screenHeight = std::max(screenHeight, f.top + f.height);
        }
        if (screenWidth <= 0 || screenHeight <= 0)
            return kIdpCorrupt;
    }
    width_ = screenWidth;
    height_ = screenHeight;
    const Frame& first = frames_[0];
    alpha_ = first.left != 0 || first.top != 0 || first.width < width_ || first.height < height_;
    for (const Frame& f : frames_)
        alpha_ = alpha_ || f.transparent >= 0 || f.disposal == DISPOSE_BACKGROUND;
    structureRead_ = true;
    return kIdpOk;
}

int32_t GifDecoder::GetImageInfo(IdpImageInfo* info)
{
    int32_t result = ReadStructure();
    if (result != kIdpOk)
        return result;
    DescribeCanvas(info, "GIF", width_, height_, alpha_, static_cast<int32_t>(frames_.size()));
    return kIdpOk;
}

int32_t GifDecoder::GetPageInfo(int32_t page, IdpPageInfo* info)
{
    int32_t result = ReadStructure();
    if (result != kIdpOk)
        return result;
    if (page < 0 || page >= static_cast<int32_t>(frames_.size()))
        return kIdpNoSuchPage;
    DescribeCanvasPage(info, width_, height_, alpha_, frames_[static_cast<std::size_t>(page)].delay);
    return kIdpOk;
}

void GifDecoder::ClearScreen()
{
    screen_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), background_);
    saved_.clear();
    current_ = -1;
    currentDone_ = true;
    streamBroken_ = false;
}

// Calls visit(screen row, first screen column, columns) for each row of the frame's rectangle
// that lies on the screen.
template <class Visit>
static void ForEachVisibleRow(const GifDecoder::Frame& f, int32_t width, int32_t height, Visit visit)
{
    if (f.left >= width || f.top >= height)
        return;
    const int32_t columns = std::min(f.width, width - f.left);
    const int32_t bottom = std::min(f.top + f.height, height);
    for (int32_t y = f.top; y < bottom; ++y)
        visit(y, f.left, columns);
}

bool GifDecoder::StartFrame(int index)
{
    if (current_ >= 0) {
        const Frame& done = frames_[static_cast<std::size_t>(current_)];
        std::size_t at = 0;
        ForEachVisibleRow(done, width_, height_, [&](int32_t y, int32_t x, int32_t n) {
            std::uint32_t* row = screen_.data() + static_cast<std::size_t>(y) * width_ + x;
            if (done.disposal == DISPOSE_BACKGROUND) {
                std::fill(row, row + n, background_);
            } else if (done.disposal == DISPOSE_PREVIOUS && at + n <= saved_.size()) {
                std::copy(saved_.begin() + static_cast<std::ptrdiff_t>(at),
                          saved_.begin() + static_cast<std::ptrdiff_t>(at + n), row);
                at += n;
            }
        });
    }
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif_, &type) == GIF_ERROR)
            return false;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif_) == GIF_ERROR)
                return false;
            break;
        }
        if (type != EXTENSION_RECORD_TYPE)
            return false;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR || !SkipExtension(gif_, block))
            return false;
    }
    const ColorMapObject* map = gif_->Image.ColorMap ? gif_->Image.ColorMap : gif_->SColorMap;
    if (!map)
        return false;
    // Indices past the map's end, which a damaged frame may hold, are drawn black.
    std::fill(std::begin(colors_), std::end(colors_), kOpaque);
    const int count = std::min(map->ColorCount, 256);
    for (int i = 0; i < count; ++i) {
        const GifColorType& c = map->Colors[i];
        colors_[i] = kOpaque | static_cast<std::uint32_t>(c.Blue) | static_cast<std::uint32_t>(c.Green) << 8 |
                     static_cast<std::uint32_t>(c.Red) << 16;
    }
    const Frame& frame = frames_[static_cast<std::size_t>(index)];
    saved_.clear();
    if (frame.disposal == DISPOSE_PREVIOUS) {
        ForEachVisibleRow(frame, width_, height_, [&](int32_t y, int32_t x, int32_t n) {
            const std::uint32_t* row = screen_.data() + static_cast<std::size_t>(y) * width_ + x;
            saved_.insert(saved_.end(), row, row + n);
        });
    }
    current_ = index;
    linesRead_ = 0;
    currentDone_ = frame.width == 0 || frame.height == 0;
    if (currentDone_)
        return SkipImageData(gif_);
    line_.assign(static_cast<std::size_t>(frame.width), 0);
    return true;
}

bool GifDecoder::DecodeFrameLine()
{
    const Frame& frame = frames_[static_cast<std::size_t>(current_)];
    if (DGifGetLine(gif_, line_.data(), frame.width) == GIF_ERROR) {
        streamBroken_ = true;
        return false;
    }
    const int32_t frameRow = frame.interlaced ? InterlacedRow(linesRead_, frame.height) : linesRead_;
    const int32_t y = frame.top + frameRow;
    if (y < height_ && frame.left < width_) {
        std::uint32_t* row = screen_.data() + static_cast<std::size_t>(y) * width_;
        const int32_t columns = std::min(frame.width, width_ - frame.left);
        for (int32_t x = 0; x < columns; ++x) {
            const int index = line_[static_cast<std::size_t>(x)];
            if (index != frame.transparent)
                row[frame.left + x] = colors_[index];
        }
    }
    currentDone_ = ++linesRead_ == frame.height;
    return true;
}

void GifDecoder::FinishFrame()
{
    while (!currentDone_ && !streamBroken_ && DecodeFrameLine()) {
    }
}

int32_t GifDecoder::BeginRows(const IdpDecodeParams& params, IdpDecodeStartInfo* start)
{
    int32_t result = ReadStructure();
    if (result != kIdpOk)
        return result;
    const int32_t page = params.page;
    if (page < 0 || page >= static_cast<int32_t>(frames_.size()))
        return kIdpNoSuchPage;
    if (static_cast<std::uint64_t>(width_) * static_cast<std::uint64_t>(height_) * 4 > kMaxPageBytes)
        return kIdpNoBitmap;
    // The screen of the last decode is drawn on when this page follows it; an earlier page,
    // or a stream that failed, starts over from the first frame.
    if (!gif_ || streamBroken_ || current_ > page) {
        if (!OpenStream())
            return kIdpCorrupt;
        ClearScreen();
    }
    while (current_ < page) {
        FinishFrame();
        if (streamBroken_ || !StartFrame(current_ + 1)) {
            streamBroken_ = true;
            return kIdpCorrupt;
        }
    }
    start->width = width_;
    start->height = height_;
    start->bitsPerPixel = alpha_ ? 32 : 24;
    return kIdpOk;
}

int32_t GifDecoder::ProduceRow(int32_t y, std::uint8_t* row)
{
    const Frame& frame = frames_[static_cast<std::size_t>(current_)];
    // The lines that reach row y: all of an interlaced frame, else those down to row y; the
    // last row reads the frame to its end, so that the next page can follow on.
    if (y == height_ - 1 || frame.interlaced) {
        FinishFrame();
    } else {
        while (!currentDone_ && !streamBroken_ && frame.top + linesRead_ <= y && DecodeFrameLine()) {
        }
    }
    const std::uint32_t* pixels = screen_.data() + static_cast<std::size_t>(y) * width_;
    for (int32_t x = 0; x < width_; ++x) {
        const std::uint32_t p = pixels[x];
        row[0] = static_cast<std::uint8_t>(p);
        row[1] = static_cast<std::uint8_t>(p >> 8);
        row[2] = static_cast<std::uint8_t>(p >> 16);
        if (alpha_)
            row[3] = static_cast<std::uint8_t>(p >> 24);
        row += alpha_ ? 4 : 3;
    }
    return kIdpOk;
}

void GifDecoder::EndRows(bool) {}

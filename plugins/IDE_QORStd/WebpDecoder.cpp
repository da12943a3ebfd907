#include "plugins/IDE_QORStd/WebpDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <webp/decode.h>
#include <webp/demux.h>

namespace {

// The host's data is handed to the incremental decoder in pieces of this size.
constexpr std::size_t kChunk = 64 * 1024;

// Where a frame lay on the canvas and how it left it.
struct FramePlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool disposeToBackground = false;
    bool key = false;

    bool Covers(int canvasWidth, int canvasHeight) const { return width == canvasWidth && height == canvasHeight; }
    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// One blue, green, red, alpha pixel (not premultiplied) drawn over another, with the integer
// arithmetic of libwebp's animation decoder, so that composed frames equal its frames exactly.
void BlendPixel(const std::uint8_t* source, std::uint8_t* destination)
{
    const std::uint32_t sourceAlpha = source[3];
    if (sourceAlpha == 0)
        return;
    if (sourceAlpha == 255) {
        std::memcpy(destination, source, 4);
        return;
    }
    const std::uint32_t destinationAlpha = destination[3] * (256 - sourceAlpha) >> 8;
    const std::uint32_t alpha = (sourceAlpha + destinationAlpha) & 0xFF;
    const std::uint32_t scale = (1u << 24) / alpha;
    for (int c = 0; c < 3; ++c)
        destination[c] =
            static_cast<std::uint8_t>((source[c] * sourceAlpha + destination[c] * destinationAlpha) * scale >> 24);
    destination[3] = static_cast<std::uint8_t>(alpha);
}

struct FreeBlock {
    void operator()(std::uint8_t* block) const { std::free(block); }
};

} // namespace

struct WebpDecoder::State {
    // A still picture being decoded.
    WebPIDecoder* still = nullptr;
    std::size_t fed = 0; // bytes handed to the incremental decoder
    // An animation: its frames over the host's data, and the one canvas they are composed on
    // (blue, green, red, alpha; top row first), made for the first page decoded.
    WebPDemuxer* demuxer = nullptr;
    std::unique_ptr<std::uint8_t, FreeBlock> canvas;
    int frame = -1; // the frame on the canvas; -1 before the first
    FramePlace previous;

    ~State()
    {
        StopStill();
        if (demuxer)
            WebPDemuxDelete(demuxer);
    }

    void StopStill()
    {
        if (still)
            WebPIDelete(still);
        still = nullptr;
        fed = 0;
    }
};

WebpDecoder::WebpDecoder(const IdpOpenRecord& source) : RowDecoder(source) {}

WebpDecoder::~WebpDecoder() = default;

int32_t WebpDecoder::ReadStructure()
{
    if (structureRead_)
        return kIdpOk;
    std::uint8_t head[12];
    if (ReadAt(0, head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WEBP", 4) != 0)
        return kIdpUnknownFormat;
    // The features sit in the first chunks; more data is asked for only while they do not fit.
    WebPBitstreamFeatures features;
    VP8StatusCode status = VP8_STATUS_NOT_ENOUGH_DATA;
    for (std::size_t want = 64; status == VP8_STATUS_NOT_ENOUGH_DATA; want *= 2) {
        want = std::min(want, DataSize());
        MakeAvailable(want);
        status = WebPGetFeatures(source_.data, std::min(want, GetAvailable()), &features);
        if (want == DataSize() || GetAvailable() < want)
            break;
    }
    if (status == VP8_STATUS_NOT_ENOUGH_DATA)
        return kIdpTruncated;
    if (status != VP8_STATUS_OK || features.width <= 0 || features.height <= 0)
        return kIdpCorrupt;
    width_ = features.width;
    height_ = features.height;
    alpha_ = features.has_alpha != 0;
    animated_ = features.has_animation != 0;
    if (animated_) {
        int32_t result = OpenAnimation();
        if (result != kIdpOk)
            return result;
    } else {
        delays_.assign(1, 0);
    }
    structureRead_ = true;
    return kIdpOk;
}

// The canvas and the frames as the container describes them. The canvas waits for the first
// page decoded: asking a small file for its pages must not cost what its canvas claims.
int32_t WebpDecoder::OpenAnimation()
{
    // The container is read whole.
    if (!MakeAvailable(DataSize()))
        return kIdpTruncated;
    WebPData data = {source_.data, DataSize()};
    WebPDemuxer* demuxer = WebPDemux(&data);
    if (!demuxer)
        return kIdpCorrupt;
    width_ = static_cast<int32_t>(WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_WIDTH));
    height_ = static_cast<int32_t>(WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_HEIGHT));
    const std::uint32_t count = WebPDemuxGetI(demuxer, WEBP_FF_FRAME_COUNT);
    const int frames = static_cast<int>(std::min<std::uint32_t>(count, kMaxFrames));
    delays_.assign(static_cast<std::size_t>(frames), 0);
    for (int i = 0; i < frames; ++i) {
        WebPIterator frame;
        if (WebPDemuxGetFrame(demuxer, i + 1, &frame)) {
            delays_[static_cast<std::size_t>(i)] = std::max(0, frame.duration);
            WebPDemuxReleaseIterator(&frame);
        }
    }
    WebPDemuxDelete(demuxer);
    return frames > 0 && width_ > 0 && height_ > 0 ? kIdpOk : kIdpCorrupt;
}

int32_t WebpDecoder::StartAnimation(int32_t bitsPerPixel)
{
    State& s = *state_;
    if (s.canvas)
        return kIdpOk;
    // The canvas is held beside the page it is delivered into: together they must fit what a
    // page may take. A small file may claim a canvas of millions of pixels across.
    const std::uint64_t canvasBytes = static_cast<std::uint64_t>(width_) * static_cast<std::uint64_t>(height_) * 4;
    const std::uint64_t pageBytes = DibStride(width_, bitsPerPixel) * static_cast<std::uint64_t>(height_);
    if (canvasBytes + pageBytes > kMaxPageBytes)
        return kIdpNoBitmap;
    if (!s.demuxer) {
        WebPData data = {source_.data, DataSize()};
        s.demuxer = WebPDemux(&data);
        if (!s.demuxer)
            return kIdpCorrupt;
    }
    s.canvas.reset(static_cast<std::uint8_t*>(std::calloc(1, static_cast<std::size_t>(canvasBytes))));
    if (!s.canvas)
        return kIdpNoBitmap;
    PreferHugePages(s.canvas.get(), static_cast<std::size_t>(canvasBytes));
    s.frame = -1;
    return kIdpOk;
}

// Draws the frame after the one on the canvas as libwebp's animation decoder does: the earlier
// frame's area cleared first when it asked for that, the whole canvas cleared for a key frame,
// and the frame's pixels blended over the canvas or put in its place.
int32_t WebpDecoder::ComposeNextFrame()
{
    State& s = *state_;
    const int number = s.frame + 1;
    WebPIterator iterator;
    if (!WebPDemuxGetFrame(s.demuxer, number + 1, &iterator))
        return kIdpCorrupt;
    FramePlace place;
    place.x = iterator.x_offset;
    place.y = iterator.y_offset;
    place.width = iterator.width;
    place.height = iterator.height;
    place.disposeToBackground = iterator.dispose_method == WEBP_MUX_DISPOSE_BACKGROUND;
    const bool blend = iterator.blend_method == WEBP_MUX_BLEND;
    const bool inside = place.x >= 0 && place.y >= 0 && place.width > 0 && place.height > 0 &&
                        place.x + place.width <= width_ && place.y + place.height <= height_;
    // Only the frame's own pixels are held beside the canvas.
    const std::size_t frameBytes = static_cast<std::size_t>(place.width) * static_cast<std::size_t>(place.height) * 4;
    std::unique_ptr<std::uint8_t[]> pixels(inside ? new (std::nothrow) std::uint8_t[frameBytes] : nullptr);
    int32_t result = !inside ? kIdpCorrupt : pixels ? kIdpOk : kIdpNoBitmap;
    if (result == kIdpOk) {
        WebPDecoderConfig config;
        WebPInitDecoderConfig(&config);
        config.output.colorspace = MODE_BGRA;
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = pixels.get();
        config.output.u.RGBA.stride = place.width * 4;
        config.output.u.RGBA.size = frameBytes;
        WebPBitstreamFeatures features;
        if (WebPGetFeatures(iterator.fragment.bytes, iterator.fragment.size, &features) != VP8_STATUS_OK ||
            features.width != place.width || features.height != place.height ||
            WebPDecode(iterator.fragment.bytes, iterator.fragment.size, &config) != VP8_STATUS_OK)
            result = kIdpCorrupt;
        WebPFreeDecBuffer(&config.output);
    }
    const bool frameAlpha = iterator.has_alpha != 0;
    WebPDemuxReleaseIterator(&iterator);
    if (result != kIdpOk)
        return result;

    const std::size_t canvasStride = static_cast<std::size_t>(width_) * 4;
    std::uint8_t* canvas = s.canvas.get();
    const FramePlace& previous = s.previous;
    place.key = number == 0 || ((!frameAlpha || !blend) && place.Covers(width_, height_)) ||
                (previous.disposeToBackground && (previous.Covers(width_, height_) || previous.key));
    if (place.key) {
        std::memset(canvas, 0, canvasStride * static_cast<std::size_t>(height_));
    } else if (previous.disposeToBackground) {
        for (int y = previous.y; y < previous.y + previous.height; ++y)
            std::memset(canvas + y * canvasStride + static_cast<std::size_t>(previous.x) * 4, 0,
                        static_cast<std::size_t>(previous.width) * 4);
    }
    const bool blending = blend && !place.key;
    for (int y = 0; y < place.height; ++y) {
        const std::uint8_t* from = pixels.get() + static_cast<std::size_t>(y) * place.width * 4;
        std::uint8_t* to = canvas + static_cast<std::size_t>(place.y + y) * canvasStride + static_cast<std::size_t>(place.x) * 4;
        if (!blending) {
            std::memcpy(to, from, static_cast<std::size_t>(place.width) * 4);
            continue;
        }
        // Pixels of an area just cleared take the frame's pixels as they are.
        for (int x = 0; x < place.width; ++x, from += 4, to += 4) {
            if (previous.disposeToBackground && previous.Contains(place.x + x, place.y + y))
                std::memcpy(to, from, 4);
            else
                BlendPixel(from, to);
        }
    }
    s.previous = place;
    s.frame = number;
    return kIdpOk;
}

int32_t WebpDecoder::GetImageInfo(IdpImageInfo* info)
{
    int32_t result = ReadStructure();
    if (result != kIdpOk)
        return result;
    DescribeCanvas(info, "WEBP", width_, height_, alpha_, static_cast<int32_t>(delays_.size()));
    return kIdpOk;
}

int32_t WebpDecoder::GetPageInfo(int32_t page, IdpPageInfo* info)
{
    int32_t result = ReadStructure();
    if (result != kIdpOk)
        return result;
    if (page < 0 || page >= static_cast<int32_t>(delays_.size()))
        return kIdpNoSuchPage;
    DescribeCanvasPage(info, width_, height_, alpha_, animated_ ? delays_[static_cast<std::size_t>(page)] : 0);
    return kIdpOk;
}

int32_t WebpDecoder::PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    int32_t result = ReadStructure();
    if (result != kIdpOk || animated_)
        return result != kIdpOk ? result : RowDecoder::PageDecode(params, output);
    output->dib = nullptr;
    output->metafile = nullptr;
    if (params->page != 0)
        return kIdpNoSuchPage;
    IdpDecodeStartInfo start{};
    start.width = width_;
    start.height = height_;
    start.bitsPerPixel = alpha_ ? 32 : 24;
    std::uint8_t* block = NewPageDib(start);
    if (!block)
        return kIdpNoBitmap;
    // libwebp writes the rows into the block, bottom row first as a DIB keeps them.
    WebPDecoderConfig config;
    WebPInitDecoderConfig(&config);
    config.options.flip = 1;
    config.output.colorspace = alpha_ ? MODE_BGRA : MODE_BGR;
    config.output.is_external_memory = 1;
    const std::uint64_t stride = DibStride(width_, start.bitsPerPixel);
    config.output.u.RGBA.rgba = PageDibRows(block, start);
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = static_cast<std::size_t>(stride * static_cast<std::uint64_t>(height_));
    WebPIDecoder* decoder = WebPIDecode(nullptr, 0, &config);
    result = decoder ? FeedStill(decoder, *params) : kIdpNoBitmap;
    if (decoder)
        WebPIDelete(decoder);
    WebPFreeDecBuffer(&config.output);
    if (result != kIdpOk) {
        std::free(block);
        return result;
    }
    output->dib = block;
    return kIdpOk;
}

int32_t WebpDecoder::FeedStill(WebPIDecoder* decoder, const IdpDecodeParams& params)
{
    std::size_t fed = 0;
    int rowsDone = 0;
    for (;;) {
        const std::size_t want = std::min(DataSize(), fed + kChunk);
        MakeAvailable(want);
        if (GetAvailable() <= fed)
            return kIdpTruncated;
        fed = GetAvailable();
        const VP8StatusCode status = WebPIUpdate(decoder, source_.data, fed);
        if (status != VP8_STATUS_OK && status != VP8_STATUS_SUSPENDED)
            return kIdpCorrupt;
        int lastY = 0;
        WebPIDecGetRGB(decoder, &lastY, nullptr, nullptr, nullptr);
        for (; rowsDone < lastY; ++rowsDone)
            if (params.progress && !params.progress(params.progressUserData, rowsDone + 1, height_))
                return kIdpCancelled;
        if (status == VP8_STATUS_OK)
            return rowsDone == height_ ? kIdpOk : kIdpCorrupt;
        if (fed >= DataSize())
            return kIdpTruncated;
    }
}

int32_t WebpDecoder::BeginRows(const IdpDecodeParams& params, IdpDecodeStartInfo* start)
{
    int32_t result = ReadStructure();
    if (result != kIdpOk)
        return result;
    if (params.page < 0 || params.page >= static_cast<int32_t>(delays_.size()))
        return kIdpNoSuchPage;
    if (!state_)
        state_.reset(new (std::nothrow) State);
    if (!state_)
        return kIdpInternal;
    State& s = *state_;
    if (animated_) {
        if (int32_t started = StartAnimation(alpha_ ? 32 : 24); started != kIdpOk)
            return started;
        // Frames are composed in order: an earlier page starts the animation over.
        if (s.frame > params.page)
            s.frame = -1;
        while (s.frame < params.page) {
            if (int32_t composed = ComposeNextFrame(); composed != kIdpOk) {
                s.frame = -1;
                return composed;
            }
        }
    } else {
        s.StopStill();
        s.still = WebPINewRGB(alpha_ ? MODE_BGRA : MODE_BGR, nullptr, 0, 0);
        if (!s.still)
            return kIdpNoBitmap;
    }
    start->width = width_;
    start->height = height_;
    start->bitsPerPixel = alpha_ ? 32 : 24;
    return kIdpOk;
}

int32_t WebpDecoder::ProduceRow(int32_t y, std::uint8_t* row)
{
    State& s = *state_;
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * (alpha_ ? 4 : 3);
    if (animated_) {
        const std::uint8_t* from = s.canvas.get() + static_cast<std::size_t>(y) * width_ * 4;
        if (alpha_) {
            std::memcpy(row, from, rowBytes);
        } else {
            for (int32_t x = 0; x < width_; ++x, from += 4, row += 3)
                std::memcpy(row, from, 3);
        }
        return kIdpOk;
    }
    // More data goes in until row y is final.
    for (;;) {
        int lastY = 0;
        int width = 0;
        int height = 0;
        int stride = 0;
        const std::uint8_t* pixels = WebPIDecGetRGB(s.still, &lastY, &width, &height, &stride);
        if (pixels && lastY > y && width == width_ && height == height_) {
            std::memcpy(row, pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride), rowBytes);
            return kIdpOk;
        }
        if (s.fed >= DataSize())
            return kIdpTruncated;
        const std::size_t want = std::min(DataSize(), s.fed + kChunk);
        MakeAvailable(want);
        if (GetAvailable() <= s.fed)
            return kIdpTruncated;
        s.fed = GetAvailable();
        const VP8StatusCode status = WebPIUpdate(s.still, source_.data, s.fed);
        if (status != VP8_STATUS_OK && status != VP8_STATUS_SUSPENDED)
            return kIdpCorrupt;
    }
}

void WebpDecoder::EndRows(bool)
{
    if (state_)
        state_->StopStill();
}

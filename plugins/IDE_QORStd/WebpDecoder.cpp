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

} // namespace

struct WebpDecoder::State {
    // A still picture being decoded.
    WebPIDecoder* still = nullptr;
    std::size_t fed = 0; // bytes handed to the incremental decoder
    // An animation.
    WebPAnimDecoder* animation = nullptr;
    int frame = -1; // the frame on the canvas; -1 before the first
    const std::uint8_t* canvas = nullptr;

    ~State()
    {
        StopStill();
        if (animation)
            WebPAnimDecoderDelete(animation);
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

// The canvas and the frames as the container describes them. The animation decoder, which
// allocates the whole canvas as it is made, waits for the first page decoded: asking a small
// file for its pages must not cost what its canvas claims.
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

int32_t WebpDecoder::StartAnimation()
{
    State& s = *state_;
    if (s.animation)
        return kIdpOk;
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return kIdpInternal;
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    WebPData data = {source_.data, DataSize()};
    s.animation = WebPAnimDecoderNew(&data, &options);
    s.frame = -1;
    return s.animation ? kIdpOk : kIdpCorrupt;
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
        if (int32_t started = StartAnimation(); started != kIdpOk)
            return started;
        // Frames are composed in order: an earlier page starts the animation over.
        if (s.frame > params.page) {
            WebPAnimDecoderReset(s.animation);
            s.frame = -1;
        }
        while (s.frame < params.page) {
            std::uint8_t* canvas = nullptr;
            int timestamp = 0;
            if (!WebPAnimDecoderGetNext(s.animation, &canvas, &timestamp)) {
                WebPAnimDecoderReset(s.animation);
                s.frame = -1;
                return kIdpCorrupt;
            }
            s.canvas = canvas;
            ++s.frame;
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
        const std::uint8_t* from = s.canvas + static_cast<std::size_t>(y) * width_ * 4;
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

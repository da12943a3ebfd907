#pragma once
// WebpDecoder: the WebP decoder of the standard picture plug-in (format code "WEBP"), through
// libwebp. A still picture, lossy or lossless, is decoded as the host's data arrives and its
// rows are delivered as soon as they are final; an animation is read whole, and each frame is
// a page, composed on the one canvas as libwebp's animation decoder composes it, with its duration
// as the page's frame delay. Pages are 24-bit colour, or 32-bit colour with alpha when the
// picture says it has alpha. A still picture decoded at once is written by libwebp straight
// into the page's DIB, which is then the only copy of its pixels; an animation holds its canvas
// and, while a frame is composed, that frame's pixels.
//
// Threads: as IdpDecoder (one thread at a time per object).

#include "plugins/IDE_QORStd/RowDecoder.h"

#include <cstdint>
#include <memory>
#include <vector>

struct WebPIDecoder;

class WebpDecoder : public RowDecoder {
public:
    explicit WebpDecoder(const IdpOpenRecord& source);
    ~WebpDecoder() override;

    int32_t GetImageInfo(IdpImageInfo* info) override;
    int32_t GetPageInfo(int32_t page, IdpPageInfo* info) override;
    int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output) override;

    // Frames of an animation beyond this many are not pages.
    static constexpr int kMaxFrames = 10000;

    struct State; // libwebp's objects, kept out of this header

protected:
    int32_t BeginRows(const IdpDecodeParams& params, IdpDecodeStartInfo* start) override;
    int32_t ProduceRow(int32_t y, std::uint8_t* row) override;
    void EndRows(bool complete) override;

private:
    int32_t ReadStructure();
    int32_t OpenAnimation();
    // Makes the canvas for the first page decoded, of pages of these bits per pixel; a canvas
    // that would not fit beside its page is refused (kIdpNoBitmap) before anything is allocated.
    int32_t StartAnimation(int32_t bitsPerPixel);
    // Composes the frame after the one on the canvas.
    int32_t ComposeNextFrame();
    // Feeds the host's data to an incremental decoder until the picture is whole, telling the
    // progress callback of every row as it becomes final.
    int32_t FeedStill(WebPIDecoder* decoder, const IdpDecodeParams& params);

    std::unique_ptr<State> state_;
    bool structureRead_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool alpha_ = false;
    bool animated_ = false;
    std::vector<int32_t> delays_; // per frame, milliseconds
};

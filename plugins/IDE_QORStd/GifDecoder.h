#pragma once
// GifDecoder: the GIF decoder of the standard picture plug-in (format code "GIF"), through
// giflib. Every frame is a page, shown as it appears on the logical screen after the frames
// before it were drawn and disposed of as their control blocks say; its delay is the page's
// frame delay in milliseconds. Frames are clipped to the screen. Pages are delivered top-down
// as 24-bit colour, or as 32-bit colour with alpha when any part of the screen can be
// transparent (a transparent colour, an uncovered screen, a frame restored to background).
//
// Decoding page n draws the frames before it; the screen after the last page decoded is kept,
// so that decoding the pages in order costs each frame once.
//
// Threads: as IdpDecoder (one thread at a time per object).

#include "plugins/IDE_QORStd/RowDecoder.h"

#include <cstdint>
#include <vector>

struct GifFileType;

class GifDecoder : public RowDecoder {
public:
    explicit GifDecoder(const IdpOpenRecord& source);
    ~GifDecoder() override;

    int32_t GetImageInfo(IdpImageInfo* info) override;
    int32_t GetPageInfo(int32_t page, IdpPageInfo* info) override;

    // Frames beyond this many are not read: each one costs a decode of all before it.
    static constexpr int kMaxFrames = 10000;

    struct Frame {
        int32_t left = 0;
        int32_t top = 0;
        int32_t width = 0;
        int32_t height = 0;
        bool interlaced = false;
        int disposal = 0;     // 0 unspecified, 1 leave, 2 restore to background, 3 restore to previous
        int transparent = -1; // the transparent colour index, -1 when none
        int32_t delay = 0;    // milliseconds
    };

protected:
    int32_t BeginRows(const IdpDecodeParams& params, IdpDecodeStartInfo* start) override;
    int32_t ProduceRow(int32_t y, std::uint8_t* row) override;
    void EndRows(bool complete) override;

private:
    static int ReadStream(GifFileType* gif, unsigned char* buffer, int length);
    int32_t ReadStructure();
    bool OpenStream();
    void CloseStream();
    void ClearScreen();
    bool StartFrame(int index);
    bool DecodeFrameLine();
    void FinishFrame();

    bool structureRead_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool alpha_ = false;
    std::uint32_t background_ = 0; // the screen's colour where nothing is drawn (BGRA)
    std::vector<Frame> frames_;

    // The stream and the screen of the decode in progress, kept between pages.
    GifFileType* gif_ = nullptr;
    std::size_t offset_ = 0; // the stream's read position
    std::vector<std::uint32_t> screen_;
    std::vector<std::uint32_t> saved_; // the area under the current frame, for "restore to previous"
    int current_ = -1;                 // the frame being drawn or last drawn; -1 before the first
    bool currentDone_ = false;         // every line of the current frame was read
    bool streamBroken_ = false;        // the stream failed; the screen is as far as it got
    std::uint32_t colors_[256] = {};   // the current frame's colours (BGRA, opaque)
    std::vector<std::uint8_t> line_;
    int32_t linesRead_ = 0;
};

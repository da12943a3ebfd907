#pragma once
// TextDecoder: what the decoders of pictures written as C source (X bitmaps and pixmaps) share:
// reading the header's text byte by byte as the host makes it available, and the whole text
// once the rows are decoded; the one page's size and information once the header is read; and
// decoding band by band one kept row at a time. Every scan stops at a NUL byte and at the end
// of the data.
//
// Threads: as IdpDecoder (one thread at a time per object).

#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <cstdint>
#include <memory>
#include <string>

class TextDecoder : public IdpDecoder {
public:
    // The format code, and the bits per channel and channels that the information gives.
    TextDecoder(const IdpOpenRecord& source, std::uint32_t formatCode, int32_t bitsPerChannel, int32_t channels);

    int32_t GetImageInfo(IdpImageInfo* info) override;
    int32_t GetPageInfo(int32_t page, IdpPageInfo* info) override;
    // Delivers the next row, decoded into the kept row.
    int32_t PageDecodeStep(IdpDecodeStep* step) override;
    int32_t PageDecodeStop() override { return kIdpOk; }

protected:
    // Reads the header (width_, height_, stride_ and headerEnd_) unless it was read; a failed
    // read is tried again next time.
    int32_t EnsureHeader();
    virtual int32_t ReadHeader() = 0;
    // Decodes row rowsDone_ into row (stride_ bytes) and counts it.
    virtual int32_t DecodeRow(std::uint8_t* row) = 0;
    // DecodeRow, then the progress callback told of it: kIdpCancelled when it asked to stop.
    int32_t DecodeRowWithProgress(std::uint8_t* row);

    // The byte at the position, asked of the host first; -1 when the host cannot supply it.
    int Peek();
    // Skips white space; false when the host cannot supply a byte.
    bool SkipSpace();
    // Moves onto the next byte c from the position (the position's own byte included); false
    // when the host cannot supply a byte or a NUL byte comes first.
    bool MoveTo(char c);
    // The bytes up to the next line feed, NUL byte or end of the data; the position moves past
    // the line feed. False when the line is longer than limit.
    bool ReadLine(std::string* line, std::size_t limit);
    // Makes the whole data available for decoding rows.
    bool MakeAllAvailable();
    // While rows are decoded: the byte at a place, NUL at or past the end of the data.
    std::uint8_t ByteAt(const std::uint8_t* at) const { return at < end_ ? *at : 0; }

    const std::uint8_t* end_ = nullptr;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::size_t stride_ = 0;
    std::size_t headerEnd_ = 0;
    // The row a band-by-band decode keeps; null outside one.
    std::unique_ptr<std::uint8_t[]> row_;
    std::uint32_t rowsDone_ = 0;
    // The callback of the decode under way, kept by the decoders' starts.
    RowProgress progress_;

private:
    const std::uint32_t formatCode_;
    const int32_t bitsPerChannel_;
    const int32_t channels_;
    bool headerRead_ = false;
};

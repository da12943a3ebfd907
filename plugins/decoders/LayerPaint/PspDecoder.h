#pragma once
// PspDecoder: layered pictures of Paint Shop Pro, file version 3 and versions 4 and later, one
// page each. The page is the first composite image of the file that is at least as large as
// the host will show it (the last such one of a version-4 composite bank, which may be JPEG),
// else the channels of the layer bank: the first layer's in version 4 and later, the last
// layer's in version 3. A version-3 picture whose layers carry masks is merged into one
// 24-bit picture (PspMerge.h) and decoded only whole; band by band it answers -4.
//
// Every block, chunk and channel is read inside the block that holds it: its length is
// checked against the block and the block against the data before any of it is used, and a
// composite larger than the picture is not taken.
//
// Threads: as IdpDecoder (one thread at a time per object).

#include "plugins/decoders/LayerPaint/PspChannels.h"
#include "plugins/decoders/LayerPaint/PspJpeg.h"
#include "plugins/decoders/LayerPaint/PspMerge.h"
#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace psp {

// A bounded view of bytes that are available: every read checks what is left.
class Cursor {
public:
    Cursor() = default;
    Cursor(const std::uint8_t* begin, const std::uint8_t* end) : at_(begin), end_(end) {}

    std::uint64_t Left() const { return static_cast<std::uint64_t>(end_ - at_); }
    const std::uint8_t* At() const { return at_; }
    bool Skip(std::uint64_t count);
    bool U16(std::uint32_t* value);
    bool U32(std::uint32_t* value);
    // The next count bytes as a cursor of their own, moving past them.
    bool Take(std::uint64_t count, Cursor* part);

private:
    const std::uint8_t* at_ = nullptr;
    const std::uint8_t* end_ = nullptr;
};

} // namespace psp

class PspDecoder : public IdpDecoder {
public:
    explicit PspDecoder(const IdpOpenRecord& source);
    ~PspDecoder() override;

    int32_t GetImageInfo(IdpImageInfo* info) override;
    int32_t GetPageInfo(int32_t page, IdpPageInfo* info) override;
    int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output) override;
    int32_t PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info) override;
    int32_t PageDecodeStep(IdpDecodeStep* step) override;
    int32_t PageDecodeStop() override;

    // The stream's seek: origin 0 the start, 1 the position, 2 the end of the data; 1 when the
    // offset lies within the data (the position moves), else 0.
    int Seek(std::int64_t offset, int origin);
    // Moves count bytes on: 0, or -5 when that leaves the data.
    int32_t Skip(std::int64_t count);

    // What the block scan found, for the tests: whether the layers must be merged, and the
    // size of the chosen image.
    bool NeedsMerge() const { return needsMerge_; }
    int32_t ChosenWidth() const { return width_; }
    int32_t ChosenHeight() const { return height_; }

private:
    struct Block {
        std::uint32_t id = 0;
        psp::Cursor body;
    };

    int32_t ReadHeader();
    int32_t EnsureHeader();
    int32_t ScanBlocks(const IdpDecodeParams* params);
    int32_t ReadTopBlock(Block* block);
    bool ReadSubBlock(psp::Cursor& within, Block* block) const;
    int32_t ReadPalette(psp::Cursor body);
    int32_t ReadLayerBankV3(psp::Cursor body);
    int32_t ReadLayerBankV4(psp::Cursor body);
    int32_t ReadCompositeV3(psp::Cursor body, bool* chosen);
    int32_t ReadCompositeBank(psp::Cursor body, bool* chosen);
    int32_t ReadChosenComposite(psp::Cursor& body);
    int32_t ReadChannelsV3(psp::Cursor& within, std::uint32_t count, psp::ChannelData* slots, bool layer);
    int32_t ReadChannelsV4(psp::Cursor& within, int count, psp::ChannelData* slots);
    bool Qualifies(std::int64_t width, std::int64_t height, std::uint32_t depth, std::uint32_t compression) const;
    bool IsValidPicture(std::int64_t width, std::int64_t height, std::uint32_t depth) const;
    void FillPalette(IdpDecodeStartInfo* start) const;
    int32_t StartRows(IdpDecodeStartInfo* start);
    int32_t DecodeRow(const std::uint8_t** row);
    int32_t DecodeMerged(const IdpDecodeParams* params, IdpDecodeOutput* output);
    void Reset();

    // The file.
    int version_ = 0;
    bool headerRead_ = false;
    std::size_t scanStart_ = 0;
    int32_t imageWidth_ = 0;
    int32_t imageHeight_ = 0;
    std::uint32_t imageDepth_ = 0;
    std::uint32_t imageCompression_ = 0;
    std::uint32_t layerCount_ = 0;

    // What the block scan found.
    bool scanned_ = false;
    bool compositeChosen_ = false;
    bool layersRead_ = false;
    bool needsMerge_ = false;
    int32_t wantedWidth_ = 0;
    int32_t wantedHeight_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::uint32_t depth_ = 0;
    std::uint32_t compression_ = 0;
    bool paletteRead_ = false;
    std::uint8_t palette_[1024] = {};
    psp::ChannelData slots_[psp::kSlotCount];
    psp::ChannelData jpegStream_;
    std::vector<psp::Layer> layers_;

    // Band-by-band decoding.
    bool started_ = false;
    std::vector<std::unique_ptr<psp::ChannelReader>> readers_;
    std::unique_ptr<psp::JpegComposite> jpeg_;
    std::vector<std::uint8_t> row_;
    std::vector<std::uint8_t> scratch_;
    std::uint64_t rowLength_ = 0;
    int32_t rowsDone_ = 0;
    int32_t rowsInAll_ = 0;
    int32_t outputWidth_ = 0;
    IdpProgressCallback progress_ = nullptr;
    void* progressUserData_ = nullptr;
};

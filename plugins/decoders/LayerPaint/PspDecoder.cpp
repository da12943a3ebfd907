#include "plugins/decoders/LayerPaint/PspDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace psp {

bool Cursor::Skip(std::uint64_t count)
{
    if (count > Left())
        return false;
    at_ += count;
    return true;
}

bool Cursor::U16(std::uint32_t* value)
{
    if (Left() < 2)
        return false;
    *value = static_cast<std::uint32_t>(at_[0]) | static_cast<std::uint32_t>(at_[1]) << 8;
    at_ += 2;
    return true;
}

bool Cursor::U32(std::uint32_t* value)
{
    if (Left() < 4)
        return false;
    *value = static_cast<std::uint32_t>(at_[0]) | static_cast<std::uint32_t>(at_[1]) << 8 |
             static_cast<std::uint32_t>(at_[2]) << 16 | static_cast<std::uint32_t>(at_[3]) << 24;
    at_ += 4;
    return true;
}

bool Cursor::Take(std::uint64_t count, Cursor* part)
{
    if (count > Left())
        return false;
    *part = Cursor(at_, at_ + count);
    at_ += count;
    return true;
}

} // namespace psp

using psp::ChannelData;
using psp::Cursor;

namespace {

constexpr char kSignature[] = "Paint Shop Pro Image File\n\x1a";
constexpr std::uint32_t kFormatCode = LVX_FORMAT_CODE('P', 'S', 'P', 0);
constexpr int kMaxBlocks = 50;

enum BlockId : std::uint32_t { kPaletteBlock = 2, kLayerBankBlock = 3, kCompositeV3Block = 9, kCompositeBankBlock = 16 };

std::uint32_t Get16(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

std::uint32_t Get32(const std::uint8_t* p)
{
    return Get16(p) | Get16(p + 2) << 16;
}

// A chunk that begins with its own size: the reader goes on after the larger of that size
// and the bytes it read, so that fields added by later versions are passed over.
bool EndChunk(Cursor& within, const std::uint8_t* chunkStart, std::uint32_t chunkSize)
{
    const std::uint64_t read = static_cast<std::uint64_t>(within.At() - chunkStart);
    return chunkSize <= read || within.Skip(chunkSize - read);
}

} // namespace

PspDecoder::PspDecoder(const IdpOpenRecord& source) : IdpDecoder(source) {}

PspDecoder::~PspDecoder() = default;

int PspDecoder::Seek(std::int64_t offset, int origin)
{
    const std::int64_t base = origin == 0 ? 0
                              : origin == 1 ? static_cast<std::int64_t>(GetOffset())
                                            : static_cast<std::int64_t>(source_.size);
    if (origin < 0 || origin > 2)
        return 0;
    // The offset from the start, in 64 bits, with the sum's overflow refused.
    if ((offset > 0 && base > INT64_MAX - offset))
        return 0;
    const std::int64_t target = base + offset;
    if (target < 0 || static_cast<std::uint64_t>(target) > source_.size)
        return 0;
    position_ = source_.data + target;
    return 1;
}

int32_t PspDecoder::Skip(std::int64_t count)
{
    return Seek(count, 1) ? kIdpOk : kIdpTruncated;
}

// ---- Header --------------------------------------------------------------------------

bool PspDecoder::IsValidPicture(std::int64_t width, std::int64_t height, std::uint32_t depth) const
{
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        return false;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24)
        return false;
    return DibStride(width, depth) * static_cast<std::uint64_t>(height) <= kMaxPageBytes - 1064;
}

int32_t PspDecoder::ReadHeader()
{
    headerRead_ = false;
    position_ = source_.data;
    std::uint8_t header[36];
    if (!Read(header, sizeof(header)))
        return kIdpCorrupt;
    // The identification up to its first zero byte, and nothing more, must match.
    const std::size_t idLength = strnlen(reinterpret_cast<const char*>(header), 32);
    if (idLength != sizeof(kSignature) - 1 || std::memcmp(header, kSignature, idLength) != 0)
        return kIdpUnknownFormat;
    version_ = static_cast<int>(Get16(header + 32));
    if (version_ < 3)
        return kIdpUnknownFormat;
    Block block;
    if (ReadTopBlock(&block) != kIdpOk)
        return kIdpCorrupt;
    Cursor attributes = block.body;
    const std::uint64_t size = version_ == 3 ? 38 : 46;
    if (attributes.Left() < size)
        return kIdpCorrupt;
    const std::uint8_t* a = attributes.At() + (version_ == 3 ? 0 : 4);
    const std::int64_t width = static_cast<std::int32_t>(Get32(a));
    const std::int64_t height = static_cast<std::int32_t>(Get32(a + 4));
    imageCompression_ = Get16(a + 17);
    imageDepth_ = Get16(a + 19);
    layerCount_ = version_ == 3 ? Get16(a + 36) : 1;
    if (!IsValidPicture(width, height, imageDepth_) || imageCompression_ > psp::kDeflate)
        return kIdpCorrupt;
    imageWidth_ = static_cast<int32_t>(width);
    imageHeight_ = static_cast<int32_t>(height);
    scanStart_ = GetOffset();
    headerRead_ = true;
    return kIdpOk;
}

int32_t PspDecoder::EnsureHeader()
{
    return headerRead_ ? kIdpOk : ReadHeader();
}

int32_t PspDecoder::GetImageInfo(IdpImageInfo* info)
{
    if (int32_t result = EnsureHeader(); result != kIdpOk)
        return result;
    info->flags = 0;
    info->formatCode = kFormatCode;
    info->width = imageWidth_;
    info->height = imageHeight_;
    info->bitsPerChannel = imageDepth_ == 24 ? 8 : static_cast<int32_t>(imageDepth_);
    info->channels = imageDepth_ == 24 ? 3 : 1;
    info->pageCount = 1;
    return kIdpOk;
}

int32_t PspDecoder::GetPageInfo(int32_t page, IdpPageInfo* info)
{
    if (page != 0)
        return kIdpNoSuchPage;
    IdpImageInfo image{};
    if (int32_t result = GetImageInfo(&image); result != kIdpOk)
        return result;
    std::memset(info, 0, sizeof(*info));
    info->flags = 1;
    info->width = image.width;
    info->height = image.height;
    info->bitsPerChannel = image.bitsPerChannel;
    info->channels = image.channels;
    return kIdpOk;
}

// ---- Blocks --------------------------------------------------------------------------

// A block at the position: its header read from the stream, then the whole block made
// available; the position moves past the block.
int32_t PspDecoder::ReadTopBlock(Block* block)
{
    std::uint8_t header[14];
    const std::size_t headerSize = version_ == 3 ? 14 : 10;
    if (!Read(header, headerSize) || std::memcmp(header, "~BK", 4) != 0)
        return kIdpCorrupt;
    block->id = Get16(header + 4);
    const std::uint64_t length = Get32(header + headerSize - 4);
    const std::uint64_t start = GetOffset();
    if (length > source_.size - start || !MakeAvailable(start + length))
        return kIdpTruncated;
    block->body = Cursor(source_.data + start, source_.data + start + length);
    position_ += length;
    return kIdpOk;
}

bool PspDecoder::ReadSubBlock(Cursor& within, Block* block) const
{
    Cursor header;
    if (!within.Take(version_ == 3 ? 14 : 10, &header) || std::memcmp(header.At(), "~BK", 4) != 0)
        return false;
    std::uint32_t id = 0;
    std::uint32_t length = 0;
    header.Skip(4);
    header.U16(&id);
    if (version_ == 3)
        header.Skip(4);
    header.U32(&length);
    block->id = id;
    return within.Take(length, &block->body);
}

int32_t PspDecoder::ReadPalette(Cursor body)
{
    std::uint32_t count = 0;
    if (version_ > 3) {
        const std::uint8_t* chunk = body.At();
        std::uint32_t chunkSize = 0;
        if (!body.U32(&chunkSize) || !body.U32(&count) || !EndChunk(body, chunk, chunkSize))
            return kIdpCorrupt;
    } else if (!body.U32(&count)) {
        return kIdpCorrupt;
    }
    // The picture's colours are at most 256: entries beyond them, and entries the block does
    // not hold, are not read.
    const std::uint64_t entries = std::min<std::uint64_t>({count, 256, body.Left() / 4});
    std::memset(palette_, 0, sizeof(palette_));
    std::memcpy(palette_, body.At(), 4 * entries);
    paletteRead_ = true;
    return kIdpOk;
}

bool PspDecoder::Qualifies(std::int64_t width, std::int64_t height, std::uint32_t depth,
                           std::uint32_t compression) const
{
    // A composite stands for the picture: never larger than it.
    return IsValidPicture(width, height, depth) && width <= imageWidth_ && height <= imageHeight_ &&
           compression <= (version_ == 3 ? psp::kDeflate : psp::kJpeg) && width >= wantedWidth_ &&
           height >= wantedHeight_;
}

int32_t PspDecoder::ReadChannelsV3(Cursor& within, std::uint32_t count, ChannelData* slots, bool layer)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        Block channel;
        std::uint32_t compressed = 0, expanded = 0, bitmapType = 0, channelType = 0;
        if (!ReadSubBlock(within, &channel) || !channel.body.U32(&compressed) || !channel.body.U32(&expanded) ||
            !channel.body.U16(&bitmapType) || !channel.body.U16(&channelType) || compressed > channel.body.Left())
            return kIdpCorrupt;
        const ChannelData data{channel.body.At(), compressed};
        if (bitmapType == 0 || bitmapType == 5) {
            if (channelType > 3)
                break;
            slots[psp::kComposite + channelType] = data;
        } else if (layer && (bitmapType == 1 || bitmapType == 2)) {
            slots[bitmapType == 1 ? psp::kTransparency : psp::kUserMask] = data;
            needsMerge_ = true;
        }
    }
    return kIdpOk;
}

int32_t PspDecoder::ReadChannelsV4(Cursor& within, int count, ChannelData* slots)
{
    for (int i = 0; i < count; ++i) {
        Block channel;
        if (!ReadSubBlock(within, &channel))
            return kIdpCorrupt;
        const std::uint8_t* chunk = channel.body.At();
        std::uint32_t chunkSize = 0, compressed = 0, expanded = 0, bitmapType = 0, channelType = 0;
        if (!channel.body.U32(&chunkSize) || !channel.body.U32(&compressed) || !channel.body.U32(&expanded) ||
            !channel.body.U16(&bitmapType) || !channel.body.U16(&channelType) ||
            !EndChunk(channel.body, chunk, chunkSize) || compressed > channel.body.Left())
            return kIdpCorrupt;
        slots[count == 1 ? psp::kComposite : psp::kRed + i] = ChannelData{channel.body.At(), compressed};
    }
    return kIdpOk;
}

int32_t PspDecoder::ReadLayerBankV3(Cursor body)
{
    // Each layer takes its block header and its information chunk at least.
    if (layerCount_ > body.Left() / (14 + psp::Layer::kInfoSize))
        return kIdpCorrupt;
    layers_.assign(layerCount_, psp::Layer{});
    for (psp::Layer& layer : layers_) {
        Block block;
        if (!ReadSubBlock(body, &block) || block.body.Left() < psp::Layer::kInfoSize)
            return kIdpCorrupt;
        std::memcpy(layer.info.data(), block.body.At(), psp::Layer::kInfoSize);
        block.body.Skip(psp::Layer::kInfoSize);
        const std::uint32_t channels = Get16(layer.info.data() + psp::kChannelCount);
        if (int32_t result = ReadChannelsV3(block.body, channels, layer.slots, true); result != kIdpOk)
            return result;
        std::copy(std::begin(layer.slots), std::end(layer.slots), std::begin(slots_));
    }
    return kIdpOk;
}

int32_t PspDecoder::ReadLayerBankV4(Cursor body)
{
    Block layer;
    if (!ReadSubBlock(body, &layer))
        return kIdpCorrupt;
    Cursor& in = layer.body;
    const std::uint8_t* chunk = in.At();
    std::uint32_t chunkSize = 0, nameLength = 0;
    if (!in.U32(&chunkSize) || !in.U16(&nameLength) || !in.Skip(nameLength) || !in.Skip(115) ||
        !EndChunk(in, chunk, chunkSize))
        return kIdpCorrupt;
    const std::uint8_t* bitmap = in.At();
    std::uint32_t bitmapSize = 0, bitmaps = 0, channels = 0;
    if (!in.U32(&bitmapSize) || !in.U16(&bitmaps) || !in.U16(&channels) || !EndChunk(in, bitmap, bitmapSize))
        return kIdpCorrupt;
    return ReadChannelsV4(in, imageDepth_ == 24 ? 3 : 1, slots_);
}

int32_t PspDecoder::ReadCompositeV3(Cursor body, bool* chosen)
{
    if (body.Left() < 24)
        return kIdpCorrupt;
    const std::uint8_t* a = body.At();
    const std::int64_t width = static_cast<std::int32_t>(Get32(a));
    const std::int64_t height = static_cast<std::int32_t>(Get32(a + 4));
    const std::uint32_t depth = Get16(a + 8);
    const std::uint32_t compression = Get16(a + 10);
    const std::uint32_t channels = Get16(a + 22);
    body.Skip(24);
    if (!Qualifies(width, height, depth, compression))
        return kIdpOk;
    if (depth != 24) {
        Block palette;
        if (!ReadSubBlock(body, &palette))
            return kIdpCorrupt;
        if (int32_t result = ReadPalette(palette.body); result != kIdpOk)
            return result;
    }
    std::fill(std::begin(slots_), std::end(slots_), ChannelData{});
    if (int32_t result = ReadChannelsV3(body, channels, slots_, false); result != kIdpOk)
        return result;
    width_ = static_cast<int32_t>(width);
    height_ = static_cast<int32_t>(height);
    depth_ = depth;
    compression_ = compression;
    *chosen = true;
    return kIdpOk;
}

int32_t PspDecoder::ReadCompositeBank(Cursor body, bool* chosen)
{
    const std::uint8_t* chunk = body.At();
    std::uint32_t chunkSize = 0, count = 0;
    if (!body.U32(&chunkSize) || !body.U32(&count) || !EndChunk(body, chunk, chunkSize))
        return kIdpCorrupt;
    // Each composite has an attributes block of 34 bytes at least.
    if (count > body.Left() / 34)
        return kIdpCorrupt;
    std::int64_t chosenIndex = -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        Block attributes;
        if (!ReadSubBlock(body, &attributes) || attributes.body.Left() < 24)
            return kIdpCorrupt;
        const std::uint8_t* a = attributes.body.At();
        const std::int64_t width = static_cast<std::int32_t>(Get32(a + 4));
        const std::int64_t height = static_cast<std::int32_t>(Get32(a + 8));
        const std::uint32_t depth = Get16(a + 12);
        const std::uint32_t compression = Get16(a + 14);
        if (Qualifies(width, height, depth, compression)) {
            chosenIndex = i;
            width_ = static_cast<int32_t>(width);
            height_ = static_cast<int32_t>(height);
            depth_ = depth;
            compression_ = compression;
        }
    }
    if (chosenIndex < 0)
        return kIdpOk;
    // The composites' images follow their attributes, in the same order.
    for (std::int64_t i = 0; i < chosenIndex; ++i) {
        Block skipped;
        if (!ReadSubBlock(body, &skipped))
            return kIdpCorrupt;
    }
    *chosen = true;
    return ReadChosenComposite(body);
}

int32_t PspDecoder::ReadChosenComposite(Cursor& body)
{
    Block image;
    if (!ReadSubBlock(body, &image))
        return kIdpCorrupt;
    Cursor& in = image.body;
    std::fill(std::begin(slots_), std::end(slots_), ChannelData{});
    if (compression_ == psp::kJpeg) {
        const std::uint8_t* chunk = in.At();
        std::uint32_t chunkSize = 0, compressed = 0, expanded = 0, imageType = 0;
        if (!in.U32(&chunkSize) || !in.U32(&compressed) || !in.U32(&expanded) || !in.U16(&imageType) ||
            !EndChunk(in, chunk, chunkSize) || compressed > in.Left())
            return kIdpCorrupt;
        jpegStream_ = ChannelData{in.At(), compressed};
        return kIdpOk;
    }
    const std::uint8_t* bitmap = in.At();
    std::uint32_t bitmapSize = 0, bitmaps = 0, channels = 0;
    if (!in.U32(&bitmapSize) || !in.U16(&bitmaps) || !in.U16(&channels) || !EndChunk(in, bitmap, bitmapSize))
        return kIdpCorrupt;
    if (depth_ != 24) {
        Block palette;
        if (!ReadSubBlock(in, &palette))
            return kIdpCorrupt;
        if (int32_t result = ReadPalette(palette.body); result != kIdpOk)
            return result;
    }
    return ReadChannelsV4(in, depth_ == 24 ? 3 : 1, slots_);
}

int32_t PspDecoder::ScanBlocks(const IdpDecodeParams* params)
{
    if (scanned_)
        return kIdpOk;
    if (int32_t result = EnsureHeader(); result != kIdpOk)
        return result;
    wantedWidth_ = params ? std::max(params->showWidth, 0) : 0;
    wantedHeight_ = params ? std::max(params->showHeight, 0) : 0;
    // Until a composite is chosen, the picture is the file's.
    width_ = imageWidth_;
    height_ = imageHeight_;
    depth_ = imageDepth_;
    compression_ = imageCompression_;
    position_ = source_.data + scanStart_;
    for (int i = 0; i < kMaxBlocks && !compositeChosen_ && !layersRead_; ++i) {
        Block block;
        if (int32_t result = ReadTopBlock(&block); result != kIdpOk)
            return result;
        int32_t result = kIdpOk;
        switch (block.id) {
        case kPaletteBlock:
            result = ReadPalette(block.body);
            break;
        case kLayerBankBlock:
            result = version_ == 3 ? ReadLayerBankV3(block.body) : ReadLayerBankV4(block.body);
            layersRead_ = true;
            break;
        case kCompositeV3Block:
            if (version_ == 3)
                result = ReadCompositeV3(block.body, &compositeChosen_);
            break;
        case kCompositeBankBlock:
            if (version_ > 3)
                result = ReadCompositeBank(block.body, &compositeChosen_);
            break;
        default:
            break;
        }
        if (result != kIdpOk)
            return result;
    }
    // Fifty blocks without a layer bank or a composite hold no picture to decode.
    if (!compositeChosen_ && !layersRead_)
        return kIdpCorrupt;
    if (compositeChosen_)
        needsMerge_ = false;
    scanned_ = true;
    return kIdpOk;
}

// ---- Band by band ----------------------------------------------------------------------

void PspDecoder::FillPalette(IdpDecodeStartInfo* start) const
{
    start->paletteCount = depth_ == 24 ? 0 : 256;
    if (depth_ == 24)
        return;
    if (paletteRead_) {
        std::memcpy(start->palette, palette_, sizeof(palette_));
        return;
    }
    // A file without a palette block shows its levels as greys, evenly spaced.
    const int levels = 1 << std::min<std::uint32_t>(depth_, 8);
    for (int i = 0; i < levels; ++i) {
        std::uint8_t* entry = start->palette + 4 * i;
        entry[0] = entry[1] = entry[2] = static_cast<std::uint8_t>(i * 255 / (levels - 1));
    }
}

int32_t PspDecoder::StartRows(IdpDecodeStartInfo* start)
{
    if (compression_ == psp::kJpeg) {
        jpeg_ = std::make_unique<psp::JpegComposite>();
        if (jpeg_->Open(jpegStream_.data, jpegStream_.size, width_, height_, wantedWidth_, wantedHeight_, start) != 0)
            return kIdpCorrupt;
        rowsInAll_ = jpeg_->Height();
        outputWidth_ = jpeg_->Width();
        return kIdpOk;
    }
    const int first = depth_ == 24 ? psp::kRed : psp::kComposite;
    const int last = depth_ == 24 ? psp::kBlue : psp::kComposite;
    for (int slot = first; slot <= last; ++slot) {
        readers_.push_back(psp::MakeChannelReader(static_cast<int>(compression_), slots_[slot].data, slots_[slot].size));
        if (!readers_.back())
            return kIdpCorrupt;
    }
    const std::uint64_t stride = DibStride(width_, depth_);
    rowLength_ = depth_ == 8 || depth_ == 24 ? static_cast<std::uint64_t>(width_) : stride;
    row_.assign(stride, 0);
    scratch_.assign(depth_ == 24 ? 3 * static_cast<std::size_t>(width_) : 0, 0);
    start->order = LVX_IDP_ORDER_TOP_DOWN;
    start->width = width_;
    start->height = height_;
    start->bitsPerPixel = static_cast<int32_t>(depth_);
    FillPalette(start);
    rowsInAll_ = height_;
    outputWidth_ = width_;
    return kIdpOk;
}

int32_t PspDecoder::PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info)
{
    // A start begins afresh, whatever an earlier one left.
    Reset();
    if (int32_t result = ScanBlocks(params); result != kIdpOk)
        return result;
    if (needsMerge_)
        return kIdpNotSupported;
    progress_ = params ? params->progress : nullptr;
    progressUserData_ = params ? params->progressUserData : nullptr;
    if (int32_t result = StartRows(info); result != kIdpOk) {
        Reset();
        return result;
    }
    started_ = true;
    return kIdpOk;
}

int32_t PspDecoder::DecodeRow(const std::uint8_t** row)
{
    if (jpeg_)
        return jpeg_->NextRow(row);
    *row = nullptr;
    std::fill(row_.begin(), row_.end(), 0);
    if (depth_ != 24) {
        if (readers_[0]->ReadRow(row_.data(), rowLength_) < 0)
            return kIdpCorrupt;
        *row = row_.data();
        return kIdpOk;
    }
    const std::size_t width = static_cast<std::size_t>(width_);
    std::fill(scratch_.begin(), scratch_.end(), 0);
    for (std::size_t c = 0; c < 3; ++c)
        if (readers_[c]->ReadRow(scratch_.data() + c * width, width) < 0)
            return kIdpCorrupt;
    // Channels red, green, blue into pixels blue, green, red.
    for (std::size_t x = 0; x < width; ++x) {
        row_[3 * x] = scratch_[2 * width + x];
        row_[3 * x + 1] = scratch_[width + x];
        row_[3 * x + 2] = scratch_[x];
    }
    *row = row_.data();
    return kIdpOk;
}

int32_t PspDecoder::PageDecodeStep(IdpDecodeStep* step)
{
    if (!started_ || rowsDone_ >= rowsInAll_)
        return kIdpInternal;
    const std::uint8_t* row = nullptr;
    const int32_t result = DecodeRow(&row);
    const int32_t y = rowsDone_++;
    if (result != kIdpOk) {
        step->rowsDone = step->unitsDone = rowsDone_;
        step->rowsInAll = step->unitsInAll = rowsInAll_;
        return result;
    }
    FillRowStep(step, row, y, outputWidth_, rowsDone_, rowsInAll_);
    if (progress_ && progress_(progressUserData_, rowsDone_, rowsInAll_) == 0)
        return kIdpCancelled;
    return kIdpOk;
}

void PspDecoder::Reset()
{
    started_ = false;
    readers_.clear();
    jpeg_.reset();
    row_.clear();
    scratch_.clear();
    rowsDone_ = rowsInAll_ = outputWidth_ = 0;
    progress_ = nullptr;
    progressUserData_ = nullptr;
    scanned_ = compositeChosen_ = layersRead_ = needsMerge_ = paletteRead_ = false;
    std::fill(std::begin(slots_), std::end(slots_), ChannelData{});
    jpegStream_ = ChannelData{};
    layers_.clear();
}

int32_t PspDecoder::PageDecodeStop()
{
    Reset();
    // The next decoding reads the header and the blocks again.
    headerRead_ = false;
    return kIdpOk;
}

// ---- Whole page ------------------------------------------------------------------------

int32_t PspDecoder::DecodeMerged(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    IdpDecodeStartInfo start{};
    start.width = width_;
    start.height = height_;
    start.bitsPerPixel = 24;
    std::uint8_t* block = NewPageDib(start);
    if (!block)
        return kIdpNoBitmap;
    int32_t result = psp::MergeLayers(layers_, static_cast<int>(compression_), depth_ == 24, width_, height_,
                                      PageDibRows(block, start), DibStride(width_, 24));
    // The layers are merged at once, not row by row: the callback hears of every row together,
    // and may still refuse the page.
    RowProgress progress;
    progress.Keep(params);
    if (result == kIdpOk && !progress.Continue(height_, height_))
        result = kIdpCancelled;
    if (result != kIdpOk) {
        std::free(block);
        return result;
    }
    output->dib = block;
    return kIdpOk;
}

int32_t PspDecoder::PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    output->dib = nullptr;
    output->metafile = nullptr;
    Reset();
    int32_t result = ScanBlocks(params);
    if (result == kIdpOk && needsMerge_)
        result = compression_ <= psp::kDeflate ? DecodeMerged(params, output) : kIdpCorrupt;
    else if (result == kIdpOk)
        result = DecodeWholePage(params, output);
    PageDecodeStop();
    return result;
}

#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace {

void Put16(std::uint8_t* to, std::uint32_t value)
{
    to[0] = static_cast<std::uint8_t>(value);
    to[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* to, std::uint32_t value)
{
    Put16(to, value);
    Put16(to + 2, value >> 16);
}

} // namespace

IdpDecoder::IdpDecoder(const IdpOpenRecord& source) : source_(source), position_(source.data) {}

int32_t IdpDecoder::PageDecodeStart(const IdpDecodeParams*, IdpDecodeStartInfo*)
{
    return kIdpNotSupported;
}

int32_t IdpDecoder::PageDecodeStep(IdpDecodeStep*)
{
    return kIdpNotSupported;
}

int32_t IdpDecoder::PageDecodeStop()
{
    return kIdpNotSupported;
}

bool IdpDecoder::MakeAvailable(std::size_t wantedEnd)
{
    if (wantedEnd <= available_)
        return true;
    if (wantedEnd > source_.size || !source_.read)
        return false;
    std::size_t now = available_;
    if (!source_.read(source_.readUserData, wantedEnd, &now))
        return false;
    available_ = now < source_.size ? now : source_.size;
    return available_ >= wantedEnd;
}

int IdpDecoder::RequestMoreData(std::size_t count)
{
    std::size_t offset = GetOffset();
    if (offset <= available_ && count <= available_ - offset)
        return 1;
    if (offset > source_.size || count > source_.size - offset)
        return 0;
    return MakeAvailable(offset + count) ? 1 : 0;
}

int IdpDecoder::Read(void* destination, std::size_t count)
{
    if (!RequestMoreData(count))
        return 0;
    std::memcpy(destination, position_, count);
    position_ += count;
    return 1;
}

void WriteDibHeader(std::uint8_t* block, int32_t width, int32_t height, int32_t bitsPerPixel)
{
    std::memset(block, 0, 40);
    Put32(block, 40);
    Put32(block + 4, static_cast<std::uint32_t>(width));
    Put32(block + 8, static_cast<std::uint32_t>(height));
    Put16(block + 12, 1);
    Put16(block + 14, static_cast<std::uint32_t>(bitsPerPixel));
}

namespace {

// A band is usable when it is one row inside the page with its pixels.
bool IsRow(const IdpDecodeStep& step, int32_t width, int32_t height)
{
    return step.pixels && step.band.left == 0 && step.band.right == width && step.band.top >= 0 &&
           step.band.bottom == step.band.top + 1 && step.band.bottom <= height;
}

int32_t GatherRows(IdpDecoder& decoder, const IdpDecodeStartInfo& start, std::uint8_t* rows, std::uint64_t stride)
{
    // A delivered row holds only the row's pixels, which may be up to 3 bytes fewer than the
    // DIB's stride: the rest of each destination row is padding.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(start.width) * start.bitsPerPixel + 7) / 8;
    for (;;) {
        IdpDecodeStep step;
        std::memset(&step, 0, sizeof(step));
        const int32_t result = decoder.PageDecodeStep(&step);
        if (result != kIdpOk)
            return result;
        if (step.pixels) {
            if (!IsRow(step, start.width, start.height))
                return kIdpInternal;
            // The block is bottom-up: picture row y is memory row height - 1 - y.
            const auto memoryRow = static_cast<std::uint64_t>(start.height - 1 - step.band.top);
            std::memcpy(rows + memoryRow * stride, step.pixels, rowBytes);
        }
        if (step.rowsDone >= step.rowsInAll)
            return kIdpOk;
    }
}

} // namespace

void FillRowStep(IdpDecodeStep* step, const std::uint8_t* pixels, int32_t y, int32_t width, int32_t done, int32_t inAll)
{
    step->band = {0, y, width, y + 1};
    step->pixels = const_cast<std::uint8_t*>(pixels);
    step->rowsDone = done;
    step->rowsInAll = inAll;
    step->unitsDone = static_cast<int32_t>(static_cast<int64_t>(done) * 10000 / inAll);
    step->unitsInAll = 10000;
}

bool IsDeliveredLayout(int32_t bits, std::uint32_t compression)
{
    if (compression == 0)
        return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    return (compression == kDibGrey16 && bits == 16) || (compression == kDibDeepRgb && bits == 64);
}

namespace {

std::size_t PaletteEntries(const IdpDecodeStartInfo& start)
{
    return start.bitsPerPixel <= 8 ? std::size_t{1} << start.bitsPerPixel : 0;
}

} // namespace

void PreferHugePages(void* block, std::size_t size)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + size) / page * page;
    if (end > begin + (4u << 20))
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

std::uint8_t* NewPageDib(const IdpDecodeStartInfo& start)
{
    if (start.width <= 0 || start.height <= 0)
        return nullptr;
    const std::uint64_t pixelBytes = DibStride(start.width, start.bitsPerPixel) * static_cast<std::uint64_t>(start.height);
    if (pixelBytes > kMaxPageBytes)
        return nullptr;
    // calloc hands large blocks over as fresh zero pages, which costs no clearing.
    const std::size_t entries = PaletteEntries(start);
    const std::size_t size = pixelBytes + 4 * entries + 40;
    auto* block = static_cast<std::uint8_t*>(std::calloc(1, size));
    if (!block)
        return nullptr;
    PreferHugePages(block, size);
    WriteDibHeader(block, start.width, start.height, start.bitsPerPixel);
    Put32(block + 16, start.compression);
    std::memcpy(block + 40, start.palette, 4 * entries);
    return block;
}

std::uint8_t* PageDibRows(std::uint8_t* block, const IdpDecodeStartInfo& start)
{
    return block + 40 + 4 * PaletteEntries(start);
}

int32_t IdpDecoder::DecodeWholePage(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    output->dib = nullptr;
    output->metafile = nullptr;
    IdpDecodeStartInfo start;
    std::memset(&start, 0, sizeof(start));
    int32_t result = PageDecodeStart(params, &start);
    if (result != kIdpOk)
        return result;
    if (start.width <= 0 || start.height <= 0 || !IsDeliveredLayout(start.bitsPerPixel, start.compression)) {
        PageDecodeStop();
        return kIdpInternal;
    }
    std::uint8_t* block = NewPageDib(start);
    if (!block) {
        PageDecodeStop();
        return kIdpNoBitmap;
    }
    result = GatherRows(*this, start, PageDibRows(block, start), DibStride(start.width, start.bitsPerPixel));
    const int32_t stopped = PageDecodeStop();
    if (result == kIdpOk)
        result = stopped;
    if (result != kIdpOk) {
        std::free(block);
        return result;
    }
    output->dib = block;
    return kIdpOk;
}

namespace {

// An item and its bytes in one block; the bytes start on an 8-byte boundary after the item.
template <class Item> Item* NewChainItem(const void* bytes, std::size_t size, const void** at)
{
    constexpr std::size_t head = (sizeof(Item) + 7) / 8 * 8;
    if (size > 0xFFFFFFFFu - head)
        return nullptr;
    auto* block = static_cast<std::uint8_t*>(std::calloc(1, head + size));
    if (!block)
        return nullptr;
    if (size)
        std::memcpy(block + head, bytes, size);
    *at = size ? block + head : nullptr;
    return reinterpret_cast<Item*>(block);
}

template <class Item> void FreeChain(void* list)
{
    for (auto* item = static_cast<Item*>(list); item;) {
        Item* next = item->next;
        std::free(item);
        item = next;
    }
}

} // namespace

IdpMetadataItem* NewMetadataItem(uint32_t tag, uint16_t type, uint32_t count, const void* bytes, std::size_t size)
{
    const void* at = nullptr;
    auto* item = NewChainItem<IdpMetadataItem>(bytes, size, &at);
    if (!item)
        return nullptr;
    item->tag = tag;
    item->type = type;
    item->count = count;
    item->size = static_cast<uint32_t>(size);
    item->value = at;
    return item;
}

IdpEmbeddedDataItem* NewEmbeddedDataItem(const std::uint8_t (&key)[16], uint32_t kind, const char* name,
                                         const void* bytes, std::size_t size)
{
    const void* at = nullptr;
    auto* item = NewChainItem<IdpEmbeddedDataItem>(bytes, size, &at);
    if (!item)
        return nullptr;
    std::memcpy(item->key, key, sizeof(item->key));
    item->kind = kind;
    std::strncpy(item->name, name ? name : "", sizeof(item->name) - 1);
    item->size = static_cast<uint32_t>(size);
    item->data = at;
    return item;
}

void FreeMetadataChain(void* list)
{
    FreeChain<IdpMetadataItem>(list);
}

void FreeEmbeddedDataChain(void* list)
{
    FreeChain<IdpEmbeddedDataItem>(list);
}

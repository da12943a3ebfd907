#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <cstdlib>
#include <cstring>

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

// The largest DIB a decoder hands out: its size must fit the header's 32-bit fields.
constexpr std::uint64_t kMaxDibBytes = 0x7FFFFFFFu;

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

int32_t IdpDecoder::DecodeWholePage(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    IdpDecodeStartInfo start;
    std::memset(&start, 0, sizeof(start));
    int32_t result = PageDecodeStart(params, &start);
    if (result != kIdpOk)
        return result;
    const int32_t bits = start.bitsPerPixel;
    if (start.width <= 0 || start.height <= 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        PageDecodeStop();
        return kIdpInternal;
    }
    const std::uint64_t stride = DibStride(start.width, bits);
    // A delivered row holds only the row's pixels, which may be up to 3 bytes fewer than the
    // DIB's stride: the rest of each destination row is padding.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(start.width) * bits + 7) / 8;
    const std::size_t paletteEntries = start.paletteCount != 0 ? 256 : 0;
    const std::uint64_t size = stride * static_cast<std::uint64_t>(start.height) + 4 * paletteEntries + 40;
    auto* block = size <= kMaxDibBytes ? static_cast<std::uint8_t*>(std::calloc(1, size)) : nullptr;
    if (!block) {
        PageDecodeStop();
        return kIdpNoBitmap;
    }
    output->dib = block;
    output->metafile = nullptr;
    WriteDibHeader(block, start.width, start.height, bits);
    std::memcpy(block + 40, start.palette, 4 * paletteEntries);

    std::uint8_t* rows = block + 40 + 4 * paletteEntries;
    const bool topDown = (start.order & 1) != 0;
    int32_t placed = 0;
    for (;;) {
        IdpDecodeStep step;
        std::memset(&step, 0, sizeof(step));
        result = PageDecodeStep(&step);
        if (result != kIdpOk)
            return result;
        // Rows past the picture's height have no place in the block and are dropped.
        if (step.pixels && placed < start.height) {
            int32_t index = topDown ? start.height - 1 - placed : placed;
            std::memcpy(rows + static_cast<std::uint64_t>(index) * stride, step.pixels, rowBytes);
            ++placed;
        }
        if (step.rowsDone == step.rowsInAll)
            return PageDecodeStop();
    }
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

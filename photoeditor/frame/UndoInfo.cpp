#include "photoeditor/frame/UndoInfo.h"

#include "editing/view/SelectionMask.h"
#include "imaging/Dib.h"

#include <zlib.h>

#include <cstring>
#include <limits>
#include <new>

namespace {

// The bits packed with zlib; empty when packing fails or saves nothing, so the caller keeps
// them as they are.
std::vector<BYTE> Pack(const BYTE* bits, std::size_t size)
{
    if (!bits || size == 0 || size > std::numeric_limits<uLong>::max())
        return {};
    uLongf packedSize = compressBound(static_cast<uLong>(size));
    std::vector<BYTE> packed;
    try {
        packed.resize(packedSize);
    } catch (const std::bad_alloc&) {
        return {};
    }
    if (compress2(packed.data(), &packedSize, bits, static_cast<uLong>(size), Z_BEST_SPEED) != Z_OK ||
        packedSize >= size)
        return {};
    packed.resize(packedSize);
    packed.shrink_to_fit();
    return packed;
}

// The packed bits unpacked into out (exactly size bytes); false unless zlib gives back that
// many bytes without an error.
bool Unpack(const std::vector<BYTE>& packed, BYTE* out, std::size_t size)
{
    uLongf unpackedSize = static_cast<uLongf>(size);
    return uncompress(out, &unpackedSize, packed.data(), static_cast<uLong>(packed.size())) == Z_OK &&
           unpackedSize == size;
}

// Only pixels the record owns as a plain block can be let go and put back.
bool HasOwnBits(const Dib* dib)
{
    return dib && dib->header && dib->bits && dib->ownsBits && !dib->section && !dib->globalBlock;
}

} // namespace

UndoInfo::~UndoInfo()
{
    DeleteDib(image);
    delete selection;
}

void UndoInfo::Compress()
{
    if (compressImage && !imageCompressed && HasOwnBits(image)) {
        packedImage_ = Pack(image->bits, image->GetImageSize());
        if (!packedImage_.empty()) {
            delete[] image->bits;
            image->bits = nullptr;
            compressedImageSize = static_cast<int>(packedImage_.size());
            imageCompressed = 1;
        }
    }
    if (compressSelection && !selectionCompressed && selection && selection->GetMask()) {
        const Dib* mask = selection->GetMask();
        packedSelection_ = Pack(mask->bits, mask->GetImageSize());
        if (!packedSelection_.empty()) {
            selectionWidth_ = selection->GetWidth();
            selectionHeight_ = selection->GetHeight();
            selectionBounds_ = selection->GetBounds();
            delete selection;
            selection = nullptr;
            compressedSelectionSize = static_cast<int>(packedSelection_.size());
            selectionCompressed = 1;
        }
    }
}

bool UndoInfo::Decompress()
{
    bool whole = true;
    if (imageCompressed) {
        const std::size_t size = image->GetImageSize();
        BYTE* bits = new (std::nothrow) BYTE[size];
        if (bits && Unpack(packedImage_, bits, size)) {
            image->bits = bits;
            imageCompressed = 0;
            compressedImageSize = 0;
            packedImage_ = {};
        } else {
            delete[] bits;
            whole = false;
        }
    }
    if (selectionCompressed) {
        auto restored = std::make_unique<SelectionMask>();
        std::vector<BYTE> bits;
        if (restored->Init(selectionWidth_, selectionHeight_)) {
            bits.resize(restored->GetMask()->GetImageSize());
            if (Unpack(packedSelection_, bits.data(), bits.size()) &&
                restored->LoadMask(bits.data(), selectionBounds_)) {
                selection = restored.release();
                selectionCompressed = 0;
                compressedSelectionSize = 0;
                packedSelection_ = {};
            }
        }
        whole = whole && !selectionCompressed;
    }
    return whole;
}

std::size_t UndoInfo::GetSize() const
{
    std::size_t size = 0;
    if (imageCompressed)
        size += static_cast<std::size_t>(compressedImageSize);
    else if (image && image->header)
        size += image->bits ? image->GetImageSize() : 0;
    if (selectionCompressed)
        size += static_cast<std::size_t>(compressedSelectionSize);
    else if (selection)
        size += static_cast<std::size_t>(selection->GetWidth()) * static_cast<std::size_t>(selection->GetHeight());
    return size;
}

// ---- The two lists ---------------------------------------------------------------------------

void UndoLists::PushUndo(UndoEntry entry, bool active, bool compress, std::size_t budget)
{
    if (!entry || !active)
        return;
    entry->compressImage = compress ? 1 : 0;
    entry->Compress();
    undo_.push_back(std::move(entry));
    Trim(undo_, budget);
}

void UndoLists::PushRedo(UndoEntry entry, bool compress, std::size_t budget)
{
    if (!entry)
        return;
    entry->compressImage = compress ? 1 : 0;
    entry->Compress();
    redo_.push_back(std::move(entry));
    Trim(redo_, budget);
}

void UndoLists::Trim(std::vector<UndoEntry>& list, std::size_t budget)
{
    std::size_t total = TotalSize(list);
    std::size_t drop = 0;
    while (drop < list.size() && total > budget)
        total -= list[drop++]->GetSize();
    // An entry whose partner below went is no longer chained to anything.
    if (drop > 0 && drop < list.size())
        list[drop]->chained = 0;
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(drop));
}

std::size_t UndoLists::TotalSize(const std::vector<UndoEntry>& list)
{
    std::size_t total = 0;
    for (const auto& entry : list)
        total += entry->GetSize();
    return total;
}

UndoEntry UndoLists::TakeLastUndo()
{
    if (undo_.empty())
        return nullptr;
    UndoEntry entry = std::move(undo_.back());
    undo_.pop_back();
    return entry;
}

UndoEntry UndoLists::TakeLastRedo()
{
    if (redo_.empty())
        return nullptr;
    UndoEntry entry = std::move(redo_.back());
    redo_.pop_back();
    return entry;
}

void UndoLists::Clear()
{
    undo_.clear();
    redo_.clear();
}

std::string UndoLists::UndoDescription() const
{
    return undo_.empty() ? std::string() : undo_.back()->description;
}

std::string UndoLists::RedoDescription() const
{
    const std::vector<std::string> lines = RedoLines();
    return lines.empty() ? std::string() : lines.front();
}

std::vector<std::string> UndoLists::UndoLines() const
{
    std::vector<std::string> lines;
    for (std::size_t i = undo_.size(); i > 0;) {
        lines.push_back(undo_[i - 1]->description);
        while (i > 1 && undo_[i - 1]->chained)
            --i;
        --i;
    }
    return lines;
}

std::vector<std::string> UndoLists::RedoLines() const
{
    std::vector<std::string> lines;
    for (std::size_t i = redo_.size(); i > 0;) {
        --i;
        while (i > 0 && redo_[i - 1]->chained)
            --i;
        lines.push_back(redo_[i]->description);
    }
    return lines;
}

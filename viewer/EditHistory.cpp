#include "viewer/EditHistory.h"

#include "imaging/Dib.h"

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

namespace {

std::uint64_t MemInfoBytes(const std::string& field)
{
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        if (line.rfind(field, 0) != 0)
            continue;
        std::istringstream fields(line.substr(field.size()));
        std::uint64_t kilobytes = 0;
        if (fields >> kilobytes)
            return kilobytes * 1024;
    }
    return std::numeric_limits<std::uint64_t>::max();
}

} // namespace

std::uint64_t AvailablePhysicalMemory()
{
    return MemInfoBytes("MemAvailable:");
}

std::uint64_t TotalPhysicalMemory()
{
    return MemInfoBytes("MemTotal:");
}

EditHistory::EditHistory() : memoryLimit_(TotalPhysicalMemory() / 4) {}

std::uint64_t EditHistory::GetHeldBytes() const
{
    std::uint64_t held = 0;
    for (int i = 0; i < position_; ++i)
        held += DibPixelBytes(entries_[i].dib);
    return held;
}

std::uint64_t DibPixelBytes(const Dib* dib)
{
    if (!dib || !dib->header)
        return 0;
    const std::uint64_t width = static_cast<std::uint64_t>(dib->GetWidth());
    const std::uint64_t height = static_cast<std::uint64_t>(dib->GetHeight());
    return (width * dib->header->biBitCount + 31) / 32 * 4 * height;
}

void EditHistory::Free(Entry& entry)
{
    DeleteDib(entry.dib);
    entry.dib = nullptr;
    entry.description.clear();
}

int EditHistory::Push(Dib* dib, const std::string& description)
{
    const std::uint64_t available = memoryProbe_ ? memoryProbe_() : AvailablePhysicalMemory();
    const std::uint64_t size = DibPixelBytes(dib);
    if (available < size || position_ >= kEntries - 1)
        DropOldest();
    for (int i = position_; i < kEntries; ++i)
        Free(entries_[i]);
    while (position_ >= 2 && GetHeldBytes() + size > memoryLimit_)
        DropOldest();
    // DropOldest keeps everything while fewer than two edits are held; a full history still
    // never writes past its last entry.
    if (position_ >= kEntries) {
        DeleteDib(dib);
        return 1;
    }
    entries_[position_].dib = dib;
    entries_[position_].description = description.substr(0, kDescriptionLimit);
    ++position_;
    return 1;
}

void EditHistory::DropOldest()
{
    if (position_ < 2)
        return;
    Free(entries_[0]);
    for (int i = 1; i < kEntries; ++i)
        entries_[i - 1] = std::move(entries_[i]);
    entries_[kEntries - 1] = Entry{};
    --position_;
}

Dib* EditHistory::UndoStep()
{
    if (position_ == 0)
        return nullptr;
    --position_;
    return position_ == 0 ? nullptr : entries_[position_ - 1].dib;
}

Dib* EditHistory::RedoStep()
{
    if (!CanRedo())
        return nullptr;
    return entries_[position_++].dib;
}

bool EditHistory::CanRedo() const
{
    return position_ < kEntries && entries_[position_].dib != nullptr;
}

Dib* EditHistory::GetCurrent() const
{
    return position_ == 0 ? nullptr : entries_[position_ - 1].dib;
}

std::string EditHistory::GetUndoDescription() const
{
    return position_ == 0 ? std::string() : entries_[position_ - 1].description;
}

std::string EditHistory::GetRedoDescription() const
{
    return position_ < kEntries ? entries_[position_].description : std::string();
}

int EditHistory::GetCount() const
{
    int count = 0;
    for (const Entry& entry : entries_)
        count += entry.dib ? 1 : 0;
    return count;
}

void EditHistory::Clear()
{
    for (Entry& entry : entries_)
        Free(entry);
    position_ = 0;
}

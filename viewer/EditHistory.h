#pragma once
// The viewer's edit history: the pictures after each applied edit, kept whole so that undo and
// redo show a step at once. 50 entries and a position; entries below the position are the
// applied edits (the last one is the picture shown), entries from it on that hold a picture are
// the steps to redo. At most 49 edits are kept: the oldest goes first, and it goes earlier when
// the machine's available memory could not hold the new picture, or when the pictures held would
// pass a quarter of the machine's memory (49 pictures of 24 megapixels at 48 bits are 7 GB).
//
// Threads: user-interface thread only.

#include <cstdint>
#include <functional>
#include <string>

struct Dib;

class EditHistory {
public:
    enum : int { kEntries = 50, kDescriptionLimit = 299 };

    EditHistory();
    ~EditHistory() { Clear(); }
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // Bytes of memory the system can still give; the default reads MemAvailable of
    // /proc/meminfo. Tests set their own.
    using MemoryProbe = std::function<std::uint64_t()>;
    void SetMemoryProbe(MemoryProbe probe) { memoryProbe_ = std::move(probe); }
    // The most the applied edits' pixels may take; a quarter of MemTotal by default.
    void SetMemoryLimit(std::uint64_t bytes) { memoryLimit_ = bytes; }
    // The pixel bytes of the applied edits.
    std::uint64_t GetHeldBytes() const;

    void Init() { Clear(); }
    // Takes ownership of dib and stores it with (a copy of) the description after the applied
    // edits, dropping the redo steps first. 1.
    int Push(Dib* dib, const std::string& description);
    // Only while two or more edits are held: the oldest one goes.
    void DropOldest();
    // One step back: the picture now on top, or null at position 0 (the unedited picture).
    Dib* UndoStep();
    // One step forward: the picture redone (callers ask CanRedo first).
    Dib* RedoStep();
    bool CanRedo() const;
    Dib* GetCurrent() const;
    std::string GetUndoDescription() const;
    std::string GetRedoDescription() const;
    int GetPosition() const { return position_; }
    // Pictures held, applied and to redo.
    int GetCount() const;
    void Clear();

private:
    struct Entry {
        Dib* dib = nullptr;
        std::string description;
    };
    void Free(Entry& entry);

    Entry entries_[kEntries];
    int position_ = 0;
    MemoryProbe memoryProbe_;
    std::uint64_t memoryLimit_;
};

// MemAvailable and MemTotal of /proc/meminfo in bytes; the largest value when unreadable.
std::uint64_t AvailablePhysicalMemory();
std::uint64_t TotalPhysicalMemory();
// The pixel bytes of a picture as the history weighs it: rows padded to 4 bytes.
std::uint64_t DibPixelBytes(const Dib* dib);

#pragma once
// UndoInfo, one undo or redo step of the editor window: a snapshot of what an editing step
// replaced (the whole picture or a rectangle of it, the selection, or the palette), held
// compressed while it waits in a list. UndoLists keeps the window's two lists, bounded in bytes.
//
// Threads: the main thread (the frame that owns the lists).

#include "platform/base/Types.h"

#include <memory>
#include <string>
#include <vector>

struct Dib;
class SelectionMask;

struct UndoInfo {
    enum : int { kPicture = 0, kSelection = 1, kFloating = 2, kFloatingMove = 3, kPalette = 4 };

    UndoInfo() = default;
    ~UndoInfo();
    UndoInfo(const UndoInfo&) = delete;
    UndoInfo& operator=(const UndoInfo&) = delete;

    Dib* image = nullptr;               // owned; its bits are released while packed
    SelectionMask* selection = nullptr; // owned; released while packed
    int compressImage = 0;
    int compressSelection = 1;
    int pageModified = 0;
    int fullSnapshot = 0;
    int blended = 0;
    int rectangleSnapshot = 0;
    int chained = 0;
    int hasFloating = 1;
    int kind = -1;
    RECT rectangle{0, 0, 0, 0};
    int floatingX = 0;
    int floatingY = 0;
    std::string description;
    int compressedImageSize = 0;
    int compressedSelectionSize = 0;
    int imageCompressed = 0;
    int selectionCompressed = 0;

    // Packs the parts whose flag asks for it. A part that zlib cannot make smaller, or that
    // fails, stays as it is, so the entry is always restorable.
    void Compress();
    // Unpacks the packed parts; false (the entry must not be applied) when a part does not
    // come back whole.
    bool Decompress();
    // Bytes the entry holds: packed sizes while packed.
    std::size_t GetSize() const;

private:
    std::vector<BYTE> packedImage_;
    std::vector<BYTE> packedSelection_;
    int selectionWidth_ = 0;
    int selectionHeight_ = 0;
    RECT selectionBounds_{0, 0, 0, 0};
};

using UndoEntry = std::unique_ptr<UndoInfo>;

// The undo list and the redo list; the last element of each is the most recent. Both are bound
// by the same byte budget, the oldest entries going first, so that neither a long edit nor a
// long undo run can exhaust memory.
class UndoLists {
public:
    // Compresses and appends to the undo list, then trims; an inactive history drops the entry.
    void PushUndo(UndoEntry entry, bool active, bool compress, std::size_t budget);
    // Compresses and appends to the redo list, then trims it by the budget.
    void PushRedo(UndoEntry entry, bool compress, std::size_t budget);
    UndoEntry TakeLastUndo();
    UndoEntry TakeLastRedo();
    void ClearRedo() { redo_.clear(); }
    void Clear();

    const std::vector<UndoEntry>& Undos() const { return undo_; }
    const std::vector<UndoEntry>& Redos() const { return redo_; }
    // The description of the step Undo would perform (the newest entry).
    std::string UndoDescription() const;
    // The description of the first entry of the chain Redo would perform.
    std::string RedoDescription() const;
    // The lines of the history drop-downs: a chain is one line. Undo lists newest first by the
    // newest member; redo lists from the top by the lowest member of its chain.
    std::vector<std::string> UndoLines() const;
    std::vector<std::string> RedoLines() const;
    static std::size_t TotalSize(const std::vector<UndoEntry>& list);

private:
    static void Trim(std::vector<UndoEntry>& list, std::size_t budget);

    std::vector<UndoEntry> undo_;
    std::vector<UndoEntry> redo_;
};

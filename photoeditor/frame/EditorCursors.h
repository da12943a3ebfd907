#pragma once
// The editor window's 26 cursors, in the order the tools name them: the system's arrow, sizing
// and moving shapes, and the program's own cursors, drawn here with their hot spots; and the
// choice of cursor over the picture.
//
// Threads: the main thread.

#include "platform/base/Types.h"

#include <QCursor>

#include <array>

inline constexpr int kEditorCursorCount = 26;
inline constexpr int kMoveCursor = 9; // the system's four-way sizing cursor

class EditorCursors {
public:
    EditorCursors();
    const QCursor& At(int index) const { return cursors_.at(static_cast<std::size_t>(index)); }
    // The program's cursor of a resource id (2121, 2114, ...); the arrow for another id.
    const QCursor& Program(UINT id) const;
    // The resource id of the cursor at index; 0 for the system's.
    static UINT ResourceAt(int index);
    // The index of the program's cursor of a resource id; 0 (the arrow) for another id.
    static int IndexOf(UINT resource);

private:
    std::array<QCursor, kEditorCursorCount> cursors_;
};

// Mouse flags as the tools pass them.
enum : UINT { MK_LBUTTON_FLAG = 1, MK_SHIFT_FLAG = 4, MK_CONTROL_FLAG = 8 };

// What the cursor over the picture depends on: the view's interaction mode and sub-mode, its
// selection, its brush outline, the mouse flags.
struct PointerState {
    int mode = 0;
    int subMode = 0;
    bool selectionShown = false;
    bool overSelection = false;
    bool brushOutline = false;
    bool buttonHeld = false;
    bool canScroll = false;
    bool dragging = false;
    UINT flags = 0;
};
// The index of the cursor for the state; -1 for none (the brush outline stands for it).
int ChooseToolCursorIndex(const PointerState& state);

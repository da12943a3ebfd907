#pragma once
// The editor window's 26 cursors, in the order the tools name them: the system's arrow, sizing
// and moving shapes, and the program's own cursors (bundled pictures with their hot spots).
//
// Threads: the main thread.

#include "platform/base/Types.h"

#include <QCursor>

#include <array>

inline constexpr int kEditorCursorCount = 26;

class EditorCursors {
public:
    EditorCursors();
    const QCursor& At(int index) const { return cursors_.at(static_cast<std::size_t>(index)); }
    // The program's cursor of a resource id (2121, 2114, ...); the arrow for another id.
    const QCursor& Program(UINT id) const;
    // The resource id of the cursor at index; 0 for the system's.
    static UINT ResourceAt(int index);

private:
    std::array<QCursor, kEditorCursorCount> cursors_;
};

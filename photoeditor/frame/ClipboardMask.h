#pragma once
// The pictures the editor windows put on the clipboard: a packed DIB of the copied pixels and,
// for a selection, its 8-bit mask in a format of the photo editor's own, so that a paste in
// any editor window restores the selection's shape.
//
// Threads: the user-interface thread (the clipboard's).

#include "platform/base/Types.h"

#include <vector>

struct Dib;

// The mask format's MIME type; the same in every build and language.
inline constexpr char kSelectionMaskMimeType[] = "application/x-qor-photoeditor-mask";
UINT SelectionMaskClipboardFormat();

// The picture as a packed DIB: its 40-byte header, every colour-table entry, the rows as stored.
// Empty for a picture without pixels.
std::vector<BYTE> PackDib(const Dib& picture);

// The mask of a pasted block: null unless the block holds the header, colour table and rows it
// declares, and the mask is an 8-bit picture of the given size (the pasted picture's).
Dib* MaskFromClipboardBlock(const std::vector<BYTE>& block, LONG width, LONG height);

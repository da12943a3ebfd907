#pragma once
// Translating a key press through an accelerator table, as a frame does before the focused
// window sees the key: the entries with a virtual key match the key and exactly its Shift,
// Ctrl and Alt state; the character entries then match the typed character (Shift is part of
// the character), never with Ctrl held, and only with Alt held when the entry names Alt.
//
// Keys are named by the system's virtual-key codes. Shifted digits and signs that a keyboard
// reports as their symbols ('!' for Shift+1) are taken back to their key on the US layout.
//
// Threads: user-interface thread only (it reads a key event).

#include "platform/ui/Commands.h"

class QKeyEvent;

// The virtual-key code of the pressed key, 0 when it has none.
WORD VirtualKeyOf(const QKeyEvent& event);

// The command of the first entry that the key press matches; 0 when none does.
WORD TranslateAccelerator(const AcceleratorTable& table, const QKeyEvent& event);

#pragma once
// The suite's icons. It ships its own theme (platform/ui/icons: Breeze designs and drawings of
// ours in the same style, as scalable pictures at 16, 24 and 32 pixels and twice that for
// high-density screens), and every icon asked for by its freedesktop name (QIcon::fromTheme)
// comes from it, whatever the desktop's theme; names it lacks fall back to the desktop's.
// Commands find their pictures in one table from module and command id to icon name.
//
// Threads: the table may be read from any thread; icons belong to the user-interface thread.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

#include <QIcon>

#include <span>

// Makes the shipped theme the one QIcon::fromTheme reads. Runs by itself when the application
// object is made; calling it again does nothing.
void UseShippedIconTheme();

struct CommandIconRow {
    const char* module;  // the name the module's string table is registered under
    UINT id;
    const char* icon;  // a name of the shipped theme
};
std::span<const CommandIconRow> CommandIconTable();

// The icon name of the module's command, null when the table has none.
const char* CommandIconName(HINSTANCE instance, UINT id);

// The command's icon: the table's, else the named one (a bar's own table may name one); a null
// icon when neither gives one the themes have.
QIcon CommandIcon(HINSTANCE instance, UINT id, const char* fallbackName = nullptr);

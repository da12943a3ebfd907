#pragma once
// The texts of the extension hosts and the plug-in help menus.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

enum : UINT {
    IDS_FAMILY_DECODERS = 620,       // the plug-in help menu's sub-menus
    IDS_FAMILY_ENCODERS = 709,
    IDS_FAMILY_PANES = 710,
    IDS_FAMILY_COMMANDS = 711,
    IDS_FAMILY_CAMERAS = 712,
    IDS_FAMILY_ARCHIVES = 713,
    IDS_NO_PLUGIN_HELP = 714,        // "對不起，此外掛程式沒有說明檔。"
    IDS_NO_PLUGIN_HELP_CAPTION = 715, // "沒有說明檔"
    IDS_COMMAND_FAILED = 978,         // "外掛程式指令失敗"
    IDS_TRANSFERRING_FILES = 979,     // "正在傳輸/解壓檔案..."
};

// The module of these texts, registered on first use.
HINSTANCE ExtensionStringModule();

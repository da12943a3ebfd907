#include "plugins/extensions/ExtensionStrings.h"

#include "platform/resources/Resources.h"

namespace {

const StringResource kStrings[] = {
    {IDS_FAMILY_DECODERS, "圖像解碼器"},
    {IDS_FAMILY_ENCODERS, "圖像編碼器"},
    {IDS_FAMILY_PANES, "新增窗格"},
    {IDS_FAMILY_COMMANDS, "新增指令"},
    {IDS_FAMILY_CAMERAS, "相機"},
    {IDS_FAMILY_ARCHIVES, "壓縮檔"},
    {IDS_NO_PLUGIN_HELP, "對不起，此外掛程式沒有說明檔。"},
    {IDS_NO_PLUGIN_HELP_CAPTION, "沒有說明檔"},
    {IDS_COMMAND_FAILED, "外掛程式指令失敗"},
    {IDS_TRANSFERRING_FILES, "正在傳輸/解壓檔案..."},
};

} // namespace

HINSTANCE ExtensionStringModule()
{
    static HINSTANCE module = RegisterStringTable("plugins_extensions", kStrings);
    return module;
}

#include "creators/album/player/ReelWindow.h"

#include "platform/resources/Resources.h"

namespace {

const StringResource kStrings[] = {
    {IDS_REEL_DAMAGED, "這個幻燈片秀已經損壞，無法播放。"},
    {IDS_REEL_NO_SETTINGS, "這個螢幕保護程式沒有可以設定的選項。"},
    {IDS_REEL_CANNOT_READ, "無法讀取這個程式所帶的幻燈片秀。"},
    {IDS_REEL_TITLE, "幻燈片秀"},
};

} // namespace

HINSTANCE ReelResources()
{
    static HINSTANCE module = RegisterStringTable("reelplayer", kStrings);
    return module;
}

#include "sharing/SharingResources.h"

namespace {

const StringResource kStrings[] = {
    {IDS_SHARE_PASSWORD_NOT_REMEMBERED,
     "找不到桌面的金鑰圈，無法記住 Lumvex Share 帳戶的密碼。\n密碼只保留到結束 Lumvex 為止。"},
};

} // namespace

HINSTANCE SharingInstance()
{
    static HINSTANCE instance = RegisterStringTable("LumvexSharing", kStrings);
    return instance;
}

const char* SharingString(UINT id)
{
    const char* text = FindResourceString(SharingInstance(), id);
    return text ? text : "";
}

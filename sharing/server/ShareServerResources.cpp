#include "sharing/server/ShareServerResources.h"

#include "platform/resources/Resources.h"

namespace {

const StringResource kShareServerStrings[] = {
    {IDS_SHARE_PAGE_PASSWORD, "密碼"},
    {IDS_SHARE_PAGE_WRONG_PASSWORD, "密碼不正確。"},
    {IDS_SHARE_PAGE_OK, "確定"},
    {IDS_SHARE_PAGE_FULL_RESOLUTION, "完整解析度"},
    {IDS_SHARE_PAGE_UNNAMED_SHARE, "共用 "},
    {IDS_SHARE_ANSWER_NOT_FOUND, "找不到您要的網頁。"},
    {IDS_SHARE_ANSWER_REFUSED, "拒絕存取。"},
    {IDS_SHARE_ANSWER_METHOD, "只接受 GET 與 HEAD 要求。"},
    {IDS_SHARE_ANSWER_BAD_TARGET, "無法解讀此要求。"},
    {IDS_SHARE_ANSWER_TOO_LONG, "要求太長。"},
    {IDS_SHARE_ANSWER_HEADER_TOO_LARGE, "要求的標頭太大。"},
    {IDS_SHARE_ANSWER_FORM_TOO_LARGE, "表單太大。"},
    {IDS_SHARE_ANSWER_NO_FULL_RESOLUTION, "此共用項目不提供完整解析度的圖片。"},
    {IDS_SHARE_ANSWER_WAIT, "密碼錯誤的次數太多，請於 %d 秒後再試一次。"},
    {IDS_SHARE_ANSWER_NO_SESSION, "無法開啟工作階段。"},
};

HINSTANCE ShareServerInstance()
{
    static const HINSTANCE instance = RegisterStringTable("LumvexShare", kShareServerStrings);
    return instance;
}

} // namespace

const char* ShareServerString(UINT id)
{
    const char* text = FindResourceString(ShareServerInstance(), id);
    return text ? text : "";
}

#include "sharing/SharingResources.h"

#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"

#include <iterator>

namespace {

const StringResource kStrings[] = {
    {IDS_SHARE_NO_DOMAINS, "無法取得網域名稱。\n請確認網路連線及 DNS 伺服器設定，然後再試一次。"},
    {IDS_SHARE_RESTART_NOW, "必須重新啟動 Lumvex Share 伺服器，變更才會生效。\n要立即重新啟動伺服器嗎？"},
    {IDS_SHARE_NOT_STARTED, "Lumvex Share 伺服器無法啟動。"},
    {IDS_SHARE_STATE_STARTING, "正在啟動"},
    {IDS_SHARE_STATE_STARTING + 1, "執行中"},
    {IDS_SHARE_STATE_STARTING + 2, "已停止"},
    {IDS_SHARE_STATE_STARTING + 3, "正在停止"},
    {IDS_SHARE_STATE_STARTING + 4, "未安裝"},
    {IDS_SHARE_STATE_UNDETERMINED, "無法判斷"},
    {IDS_SHARE_MAIL_SUBJECT_ANONYMOUS, "您的朋友透過 Lumvex Share 與您分享相片"},
    {IDS_SHARE_NOT_STOPPED, "Lumvex Share 伺服器無法停止。"},
    {IDS_SHARE_START_NOW, "Lumvex Share 伺服器目前已停止。\n要立即啟動伺服器嗎？"},
    {IDS_SHARE_ONLY_DISK_FOLDERS, "只有硬碟上的相片才能分享。"},
    {IDS_SHARE_CATALOGUE_MOVED,
     "目錄資料庫已經移動。\n使用 Lumvex Share 伺服器之前，必須先重新啟動 Lumvex。"},
    {IDS_SHARE_PORT_IN_USE,
     "您選擇的連接埠和位址已經有其他程式在使用。\n請變更伺服器設定，伺服器將不會啟動。"},
    {IDS_SHARE_MAIL_SUBJECT, "%s 透過 Lumvex Share 與您分享相片"},
    {IDS_SHARE_MAIL_INVITATION, "我在網路上分享了一些相片，歡迎按下列連結觀看："},
    {IDS_SHARE_MAIL_CLOSING, "Lumvex Share 讓您直接從自己的電腦，在網路上與親朋好友分享相片。"},
    {IDS_SHARE_PASSWORD_NOT_REMEMBERED,
     "找不到桌面的金鑰圈，無法記住 Lumvex Share 帳戶的密碼。\n密碼只保留到結束 Lumvex 為止。"},
};

// A small box without a caption that asks the user to wait while a request runs.
const DialogItemResource kPostItems[] = {
    {"Static", "請稍候…", IDC_SHARE_POST_WAIT, 7, 7, 146, 10, DWORD{WS_VISIBLE} | SS_CENTER},
};
const DialogResource kPost = {"", 0, 0, 160, 24, DS_SETFONT, "MS Shell Dlg", 8, kPostItems, std::size(kPostItems)};

// The start dialog shows the one of its three texts that fits its mode.
const DialogItemResource kStartItems[] = {
    {"Static", "正在重新啟動 Lumvex Share 伺服器，請稍候…", IDC_SHARE_START_RESTARTING, 7, 10, 200, 10, SS_CENTER},
    {"Static", "正在啟動 Lumvex Share 伺服器，請稍候…", IDC_SHARE_START_STARTING, 7, 10, 200, 10, SS_CENTER},
    {"Static", "正在停止 Lumvex Share 伺服器，請稍候…", IDC_SHARE_START_STOPPING, 7, 10, 200, 10, SS_CENTER},
};
const DialogResource kStart = {"Lumvex Share", 0, 0, 214, 30, DS_SETFONT, "MS Shell Dlg", 8, kStartItems,
                               std::size(kStartItems)};

HINSTANCE Register()
{
    HINSTANCE instance = RegisterStringTable("LumvexSharing", kStrings);
    RegisterDialog(instance, IDD_SHARE_POST, kPost);
    RegisterDialog(instance, IDD_SHARE_START, kStart);
    return instance;
}

} // namespace

HINSTANCE SharingInstance()
{
    static HINSTANCE instance = Register();
    return instance;
}

const char* SharingString(UINT id)
{
    const char* text = FindResourceString(SharingInstance(), id);
    return text ? text : "";
}

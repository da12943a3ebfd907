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

constexpr DWORD kTab = DWORD{WS_VISIBLE} | WS_TABSTOP;
constexpr DWORD kEdit = kTab | WS_BORDER;
constexpr DWORD kCheck = kTab | BS_AUTOCHECKBOX;
constexpr DWORD kLabel = WS_VISIBLE;

const DialogItemResource kPropertiesItems[] = {
    {"Static", "分享名稱(&N):", -1, 7, 9, 70, 10, kLabel},
    {"Edit", "", IDC_SHARE_NAME, 80, 7, 170, 14, kEdit},
    {"Static", "位置:", -1, 7, 27, 70, 10, kLabel},
    {"Edit", "", IDC_SHARE_LOCATION, 80, 25, 170, 14, kEdit | ES_READONLY},
    {"Static", "網頁標題(&T):", -1, 7, 45, 70, 10, kLabel},
    {"Edit", "", IDC_SHARE_PAGE_TITLE, 80, 43, 170, 14, kEdit},
    {"Static", "新密碼(&P):", -1, 7, 63, 70, 10, kLabel},
    {"Edit", "", IDC_SHARE_PASSWORD, 80, 61, 170, 14, kEdit | ES_PASSWORD},
    {"Static", "確認密碼(&C):", -1, 7, 81, 70, 10, kLabel},
    {"Edit", "", IDC_SHARE_PASSWORD_AGAIN, 80, 79, 170, 14, kEdit | ES_PASSWORD},
    {"Button", "包含子資料夾(&S)", IDC_SHARE_RECURSIVE, 7, 101, 240, 10, kCheck},
    {"Button", "允許下載完整解析度的相片(&F)", IDC_SHARE_FULL_RESOLUTION, 7, 115, 240, 10, kCheck},
    {"Button", "確定", IDOK, 146, 134, 50, 14, kTab | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 200, 134, 50, 14, kTab},
};
const DialogResource kProperties = {"分享內容", 0, 0, 257, 155, DS_SETFONT, "MS Shell Dlg", 8, kPropertiesItems,
                                    std::size(kPropertiesItems)};

const DialogItemResource kPanelItems[] = {
    {"Static", "分享名稱(&N):", -1, 0, 2, 70, 10, kLabel},
    {"Edit", "", IDC_SHARE_NAME, 75, 0, 170, 14, kEdit},
    {"Static", "網頁標題(&T):", -1, 0, 20, 70, 10, kLabel},
    {"Edit", "", IDC_SHARE_PAGE_TITLE, 75, 18, 170, 14, kEdit},
    {"Button", "設定密碼(&P)...", IDC_SHARE_SET_PASSWORD, 75, 38, 80, 14, kTab},
    {"Button", "包含子資料夾(&S)", IDC_SHARE_RECURSIVE, 0, 60, 240, 10, kCheck},
    {"Button", "允許下載完整解析度的相片(&F)", IDC_SHARE_FULL_RESOLUTION, 0, 74, 240, 10, kCheck},
};
const DialogResource kPanel = {"", 0, 0, 250, 90, DS_SETFONT, "MS Shell Dlg", 8, kPanelItems, std::size(kPanelItems)};

const DialogItemResource kSetPasswordItems[] = {
    {"Static", "新密碼(&N):", -1, 7, 9, 60, 10, kLabel},
    {"Edit", "", IDC_SETPASS_NEW, 70, 7, 110, 14, kEdit | ES_PASSWORD},
    {"Static", "確認密碼(&C):", -1, 7, 27, 60, 10, kLabel},
    {"Edit", "", IDC_SETPASS_AGAIN, 70, 25, 110, 14, kEdit | ES_PASSWORD},
    {"Button", "確定", IDOK, 76, 46, 50, 14, kTab | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 130, 46, 50, 14, kTab},
};
const DialogResource kSetPassword = {"設定密碼", 0, 0, 187, 67, DS_SETFONT, "MS Shell Dlg", 8, kSetPasswordItems,
                                     std::size(kSetPasswordItems)};

HINSTANCE Register()
{
    HINSTANCE instance = RegisterStringTable("LumvexSharing", kStrings);
    RegisterDialog(instance, IDD_SHARE_POST, kPost);
    RegisterDialog(instance, IDD_SHARE_START, kStart);
    RegisterDialog(instance, IDD_SHARE_PROPERTIES, kProperties);
    RegisterDialog(instance, IDD_SHARE_PANEL, kPanel);
    RegisterDialog(instance, IDD_SHARE_SET_PASSWORD, kSetPassword);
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

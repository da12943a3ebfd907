// The slide-show dialog's strings and templates: dialog 139 and its pages 214 (file
// selection), 115 (basic), 116 (advanced) and 103 (text).

#include "slideshow/SlideShowDlg.h"

#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <iterator>

namespace {

const StringResource kStrings[] = {
    {IDS_SS_CAPTION, "投影片"},
    {IDS_SS_EMPTY_DELAY, "請輸入圖像的顯示間隔。"},
    {IDS_SS_CREATE_FAILED, "建立投影片失敗"},
    {IDS_SS_NO_DIRECTX, "此功能需要 DirectX  8.0 以上版本支援。"},
    {IDS_SS_TOO_FEW, "無法開始播放投影片。投影片至少需要兩幅圖像。"},
    {IDS_SS_SCREEN_SAVER_TITLE, "Lumvex 螢幕保護程式"},
    {1439, "目前資料夾中的所有媒體"},
    {1440, "目前資料夾及其子資料夾中的所有媒體"},
    {1441, "選取資料夾中的媒體"},
    {1442, "選取資料夾及其子資料夾中的所有媒體"},
    {1443, "選取的媒體"},
    {1444, "選取的媒體及選取資料夾中的媒體"},
    {1445, "選取的媒體及選取資料夾與其子資料夾中的媒體"},
    {1446, "檢視器視窗中的媒體"},
    {1459, "影像籃中的媒體"},
    {IDS_SS_NOTHING_SELECTED, "已選取 0 個物件。"},
    {IDS_SS_MEDIA_SELECTED, "已選取 %d 個媒體。"},
    {IDS_SS_FOLDERS_SELECTED, "已選取 %d 個資料夾。"},
    {IDS_SS_MEDIA_AND_FOLDERS_SELECTED, "已選取 %d 個媒體及 %d 個資料夾。"},
    {1451, "投影片會播放目前資料夾中的所有圖像與視訊，不包括子資料夾。"},
    {1452, "投影片會播放目前資料夾及其所有子資料夾中的圖像與視訊。"},
    {1453, "投影片會播放選取資料夾中的圖像與視訊，不包括子資料夾。"},
    {1454, "投影片會播放選取資料夾及其所有子資料夾中的圖像與視訊。"},
    {1455, "投影片只會播放您選取的圖像與視訊。"},
    {1456, "投影片會播放您選取的圖像與視訊，以及選取資料夾中的圖像與視訊。"},
    {1457, "投影片會播放您選取的圖像與視訊，以及選取資料夾與其子資料夾中的圖像與視訊。"},
    {1458, "投影片會依序播放清單中的所有圖像與視訊。"},
};

constexpr DWORD kVisible = WS_VISIBLE;
constexpr DWORD kTab = DWORD{WS_VISIBLE} | WS_TABSTOP;

const DialogItemResource kDialogItems[] = {
    {"Static", "設定投影片的內容與播放方式，然後按一下 [確定] 開始播放。", IDC_SS_DESCRIPTION, 7, 7, 296, 16, kVisible},
    {"Static", "設定螢幕保護程式播放圖像的方式。", IDC_SS_SAVER_DESCRIPTION, 7, 7, 296, 16, 0},
    {"Button", "", IDC_SS_SHEET_PLACE, 7, 24, 296, 240, BS_GROUPBOX},
    {"Static", "", -1, 7, 268, 296, 1, kVisible | 0x10},
    {"Button", "將目前的設定儲存為預設值(&S)", IDC_SS_SAVE_DEFAULT, 7, 275, 170, 10, kTab | BS_AUTOCHECKBOX},
    {"Button", "確定", IDOK, 143, 291, 50, 14, kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 198, 291, 50, 14, kTab},
    {"Button", "說明(&H)", IDC_SS_HELP, 253, 291, 50, 14, kTab},
};
const DialogResource kDialog = {"投影片內容", 0, 0, 310, 312, DS_SETFONT, "MS Shell Dlg", 8, kDialogItems,
                                std::size(kDialogItems)};

const DialogItemResource kFileItems[] = {
    {"Static", "", IDC_SS_SELECTION_INFO, 7, 7, 270, 10, kVisible},
    {"Button", "投影片內容", -1, 7, 22, 270, 70, kVisible | BS_GROUPBOX},
    {"ComboBox", "", IDC_SS_CONTENTS, 14, 35, 256, 12, kTab | CBS_DROPDOWNLIST},
    {"Static", "", IDC_SS_CONTENTS_DESCRIPTION, 14, 52, 256, 34, kVisible},
    {"Button", "這類選取一律使用這些內容並自動開始播放(&A)", IDC_SS_AUTO_START, 7, 100, 270, 10,
     kTab | BS_AUTOCHECKBOX},
};
const DialogResource kFilePage = {"檔案選擇", 0, 0, 284, 190, DS_SETFONT, "MS Shell Dlg", 8, kFileItems,
                                  std::size(kFileItems)};

const DialogItemResource kBasicItems[] = {
    {"Static", "選擇轉場效果(&T):", -1, 7, 7, 100, 8, kVisible},
    {"SysListView32", "", IDC_SS_TRANSITIONS, 7, 18, 100, 122, kTab | WS_BORDER},
    {"Button", "全選(&A)", IDC_SS_SELECT_ALL, 7, 144, 48, 14, kTab},
    {"Button", "全部清除(&C)", IDC_SS_CLEAR_ALL, 59, 144, 48, 14, kTab},
    {"Button", "預覽", IDC_SS_PREVIEW, 115, 7, 162, 124, kVisible | BS_GROUPBOX},
    {"Static", "背景色彩:", -1, 115, 138, 60, 8, kVisible},
    {"Button", "", IDC_SS_BACKGROUND, 180, 135, 40, 14, kTab},
    {"Button", "圖像延遲時間 (秒)(&D):", IDC_SS_AUTO_ADVANCE, 115, 157, 100, 10, kTab | BS_AUTOCHECKBOX},
    {"Static", "圖像延遲時間 (秒):", IDC_SS_DELAY_LABEL, 115, 158, 100, 8, 0},
    {"Edit", "", IDC_SS_DELAY, 218, 155, 40, 12, kTab | WS_BORDER | ES_NUMBER},
    {"msctls_updown32", "", IDC_SS_DELAY_SPIN, 258, 155, 10, 12, kVisible},
    {"Static", "選擇的轉場效果會以隨機順序使用。", -1, 7, 164, 100, 20, kVisible},
};
const DialogResource kBasicPage = {"基本", 0, 0, 284, 190, DS_SETFONT, "MS Shell Dlg", 8, kBasicItems,
                                   std::size(kBasicItems)};

const DialogItemResource kAdvancedItems[] = {
    {"Button", "轉場品質", -1, 7, 7, 270, 42, kVisible | BS_GROUPBOX},
    {"Static", "低 (速度優先)", -1, 14, 20, 60, 16, kVisible},
    {"msctls_trackbar32", "", IDC_SS_QUALITY, 76, 20, 130, 16, kTab},
    {"Static", "高 (品質優先)", -1, 210, 20, 60, 16, kVisible},
    {"Button", "一般設定", -1, 7, 54, 270, 76, kVisible | BS_GROUPBOX},
    {"Button", "播放內嵌的音訊(&P)", IDC_SS_PLAY_AUDIO, 14, 66, 250, 10, kTab | BS_AUTOCHECKBOX},
    {"Button", "延展圖像以符合螢幕(&I)", IDC_SS_STRETCH_IMAGES, 14, 78, 250, 10, kTab | BS_AUTOCHECKBOX},
    {"Button", "自動隱藏控制列(&H)", IDC_SS_AUTO_HIDE, 14, 90, 250, 10, kTab | BS_AUTOCHECKBOX},
    {"Button", "延展視訊以符合螢幕(&V)", IDC_SS_STRETCH_VIDEO, 14, 102, 250, 10, kTab | BS_AUTOCHECKBOX},
    {"Button", "重複播放(&R)", IDC_SS_REPEAT, 14, 114, 250, 10, kTab | BS_AUTOCHECKBOX},
    {"Button", "投影片順序", -1, 7, 135, 270, 48, kVisible | BS_GROUPBOX},
    {"Button", "正向(&F)", IDC_SS_FORWARD, 14, 147, 100, 10, kTab | WS_GROUP | BS_AUTORADIOBUTTON},
    {"Button", "反向(&E)", IDC_SS_REVERSE, 14, 159, 100, 10, kVisible | BS_AUTORADIOBUTTON},
    {"Button", "隨機(&M)", IDC_SS_RANDOM, 14, 171, 100, 10, kVisible | BS_AUTORADIOBUTTON},
};
const DialogResource kAdvancedPage = {"進階", 0, 0, 284, 190, DS_SETFONT, "MS Shell Dlg", 8, kAdvancedItems,
                                      std::size(kAdvancedItems)};

const DialogItemResource kTextItems[] = {
    {"Button", "顯示頁首文字(&H)", IDC_SS_SHOW_HEADER, 7, 7, 120, 10, kTab | BS_AUTOCHECKBOX},
    {"ComboBox", "", IDC_SS_HEADER_ALIGN, 130, 5, 50, 12, kTab | CBS_DROPDOWNLIST},
    {"Button", "背景色彩", IDC_SS_HEADER_USE_BG, 186, 7, 50, 10, kTab | BS_AUTOCHECKBOX},
    {"Button", "", IDC_SS_HEADER_BG, 238, 5, 39, 14, kTab},
    {"Static", "文字:", -1, 7, 22, 40, 8, kVisible},
    {"Edit", "", IDC_SS_HEADER_TEXT, 7, 32, 214, 50, kTab | WS_BORDER | ES_MULTILINE},
    {"Button", "字型(&F)...", IDC_SS_HEADER_FONT, 225, 32, 52, 14, kTab},
    {"Button", "插入標籤(&I)...", IDC_SS_HEADER_TAG, 225, 50, 52, 14, kTab},
    {"Button", "顯示頁尾文字(&O)", IDC_SS_SHOW_FOOTER, 7, 95, 120, 10, kTab | BS_AUTOCHECKBOX},
    {"ComboBox", "", IDC_SS_FOOTER_ALIGN, 130, 93, 50, 12, kTab | CBS_DROPDOWNLIST},
    {"Button", "背景色彩", IDC_SS_FOOTER_USE_BG, 186, 95, 50, 10, kTab | BS_AUTOCHECKBOX},
    {"Button", "", IDC_SS_FOOTER_BG, 238, 93, 39, 14, kTab},
    {"Static", "文字:", -1, 7, 110, 40, 8, kVisible},
    {"Edit", "", IDC_SS_FOOTER_TEXT, 7, 120, 214, 50, kTab | WS_BORDER | ES_MULTILINE},
    {"Button", "字型(&N)...", IDC_SS_FOOTER_FONT, 225, 120, 52, 14, kTab},
    {"Button", "插入標籤(&T)...", IDC_SS_FOOTER_TAG, 225, 138, 52, 14, kTab},
};
const DialogResource kTextPage = {"文字", 0, 0, 284, 190, DS_SETFONT, "MS Shell Dlg", 8, kTextItems,
                                  std::size(kTextItems)};

} // namespace

HINSTANCE SlideShowDialogModule()
{
    static HINSTANCE module = [] {
        HINSTANCE instance = RegisterStringTable("Lumvex7", kStrings);
        RegisterDialog(instance, IDD_SLIDESHOW, kDialog);
        RegisterDialog(instance, IDD_SLIDESHOW_FILES, kFilePage);
        RegisterDialog(instance, IDD_SLIDESHOW_BASIC, kBasicPage);
        RegisterDialog(instance, IDD_SLIDESHOW_ADVANCED, kAdvancedPage);
        RegisterDialog(instance, IDD_SLIDESHOW_TEXT, kTextPage);
        return instance;
    }();
    return module;
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { SlideShowDialogModule(); });

const char* SlideShowDialogString(UINT id)
{
    const char* text = FindResourceString(SlideShowDialogModule(), id);
    return text ? text : "";
}

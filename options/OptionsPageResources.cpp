// Templates of the Options dialog's pages: child dialogs of 280 by 243 units.

#include "options/OptionsPageResources.h"

#include "options/OptionsResources.h"
#include "platform/ui/DialogTemplates.h"

#include <iterator>

namespace {

constexpr DWORD kVisible = WS_VISIBLE;
constexpr DWORD kTab = DWORD{WS_VISIBLE} | WS_TABSTOP;
constexpr DWORD kCheck = kTab | BS_AUTOCHECKBOX;
constexpr DWORD kRadio = kTab | BS_AUTORADIOBUTTON;
constexpr DWORD kFirstRadio = kRadio | WS_GROUP;
constexpr DWORD kList = kTab | CBS_DROPDOWNLIST;
constexpr DWORD kGroup = kVisible | BS_GROUPBOX;

const DialogItemResource kGeneralItems[] = {
    {"Button", "伽瑪", -1, 0, 0, 280, 34, kGroup},
    {"Button", "啟用伽瑪校正(&G)", 3267, 8, 14, 110, 10, kCheck},
    {"Edit", "", 3268, 130, 12, 40, 14, kTab | WS_BORDER},
    {"msctls_updown32", "", 3269, 170, 12, 11, 14, kVisible},
    {"Button", "啟動時顯示每日祕訣(&T)", 3302, 8, 40, 200, 10, kCheck},
    {"Button", "顯示螢幕擷取說明提示(&S)", 3251, 8, 53, 200, 10, kCheck},
    {"Button", "延展桌面背景以符合螢幕(&W)", 3253, 8, 66, 200, 10, kCheck},
    {"Button", "停用動畫影像(&A)", 3270, 8, 79, 200, 10, kCheck},
    {"Static", "狀態列日期:", -1, 8, 94, 70, 10, kVisible},
    {"ComboBox", "", 3714, 90, 92, 120, 14, kList},
    {"Button", "日期與時間輸出格式", -1, 0, 110, 280, 90, kGroup},
    {"Button", "預設系統格式(&Y)", 3563, 8, 122, 120, 10, kFirstRadio},
    {"Button", "自訂格式(&C)", 3698, 8, 135, 120, 10, kRadio},
    {"ComboBox", "", 3438, 20, 148, 110, 14, kTab | CBS_DROPDOWN},
    {"ComboBox", "", 3689, 140, 148, 110, 14, kTab | CBS_DROPDOWN},
    {"Static", "", 3703, 20, 168, 250, 20, kVisible},
    {"Button", "顯示匯入精靈的歡迎步驟(&I)", 3423, 8, 206, 200, 10, kCheck},
    {"Button", "依 EXIF 方向旋轉 JPEG 與 TIFF 影像(&R)", 3727, 8, 219, 250, 10, kCheck},
};

const DialogItemResource kDitherItems[] = {
    {"Static", "檢視:", -1, 8, 10, 70, 10, kVisible}, {"ComboBox", "", 3146, 90, 8, 150, 14, kList},
    {"Static", "預覽:", -1, 8, 30, 70, 10, kVisible}, {"ComboBox", "", 3147, 90, 28, 150, 14, kList},
    {"Static", "縮圖:", -1, 8, 50, 70, 10, kVisible}, {"ComboBox", "", 3148, 90, 48, 150, 14, kList},
};

const DialogItemResource kBrowserItems[] = {
    {"Button", "啟動時的資料夾", -1, 0, 0, 280, 62, kGroup},
    {"Button", "上次使用的資料夾，包含所有瀏覽條件(&L)", 3201, 8, 12, 260, 10, kFirstRadio},
    {"Button", "下列資料夾(&F):", 3202, 8, 25, 260, 10, kRadio},
    {"Static", "", 3203, 20, 40, 230, 12, kVisible | WS_BORDER},
    {"Button", "", 3204, 254, 38, 16, 14, kTab},
    {"Button", "通知區域", -1, 0, 68, 280, 50, kGroup},
    {"Button", "在通知區域顯示圖示(&N)", 3205, 8, 80, 260, 10, kCheck},
    {"Button", "關閉最後一個視窗後仍在通知區域執行(&K)", 3206, 20, 92, 250, 10, kCheck},
    {"Button", "工作階段開始時在通知區域執行程式(&W)", 3208, 20, 104, 250, 10, kCheck},
    {"Static", "瀏覽器顯示配置:", -1, 8, 128, 90, 10, kVisible},
    {"ComboBox", "", 3311, 100, 126, 100, 14, kList},
    {"Button", "結束時清除路徑記錄(&H)", 3211, 8, 146, 260, 10, kCheck},
    {"Button", "在標題列顯示完整路徑(&P)", 3266, 8, 159, 260, 10, kCheck},
    {"Button", "錯誤報告", -1, 0, 176, 280, 30, kGroup},
    {"Button", "使用錯誤報告處理程式(&E)", 3727, 8, 189, 260, 10, kCheck},
};

const DialogItemResource kFileListItems[] = {
    {"Button", "自動選取新檔案(&S)", 3259, 8, 4, 260, 10, kCheck},
    {"Button", "醒目提示影像檔", -1, 0, 18, 280, 50, kGroup},
    {"Button", "不醒目提示(&N)", 3307, 8, 30, 200, 10, kFirstRadio},
    {"Button", "以單一色彩醒目提示(&O)", 3310, 8, 42, 200, 10, kRadio},
    {"Button", "以多種色彩醒目提示(&M)", 3308, 8, 54, 200, 10, kRadio},
    {"Button", "在資料夾模式中將封存檔分組(&G)", 3260, 8, 74, 260, 10, kCheck | WS_GROUP},
    {"Button", "使用 JPEG 檔內嵌的縮圖(&E)", 3243, 8, 87, 260, 10, kCheck},
    {"Button", "在資料夾上顯示縮圖(&F)", 3244, 8, 100, 260, 10, kCheck},
    {"Button", "顯示檔案清單項目的資訊提示(&I)", 3250, 8, 113, 260, 10, kCheck},
    {"Button", "以殼層內容功能表作為預設的右鍵功能表(&C)", 3252, 8, 126, 260, 10, kCheck},
    {"Button", "按住 Ctrl 鍵開啟追蹤醒目提示(&H)", 3595, 8, 139, 260, 10, kCheck},
    {"Button", "設定篩選(&T)...", 3133, 8, 158, 80, 14, kTab},
};

const DialogItemResource kThumbDisplayItems[] = {
    {"Button", "檔案名稱(&N)", 3229, 8, 4, 120, 10, kCheck},
    {"Button", "縮圖資訊(&I)...", 3670, 140, 2, 66, 14, kTab},
    {"Button", "並排資訊(&L)...", 3916, 210, 2, 66, 14, kTab},
    {"Button", "顯示陰影(&D)", 3461, 8, 20, 120, 10, kCheck},
    {"Button", "顯示影像框線(&B)", 3484, 8, 33, 120, 10, kCheck},
    {"Button", "顯示外框(&O)", 3917, 8, 46, 120, 10, kCheck},
    {"Static", "縮圖間距:", -1, 8, 62, 60, 10, kVisible},
    {"Static", "較少", -1, 70, 62, 20, 10, kVisible},
    {"msctls_trackbar32", "", 3298, 92, 60, 140, 14, kTab},
    {"Static", "較多", -1, 236, 62, 20, 10, kVisible},
    {"Button", "重疊圖示", -1, 0, 80, 280, 70, kGroup},
    {"Button", "聲音(&S)", 3233, 8, 92, 120, 10, kCheck},
    {"Button", "評等(&R)", 3234, 140, 92, 120, 10, kCheck},
    {"Button", "資料庫資訊(&A)", 3235, 8, 105, 120, 10, kCheck},
    {"Button", "圖示(&C)", 3236, 140, 105, 120, 10, kCheck},
    {"Button", "類別(&T)", 3246, 8, 118, 120, 10, kCheck},
    {"Button", "捷徑(&U)", 3237, 140, 118, 120, 10, kCheck},
    {"Button", "離線(&F)", 3239, 8, 131, 120, 10, kCheck},
    {"Button", "排除的項目(&E)", 3240, 140, 131, 120, 10, kCheck},
    {"Button", "高品質(&H)", 3241, 8, 156, 120, 10, kCheck},
};

const DialogItemResource kDetailsItems[] = {
    {"Button", "顯示格線(&G)", 3284, 8, 4, 200, 10, kCheck},
    {"Button", "選取整列(&R)", 3219, 8, 17, 200, 10, kCheck},
    {"Button", "自動調整欄寬(&A)", 3222, 8, 30, 200, 10, kCheck},
    {"Button", "醒目提示排序欄(&H)", 3224, 8, 43, 200, 10, kCheck},
    {"Button", "選擇詳細資料(&D)...", 3137, 8, 62, 90, 14, kTab},
};

const DialogItemResource kPreviewItems[] = {
    {"Static", "顯示影像前的延遲:", -1, 8, 4, 200, 10, kVisible},
    {"msctls_trackbar32", "", 3245, 8, 16, 200, 20, kTab},
    {"Static", "大小:", -1, 8, 44, 60, 10, kVisible},
    {"ComboBox", "", 3247, 70, 42, 100, 14, kList},
    {"Button", "預覽音訊與視訊短片(&P)", 3248, 8, 62, 260, 10, kCheck},
    {"Button", "自動播放音訊與視訊短片(&A)", 3254, 8, 75, 260, 10, kCheck},
    {"Button", "立即預覽影像(&I)", 3371, 8, 88, 260, 10, kCheck},
};

const DialogItemResource kFolderItems[] = {
    {"Button", "顯示簡易選取列(&E)", 3304, 8, 4, 260, 10, kCheck},
    {"Button", "顯示簡易選取列的工具提示(&T)", 3455, 20, 17, 250, 10, kCheck},
    {"Button", "在資料夾窗格中顯示封存檔(&A)", 3209, 8, 30, 260, 10, kCheck},
    {"Button", "在資料夾間拖放時確認(&C)", 3210, 8, 43, 260, 10, kCheck},
    {"Button", "顯示排除資料夾的重疊圖示(&X)", 3213, 8, 56, 260, 10, kCheck},
};

const DialogItemResource kOrganiseItems[] = {
    {"Button", "移除已指定檔案的類別時確認(&A)", 3158, 8, 4, 260, 10, kCheck},
    {"Button", "移除含有子類別的類別時確認(&S)", 3159, 8, 17, 260, 10, kCheck},
    {"Button", "從類別移除檔案時確認(&F)", 3160, 8, 30, 260, 10, kCheck},
    {"Button", "顯示簡易選取列(&E)", 3304, 8, 43, 260, 10, kCheck},
    {"Button", "顯示簡易選取列的工具提示(&T)", 3455, 20, 56, 250, 10, kCheck},
};

const DialogItemResource kCalendarItems[] = {
    {"Button", "依日期分組", -1, 0, 0, 280, 62, kGroup},
    {"Button", "資料庫日期(&B)", 3150, 8, 12, 200, 10, kFirstRadio},
    {"Button", "中繼資料 (EXIF) 日期(&E)", 3151, 8, 24, 200, 10, kRadio},
    {"Button", "檔案修改日期(&M)", 3152, 8, 36, 200, 10, kRadio},
    {"Button", "檔案建立日期(&C)", 3153, 8, 48, 200, 10, kRadio},
    {"Button", "套用檔案清單篩選(&F)", 3281, 8, 70, 200, 10, kFirstRadio},
    {"Static", "(不包含資料夾)", 10392, 20, 82, 200, 10, kVisible},
    {"Button", "只顯示影像與媒體檔案(&O)", 3282, 8, 94, 200, 10, kRadio},
    {"Static", "一週的第一天:", -1, 8, 112, 80, 10, kVisible},
    {"ComboBox", "", 3149, 90, 110, 90, 14, kList},
    {"Button", "12 小時制(&1)", 3154, 8, 130, 120, 10, kFirstRadio},
    {"Button", "24 小時制(&2)", 3157, 140, 130, 120, 10, kRadio},
};

const DialogItemResource kPhotoServerItems[] = {
    {"Button", "伺服器", -1, 0, 0, 280, 50, DWORD{WS_VISIBLE} | BS_GROUPBOX},
    {"Static", "狀態:", -1, 8, 14, 40, 10, WS_VISIBLE},
    {"Edit", "", IDC_OPT_SHARE_STATUS, 50, 12, 110, 14, DWORD{WS_VISIBLE} | WS_BORDER | ES_READONLY},
    {"Button", "啟動", IDC_OPT_SHARE_START_STOP, 166, 12, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP},
    {"Button", "設定(&S)...", IDC_OPT_SHARE_SETTINGS, 166, 30, 106, 14, DWORD{WS_VISIBLE} | WS_TABSTOP},
    {"Button", "使用者帳戶", -1, 0, 56, 280, 32, DWORD{WS_VISIBLE} | BS_GROUPBOX},
    {"Button", "帳戶(&A)...", IDC_OPT_SHARE_ACCOUNT, 166, 68, 106, 14, DWORD{WS_VISIBLE} | WS_TABSTOP},
    {"Button", "分享", -1, 0, 94, 280, 48, DWORD{WS_VISIBLE} | BS_GROUPBOX},
    {"Button", "分享的資料夾和類別(&F)...", IDC_OPT_SHARE_SHARES, 166, 106, 106, 14, DWORD{WS_VISIBLE} | WS_TABSTOP},
    {"Button", "顯示分享精靈的歡迎畫面(&W)", IDC_OPT_SHARE_WELCOME, 8, 126, 260, 10,
     DWORD{WS_VISIBLE} | WS_TABSTOP | BS_AUTOCHECKBOX},
    {"Button", "網頁", -1, 0, 148, 280, 32, DWORD{WS_VISIBLE} | BS_GROUPBOX},
    {"Button", "網頁外觀(&P)...", IDC_OPT_SHARE_WEB, 166, 160, 106, 14, DWORD{WS_VISIBLE} | WS_TABSTOP},
    {"Button", "IP 限制", -1, 0, 186, 280, 32, DWORD{WS_VISIBLE} | BS_GROUPBOX},
    {"Button", "IP 限制(&R)...", IDC_OPT_SHARE_RESTRICTIONS, 166, 198, 106, 14, DWORD{WS_VISIBLE} | WS_TABSTOP},
};

template <std::size_t N> constexpr DialogResource Page(const DialogItemResource (&items)[N])
{
    return {"", 0, 0, 280, 243, DS_SETFONT, "MS Shell Dlg", 8, items, N};
}

const DialogResource kGeneral = Page(kGeneralItems);
const DialogResource kDither = Page(kDitherItems);
const DialogResource kBrowser = Page(kBrowserItems);
const DialogResource kFileList = Page(kFileListItems);
const DialogResource kThumbDisplay = Page(kThumbDisplayItems);
const DialogResource kDetails = Page(kDetailsItems);
const DialogResource kPreview = Page(kPreviewItems);
const DialogResource kFolders = Page(kFolderItems);
const DialogResource kOrganise = Page(kOrganiseItems);
const DialogResource kCalendar = Page(kCalendarItems);
const DialogResource kPhotoServer = Page(kPhotoServerItems);

} // namespace

void RegisterOptionsPageTemplates(HINSTANCE instance)
{
    RegisterDialog(instance, IDD_OPTIONS_GENERAL, kGeneral);
    RegisterDialog(instance, IDD_OPTIONS_PHOTOSERVER, kPhotoServer);
    RegisterDialog(instance, IDD_OPTIONS_DITHER, kDither);
    RegisterDialog(instance, IDD_OPTIONS_BROWSER, kBrowser);
    RegisterDialog(instance, IDD_OPTIONS_FILELIST, kFileList);
    RegisterDialog(instance, IDD_OPTIONS_THUMBDISPLAY, kThumbDisplay);
    RegisterDialog(instance, IDD_OPTIONS_DETAILS, kDetails);
    RegisterDialog(instance, IDD_OPTIONS_PREVIEW, kPreview);
    RegisterDialog(instance, IDD_OPTIONS_FOLDERS, kFolders);
    RegisterDialog(instance, IDD_OPTIONS_ORGANISE, kOrganise);
    RegisterDialog(instance, IDD_OPTIONS_CALENDAR, kCalendar);
}

// Templates of the Options dialog's pages: child dialogs of 280 by 243 units.

#include "options/OptionsPageResources.h"

#include "options/OptionsResources.h"
#include "platform/ui/DialogTables.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"

namespace {

using namespace dialogstyles;

const DialogItemResource kGeneralItems[] = {
    {"Button", "伽瑪", -1, 0, 0, 280, 34, kGroupBox},
    {"Button", "啟用伽瑪校正(&G)", 3267, 8, 14, 110, 10, kCheck},
    {"Edit", "", 3268, 130, 12, 40, 14, kTab | WS_BORDER},
    {"msctls_updown32", "", 3269, 170, 12, 11, 14, kVisible},
    {"Button", "啟動時顯示每日祕訣(&T)", 3302, 8, 40, 200, 10, kCheck},
    {"Button", "顯示螢幕擷取說明提示(&S)", 3251, 8, 53, 200, 10, kCheck},
    {"Button", "延展桌面背景以符合螢幕(&W)", 3253, 8, 66, 200, 10, kCheck},
    {"Button", "停用動畫影像(&A)", 3270, 8, 79, 200, 10, kCheck},
    {"Static", "狀態列日期:", -1, 8, 94, 70, 10, kVisible},
    {"ComboBox", "", 3714, 90, 92, 120, 14, kList},
    {"Button", "日期與時間輸出格式", -1, 0, 110, 280, 90, kGroupBox},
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
    {"Button", "啟動時的資料夾", -1, 0, 0, 280, 62, kGroupBox},
    {"Button", "上次使用的資料夾，包含所有瀏覽條件(&L)", 3201, 8, 12, 260, 10, kFirstRadio},
    {"Button", "下列資料夾(&F):", 3202, 8, 25, 260, 10, kRadio},
    {"Static", "", 3203, 20, 40, 230, 12, kVisible | WS_BORDER},
    {"Button", "", 3204, 254, 38, 16, 14, kTab},
    {"Button", "通知區域", -1, 0, 68, 280, 50, kGroupBox},
    {"Button", "在通知區域顯示圖示(&N)", 3205, 8, 80, 260, 10, kCheck},
    {"Button", "關閉最後一個視窗後仍在通知區域執行(&K)", 3206, 20, 92, 250, 10, kCheck},
    {"Button", "工作階段開始時在通知區域執行程式(&W)", 3208, 20, 104, 250, 10, kCheck},
    {"Static", "瀏覽器顯示配置:", -1, 8, 128, 90, 10, kVisible},
    {"ComboBox", "", 3311, 100, 126, 100, 14, kList},
    {"Button", "結束時清除路徑記錄(&H)", 3211, 8, 146, 260, 10, kCheck},
    {"Button", "在標題列顯示完整路徑(&P)", 3266, 8, 159, 260, 10, kCheck},
    {"Button", "錯誤報告", -1, 0, 176, 280, 30, kGroupBox},
    {"Button", "使用錯誤報告處理程式(&E)", 3727, 8, 189, 260, 10, kCheck},
};

const DialogItemResource kFileListItems[] = {
    {"Button", "自動選取新檔案(&S)", 3259, 8, 4, 260, 10, kCheck},
    {"Button", "醒目提示影像檔", -1, 0, 18, 280, 50, kGroupBox},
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
    {"Button", "重疊圖示", -1, 0, 80, 280, 70, kGroupBox},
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
    {"Button", "依日期分組", -1, 0, 0, 280, 62, kGroupBox},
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

const DialogItemResource kFileMgmtItems[] = {
    {"Button", "確認", -1, 0, 0, 280, 62, kGroupBox},
    {"Button", "刪除資料夾前先確認(&F)", 3215, 8, 12, 260, 10, kCheck},
    {"Button", "刪除檔案前先確認(&D)", 3216, 8, 25, 260, 10, kCheck},
    {"Button", "重新命名或刪除唯讀檔案前先確認(&R)", 3217, 8, 38, 260, 10, kCheck},
    {"Button", "按一下檔案名稱即可編輯(&N)", 3218, 8, 68, 260, 10, kCheck},
    {"Button", "刪除的檔案移到資源回收筒(&B)", 3220, 8, 81, 260, 10, kCheck},
    {"Button", "複製或移動時遇到同名的檔案", -1, 0, 96, 280, 62, kGroupBox},
    {"Button", "詢問(&A)", 3221, 8, 108, 120, 10, kFirstRadio},
    {"Button", "重新命名(&M)", 3223, 8, 121, 120, 10, kRadio},
    {"Button", "取代(&P)", 3225, 8, 134, 120, 10, kRadio},
    {"Button", "略過(&S)", 3226, 8, 147, 120, 10, kRadio},
    {"Static", "重新命名的分隔字元:", -1, 8, 168, 100, 10, kVisible},
    {"Edit", "", 3227, 110, 166, 20, 14, kTab | WS_BORDER | WS_GROUP},
};

const DialogItemResource kDatabaseItems[] = {
    {"Button", "資料庫位置", -1, 0, 0, 280, 34, kGroupBox},
    {"Static", "", 3190, 8, 14, 240, 12, kVisible | WS_BORDER},
    {"Button", "", 3191, 254, 12, 16, 14, kTab},
    {"Button", "顯示備份提醒(&B)", 3460, 8, 42, 200, 10, kCheck},
    {"Static", "每隔:", 10328, 20, 57, 40, 10, kVisible},
    {"ComboBox", "", 3433, 62, 55, 90, 14, kList},
    {"Button", "排除的資料夾(&E)...", 3719, 8, 76, 100, 14, kTab},
    {"Button", "匯入 EXIF 中繼資料(&I)", 3728, 8, 98, 260, 10, kCheck},
    {"Button", "設定新檔案的資料庫日期(&D)", 3727, 8, 114, 260, 10, kCheck},
    {"Button", "EXIF 日期(&X)", 10081, 20, 128, 200, 10, kFirstRadio},
    {"Button", "檔案修改日期(&M)", 10082, 20, 141, 200, 10, kRadio},
    {"Button", "下列日期與時間(&T):", 10083, 20, 154, 200, 10, kRadio},
    {"SysDateTimePick32", "", 10084, 32, 168, 150, 14, kTab},
};

const DialogItemResource kViewerItems[] = {
    {"Button", "預先解碼下一張影像(&N)", 3161, 8, 4, 260, 10, kCheck},
    {"Button", "將上一張影像保留在記憶體中(&P)", 3162, 8, 17, 260, 10, kCheck},
    {"Button", "啟動時給的檔案", -1, 0, 30, 135, 38, kGroupBox},
    {"Button", "取代清單中的影像(&R)", 3165, 8, 42, 125, 10, kFirstRadio},
    {"Button", "在新視窗開啟(&W)", 3167, 8, 54, 125, 10, kRadio},
    {"Button", "重新取樣", -1, 145, 30, 135, 50, kGroupBox},
    {"Button", "雙立方(&C)", 3163, 153, 42, 120, 10, kFirstRadio},
    {"Button", "雙線性(&L)", 3164, 153, 54, 120, 10, kRadio},
    {"Button", "最近像素(&E)", 3272, 153, 66, 120, 10, kRadio},
    {"Button", "拖放的檔案", -1, 0, 82, 280, 38, kGroupBox},
    {"Button", "取代清單中的影像(&A)", 3168, 8, 94, 200, 10, kFirstRadio},
    {"Button", "加入清單(&D)", 3169, 8, 106, 200, 10, kRadio},
    {"Button", "永遠在最上層(&T)", 3170, 8, 126, 260, 10, kCheck | WS_GROUP},
    {"Button", "刪除或移動後關閉檢視器(&X)", 3173, 8, 139, 260, 10, kCheck},
    {"Button", "全螢幕(&F)", 3171, 8, 152, 260, 10, kCheck},
    {"Button", "檢視資料夾中的全部影像(&V)", 3174, 8, 165, 260, 10, kCheck},
    {"Button", "全螢幕時隱藏滑鼠指標(&H)", 3172, 8, 178, 260, 10, kCheck},
    {"Button", "顯示影像檔的完整路徑(&U)", 3175, 8, 191, 260, 10, kCheck},
    {"Button", "立即預覽影像(&I)", 3372, 8, 204, 260, 10, kCheck},
};

const DialogItemResource kViewerWndItems[] = {
    {"Button", "視窗大小", -1, 0, 0, 280, 62, kGroupBox},
    {"Button", "視窗配合影像大小(&F)", 3176, 8, 12, 200, 10, kFirstRadio},
    {"Button", "將視窗置於螢幕中央(&C)", 3177, 20, 24, 200, 10, kCheck},
    {"Button", "固定視窗大小(&X)", 3178, 8, 36, 200, 10, kRadio},
    {"Button", "儲存視窗位置(&S)", 3179, 20, 48, 200, 10, kCheck},
    {"Button", "背景", -1, 0, 68, 280, 52, kGroupBox},
    {"Button", "預設色彩(&D)", 3182, 8, 80, 120, 10, kFirstRadio},
    {"Button", "自訂色彩(&U)", 3183, 8, 93, 120, 10, kRadio},
    {"Button", "", 3184, 130, 90, 40, 14, kTab},
    {"Button", "並排影像(&I)", 3185, 8, 106, 120, 10, kRadio},
    {"Button", "瀏覽(&B)...", 3186, 130, 104, 50, 14, kTab},
    {"Static", "預設縮放模式:", -1, 8, 130, 80, 10, kVisible},
    {"ComboBox", "", 3180, 90, 128, 110, 14, kList},
    {"Button", "影像變更時將縮放重設為預設模式(&Z)", 3393, 8, 146, 260, 10, kCheck},
    {"Static", "調整大小:", 3188, 8, 162, 80, 10, kVisible},
    {"ComboBox", "", 3181, 90, 160, 110, 14, kList},
};

const DialogItemResource kThumbAppearanceItems[] = {
    {"Button", "自訂(&C)", 3475, 8, 4, 80, 10, kFirstRadio},
    {"Button", "直向(&P)", 3476, 8, 17, 80, 10, kRadio},
    {"Button", "橫向(&L)", 3474, 8, 30, 80, 10, kRadio},
    {"msctls_trackbar32", "", 3468, 8, 48, 200, 16, kTab},
    {"Static", "", 3477, 210, 50, 60, 10, kVisible | SS_CENTER},
    {"Button", "", 3472, 60, 76, 160, 160, BS_GROUPBOX},
};
const DialogItemResource kColorItems[] = {
    {"Button", "啟用色彩管理(&E)", 3901, 8, 4, 120, 10, kCheck},
    {"Button", "編輯(&D)", 3458, 140, 4, 40, 10, kCheck},
    {"Button", "檢視(&V)", 3482, 184, 4, 40, 10, kCheck},
    {"Button", "預覽(&P)", 3489, 228, 4, 44, 10, kCheck},
    {"Static", "預設輸入設定檔:", 3910, 8, 22, 90, 10, kVisible},
    {"ComboBox", "", 3890, 100, 20, 172, 14, kList},
    {"Button", "使用影像內嵌的設定檔(&U)", 3908, 8, 38, 260, 10, kCheck},
    {"Button", "顯示器與印表機的基本色彩管理(&B)", 3896, 8, 54, 260, 10, kFirstRadio},
    {"Button", "依其他裝置校樣顯示器或印表機的色彩(&R)", 3897, 8, 67, 260, 10, kRadio},
    {"Static", "顯示器設定檔", 3902, 8, 84, 260, 10, kVisible},
    {"ComboBox", "", 3893, 20, 96, 252, 14, kList},
    {"Static", "印表機設定檔", 3903, 8, 114, 260, 10, kVisible},
    {"ComboBox", "", 3894, 20, 126, 252, 14, kList},
    {"Static", "呈現意圖:", 3904, 8, 146, 90, 10, kVisible},
    {"ComboBox", "", 3891, 100, 144, 172, 14, kList},
    {"Static", "模擬的裝置:", 3898, 8, 164, 90, 10, kVisible},
    {"ComboBox", "", 3895, 100, 162, 172, 14, kList},
    {"Static", "校樣意圖:", 3899, 8, 182, 90, 10, kVisible},
    {"ComboBox", "", 3892, 100, 180, 172, 14, kList},
    {"Button", "設定檔詳細資料(&S)...", 3906, 8, 202, 100, 14, kTab},
    {"Button", "預設為 sRGB(&G)", 3732, 116, 202, 80, 14, kTab},
    {"Button", "確定", IDOK, 110, 224, 50, 14, kTab | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 164, 224, 50, 14, kTab},
    {"Button", "說明(&H)", 4034, 218, 224, 50, 14, kTab},
};
const DialogItemResource kExclusionItems[] = {
    {"Static", "下列資料夾 (包含子資料夾) 中的物件不會加入資料庫:", -1, 7, 7, 260, 10, kVisible},
    {"ListBox", "", 3575, 7, 20, 200, 120, kTab | WS_BORDER},
    {"Button", "新增(&A)...", 3663, 214, 20, 70, 14, kTab},
    {"Button", "移除(&R)", 3671, 214, 38, 70, 14, kTab},
    {"Button", "重設為預設值(&D)", 3672, 214, 56, 70, 14, kTab},
    {"Button", "關閉", IDOK, 214, 126, 70, 14, kTab | BS_DEFPUSHBUTTON},
};
const DialogResource kExclusions = ShellFontDialog("排除的資料夾", 291, 147, kExclusionItems);

template <std::size_t N> constexpr DialogResource Page(const DialogItemResource (&items)[N])
{
    return ShellFontDialog("", 280, 243, items);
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
const DialogResource kFileMgmt = Page(kFileMgmtItems);
const DialogResource kColor = Page(kColorItems);
const DialogResource kDatabase = Page(kDatabaseItems);
const DialogResource kViewer = Page(kViewerItems);
const DialogResource kViewerWnd = Page(kViewerWndItems);
const DialogResource kThumbAppearance = Page(kThumbAppearanceItems);

const DialogRegistration kDialogs[] = {
    {IDD_OPTIONS_GENERAL, &kGeneral},     {IDD_OPTIONS_PHOTOSERVER, &kPhotoServer},
    {IDD_OPTIONS_DITHER, &kDither},       {IDD_OPTIONS_BROWSER, &kBrowser},
    {IDD_OPTIONS_FILELIST, &kFileList},   {IDD_OPTIONS_THUMBDISPLAY, &kThumbDisplay},
    {IDD_OPTIONS_DETAILS, &kDetails},     {IDD_OPTIONS_PREVIEW, &kPreview},
    {IDD_OPTIONS_FOLDERS, &kFolders},     {IDD_OPTIONS_ORGANISE, &kOrganise},
    {IDD_OPTIONS_CALENDAR, &kCalendar},   {IDD_OPTIONS_FILEMGMT, &kFileMgmt},
    {IDD_OPTIONS_COLOR, &kColor},         {IDD_OPTIONS_EXCLUSIONS, &kExclusions},
    {IDD_OPTIONS_DATABASE, &kDatabase},   {IDD_OPTIONS_VIEWER, &kViewer},
    {IDD_OPTIONS_VIEWERWND, &kViewerWnd}, {IDD_OPTIONS_THUMBAPPEARANCE, &kThumbAppearance},
};

} // namespace

void RegisterOptionsPageTemplates(HINSTANCE instance)
{
    RegisterDialogTable(instance, kDialogs);
}

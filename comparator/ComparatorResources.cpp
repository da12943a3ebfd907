#include "comparator/ComparatorResources.h"

#include "platform/ui/Commands.h"

namespace {

const StringResource kStrings[] = {
    {IDS_COMPARE_TITLE, "比較影像"},
    {IDS_COMPARE_CONFIRM_DELETE, "確定要刪除 %s 嗎？"},
    {IDS_COMPARE_CONFIRM_DELETE_CAPTION, "確認刪除檔案"},
    {IDS_COMPARE_DELETE_FAILED, "無法刪除 %s。"},
    {IDS_COMPARE_BYTES, "位元組"},
    {IDS_COMPARE_BELOW_THRESHOLD, "低於臨界值"},
    {IDS_COMPARE_ABOVE_THRESHOLD, "高於臨界值"},
    {IDS_COMPARE_THRESHOLD_CAPTION, "曝光警告臨界值"},
    {IDS_COMPARE_UNDER_HINT, "比這個值暗的像素在影像上會以綠色顯示。"},
    {IDS_COMPARE_OVER_HINT, "比這個值亮的像素在影像上會以紅色顯示。"},
    {IDS_COMPARE_IMAGE_TAB, "影像"},
    {IDS_COMPARE_THUMB_TAB, "縮圖"},
    // Command prompts: the status text, the tool tip, and the tool-bar button's style.
    {ID_COMPARE_HISTOGRAM, "顯示長條圖\n長條圖 (H)\nD12"},
    {ID_COMPARE_HIST_GREY, "顯示亮度色版\n亮度"},
    {ID_COMPARE_HIST_RED, "顯示紅色色版\n紅色"},
    {ID_COMPARE_HIST_GREEN, "顯示綠色色版\n綠色"},
    {ID_COMPARE_HIST_BLUE, "顯示藍色色版\n藍色"},
    {ID_COMPARE_UE_WARNING, "顯示曝光不足警告\n曝光不足警告 (U)\nD13"},
    {ID_COMPARE_UE_THRESHOLD, "設定曝光警告臨界值\n臨界值"},
    {ID_COMPARE_OE_WARNING, "顯示曝光過度警告\n曝光過度警告 (O)\nD14"},
    {ID_COMPARE_OE_THRESHOLD, "設定曝光警告臨界值\n臨界值"},
    {ID_COMPARE_NEXT, "下一個影像\n下一個影像 (Page Down)"},
    {ID_COMPARE_PREVIOUS, "上一個影像\n上一個影像 (Page Up)"},
    {ID_COMPARE_PAN_LOCK, "同步捲動所有檢視\n鎖定移動 (L)"},
    {ID_COMPARE_1UP, "顯示一個檢視\n1 個檢視 (1)"},
    {ID_COMPARE_2UP, "顯示兩個檢視\n2 個檢視 (2)"},
    {ID_COMPARE_3UP, "顯示三個檢視\n3 個檢視 (3)"},
    {ID_COMPARE_4UP, "顯示四個檢視\n4 個檢視 (4)"},
    {ID_COMPARE_ZOOM_IN, "放大\n放大 (+)"},
    {ID_COMPARE_ZOOM_OUT, "縮小\n縮小 (-)"},
    {ID_COMPARE_HELP, "說明\n說明 (F1)"},
    {ID_COMPARE_FIT_IMAGE, "將影像調整至視窗大小\n符合影像 (*)"},
    {ID_COMPARE_ACTUAL_SIZE, "以實際大小顯示影像\n實際大小 (/)"},
    {ID_COMPARE_REMOVE, "從比較清單移除影像\n從檢視移除"},
    {ID_COMPARE_DELETE, "刪除影像檔案\n刪除 (Delete)"},
    {ID_COMPARE_ZOOM_LOCK, "所有檢視使用相同的縮放比例\n鎖定縮放"},
    {ID_COMPARE_SAVE_AS, "以新名稱儲存影像\n另存新檔"},
    {ID_COMPARE_FIT_WIDTH, "將影像調整至視窗寬度\n符合寬度"},
    {ID_COMPARE_FIT_HEIGHT, "將影像調整至視窗高度\n符合高度"},
    {ID_COMPARE_ZOOM_TO, "設定縮放比例\n縮放至"},
    {ID_COMPARE_ZOOM_MENU, "縮放選項\n縮放\nD2"},
    {ID_COMPARE_PROPERTIES, "顯示影像內容\n內容 (P)"},
    {ID_COMPARE_TAG, "標記影像\n標記 (空白鍵)"},
    {ID_COMPARE_METADATA_OPTIONS, "選擇要顯示的內容\n中繼資料選項 (M)"},
};

// Menu 409: the views' context menu (its only popup).
const MenuResource kContextMenu[] = {
    {MF_POPUP, 0, "檢視"},
    {MF_POPUP, 0, "檔案(&F)"},
    {0, ID_COMPARE_SAVE_AS, "另存新檔(&A)..."},
    {0, ID_COMPARE_REMOVE, "從檢視移除(&R)"},
    {0, ID_COMPARE_DELETE, "刪除(&D)"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "縮放選項(&Z)"},
    {0, ID_COMPARE_ZOOM_IN, "放大(&I)"},
    {0, ID_COMPARE_ZOOM_OUT, "縮小(&O)"},
    {0, ID_COMPARE_ACTUAL_SIZE, "實際大小(&A)"},
    {0, ID_COMPARE_FIT_IMAGE, "符合影像(&F)"},
    {0, ID_COMPARE_FIT_WIDTH, "符合寬度(&W)"},
    {0, ID_COMPARE_FIT_HEIGHT, "符合高度(&H)"},
    {0, ID_COMPARE_ZOOM_LOCK, "鎖定縮放(&L)"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_COMPARE_ZOOM_TO, "縮放至(&Z)..."},
    {0, ID_COMPARE_PAN_LOCK, "鎖定移動(&P)"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "選項(&O)"},
    {0, ID_COMPARE_METADATA_OPTIONS, "中繼資料選項(&M)..."},
    {MF_END, 0, nullptr},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_COMPARE_NEXT, "下一個影像(&N)"},
    {0, ID_COMPARE_PREVIOUS, "上一個影像(&P)"},
    {0, ID_COMPARE_TAG, "標記(&T)"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_COMPARE_OE_WARNING, "曝光過度(&E)"},
    {0, ID_COMPARE_UE_WARNING, "曝光不足(&U)"},
    {0, ID_COMPARE_HISTOGRAM, "長條圖(&H)"},
    {0, ID_COMPARE_PROPERTIES, "內容(&R)"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_POPUP, 0, "檢視(&V)"},
    {0, ID_COMPARE_1UP, "&1 Up"},
    {0, ID_COMPARE_2UP, "&2 Up"},
    {0, ID_COMPARE_3UP, "&3 Up"},
    {0, ID_COMPARE_4UP, "&4 Up"},
    {MF_END, 0, nullptr},
    {MF_END, 0, nullptr},
};

// Menu 400: the tool bar's drop-downs stand at positions 2, 12, 13 and 14.
#define LUMVEX_EMPTY_POPUP {MF_POPUP, 0, ""}, {MF_END, 0, nullptr}
const MenuResource kToolBarMenus[] = {
    LUMVEX_EMPTY_POPUP,
    LUMVEX_EMPTY_POPUP,
    {MF_POPUP, 0, "縮放"},
    {0, ID_COMPARE_ACTUAL_SIZE, "實際大小(&A)"},
    {0, ID_COMPARE_FIT_IMAGE, "符合影像(&F)"},
    {0, ID_COMPARE_FIT_WIDTH, "符合寬度(&W)"},
    {0, ID_COMPARE_FIT_HEIGHT, "符合高度(&H)"},
    {0, ID_COMPARE_ZOOM_LOCK, "鎖定縮放(&L)"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_COMPARE_ZOOM_TO, "縮放至(&Z)..."},
    {MF_END, 0, nullptr},
    LUMVEX_EMPTY_POPUP,
    LUMVEX_EMPTY_POPUP,
    LUMVEX_EMPTY_POPUP,
    LUMVEX_EMPTY_POPUP,
    LUMVEX_EMPTY_POPUP,
    LUMVEX_EMPTY_POPUP,
    LUMVEX_EMPTY_POPUP,
    LUMVEX_EMPTY_POPUP,
    LUMVEX_EMPTY_POPUP,
    {MF_POPUP, 0, "長條圖"},
    {0, ID_COMPARE_HIST_GREY, "亮度(&L)"},
    {0, ID_COMPARE_HIST_RED, "紅色(&R)"},
    {0, ID_COMPARE_HIST_GREEN, "綠色(&G)"},
    {0, ID_COMPARE_HIST_BLUE, "藍色(&B)"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "曝光不足"},
    {0, ID_COMPARE_UE_THRESHOLD, "臨界值(&T)..."},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "曝光過度"},
    {0, ID_COMPARE_OE_THRESHOLD, "臨界值(&T)..."},
    {MF_END, 0, nullptr},
};
#undef LUMVEX_EMPTY_POPUP

const ToolBarResource kToolBar[] = {
    {ID_COMPARE_ZOOM_IN, "zoom-in"},
    {ID_COMPARE_ZOOM_OUT, "zoom-out"},
    {ID_COMPARE_ZOOM_MENU, "zoom-fit-best"},
    {ID_COMPARE_PAN_LOCK, "object-locked"},
    {ID_SEPARATOR, nullptr},
    {ID_COMPARE_UE_WARNING, "weather-few-clouds-night"},
    {ID_COMPARE_OE_WARNING, "weather-clear"},
    {ID_SEPARATOR, nullptr},
    {ID_COMPARE_PROPERTIES, "document-properties"},
    {ID_COMPARE_HISTOGRAM, "view-statistics"},
    {ID_COMPARE_METADATA_OPTIONS, "preferences-other"},
    {ID_SEPARATOR, nullptr},
    {ID_COMPARE_1UP, "view-restore"},
    {ID_COMPARE_2UP, "view-split-left-right"},
    {ID_COMPARE_3UP, "view-column"},
    {ID_COMPARE_4UP, "view-grid"},
    {ID_SEPARATOR, nullptr},
    {ID_COMPARE_HELP, "help-contents"},
};

constexpr BYTE V = FVIRTKEY;
constexpr BYTE C = FCONTROL;
constexpr BYTE SH = FSHIFT;
constexpr BYTE A = FALT;

enum : WORD {
    kEscape = 0x1B,
    kSpace = 0x20,
    kPageUp = 0x21,
    kPageDown = 0x22,
    kRight = 0x27,
    kDown = 0x28,
    kDelete = 0x2E,
    kNumpad0 = 0x60,
    kMultiply = 0x6A,
    kAdd = 0x6B,
    kSubtract = 0x6D,
    kDivide = 0x6F,
    kF1 = 0x70,
};

constexpr WORD Numpad(int digit)
{
    return static_cast<WORD>(kNumpad0 + digit);
}

// In resource order: the first entry a key matches wins, so numeric-pad 3 is 3 Up.
const AcceleratorResource kAccelerators[] = {
    {0, ';', ID_COMPARE_DRAWING_MODE},
    {V, kDelete, ID_COMPARE_DELETE},
    {V, '4', ID_COMPARE_4UP}, {V, Numpad(4), ID_COMPARE_4UP},
    {V, kF1, ID_COMPARE_HELP},
    {V, 'O', ID_COMPARE_OE_WARNING},
    {V, '1', ID_COMPARE_1UP}, {V, Numpad(1), ID_COMPARE_1UP},
    {V, 'L', ID_COMPARE_PAN_LOCK},
    {V, kEscape, ID_COMPARE_CLOSE},
    {V, kSpace, ID_COMPARE_TAG},
    {V, 'M', ID_COMPARE_METADATA_OPTIONS},
    {V, '3', ID_COMPARE_3UP}, {V, Numpad(3), ID_COMPARE_3UP},
    {V, '2', ID_COMPARE_2UP}, {V, Numpad(2), ID_COMPARE_2UP},
    {V, 'U', ID_COMPARE_UE_WARNING},
    {V, 'H', ID_COMPARE_HISTOGRAM},
    {V | C | SH, 'H', ID_COMPARE_HISTOGRAM},
    {V, 'P', ID_COMPARE_PROPERTIES},
    {0, '/', ID_COMPARE_ACTUAL_SIZE},
    {0, '\\', ID_COMPARE_ACTUAL_SIZE},
    {V, kDivide, ID_COMPARE_ACTUAL_SIZE},
    {0, '*', ID_COMPARE_FIT_IMAGE},
    {V, kMultiply, ID_COMPARE_FIT_IMAGE},
    {V | A, kDown, ID_COMPARE_FIT_HEIGHT},
    {0, '+', ID_COMPARE_ZOOM_IN}, {0, '=', ID_COMPARE_ZOOM_IN}, {V, kAdd, ID_COMPARE_ZOOM_IN},
    {V | C, kDivide, ID_COMPARE_ZOOM_LOCK},
    {0, '-', ID_COMPARE_ZOOM_OUT}, {0, '_', ID_COMPARE_ZOOM_OUT}, {V, kSubtract, ID_COMPARE_ZOOM_OUT},
    {V | A, kRight, ID_COMPARE_FIT_WIDTH},
    {V, Numpad(3), ID_COMPARE_NEXT},
    {V, Numpad(9), ID_COMPARE_PREVIOUS},
    {V, kPageDown, ID_COMPARE_NEXT},
    {V, kPageUp, ID_COMPARE_PREVIOUS},
};

} // namespace

HINSTANCE ComparatorInstance()
{
    static const HINSTANCE instance = [] {
        HINSTANCE m = RegisterStringTable("Comparator", kStrings);
        RegisterMenu(m, IDR_COMPARE_CONTEXT_MENU, kContextMenu);
        RegisterMenu(m, IDR_COMPARE_TOOLBAR_MENUS, kToolBarMenus);
        RegisterToolBar(m, IDR_COMPARE_TOOLBAR, kToolBar);
        RegisterAccelerators(m, IDR_COMPARE_ACCELERATORS, kAccelerators);
        return m;
    }();
    return instance;
}

const char* ComparatorString(UINT id)
{
    const char* text = FindResourceString(ComparatorInstance(), id);
    return text ? text : "";
}

#include "browser/BrowserResources.h"

#include "browser/AnimateControl.h"
#include "browser/Browser.h"
#include "browser/viewfilter/ViewFilterResources.h"
#include "platform/ui/Commands.h"
#include "platform/ui/ImageResources.h"

namespace {

const StringResource kStrings[] = {
    {IDS_BROWSER_RESTART_FOR_CONVERSION, "Lumvex 將要重新啟動以完成資料庫轉換作業。"},
    {IDS_BROWSER_SLIDE_SHOW, "投影片"},
    {IDS_BROWSER_MEDIA_PACKAGE_MISSING, "QOR Media Support Package 未被安裝"},
    {IDS_BROWSER_NEW_PANE, "新窗格"},
    {IDS_BROWSER_SEARCH_PANE, "搜尋"},
    {IDS_BROWSER_FOLDERS_PANE, "資料夾"},
    {IDS_BROWSER_ORGANISE_PANE, "組織"},
    {IDS_BROWSER_CALENDAR_PANE, "行事曆"},
    {IDS_BROWSER_PREVIEW_PANE, "預覽"},
    {IDS_BROWSER_PROPERTIES_PANE, "內容"},
    {IDS_BROWSER_IMAGE_BASKET_PANE, "影像籃"},
    {IDS_BROWSER_PRODUCT_TITLE, "Lumvex 7.0"},
    {IDS_BROWSER_CUSTOMIZE, "自訂"},
    {IDS_BROWSER_MAIN_TOOLBAR, "主工具列"},
    {IDS_BROWSER_CATEGORIES_HEAD, "類別"},
    {IDS_BROWSER_NEEDS_DIRECTX, "此功能需要 DirectX  8.0 以上版本支援。"},
    {IDS_BROWSER_CLOSE_OTHER_WINDOWS, "在繼續之前，您必須關閉其他所有的 Lumvex 視窗。"},
    {IDS_BROWSER_MEDIA_PACKAGE_NEEDED,
     "燒錄光碟功能要求安裝QOR Media Support Package。如果您將備份檔燒錄到光碟上，請按一下說明然後選擇 myQOR "
     "來下載免費的 QOR 媒體支援之封裝。"},
    {IDS_BROWSER_APPLICATION, "Lumvex"},
    // Command prompts: "status-bar prompt\ntool tip\n".
    {ID_PANE_FOLDERS, "顯示或隱藏資料夾窗格\n資料夾\n"},
    {ID_PANE_ORGANISE, "顯示或隱藏組織窗格\n組織\n"},
    {ID_PANE_PROPERTIES, "顯示或隱藏內容窗格\n內容\n"},
    {ID_PANE_CALENDAR, "顯示或隱藏行事曆窗格\n行事曆\n"},
    {ID_PANE_PREVIEW, "顯示或隱藏預覽窗格\n預覽\n"},
    {ID_PANE_SEARCH, "顯示或隱藏搜尋窗格\n搜尋\n"},
    {ID_PANE_IMAGE_BASKET, "顯示或隱藏影像籃\n影像籃\n"},
    {ID_BROWSER_CUSTOMIZE, "自訂工具列\n自訂\nT"},
    {ID_BROWSER_RESET_LAYOUT, "將窗格與工具列還原為預設配置\n重設配置\n"},
};

constexpr UINT P = MF_POPUP;
constexpr UINT E = MF_END;
constexpr UINT S = MF_SEPARATOR;

// The menu bar. Commands whose handlers are not there yet stay listed: the update routing
// disables them.
const MenuResource kMenu[] = {
    {P, 0, "檔案(&F)"},
    {P, 0, "新增(&N)"},
    {0, 2024, "視窗(&W)\tCtrl+N"},
    {0, 2025, "資料夾(&F)"},
    {0, 2026, "捷徑(&S)"},
    {E, 0, nullptr},
    {0, 2102, "開啟(&O)...\tCtrl+O"},
    {0, 2027, "加入我的最愛(&A)"},
    {0, 2048, "產生檔案清單(&G)...\tCtrl+G"},
    {S, 0, nullptr},
    {P, 0, "匯入(&I)"},
    {0, 2028, "從相機或讀卡機(&C)..."},
    {0, 2532, "從掃描器(&S)..."},
    {0, 2538, "從行動電話資料夾(&M)..."},
    {S, 0, nullptr},
    {0, 2863, "編輯裝置同步處理(&E)..."},
    {S, 0, nullptr},
    {0, 2413, "裝置偵測器(&D)..."},
    {S, 0, nullptr},
    {E, 0, nullptr},
    {P, 0, "分享(&H)"},
    {0, 2391, " "},
    {E, 0, nullptr},
    {P, 0, "傳送(&D)"},
    {0, 2404, " "},
    {0, 2071, "電子郵件(&E)..."},
    {0, 2072, "Orvendi 簡報(&O)..."},
    {0, 2066, "Orvendi Mobile 相簿(&M)..."},
    {0, 2397, "機上盒(&T)..."},
    {E, 0, nullptr},
    {S, 0, nullptr},
    {0, 2259, "列印(&P)...\tCtrl+P"},
    {S, 0, nullptr},
    {0, 2029, "內容(&R)\tAlt+Enter"},
    {S, 0, nullptr},
    {0, 2030, "結束(&X)\tCtrl+W"},
    {E, 0, nullptr},
    {P, 0, "編輯(&E)"},
    {0, 2103, "剪下(&T)\tCtrl+X"},
    {0, 2104, "複製(&C)\tCtrl+C"},
    {0, 2105, "貼上(&P)\tCtrl+V"},
    {0, 2036, "複製圖片(&I)\tCtrl+Shift+C"},
    {S, 0, nullptr},
    {0, 2031, "刪除(&D)\tDEL"},
    {0, 2032, "重新命名(&M)\tF2"},
    {0, 2033, "複製到資料夾(&F)...\tAlt+C"},
    {0, 2034, "移至資料夾(&V)...\tAlt+M"},
    {0, 2412, "設定標題(&E)...\tCtrl+D"},
    {0, 2144, "新增至選圖櫃(&K)\tCtrl+B"},
    {P, 0, "設定類別(&Y)"},
    {0, 2529, " "},
    {E, 0, nullptr},
    {0, 2064, "轉到檔案(&G)..."},
    {S, 0, nullptr},
    {0, 2037, "全選(&A)\tCtrl+A"},
    {0, 2038, "選取所有檔案(&L)\tCtrl+Shift+A"},
    {0, 2039, "選取所有圖片(&U)\tCtrl+I"},
    {P, 0, "依等級選取(&R)"},
    {0, 2076, "1"},
    {0, 2077, "2"},
    {0, 2078, "3"},
    {0, 2079, "4"},
    {0, 2080, "5"},
    {0, 2081, "未分級(&U)"},
    {E, 0, nullptr},
    {0, 2040, "清除選取(&S)\tCtrl+Shift+D"},
    {0, 2494, "反向選取(&I)\tCtrl+Shift+I"},
    {S, 0, nullptr},
    {0, 2035, "搜尋(&H)\tF3"},
    {E, 0, nullptr},
    {P, 0, "檢視(&V)"},
    {0, ID_PANE_FOLDERS, "資料夾(&F)\tAlt+1"},
    {0, ID_PANE_ORGANISE, "組織(&O)\tAlt+2"},
    {0, ID_PANE_SEARCH, "搜尋(&S)\tAlt+3"},
    {0, ID_PANE_CALENDAR, "行事曆(&C)\tAlt+4"},
    {S, 0, nullptr},
    {0, ID_PANE_IMAGE_BASKET, "影像籃(&B)\tAlt+5"},
    {0, ID_PANE_PREVIEW, "預覽(&P)\tAlt+6"},
    {0, ID_PANE_PROPERTIES, "內容(&I)\tAlt+Enter"},
    {S, 0, nullptr},
    {0, ID_BROWSER_RESET_LAYOUT, "重設配置(&L)"},
    {0, ID_BROWSER_CUSTOMIZE, "自訂(&U)..."},
    {S, 0, nullptr},
    {0, 2014, "縮圖(&U) + 詳細資料\tF6"},
    {0, 2013, "電影膠片(&F)\tF7"},
    {0, 2008, "縮圖(&T)\tF8"},
    {0, 2012, "並列(&E)\tF9"},
    {0, 2009, "圖示(&I)\tF10"},
    {0, 2010, "清單(&L)\tF11"},
    {0, 2011, "詳細資料(&D)\tF12"},
    {S, 0, nullptr},
    {P, 0, "排序方式(&S)"},
    {0, 2141, " "},
    {E, 0, nullptr},
    {0, 2182, "自訂排序(&C)"},
    {0, 2401, "順序(&F)\t數字鍵 +"},
    {0, 2402, "倒序(&B)\t數字鍵 -"},
    {0, 2183, "刪除自訂排序(&D)"},
    {S, 0, nullptr},
    {0, 2120, "自動調整大小(&A)"},
    {0, 2121, "實際大小(&F)"},
    {0, 2122, "1/&2 大小"},
    {0, 2123, "1/&4 大小"},
    {0, 2124, "1&/8 大小"},
    {S, 0, nullptr},
    {P, 0, "工具列(&T)"},
    {0, 2150, "主工具列(&M)\tCtrl+Shift+T"},
    {0, 2151, "工作窗格(&C)\tCtrl+Shift+S"},
    {0, 2152, "狀態列(&S)\tCtrl+Shift+B"},
    {E, 0, nullptr},
    {0, 2075, "全螢幕(&U)\tCtrl+Shift+F"},
    {0, 2181, "最大化檔案清單(&X)\tAlt+Shift+F"},
    {0, 2437, "選擇性瀏覽(&V)\tCtrl+Shift+L"},
    {E, 0, nullptr},
    {P, 0, "建立(&C)"},
    {0, 2069, "HTML 相簿(&H)..."},
    {0, 2070, "壓縮檔(&A)..."},
    {0, 2066, "Orvendi Mobile 相簿(&M)..."},
    {0, 2049, "螢幕保護程式(&S)..."},
    {0, 2060, "光碟(&D)..."},
    {0, 2535, "PDF(&P)..."},
    {0, 2158, " "},
    {E, 0, nullptr},
    {P, 0, "工具(&T)"},
    {0, 2043, "批次轉換(&C)..."},
    {0, 2044, "批次旋轉(&R)..."},
    {0, 2045, "批次調整大小(&S)..."},
    {0, 2046, "批次曝光(&E)..."},
    {0, 2047, "批次時間戳記(&T)..."},
    {0, 2220, "批次重新命名(&N)..."},
    {S, 0, nullptr},
    {0, 2073, "尋找重複影像(&D)..."},
    {P, 0, "以編輯器開啟(&O)"},
    {0, 2215, " "},
    {E, 0, nullptr},
    {S, 0, nullptr},
    {0, 2050, "選項(&O)..."},
    {P, 0, "外掛程式(&P)"},
    {0, 2051, "外掛程式設定(&S)..."},
    {0, 2058, "隔離的外掛程式(&Q)..."},
    {S, 0, nullptr},
    {0, 2457, " "},
    {E, 0, nullptr},
    {0, 2159, " "},
    {E, 0, nullptr},
    {P, 0, "資料庫(&B)"},
    {0, 2053, "將檔案編入資料庫(&C)..."},
    {E, 0, nullptr},
    {P, 0, "同步處理(&Y)"},
    {0, 2542, "建立同步處理專案(&C)..."},
    {S, 0, nullptr},
    {0, 2543, "編輯同步處理專案(&E)..."},
    {E, 0, nullptr},
    {P, 0, "移至(&G)"},
    {0, 2172, "上一頁(&B)\tAlt+Left"},
    {0, 2021, "下一頁(&F)\tAlt+Right"},
    {0, 2022, "上一層(&U)\tBackspace"},
    {S, 0, nullptr},
    {0, 2153, "下一張圖片(&N)\tPage Down"},
    {0, 2154, "上一張圖片(&P)\tPage Up"},
    {S, 0, nullptr},
    {0, 2143, "全部重新整理(&R)\tF5"},
    {E, 0, nullptr},
    {P, 0, "說明(&H)"},
    {0, 2211, "說明主題(&H)\tF1"},
    {E, 0, nullptr},
};

// The bars' context menu: the pane toggles, then Customise.
const MenuResource kBarsMenu[] = {
    {P, 0, "bars"},
    {0, ID_PANE_FOLDERS, "資料夾"},
    {0, ID_PANE_ORGANISE, "組織"},
    {0, ID_PANE_SEARCH, "搜尋"},
    {0, ID_PANE_CALENDAR, "行事曆"},
    {S, 0, nullptr},
    {0, ID_PANE_IMAGE_BASKET, "影像籃"},
    {0, ID_PANE_PREVIEW, "預覽"},
    {0, ID_PANE_PROPERTIES, "內容"},
    {S, 0, nullptr},
    {0, ID_BROWSER_CUSTOMIZE, "自訂..."},
    {E, 0, nullptr},
};

const ToolBarResource kMainToolBar[] = {
    {2102, "document-open"},
    {2259, "document-print"},
    {ID_SEPARATOR, nullptr},
    {2104, "edit-copy"},
    {2031, "edit-delete"},
    {ID_SEPARATOR, nullptr},
    {ID_PANE_FOLDERS, "folder"},
    {ID_PANE_PREVIEW, "image-x-generic"},
    {ID_PANE_PROPERTIES, "document-properties"},
    {ID_SEPARATOR, nullptr},
    {2070, "package-x-generic"},
    {2073, "edit-find"},
    {2071, "mail-send"},
    {2069, "text-html"},
    {2072, "x-office-address-book"},
    {2066, "network-workgroup"},
    {2074, "applications-graphics"},
    {2397, "video-display"},
};

// The images of commands that the dynamic menus show.
const ToolBarResource kCommandImages[] = {
    {ID_PANE_SEARCH, "edit-find"},
    {ID_PANE_CALENDAR, "x-office-calendar"},
    {ID_PANE_IMAGE_BASKET, "folder-download"},
    {ID_PANE_ORGANISE, "bookmark-new"},
};

constexpr BYTE V = FVIRTKEY;
constexpr BYTE C = FCONTROL;
constexpr BYTE A = FALT;

const AcceleratorResource kAccelerators[] = {
    {V | C, 'O', 2102},
    {V | C, 'P', 2259},
    {V | C, 'C', 2104},
    {V, 0x2E, 2031},
    {V | A, '1', ID_PANE_FOLDERS},
    {V | A, '2', ID_PANE_ORGANISE},
    {V | A, '3', ID_PANE_SEARCH},
    {V | A, '4', ID_PANE_CALENDAR},
    {V | A, '5', ID_PANE_IMAGE_BASKET},
    {V | A, '6', ID_PANE_PREVIEW},
    {V | A, 0x0D, 2029},
    {V, 0x70, 2211},
    {V, 0x75, 2014},
    {V, 0x76, 2013},
    {V, 0x77, 2008},
    {V, 0x78, 2012},
    {V, 0x79, 2009},
    {V, 0x7A, 2010},
    {V, 0x7B, 2011},
    {V, 0x6B, 2401},
    {V, 0x6D, 2402},
    {V | C, 0x6B, 2430},
    {V, 0x08, 2022},
    {V | FSHIFT, 0x74, 2398},
    {V | A, 'I', 2061},
    {V | C, 'S', 2042},
};

} // namespace

HINSTANCE BrowserResources()
{
    static HINSTANCE instance = [] {
        ViewFilterModule(); // the view filter's strings extend the same table
        HINSTANCE module = RegisterStringTable("Lumvex7", kStrings);
        RegisterMenu(module, IDR_BROWSER, kMenu);
        RegisterMenu(module, IDR_BROWSER_BARS_MENU, kBarsMenu);
        RegisterToolBar(module, IDR_BROWSER, kMainToolBar);
        RegisterToolBar(module, IDR_BROWSER_COMMAND_IMAGES, kCommandImages);
        RegisterAccelerators(module, IDR_BROWSER, kAccelerators);
        const std::array<QImage, 4> frames = MakeBusyFrames();
        for (UINT i = 0; i < 4; ++i)
            RegisterIconGroup(module, CAnimateControl::kFirstFrameIcon + i, {frames[i]});
        return module;
    }();
    return instance;
}

const char* BrowserString(UINT id)
{
    const char* text = FindResourceString(BrowserResources(), id);
    return text ? text : "";
}

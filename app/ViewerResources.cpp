#include "app/ViewerResources.h"

#include "app/LumvexApp.h"
#include "platform/ui/Commands.h"

#include <algorithm>
#include <array>

namespace {

const StringResource kStrings[] = {
    {IDS_VIEWER_PRODUCT_TITLE, "Lumvex 7.0"},
    {IDS_VIEWER_CUSTOMIZE, "自訂"},
    {IDS_VIEWER_MAIN_TOOLBAR, "主工具列"},
    {IDS_VIEWER_VIEWMODE_TOOLBAR, "檢視模式"},
    {IDS_VIEWER_PROPERTIES, "內容"},
    {IDS_VIEWER_MAGNIFIER, "放大鏡"},
    {IDS_VIEWER_HISTOGRAM, "統計圖"},
    {IDS_VIEWER_NAVIGATOR, "導覽器"},
    {IDS_VIEWER_PAGE_STRIP, "頁面檢視"},
    {IDS_VIEWER_ALWAYS_ON_TOP, "總在上層顯示"},
    {IDS_VIEWER_SHOW_MENU, "顯示功能表"},
    {IDS_VIEWER_NOTHING_DROPPED_READABLE, "沒有一個被拖放的檔案可被讀取。"},
    {IDS_VIEWER_REMOVE_CATEGORIES, "解除此物件之類別屬性"},
    // Command prompts: "status-bar prompt\ntool tip\n".
    {2088, "顯示一個統計圖\n統計圖\nD12"},
    {2138, "編輯圖像\n編輯圖像\nD3"},
    {2160, "捲動時鎖定視窗\n移動鎖定\n"},
    {2238, "放大\n放大\n"},
    {2239, "縮小\n縮小\n"},
    {2259, "列印被選檔案\n列印\n"},
    {2264, "設定桌布\n設定桌布\nD10"},
    {2280, "儲存目前圖像\n另存新檔...\n"},
    {2328, "左轉\n左轉\n"},
    {2329, "右轉\n右轉\n"},
    {2333, "圖檔音訊\n圖檔音訊\nD8"},
    {2351, "允許您選擇和更改圖像內容\n內容\n"},
};

constexpr UINT P = MF_POPUP;
constexpr UINT E = MF_END;
constexpr UINT S = MF_SEPARATOR;

// A menu table made of runs of entries, in order: runs that several menus hold are written once.
template <std::size_t... N> constexpr auto JoinedMenu(const std::array<MenuResource, N>&... runs)
{
    std::array<MenuResource, (N + ...)> menu{};
    auto at = menu.begin();
    ((at = std::copy(runs.begin(), runs.end(), at)), ...);
    return menu;
}

// The effects both effects menus list, under their title.
constexpr std::array<MenuResource, 6> kEffects{{
    {P, 0, "效果(&T)"},
    {0, 2497, "底片(&N)"},
    {0, 2499, "仿古(&S)"},
    {0, 2501, "邊緣偵測(&E)"},
    {0, 2516, "交叉壓紋(&C)"},
    {0, 2521, "鉛筆濾鏡(&P)"},
}};

constexpr std::array<MenuResource, 1> kEndOfMenu{{{E, 0, nullptr}}};

// The menu bar. Commands whose handlers are not there yet stay listed: the update routing
// disables them.
const MenuResource kMenu[] = {
    {P, 0, "檔案(&F)"},
    {0, 2258, "開啟(&O)...\tCtrl+O"},
    {0, 2280, "另存新檔(&A)...\tCtrl+S"},
    {S, 0, nullptr},
    {0, 2259, "列印圖像(&P)...\tCtrl+P"},
    {0, 2282, "列印所有圖像(&I)...\tCtrl+Shift+P"},
    {S, 0, nullptr},
    {0, 2262, "更名(&R)\tF2"},
    {0, 2261, "刪除(&D)\tDEL"},
    {0, 2274, "複製到(&Y)...\tAlt+C"},
    {0, 2275, "移到(&M)...\tAlt+M"},
    {S, 0, nullptr},
    {0, 2071, "&E-mail 圖像..."},
    {P, 0, "外部程式(&S)"},
    {0, 2233, "開啟(&O)\tShift+L"},
    {0, 2334, "編輯(&E)\tShift+E"},
    {E, 0, nullptr},
    {S, 0, nullptr},
    {0, 2283, "和資料夾同步化(&F)..."},
    {S, 0, nullptr},
    {0, 2240, "瀏覽(&B)...\tEnter"},
    // The shortcuts shown are the keys that run these commands (Ctrl+F and Ctrl+Shift+Q run
    // other ones).
    {0, 2255, "關閉(&C)\tCtrl+F4"},
    {0, 2256, "全部關閉(&L)\tCtrl+Shift+F4"},
    {0, 2232, "結束(&X)\tAlt+F4"},
    {E, 0, nullptr},

    {P, 0, "編輯(&E)"},
    {0, 2311, "復原(&N)\tCtrl+Z"},
    {0, 2312, "重做(&E)\tCtrl+Y"},
    {S, 0, nullptr},
    {0, 2281, "剪下檔案(&U)\tCtrl+X"},
    {0, 2260, "複製圖像(&I)\tCtrl+C"},
    {0, 2273, "貼上(&P)\tCtrl+V"},
    {S, 0, nullptr},
    {0, 2279, "清除選取(&T)\tCtrl+Q"},
    {S, 0, nullptr},
    {0, 2263, "設定標題(&S)...\tCtrl+D"},
    {P, 0, "設定類別目錄(&O)"},
    {0, 2529, " "},
    {E, 0, nullptr},
    {P, 0, "等級(&R)"},
    {0, 2114, "清除等級(&C)\tCtrl + Numpad 0"},
    {0, 2115, "&1 級\tCtrl+ Numpad 1"},
    {0, 2116, "&2 級\tCtrl+ Numpad 2"},
    {0, 2117, "&3 級\tCtrl+ Numpad 3"},
    {0, 2118, "&4 級\tCtrl+ Numpad 4"},
    {0, 2119, "&5 級\tCtrl+ Numpad 5"},
    {E, 0, nullptr},
    {0, 2380, "新增至選圖櫃(&A)\tCtrl+B"},
    {0, 2384, "移出選圖櫃(&B)\tAlt+X"},
    {E, 0, nullptr},

    {P, 0, "檢視(&V)"},
    {0, 2325, "功能表(&M)\tCtrl+Shift+M"},
    {0, 2252, "主工具列(&T)\tCtrl+Shift+T"},
    {0, 2247, "狀態列(&U)\tCtrl+Shift+B"},
    {S, 0, nullptr},
    {0, 2314, "導覽器(&N)\tCtrl+Shift+S"},
    {0, 2088, "統計圖(&H)\tCtrl+Shift+H"},
    {0, 2313, "放大鏡(&Y)\tCtrl+Shift+A"},
    {0, 2351, "內容(&R)...\tAlt+Enter"},
    {0, 2310, "頁面檢視\tCtrl+Shift+V"},
    {S, 0, nullptr},
    {0, 2242, "全螢幕(&F)\tF"},
    {0, 2375, "顯示頁首/頁尾(&S)\tCtrl+A"},
    {0, 2303, "編輯頁首/頁尾(&A)...\tCtrl+Shift+Q"},
    {S, 0, nullptr},
    {0, 2278, "儲存視窗位置(&W)"},
    {0, 2237, "重新載入(&O)\tF5"},
    {E, 0, nullptr},

    {P, 0, "圖像(&I)"},
    {0, 2153, "下一幅圖像(&X)\tPageDn"},
    {0, 2154, "上一幅圖像(&P)\tPageUp"},
    {0, 2234, "首幅圖像(&I)\tHome"},
    {0, 2236, "末幅圖像(&L)\tEnd"},
    {S, 0, nullptr},
    {0, 2248, "首頁(&F)\tShift+Home"},
    {0, 2249, "下一頁(&N)\tShift+PageDn"},
    {0, 2250, "上一頁(&R)\tShift+PageUp"},
    {0, 2251, "末頁(&E)\tShift+End"},
    {S, 0, nullptr},
    {P, 0, "自動播放(&A)"},
    {0, 2243, "開始(&S)/停止\tPause"},
    {0, 2269, "下一幅圖像(&E)\tSpace"},
    {0, 2271, "上一幅圖像(&R)\tBackspace"},
    {S, 0, nullptr},
    {0, 2357, "選項(&O)..."},
    {E, 0, nullptr},
    {0, 2276, "投影片(&D)"},
    {P, 0, "圖檔音訊(&U)"},
    {0, 2291, "播放(&Y)\t`"},
    {0, 2292, "停止(&S)\t`"},
    {S, 0, nullptr},
    {0, 2306, "編輯(&E)..."},
    {0, 2309, "刪除(&D)"},
    {E, 0, nullptr},
    {E, 0, nullptr},

    {P, 0, "縮放(&Z)"},
    {0, 2238, "放大(&M)\t數字鍵 +"},
    {0, 2239, "縮小(&O)\t數字鍵 -"},
    {0, 2302, "縮放至(&Z)...\tZ"},
    {S, 0, nullptr},
    {0, 2254, "實際大小(&S)\t數字鍵 /"},
    {0, 2253, "適應圖像(&I)\t數字鍵 *"},
    {0, 2300, "適應寬度(&W)\tAlt+右箭頭"},
    {0, 2301, "適應高度(&H)\tAlt+下箭頭"},
    {0, 2277, "縮放鎖定(&L)\tCtrl+數字鍵 /"},
    {0, 2160, "移動鎖定(&P)\tL"},
    {S, 0, nullptr},
    {0, 2371, "捲動工具(&C)\tShift+F1"},
    {0, 2372, "選取工具(&E)\tShift+F2"},
    {0, 2373, "縮放工具(&T)\tShift+F3"},
    {E, 0, nullptr},

    {P, 0, "調整(&A)"},
    {0, 2356, "編輯模式(&E)"},
    {S, 0, nullptr},
    {0, 2304, "調整大小(&S)...\tCtrl+R"},
    {0, 2305, "調整圖像曝光度(&A)...\tCtrl+L"},
    {0, 2672, "自動曝光(&U)"},
    {0, 2328, "左轉(&L)\tCtrl+Alt+Left"},
    {0, 2329, "右轉(&R)\tCtrl+Alt+Right"},
    {P, 0, "色深(&D)"},
    {0, 2315, "黑白(&B)\t(1 bpp)   Shift+1"},
    {0, 2316, "16 色灰階(&G)\t(4 bpp)   Shift+2"},
    {0, 2317, "256 色灰階(&R)\t(8 bpp)   Shift+3"},
    {0, 2318, "16 色(&1)\t(4 bpp)   Shift+4"},
    {0, 2319, "256 色(&2)\t(8 bpp)   Shift+5"},
    {0, 2320, "高彩(&H)\t(15 bpp)   Shift+6"},
    {0, 2321, "全彩(&T)\t(24 bpp)   Shift+7"},
    {0, 2322, "16 位元灰階(&S)\t(16 bpp)   Shift+8"},
    {0, 2323, "48 位元彩色(&C)\t(48 bpp) Shift+9"},
    {E, 0, nullptr},
    {P, 0, "效果(&T)"},
    {0, 2539, "效果配置區(&T)"},
    {E, 0, nullptr},
    {S, 0, nullptr},
    {0, 2268, "轉換檔案格式(&V)...\tCtrl+F"},
    {0, 2284, "調整圖像時間戳記(&J)...\tCtrl+T"},
    {0, 2285, "旋轉 / 翻轉(&F)\tCtrl+J"},
    {E, 0, nullptr},

    {P, 0, "工具(&T)"},
    {P, 0, "在編輯器中開啟(&E)\tCtrl+E"},
    {0, 2215, " "},
    {E, 0, nullptr},
    {P, 0, "桌布(&W)"},
    {0, 2265, "居中(&C)"},
    {0, 2266, "並列(&T)\tCtrl+Shift+W"},
    {0, 2267, "還原(&R)\tAlt+W"},
    {E, 0, nullptr},
    {0, 2286, "設定並列背景(&S)"},
    {0, 2308, "重設並列背景(&R)\tCtrl+Shift+G"},
    {S, 0, nullptr},
    {0, 2396, "螢幕擷取(&C)..."},
    {0, 2287, "檔案關聯(&L)..."},
    {0, 2288, "外掛程式設定(&P)"},
    {0, 2349, "自訂..."},
    {0, 2230, "選項(&O)...\tAlt+O"},
    {E, 0, nullptr},

    {P, 0, "說明(&H)"},
    {0, 2873, "內容(&C)"},
    {0, 2411, "7.0 版之新增功能(&W)"},
    {0, 2871, "快速啟動指南(&Q)"},
    {P, 0, "外掛程式說明(&H)"},
    {0, 2457, "PI 說明(&H)"},
    {E, 0, nullptr},
    {S, 0, nullptr},
    {0, 2294, "客戶支援(&S)"},
    {0, 2295, "QOR&Veltora"},
    {0, 2408, "檢查更新(&U)"},
    {0, 2875, "下載使用指南(&D)"},
    {0, 2416, "聯絡Qor Systems(&O)"},
    {S, 0, nullptr},
    {0, 2231, "關於Lumvex(&A)"},
    {E, 0, nullptr},
};

const MenuResource kPictureMenu[] = {
    {P, 0, "預設的物件"},
    {0, 2240, "瀏覽(&B)...\tEnter"},
    {0, 2242, "全螢幕(&F)\tF"},
    {S, 0, nullptr},
    {0, 2260, "複製圖像(&I)\tCtrl+C"},
    {0, 2259, "列印圖像(&P)...\tCtrl+P"},
    {S, 0, nullptr},
    {0, 2265, "桌布居中(&W)"},
    {0, 2266, "桌布並列(&T)"},
    {S, 0, nullptr},
    {0, 2291, "播放音訊(&Y)\t`"},
    {0, 2292, "停止播放音訊(&A)\t`"},
    {S, 0, nullptr},
    {0, 2351, "內容(&R)...\tAlt+Enter"},
    {0, 2230, "選項(&O)...\tAlt+O"},
    {E, 0, nullptr},
};

const MenuResource kSelectionMenu[] = {
    {P, 0, "選取"},
    {0, 2338, "縮放至(&Z)"},
    {0, 2260, "複製(&C)"},
    {0, 2280, "另存裁剪為(&S)..."},
    {0, 2259, "列印(&P)..."},
    {S, 0, nullptr},
    {0, 2265, "桌布居中(&W)"},
    {0, 2266, "桌布並列(&T)"},
    {E, 0, nullptr},
};

constexpr auto kEffectsShortMenu = JoinedMenu(kEffects, kEndOfMenu);

// With the photo editor the effect pages of the editing mode follow.
constexpr auto kEffectsLongMenu = JoinedMenu(kEffects,
                                             std::array<MenuResource, 2>{{
                                                 {S, 0, nullptr},
                                                 {0, 2356, "編輯模式(&E)"},
                                             }},
                                             kEndOfMenu);

const MenuResource kEditorsMenu[] = {
    {P, 0, "編輯器"},
    {S, 0, nullptr},
    {0, 2184, "配置編輯器(&C)..."},
    {E, 0, nullptr},
};

const MenuResource kToolBarMenu[] = {
    {P, 0, "檢視"},
    {E, 0, nullptr},
    {P, 0, "工具列"},
    {0, 2349, "自訂..."},
    {E, 0, nullptr},
};

const ToolBarResource kMainToolBar[] = {
    {2240, "go-home"},
    {2258, "document-open"},
    {2280, "document-save-as"},
    {2259, "document-print"},
    {ID_SEPARATOR, nullptr},
    {2260, "edit-copy"},
    {2261, "edit-delete"},
    {ID_SEPARATOR, nullptr},
    {2154, "go-previous"},
    {2153, "go-next"},
    {2243, "media-playback-start"},
    {ID_SEPARATOR, nullptr},
    {2138, "document-edit"},
    {2264, "preferences-desktop-wallpaper"},
    {2333, "audio-x-generic"},
    {ID_SEPARATOR, nullptr},
    {2242, "view-fullscreen"},
};

const ToolBarResource kViewModeToolBar[] = {
    {2254, "zoom-original"},
    {2253, "zoom-fit-best"},
    {2300, "zoom-fit-width"},
    {2301, "zoom-fit-height"},
    {2277, "object-locked"},
    {ID_SEPARATOR, nullptr},
    {2238, "zoom-in"},
    {2239, "zoom-out"},
    {ID_SEPARATOR, nullptr},
    {2371, "transform-move"},
    {2372, "edit-select"},
    {2373, "zoom-draw"},
};

// Never a window: its images serve the menus.
const ToolBarResource kImageToolBar[] = {
    {2258, "document-open"},   {2280, "document-save-as"}, {2259, "document-print"}, {2260, "edit-copy"},
    {2261, "edit-delete"},     {2273, "edit-paste"},       {2281, "edit-cut"},       {2311, "edit-undo"},
    {2312, "edit-redo"},       {2153, "go-next"},          {2154, "go-previous"},    {2234, "go-first"},
    {2236, "go-last"},         {2238, "zoom-in"},          {2239, "zoom-out"},       {2254, "zoom-original"},
    {2253, "zoom-fit-best"},   {2242, "view-fullscreen"},  {2237, "view-refresh"},   {2328, "object-rotate-left"},
    {2329, "object-rotate-right"}, {2230, "preferences-system"}, {2873, "help-contents"},
};

constexpr BYTE V = FVIRTKEY;
constexpr BYTE C = FCONTROL;
constexpr BYTE SH = FSHIFT;
constexpr BYTE A = FALT;

enum : WORD {
    kBack = 0x08,
    kTab = 0x09,
    kReturn = 0x0D,
    kPause = 0x13,
    kEscape = 0x1B,
    kSpace = 0x20,
    kPageUp = 0x21,
    kPageDown = 0x22,
    kEnd = 0x23,
    kHome = 0x24,
    kLeft = 0x25,
    kRight = 0x27,
    kDown = 0x28,
    kInsert = 0x2D,
    kDelete = 0x2E,
    kNumpad0 = 0x60,
    kMultiply = 0x6A,
    kAdd = 0x6B,
    kSubtract = 0x6D,
    kDivide = 0x6F,
    kF1 = 0x70,
    kF2 = 0x71,
    kF3 = 0x72,
    kF4 = 0x73,
    kF5 = 0x74,
    kOemPlus = 0xBB,
    kOemMinus = 0xBD,
};

constexpr WORD Numpad(int digit)
{
    return static_cast<WORD>(kNumpad0 + digit);
}

// 138 entries for 97 commands. Entries without V are typed characters. On a US keyboard '*'
// is Shift+8: the character stays with fitting the picture (2253), and the 16-bit grey
// conversion (2322) keeps only its menu item, so that typing '*' never changes the picture.
const AcceleratorResource kAccelerators[] = {
    {V | C | SH, 'H', 2088},
    {V | C, '0', 2114}, {V | C, Numpad(0), 2114},
    {V | C, '1', 2115}, {V | C, Numpad(1), 2115},
    {V | C, '2', 2116}, {V | C, Numpad(2), 2116},
    {V | C, '3', 2117}, {V | C, Numpad(3), 2117},
    {V | C, '4', 2118}, {V | C, Numpad(4), 2118},
    {V | C, '5', 2119}, {V | C, Numpad(5), 2119},
    {V, Numpad(3), 2153}, {V, kPageDown, 2153},
    {V | A | SH, 'L', 2154}, {V | C | SH, 'L', 2154}, {V, Numpad(9), 2154}, {V, kPageUp, 2154},
    {V, 'L', 2160},
    {V | A, 'O', 2230},
    {V | C, 'W', 2232},
    {V | SH, 'L', 2233},
    {V, kHome, 2234}, {V, Numpad(7), 2234},
    {V, kEnd, 2236}, {V, Numpad(1), 2236},
    {V, kF5, 2237},
    {0, '+', 2238}, {0, '=', 2238}, {V, kAdd, 2238},
    {0, '-', 2239}, {0, '_', 2239}, {V, kSubtract, 2239},
    {V, kReturn, 2240}, {V | SH, kReturn, 2240},
    {V, kF1, 2241},
    {V | C | SH, 'F', 2242}, {V, 'F', 2242},
    {V | A, 'S', 2243}, {V, kPause, 2243},
    {V | A | SH, 'E', 2245},
    {V, 'B', 2247}, {V | C | SH, 'B', 2247},
    {V | SH, kHome, 2248},
    {V | SH, kPageDown, 2249}, {V | SH, kSpace, 2249},
    {V | SH, kBack, 2250}, {V | SH, kPageUp, 2250},
    {V | SH, kEnd, 2251},
    {V | C | SH, 'T', 2252}, {V, 'T', 2252},
    {0, '*', 2253}, {V, kMultiply, 2253},
    {0, '/', 2254}, {0, '\\', 2254}, {V, kDivide, 2254},
    {V | C, kF4, 2255},
    {V | C | SH, kF4, 2256},
    {V | C, 'O', 2258}, {V, kInsert, 2258},
    {V | C, 'P', 2259},
    {V | C, 'C', 2260}, {V | C, kInsert, 2260}, {V | C | SH, 'C', 2260},
    {V | C, kDelete, 2261}, {V | C | SH, kDelete, 2261}, {V, kDelete, 2261}, {V | SH, kDelete, 2261},
    {V | A, 'R', 2262}, {V, kF2, 2262},
    {V | A, 'D', 2263}, {V | C, 'D', 2263},
    {V | C | SH, 'W', 2264},
    {V | A, 'W', 2267},
    {V | C, 'F', 2268},
    {V, kSpace, 2269},
    {V, kBack, 2271},
    {V | C, 'V', 2273}, {V | SH, kInsert, 2273},
    {V | A, 'C', 2274},
    {V | A, 'M', 2275},
    {A, '\\', 2277}, {V | C, kDivide, 2277},
    {V | C, 'Q', 2279},
    {V | C, 'S', 2280},
    {V | C, 'X', 2281},
    {V | C | SH, 'P', 2282},
    {V | C, 'T', 2284},
    {V | C, 'J', 2285},
    {0, '`', 2293},
    {V | C, 'E', 2296},
    {V | A, kRight, 2300},
    {V | A, kDown, 2301},
    {V, 'Z', 2302},
    {V | C | SH, 'Q', 2303},
    {V | C, 'R', 2304},
    {V | C, 'L', 2305},
    {V | C | SH, 'G', 2308},
    {V | C | SH, 'V', 2310},
    {V | C, 'Z', 2311},
    {V | C, 'Y', 2312},
    {V | C | SH, 'A', 2313},
    {V | C | SH, 'S', 2314},
    {V | SH, '1', 2315}, {V | SH, '2', 2316}, {V | SH, '3', 2317}, {V | SH, '4', 2318}, {V | SH, '5', 2319},
    {V | SH, '6', 2320}, {V | SH, '7', 2321}, {V | SH, '9', 2323},
    {V | SH, kTab, 2324}, {V, kTab, 2324},
    {V | C | SH, 'M', 2325},
    {V, kEscape, 2326},
    {V | SH, kEscape, 2327},
    {V | C | A, kLeft, 2328},
    {V | C | A, kRight, 2329},
    {V | SH, 'Z', 2331},
    {V | SH, 'E', 2334},
    {0, ';', 2340},
    {V | A, kReturn, 2351},
    {V | SH, kF1, 2371},
    {V | SH, kF2, 2372},
    {V | SH, kF3, 2373},
    {V | C, 'A', 2375},
    {V | C, 'B', 2380},
    {V | A, 'X', 2384},
    {V | C, kOemMinus, 2431}, {V | C, kSubtract, 2431}, {V | C | SH, kOemMinus, 2431},
    {V | C, kOemPlus, 2432}, {V | C, kAdd, 2432}, {V | C | SH, kOemPlus, 2432},
    {A, '.', 2533},
    {A, ',', 2534},
    {0, '[', 2862},
};
static_assert(sizeof(kAccelerators) / sizeof(kAccelerators[0]) == 138);

}  // namespace

HINSTANCE ViewerResources()
{
    static HINSTANCE instance = [] {
        AppInstance();  // the program's own strings first; these extend its table
        HINSTANCE module = RegisterStringTable("Lumvex7", kStrings);
        RegisterMenu(module, IDR_VIEWERFRAME, kMenu);
        RegisterMenu(module, IDR_VIEWER_PICTURE_MENU, kPictureMenu);
        RegisterMenu(module, IDR_VIEWER_SELECTION_MENU, kSelectionMenu);
        RegisterMenu(module, IDR_VIEWER_EFFECTS_SHORT, kEffectsShortMenu.data(), kEffectsShortMenu.size());
        RegisterMenu(module, IDR_VIEWER_EFFECTS_LONG, kEffectsLongMenu.data(), kEffectsLongMenu.size());
        RegisterMenu(module, IDR_VIEWER_EDITORS_MENU, kEditorsMenu);
        RegisterMenu(module, IDR_VIEWER_TOOLBAR_MENU, kToolBarMenu);
        RegisterToolBar(module, IDR_VIEWER_MAIN_TOOLBAR, kMainToolBar);
        RegisterToolBar(module, IDR_VIEWER_VIEWMODE_TOOLBAR, kViewModeToolBar);
        RegisterToolBar(module, IDR_VIEWER_IMAGE_TOOLBAR, kImageToolBar);
        RegisterAccelerators(module, IDR_VIEWER_ACCELERATORS, kAccelerators);
        return module;
    }();
    return instance;
}

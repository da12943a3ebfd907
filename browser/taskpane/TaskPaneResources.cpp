#include "browser/taskpane/TaskPaneResources.h"

#include "browser/taskpane/TaskButtons.h"
#include "platform/ui/Commands.h"
#include "platform/ui/ImageResources.h"

#include <QPainter>

#include <vector>

namespace {

// Command prompts: "status-bar prompt\ntool tip".
const StringResource kStrings[] = {
    {2021, "向前瀏覽\n下一頁"},
    {2022, "移至上一層資料夾\n上一層"},
    {2024, "開啟新的瀏覽視窗\n新增視窗"},
    {2025, "建立新資料夾\n新增資料夾"},
    {2026, "建立新捷徑\n新增捷徑"},
    {2027, "將資料夾加入我的最愛\n加入我的最愛"},
    {2028, "從相機或讀卡機取得影像\n從相機或讀卡機"},
    {2029, "顯示所選項目的內容\n內容"},
    {2030, "結束 Lumvex\n結束"},
    {2031, "刪除所選項目\n刪除"},
    {2032, "重新命名所選項目\n重新命名"},
    {2033, "將所選項目複製到資料夾\n複製到資料夾"},
    {2034, "將所選項目移動到資料夾\n移動到資料夾"},
    {2035, "搜尋影像\n搜尋"},
    {2036, "將影像複製到剪貼簿\n複製影像"},
    {2037, "選取全部項目\n全選"},
    {2038, "選取所有檔案\n選取所有檔案"},
    {2039, "選取所有影像\n選取所有影像"},
    {2040, "取消全部選取\n全部不選"},
    {2042, "以投影片檢視影像\n投影片"},
    {2043, "批次轉換影像格式\n批次轉換"},
    {2044, "批次旋轉影像\n批次旋轉"},
    {2045, "批次調整影像大小\n批次調整大小"},
    {2046, "批次調整影像曝光\n批次曝光"},
    {2047, "批次變更時間戳記\n批次時間戳記"},
    {2048, "產生檔案清單\n產生檔案清單"},
    {2049, "建立螢幕保護程式\n螢幕保護程式"},
    {2050, "變更 Lumvex 的選項\n選項"},
    {2051, "變更外掛程式設定\n外掛程式設定"},
    {2052, "設定檔案關聯\n檔案關聯"},
    {2053, "將檔案編入資料庫\n編入資料庫"},
    {2060, "建立光碟\n建立光碟"},
    {2061, "顯示或隱藏篩選列\n篩選"},
    {2068, "建立印樣\n印樣"},
    {2069, "建立 HTML 相簿\nHTML 相簿"},
    {2070, "建立封存檔\n建立封存檔"},
    {2071, "以電子郵件傳送影像\n電子郵件"},
    {2072, "建立 Orvendi 簡報\nOrvendi"},
    {2073, "尋找重複的影像\n尋找重複影像"},
    {2075, "切換全螢幕\n全螢幕"},
    {2082, "新增 Ambryx 光碟\n新增 Ambryx 光碟"},
    {2083, "新增類別\n新增類別"},
    {2086, "移除類別\n移除類別"},
    {2102, "開啟所選項目\n開啟"},
    {2103, "剪下所選項目\n剪下"},
    {2104, "複製所選項目\n複製"},
    {2105, "貼上項目\n貼上"},
    {2106, "列印影像\n列印"},
    {2115, "評等為一顆星\n一顆星"},
    {2116, "評等為兩顆星\n兩顆星"},
    {2117, "評等為三顆星\n三顆星"},
    {2118, "評等為四顆星\n四顆星"},
    {2119, "評等為五顆星\n五顆星"},
    {2137, "檢視影像\n檢視影像"},
    {2138, "編輯影像\n編輯影像"},
    {2139, "瀏覽資料夾\n瀏覽資料夾"},
    {2142, "在新視窗中檢視影像\n檢視影像"},
    {2143, "重新整理\n重新整理"},
    {2144, "將所選影像加入選圖櫃\n加入選圖櫃"},
    {2146, "以年檢視行事曆\n年檢視"},
    {2147, "以月檢視行事曆\n月檢視"},
    {2148, "以日檢視行事曆\n日檢視"},
    {2149, "顯示或隱藏功能表列\n功能表列"},
    {2150, "顯示或隱藏工具列\n工具列"},
    {2153, "移至下一個影像\n下一個影像"},
    {2154, "移至上一個影像\n上一個影像"},
    {2155, "順時針旋轉影像\n順時針旋轉"},
    {2156, "逆時針旋轉影像\n逆時針旋轉"},
    {2163, "自動調整曝光\n自動曝光"},
    {2172, "向後瀏覽\n上一頁"},
    {2185, "以關聯的程式開啟\n以程式開啟"},
    {2186, "以關聯的程式編輯\n以程式編輯"},
    {2193, "建立 Corvantine 投影片\nCorvantine"},
    {2196, "建立 Corvantine 螢幕保護程式\nCorvantine 螢幕保護程式"},
    {2201, "變更投影片設定\n投影片設定"},
    {2203, "線上服務\nVeltora"},
    {2220, "批次重新命名檔案\n批次重新命名"},
    {2377, "移至上一個日期\n上一個日期"},
    {2378, "移至下一個日期\n下一個日期"},
    {2379, "設定類別\n設定類別"},
    {2381, "清除選圖櫃\n清除選圖櫃"},
    {2382, "更新 Ambryx 光碟\n更新 Ambryx 光碟"},
    {2391, "與相片分享伺服器分享\n分享"},
    {2396, "擷取桌面\n桌面擷取"},
    {2398, "重新整理檔案清單\n重新整理檔案清單"},
    {2399, "自動檢查新檔案\n自動檢查新檔案"},
    {2412, "描述所選影像\n描述"},
    {2413, "執行裝置偵測程式\n裝置偵測器"},
    {2494, "反向選取\n反向選取"},
    {2528, "比較影像\n比較影像"},
    {2532, "從掃描器取得影像\n從掃描器"},
    {2538, "從行動電話資料夾取得影像\n從行動電話資料夾"},
    {2859, "匯入影像\n匯入"},
    {2863, "編輯裝置同步處理\n編輯裝置同步處理"},
    {2003, "顯示或隱藏內容窗格\n內容"},
};

constexpr UINT P = MF_POPUP;
constexpr UINT E = MF_END;
constexpr UINT S = MF_SEPARATOR;

// The browser's context menus, by position; the task pane opens popups 0, 1, 6, 8, 10, 11 and 16,
// the view pane's edit button popup 17.
// The sort and set-category popups hold only their placeholders: the browser builds them from
// the list's columns and the catalogue's categories as they open.
const MenuResource kContextMenus[] = {
    {P, 0, "排序方式(&S)"}, {0, 2141, " "}, {E, 0, nullptr},
    {P, 0, "檢視模式(&V)"}, {0, 2008, "縮圖(&H)"}, {0, 2014, "縮圖及詳細資料(&E)"}, {0, 2012, "並排(&S)"},
    {0, 2009, "圖示(&N)"}, {0, 2010, "清單(&L)"}, {0, 2011, "詳細資料(&D)"}, {0, 2013, "幻燈片(&F)"}, {E, 0, nullptr},
    {P, 0, "檔案"}, {0, 2102, "開啟(&O)"}, {E, 0, nullptr},
    {P, 0, "資料夾"}, {0, 2025, "新增資料夾(&N)"}, {E, 0, nullptr},
    {P, 0, "選圖櫃"}, {0, 2381, "清除選圖櫃(&C)"}, {E, 0, nullptr},
    {P, 0, "類別"}, {0, 2083, "新增類別(&N)"}, {E, 0, nullptr},
    {P, 0, "全部符合或任一符合(&M)"}, {0, 2097, "符合全部(&A)"}, {0, 2098, "符合任一(&N)"}, {E, 0, nullptr},
    {P, 0, "行事曆"}, {0, 2146, "年(&Y)"}, {0, 2147, "月(&M)"}, {0, 2148, "日(&D)"}, {E, 0, nullptr},
    {P, 0, "影像音訊(&U)"}, {0, 2491, "播放(&P)\t`"}, {0, 2189, "停止(&S)\t`"}, {0, 2190, "編輯(&E)..."},
    {0, 2191, "刪除(&D)"}, {E, 0, nullptr},
    {P, 0, "預覽"}, {0, 2120, "最適大小(&F)"}, {E, 0, nullptr},
    {P, 0, "設定為桌布(&W)"}, {0, 2178, "置中(&C)"}, {0, 2179, "並排(&T)"}, {0, 2180, "還原(&R)"}, {E, 0, nullptr},
    {P, 0, "設定評等(&R)"}, {0, 2115, "一顆星(&1)"}, {0, 2116, "兩顆星(&2)"}, {0, 2117, "三顆星(&3)"},
    {0, 2118, "四顆星(&4)"}, {0, 2119, "五顆星(&5)"}, {S, 0, nullptr}, {0, 2114, "清除評等(&C)"}, {E, 0, nullptr},
    {P, 0, "屬性"}, {0, 2029, "內容(&R)"}, {E, 0, nullptr},
    {P, 0, "搜尋"}, {0, 2035, "搜尋(&S)"}, {E, 0, nullptr},
    {P, 0, "工具"}, {0, 2050, "選項(&O)"}, {E, 0, nullptr},
    {P, 0, "同步處理"}, {0, 2543, "編輯同步處理專案(&E)"}, {E, 0, nullptr},
    {P, 0, "設定類別(&C)"}, {0, 2529, " "}, {E, 0, nullptr},
    {P, 0, "編輯器"}, {0, 2215, " "}, {E, 0, nullptr},
};

const MenuResource kEditorsMenu[] = {
    {P, 0, "編輯器"}, {0, 33000, "(編輯器)"}, {E, 0, nullptr},
};

const MenuResource kImportMenu[] = {
    {P, 0, "匯入"},
    {0, 2028, "從相機或讀卡機(&C)..."},
    {0, 2532, "從掃描器(&S)..."},
    {0, 2538, "從行動電話資料夾(&M)..."},
    {S, 0, nullptr},
    {0, 2863, "編輯裝置同步處理(&E)..."},
    {S, 0, nullptr},
    {0, 2413, "裝置偵測器(&D)..."},
    {S, 0, nullptr},
    {E, 0, nullptr},
};

const MenuResource kPrintMenu[] = {
    {P, 0, "列印"}, {0, 10377, "列印影像(&P)..."}, {0, 10376, "列印印樣(&C)..."}, {0, 2858, "版面配置程式(&L)..."},
    {E, 0, nullptr},
};

// The frame puts the sharing commands in place of the placeholder as the drop-down opens.
const MenuResource kShareMenu[] = {
    {P, 0, "分享"},
    {0, 2391, " "},
    {E, 0, nullptr},
};

// The fallback: a framed page with a folded corner, drawn at the size asked.
QImage FallbackIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal m = size / 8.0;
    painter.setPen(QPen(QColor(90, 90, 110), qMax<qreal>(1.0, size / 16.0)));
    painter.setBrush(QColor(235, 240, 250));
    painter.drawRoundedRect(QRectF(m, m, size - 2 * m, size - 2 * m), m, m);
    painter.setBrush(QColor(80, 130, 210));
    painter.drawEllipse(QRectF(size * 0.35, size * 0.35, size * 0.3, size * 0.3));
    return image;
}

template <std::size_t N>
void RegisterMenuIfMissing(HINSTANCE module, UINT id, const MenuResource (&table)[N])
{
    if (FindMenu(module, id).count == 0)
        RegisterMenu(module, id, table);
}

HINSTANCE Register()
{
    HINSTANCE module = RegisterStringTable("Lumvex7", nullptr, 0);
    // Only the missing prompts: another part's text for the same command stays.
    static std::vector<StringResource> missing;
    for (const StringResource& row : kStrings)
        if (!FindResourceString(module, row.id))
            missing.push_back(row);
    if (!missing.empty())
        RegisterStringTable("Lumvex7", missing.data(), missing.size());
    RegisterMenuIfMissing(module, IDR_CONTEXT_MENUS, kContextMenus);
    RegisterMenuIfMissing(module, IDR_EDITORS_MENU, kEditorsMenu);
    RegisterMenuIfMissing(module, IDR_IMPORT_MENU, kImportMenu);
    RegisterMenuIfMissing(module, IDR_PRINT_MENU, kPrintMenu);
    RegisterMenuIfMissing(module, IDR_SHARE_MENU, kShareMenu);
    if (IconGroupImages(module, IDI_TASK_FALLBACK).empty())
        RegisterIconGroup(module, IDI_TASK_FALLBACK, {FallbackIcon(16), FallbackIcon(24)}, "application-x-executable");
    return module;
}

} // namespace

HINSTANCE TaskPaneResources()
{
    static HINSTANCE module = Register();
    return module;
}

#include "browser/BrowserListStrings.h"

#include "browser/BrowserResources.h"
#include "platform/resources/Resources.h"

namespace {

const StringResource kListStrings[] = {
    {IDS_BROWSER_ERROR_CAPTION, "錯誤"},
    {IDS_BROWSER_SLIDE_SHOW_FAILED, "建立投影片失敗"},
    {IDS_BROWSER_NOT_AVAILABLE, "N/A"},
    {IDS_BROWSER_EXIF_DATE, "Exif 日期"},
    {IDS_BROWSER_ONE_OBJECT, "總計 1 個物件"},
    {IDS_BROWSER_OBJECTS, "總計 %d 個物件"},
    {IDS_BROWSER_SELECTED_FILES, "已選取 %d 個檔案 (%s)"},
    {IDS_BROWSER_NOTHING_TO_VIEW, "沒有選擇可供檢視的圖像。"},
    {IDS_BROWSER_MODIFIED_DATE, "修改日期"},
    {IDS_BROWSER_CREATED_DATE, "創建日期"},
    {IDS_BROWSER_ACCESSED_DATE, "訪問日期"},
    {IDS_BROWSER_CATALOGUE_DATE, "資料庫日期"},
    {IDS_BROWSER_CANNOT_READ_IMAGE, "無法讀取指定的圖像。"},
};

} // namespace

const char* BrowserListString(UINT id)
{
    static const HINSTANCE module = [] {
        BrowserResources();
        return RegisterStringTable("Lumvex7", kListStrings);
    }();
    const char* text = FindResourceString(module, id);
    return text ? text : "";
}

#include "browser/panes/PropertyResources.h"

#include "platform/resources/Resources.h"

namespace {

const StringResource kStrings[] = {
    {IDS_PROPS_DATABASE_TAB, "資料庫"},
    {IDS_PROPS_FILE_TAB, "檔案"},
    {IDS_PROPS_FILES_AND_FOLDERS, "%d 個檔案，%d 個資料夾"},
    {IDS_PROPS_ALL_IN, "全部位於 "},
    {IDS_PROPS_MULTIPLE_LOCATIONS, "多個位置"},
    {IDS_PROPS_ALL_OF_TYPE, "全部屬於類型 "},
    {IDS_PROPS_MULTIPLE_TYPES, "多種類型"},
    {IDS_PROPS_DIMENSIONS, "%d x %d (%1.1f 百萬像素)"},
    {IDS_PROPS_COLOUR_DEPTH, "%d 位元彩色"},
    {IDS_PROPS_PAGE_COUNT, "%d 頁"},
    {IDS_PROPS_MULTIPLE_VALUES, "多個值"},
    {IDS_PROPS_EXIF_UPDATE_FAILED, "更新 EXIF 值失敗。"},
    {IDS_PROPS_GREY_DEPTH, "%d 位元灰階"},
    {IDS_PROPS_BLACK_AND_WHITE, "黑白"},
    {IDS_PROPS_NO_SELECTION_TAB, "未選取"},
    {IDS_PROPS_EXIF_TAB, "EXIF"},
    {IDS_PROPS_EMBEDDED_PROFILE, "內嵌色彩設定檔"},
    {IDS_PROPS_BROWSE_TO_TARGET, "瀏覽至資料夾中的目標檔案\n"},
    {IDS_PROPS_ATTRIBUTE_WRITE_FAILED, "無法變更一個或多個檔案的屬性。"},
    {IDS_PROPS_PANE, "內容"},
    {IDS_PROPS_RESET_AUTHOR, "要重設所有選取檔案的作者嗎？"},
    {IDS_PROPS_RESET_CAPTION, "要重設所有選取檔案的標題嗎？"},
    {IDS_PROPS_RESET_DATE, "要重設所有選取檔案的日期和時間嗎？"},
    {IDS_PROPS_RESET_NOTES, "要重設所有選取檔案的附註嗎？"},
    {IDS_KEYWORD_ALREADY_ADDED, "已經加入這個關鍵字。請輸入新的關鍵字。"},
    {IDS_KEYWORD_SEPARATORS, "關鍵字不能包含逗號或分號。"},
    {IDS_KEYWORD_EXISTS, "這個關鍵字已經存在。請輸入新的關鍵字。"},
    {IDS_KEYWORD_BLANK, "請輸入不是空白的關鍵字。"},
    {IDS_PROPS_KEYWORDS_NOT_KEPT,
     "關鍵字儲存在資料庫的關鍵字清單中，但無法將下列關鍵字加入清單 (沒有開啟資料庫，或資料庫無法寫入)："
     "\n\n%s\n\n所選檔案的關鍵字沒有變更。"},
};

} // namespace

HINSTANCE PropertiesModule()
{
    static HINSTANCE instance = RegisterStringTable("Lumvex7", kStrings);
    return instance;
}

const char* PropertiesString(UINT id)
{
    const char* text = FindResourceString(PropertiesModule(), id);
    return text ? text : "";
}

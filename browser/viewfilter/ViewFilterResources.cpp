#include "browser/viewfilter/ViewFilterResources.h"

namespace {

const StringResource kStrings[] = {
    {IDS_PRODUCT_NAME, "Lumvex"},
    {IDS_SAVED_FOLDERS_GONE, "上一階段瀏覽的資料夾不可用。Lumvex 將開啟我的圖片資料夾。"},
    {IDS_WORD_FOLDER, "資料夾"},
    {IDS_WORD_CATEGORY, "類別"},
    {IDS_WORD_CALENDAR, "日曆範圍"},
    {IDS_WORD_RATING, "評等"},
    {IDS_MATCH_ALL, "符合全部"},
    {IDS_MATCH_ANY, "符合任一"},
    {IDS_WORD_CALENDARS, "日曆範圍"},
    {IDS_WORD_CATEGORIES, "類別"},
    {IDS_WORD_FOLDERS, "資料夾"},
    {IDS_SELECTIVE_NO_CRITERIA, "選擇性瀏覽 - 未指定準則"},
    {IDS_WORD_RATINGS, "評等"},
    {IDS_DISC_FOLDER_NOTICE, "光碟機上的檔案不會加入資料庫，也沒有資料庫資訊。若要為這些檔案加入資料庫資訊，"
                             "請將它們建立為已編目的光碟。"},
    {IDS_LEAVE_FULL_SCREEN, "離開全螢幕"},
    {IDS_AM, "上午"},
    {IDS_PM, "下午"},
    {IDS_CANNOT_BROWSE_FOLDER, "不能瀏覽至資料夾:\n%s"},
    {IDS_SELECTIVE_BROWSING, "選擇性瀏覽: "},
    {IDS_SEARCH_RESULTS, "搜尋結果"},
    {IDS_EMPTY_ANY, "沒有物件可顯示。"},
    {IDS_AND, "和"},
    {IDS_OR, "或"},
    {IDS_AND_JOIN, "和"},
    {IDS_OR_JOIN, "或"},
    {IDS_EMPTY_FOLDER, "選取的資料夾中沒有檔案。"},
    {IDS_EMPTY_CATEGORIES, "沒有物件被指派到選取的類別。"},
    {IDS_EMPTY_DATE_RANGE, "指定的日期範圍中沒有物件。"},
    {IDS_EMPTY_SELECTIVE, "沒有物件符合目前的選擇性瀏覽準則。"},
    {IDS_EMPTY_SEARCH, "沒有物件符合您的搜尋準則。"},
    {IDS_GETTING_INFORMATION, "正在取得資訊..."},
    {IDS_UNRATED, "未評等"},
    {IDS_IMAGE_WELL, "圖片庫"},
    {IDS_UNCATEGORIZED, "未分類的物件"},
};

} // namespace

HINSTANCE ViewFilterModule()
{
    static HINSTANCE instance = RegisterStringTable("Lumvex7", kStrings);
    return instance;
}

const char* ViewFilterString(UINT id)
{
    const char* text = FindResourceString(ViewFilterModule(), id);
    return text ? text : "";
}

std::string FormatViewFilterString(UINT id, const std::string& argument)
{
    std::string text = ViewFilterString(id);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, argument);
    return text;
}

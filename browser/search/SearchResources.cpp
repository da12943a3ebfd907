#include "browser/search/SearchResources.h"

#include "platform/resources/Resources.h"

namespace {

const StringResource kStrings[] = {
    {IDS_SEARCH_PRODUCT_NAME, "Lumvex"},
    {IDS_SEARCH_IMAGES_ONLY, "只限圖像"},
    {IDS_SEARCH_ALL_WORDS, "搜尋全部單字"},
    {IDS_SEARCH_WHOLE_WORDS, "只搜尋完整詞句"},
    {IDS_SEARCH_IN_CAPTIONS, "在標題中搜尋"},
    {IDS_SEARCH_IN_NOTES, "在備註中搜尋"},
    {IDS_SEARCH_IN_KEYWORDS, "在關鍵字中搜尋"},
    {IDS_SEARCH_IN_CATEGORIES, "在類別目錄中搜尋"},
    {IDS_SEARCH_QUICK_GROUP, "快速搜尋"},
    {IDS_SEARCH_BASIC_GROUP, "類別目錄和資料夾"},
    {IDS_SEARCH_ADVANCED_GROUP, "內容"},
    {IDS_SEARCH_CLEAR_QUESTION, "您選擇了重設搜尋標準。\n\n您希望繼續進行嗎?"},
    {IDS_SEARCH_SYNC_TIP, "將搜尋窗格和目前資料夾、類別目錄和日期設定值同步化。"},
    {IDS_SEARCH_NO_SCOPE_QUESTION,
     "您還沒有選擇任何資料夾或類別目錄。執行此類型的搜尋將不會有任何結果。\n\n按一下“是”搜尋整個資料庫， "
     "或按一下“否”取消這個搜尋。"},
    {IDS_SEARCH_IN_FOLDERS, "在資料夾中搜尋"},
    {IDS_SEARCH_INCLUDE_SUBFOLDERS, "包含子資料夾"},
    {IDS_SEARCH_INCLUDE_SUBCATEGORIES, "包含子目錄"},
    {IDS_SEARCH_EXCLUDED_FOLDER, "已被排除的資料夾不能做為一個搜尋準則。請選擇其他資料夾。"},
    {IDS_SEARCH_CATALOGUED_ONLY, "只搜尋被編目的檔案"},
    {IDS_SEARCH_NO_VALUE_QUESTION,
     "如下欄位沒有與之相關聯的數值:\n\n%s\n\n按一下“是”繼續進行，按一下“否”移除之，或按一下“取消”來填充數值。"},
    {IDS_SEARCH_ADD_CONDITION, "新增搜尋準則"},
    {1211, "<按一下來設定>"},
    {1221, "與"},
    {1222, "真"},
    {1223, "偽"},
    {1224, ";"},
    {1225, "是"},
    {1226, "不是"},
    {1227, "小於"},
    {1228, "小於或等於"},
    {1229, "大於"},
    {1230, "大於或等於"},
    {1231, "介於"},
    {1232, "任意"},
    {1233, "全部"},
    {1234, "包含"},
    {1235, "始於"},
    {1236, "此準則已被用於這次搜尋。"},
    {1327, "在此之前"},
    {1328, "在此之後"},
    {1344, "(位元組)"},
    {1345, "(分:秒)"},
    {1370, "請輸入一個有效的等級。\n\n有效的等級數值是 1 - 5 ， 0 (零) 代表不分級。"},
    {1371, "請確信在此欄位輸入一個數值。"},
};

} // namespace

HINSTANCE SearchModule()
{
    static HINSTANCE instance = RegisterStringTable("Lumvex7", kStrings);
    return instance;
}

const char* SearchString(UINT id)
{
    const char* text = FindResourceString(SearchModule(), id);
    return text ? text : "";
}

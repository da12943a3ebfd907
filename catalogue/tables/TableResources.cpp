#include "catalogue/tables/TableResources.h"

namespace {

const StringResource kTableStrings[] = {
    {IDS_PACKING_TABLE, " %s 表單打包中"},
    {IDS_PACKING_MEMOS, "打包 %s 表單的備忘錄"},
    {IDS_REINDEXING_TABLE, "重新索引 %s 表單"},
    {IDS_EXPORTING_TABLE_TEXT, "匯出 %s 表單至文字檔"},
    {IDS_EXPORTING_TABLE_COPY, "匯出 %s 表單至壓縮的資料庫檔"},
    {IDS_IMPORTING_TABLE_TEXT, "從文字檔匯入至 %s 表單"},
    {IDS_IMPORTING_TABLE_DATABASE, "從資料庫匯入至 %s表單"},
    {IDS_RESTORING_TABLE, "還原 %s 表單"},
    {IDS_IMPORTING_LARGE_TABLE, "匯入 %s 表單中，這可能要花幾分鐘時間。"},
    {IDS_KEYWORDS_FIELD, "關鍵字"},
};

HINSTANCE TablesInstance()
{
    static HINSTANCE instance = RegisterStringTable("Lumvex7", kTableStrings);
    return instance;
}

} // namespace

std::string TableString(UINT id, const std::string& alias)
{
    const char* text = FindResourceString(TablesInstance(), id);
    std::string out = text ? text : "";
    std::size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, alias);
    return out;
}

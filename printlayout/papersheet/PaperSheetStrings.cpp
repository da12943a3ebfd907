#include "printlayout/papersheet/PaperSheetStrings.h"

namespace papersheet {

namespace {

const StringResource kStrings[] = {
    {IDS_SIZE_LINE, "大小:\t%s"},
    {IDS_SELECTION_TOO_LARGE, "目前的選擇過大，不符合該頁面。"},
    {IDS_PAPER_SIZE_FORMAT, "%0.1lf x %0.1lf %s"},
    {IDS_MARGINS_FORMAT, "\t左:\t%0.3lf %s\n\t右:\t%0.3lf %s\n\t上:\t%0.3lf %s\n\t下:\t%0.3lf %s"},
    {IDS_PAPER_MARGINS, "紙張邊界:\n%s"},
    {IDS_INVALID_CATALOGUE, "類型頁包含無效的資料"},
    {IDS_NEW_TYPE, "新增類型"},
    {IDS_WRITE_TYPES_FAILED, "輸出新類型頁失敗"},
    {IDS_INVALID_TYPE, "紙張之類型名稱或大小無效"},
    {IDS_CONFIRM_DELETE, "您將要刪除 \"%s\" 類型\n這將造成使用此紙張類型的頁面無法加載\n\n您確信要這樣做嗎?"},
    {IDS_CONFIRM_DELETE_CAPTION, "刪除類型確認"},
    {IDS_DELETE_FAILED, "刪除 \"%s\" 類型失敗"},
    {IDS_PAGE_CONTENT_ENTRY, "頁面內容..."},
    {IDS_TOOLS_OUTSIDE, "改變頁面大小已經造成一個或多個工具超出頁面的邊界。\n\n您要移除這些工具嗎？\n\n(註:"
                        "未被移除的工具將在頁面範圍內移動)"},
    {IDS_NAME_EXISTS, "此類型名稱已經存在，請再試別的名稱。"},
    {IDS_INCHES, "英吋"},
    {IDS_MILLIMETRES, "毫米"},
    {IDS_NAME_LINE, "名稱:\t%s"},
    {IDS_INVALID_WIDTH, "無效的寬度，請再試。"},
    {IDS_INVALID_HEIGHT, "無效的高度，請再試。"},
};

} // namespace

HINSTANCE Module()
{
    static const HINSTANCE module = RegisterStringTable("PaperSheet", kStrings);
    return module;
}

const char* Text(UINT id)
{
    const char* text = FindResourceString(Module(), id);
    return text ? text : "";
}

} // namespace papersheet

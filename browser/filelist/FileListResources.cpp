#include "browser/filelist/FileListResources.h"

#include "browser/filelist/DropListCtrl.h"
#include "browser/filelist/DropTarget.h"

namespace {

const StringResource kStrings[] = {
    {IDS_CANNOT_OPEN_OBJECT, "不能開啟此物件。"},
    {IDS_BASKET_REMOVE_ALL, "您確定要從您的選圖櫃中移除全部物件嗎?"},
    {IDS_EXIF_DATE, "Exif 日期"},
    {IDS_CLIP_NAME, "剪輯"},
    {IDS_IMAGE_BASKET, "選圖櫃"},
    {IDS_BASKET_EMPTY_TEXT, "將圖像拖放到此處"},
    {IDS_FOLDER_COLUMN, "資料夾"},
    {IDS_LOCATION_COLUMN, "位置"},
    {IDS_SUBFOLDERS_COLUMN, "子資料夾"},
    {IDS_NO_ITEMS_TO_DISPLAY, "沒有物件可顯示。"},
    {IDS_CHOICE_YES, "是"},
    {IDS_CHOICE_NO, "否"},
    {IDS_CANNOT_ACCESS_DESTINATION, "不能存取 \"%s\"。目的地可能不可寫入。\n\n"},
    {IDS_DATE_MODIFIED, "修改日期"},
    {IDS_DATE_CREATED, "創建日期"},
    {IDS_DATE_ACCESSED, "訪問日期"},
    {IDS_DATABASE_DATE, "資料庫日期"},
    {IDS_SHORTCUT_TO, "建立捷徑到"},
    {IDS_DELETE_FAILED, "刪除一個或多個檔案失敗。它們可能是唯讀檔案或正被其他程式使用中。"},
    // The items of the drop menu (408).
    {ID_DROP_SEND_TO, "傳送到(&S)"},
    {ID_DROP_VIEW, "檢視(&V)"},
    {ID_DROP_MOVE_HERE, "移動到這裡(&M)"},
    {ID_DROP_COPY_HERE, "複製到這裡(&C)"},
    {ID_DROP_LINK_HERE, "在這裡建立捷徑(&S)"},
    {ID_DROP_CANCEL, "取消"},
};

} // namespace

HINSTANCE FileListModule()
{
    static HINSTANCE instance = RegisterStringTable("Lumvex7", kStrings);
    return instance;
}

const char* FileListString(UINT id)
{
    const char* text = FindResourceString(FileListModule(), id);
    return text ? text : "";
}

std::string FormatFileListString(UINT id, const std::string& argument)
{
    std::string text = FileListString(id);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, argument);
    return text;
}

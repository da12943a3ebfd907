#include "browser/trees/TreeResources.h"

#include "platform/resources/Resources.h"

namespace {

const StringResource kTreeStrings[] = {
    {IDS_CONFIRM_MOVE_CAPTION, "確認移動資料夾"},
    {IDS_CONFIRM_MOVE, "確定要移動這個資料夾嗎？"},
    {IDS_CHOOSE_FOLDER_CAPTION, "選擇資料夾"},
    {IDS_CHOOSE_FOLDER, "選擇一個資料夾："},
    {IDS_SPECIFY_FOLDERS_CAPTION, "指定資料夾"},
    {IDC_SELECT_ALL_PICTURE_FOLDERS, "全選圖片資料夾(&S)"},
    {IDC_CLEAR_ALL_PICTURE_FOLDERS, "清除全部圖片資料夾(&C)"},
    {IDS_LEGEND_PICTURES, "含有圖片的資料夾"},
    {IDS_LEGEND_SELECTED, "已選取的資料夾"},
    {IDS_LEGEND_SELECTED_BELOW, "已選取子資料夾"},
    {IDS_LEGEND_NO_PICTURES, "沒有圖片的資料夾"},
    {IDS_ADD_TO_FAVORITES_CAPTION, "加到我的最愛"},
    {IDS_FAVORITE_NAME, "名稱(&N)："},
    {IDS_MENU_NEW, "新增(&W)"},
    {IDS_MENU_SHARE, "與 Lumvex Share 共用(&H)"},
    {ID_NEW_FOLDER, "資料夾(&F)"},
    {ID_NEW_SHORTCUT, "捷徑(&S)"},
    {ID_NEW_AMBRYX, "新增 Ambryx 光碟(&A)..."},
    {ID_SEARCH, "搜尋(&E)..."},
    {ID_ADD_TO_FAVORITES, "加到我的最愛(&I)..."},
    {ID_EXCLUDE_FOLDER, "從資料庫排除(&X)"},
    {ID_SHARE_PLACEHOLDER, "共用"},
    {ID_UPDATE_AMBRYX, "更新 Ambryx 光碟(&U)..."},
    {ID_CUT_FOLDER, "剪下(&T)"},
    {ID_COPY_FOLDER, "複製(&C)"},
    {ID_PASTE_FOLDER, "貼上(&P)"},
    {ID_DELETE_FOLDER, "刪除(&D)"},
    {ID_RENAME_FOLDER, "重新命名(&M)"},
    {ID_FOLDER_PROPERTIES, "內容(&R)"},
};

} // namespace

const char* TreeString(UINT id)
{
    static HINSTANCE instance = RegisterStringTable("LumvexTrees", kTreeStrings);
    const char* text = FindResourceString(instance, id);
    return text ? text : "";
}

// The Options dialog's strings and its frame's template; the pages' templates are registered
// beside their pages.

#include "options/OptionsResources.h"

#include "options/OptionsPageResources.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"

#include <iterator>

namespace {

const StringResource kStrings[] = {
    {IDS_OPT_GENERAL, "一般"},
    {IDS_OPT_DITHER, "遞色"},
    {IDS_OPT_BROWSER, "瀏覽器視窗"},
    {IDS_OPT_FILELIST, "檔案清單"},
    {IDS_OPT_THUMBDISPLAY, "縮圖顯示"},
    {IDS_OPT_DETAILS, "詳細資料檢視"},
    {IDS_OPT_PREVIEW, "預覽"},
    {IDS_OPT_FOLDERS, "資料夾"},
    {IDS_OPT_ORGANISE, "組織"},
    {IDS_OPT_CALENDAR, "行事曆"},
    {IDS_OPT_PHOTOSERVER, "Lumvex Share"},
    {IDS_OPT_RESET_WARNING, "這個作業將重設全部選項為他們的預設值。"},
    {IDS_OPT_OUTPUT_TEMPLATE, "輸出範本"},
    {IDS_OPT_BAD_GAMMA, "輸入的伽瑪數值包含無效的字元。\n 請輸入一個介於 0.10 和 3.00 之間的數值"},
    {IDS_OPT_EXIF_ROTATE_NOTE,
     "改變此選項不會自動的更新儲存在資料庫中的縮圖，若要更新縮圖，可在瀏覽窗格中按一下 資料庫 | 重建縮圖。"},
    {IDS_OPT_START_FOLDER_PROMPT, "從以下清單選取新的啟動資料夾。"},
    {IDS_OPT_DITHER_NONE, "無"},
    {IDS_OPT_DITHER_ORDERED, "有序遞色"},
    {IDS_OPT_DITHER_TWO_PASS, "雙重誤差擴散"},
    {IDS_OPT_DITHER_DIFFUSION, "誤差擴散"},
    {IDS_OPT_FILEMGMT, "檔案管理"},
    {IDS_OPT_DATABASE, "資料庫"},
    {IDS_OPT_VIEWER, "檢視器視窗"},
    {IDS_OPT_VIEWERWND, "顯示"},
    {IDS_OPT_COLOR, "色彩管理"},
    {IDS_OPT_THUMBAPPEARANCE, "縮圖比例"},
    {IDS_OPT_EXCLUSIONS, "排除的資料夾"},
    {IDS_OPT_BAD_SEPARATOR,
     "分隔字元無效。\n分隔字元不可以是字母或數字，也不可以是下列任何字元:\n\\ / : * ? \" < > |"},
    {IDS_OPT_DBPATH_RESTART, "只有重新啟動Lumvex後，資料庫之變更才會生效。"},
    {IDS_OPT_DBPATH_CAPTION, "變更資料庫路徑"},
    {IDS_OPT_DBPATH_PROMPT, "為 Lumvex 的資料庫選擇新的資料夾。"},
    {IDS_OPT_DBPATH_UNUSABLE,
     "無法在選取的資料夾中存放資料庫。\n請選擇一個可以寫入、且不在目前資料庫之內的資料夾。"},
    {IDS_OPT_BACKGROUND_IMAGE, "選擇並排背景的影像"},
    {892, "感知"},
    {893, "相對色度"},
    {894, "飽和度"},
    {895, "絕對色度"},
    {896, "輸入裝置"},
    {897, "顯示裝置"},
    {898, "輸出裝置"},
    {899, "裝置連結"},
    {900, "抽象"},
    {901, "色彩空間"},
    {902, "具名色彩"},
    {903, "(無)"},
    {904, "檔案"},
    {905, "名稱"},
    {906, "描述"},
    {907, "意圖"},
    {908, "類型"},
    {IDS_OPT_PROFILE_LIST, "設定檔清單"},
    {IDS_OPT_EXCLUDE_PROMPT, "選擇要排除的資料夾"},
    {IDS_OPT_EXCLUSIONS_RESET, "您就要將排除清單重設回預設的狀態，您確實想要執行此作業嗎?"},
    {IDS_OPT_PROFILE_FOLDERS, "色彩設定檔資料夾"},
    {IDS_OPT_BAD_FORMAT, "輸入的日期或時間格式無法顯示。\n 請輸入只含有格式字母與分隔符號的格式。"},
};

constexpr DWORD kVisible = WS_VISIBLE;
constexpr DWORD kTab = DWORD{WS_VISIBLE} | WS_TABSTOP;

const DialogItemResource kFrameItems[] = {
    {"SysTreeView32", "", IDC_OPT_TREE, 7, 7, 110, 262, kTab | WS_BORDER},
    {"Static", "", IDC_OPT_CAPTION, 124, 7, 280, 16, kVisible},
    {"Button", "", IDC_OPT_PAGE_AREA, 124, 26, 280, 243, BS_GROUPBOX},
    {"Button", "重設為預設值(&R)", IDC_OPT_RESET, 7, 277, 80, 14, kTab},
    {"Button", "確定", IDOK, 244, 277, 50, 14, kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 299, 277, 50, 14, kTab},
    {"Button", "說明(&H)", IDC_OPT_HELP, 354, 277, 50, 14, kTab},
};
const DialogResource kFrame = {
    "選項", 0, 0, 411, 298, DS_SETFONT, "MS Shell Dlg", 8, kFrameItems, std::size(kFrameItems)};

} // namespace

HINSTANCE OptionsModule()
{
    static HINSTANCE module = [] {
        HINSTANCE instance = RegisterStringTable("Lumvex7", kStrings);
        RegisterDialog(instance, IDD_OPTIONS, kFrame);
        RegisterOptionsPageTemplates(instance);
        return instance;
    }();
    return module;
}

const char* OptionsString(UINT id)
{
    const char* text = FindResourceString(OptionsModule(), id);
    return text ? text : "";
}

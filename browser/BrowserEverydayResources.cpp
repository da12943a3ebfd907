// The strings and keys of the browser frame's everyday commands, in the browser's module.

#include "browser/BrowserEverydayCommands.h"

#include "browser/BrowserPanes.h"
#include "browser/BrowserResources.h"
#include "browser/filelist/FileListResources.h"
#include "platform/ui/Commands.h"

namespace {

const StringResource kStrings[] = {
    {IDS_PICTURE_NOT_COPIED, "無法將圖片複製到剪貼簿。"},
    {IDS_COPYING_PICTURE, "正在複製圖片..."},
    {IDS_OPEN_TITLE, "開啟"},
    {IDS_UNKNOWN_FORMAT, "無法開啟檔案，因為它的格式無法辨識。"},
    {IDS_SORT_FIELD_LISTED, "所選的排序欄位已在清單中，不會再加入。"},
    {IDS_COPY_PICTURE_TITLE, "複製圖片"},
    {IDS_REMOVE_ALL_CATEGORIES, "取消所有被選物件的類別屬性"},
    {IDS_STOP_SHARING, "停止共用所選的項目(&S)"},
};

constexpr BYTE V = FVIRTKEY;
constexpr BYTE C = FCONTROL;
constexpr BYTE A = FALT;
constexpr BYTE S = FSHIFT;

const AcceleratorResource kKeys[] = {
    {V | C, 'X', ID_EDIT_CUT},
    {V | C, 'V', ID_EDIT_PASTE},
    {V | S, 0x2D, ID_EDIT_PASTE},
    {V | C, 'N', ID_FILE_NEW_WINDOW},
    {V | C, 0x0D, ID_FILE_PROPERTIES},
    {V | C, 'W', ID_FILE_EXIT},
    {V, 0x72, ID_EDIT_SEARCH},
    {V | C | S, 'C', ID_EDIT_COPY_PICTURE},
    {V | C, 'A', ID_EDIT_SELECT_ALL},
    {V | C | S, 'A', ID_EDIT_SELECT_FILES},
    {V | C, 'I', ID_EDIT_SELECT_PICTURES},
    {V | C | S, 'D', ID_EDIT_CLEAR_SELECTION},
    {V | C | S, 'I', ID_EDIT_INVERT_SELECTION},
    {V | C, 'G', ID_FILE_GENERATE_LIST},
    {V | C, 0x2E, ID_EDIT_DELETE},
    {V | S, 0x2E, ID_EDIT_DELETE},
    {V | C | S, 0x2E, ID_EDIT_DELETE},
    {V | C, 'D', ID_EDIT_SET_CAPTION},
    {V | C, 'B', ID_EDIT_ADD_TO_BASKET},
    {V | C | S, 'W', ID_WALLPAPER_TILE},
    {V | A, 'W', ID_WALLPAPER_RESTORE},
    {V, 0x73, ID_PATH_BOX_DROP_DOWN},
    {V | A, 'C', ID_EDIT_COPY_TO_FOLDER},
    {V | A, 'M', ID_EDIT_MOVE_TO_FOLDER},
    {V, 0x71, ID_EDIT_RENAME},
    {V | C | S, '1', ID_PANE_FOLDERS},
    {V | C | S, '2', ID_PANE_ORGANISE},
    {V | C | S, '3', ID_PANE_SEARCH},
    {V | C | S, '4', ID_PANE_CALENDAR},
    {V | C | S, '5', ID_PANE_IMAGE_BASKET},
    {V | C | S, 'P', ID_PANE_PREVIEW},
    {V | C | S, 'M', ID_BAR_MENU},
    {V | C | S, 'T', ID_BAR_MAIN_TOOLBAR},
    {V | C | S, 'S', ID_BAR_TASK_PANE},
    {V | C | S, 'B', ID_BAR_STATUS},
    {V | C | S, 'F', ID_VIEW_FULL_SCREEN},
    {V, 0x1B, ID_VIEW_LEAVE_FULL_SCREEN},
    {V | A | S, 'F', ID_VIEW_MAXIMISE_LIST},
    {V, 0x09, ID_FOCUS_NEXT_PANE},
    {V | C, 0x09, ID_FOCUS_NEXT_PANE},
    {V | S, 0x09, ID_FOCUS_PREVIOUS_PANE},
    {V | C | S, 0x09, ID_FOCUS_PREVIOUS_PANE},
    {V | A, 0xBE, ID_PROPERTIES_NEXT_PAGE},
    {V | A, 0xBC, ID_PROPERTIES_PREVIOUS_PAGE},
    {V | C, 'K', ID_PROPERTIES_QUICK_ENTRY},
    {V | A, 0x25, ID_GO_BACK},
    {V | A, 0x27, ID_GO_FORWARD},
    {V, 0x74, ID_REFRESH_ALL},
    {V, 0x22, ID_NEXT_PICTURE},
    {V, 0x21, ID_PREVIOUS_PICTURE},
    {V | C | S, 'L', ID_SELECTIVE_BROWSING},
};

} // namespace

void RegisterEverydayResources()
{
    static const bool registered = [] {
        const HINSTANCE module = BrowserResources();
        FileListModule(); // strings 755 and 973 of the basket and the transfers
        RegisterStringTable("Lumvex7", kStrings);
        RegisterAccelerators(module, IDR_BROWSER_EVERYDAY_KEYS, kKeys);
        return true;
    }();
    (void)registered;
}

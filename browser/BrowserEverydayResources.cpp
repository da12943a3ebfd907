// The strings and keys of the browser frame's everyday commands, in the browser's module.

#include "browser/BrowserEverydayCommands.h"

#include "browser/BrowserPanes.h"
#include "browser/BrowserResources.h"
#include "browser/filelist/FileListResources.h"
#include "platform/ui/Commands.h"

namespace {

const StringResource kEverydayStrings[] = {
    {IDS_PICTURE_NOT_COPIED, "無法將圖片複製到剪貼簿。"},
    {IDS_COPYING_PICTURE, "正在複製圖片..."},
    {IDS_OPEN_TITLE, "開啟"},
    {IDS_UNKNOWN_FORMAT, "無法開啟檔案，因為它的格式無法辨識。"},
    {IDS_SORT_FIELD_LISTED, "所選的排序欄位已在清單中，不會再加入。"},
    {IDS_COPY_PICTURE_TITLE, "複製圖片"},
    {IDS_REMOVE_ALL_CATEGORIES, "取消所有被選物件的類別屬性"},
    {IDS_STOP_SHARING, "停止共用所選的項目(&S)"},
};

constexpr BYTE kEverydayVirt = FVIRTKEY;
constexpr BYTE kEverydayCtrl = FCONTROL;
constexpr BYTE kEverydayAlt = FALT;
constexpr BYTE kEverydayShift = FSHIFT;

const AcceleratorResource kKeys[] = {
    {kEverydayVirt | kEverydayCtrl, 'X', ID_EDIT_CUT},
    {kEverydayVirt | kEverydayCtrl, 'V', ID_EDIT_PASTE},
    {kEverydayVirt | kEverydayShift, 0x2D, ID_EDIT_PASTE},
    {kEverydayVirt | kEverydayCtrl, 'N', ID_FILE_NEW_WINDOW},
    {kEverydayVirt | kEverydayCtrl, 0x0D, ID_FILE_PROPERTIES},
    {kEverydayVirt | kEverydayCtrl, 'W', ID_FILE_EXIT},
    {kEverydayVirt, 0x72, ID_EDIT_SEARCH},
    {kEverydayVirt | kEverydayCtrl | kEverydayShift, 'C', ID_EDIT_COPY_PICTURE},
    {kEverydayVirt | kEverydayCtrl, 'A', ID_EDIT_SELECT_ALL},
    {kEverydayVirt | kEverydayCtrl | kEverydayShift, 'A', ID_EDIT_SELECT_FILES},
    {kEverydayVirt | kEverydayCtrl, 'I', ID_EDIT_SELECT_PICTURES},
    {kEverydayVirt | kEverydayCtrl | kEverydayShift, 'D', ID_EDIT_CLEAR_SELECTION},
    {kEverydayVirt | kEverydayCtrl | kEverydayShift, 'I', ID_EDIT_INVERT_SELECTION},
    {kEverydayVirt | kEverydayCtrl, 'G', ID_FILE_GENERATE_LIST},
    {kEverydayVirt | kEverydayCtrl, 0x2E, ID_EDIT_DELETE},
    {kEverydayVirt | kEverydayShift, 0x2E, ID_EDIT_DELETE},
    {kEverydayVirt | kEverydayCtrl | kEverydayShift, 0x2E, ID_EDIT_DELETE},
    {kEverydayVirt | kEverydayCtrl, 'D', ID_EDIT_SET_CAPTION},
    {kEverydayVirt | kEverydayCtrl, 'B', ID_EDIT_ADD_TO_BASKET},
    {kEverydayVirt | kEverydayCtrl | kEverydayShift, 'W', ID_WALLPAPER_TILE},
    {kEverydayVirt | kEverydayAlt, 'W', ID_WALLPAPER_RESTORE},
    {kEverydayVirt, 0x73, ID_PATH_BOX_DROP_DOWN},
    {kEverydayVirt | kEverydayAlt, 'C', ID_EDIT_COPY_TO_FOLDER},
    {kEverydayVirt | kEverydayAlt, 'M', ID_EDIT_MOVE_TO_FOLDER},
    {kEverydayVirt, 0x71, ID_EDIT_RENAME},
    {kEverydayVirt | kEverydayCtrl | kEverydayShift, '1', ID_PANE_FOLDERS},
    {kEverydayVirt | kEverydayCtrl | kEverydayShift, '2', ID_PANE_ORGANISE},
    {kEverydayVirt | kEverydayCtrl | kEverydayShift, '3', ID_PANE_SEARCH},
    {kEverydayVirt | kEverydayCtrl | kEverydayShift, '4', ID_PANE_CALENDAR},
    {kEverydayVirt | kEverydayCtrl | kEverydayShift, '5', ID_PANE_IMAGE_BASKET},
    {kEverydayVirt | kEverydayCtrl | kEverydayShift, 'P', ID_PANE_PREVIEW},
    {kEverydayVirt | kEverydayCtrl | kEverydayShift, 'M', ID_BAR_MENU},
    {kEverydayVirt | kEverydayCtrl | kEverydayShift, 'T', ID_BAR_MAIN_TOOLBAR},
    {kEverydayVirt | kEverydayCtrl | kEverydayShift, 'S', ID_BAR_TASK_PANE},
    {kEverydayVirt | kEverydayCtrl | kEverydayShift, 'B', ID_BAR_STATUS},
    {kEverydayVirt | kEverydayCtrl | kEverydayShift, 'F', ID_VIEW_FULL_SCREEN},
    {kEverydayVirt, 0x1B, ID_VIEW_LEAVE_FULL_SCREEN},
    {kEverydayVirt | kEverydayAlt | kEverydayShift, 'F', ID_VIEW_MAXIMISE_LIST},
    {kEverydayVirt, 0x09, ID_FOCUS_NEXT_PANE},
    {kEverydayVirt | kEverydayCtrl, 0x09, ID_FOCUS_NEXT_PANE},
    {kEverydayVirt | kEverydayShift, 0x09, ID_FOCUS_PREVIOUS_PANE},
    {kEverydayVirt | kEverydayCtrl | kEverydayShift, 0x09, ID_FOCUS_PREVIOUS_PANE},
    {kEverydayVirt | kEverydayAlt, 0xBE, ID_PROPERTIES_NEXT_PAGE},
    {kEverydayVirt | kEverydayAlt, 0xBC, ID_PROPERTIES_PREVIOUS_PAGE},
    {kEverydayVirt | kEverydayCtrl, 'K', ID_PROPERTIES_QUICK_ENTRY},
    {kEverydayVirt | kEverydayAlt, 0x25, ID_GO_BACK},
    {kEverydayVirt | kEverydayAlt, 0x27, ID_GO_FORWARD},
    {kEverydayVirt, 0x74, ID_REFRESH_ALL},
    {kEverydayVirt, 0x22, ID_NEXT_PICTURE},
    {kEverydayVirt, 0x21, ID_PREVIOUS_PICTURE},
    {kEverydayVirt | kEverydayCtrl | kEverydayShift, 'L', ID_SELECTIVE_BROWSING},
};

} // namespace

void RegisterEverydayResources()
{
    static const bool registered = [] {
        const HINSTANCE module = BrowserResources();
        FileListModule(); // strings 755 and 973 of the basket and the transfers
        RegisterStringTable("Lumvex7", kEverydayStrings);
        RegisterAccelerators(module, IDR_BROWSER_EVERYDAY_KEYS, kKeys);
        return true;
    }();
    (void)registered;
}

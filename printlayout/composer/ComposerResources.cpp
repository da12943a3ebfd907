#include "printlayout/composer/ComposerResources.h"

#include "platform/ui/Commands.h"

#include <iterator>
#include <vector>

namespace {

const StringResource kStrings[] = {
    {IDR_TC_MAINFRAME, "TemplateComposer"},
    {IDR_TC_HANDOVER, "TemplateComposer"},
    {IDS_TC_FOLDER_BAR, "資料夾"},
    {IDS_TC_TEMPLATE_LIST_BAR, "範本"},
    {IDS_TC_POINTER_TOOL, "選取"},
    {IDS_TC_NO_PAGE_TYPE, "沒有安裝頁面類型或區域工具。請重新安裝本產品。"},
    {IDS_TC_PAGE_NOT_SUPPORTED, "已安裝的外掛程式不支援此頁面。"},
    {IDS_TC_INVALID_NAME, "檔案名稱無效。"},
    {IDS_TC_OVERWRITE, "%s 已經存在。\n要取代它嗎?"},
    {IDS_TC_READ_ONLY, "無法儲存 %s:檔案是唯讀的。"},
    {IDS_TC_ASK_TO_SAVE, "要儲存 %s 的變更嗎?"},
    {IDS_TC_SAVE_FAILED, "無法儲存 %s:無法寫入這個資料夾。"},
    {IDS_TC_DEFAULT_PAGE_STYLE, "Letter"},
    {IDS_TC_NEW_PAGE_FAILED, "無法建立新頁面。"},
    {IDS_TC_XML_DECLARATION, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
    {IDS_TC_PORTRAIT, "直印"},
    {IDS_TC_LANDSCAPE, "橫印"},
    {IDS_TC_AUTOFILL_YES, "自動填充: 是"},
    {IDS_TC_AUTOFILL_NO, "自動填充: 不"},
    {IDS_TC_AUTOROTATE_YES, "自動旋轉: 是"},
    {IDS_TC_AUTOROTATE_NO, "自動旋轉: 不"},
    {IDS_TC_RECENT_MISSING, "找不到 %s。\n要從最近使用的範本清單中移除它嗎?"},
    {IDS_TC_MARGINS_OUTSIDE, "邊線數值必須在紙張尺寸範圍內，且不能與之交疊。"},
    {IDS_TC_FILE_MISSING, "檔案不存在。"},
    {IDS_TC_PRINTER_UNREADABLE, "無法讀取印表機資訊。"},
    {IDS_TC_PACKAGE_NAME, "TPFShare.tpf"},
    {IDS_TC_EXPORT_TITLE, "選擇匯出檔案"},
    {IDS_TC_EXPORT_DONE, "匯出作業完成"},
    {IDS_TC_EXPORT_FAILED, "發生錯誤，匯出作業已停止。"},
    {IDS_TC_EXPORT_BAD_TARGET, "匯出位置無效。"},
    {IDS_TC_PATH_TOO_LONG, "檔案名稱及路徑太長。"},
    {IDS_TC_EXPORT_OVERWRITE, "匯出檔案已經存在，將被覆寫。"},
    {IDS_TC_EXPORT_EXISTS, "檔案已存在"},
    {IDS_TC_EXPORT_NOTHING, "找不到可匯出的檔案。"},
    {IDS_TC_IMPORT_REFUSED, "匯入檔案無效，沒有匯入任何範本。"},
    {IDS_TC_IMPORT_NOTHING, "沒有任何範本匯入 %s。"},
    {IDS_TC_NEW_FOLDER, "新資料夾"},
    {IDS_TC_UNKNOWN_COLOURS, "未知"},
    {IDS_TC_HIGH_COLOUR, "高彩"},
    {IDS_TC_TRUE_COLOUR, "全彩"},
    {IDS_TC_ADJUST_PAGE, "調整頁面"},
    {ID_TC_ACCEPT, "Accept the page and return it\nAccept"},
    {ID_TC_EXIT, "Leave without returning the page\nCancel"},
    {ID_TC_SAVE, "Save the template\nSave"},
    {ID_TC_SAVE_AS, "Save the template under a new name\nSave As"},
    {ID_TC_NEW_BUTTON, "Create a new page\nNew"},
    {ID_TC_OPEN_BUTTON, "Open the templates chosen in the list\nOpen"},
    {ID_TC_CUT_BUTTON, "Cut the selected objects\nCut"},
    {ID_TC_COPY_BUTTON, "Copy the selected objects\nCopy"},
    {ID_TC_PASTE_BUTTON, "Paste the objects of the clipboard\nPaste"},
    {ID_TC_DUPLICATE_BUTTON, "Duplicate the selected objects\nDuplicate"},
    {ID_TC_UNDO_BUTTON, "Undo the last change\nUndo"},
    {ID_TC_REDO_BUTTON, "Redo the change undone last\nRedo"},
    {ID_TC_LINK, "Link the selected objects\nLink"},
    {ID_TC_UNLINK, "Unlink the selected objects\nUnlink"},
    {ID_TC_HELP_BUTTON, "Show the help\nHelp"},
    {ID_TC_ALIGN_LEFT, "Align the left edges with the last selected object\nAlign Left"},
    {ID_TC_ALIGN_RIGHT, "Align the right edges with the last selected object\nAlign Right"},
    {ID_TC_ALIGN_TOP, "Align the top edges with the last selected object\nAlign Top"},
    {ID_TC_ALIGN_BOTTOM, "Align the bottom edges with the last selected object\nAlign Bottom"},
    {ID_TC_SAME_WIDTH, "Give the objects the width of the last selected one\nSame Width"},
    {ID_TC_SAME_HEIGHT, "Give the objects the height of the last selected one\nSame Height"},
    {ID_TC_SAME_SIZE, "Give the objects the size of the last selected one\nSame Size"},
    {ID_TC_CENTER_VERTICAL, "Centre the objects vertically\nCentre Vertically"},
    {ID_TC_CENTER_HORIZONTAL, "Centre the objects horizontally\nCentre Horizontally"},
    {ID_TC_SPACE_VERTICAL, "Space the objects evenly from top to bottom\nSpace Vertically"},
    {ID_TC_SPACE_HORIZONTAL, "Space the objects evenly from left to right\nSpace Horizontally"},
    {ID_TC_ABUT_LEFT_TO_RIGHT, "Put the objects side by side from the left\nLeft to Right"},
    {ID_TC_ABUT_RIGHT_TO_LEFT, "Put the objects side by side from the right\nRight to Left"},
    {ID_TC_ABUT_TOP_TO_BOTTOM, "Stack the objects from the top\nTop to Bottom"},
    {ID_TC_ABUT_BOTTOM_TO_TOP, "Stack the objects from the bottom\nBottom to Top"},
    {ID_TC_GRID, "Set the grid\nGrid"},
    {ID_TC_MARGINS, "Set the margins\nMargins"},
    {IDS_TC_LINK_REFUSED, "無法連結或取消連結所選取的物件。"},
    {IDS_TC_POSITION_FORMAT, "%%0.%dlf, %%0.%dlf : %%s"},
    {IDS_TC_SELECTION_FORMAT, "%%0.%dlf, %%0.%dlf - (%%0.%dlf, %%0.%dlf) : %%s"},
};

// clang-format off
// The File menu of each mode; the menus after it are the same in both.
const MenuResource kNormalFileMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, ID_TC_NEW, "&New...\tCtrl+N"},
    {0, ID_TC_OPEN, "&Open\tCtrl+O"},
    {0, ID_TC_CLOSE, "&Close"},
    {0, ID_TC_SAVE, "&Save\tCtrl+S"},
    {0, ID_TC_SAVE_AS, "Save &As..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_IMPORT, "&Import..."},
    {0, ID_TC_EXPORT, "&Export..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_POPUP, 0, "Recent &Templates"},
    {0, ID_TC_RECENT_FIRST, "1"},
    {0, ID_TC_RECENT_FIRST + 1, "2"},
    {0, ID_TC_RECENT_FIRST + 2, "3"},
    {0, ID_TC_RECENT_FIRST + 3, "4"},
    {0, ID_TC_RECENT_LAST, "5"},
    {MF_END, 0, nullptr},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_EXIT, "E&xit\tEsc"},
    {MF_END, 0, nullptr},
};

const MenuResource kHandOverFileMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, ID_TC_ACCEPT, "&Accept"},
    {0, ID_TC_EXIT, "&Cancel"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_SAVE, "&Save"},
    {0, ID_TC_SAVE_AS, "Save &As..."},
    {MF_END, 0, nullptr},
};

const MenuResource kEditingMenus[] = {
    {MF_POPUP, 0, "&Edit"},
    {0, ID_TC_UNDO, "&Undo\tCtrl+Z"},
    {0, ID_TC_REDO, "&Redo\tCtrl+Y"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_CUT, "Cu&t\tCtrl+X"},
    {0, ID_TC_COPY, "&Copy\tCtrl+C"},
    {0, ID_TC_PASTE, "&Paste\tCtrl+V"},
    {0, ID_TC_DUPLICATE, "&Duplicate\tCtrl+B"},
    {0, ID_TC_DELETE, "De&lete\tDel"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_SELECT_ALL, "Select &All\tCtrl+A"},
    {0, ID_TC_SELECT_NONE, "Select &None\tCtrl+Shift+A"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_PAGE_PROPERTIES, "Page Propert&ies...\tCtrl+I"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&View"},
    {0, ID_TC_GRID, "&Grid...\tCtrl+G"},
    {0, ID_TC_MARGINS, "&Margins..."},
    {0, ID_TC_RULERS, "&Rulers\tCtrl+R"},
    {0, ID_TC_ZORDER, "&Z-Order\tCtrl+D"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Image"},
    {0, ID_TC_SHRINK_TO_FIT, "&Shrink to Fit\tCtrl+Shift+M"},
    {0, ID_TC_ROTATE_CW, "Rotate &Clockwise\tCtrl+Right"},
    {0, ID_TC_ROTATE_CCW, "Rotate C&ounter-clockwise\tCtrl+Left"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_IMAGE_EDITOR, "Image &Editor...\tCtrl+E"},
    {0, ID_TC_ADD_IMAGE, "&Add Image...\tCtrl+Ins"},
    {0, ID_TC_REMOVE_IMAGE, "&Remove Image\tCtrl+Del"},
    {0, ID_TC_IMAGE_INFO, "Image &Information...\tCtrl+Shift+P"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Object"},
    {0, ID_TC_OBJECT_PROPERTIES, "Object &Properties...\tCtrl+P"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_LINK, "&Link\tCtrl+L"},
    {0, ID_TC_UNLINK, "&Unlink\tCtrl+U"},
    {0, ID_TC_SELECT_LINKED, "Select Lin&ked\tCtrl+Shift+L"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_BRING_TO_FRONT, "Bring to &Front"},
    {0, ID_TC_SEND_TO_BACK, "Send to &Back"},
    {0, ID_TC_BRING_FORWARD, "Bring F&orward"},
    {0, ID_TC_SEND_BACKWARD, "Send Back&ward"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_SET_SIZE, "Set &Size...\tCtrl+T"},
    {0, ID_TC_SET_FRAME, "Set Fr&ame...\tCtrl+F"},
    {0, ID_TC_REMOVE_FRAME, "&Remove Frame\tCtrl+Shift+Del"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Align"},
    {0, ID_TC_ALIGN_LEFT, "&Left"},
    {0, ID_TC_ALIGN_RIGHT, "&Right"},
    {0, ID_TC_ALIGN_TOP, "&Top"},
    {0, ID_TC_ALIGN_BOTTOM, "&Bottom"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_CENTER_HORIZONTAL, "Centre H&orizontally"},
    {0, ID_TC_CENTER_VERTICAL, "Centre &Vertically"},
    {0, ID_TC_SPACE_HORIZONTAL, "Space Hori&zontally"},
    {0, ID_TC_SPACE_VERTICAL, "Space V&ertically"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_SAME_WIDTH, "Same &Width"},
    {0, ID_TC_SAME_HEIGHT, "Same &Height"},
    {0, ID_TC_SAME_SIZE, "Same &Size"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_ABUT_LEFT_TO_RIGHT, "Left to Right"},
    {0, ID_TC_ABUT_RIGHT_TO_LEFT, "Right to Left"},
    {0, ID_TC_ABUT_TOP_TO_BOTTOM, "Top to Bottom"},
    {0, ID_TC_ABUT_BOTTOM_TO_TOP, "Bottom to Top"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Window"},
    {0, ID_TC_CASCADE, "&Cascade"},
    {0, ID_TC_TILE, "&Tile"},
    {0, ID_TC_CLOSE_ALL, "Close &All"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Help"},
    {0, ID_TC_HELP, "&Help\tF1"},
    {0, ID_TC_ABOUT, "&About TemplateComposer..."},
    {MF_END, 0, nullptr},
};

// clang-format on

// A whole menu: the mode's File menu, then the editing menus. The hand-over mode has no key
// for Object properties, so its item shows none.
template <std::size_t N> std::vector<MenuResource> WholeMenu(const MenuResource (&file)[N], bool handOver)
{
    std::vector<MenuResource> menu(std::begin(file), std::end(file));
    for (MenuResource item : kEditingMenus) {
        if (handOver && item.id == ID_TC_OBJECT_PROPERTIES)
            item.text = "Object &Properties...";
        menu.push_back(item);
    }
    return menu;
}

enum : WORD {
    kEscape = 0x1B,
    kLeft = 0x25,
    kRight = 0x27,
    kInsert = 0x2D,
    kDelete = 0x2E,
    kF1 = 0x70,
    kF5 = 0x74,
};
constexpr BYTE kCtrl = FVIRTKEY | FCONTROL;
constexpr BYTE kCtrlShift = FVIRTKEY | FCONTROL | FSHIFT;

// clang-format off
// The keys of both modes; the normal mode adds those of the file commands.
const AcceleratorResource kEditingKeys[] = {
    {kCtrl, 'A', ID_TC_SELECT_ALL},
    {kCtrlShift, 'A', ID_TC_SELECT_NONE},
    {kCtrl, 'B', ID_TC_DUPLICATE},
    {kCtrl, 'C', ID_TC_COPY},
    {kCtrl, 'D', ID_TC_ZORDER},
    {kCtrl, 'E', ID_TC_IMAGE_EDITOR},
    {kCtrl, 'F', ID_TC_SET_FRAME},
    {kCtrl, 'G', ID_TC_GRID},
    {kCtrl, 'I', ID_TC_PAGE_PROPERTIES},
    {kCtrl, 'L', ID_TC_LINK},
    {kCtrlShift, 'L', ID_TC_SELECT_LINKED},
    {kCtrlShift, 'M', ID_TC_SHRINK_TO_FIT},
    {kCtrlShift, 'P', ID_TC_IMAGE_INFO},
    {kCtrl, 'R', ID_TC_RULERS},
    {kCtrl, 'T', ID_TC_SET_SIZE},
    {kCtrlShift, 'T', ID_TC_IMAGE_INFO},
    {kCtrl, 'U', ID_TC_UNLINK},
    {kCtrl, 'V', ID_TC_PASTE},
    {FVIRTKEY, kDelete, ID_TC_DELETE_KEY},
    {kCtrl, kDelete, ID_TC_REMOVE_IMAGE},
    {kCtrlShift, kDelete, ID_TC_REMOVE_FRAME},
    {FVIRTKEY, kF1, ID_TC_HELP},
    {FVIRTKEY, kF5, ID_TC_REFRESH},
    {kCtrl, kInsert, ID_TC_ADD_IMAGE},
    {kCtrlShift, kInsert, ID_TC_SET_FRAME},
    {kCtrl, kLeft, ID_TC_ROTATE_CCW},
    {kCtrl, kRight, ID_TC_ROTATE_CW},
    {kCtrl, 'X', ID_TC_CUT},
    {kCtrl, 'Y', ID_TC_REDO},
    {kCtrl, 'Z', ID_TC_UNDO},
    {kCtrlShift, 'Z', ID_TC_REDO},
};

const AcceleratorResource kFileKeys[] = {
    {kCtrl, 'N', ID_TC_NEW},
    {kCtrl, 'O', ID_TC_OPEN},
    {kCtrl, 'P', ID_TC_OBJECT_PROPERTIES},
    {kCtrl, 'S', ID_TC_SAVE},
    {FVIRTKEY, kEscape, ID_TC_EXIT},
};

const ToolBarResource kNormalToolBar[] = {
    {ID_TC_NEW_BUTTON, "document-new"},
    {ID_TC_OPEN_BUTTON, "document-open"},
    {ID_TC_SAVE, "document-save"},
    {ID_SEPARATOR, nullptr},
    {ID_TC_CUT_BUTTON, "edit-cut"},
    {ID_TC_COPY_BUTTON, "edit-copy"},
    {ID_TC_PASTE_BUTTON, "edit-paste"},
    {ID_TC_DUPLICATE_BUTTON, "edit-copy"},
    {ID_SEPARATOR, nullptr},
    {ID_TC_UNDO_BUTTON, "edit-undo"},
    {ID_TC_REDO_BUTTON, "edit-redo"},
    {ID_SEPARATOR, nullptr},
    {ID_TC_LINK, "insert-link"},
    {ID_TC_UNLINK, "remove-link"},
    {ID_SEPARATOR, nullptr},
    {ID_TC_HELP_BUTTON, "help-contents"},
};

const ToolBarResource kHandOverToolBar[] = {
    {ID_TC_ACCEPT, "dialog-ok"},
    {ID_TC_EXIT, "dialog-cancel"},
    {ID_SEPARATOR, nullptr},
    {ID_TC_CUT_BUTTON, "edit-cut"},
    {ID_TC_COPY_BUTTON, "edit-copy"},
    {ID_TC_PASTE_BUTTON, "edit-paste"},
    {ID_TC_DUPLICATE_BUTTON, "edit-copy"},
    {ID_SEPARATOR, nullptr},
    {ID_TC_UNDO_BUTTON, "edit-undo"},
    {ID_TC_REDO_BUTTON, "edit-redo"},
    {ID_SEPARATOR, nullptr},
    {ID_TC_LINK, "insert-link"},
    {ID_TC_UNLINK, "remove-link"},
    {ID_SEPARATOR, nullptr},
    {ID_TC_HELP_BUTTON, "help-contents"},
};

const ToolBarResource kAlignmentBar[] = {
    {ID_TC_ALIGN_LEFT, "align-horizontal-left"},
    {ID_TC_ALIGN_RIGHT, "align-horizontal-right"},
    {ID_TC_ALIGN_TOP, "align-vertical-top"},
    {ID_TC_ALIGN_BOTTOM, "align-vertical-bottom"},
    {ID_SEPARATOR, nullptr},
    {ID_TC_CENTER_HORIZONTAL, "align-horizontal-center"},
    {ID_TC_CENTER_VERTICAL, "align-vertical-center"},
    {ID_SEPARATOR, nullptr},
    {ID_TC_SPACE_HORIZONTAL, "distribute-horizontal"},
    {ID_TC_SPACE_VERTICAL, "distribute-vertical"},
    {ID_SEPARATOR, nullptr},
    {ID_TC_SAME_WIDTH, nullptr},
    {ID_TC_SAME_HEIGHT, nullptr},
    {ID_TC_SAME_SIZE, nullptr},
    {ID_SEPARATOR, nullptr},
    {ID_TC_ABUT_LEFT_TO_RIGHT, nullptr},
    {ID_TC_ABUT_RIGHT_TO_LEFT, nullptr},
    {ID_TC_ABUT_TOP_TO_BOTTOM, nullptr},
    {ID_TC_ABUT_BOTTOM_TO_TOP, nullptr},
    {ID_SEPARATOR, nullptr},
    {ID_TC_GRID, "view-grid"},
    {ID_TC_MARGINS, nullptr},
};

// clang-format on

HINSTANCE Register()
{
    HINSTANCE instance = RegisterStringTable("TemplateComposer", kStrings);
    // The tables are read for as long as the program runs.
    static const std::vector<MenuResource> normalMenu = WholeMenu(kNormalFileMenu, false);
    static const std::vector<MenuResource> handOverMenu = WholeMenu(kHandOverFileMenu, true);
    static const std::vector<AcceleratorResource> normalKeys = [] {
        std::vector<AcceleratorResource> keys(std::begin(kEditingKeys), std::end(kEditingKeys));
        keys.insert(keys.end(), std::begin(kFileKeys), std::end(kFileKeys));
        return keys;
    }();
    RegisterMenu(instance, IDR_TC_MAINFRAME, normalMenu.data(), normalMenu.size());
    RegisterMenu(instance, IDR_TC_HANDOVER, handOverMenu.data(), handOverMenu.size());
    RegisterAccelerators(instance, IDR_TC_MAINFRAME, normalKeys.data(), normalKeys.size());
    RegisterAccelerators(instance, IDR_TC_HANDOVER, kEditingKeys);
    RegisterToolBar(instance, IDR_TC_TOOLBAR_NORMAL, kNormalToolBar);
    RegisterToolBar(instance, IDR_TC_TOOLBAR_HANDOVER, kHandOverToolBar);
    RegisterToolBar(instance, IDR_TC_ALIGNMENT, kAlignmentBar);
    return instance;
}

} // namespace

HINSTANCE ComposerInstance()
{
    static HINSTANCE instance = Register();
    return instance;
}

std::string ComposerString(UINT id)
{
    const char* text = FindResourceString(ComposerInstance(), id);
    return text ? text : "";
}

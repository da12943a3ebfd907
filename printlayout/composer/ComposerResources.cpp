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
    {IDS_TC_OWN_TEMPLATES, "我的範本"},
    {IDS_TC_NEW_FOLDER, "新資料夾"},
    {IDS_TC_UNKNOWN_COLOURS, "未知"},
    {IDS_TC_HIGH_COLOUR, "高彩"},
    {IDS_TC_TRUE_COLOUR, "全彩"},
    {IDS_TC_ADJUST_PAGE, "調整頁面"},
    {ID_TC_ACCEPT, "接受頁面並將它傳回\n接受"},
    {ID_TC_EXIT, "離開而不傳回頁面\n取消"},
    {ID_TC_SAVE, "儲存範本\n儲存"},
    {ID_TC_SAVE_AS, "以新名稱儲存範本\n另存新檔"},
    {ID_TC_NEW_BUTTON, "建立新頁面\n新增"},
    {ID_TC_OPEN_BUTTON, "開啟清單中選擇的範本\n開啟"},
    {ID_TC_CUT_BUTTON, "剪下選取的物件\n剪下"},
    {ID_TC_COPY_BUTTON, "複製選取的物件\n複製"},
    {ID_TC_PASTE_BUTTON, "貼上剪貼簿中的物件\n貼上"},
    {ID_TC_DUPLICATE_BUTTON, "再製選取的物件\n再製"},
    {ID_TC_UNDO_BUTTON, "復原上一個變更\n復原"},
    {ID_TC_REDO_BUTTON, "重做上一個復原的變更\n重做"},
    {ID_TC_LINK, "連結選取的物件\n連結"},
    {ID_TC_UNLINK, "取消連結選取的物件\n取消連結"},
    {ID_TC_HELP_BUTTON, "顯示說明\n說明"},
    {ID_TC_ALIGN_LEFT, "將左邊緣對齊最後選取的物件\n靠左對齊"},
    {ID_TC_ALIGN_RIGHT, "將右邊緣對齊最後選取的物件\n靠右對齊"},
    {ID_TC_ALIGN_TOP, "將上邊緣對齊最後選取的物件\n靠上對齊"},
    {ID_TC_ALIGN_BOTTOM, "將下邊緣對齊最後選取的物件\n靠下對齊"},
    {ID_TC_SAME_WIDTH, "讓物件與最後選取的物件同寬\n相同寬度"},
    {ID_TC_SAME_HEIGHT, "讓物件與最後選取的物件同高\n相同高度"},
    {ID_TC_SAME_SIZE, "讓物件與最後選取的物件大小相同\n相同大小"},
    {ID_TC_CENTER_VERTICAL, "將物件垂直置中\n垂直置中"},
    {ID_TC_CENTER_HORIZONTAL, "將物件水平置中\n水平置中"},
    {ID_TC_SPACE_VERTICAL, "由上至下平均分配物件間距\n垂直均分"},
    {ID_TC_SPACE_HORIZONTAL, "由左至右平均分配物件間距\n水平均分"},
    {ID_TC_ABUT_LEFT_TO_RIGHT, "從左邊開始將物件並排\n由左至右"},
    {ID_TC_ABUT_RIGHT_TO_LEFT, "從右邊開始將物件並排\n由右至左"},
    {ID_TC_ABUT_TOP_TO_BOTTOM, "從上方開始將物件堆疊\n由上至下"},
    {ID_TC_ABUT_BOTTOM_TO_TOP, "從下方開始將物件堆疊\n由下至上"},
    {ID_TC_GRID, "設定格線\n格線"},
    {ID_TC_MARGINS, "設定邊界\n邊界"},
    {IDS_TC_LINK_REFUSED, "無法連結或取消連結所選取的物件。"},
    {IDS_TC_POSITION_FORMAT, "%%0.%dlf, %%0.%dlf : %%s"},
    {IDS_TC_SELECTION_FORMAT, "%%0.%dlf, %%0.%dlf - (%%0.%dlf, %%0.%dlf) : %%s"},
};

// clang-format off
// The File menu of each mode; the menus after it are the same in both.
const MenuResource kNormalFileMenu[] = {
    {MF_POPUP, 0, "檔案(&F)"},
    {0, ID_TC_NEW, "新增(&N)...\tCtrl+N"},
    {0, ID_TC_OPEN, "開啟(&O)\tCtrl+O"},
    {0, ID_TC_CLOSE, "關閉(&C)"},
    {0, ID_TC_SAVE, "儲存(&S)\tCtrl+S"},
    {0, ID_TC_SAVE_AS, "另存新檔(&A)..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_IMPORT, "匯入(&I)..."},
    {0, ID_TC_EXPORT, "匯出(&E)..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_POPUP, 0, "最近使用的範本(&T)"},
    {0, ID_TC_RECENT_FIRST, "1"},
    {0, ID_TC_RECENT_FIRST + 1, "2"},
    {0, ID_TC_RECENT_FIRST + 2, "3"},
    {0, ID_TC_RECENT_FIRST + 3, "4"},
    {0, ID_TC_RECENT_LAST, "5"},
    {MF_END, 0, nullptr},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_EXIT, "結束(&X)\tEsc"},
    {MF_END, 0, nullptr},
};

const MenuResource kHandOverFileMenu[] = {
    {MF_POPUP, 0, "檔案(&F)"},
    {0, ID_TC_ACCEPT, "接受(&P)"},
    {0, ID_TC_EXIT, "取消(&C)"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_SAVE, "儲存(&S)"},
    {0, ID_TC_SAVE_AS, "另存新檔(&A)..."},
    {MF_END, 0, nullptr},
};

const MenuResource kEditingMenus[] = {
    {MF_POPUP, 0, "編輯(&E)"},
    {0, ID_TC_UNDO, "復原(&U)\tCtrl+Z"},
    {0, ID_TC_REDO, "重做(&R)\tCtrl+Y"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_CUT, "剪下(&T)\tCtrl+X"},
    {0, ID_TC_COPY, "複製(&C)\tCtrl+C"},
    {0, ID_TC_PASTE, "貼上(&P)\tCtrl+V"},
    {0, ID_TC_DUPLICATE, "再製(&D)\tCtrl+B"},
    {0, ID_TC_DELETE, "刪除(&L)\tDel"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_SELECT_ALL, "全選(&A)\tCtrl+A"},
    {0, ID_TC_SELECT_NONE, "全部不選(&N)\tCtrl+Shift+A"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_PAGE_PROPERTIES, "頁面內容(&I)...\tCtrl+I"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "檢視(&V)"},
    {0, ID_TC_GRID, "格線(&G)...\tCtrl+G"},
    {0, ID_TC_MARGINS, "邊界(&M)..."},
    {0, ID_TC_RULERS, "尺規(&R)\tCtrl+R"},
    {0, ID_TC_ZORDER, "重疊順序(&Z)\tCtrl+D"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "圖像(&I)"},
    {0, ID_TC_SHRINK_TO_FIT, "縮小至符合大小(&S)\tCtrl+Shift+M"},
    {0, ID_TC_ROTATE_CW, "順時針旋轉(&C)\tCtrl+Right"},
    {0, ID_TC_ROTATE_CCW, "逆時針旋轉(&O)\tCtrl+Left"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_IMAGE_EDITOR, "圖像編輯器(&E)...\tCtrl+E"},
    {0, ID_TC_ADD_IMAGE, "加入圖像(&A)...\tCtrl+Ins"},
    {0, ID_TC_REMOVE_IMAGE, "移除圖像(&R)\tCtrl+Del"},
    {0, ID_TC_IMAGE_INFO, "圖像資訊(&I)...\tCtrl+Shift+P"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "物件(&O)"},
    {0, ID_TC_OBJECT_PROPERTIES, "物件內容(&P)...\tCtrl+P"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_LINK, "連結(&L)\tCtrl+L"},
    {0, ID_TC_UNLINK, "取消連結(&U)\tCtrl+U"},
    {0, ID_TC_SELECT_LINKED, "選取連結的物件(&K)\tCtrl+Shift+L"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_BRING_TO_FRONT, "移至最上層(&F)"},
    {0, ID_TC_SEND_TO_BACK, "移至最下層(&B)"},
    {0, ID_TC_BRING_FORWARD, "上移一層(&O)"},
    {0, ID_TC_SEND_BACKWARD, "下移一層(&W)"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_SET_SIZE, "設定大小(&S)...\tCtrl+T"},
    {0, ID_TC_SET_FRAME, "設定外框(&A)...\tCtrl+F"},
    {0, ID_TC_REMOVE_FRAME, "移除外框(&R)\tCtrl+Shift+Del"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "對齊(&A)"},
    {0, ID_TC_ALIGN_LEFT, "靠左(&L)"},
    {0, ID_TC_ALIGN_RIGHT, "靠右(&R)"},
    {0, ID_TC_ALIGN_TOP, "靠上(&T)"},
    {0, ID_TC_ALIGN_BOTTOM, "靠下(&B)"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_CENTER_HORIZONTAL, "水平置中(&O)"},
    {0, ID_TC_CENTER_VERTICAL, "垂直置中(&V)"},
    {0, ID_TC_SPACE_HORIZONTAL, "水平均分(&Z)"},
    {0, ID_TC_SPACE_VERTICAL, "垂直均分(&E)"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_SAME_WIDTH, "相同寬度(&W)"},
    {0, ID_TC_SAME_HEIGHT, "相同高度(&H)"},
    {0, ID_TC_SAME_SIZE, "相同大小(&S)"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_ABUT_LEFT_TO_RIGHT, "由左至右"},
    {0, ID_TC_ABUT_RIGHT_TO_LEFT, "由右至左"},
    {0, ID_TC_ABUT_TOP_TO_BOTTOM, "由上至下"},
    {0, ID_TC_ABUT_BOTTOM_TO_TOP, "由下至上"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "視窗(&W)"},
    {0, ID_TC_CASCADE, "重疊顯示(&C)"},
    {0, ID_TC_TILE, "並排(&T)"},
    {0, ID_TC_CLOSE_ALL, "全部關閉(&A)"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "說明(&H)"},
    {0, ID_TC_HELP, "說明(&H)\tF1"},
    {0, ID_TC_ABOUT, "關於 TemplateComposer(&A)..."},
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
            item.text = "物件內容(&P)...";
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

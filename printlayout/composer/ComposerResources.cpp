#include "printlayout/composer/ComposerResources.h"

#include "platform/ui/Commands.h"

namespace {

const StringResource kStrings[] = {
    {IDR_TC_MAINFRAME, "TemplateComposer"},
    {IDR_TC_HANDOVER, "TemplateComposer"},
    {IDS_TC_FOLDER_BAR, "資料夾"},
    {IDS_TC_TEMPLATE_LIST_BAR, "範本"},
    {IDS_TC_NO_PAGE_TYPE, "沒有安裝頁面類型或區域工具。請重新安裝本產品。"},
    {IDS_TC_PAGE_NOT_SUPPORTED, "已安裝的外掛程式不支援此頁面。"},
    {IDS_TC_INVALID_NAME, "檔案名稱無效。"},
    {IDS_TC_OVERWRITE, "%s 已經存在。\n要取代它嗎?"},
    {IDS_TC_READ_ONLY, "無法儲存 %s:檔案是唯讀的。"},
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
    {IDS_TC_NEW_FOLDER, "新資料夾"},
    {IDS_TC_UNKNOWN_COLOURS, "未知"},
    {IDS_TC_HIGH_COLOUR, "高彩"},
    {IDS_TC_TRUE_COLOUR, "全彩"},
    {IDS_TC_ADJUST_PAGE, "調整頁面"},
    {ID_TC_ACCEPT, "Accept the page and return it\nAccept"},
    {ID_TC_EXIT, "Leave without returning the page\nCancel"},
    {ID_TC_SAVE, "Save the template\nSave"},
    {ID_TC_SAVE_AS, "Save the template under a new name\nSave As"},
};

const MenuResource kNormalMenu[] = {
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
    {MF_POPUP, 0, "&Edit"},
    {0, ID_TC_UNDO, "&Undo\tCtrl+Z"},
    {0, ID_TC_REDO, "&Redo\tCtrl+Y"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_CUT, "Cu&t\tCtrl+X"},
    {0, ID_TC_COPY, "&Copy\tCtrl+C"},
    {0, ID_TC_PASTE, "&Paste\tCtrl+V"},
    {0, ID_TC_DUPLICATE, "D&uplicate"},
    {0, ID_TC_DELETE, "&Delete"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_SELECT_ALL, "Select &All\tCtrl+A"},
    {0, ID_TC_SELECT_NONE, "Select &None"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_PAGE_PROPERTIES, "Page &Properties..."},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Object"},
    {0, ID_TC_LINK, "&Link"},
    {0, ID_TC_UNLINK, "&Unlink"},
    {0, ID_TC_SELECT_LINKED, "Select Lin&ked"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Align"},
    {0, ID_TC_ALIGN_LEFT, "&Left"},
    {0, ID_TC_ALIGN_RIGHT, "&Right"},
    {0, ID_TC_ALIGN_TOP, "&Top"},
    {0, ID_TC_ALIGN_BOTTOM, "&Bottom"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_SAME_WIDTH, "Same &Width"},
    {0, ID_TC_SAME_HEIGHT, "Same &Height"},
    {0, ID_TC_SAME_SIZE, "Same &Size"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_CENTER_VERTICAL, "Centre &Vertically"},
    {0, ID_TC_CENTER_HORIZONTAL, "Centre H&orizontally"},
    {0, ID_TC_SPACE_VERTICAL, "Space V&ertically"},
    {0, ID_TC_SPACE_HORIZONTAL, "Space Hori&zontally"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_ABUT_LEFT_TO_RIGHT, "Left to Right"},
    {0, ID_TC_ABUT_RIGHT_TO_LEFT, "Right to Left"},
    {0, ID_TC_ABUT_TOP_TO_BOTTOM, "Top to Bottom"},
    {0, ID_TC_ABUT_BOTTOM_TO_TOP, "Bottom to Top"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&View"},
    {0, ID_TC_GRID, "&Grid...\tCtrl+G"},
    {0, ID_TC_MARGINS, "&Margins..."},
    {0, ID_TC_RULERS, "&Rulers\tCtrl+R"},
    {0, ID_TC_ZORDER, "&Z-Order\tCtrl+D"},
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

const MenuResource kHandOverMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, ID_TC_ACCEPT, "&Accept"},
    {0, ID_TC_EXIT, "&Cancel"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_SAVE, "&Save"},
    {0, ID_TC_SAVE_AS, "Save &As..."},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Edit"},
    {0, ID_TC_UNDO, "&Undo\tCtrl+Z"},
    {0, ID_TC_REDO, "&Redo\tCtrl+Y"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_CUT, "Cu&t\tCtrl+X"},
    {0, ID_TC_COPY, "&Copy\tCtrl+C"},
    {0, ID_TC_PASTE, "&Paste\tCtrl+V"},
    {0, ID_TC_DUPLICATE, "D&uplicate"},
    {0, ID_TC_DELETE, "&Delete"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_SELECT_ALL, "Select &All\tCtrl+A"},
    {0, ID_TC_SELECT_NONE, "Select &None"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_PAGE_PROPERTIES, "Page &Properties..."},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Object"},
    {0, ID_TC_LINK, "&Link"},
    {0, ID_TC_UNLINK, "&Unlink"},
    {0, ID_TC_SELECT_LINKED, "Select Lin&ked"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Align"},
    {0, ID_TC_ALIGN_LEFT, "&Left"},
    {0, ID_TC_ALIGN_RIGHT, "&Right"},
    {0, ID_TC_ALIGN_TOP, "&Top"},
    {0, ID_TC_ALIGN_BOTTOM, "&Bottom"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_SAME_WIDTH, "Same &Width"},
    {0, ID_TC_SAME_HEIGHT, "Same &Height"},
    {0, ID_TC_SAME_SIZE, "Same &Size"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_CENTER_VERTICAL, "Centre &Vertically"},
    {0, ID_TC_CENTER_HORIZONTAL, "Centre H&orizontally"},
    {0, ID_TC_SPACE_VERTICAL, "Space V&ertically"},
    {0, ID_TC_SPACE_HORIZONTAL, "Space Hori&zontally"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TC_ABUT_LEFT_TO_RIGHT, "Left to Right"},
    {0, ID_TC_ABUT_RIGHT_TO_LEFT, "Right to Left"},
    {0, ID_TC_ABUT_TOP_TO_BOTTOM, "Top to Bottom"},
    {0, ID_TC_ABUT_BOTTOM_TO_TOP, "Bottom to Top"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&View"},
    {0, ID_TC_GRID, "&Grid...\tCtrl+G"},
    {0, ID_TC_MARGINS, "&Margins..."},
    {0, ID_TC_RULERS, "&Rulers\tCtrl+R"},
    {0, ID_TC_ZORDER, "&Z-Order\tCtrl+D"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Window"},
    {0, ID_TC_CASCADE, "&Cascade"},
    {0, ID_TC_TILE, "&Tile"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Help"},
    {0, ID_TC_HELP, "&Help\tF1"},
    {MF_END, 0, nullptr},
};

const ToolBarResource kNormalToolBar[] = {
    {ID_TC_NEW, "document-new"}, {ID_TC_OPEN, "document-open"}, {ID_TC_SAVE, "document-save"},
    {ID_SEPARATOR, nullptr},     {ID_TC_HELP, "help-contents"},
};

const ToolBarResource kHandOverToolBar[] = {
    {ID_TC_ACCEPT, "dialog-ok"},
    {ID_TC_EXIT, "dialog-cancel"},
    {ID_SEPARATOR, nullptr},
    {ID_TC_HELP, "help-contents"},
};

HINSTANCE Register()
{
    HINSTANCE instance = RegisterStringTable("TemplateComposer", kStrings);
    RegisterMenu(instance, IDR_TC_MAINFRAME, kNormalMenu);
    RegisterMenu(instance, IDR_TC_HANDOVER, kHandOverMenu);
    RegisterToolBar(instance, IDR_TC_TOOLBAR_NORMAL, kNormalToolBar);
    RegisterToolBar(instance, IDR_TC_TOOLBAR_HANDOVER, kHandOverToolBar);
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

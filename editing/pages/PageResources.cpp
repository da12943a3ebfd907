#include "editing/pages/PageResources.h"

#include "editing/pages/PresetNameDialog.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"

#include <QPainter>

namespace {

const StringResource kPageStrings[] = {
    {IDS_CONFIRM_DELETE_PRESET, "確實要刪除 '%s'嗎?"},
    {IDS_CONFIRM_DELETE_CAPTION, "確認刪除"},
    {IDS_REPLACE_PRESET, "此預設值的名稱已經存在，需要替換嗎?"},
    {IDS_REPLACE_PRESET_CAPTION, "更換名稱"},
    {IDS_EMPTY_PRESET_NAME, "預設值的名稱不能空白。請繼續選擇一個名稱。"},
    {IDS_PRESETS_KEY, "Software\\Qor Systems\\Fenwork\\Presets\\"},
    {IDS_EDIT_PANEL_TITLE, "編輯台"},
    {IDS_EMPTY_NAME_CAPTION, "空白名稱"},
    {IDS_LAST_USED_PRESET, "最近一次使用"},
    {IDS_DELETE_PRESET_TIP, "刪除預設值"},
    {IDS_SAVE_PRESET_TIP, "儲存預設值"},
};

constexpr DWORD kPageChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
constexpr DWORD kSortedList = 0x100; // CBS_SORT

const DialogItemResource kSheetItems[] = {
    {"SysTabControl32", "", IDC_SHEET_TABS, 0, 0, 200, 250, kPageChild},
};
const DialogResource kSheet = {"", 0, 0, 200, 250, DS_SETFONT, "MS Shell Dlg", 8, kSheetItems, std::size(kSheetItems)};

const DialogItemResource kStripItems[] = {
    {"Button", "預設值", IDC_PRESET_GROUP, 3, 0, 190, 30, DWORD{WS_VISIBLE} | BS_GROUPBOX},
    {"ComboBox", "", IDC_PRESET_LIST, 9, 11, 86, 14, kPageChild | CBS_DROPDOWNLIST | kSortedList},
    {"Button", "儲存(&S)", IDC_PRESET_SAVE, 98, 10, 45, 14, kPageChild},
    {"Button", "刪除(&D)", IDC_PRESET_DELETE, 145, 10, 45, 14, kPageChild},
};
const DialogResource kStrip = {"", 0, 0, 196, 32, DS_SETFONT, "MS Shell Dlg", 8, kStripItems, std::size(kStripItems)};

// A small diskette for Save.
QImage SaveIcon()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(30, 50, 110));
    p.setBrush(QColor(70, 110, 200));
    p.drawRect(1, 1, 13, 13);
    p.setBrush(QColor(240, 240, 240));
    p.drawRect(4, 2, 7, 5);
    p.setBrush(QColor(30, 50, 110));
    p.drawRect(4, 10, 7, 3);
    return image;
}

// A red cross for Delete.
QImage DeleteIcon()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(3, 3, 12, 12);
    p.drawLine(12, 3, 3, 12);
    return image;
}

HINSTANCE Register()
{
    HINSTANCE module = PresetDialogsInstance();
    RegisterStringTable("LumvexEditing", kPageStrings);
    RegisterDialog(module, IDD_FILTER_SHEET, kSheet);
    RegisterDialog(module, IDD_PRESET_STRIP, kStrip);
    RegisterIconGroup(module, IDI_PRESET_SAVE, {SaveIcon()});
    RegisterIconGroup(module, IDI_PRESET_DELETE, {DeleteIcon()});
    return module;
}
[[maybe_unused]] const bool kPageTemplatesListed = ListDialogTemplates([] { Register(); });

} // namespace

HINSTANCE EditingPagesInstance()
{
    static HINSTANCE instance = Register();
    return instance;
}

const char* PageString(UINT id)
{
    const char* text = FindResourceString(EditingPagesInstance(), id);
    return text ? text : "";
}

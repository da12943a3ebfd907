#include "photoeditor/color/ColorResources.h"

#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"

namespace {

constexpr DWORD kChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
constexpr DWORD kList = kChild | DWORD{CBS_DROPDOWNLIST};

const StringResource kStrings[] = {
    {504, "感知"},
    {505, "相對色度"},
    {506, "飽和度"},
    {507, "絕對色度"},
    {508, "輸入裝置"},
    {509, "顯示裝置"},
    {510, "輸出裝置"},
    {511, "裝置連結"},
    {512, "抽象"},
    {513, "色彩空間"},
    {514, "具名色彩"},
    {515, "未知"},
    {516, "檔案"},
    {517, "名稱"},
    {518, "描述"},
    {519, "方法"},
    {520, "類型"},
    {725, "開啟調色盤檔案"},
    {726, "選取的調色盤檔案已不存在。"},
    {727, "無法儲存調色盤。"},
    {729, "調色盤尚未儲存。要立即儲存嗎?"},
    {730, "索引 %d: R %d, G %d, B %d"},
    {731, "Windows 調色盤檔案 (*.pal)|*.pal|PaintShop 調色盤檔案 (*.pal)|*.pal|所有檔案 (*.*)|*.*||"},
};

const DialogItemResource kSettingsItems[] = {
    {"Button", "啟用色彩管理", IDC_PE_CM_ENABLE, 7, 7, 200, 10, kChild | BS_AUTOCHECKBOX},
    {"Static", "預設輸入描述檔:", IDC_PE_CM_INPUT_LABEL, 7, 22, 90, 9, WS_VISIBLE},
    {"ComboBox", "", IDC_PE_CM_INPUT, 100, 20, 150, 100, kList},
    {"Button", "詳細資料...", IDC_PE_CM_DETAILS, 255, 20, 50, 14, kChild},
    {"Button", "使用圖片內嵌的描述檔", IDC_PE_CM_USE_EMBEDDED, 7, 38, 250, 10, kChild | BS_AUTOCHECKBOX},
    {"Button", "基本色彩管理", IDC_PE_CM_BASIC, 7, 54, 250, 10, kChild | WS_GROUP | BS_AUTORADIOBUTTON},
    // The two radios stand together so that they form one group.
    {"Button", "校樣", IDC_PE_CM_PROOFING, 7, 118, 250, 10, kChild | BS_AUTORADIOBUTTON},
    {"Static", "顯示器描述檔:", IDC_PE_CM_MONITOR_LABEL, 17, 70, 80, 9, WS_VISIBLE},
    {"ComboBox", "", IDC_PE_CM_MONITOR, 100, 68, 150, 100, kList},
    {"Static", "印表機描述檔:", IDC_PE_CM_PRINTER_LABEL, 17, 86, 80, 9, WS_VISIBLE},
    {"ComboBox", "", IDC_PE_CM_PRINTER, 100, 84, 150, 100, kList},
    {"Static", "色域對應:", IDC_PE_CM_BASIC_INTENT_LABEL, 17, 102, 80, 9, WS_VISIBLE},
    {"ComboBox", "", IDC_PE_CM_BASIC_INTENT, 100, 100, 150, 100, kList},
    {"Static", "模擬裝置:", IDC_PE_CM_PROOF_LABEL, 17, 134, 80, 9, WS_VISIBLE},
    {"ComboBox", "", IDC_PE_CM_PROOF, 100, 132, 150, 100, kList},
    {"Static", "色域對應:", IDC_PE_CM_PROOF_INTENT_LABEL, 17, 150, 80, 9, WS_VISIBLE},
    {"ComboBox", "", IDC_PE_CM_PROOF_INTENT, 100, 148, 150, 100, kList},
    {"Button", "將目前的設定儲存為預設值", IDC_PE_CM_SAVE_DEFAULT, 7, 168, 250, 10,
     kChild | BS_AUTOCHECKBOX},
    {"Button", "確定", IDOK, 145, 185, 50, 14, kChild | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 200, 185, 50, 14, kChild},
    {"Button", "說明", IDC_PE_CM_HELP, 255, 185, 50, 14, kChild},
};
const DialogResource kSettings = {"色彩管理", 0, 0, 312, 206, DS_SETFONT, "MS Shell Dlg", 8,
                                  kSettingsItems, std::size(kSettingsItems)};

const DialogItemResource kDetailsItems[] = {
    {"Edit", "", IDC_PE_CM_DETAILS_TEXT, 7, 7, 300, 180, kChild | WS_BORDER | ES_MULTILINE | ES_READONLY},
    {"Button", "確定", IDOK, 257, 192, 50, 14, kChild | BS_DEFPUSHBUTTON},
};
const DialogResource kDetails = {"描述檔詳細資料", 0, 0, 314, 213, DS_SETFONT, "MS Shell Dlg", 8, kDetailsItems,
                                 std::size(kDetailsItems)};

const DialogItemResource kPaletteItems[] = {
    {"Button", "目前的調色盤", -1, 7, 7, 200, 190, DWORD{WS_VISIBLE} | DWORD{BS_GROUPBOX}},
    {"Button", "", IDC_PE_PAL_GRID, 14, 19, 186, 170, kChild},
    {"Button", "載入和儲存", -1, 212, 7, 150, 70, DWORD{WS_VISIBLE} | DWORD{BS_GROUPBOX}},
    {"ComboBox", "", IDC_PE_PAL_RECENT, 218, 19, 138, 100, kChild | CBS_DROPDOWN},
    {"Button", "瀏覽...", IDC_PE_PAL_BROWSE, 218, 37, 66, 14, kChild},
    {"Button", "另存新檔...", IDC_PE_PAL_SAVE_AS, 290, 37, 66, 14, kChild},
    {"Static", "", IDC_PE_PAL_HOVER_TEXT, 212, 85, 150, 20, WS_VISIBLE},
    {"Button", "混色至新調色盤", IDC_PE_PAL_DITHER, 212, 112, 150, 10, kChild | BS_AUTOCHECKBOX},
    {"Button", "確定", IDOK, 252, 183, 50, 14, kChild | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 308, 183, 50, 14, kChild},
};
const DialogResource kPalette = {"編輯調色盤", 0, 0, 369, 204, DS_SETFONT, "MS Shell Dlg", 8, kPaletteItems,
                                 std::size(kPaletteItems)};

} // namespace

HINSTANCE ColorDialogsInstance()
{
    static HINSTANCE instance = [] {
        HINSTANCE module = RegisterStringTable("QORPhotoEditor3", kStrings);
        RegisterDialog(module, IDD_PE_COLOR_SETTINGS, kSettings);
        RegisterDialog(module, IDD_PE_PROFILE_DETAILS, kDetails);
        RegisterDialog(module, IDD_PE_PALETTE_EDIT, kPalette);
        return module;
    }();
    return instance;
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { ColorDialogsInstance(); });

std::string ColorString(UINT id)
{
    const char* text = FindResourceString(ColorDialogsInstance(), id);
    return text ? text : "";
}

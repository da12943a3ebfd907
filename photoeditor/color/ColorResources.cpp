#include "photoeditor/color/ColorResources.h"

#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"

namespace {

constexpr DWORD kChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
constexpr DWORD kList = kChild | DWORD{CBS_DROPDOWNLIST};

const StringResource kStrings[] = {
    {504, "Perceptual"},
    {505, "Relative colorimetric"},
    {506, "Saturation"},
    {507, "Absolute colorimetric"},
    {508, "Input device"},
    {509, "Display device"},
    {510, "Output device"},
    {511, "Device link"},
    {512, "Abstract"},
    {513, "Color space"},
    {514, "Named color"},
    {515, "Unknown"},
    {516, "File"},
    {517, "Name"},
    {518, "Description"},
    {519, "Method"},
    {520, "Type"},
    {725, "Open Palette File"},
    {726, "The selected palette file no longer exists."},
    {727, "The palette cannot be saved."},
    {729, "The palette has not been saved. Save it now?"},
    {730, "Index %d: R %d, G %d, B %d"},
    {731, "Windows Palette Files (*.pal)|*.pal|PaintShop Palette Files (*.pal)|*.pal|All Files (*.*)|*.*||"},
};

const DialogItemResource kSettingsItems[] = {
    {"Button", "Enable color management", IDC_PE_CM_ENABLE, 7, 7, 200, 10, kChild | BS_AUTOCHECKBOX},
    {"Static", "Default input profile:", IDC_PE_CM_INPUT_LABEL, 7, 22, 90, 9, WS_VISIBLE},
    {"ComboBox", "", IDC_PE_CM_INPUT, 100, 20, 150, 100, kList},
    {"Button", "Details...", IDC_PE_CM_DETAILS, 255, 20, 50, 14, kChild},
    {"Button", "Use the picture's embedded profile", IDC_PE_CM_USE_EMBEDDED, 7, 38, 250, 10, kChild | BS_AUTOCHECKBOX},
    {"Button", "Basic color management", IDC_PE_CM_BASIC, 7, 54, 250, 10, kChild | WS_GROUP | BS_AUTORADIOBUTTON},
    // The two radios stand together so that they form one group.
    {"Button", "Proofing", IDC_PE_CM_PROOFING, 7, 118, 250, 10, kChild | BS_AUTORADIOBUTTON},
    {"Static", "Monitor profile:", IDC_PE_CM_MONITOR_LABEL, 17, 70, 80, 9, WS_VISIBLE},
    {"ComboBox", "", IDC_PE_CM_MONITOR, 100, 68, 150, 100, kList},
    {"Static", "Printer profile:", IDC_PE_CM_PRINTER_LABEL, 17, 86, 80, 9, WS_VISIBLE},
    {"ComboBox", "", IDC_PE_CM_PRINTER, 100, 84, 150, 100, kList},
    {"Static", "Gamut mapping:", IDC_PE_CM_BASIC_INTENT_LABEL, 17, 102, 80, 9, WS_VISIBLE},
    {"ComboBox", "", IDC_PE_CM_BASIC_INTENT, 100, 100, 150, 100, kList},
    {"Static", "Simulated device:", IDC_PE_CM_PROOF_LABEL, 17, 134, 80, 9, WS_VISIBLE},
    {"ComboBox", "", IDC_PE_CM_PROOF, 100, 132, 150, 100, kList},
    {"Static", "Gamut mapping:", IDC_PE_CM_PROOF_INTENT_LABEL, 17, 150, 80, 9, WS_VISIBLE},
    {"ComboBox", "", IDC_PE_CM_PROOF_INTENT, 100, 148, 150, 100, kList},
    {"Button", "Save the current settings as the default", IDC_PE_CM_SAVE_DEFAULT, 7, 168, 250, 10,
     kChild | BS_AUTOCHECKBOX},
    {"Button", "OK", IDOK, 145, 185, 50, 14, kChild | BS_DEFPUSHBUTTON},
    {"Button", "Cancel", IDCANCEL, 200, 185, 50, 14, kChild},
    {"Button", "Help", IDC_PE_CM_HELP, 255, 185, 50, 14, kChild},
};
const DialogResource kSettings = {"Color Management", 0, 0, 312, 206, DS_SETFONT, "MS Shell Dlg", 8,
                                  kSettingsItems, std::size(kSettingsItems)};

const DialogItemResource kDetailsItems[] = {
    {"Edit", "", IDC_PE_CM_DETAILS_TEXT, 7, 7, 300, 180, kChild | WS_BORDER | ES_MULTILINE | ES_READONLY},
    {"Button", "OK", IDOK, 257, 192, 50, 14, kChild | BS_DEFPUSHBUTTON},
};
const DialogResource kDetails = {"Profile Details", 0, 0, 314, 213, DS_SETFONT, "MS Shell Dlg", 8, kDetailsItems,
                                 std::size(kDetailsItems)};

const DialogItemResource kPaletteItems[] = {
    {"Button", "Current palette", -1, 7, 7, 200, 190, DWORD{WS_VISIBLE} | DWORD{BS_GROUPBOX}},
    {"Button", "", IDC_PE_PAL_GRID, 14, 19, 186, 170, kChild},
    {"Button", "Load and save", -1, 212, 7, 150, 70, DWORD{WS_VISIBLE} | DWORD{BS_GROUPBOX}},
    {"ComboBox", "", IDC_PE_PAL_RECENT, 218, 19, 138, 100, kChild | CBS_DROPDOWN},
    {"Button", "Browse...", IDC_PE_PAL_BROWSE, 218, 37, 66, 14, kChild},
    {"Button", "Save As...", IDC_PE_PAL_SAVE_AS, 290, 37, 66, 14, kChild},
    {"Static", "", IDC_PE_PAL_HOVER_TEXT, 212, 85, 150, 20, WS_VISIBLE},
    {"Button", "Dither to the new palette", IDC_PE_PAL_DITHER, 212, 112, 150, 10, kChild | BS_AUTOCHECKBOX},
    {"Button", "OK", IDOK, 252, 183, 50, 14, kChild | BS_DEFPUSHBUTTON},
    {"Button", "Cancel", IDCANCEL, 308, 183, 50, 14, kChild},
};
const DialogResource kPalette = {"Edit Palette", 0, 0, 369, 204, DS_SETFONT, "MS Shell Dlg", 8, kPaletteItems,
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

#pragma once
// The strings and dialog templates of the colour-management and palette dialogs, in the
// photo editor's module.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

#include <string>

enum : UINT {
    IDD_PE_PROFILE_DETAILS = 104,
    IDD_PE_COLOR_SETTINGS = 105,
    IDD_PE_PALETTE_EDIT = 116,

    IDS_PE_INTENT_PERCEPTUAL = 504, // 504-507: the four intents
    IDS_PE_CLASS_SCANNER = 508,     // 508-514: the device classes
    IDS_PE_LABEL_COLOR_SPACE = 513,
    IDS_PE_UNKNOWN = 515,
    IDS_PE_LABEL_FILE = 516,
    IDS_PE_LABEL_NAME = 517,
    IDS_PE_LABEL_DESCRIPTION = 518,
    IDS_PE_LABEL_METHOD = 519,
    IDS_PE_LABEL_TYPE = 520,

    IDS_PE_OPEN_PALETTE = 725,
    IDS_PE_PALETTE_GONE = 726,
    IDS_PE_PALETTE_NOT_SAVED = 727,
    IDS_PE_SAVE_PALETTE_QUESTION = 729,
    IDS_PE_PALETTE_COLOR = 730,
    IDS_PE_PALETTE_FILTERS = 731,

    IDC_PE_CM_INPUT = 2008,
    IDC_PE_CM_BASIC_INTENT = 2009,
    IDC_PE_CM_PROOF_INTENT = 2010,
    IDC_PE_CM_MONITOR = 2011,
    IDC_PE_CM_PRINTER = 2012,
    IDC_PE_CM_PROOF = 2013,
    IDC_PE_CM_BASIC = 2014,
    IDC_PE_CM_PROOFING = 2015,
    IDC_PE_CM_PROOF_LABEL = 2016,
    IDC_PE_CM_PROOF_INTENT_LABEL = 2017,
    IDC_PE_CM_HELP = 2018,
    IDC_PE_CM_ENABLE = 2019,
    IDC_PE_CM_MONITOR_LABEL = 2020,
    IDC_PE_CM_PRINTER_LABEL = 2021,
    IDC_PE_CM_BASIC_INTENT_LABEL = 2022,
    IDC_PE_CM_SAVE_DEFAULT = 2023,
    IDC_PE_CM_DETAILS = 2024,
    IDC_PE_CM_DETAILS_TEXT = 2025,
    IDC_PE_CM_USE_EMBEDDED = 2026,
    IDC_PE_CM_INPUT_LABEL = 2027,

    IDC_PE_PAL_GRID = 2151,
    IDC_PE_PAL_DITHER = 2273,
    IDC_PE_PAL_RECENT = 2543,
    IDC_PE_PAL_BROWSE = 2544,
    IDC_PE_PAL_SAVE_AS = 2545,
    IDC_PE_PAL_RESET = 2546,
    IDC_PE_PAL_HOVER_TEXT = 2547,
};

// The help topic of the colour settings dialog.
inline constexpr int kColorSettingsHelpTopic = 3000;

// The module with the strings and templates registered.
HINSTANCE ColorDialogsInstance();
std::string ColorString(UINT id);

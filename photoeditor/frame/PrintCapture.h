#pragma once
// The editor window's print, print-selected and screen-capture commands: the pictures are made
// ready here and handed to the print dialog or to the capture settings dialog.

#include "platform/base/Types.h"

#include <functional>

class CCaptureSettingsDlg;
struct PrintRequest;

// Command and message ids of the editor window for printing and capturing.
enum : UINT {
    ID_PE_PRINT_PICTURE = 1110,
    ID_PE_SCREEN_CAPTURE = 1124,
    ID_PE_PRINT_SELECTED_IMAGES = 1208,
    WM_PE_PRINT_SELECTED = 0x812F, // the same as command 1208
    IDS_PE_PREPARING_PRINT = 782,
};

// Changes the print request of the print commands before the dialog runs (tests run it hidden).
// Null changes nothing.
using PrintRequestHook = std::function<void(PrintRequest& request)>;
void SetPrintRequestHook(PrintRequestHook hook);

// The capture settings dialog, before it runs; false keeps it from running (tests). Null
// restores the plain run.
using CaptureDialogHook = std::function<bool(CCaptureSettingsDlg& dialog)>;
void SetCaptureDialogHook(CaptureDialogHook hook);

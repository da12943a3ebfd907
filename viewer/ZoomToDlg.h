#pragma once
// The viewer's zoom-to dialog: a percentage, or one of the fitting modes, and whether the zoom
// stays locked from picture to picture.
//
// Threads: user-interface thread only.

#include "platform/ui/Dialogs.h"

#include <string>

// What the dialog shows and what the user chose. selection: 0 actual size, 1 fit width,
// 2 fit height, 3 fit picture, 5 the percentage of percentText.
struct ZoomToChoice {
    std::string percentText;
    int selection = 5;
    bool lock = false;
};

enum : UINT { IDD_ZOOM_TO = 107 };

// Control ids of dialog 107.
enum : int {
    IDC_ZOOM_PERCENT = 1001,
    IDC_ZOOM_ACTUAL = 1010,
    IDC_ZOOM_FIT_WIDTH = 1011,
    IDC_ZOOM_FIT_HEIGHT = 1012,
    IDC_ZOOM_FIT_PICTURE = 1013,
    IDC_ZOOM_BY_PERCENT = 1015,
    IDC_ZOOM_LOCK = 1020,
};

class CZoomToDlg : public DialogBase {
public:
    // The choice is shown when the dialog starts and written back on OK.
    CZoomToDlg(QWidget* parent, ZoomToChoice* choice);

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    ZoomToChoice* choice_;
};

// The module that carries the viewer's dialog templates.
HINSTANCE ViewerResourceModule();

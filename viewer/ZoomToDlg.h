#pragma once
// The zoom-level dialog and the table of zoom levels through which the viewer's zoom-in and
// zoom-out commands step (the image comparator uses both too). The dialog offers the three
// fitting modes or a percentage of 1 to 10000, and whether the zoom stays locked from picture
// to picture.
//
// Threads: user-interface thread only; the zoom-level functions any thread.

#include "platform/ui/Dialogs.h"

#include <string>

// ---- Zoom levels ----
// The 23 percentages in rising order, 1 .. 10000.
int GetZoomLevelCount();
int GetZoomLevel(int index);
int GetMaxZoomPercent();
// The level (a percentage) next above (up nonzero) or below the zoom factor, which counts as
// the whole percentage nearest to it; 10000 stays 10000 upwards and 1 stays 1 downwards.
int GetNextZoomLevel(double factor, int up);

// What the viewer shows in the dialog and reads back: the percentage text, the mode (3 fit
// image, 1 fit width, 2 fit height, 5 the given percentage) and the lock.
struct ZoomToChoice {
    std::string percentText;
    int selection = 5;
    bool lock = false;
};

enum : UINT { IDD_ZOOM_TO = 107 };

// Control ids of dialog 107.
enum : int {
    IDC_ZOOM_FIT_IMAGE = 3038,
    IDC_ZOOM_FIT_WIDTH = 3039,
    IDC_ZOOM_FIT_HEIGHT = 3040,
    IDC_ZOOM_SPECIFY = 3041,
    IDC_ZOOM_LEVEL = 3042,
    IDC_ZOOM_LOCK = 3043,
};

// The message of a zoom outside the allowed range (two %d: the smallest and largest percent).
enum : UINT { IDS_ZOOM_OUT_OF_RANGE = 958 };

// The zoom modes that the dialog answers.
enum : int {
    kZoomToFitWidth = 1,
    kZoomToFitHeight = 2,
    kZoomToFitImage = 3,
    kZoomToPercent = 5,
};

class CZoomToDlg : public DialogBase {
public:
    explicit CZoomToDlg(QWidget* parent);

    // The factor as a whole percentage text ("%.0f" of factor x 100), and the text read as a
    // number, times 0.01.
    void SetZoomFactor(double factor);
    double GetZoomFactor() const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;

    std::string zoomText;
    int lock = 0;
    int mode = kZoomToPercent;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Controls to members (save) or members to controls.
    void DoDataExchange(bool save);
    void OnComboFocus();
};

// The module that carries the viewer's dialog templates and strings.
HINSTANCE ViewerResourceModule();

#pragma once
// CExposureDlg: the "EXPOSURE" category's sheet ("Exposure"), with the pages that support the
// picture's pixel format. So far it holds the brightness page.
//
// Threads: the user-interface thread only.

#include "editing/pages/ExposureBrightnessDlg.h"
#include "editing/pages/TabFilterSheet.h"

class CExposureDlg : public CTabFilterSheet {
public:
    explicit CExposureDlg(int pixelFormat);

    CExposureBrightnessDlg& BrightnessPage() { return brightness_; }

private:
    CExposureBrightnessDlg brightness_;
};

#pragma once
// CExposureDlg: the "EXPOSURE" category's sheet ("Exposure"), with the pages that support the
// picture's pixel format, in this order: automatic exposure, brightness,
// levels, curves.
//
// Threads: the user-interface thread only.

#include "editing/pages/CurvesDlg.h"
#include "editing/pages/ExposureAutoDlg.h"
#include "editing/pages/ExposureBrightnessDlg.h"
#include "editing/pages/ExposureLevelsDlg.h"
#include "editing/pages/TabFilterSheet.h"

class CExposureDlg : public CTabFilterSheet {
public:
    explicit CExposureDlg(int pixelFormat);

    CExposureAutoDlg& AutoPage() { return auto_; }
    CExposureBrightnessDlg& BrightnessPage() { return brightness_; }
    CExposureLevelsDlg& LevelsPage() { return levels_; }
    CCurvesDlg& CurvesPage() { return curves_; }

private:
    CExposureAutoDlg auto_;
    CExposureBrightnessDlg brightness_;
    CExposureLevelsDlg levels_;
    CCurvesDlg curves_;
};

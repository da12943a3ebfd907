#include "editing/pages/ExposureDlg.h"

CExposureDlg::CExposureDlg(int pixelFormat) : CTabFilterSheet("Exposure")
{
    if (brightness_.SupportsPixelFormat(pixelFormat))
        AddPage(&brightness_);
}

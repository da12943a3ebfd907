#include "editing/pages/ExposureDlg.h"

CExposureDlg::CExposureDlg(int pixelFormat) : CTabFilterSheet("Exposure")
{
    for (CTabFilterPage* page : {static_cast<CTabFilterPage*>(&auto_), static_cast<CTabFilterPage*>(&brightness_)})
        if (page->SupportsPixelFormat(pixelFormat))
            AddPage(page);
}

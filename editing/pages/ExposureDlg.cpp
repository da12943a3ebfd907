#include "editing/pages/ExposureDlg.h"

CExposureDlg::CExposureDlg(int pixelFormat) : CTabFilterSheet("Exposure")
{
    for (CTabFilterPage* page : std::initializer_list<CTabFilterPage*>{&auto_, &brightness_, &levels_, &curves_})
        if (page->SupportsPixelFormat(pixelFormat))
            AddPage(page);
}

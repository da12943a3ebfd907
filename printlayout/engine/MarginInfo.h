#pragma once
// The printer's side of page margins: the smallest margins a printer can print on a page of a
// given size, read through Qt Print Support.
//
// User-interface thread only (the printer system is asked synchronously).

#include "printlayout/engine/Dimensions.h"

#include <string>

class CMarginInfo {
public:
    enum : int { MARGIN_NO_ERROR = 0, MARGIN_NO_PRINTER = 1 };

    // The margins of printer (the default printer when empty) for a page of size, in
    // millimetres; 0 and last error MARGIN_NO_PRINTER when there is no such printer, the
    // margin left as it was.
    static int ReadPrinterMargin(const std::string& printer, const CPageDim& size, CMarginDim* margin);
    static int GetLastError();
};

#pragma once
// The editor settings kept under the designer's key: the page manager's grid, margin and
// ruler settings and the frame's own (z-order, printer, tool-bar look). A missing value leaves
// what is there; "CustomMargin" is read but never written back.
//
// User-interface thread only.

#include "printlayout/engine/Page.h"

#include <string>

struct FrameSettings {
    int showZOrder = 0;
    int useMargin = 0;
    int customMargin = 0;
    int largeIcons = 1;
    int labels = 1; // the tool bar's localisation default until read
    std::string currentPrinter;
};

void LoadDesignerSettings(CLayoutSettings& layout, FrameSettings& frame);
void SaveDesignerSettings(const CLayoutSettings& layout, const FrameSettings& frame);

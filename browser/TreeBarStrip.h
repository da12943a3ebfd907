#pragma once
// What the Folders and Organize bars share of their easy-select strip: the bar's tree options
// say whether it shows and whether it has its tooltip, and the strip and the tree are placed in
// the bar's content area as LayOutTreeBar says.
//
// Threads: user-interface thread only.

#include "browser/BrowserOptionAccess.h"

class CTreeCtrlSelector;
class QWidget;

struct TreeStripOptions {
    bool show = false;
    bool tooltip = false;
};

template <class TreeOptions>
TreeStripOptions ReadTreeStripOptions(COptions* options, LockedSharedPtr<TreeOptions> (COptions::*area)())
{
    return WithOptions(options, area, [](TreeOptions& o) {
        return TreeStripOptions{o.showEasySelect != 0, o.enableEasySelectTooltip != 0};
    });
}

// Shows or hides the strip, with the tip as its tooltip or none.
void ApplyTreeStripOptions(CTreeCtrlSelector* strip, const TreeStripOptions& options, const char* tip);
// Places the strip and the tree (when there is one) in the content area.
void PlaceTreeBar(QWidget* content, CTreeCtrlSelector* strip, QWidget* tree, bool showStrip);

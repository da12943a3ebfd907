#pragma once
// The layout's sources in the program: the browser window's selections and the data-manager
// context's entries, folder listings and catalogue.

#include "discs/wizard/DiscLayout.h"

#include <memory>

class CDataManagerContext;
class IBrowser;

// Either may be null; what it would answer is then empty (and a catalogue query fails).
std::unique_ptr<LayoutSources> MakeBrowserSources(IBrowser* browser, ::CDataManagerContext* context);

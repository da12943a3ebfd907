#pragma once
// The working pieces of the about dialog (AppParts.h), apart from its modal run.
//
// Threads: user-interface thread only.

#include "platform/ui/Window.h"

#include <memory>
#include <string>
#include <vector>

class QDialog;
class QImage;
struct AboutBoxInfo;
struct AboutBoxSettings;

// The about box, not yet shown.
// The about box's settings for the description; the texts stay the description's, so it must
// outlive the settings.
AboutBoxSettings AboutBoxSettingsFor(const AboutBoxInfo& info);

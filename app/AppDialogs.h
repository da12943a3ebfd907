#pragma once
// The working pieces of the least print and about dialogs (AppParts.h), apart from
// their modal runs.
//
// Threads: user-interface thread only.

#include "platform/ui/Window.h"

#include <memory>
#include <string>
#include <vector>

class QDialog;
class QImage;
class QPrinter;
struct AboutBoxInfo;
struct AboutBoxSettings;

// Prints each picture that can be read on a page of its own, fitted to the page and centred;
// the pages printed.
int PrintPictures(QPrinter& printer, const std::vector<std::string>& entries);
// The same with the pictures held in memory in place of the files, when there are any.
int PrintPictures(QPrinter& printer, const std::vector<std::string>& entries, const std::vector<QImage>& prepared);

// The about box, not yet shown.
// The about box's settings for the description; the texts stay the description's, so it must
// outlive the settings.
AboutBoxSettings AboutBoxSettingsFor(const AboutBoxInfo& info);

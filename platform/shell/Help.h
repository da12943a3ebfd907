#pragma once
// Help files. A help file is a folder of HTML pages: "index.html" is its contents, and the
// page of the topic with the context id n is "n.html". A topic whose page is missing shows
// the contents. Pages open in the desktop's browser (ShellOpen).
//
// Threads: any.

#include "platform/base/Types.h"

#include <string>

namespace shell {

inline constexpr int kHelpContents = -1;

// The page that shows the topic (kHelpContents for the contents); "" when the folder holds
// neither the topic's page nor the contents.
std::string HelpPagePath(const std::string& helpFolder, int topic);

// Opens that page; ERROR_FILE_NOT_FOUND when there is none.
LONG OpenHelpPage(const std::string& helpFolder, int topic);

} // namespace shell

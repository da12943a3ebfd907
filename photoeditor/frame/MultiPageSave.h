#pragma once
// The Save As dialog of a picture with several pages: the file dialog of every encoder's
// format with the choice of one multi-page file, every page as a file of its own, or only the
// current page. A format whose encoder cannot put several pages into one file cannot be saved
// as one multi-page file.
//
// Threads: the user-interface thread.

#include "platform/base/Types.h"

#include <string>
#include <utility>
#include <vector>

class PlugInManager;
class QWidget;

struct MultiPageSaveRequest {
    DWORD format = 0;          // the format the dialog starts with, the chosen one out
    std::string initialFolder; // may be empty
    const char* optionsKey = nullptr;
    const char* optionsPrefix = nullptr;
    std::string path;                  // chosen path out
    std::vector<std::uint8_t> options; // options chosen in the dialog; dropped when the type changes
    const char* title = nullptr;       // null: the program's "save image as"
    bool offerMultiPage = true;
    int choice = 0; // 0 one multi-page file, 1 every page as a file, 2 the current page
};

// The encoder filter as (description, extension) pairs, from the manager's Save As filter.
std::vector<std::pair<std::string, std::string>> EncoderFilterList(PlugInManager& manager, DWORD format, int* selected);
// The choice the dialog shows for a format: the multi-page choice where the encoder writes
// several pages into one file, else every page as a file; the current page stays chosen.
int ChoiceForFormat(bool writesSeveralPages, int current);
// The name with its extension replaced by extension (added when it has none).
std::string WithExtension(const std::string& name, const std::string& extension);

// True when the user confirmed; the request then holds the path, format and choice.
bool RunMultiPageSaveDialog(QWidget* owner, PlugInManager& manager, MultiPageSaveRequest& request);

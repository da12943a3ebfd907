#pragma once
// The two destination lists of a naming page: the sub-folder names (today's date first, then the
// names typed before) and the recent parent folders, kept in the settings store under the page's
// own value names.
//
// Threads: user-interface thread.

#include <string>
#include <vector>

class QComboBox;
class QWidget;
class RegKey;

namespace acquire {

struct DestinationValueNames {
    const char* names;    // the sub-folder names typed before
    const char* nameMode; // 1 when today's date was the choice
    const char* folders;  // the recent parent folders, the chosen one first
};

// Fills the sub-folder list and the folder paths (the Pictures folder when none is kept).
void LoadDestinationLists(RegKey& key, const DestinationValueNames& values, QComboBox* subFolders,
                          std::vector<std::string>& folders);
// Shows the folder paths in the list (the Pictures folder by its name) with one selected.
void ShowDestinationFolders(QComboBox* list, const std::vector<std::string>& folders, int selected);
// Keeps both lists, the chosen entries first.
void SaveDestinationLists(RegKey& key, const DestinationValueNames& values, const QComboBox* subFolders,
                          const QComboBox* list, const std::vector<std::string>& folders);
// The folder picker of the naming page and dialog, opened at start; the chosen folder with its
// links resolved (a chosen link stands for the folder it leads to), empty when none was chosen.
std::string ChooseDestinationFolder(QWidget* parent, const std::string& start);

} // namespace acquire

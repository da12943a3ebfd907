#pragma once
// Excluding folders from the catalogue, and taking them back, on the user's command: the
// browser's and the viewer's "exclude" operation (IBrowser::ExcludeFolders) and the exclusion
// list of the options. Every entry is checked first, so that a table with one unfit entry
// changes no folder at all; excluding asks once (unless the browser's options say not to), and
// the folders then change on a worker while a progress box shows. What excluding does to the
// catalogue's records is the folder model's (CVirtualFolder::SetExcluded).
//
// Threads: SetEntriesExcluded on the user-interface thread; it returns after its worker ended.

#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <string>
#include <vector>

class CDataManagerContext;
class CDirRefTable;
class IBrowser;

enum : UINT {
    IDS_EXCLUDE_CONFIRM = 822,
    IDS_EXCLUDE_NOT_A_FOLDER = 850,
    IDS_EXCLUDE_ALREADY_EXCLUDED = 851,
    IDS_EXCLUDE_ALREADY_INCLUDED = 852,
    IDS_EXCLUDE_DONT_ASK = 853,
    IDS_EXCLUDED_FOLDERS = 1065,
    IDS_EXCLUDE_CANNOT_CHANGE = 1526,
};

// Excludes (exclude 1) or includes (0) the folders of the entries for the browser's
// data-manager context. 1 when the folders were changed; 0 when a check or the user stopped
// it, with nothing changed, or when the catalogue refused a folder. With interactive 0 no
// message or question is shown.
int SetEntriesExcluded(HWND parent, int exclude, const CDirRefTable& entries, IBrowser* browser, int interactive);

// The message box of the text (one of the strings above), with the caption and icon of the
// exclusion messages.
void ShowExclusionMessage(HWND parent, UINT textId);

// The folders a new catalogue keeps out, in order, each when it exists: the system folders
// (left out when the desktop folder lies inside one), the web browsers' caches under the user's
// cache folder, and the temporary folder.
std::vector<std::string> DefaultExclusionPaths();
// The entries of those folders, appended to table.
void BuildDefaultExclusionList(CDataManagerContext* context, CDirRefTable& table);
// Sets the folder at path excluded (a trailing separator is ignored); false when it is no
// folder or the catalogue refused.
bool ExcludeFolderPath(const std::string& path, CDataManagerContext* context);
// Excludes the default folders; the application calls it once it made a new, empty catalogue.
void ExcludeDefaultFolders(CDataManagerContext* context);

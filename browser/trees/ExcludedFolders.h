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

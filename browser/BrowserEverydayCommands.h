#pragma once
// The command ids and strings of the browser frame's everyday commands, and the window's side
// of the entry operations (BrowserEntryOwner), through which the clipboard's data and the
// paste of files report back to the frame.
//
// Threads: user-interface thread only.

#include "browser/BrowserPanes.h"
#include "browser/viewfilter/ViewFilter.h"
#include "model/FileOperation.h"
#include "platform/base/Types.h"

class CBrowser;

enum : UINT {
    // File
    ID_FILE_NEW_WINDOW = 2024,
    ID_FILE_NEW_FOLDER = 2025,
    ID_FILE_NEW_SHORTCUT = 2026,
    ID_FILE_ADD_TO_FAVOURITES = 2027,
    ID_FILE_PROPERTIES = 2029,
    ID_FILE_EXIT = 2030,
    ID_FILE_NEW_AMBRYX = 2082,
    ID_FILE_OPEN = 2102,
    ID_FILE_GENERATE_LIST = 2048,
    // Edit
    ID_EDIT_DELETE = 2031,
    ID_EDIT_RENAME = 2032,
    ID_EDIT_COPY_TO_FOLDER = 2033,
    ID_EDIT_MOVE_TO_FOLDER = 2034,
    ID_EDIT_SEARCH = 2035,
    ID_EDIT_COPY_PICTURE = 2036,
    ID_EDIT_SELECT_ALL = 2037,
    ID_EDIT_SELECT_FILES = 2038,
    ID_EDIT_SELECT_PICTURES = 2039,
    ID_EDIT_CLEAR_SELECTION = 2040,
    ID_EDIT_GO_TO_FILE = 2064,
    ID_EDIT_SELECT_RATING_1 = 2076,
    ID_EDIT_SELECT_RATING_5 = 2080,
    ID_EDIT_SELECT_UNRATED = 2081,
    ID_EDIT_CUT = 2103,
    ID_EDIT_COPY = 2104,
    ID_EDIT_PASTE = 2105,
    ID_EDIT_PASTE_INTO = 2108,
    ID_EDIT_RATING_FIRST = 2114,
    ID_EDIT_RATING_LAST = 2119,
    ID_EDIT_SET_CAPTION = 2412,
    ID_EDIT_INVERT_SELECTION = 2494,
    ID_EDIT_ADD_TO_BASKET = 2144,
    ID_EDIT_CLEAR_BASKET = 2381,
    ID_EDIT_REMOVE_FROM_BASKET = 2383,
    // Entries and panes
    ID_ENTRY_BROWSE = 2139,
    ID_ENTRY_REBUILD_THUMBNAILS = 2056,
    ID_WALLPAPER_CENTRE = 2178,
    ID_WALLPAPER_TILE = 2179,
    ID_WALLPAPER_RESTORE = 2180,
    ID_PATH_BOX_DROP_DOWN = 2194,
    ID_SCOPE_REMOVE_FOLDER = 2447,
    ID_SCOPE_REMOVE_MONTH = 2456,
    ID_CATEGORY_REMOVE_ALL = 6699,
    ID_CATEGORY_FIRST = 6200,
    ID_CATEGORY_LAST = 6698,
    ID_BATCH_RENAME = 2220,
    // Lists and sorting
    ID_SORT_PICK_EXTRA = 2422,
    ID_SORT_EXTRA = 2423,
    ID_DATABASE_EXCLUDE_FOLDER = 2546,
    ID_SHARE = 2851,
    ID_SHARE_SERVER_OPTIONS = 2854,
    // Panes, bars and window modes
    ID_PANE_LAYOUT_ONLY = 2003,
    ID_BAR_MENU = 2149,
    ID_BAR_MAIN_TOOLBAR = 2150,
    ID_BAR_TASK_PANE = 2151,
    ID_BAR_STATUS = 2152,
    ID_SCOPE_SHOW_FOLDERS = 2440,
    ID_SCOPE_SHOW_ORGANISE = 2443,
    ID_SCOPE_SHOW_CALENDAR = 2446,
    ID_VIEW_FULL_SCREEN = 2075,
    ID_VIEW_LEAVE_FULL_SCREEN = 2162,
    ID_VIEW_MAXIMISE_LIST = 2181,
    ID_FOCUS_NEXT_PANE = 2235,
    ID_FOCUS_PREVIOUS_PANE = 2229,
    ID_PROPERTIES_NEXT_PAGE = 2533,
    ID_PROPERTIES_PREVIOUS_PAGE = 2534,
    ID_PROPERTIES_QUICK_ENTRY = 2436,
    // Browsing and navigation
    ID_GO_BACK = 2172,
    ID_GO_FORWARD = 2021,
    ID_GO_UP = 2022,
    ID_REFRESH_ALL = 2143,
    ID_NEXT_PICTURE = 2153,
    ID_PREVIOUS_PICTURE = 2154,
    ID_CUSTOM_SORT = 2182,
    ID_SELECTIVE_BROWSING = 2437,
    ID_SCOPE_FOLDERS = 2438,
    ID_SCOPE_CLEAR_FOLDERS = 2439,
    ID_SCOPE_CATEGORIES = 2441,
    ID_SCOPE_CLEAR_CATEGORIES = 2442,
    ID_SCOPE_CALENDAR = 2444,
    ID_SCOPE_CLEAR_CALENDAR = 2445,
    ID_SCOPE_REMOVE_IMAGE_WELL = 2448,
    ID_SCOPE_REMOVE_UNCATEGORISED = 2449,
    ID_SCOPE_REMOVE_RATINGS = 2450,
    ID_SCOPE_REMOVE_RATING = 2451,
    ID_SCOPE_MATCH_ALL = 2452,
    ID_SCOPE_MATCH_ANY = 2453,
    ID_SCOPE_REMOVE_CATEGORIES = 2454,
    ID_SCOPE_REMOVE_CATEGORY = 2455,
    ID_CATEGORY_NEW = 2083,
    ID_CATEGORY_EMPTY = 2101,
    ID_CATEGORY_MATCH_ALL = 2097,
    ID_CATEGORY_MATCH_ANY = 2098,
    ID_CATEGORY_SUBCATEGORIES = 2099,
    ID_CALENDAR_YEAR = 2146,
    ID_CALENDAR_MONTH = 2147,
    ID_CALENDAR_DAY = 2148,
    ID_CALENDAR_PREVIOUS_DATE = 2377,
    ID_CALENDAR_NEXT_DATE = 2378,
};

// Strings of the everyday commands.
enum : UINT {
    IDS_PICTURE_NOT_COPIED = 605,
    IDS_CLEAR_IMAGE_BASKET = 755,
    IDS_TRANSFER_FAILED = 973,
    IDS_COPYING_PICTURE = 979,
    IDS_OPEN_TITLE = 1035,
    IDS_UNKNOWN_FORMAT = 1036,
    IDS_SORT_FIELD_LISTED = 1052,
    IDS_COPY_PICTURE_TITLE = 1479,
    IDS_REMOVE_ALL_CATEGORIES = 1480,
    IDS_STOP_SHARING = 10112,
};

// The frame's accelerators of these commands (a table of their own in the browser's module).
inline constexpr UINT IDR_BROWSER_EVERYDAY_KEYS = 9074;

// The basket's selected items leave it.
void RemoveBasketSelection(CImageBasketBar& basket);

// Registers the strings and keys of the everyday commands in the browser's module (once).
void RegisterEverydayResources();

// The window's side of the entry operations: a paste target's report of a cut, the paths that
// went, the folders shown, the scan and the new or changed entries all reach the frame.
class BrowserEntryOwner : public IEntryBrowser {
public:
    explicit BrowserEntryOwner(CBrowser& browser) : browser_(browser) {}

    HWND GetFrameWndFromIBrowser() override;
    void HandlePaste(int performed, int copied) override;
    void BrowseEntryList(const std::vector<std::string>& paths) override;
    void CopySelectedFolders(CDirRefTable& out) override;
    void ScanCurrentFolder() override;
    void UpdateEntry(const DirEntryRefCountPtr& entry, const CDirRefTable& entries, int flag) override;
    void NotifyEntries16(const CDirRefTable& entries) override;

private:
    CBrowser& browser_;
};

#pragma once
// The browser frame's numbers: its window messages, resources and commands, timers, the codes
// of the notices it sends its observers, the pane kinds that hold the focus, and the entry
// sources its IBrowser calls take.

#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <cstdint>

// Messages of the browser frame.
enum : UINT {
    WM_BROWSER_ENTRY_SCANNED = 32771, // (0, the entry's identity key)
    WM_BROWSER_BUSY_PROGRESS = 32774, // (done, total)
    WM_DEVICE_REQUEST = 32775,        // payload DeviceRequest
    WM_BROWSER_STARTUP = 32780,
    WM_OFFLINE_DISC_REQUEST = 32781,  // payload DeviceRequest
    WM_ONLINE_CLIENT_GONE = 1048,
    WM_ONLINE_SERVICES_LINK = 1049,
    WM_COLOR_SETTINGS = 1425,
    WM_TOTAL_SIZE_TEXT = 1050,        // payload TotalSizeText
    WM_SCANS_COMPLETED = 32773,       // (0, 0)
    WM_SHELL_CHANGE = 32779,          // (event, 0), payload the path
    WM_CREATE_DISC_REQUEST = 32782,   // payload the folder path
};

// The frame's resources and commands.
enum : UINT {
    IDR_BROWSER = 2,
    IDR_BROWSER_COMMAND_IMAGES = 478,
    IDR_BROWSER_BARS_MENU = 551,
    IDR_BROWSER_LIST_MENU = 410,
    IDR_BROWSER_BASKET_MENU = 411,
    ID_BROWSER_CUSTOMIZE = 2015,
    ID_BROWSER_RESET_LAYOUT = 2107,
    ID_BROWSER_MAIN_TOOLBAR = 0xE800,
    ID_BROWSER_STATUS_BAR = 0xE801,
    ID_BROWSER_BUSY_ANIMATION = 101,
};

// The frame's timers.
enum : UINT_PTR {
    kPendingPasteTimer = 6,
    kRefreshAllTimer = 7,
    kChangedFolderTimer = 8,
    kCommandStateTimer = 9,
    kListFocusTimer = 10,
};

// Notification codes the frame sends through its observer list.
enum : std::int32_t {
    kNotifyFocusedEntry = 11,
    kNotifyCurrentFolder = 13,
    kNotifyEntriesModified = 16,
    kNotifyEntriesChanged = 17,
    kNotifyFolderNames = 19,
    kNotifySearchStart = 28,
    kNotifySearchEnd = 29,
    kNotifyCatalogueChange = 31,
    kNotifyOptionsChanged = 32,
    kNotifyBrowseCompleted = 20,
    kNotifyFilterApplied = 30,
    kNotifyBrowseFinalBatch = 33,
    kNotifySearchBatch = 34,
    kNotifyReloadCategoryTree = 36,
    kNotifyClearCalendar = 37,
    kNotifyRefresh = 38,
    kNotifyResetList = 39,
    kNotifyCategoriesChanged = 42,
    kNotifyCategoryCounts = 43,
    kNotifyRefreshPreview = 45,
};

// Which pane holds the keyboard focus.
enum : int {
    kNoPane = -1,
    kFolderPane = 0,
    kCategoryPane = 1,
    kCalendarPane = 2,
    kImageBasketPane = 3,
    kFileListPane = 4,
    kSearchPane = 5,
    kPropertiesPane = 6,
};

// Entry sources of GetEntries, GetEntryCount and GetFocusedEntry.
enum : int {
    kSourceFileList = 0,
    kSourceImageBasket = 1,
    kSourceCurrentFolder = 2,
    kSourceFolderTree = 3,
    kSourceViewFilter = 4,
    kSourceFocused = 5,
};

#pragma once
// The browser's menus that are completed when they open. A menu is recognised by the command
// of a placeholder item it holds and its items are made again each time it opens, so opening
// it twice shows one set: the categories with their marks, the list modes, the sort columns,
// the editors, the plug-ins of each family, the photo-sharing and send items, the
// synchronisation projects and devices, and the create menu's plug-in commands. The items are
// id-keyed actions: each carries its command id as its data, as the frame's own actions do.
//
// The category items are numbered from 6200 to 6698 (6699 removes every category); categories
// past that range take the commands from 27000 on and go into a "more" sub-menu, so that each
// is an id-keyed command the window handles (and every menu that keeps only handled commands
// keeps it), and none runs into 6699 or another command.
//
// Threads: user-interface thread only.

#include "browser/PhotoEditors.h"
#include "core/DBRecords.h"
#include "platform/base/Types.h"
#include "platform/files/Volumes.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QMenu;

// Placeholder commands of the menu resources.
enum : UINT {
    ID_POPUP_SET_CATEGORY = 2529,
    ID_POPUP_LIST_MODES = 2140,
    ID_POPUP_SORT = 2141,
    ID_POPUP_MODIFY = 2168,
    ID_POPUP_PRINT_LAYOUT = 2858,
    ID_POPUP_EDITORS = 2215,
    ID_POPUP_PLUGIN_HELP = 2457,
    ID_POPUP_SHARING = 2391,
    ID_POPUP_SEND = 2404,
    ID_POPUP_SYNC_PROJECTS = 2542,
    ID_POPUP_CREATE = 2158,
    ID_POPUP_IMPORT = 2028,
    ID_POPUP_IMPORT_BUTTON = 2860,
    ID_EDIT_SYNC_PROJECTS = 2543,
    ID_EDIT_DEVICE_SYNC = 2863,
    ID_CREATE_PDF = 2535,
    ID_SORT_FIRST_COLUMN = 2621,
    ID_SORT_USER_FIELD = 2423,
    ID_SYNC_PROJECT_FIRST = 25000,
    ID_SYNC_PROJECT_LAST = 25999,
    ID_SYNC_DEVICE_FIRST = 26000,
    ID_SYNC_DEVICE_LAST = 26999,
    ID_CATEGORY_MENU_FIRST = 6200,
    ID_CATEGORY_MENU_LAST = 6698,
    ID_CATEGORY_MENU_REMOVE_ALL = 6699,
    ID_CATEGORY_MORE_FIRST = 27000,
    ID_CATEGORY_MORE_LAST = 29999,
};

// The command of the category item that the category menu builder numbered (from 6200 on):
// the number itself up to 6698, then the "more" commands in order; 0 past those (the item is
// left out).
UINT CategoryMenuCommand(UINT number);
// A command of a category item, in either range.
bool IsCategoryMenuCommand(UINT id);

// The plug-in families of the help menus: the placeholder of each, in the order they are
// looked for, and the first command of its items.
struct PlugInHelpFamily {
    UINT placeholder;
    UINT firstCommand;
    UINT lastCommand;
};
inline constexpr PlugInHelpFamily kPlugInHelpFamilies[] = {
    {2678, 2821, 2850}, // archive managers
    {2673, 2761, 2790}, // command extensions
    {2675, 2741, 2760}, // pane extensions
    {2676, 2679, 2710}, // image decoders
    {2677, 2711, 2740}, // image encoders
    {2674, 2791, 2820}, // cameras
};

// One command of a plug-in that the create menu lists.
struct PlugInMenuItem {
    UINT id = 0;
    std::string text;
};

// What the filling asks of the window.
class IPopupMenuSource {
public:
    virtual ~IPopupMenuSource() = default;
    // The frame's action of a command, with the text given when it is not empty.
    virtual QAction* CommandAction(UINT id, const QString& text) = 0;
    // The category menu: the category tree's sub-categories built into the menu, each item
    // with the command of its number (CategoryMenuCommand) remembered by the window; false
    // without a tree.
    virtual bool BuildCategoryMenu(QMenu& menu) = 0;
    // The status of a remembered category item: 0 none, 1 some, 2 all of the current entries;
    // -1 when the command is not a remembered category.
    virtual int CategoryStatus(UINT id) = 0;
    // The display names of the details columns, in order, and of the user's sort field ("" none).
    virtual std::vector<std::string> SortColumnNames() = 0;
    virtual std::string UserSortFieldName() = 0;
    virtual const STable_PhotoEditor* Editors() = 0;
    // The descriptions of a family's plug-ins in list order ("" for one that gives none).
    virtual std::vector<std::string> PlugInDescriptions(UINT placeholder) = 0;
    // The command-extension table has that command of the plug-in file.
    virtual bool HasCommandPlugIn(const char* fileName, int commandIndex) = 0;
    // The create menu's commands of command and pane plug-ins beyond the fixed table.
    virtual std::vector<PlugInMenuItem> CreateMenuPlugIns() = 0;
    // The plug-in help sub-menus, inserted before the action (null: at the end).
    virtual void InsertPlugInHelpMenus(QMenu& menu, QAction* before) = 0;
    // The catalogue's sync list in list order; false when it cannot be read.
    virtual bool ReadSyncList(std::vector<CDBSyncDeviceRec>* records) = 0;
};

// Completes the popup as it opens. False only while tool bars are customised (never here).
// The text of a row of the photo-sharing sub-menu as its menu gives it, before an update
// handler changes it; empty for a command the menu does not hold.
const char* SharingMenuText(UINT id);

bool PreparePopupMenu(QMenu& menu, IPopupMenuSource& source);

// The command id of an item (0 for separators, sub-menus and items without one).
UINT MenuCommandOf(const QAction* action);

// ---- Synchronisation records

bool IsSyncDevice(const CDBSyncDeviceRec& record);
bool IsSyncProject(const CDBSyncDeviceRec& record);
// The records of the kind that have a data block, in list order: number i is element i.
std::vector<const CDBSyncDeviceRec*> NumberedSyncRecords(const std::vector<CDBSyncDeviceRec>& records,
                                                         bool devices);
// A device's volume serial as its record writes it: an unsigned 32-bit decimal (leading blanks
// and digits; 0 when there are none; a number past 32 bits keeps its low 32 bits).
std::uint32_t ParseDeviceSerial(const std::string& text);
// The mount point of the first removable volume with the serial; "" when none is mounted.
std::string FindSyncDeviceRoot(std::uint32_t serial, const std::vector<files::VolumeInfo>& volumes);
// The mount point of the first mounted removable volume with the serial into root; false when
// none is mounted (BrowserFrameServices.cpp).
bool FindRemovableDriveBySerial(std::uint32_t serial, std::string* root);
// The user-visible mounted volumes of this machine.
std::vector<files::VolumeInfo> MountedVolumes();

#pragma once
// CommandExtensionTable: the commands of the command plug-ins as one window (a browser or a
// viewer) offers them. Every command gets a command identifier - the fixed one of a known
// plug-in's row, else 2548 plus the number of commands already in the table - and a placement
// (the first or second command menu, or none); the window's menus, tool bars and update
// handlers walk the table, and a command runs for the window's selection: each entry becomes
// a file record (archive members copied out to temporary files) under a progress dialog, the
// plug-in is loaded and called with the invoke context and the sixteen host services, and
// unloaded again when its use count returns to 0.
//
// Threads: the window's user-interface thread; the plug-in calls the services from that
// thread during the call only.

#include "platform/base/Types.h"
#include "platform/ui/Window.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <QIcon>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDirRefTable;
class CSelectionProperties;
class CX_PlugIn;
class IBrowser;
class PlugInManager;
class ProgressDialog;

// A known command plug-in: module file name, the menu slot its item is removed from when the
// module lacks the command, the command index and the fixed command identifier.
struct KnownCommandPlugIn {
    const char* fileName;
    int menuSlot;
    int commandIndex;
    UINT commandId;
};
const std::vector<KnownCommandPlugIn>& KnownCommandPlugIns();

// The identifiers the windows route to the command table.
inline constexpr UINT kFirstCommandExtensionId = 2548;
inline constexpr UINT kLastCommandExtensionId = 2600;

// What a command's enable conditions ask of a selection.
struct CommandSelection {
    int count = 0;
    bool someFile = false;
    bool someNotPlainPicture = false; // an item that is not a picture of a plain decoder format
    bool someFolder = false;
    bool someRoot = false;
    bool someReadOnly = false;
    bool someRealItem = false;     // an item of the file system itself
    bool someNotEncodable = false; // a picture no enabled encoder writes
    std::vector<DWORD> imageTypes; // one per item
};
// The selection summary's answers, with the items' image types.
CommandSelection CommandSelectionOf(const CSelectionProperties& summary, std::vector<DWORD> imageTypes);
bool IsCommandEnabled(const CxpCommandRecord& record, const CommandSelection& selection);

class CommandExtensionTable;

// One command of one plug-in.
class CCmdExtInfo {
public:
    CX_PlugIn* plugIn = nullptr; // the manager's
    int commandIndex = 0;
    int iconIndex = 0;
    WORD commandId = 0;
    int placement = 0; // 0 none, 1 the first command menu, 2 the second
    int known = 0;

    // Runs the command for the entries; bits 0 and 1 of the plug-in's result value when the
    // command succeeded (non-zero: the window refreshes its file list), else 0.
    int Invoke(HWND owner, const CDirRefTable& entries, IBrowser* browser);

private:
    friend class CommandExtensionTable;
    CommandExtensionTable* table_ = nullptr;
};

class CommandExtensionTable {
public:
    explicit CommandExtensionTable(PlugInManager& manager);
    ~CommandExtensionTable();
    CommandExtensionTable(const CommandExtensionTable&) = delete;
    CommandExtensionTable& operator=(const CommandExtensionTable&) = delete;

    // Rebuilds the entries from the enabled command plug-ins, in the manager's order.
    void Build();
    void SetMenuSlots(int first, int second, int third);
    int GetMenuSlot(int slot) const { return slot >= 0 && slot < 4 ? menuSlots_[slot] : -1; }

    int GetCount() const { return static_cast<int>(entries_.size()); }
    CCmdExtInfo* GetAt(int index) const;
    CCmdExtInfo* FindById(UINT commandId) const;
    const CxpCommandRecord* GetCommandRecord(UINT commandId) const;
    std::string GetMenuText(const CCmdExtInfo& entry) const;
    // Modules carry no icons here: a theme icon stands for every command.
    QIcon GetIcon(const CCmdExtInfo& entry, bool large) const;
    int CountUnknown() const;
    bool HasCommand(const char* fileName, int commandIndex) const;
    // The known rows whose module does not provide the row's command: their fixed items leave
    // the menus of their slots.
    std::vector<KnownCommandPlugIn> MissingKnownRows() const;
    static bool IsFixedId(UINT commandId);
    // 0 when no known row has the name.
    static UINT GetFixedId(const char* fileName);
    int RunCommand(HWND owner, const CDirRefTable& entries, UINT commandId, IBrowser* browser);
    int RunByFileName(HWND owner, const CDirRefTable& entries, const char* fileName, IBrowser* browser);

    // The browser the services that need a window use: the one of the last command run.
    IBrowser* GetServiceBrowser() const;
    // Called for every entry before the progress dialog pumps its messages (a test cancels
    // there).
    void SetProgressObserver(std::function<void(ProgressDialog& dialog, int index)> observer)
    {
        progressObserver_ = std::move(observer);
    }

    // The cursor of the window's menu code.
    int cursor = 0;

private:
    friend class CCmdExtInfo;

    PlugInManager& manager_;
    std::vector<std::unique_ptr<CCmdExtInfo>> entries_;
    int menuSlots_[4] = {-1, -1, -1, -1};
    std::function<void(ProgressDialog&, int)> progressObserver_;
};

// The services table that the invoke context carries.
CxServices CommandServices();

#pragma once
// Command identifiers: handlers and update handlers by id or id range, the targets that
// hold them, and the tables that menus, tool bars and accelerators are built from.
//
// A command travels a routing chain (focused pane, view, frame, application, see
// CommandFrame) and runs the first handler found. An update handler enables, checks or
// retitles its id; an id with no update handler is enabled exactly when some link of the
// chain has a handler for it.
//
// Threads: user-interface thread only. Resource tables may be registered from any thread
// before use; their entries must be static arrays.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

enum : UINT { ID_SEPARATOR = 0 };

// What an update handler decides for one id.
class CmdUI {
public:
    explicit CmdUI(UINT id) : id_(id) {}

    UINT Id() const { return id_; }
    void Enable(bool on = true) { enabled_ = on; }
    // 0 unchecked, 1 checked, 2 indeterminate.
    void SetCheck(int state = 1) { check_ = state; }
    void SetRadio(bool on = true)
    {
        check_ = on ? 1 : 0;
        radio_ = true;
    }
    void SetText(const char* text) { text_ = text ? text : ""; }

    bool IsEnabled() const { return enabled_; }
    std::optional<int> Check() const { return check_; }
    bool IsRadio() const { return radio_; }
    const std::optional<std::string>& Text() const { return text_; }

private:
    UINT id_;
    bool enabled_ = true;
    bool radio_ = false;
    std::optional<int> check_;
    std::optional<std::string> text_;
};

// Handlers by id and by inclusive id range; the first entry that covers an id wins.
class CommandMap {
public:
    using Handler = std::function<void(UINT id)>;
    using UpdateHandler = std::function<void(CmdUI& ui)>;

    void On(UINT id, std::function<void()> handler);
    void OnRange(UINT first, UINT last, Handler handler);
    void OnUpdate(UINT id, UpdateHandler handler);
    void OnUpdateRange(UINT first, UINT last, UpdateHandler handler);

    bool Run(UINT id) const;
    bool Update(CmdUI& ui) const;
    bool Handles(UINT id) const;
    // The ids that have handlers, as inclusive ranges in the order they were given (a single
    // id is a range of one); for the checks that every handled command is within a user's reach.
    std::vector<std::pair<UINT, UINT>> HandledRanges() const;

private:
    struct Entry {
        UINT first;
        UINT last;
        Handler run;
    };
    struct UpdateEntry {
        UINT first;
        UINT last;
        UpdateHandler update;
    };
    std::vector<Entry> commands_;
    std::vector<UpdateEntry> updates_;
};

// One link of a routing chain. Derived classes fill Commands() in their constructor, or
// override the three calls to route further themselves.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    CommandMap& Commands() { return commands_; }
    const CommandMap& Commands() const { return commands_; }

    virtual bool OnCommand(UINT id) { return commands_.Run(id); }
    virtual bool OnUpdateCommand(CmdUI& ui) { return commands_.Update(ui); }
    virtual bool HasCommandHandler(UINT id) const { return commands_.Handles(id); }

private:
    CommandMap commands_;
};

// ---- Resource tables of a module ---------------------------------------------------------

enum : UINT {
    MF_GRAYED = 0x0001,
    MF_CHECKED = 0x0008,
    MF_POPUP = 0x0010,
    MF_END = 0x0080,
    MF_SEPARATOR = 0x0800,
};

// A menu as a flat table: an MF_POPUP entry opens a sub-menu (its text is the title), the
// entries that follow belong to it, and an MF_END entry closes it. An item's text may carry
// an '&' mnemonic and, after a tab, the shortcut shown beside it.
struct MenuResource {
    UINT flags;
    UINT id;
    const char* text;
};

enum : BYTE {
    FVIRTKEY = 0x01,
    FSHIFT = 0x04,
    FCONTROL = 0x08,
    FALT = 0x10,
};

// key is a virtual-key code with FVIRTKEY, else a character.
struct AcceleratorResource {
    BYTE flags;
    WORD key;
    WORD id;
};

// Tool bar buttons in order; id ID_SEPARATOR is a gap. icon is a freedesktop icon name
// (may be null: the button shows its text).
struct ToolBarResource {
    UINT id;
    const char* icon;
};

void RegisterMenu(HINSTANCE instance, UINT menuId, const MenuResource* table, std::size_t count);
void RegisterAccelerators(HINSTANCE instance, UINT tableId, const AcceleratorResource* table, std::size_t count);
void RegisterToolBar(HINSTANCE instance, UINT toolBarId, const ToolBarResource* table, std::size_t count);

template <std::size_t N>
void RegisterMenu(HINSTANCE instance, UINT menuId, const MenuResource (&table)[N])
{
    RegisterMenu(instance, menuId, table, N);
}
template <std::size_t N>
void RegisterAccelerators(HINSTANCE instance, UINT tableId, const AcceleratorResource (&table)[N])
{
    RegisterAccelerators(instance, tableId, table, N);
}
template <std::size_t N>
void RegisterToolBar(HINSTANCE instance, UINT toolBarId, const ToolBarResource (&table)[N])
{
    RegisterToolBar(instance, toolBarId, table, N);
}

struct MenuTable {
    const MenuResource* items = nullptr;
    std::size_t count = 0;
};
struct AcceleratorTable {
    const AcceleratorResource* items = nullptr;
    std::size_t count = 0;
};
struct ToolBarTable {
    const ToolBarResource* items = nullptr;
    std::size_t count = 0;
};

// Empty tables (count 0) when the module has none under that id.
MenuTable FindMenu(HINSTANCE instance, UINT menuId);

// Fills the menu with the popup-th popup of the table's top level (its sub-menus too), each
// item's action carrying the item's id as its data; false when there is no such popup.
class QMenu;
bool BuildMenuPopup(QMenu& menu, const MenuTable& table, int popup);
AcceleratorTable FindAccelerators(HINSTANCE instance, UINT tableId);
ToolBarTable FindToolBar(HINSTANCE instance, UINT toolBarId);

// The Qt key sequence of an accelerator entry ("Ctrl+O"); empty for a key it cannot name.
std::string AcceleratorKeyText(const AcceleratorResource& accelerator);

#pragma once
// CPaneExtensions: the panes of the pane plug-ins as one browser window offers them. Every
// pane gets a command identifier (2601 plus the number of panes already in the table); the
// window opens a pane by its identifier, and the plug-in then makes the pane's window a child
// of the window the browser gives. The table asks a pane before it closes (codes 1 and 2),
// tells the visible panes when the window's content changed (code 3, when the window notifies
// its observers with code 11) and offers them keyboard messages first; all of it goes through
// the calls the plug-in gave back when the pane started. A plug-in stays loaded while any of
// its panes is open.
//
// Threads: the window's user-interface thread.

#include "core/Observer.h"
#include "platform/base/Types.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class IBrowser;
class PX_PlugIn;
class PlugInManager;

inline constexpr UINT kFirstPaneExtensionId = 2601;
inline constexpr UINT kLastPaneExtensionId = 2620;

// One pane of one plug-in.
struct CPaneInfo {
    PX_PlugIn* plugIn = nullptr; // the manager's
    int paneIndex = 0;
    WORD commandId = 0;
    int iconIndex = 0;
    int placement = 0; // 0 none, 1 the first command menu, 2 the second
    UINT message = 0;
    QPointer<QWidget> window; // null while the pane is closed
    const PxpPaneCalls* calls = nullptr;
    bool open = false; // started and not closed (its window may have gone with its parent)
};

class CPaneExtensions : public Observer {
public:
    explicit CPaneExtensions(PlugInManager& manager);
    ~CPaneExtensions() override;
    CPaneExtensions(const CPaneExtensions&) = delete;
    CPaneExtensions& operator=(const CPaneExtensions&) = delete;

    // Remembers the window (null: none), observes it and rebuilds the entries from the enabled
    // pane plug-ins.
    void Build(IBrowser* window);
    int GetCount() const { return static_cast<int>(entries_.size()); }
    CPaneInfo* GetAt(int index) const;
    WORD GetId(const CPaneInfo& entry) const { return entry.commandId; }
    std::string GetMenuText(const CPaneInfo& entry) const;
    QIcon GetIcon(const CPaneInfo& entry, bool large) const;
    // 1 when the pane started and its window fills the parent, else 0.
    int StartPane(CPaneInfo& entry, void* hostContext, QWidget* parent);
    int StartById(QWidget* parent, UINT commandId);
    QWidget* GetWindowById(UINT commandId) const;
    int QueryClose(CPaneInfo& entry);
    int ClosePane(CPaneInfo& entry);
    // 0 only when the pane of that window refused.
    int ClosePaneOfWindow(QWidget* window);
    // 1 as soon as a visible pane consumed the message.
    int PreTranslateMessage(const LvxMessage& message);
    void NotifyContentChanged();
    bool Update(Observable* observable, void* hint) override;

    IBrowser* GetWindow() const { return window_; }

    // The cursor of the window's menu code.
    int cursor = 0;

private:
    void Forget(CPaneInfo& entry);
    intptr_t Notify(CPaneInfo& entry, int32_t code);

    PlugInManager& manager_;
    IBrowser* window_ = nullptr;
    UINT message_ = 0;
    std::vector<std::unique_ptr<CPaneInfo>> entries_;
};

// The services table of the start record.
PxpServices PaneServices();

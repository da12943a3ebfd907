#pragma once
// CLumvexMenuBar: the menu bar of the program's frames. Its menus are the frame's, built from
// the frame's menu resource. As one of them opens, the bar first takes away the items of the
// known command plug-ins whose module lacks the row's command (from the menu of the row's
// key), and in the browser then adds the plug-in commands and panes of the menu's key at its
// end after one separator, in place of the placeholders 2158 (key 1) and 2159 (key 2). The
// bar runs before the frame completes the same menu, and its items are made again at every
// opening, so a menu shows one set. It never keeps a customised layout, and it is disabled
// while hidden.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"

#include <QMenuBar>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CommandFrame;
class QActionEvent;

// The frame's record of plug-in menu items, as the bar reads it.
class IPlugInMenuRecord {
public:
    virtual ~IPlugInMenuRecord() = default;
    // The top-level menu position of a key (0, 1 or 2); -1 when the key has none.
    virtual int MenuPosition(int key) = 0;
    // Whether the window's command plug-ins have the module's command (names compared without
    // regard to case).
    virtual bool HasCommand(const char* fileName, int commandIndex) = 0;
    // The key's items that are not hidden, commands first, then panes: (command id, text).
    virtual std::vector<std::pair<UINT, std::string>> Items(int key) = 0;
};

class CLumvexMenuBar : public QMenuBar {
public:
    enum : UINT {
        kMenuBarId = 0xE806,
        ID_FIRST_PLUGIN_PLACEHOLDER = 2158,
        ID_SECOND_PLUGIN_PLACEHOLDER = 2159,
    };
    enum : int { kBrowserMode = 1, kViewerMode = 2 };

    CLumvexMenuBar(CommandFrame& frame, QWidget* parent);
    ~CLumvexMenuBar() override;

    // Takes the record, the mode and the four menu positions; the frame then loads its menu
    // into the bar.
    void CreateMenuBar(std::unique_ptr<IPlugInMenuRecord> record, int mode, const std::array<int, 4>& positions);
    // The bar's layout is never read or written: both answer success.
    bool LoadState() const { return true; }
    bool SaveState() const { return true; }
    void setVisible(bool visible) override;

    // What the bar does to one of its menus before it shows: RemoveMissingPlugInItems, then
    // for the browser InsertPlugInItems.
    void AdjustMenu(QMenu* menu);
    void RemoveMissingPlugInItems(QMenu* menu);
    void InsertPlugInItems(QMenu* menu);

    int GetMode() const { return mode_; }
    const std::array<int, 4>& GetPositions() const { return positions_; }
    int showOnList = 0;

protected:
    void actionEvent(QActionEvent* event) override;

private:
    // The top-level position of the menu; -1 when it is none of the bar's.
    int PositionOf(const QMenu* menu) const;
    void AppendItems(QMenu* menu, UINT placeholder, int key);

    CommandFrame& frame_;
    std::unique_ptr<IPlugInMenuRecord> record_;
    int mode_ = 0;
    std::array<int, 4> positions_{-1, -1, -1, -1};
};

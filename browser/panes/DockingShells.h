#pragma once
// The program's shells over Qt's docking: the docked panes, the tool bars and the status bar
// keep Qt's behaviour except for the few decisions made here (which drops a pane accepts, how
// small a pane may get, the one-pixel frames, tool-bar button labels and drop-down menus,
// swallowed status texts).
//
// Qt has no auto-hide for dock widgets, so a pane never auto-hides, and no customisation mode,
// so every customisation branch answers "off".
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"

#include <QDockWidget>
#include <QMargins>
#include <QPointer>
#include <QProxyStyle>
#include <QStatusBar>
#include <QToolBar>

#include <functional>

class CommandFrame;
class QMainWindow;
class QMenu;
class QToolButton;

// The menu resource whose sub-menus drop down from tool-bar buttons, and the one exception.
enum : UINT {
    IDR_TOOLBAR_MENUS = 400,
    IDR_EDIT_MENU = 2,
    ID_EDIT_DROPDOWN_COMMAND = 2169,
};

// Whether a dragged pane may be dropped on a docked pane (onTabbedContainer false) or on a
// tabbed container (true). inZone: the cursor lies over the target's caption or tab area, so the
// drop would make tabs. A dragged window that is no docking pane counts as tabbable.
bool CanDockOnto(bool draggedIsPane, bool draggedTabbable, bool targetTabbable, bool inZone, bool onTabbedContainer);

// The one-pixel frame of a docked pane: left, right and bottom while it is docked and not one of
// several tabs; none while it floats or shares a tab group.
QMargins PaneFrameMargins(bool floating, int tabCount);
// The frame of a tab group: one pixel on the same three sides while it holds more than one tab.
QMargins TabGroupFrameMargins(int tabCount);

class CLumvexDockingControlBar : public QDockWidget {
public:
    static constexpr int kMinimumSize = 100;

    CLumvexDockingControlBar(const QString& title, QWidget* parent);

    // Made by the derived panes at their first show.
    virtual void CreateContent() {}
    bool IsContentCreated() const { return contentCreated_ != 0; }

    // Never true: Qt's dock widgets do not auto-hide.
    bool CanAutoHide() const { return false; }
    // Whether the pane may become a tab of another; true unless a derived pane refuses.
    virtual bool CanBeAttached() const { return canBeAttached_; }
    void SetCanBeAttached(bool can) { canBeAttached_ = can; }

    // Sets the content margins for the pane's docking state; called on every change of it.
    void UpdateFrame();

    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    // A pane that makes its content before its first show (at its creation) says so.
    void SetContentCreated() { contentCreated_ = 1; }

private:
    int contentCreated_ = 0;
    bool canBeAttached_ = true;
};

// The pane of a pane-extension plug-in: it hosts the plug-in's window (not owned) over its whole
// client area, and closes only when the browser says the hosted window may close.
class CLumvexPaneExtBar : public CLumvexDockingControlBar {
public:
    using CanClose = std::function<bool(QWidget* hosted)>;

    CLumvexPaneExtBar(const QString& title, QWidget* parent, CanClose canClose);
    // Hands the hosted window back unparented: it is the plug-in's to destroy.
    ~CLumvexPaneExtBar() override;

    // Nothing for none.
    void AttachPaneWindow(QWidget* window);
    QWidget* HostedWindow() const { return hosted_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CanClose canClose_;
    QPointer<QWidget> hosted_;
};

// Qt cannot refuse a tab drop per pane: after a drop, every pane that refuses tabbing but sits in
// a tab group is docked beside its group instead, and every pane's frame is brought up to date.
void EnforceTabbing(QMainWindow& frame);

// A command string's label and drop-down choice: "prompt\ntext\nflags". Without a third part the
// button is left alone (styled false).
struct ButtonStyle {
    bool styled = false;
    QString text;
    bool showText = false;
    int subMenu = -1; // -1: no drop-down; "D" without digits selects 0
};
ButtonStyle ParseButtonStyle(const char* commandString);

class CLumvexToolBar : public QToolBar {
public:
    CLumvexToolBar(const QString& title, QWidget* parent);

    // Gives each button the label and drop-down menu its command string's third part names
    // ("T": text beside the icon; "Dn": sub-menu n of the menu resource 400). Commands that keep
    // their own action offer the menu through an arrow; the others open it when pressed.
    void ApplyButtonStyles(CommandFrame& frame);
    // Puts the frame's actions of the tool-bar resource on the bar, so that its buttons are the
    // frame's commands wherever the bar sits; false when the resource does not exist.
    bool LoadToolBar(CommandFrame& frame, UINT toolBarId);

    bool IsCursorOverButton(UINT id) const;
    void MoveCursorToButton(UINT id) const;
    QToolButton* ButtonOf(UINT id) const;

    int showOnList = 0;
    int gradientDirection = 0;
    int gradientFlag = 0;
    // Qt has no tool-bar customisation mode.
    static bool InCustomizationMode() { return false; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The sub-menu at position of the module's menu, built with the frame's actions; null when the
// menu or the position does not exist.
QMenu* BuildSubMenu(CommandFrame& frame, UINT menuId, int position, QWidget* parent);

class CLumvexStatusBar : public QStatusBar {
public:
    explicit CLumvexStatusBar(QWidget* parent);

    // While set, texts put on the bar (status tips among them) are dropped.
    void SetSwallowText(bool swallow) { swallowText_ = swallow; }
    void ClearContextMenuFlag() { contextMenu_ = false; }
    bool HasContextMenu() const { return contextMenu_; }
    void ShowSizeGrip(bool show);

private:
    bool swallowText_ = false;
    bool contextMenu_ = true;
};

// The program's look of bars, buttons, menus, captions, tabs and splitters, drawn in the pane
// colours: the browser makes it the application's style when it is created. What it does not
// decide is drawn by the style beneath it.
class CLumvexVisualStyle : public QProxyStyle {
public:
    CLumvexVisualStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

    // The highlighted menu item's fill and frame, and the checked button's frame.
    static QColor MenuHighlightFill() { return QColor(255, 238, 194); }
    static QColor MenuHighlightFrame() { return QColor(0, 45, 150); }
    static QColor CheckedFrame() { return QColor(49, 106, 197); }

private:
    void DrawBarBackground(QPainter* painter, const QRect& rect, const QWidget* widget) const;
    void DrawButtonInterior(QPainter* painter, const QStyleOption* option) const;
};

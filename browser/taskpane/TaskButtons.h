#pragma once
// The task pane's buttons: small owner-drawn objects, not windows, that know their text, icon
// and command, measure and draw themselves into their list window, answer hit tests and act
// on a click. The plain command button, the menu button (split: a command and a menu behind
// its arrow; drop-down: only the menu), the overflow chevron of a task list, and the
// navigation bar's large buttons, menu button and separator.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Commands.h"

#include <QImage>
#include <QPoint>

#include <functional>
#include <string>
#include <vector>

class CommandFrame;
class CLumvexCommand;
class QMenu;
class QPainter;
class QWidget;

// The fallback icon of every button whose own icon has no usable picture.
enum : UINT { IDI_TASK_FALLBACK = 357 };

// Hit-test answers of a button.
enum : int {
    kHitButton = 0,
    kHitArrow = 1,
    kHitNone = 2,
};

// A popup of a menu resource: its table and the index of its first entry. Empty when the
// resource or the popup does not exist.
struct SubMenuRef {
    MenuTable table;
    std::size_t index = 0;
    bool IsEmpty() const { return table.count == 0; }
};

// The popup at a top-level position of a menu resource, with its title as the table holds it
// (an empty text and reference when there is none).
SubMenuRef FindPopupMenu(HINSTANCE instance, UINT menuId, int position, std::string* title = nullptr);
// Fills a menu with the popup's entries: items carry their id as the action's data; nested
// popups become sub-menus.
void FillMenuFromResource(QMenu& menu, const SubMenuRef& popup);

// A button's text: the part after the first line break when there is one and it is not empty,
// else the part before it; then every single '&' is removed and every "&&" kept.
std::string ButtonText(const char* commandString);
std::string StripSingleAmpersands(const std::string& text);

// Loads the buttons' icons: a picture of the program's module, else the commands' one table's,
// else the fallback icon; and draws them, greyed or hot.
class CIconRenderer {
public:
    explicit CIconRenderer(HINSTANCE instance);
    // The icon's picture at size x size, else the fallback's; null only when neither exists.
    QImage Load(UINT iconId, int size) const;
    void Draw(QPainter& painter, const QPoint& at, const QImage& image, bool disabled, bool hot) const;

private:
    HINSTANCE instance_;
};

// Shows a button's submenu and waits for the choice: the chosen command id, 0 for none. Tests
// replace it; the default runs the menu at the screen point.
using MenuTracker = std::function<UINT(QMenu& menu, const QPoint& screenPoint)>;
void SetMenuTracker(MenuTracker tracker);
UINT TrackMenu(QMenu& menu, const QPoint& screenPoint);

class CDDBarButton {
public:
    // Text and icon from the id's string; id 0 makes a button without a command.
    CDDBarButton(UINT commandId, int category);
    CDDBarButton(const CDDBarButton&) = delete;
    CDDBarButton& operator=(const CDDBarButton&) = delete;
    virtual ~CDDBarButton() = default;

    virtual int GetWidth() const;
    // Draws into the rectangle; with storeRect the rectangle becomes the button's first.
    virtual void Draw(QPainter& painter, const RECT& rect, bool pressed, const CIconRenderer& icons,
                      bool storeRect);
    // kHitButton, kHitArrow (a menu button's arrow part) or kHitNone.
    virtual int HitTest(const QPoint& point) const;
    virtual void OnClick(CommandFrame* target, QWidget* list, int x, int y);
    // Whether the button is a menu button (its submenu goes into the overflow menu).
    virtual const SubMenuRef* GetSubMenu() const { return nullptr; }

    bool IsHot() const { return hot_ != 0; }
    void SetHot(bool hot) { hot_ = hot ? 1 : 0; }
    bool IsDisabled() const { return disabled_ != 0; }
    void SetDisabled(bool disabled) { disabled_ = disabled ? 1 : 0; }
    UINT GetCommandId() const { return commandId_; }
    UINT GetIconId() const { return iconId_ & 0xFFFF; }
    int GetCategory() const { return category_; }
    const RECT& GetRect() const { return rect_; }
    void ClearRect() { rect_ = RECT{0, 0, 0, 0}; }
    const std::string& GetText() const { return text_; }
    void SetTextSize(int width, int height)
    {
        textWidth_ = width;
        textHeight_ = height;
    }
    int GetTextWidth() const { return textWidth_; }
    int GetTextHeight() const { return textHeight_; }

protected:
    // The hot gradient (swapped and moved by a pixel when pressed) and the hot-light frame.
    void DrawHotBackground(QPainter& painter, RECT rect, bool pressed) const;
    bool InRect(const QPoint& point) const;

    std::string text_;
    int textWidth_ = 0;
    int textHeight_ = 0;
    UINT commandId_ = 0;
    UINT iconId_ = 0;
    RECT rect_{0, 0, 0, 0};
    int hot_ = 0;
    int disabled_ = 0;
    int category_ = 0;
};

class CDDBarMenuButton : public CDDBarButton {
public:
    // A split button: the command's text and icon, the submenu behind the arrow.
    CDDBarMenuButton(UINT commandId, int category, SubMenuRef subMenu);
    // A drop-down button: no command; number gives the icon only.
    CDDBarMenuButton(const std::string& text, int category, SubMenuRef subMenu, UINT number);

    int GetWidth() const override;
    void Draw(QPainter& painter, const RECT& rect, bool pressed, const CIconRenderer& icons, bool storeRect) override;
    int HitTest(const QPoint& point) const override;
    void OnClick(CommandFrame* target, QWidget* list, int x, int y) override;
    const SubMenuRef* GetSubMenu() const override { return &subMenu_; }
    bool IsSplit() const { return commandId_ != 0; }

protected:
    // The three-row arrow (5, 3, 1 pixels) whose top row starts at (x, y).
    void DrawArrow(QPainter& painter, int x, int y) const;
    void OpenSubMenu(CommandFrame* target, QWidget* list);

    SubMenuRef subMenu_;
};

class CDDBarCustomizeButton : public CDDBarButton {
public:
    explicit CDDBarCustomizeButton(QWidget* owner);

    virtual void DrawOverflow(QPainter& painter, const RECT& rect, bool pressed, const CIconRenderer& icons);
    void OnClick(CommandFrame* target, QWidget* list, int x, int y) override;
    void SetOverflowCommands(const std::vector<CLumvexCommand*>& commands) { overflow_ = commands; }
    const std::vector<CLumvexCommand*>& GetOverflowCommands() const { return overflow_; }
    // The overflow menu: each command's text and id, a menu button as a submenu of its items
    // only. The caller owns it; its actions route their ids to the target.
    QMenu* BuildOverflowMenu(CommandFrame* target) const;

private:
    QWidget* owner_;
    std::vector<CLumvexCommand*> overflow_;
};

class CNavBarButton : public CDDBarButton {
public:
    explicit CNavBarButton(UINT commandId);
    int GetWidth() const override;
    void Draw(QPainter& painter, const RECT& rect, bool pressed, const CIconRenderer& icons, bool storeRect) override;
    virtual bool IsSeparator() const { return false; }
};

// Draws the navigation bar's large icon with the text below it.
void DrawNavigationFace(const CDDBarButton& button, QPainter& painter, const RECT& rect, const CIconRenderer& icons);

class CNavBarMenuButton : public CDDBarMenuButton {
public:
    // The id gives text and icon only: a click anywhere opens the submenu.
    CNavBarMenuButton(UINT id, SubMenuRef subMenu);
    int GetWidth() const override;
    void Draw(QPainter& painter, const RECT& rect, bool pressed, const CIconRenderer& icons, bool storeRect) override;
};

class CNavBarSeperator : public CNavBarButton {
public:
    CNavBarSeperator();
    int GetWidth() const override { return 2; }
    void Draw(QPainter& painter, const RECT& rect, bool pressed, const CIconRenderer& icons, bool storeRect) override;
    int HitTest(const QPoint&) const override { return kHitNone; }
    bool IsSeparator() const override { return true; }
};

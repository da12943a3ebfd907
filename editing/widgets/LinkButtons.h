#pragma once
// Two buttons of the editing library:
// - CSurveyButton drives the preview bar's survey window while it is held: a press and a release
//   tell the parent (the preview bar shows the window and starts or ends the drag), and every
//   move is handed to the survey window as a move of its own, offset from the point the bar
//   chose for the press.
// - CHyperlinkBtn is a link drawn with an icon, a gradient background and hover feedback (the
//   category chooser's links): entering its hot area turns it hot, posts kLinkHot to the parent
//   and shows the hand pointer; leaving posts kLinkCold. A press off the hot area does nothing,
//   and a pressed link stays hot until the button is released.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/Window.h"

#include <QFont>
#include <QPushButton>

#include <memory>
#include <string>

enum : UINT {
    kSurveyPressed = WM_USER + 1,  // sent to the parent, no arguments
    kSurveyReleased = WM_USER + 2, // sent to the parent, no arguments
    kSurveyTrack = WM_USER + 28,   // sent to the survey window after each move, lParam 1
    kSurveyMouseMove = 0x0200,     // the move handed on: lParam x | y << 16 (16 bits each)
    kLinkHot = WM_USER + 1,        // posted to the parent, lParam the link's handle
    kLinkCold = WM_USER + 2,       // posted to the parent, lParam the link's handle
};

class CSurveyButton : public QPushButton {
public:
    explicit CSurveyButton(QWidget* parent = nullptr);

    bool SubclassDlgItem(int id, QWidget* dialog);

    // Written by the preview bar before a drag: the survey window's point for the press, and
    // the window itself.
    int baseX = 0;
    int baseY = 0;
    HWND target = nullptr;
    // Where the button was pressed, client pixels.
    int pressX = 0;
    int pressY = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void TellParent(UINT message);
};

class CHyperlinkBtn : public QPushButton {
public:
    explicit CHyperlinkBtn(QWidget* parent = nullptr);
    ~CHyperlinkBtn() override;

    bool SubclassDlgItem(int id, QWidget* dialog);

    // The text from the module's string table, or given; the icon group's 32-bit picture of
    // iconSize x iconSize. A bold link is hot over its whole width, any other over its text.
    void Setup(HINSTANCE module, UINT iconGroup, UINT textId, int iconSize, BOOL bold, BOOL underline);
    void Setup(HINSTANCE module, UINT iconGroup, const std::string& text, int iconSize, BOOL bold, BOOL underline);
    void SetText(const std::string& text);
    const std::string& GetText() const { return text_; }
    void SetBackgroundColors(COLORREF left, COLORREF right);
    void SetTextColor(COLORREF colour) { textColor_ = colour; }
    void SetHotTextColor(COLORREF colour) { hotTextColor_ = colour; }

    bool IsHot() const { return hot_; }
    bool IsPressed() const { return pressed_; }
    // Icon size + text width + 15: where a non-bold link's hot span ends.
    int TextExtent() const { return textExtent_; }
    // 0 disabled, 2 pressed or hot, 1 otherwise.
    int DrawState() const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool InHotArea(QPoint point) const;
    void Enter();
    void Leave();
    void Measure();
    void PaintBackground(QPainter& painter, const QRect& r) const;

    COLORREF leftColor_;
    COLORREF rightColor_;
    COLORREF textColor_;
    COLORREF hotTextColor_;
    HBITMAP icon_ = nullptr;
    std::string text_;
    QFont normalFont_;
    QFont hotFont_;
    bool pressed_ = false;
    bool hot_ = false;
    int textExtent_ = 0;
    bool bold_ = false;
    int iconSize_ = 16;
};

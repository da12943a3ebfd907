#pragma once
// Two static texts that dialogs and panes subclass:
// - CLabel: its own colours and font, a solid or two-colour gradient background, 3D text,
//   rotation, flashing, a tooltip, and optionally a link (a web address, or mail to its text);
// - CMyHyperLink: a text that looks like a link (underlined, blue, red under the pointer) and
//   opens its target or tells its parent when clicked.
//
// Links open only web (http, https) and mail addresses, in the desktop's applications; a mail
// link's address is percent-encoded into its "mailto:" URL. A label whose text or target came
// from outside therefore never starts a program or opens a file.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/ui/SystemLook.h"
#include "platform/ui/Window.h"

#include <QCursor>
#include <QLabel>

#include <optional>
#include <string>

// The code of the WM_NOTIFY a label sends its parent when clicked with "notify parent" set.
inline constexpr UINT kLabelClickNotify = 33280;
// Sent to the parent by a CMyHyperLink with "notify parent" set (wParam: its control id).
inline constexpr UINT kHyperLinkClicked = WM_USER + 101;

class CLabel : public QLabel, public MessageHandler {
public:
    explicit CLabel(QWidget* parent = nullptr);

    // Takes the place of the dialog's static control with that id, keeping its text and style.
    bool SubclassDlgItem(int id, QWidget* dialog);

    // Every change repaints; each returns the label, so that calls chain.
    virtual CLabel& SetBackground(COLORREF colour, COLORREF endColour = 0, bool gradient = false);
    virtual CLabel& SetTextColor(COLORREF colour);
    virtual CLabel& SetText(const char* text);
    virtual CLabel& SetBold(bool on);
    virtual CLabel& SetFontName(const char* face, BYTE charSet = DEFAULT_CHARSET);
    virtual CLabel& SetUnderline(bool on);
    virtual CLabel& SetItalic(bool on);
    virtual CLabel& SetFontSize(int points);
    virtual CLabel& SetSunken(bool on);
    virtual CLabel& SetBorder(bool on);
    virtual CLabel& SetTransparent(bool on);
    // Timer 1 every 500 ms toggles the flash phase; off stops it.
    virtual CLabel& FlashText(bool on);
    virtual CLabel& FlashBackground(bool on);
    virtual CLabel& SetLink(bool on, bool notifyParent);
    // Null: the default cursor.
    virtual CLabel& SetLinkCursor(const QCursor* cursor);
    // direction non-zero: the highlight copy lies one pixel right and down, else left and up.
    virtual CLabel& Set3DText(bool on, int direction);
    virtual CLabel& SetRotation(int degrees, bool on);
    virtual CLabel& Set3DHighlightColor(COLORREF colour);
    virtual CLabel& SetLogFont(LOGFONT font);
    virtual CLabel& SetMailLink(bool on, bool notifyParent);
    virtual CLabel& SetLinkTarget(const char* target);
    virtual CLabel& SetPathEllipsis(bool on);
    virtual CLabel& SetToolTipText(const char* text);

    const LOGFONT& GetLogFont() const { return logFont_; }
    // What a click opens: the target URL, or none.
    std::optional<std::string> ClickTarget() const;

    LRESULT WindowProc(Message& message) override;

    // The colour of gradient band i of bands from start to end, each channel stepped in 8.8
    // fixed point.
    static COLORREF GradientBand(COLORREF start, COLORREF end, int i, int bands);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Changed();
    void SetFlash(int kind, bool on);
    void UpdateFrame();
    void SetStyleBit(DWORD bit, bool on);
    int TextFlags() const;
    QColor BackgroundColour() const;
    void PaintGradient(QPainter& painter, const QRect& area) const;
    void PaintText(QPainter& painter, const QRect& area);

    COLORREF textColour_;
    COLORREF highlightColour_ = RGB(255, 255, 255);
    COLORREF endColour_ = 0;
    COLORREF backColour_ = 0;
    bool hasBackBrush_ = false;  // without one, the button face
    LOGFONT logFont_{};
    int flashPhase_ = 0;
    int flashing_ = 0;
    int transparent_ = 0;
    int text3D_ = 0;
    int notifyParent_ = 0;
    int rotated_ = 0;
    int pathEllipsis_ = 0;
    int linkKind_ = 0;  // 1 open a target, 2 mail to the text
    int flashKind_ = 0; // 1 text, 2 background
    int direction3D_ = 0;
    int gradient_ = 0;
    std::string linkTarget_;
    bool sunken_ = false;
    bool border_ = false;
};

class CMyHyperLink : public QLabel {
public:
    explicit CMyHyperLink(QWidget* parent = nullptr);

    // Takes the place of the dialog's static control with that id, keeping its text.
    bool SubclassDlgItem(int id, QWidget* dialog);

    void SetLinkTarget(const char* target) { target_ = target ? target : ""; }
    void EnableToolTip(bool on);
    // Only while the tooltip is enabled.
    void SetToolTipText(const char* text);
    void SetHoverColor(COLORREF colour);
    void SetNotifyParent(bool on) { notifyParent_ = on ? 1 : 0; }
    bool IsHovered() const { return hovered_ != 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Attach();

    int notifyParent_ = 0;
    int toolTipEnabled_ = 0;
    int hovered_ = 0;
    std::string target_;
    COLORREF hoverColour_ = RGB(255, 0, 0);
    COLORREF linkColour_ = RGB(0, 0, 255);
};

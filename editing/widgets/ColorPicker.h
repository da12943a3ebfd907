#pragma once
// ColorPicker: a push button holding a colour swatch and a drop-down arrow. The arrow opens
// ColorPalette, a 256 x 64 pop-up of hue rows running from black through the pure hue to white:
// hovering previews the colour in the picker, a left click keeps it, Esc or a right click goes
// back to the colour the picker had when the palette opened. The swatch part, or the space bar,
// opens the colour dialog with the 16 custom colours every picker of the process shares.
//
// The picker answers the messages below and tells its parent CPK_COLORCHANGED (wParam 0, lParam
// the colour) whenever an active picker's colour comes to differ from the one last acknowledged
// (`previous`). Qt promises no paint to a hidden widget, so the notice follows each change
// rather than the next paint.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

enum : UINT {
    CPK_SETCOLOR = WM_USER + 10,
    CPK_GETCOLOR = WM_USER + 11,
    CPK_COLORCHANGED = WM_USER + 112,
    CPK_SETENABLED = WM_USER + 113,
    CPK_REVERT = WM_USER + 114,
};

inline constexpr int kColorPaletteWidth = 256;
inline constexpr int kColorPaletteHeight = 64;

// Registers "ColorPicker" (and "ColorPalette") for dialog templates; again does nothing.
void RegisterColorPickerClasses();

// The colour of the palette's pixel (x, y) in a client area of width x height.
COLORREF PaletteColorAt(int x, int y, int width, int height);

// The custom colours the colour dialog shows, shared by every picker of the process.
std::array<COLORREF, 16>& SharedCustomColors();

// Stands in for the colour dialog (tests): answers true with the chosen colour, false on Cancel.
using ColorDialogRunner = std::function<bool(QWidget* owner, COLORREF initial, COLORREF& chosen)>;
void SetColorDialogRunner(ColorDialogRunner runner);
// The colour dialog (or the runner that stands in for it) with that table of custom colours,
// which takes what the user left in it.
bool RunColorDialog(QWidget* owner, COLORREF initial, COLORREF& chosen, std::array<COLORREF, 16>& custom);

class ColorPalette;

class ColorPicker : public QWidget, public MessageHandler {
public:
    explicit ColorPicker(QWidget* parent = nullptr);
    ~ColorPicker() override;

    LRESULT WindowProc(Message& message) override;

    COLORREF GetColor() const { return current_; }
    bool IsActive() const { return active_; }
    ColorPalette* OpenPalette() const { return palette_.data(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetColor(bool keepPrevious, COLORREF colour);
    void SetActive(bool active);
    void Revert();
    void NotifyIfChanged();
    void OnRelease(int x);
    void ShowPalette();
    bool RunColorDialog(COLORREF& chosen);

    bool active_ = true;
    bool pressed_ = false;
    COLORREF current_ = 0;
    COLORREF previous_ = 0;
    COLORREF saved_ = 0;
    QPointer<ColorPalette> palette_;
};

class ColorPalette : public QWidget {
public:
    explicit ColorPalette(ColorPicker* picker);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Send(UINT message, LPARAM colour = 0);
    void Cancel();

    QPointer<ColorPicker> picker_;
};

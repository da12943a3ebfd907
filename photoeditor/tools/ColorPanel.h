#pragma once
// The colour panel of the tool option pages, CColorOptionsDlg: opacity, blend mode and feather
// of the window's settings record, and the colour picker CColorPickerCtrl with its colour field
// (hue and lightness for true-colour pictures, the colour table of palette pictures), the
// foreground and background swatches and the arrow that exchanges them.
//
// Colours are COLORREF values (0x00BBGGRR). Threads: the editor window's user-interface thread.

#include "photoeditor/Settings.h"
#include "platform/base/Types.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>

class QComboBox;
class QSlider;
class QSpinBox;
struct Dib;

// The blend-mode list's positions and the codes stored in "BlendMode" (the dodge and burn codes
// 3 and 4 cannot be chosen and show position 0; other codes leave the list as it is: -1).
int BlendModeFromListIndex(int index);
int ListIndexFromBlendMode(int mode);
// The list's text at a position.
const char* BlendModeName(int index);

// The colour the picker offers at (x, y) of a field of width x height for the picture.
COLORREF PickerColourAt(const Dib* picture, int x, int y, int width, int height);
// The nearest colour of a palette picture's table; the colour itself for deeper pictures.
COLORREF SnapColourToPicture(const Dib* picture, COLORREF colour);

class CColorPickerCtrl : public QWidget {
public:
    explicit CColorPickerCtrl(QWidget* parent = nullptr);

    void SetImage(const Dib* picture);
    void SetForeground(COLORREF colour);
    void SetBackground(COLORREF colour);
    COLORREF Foreground() const { return foreground_; }
    COLORREF Background() const { return background_; }
    // Swaps the colours and reports both.
    void Exchange();

    // A colour the user chose (foreground true or false).
    std::function<void(bool foreground, COLORREF colour)> onColourPicked;
    // A double click on a palette picture.
    std::function<void()> onEditPalette;

    QRect FieldRect() const;
    QRect ForegroundSwatch() const;
    QRect BackgroundSwatch() const;
    QRect ArrowArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PickAt(const QPoint& at, bool foreground);
    void ChooseSwatchColour(bool foreground);

    const Dib* picture_ = nullptr;
    COLORREF foreground_ = 0xFFFFFF;
    COLORREF background_ = 0x000000;
    bool rebuild_ = true;
    QImage field_;
};

class CColorOptionsDlg : public QWidget {
public:
    enum : int {
        kOpacityLabel = 2533,
        kOpacitySlider = 2144,
        kOpacityEdit = 2143,
        kBlendLabel = 2520,
        kBlendCombo = 2039,
        kPickerFrame = 2526,
        kPicker = 2072,
        kFeatherLabel = 2521,
        kFeatherSlider = 2147,
        kFeatherEdit = 2257,
    };

    explicit CColorOptionsDlg(QWidget* parent = nullptr);

    void SetSettings(ToolSettings* settings);
    // A picture of 16 bits per channel hides the picker; otherwise both colours snap to it.
    void SetImage(const Dib* picture);
    void SetPrimaryColor(COLORREF colour);
    void SetSecondaryColor(COLORREF colour);
    void EnableBlendControls(bool on);
    void EnableFeatherControls(bool on);
    void HideBlendMode();
    void HideFeather();
    void HideOpacity();
    // The controls show the record's values.
    void UpdateControls();
    CColorPickerCtrl* Picker() const { return picker_; }

    // The user chose a colour; the tools' display follows a changed opacity or blend mode.
    std::function<void(bool foreground, COLORREF colour)> onColourPicked;
    std::function<void()> onToolDisplayChanged;
    std::function<void()> onEditPalette;

private:
    ToolSettings* settings_ = nullptr;
    const Dib* picture_ = nullptr;
    bool initialised_ = false;
    QSlider* opacitySlider_ = nullptr;
    QSpinBox* opacityEdit_ = nullptr;
    QComboBox* blend_ = nullptr;
    CColorPickerCtrl* picker_ = nullptr;
    QSlider* featherSlider_ = nullptr;
    QSpinBox* featherEdit_ = nullptr;
};

#pragma once
// Ready-made groups of controls that take the place of an empty placeholder in a page's
// template: a colour picker with its caption (or a group box with a check box), an angle dial
// with its label, number box and spin, and a group box with two check boxes or radio buttons.
// A page configures a wrapper before its dialog exists and calls ReplacePlaceholder from its
// initialisation. The children are the page's own: it receives their notices (WM_COMMAND from
// the boxes and buttons, WM_CTRL_CHANGED from the dial, CPK_COLORCHANGED from the picker), and
// they live as long as the page; the wrapper only holds guarded pointers to them.
//
// Inner controls are laid out from the page's left edge; only the caption or group box starts
// at the placeholder's left.
//
// Threads: user-interface thread only.

#include "controls/SpinButton.h"
#include "editing/widgets/AngleControl.h"
#include "editing/widgets/ColorPicker.h"
#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPointer>
#include <QRect>

#include <string>

class QWidget;

enum : int {
    IDC_COLORWRAPPER_CHECK = 3323,
    IDC_ANGLEWRAPPER_EDIT = 3263,
    IDC_BUTTONGROUP_FIRST = 3363,
    IDC_BUTTONGROUP_SECOND = 3364,
};

// Writes n as a whole number into the window's text.
void SetWindowTextInt(QWidget* window, int n);

// The placeholder's rectangle in its parent; the placeholder is destroyed. Null parent when none.
QWidget* TakePlaceholder(QWidget* placeholder, QRect& rect);

class CColorPickerWrapper {
public:
    virtual ~CColorPickerWrapper() = default;

    void Init(BOOL hasCheckBox, const std::string& caption, const std::string& checkText, HINSTANCE module = nullptr);
    void SetInitialCheck(int state) { initialCheck_ = state; }
    void ReplacePlaceholder(QWidget* placeholder, QWidget* insertAfter = nullptr);
    void Create(QWidget* parent, const QRect& rect);

    // Checked greys the picker (inactive); only with a check box.
    void SetChecked(BOOL checked);
    BOOL IsChecked() const;
    void SetColor(COLORREF colour);
    COLORREF GetColor() const;
    void SetPickerEnabled(BOOL enabled);

    ColorPicker* Picker() const { return picker_.data(); }
    QAbstractButton* CheckBox() const { return check_.data(); }

private:
    QPointer<QWidget> caption_;
    QPointer<QAbstractButton> check_;
    QPointer<ColorPicker> picker_;
    bool hasCheckBox_ = false;
    int initialCheck_ = 0;
    std::string captionText_;
    std::string checkText_;
};

class CAngleCtrlWrapper {
public:
    virtual ~CAngleCtrlWrapper() = default;

    // Layout 0: label, dial and number box in a row; non-zero: dial above, box below it.
    void Init(const std::string& label, HINSTANCE module = nullptr, int layout = 0);
    void SetInitialAngle(double degrees) { initialAngle_ = degrees; }
    void ReplacePlaceholder(QWidget* placeholder, QWidget* insertAfter = nullptr);
    void Create(QWidget* parent, const QRect& rect, QWidget* insertAfter = nullptr);

    // Reduced: the remainder modulo 360, with the sign of the angle.
    int GetAngle(BOOL reduce) const { return reduce ? angle_ % 360 : angle_; }
    // Pages pass (value, 1, 0) from the dial, (value, 0, 1) from the box, (value, 1, 1) for a
    // preset or a stored setting.
    void SetAngle(int angle, BOOL updateEdit, BOOL updateDial);
    void Show(BOOL show);

    AngleControl* Dial() const { return dial_.data(); }
    QLineEdit* Edit() const { return edit_.data(); }
    CSpinButtonCtrl* Spin() const { return spin_.data(); }

private:
    QPointer<AngleControl> dial_;
    QPointer<QLineEdit> edit_;
    QPointer<CSpinButtonCtrl> spin_;
    QPointer<QWidget> label_;
    std::string labelText_;
    int angle_ = 0;
    double initialAngle_ = 0;
    int layout_ = 0;
};

class CButtonGroupWrapper {
public:
    virtual ~CButtonGroupWrapper() = default;

    // Style 0: two independent check boxes; non-zero: radio buttons; exactly 1: checking one
    // through the wrapper clears the other.
    void Init(BOOL hasTitle, BOOL hasFirst, BOOL hasSecond, const std::string& title, const std::string& first,
              const std::string& second, int style, HINSTANCE module = nullptr);
    void SetInitialChecks(int first, int second);
    void ReplacePlaceholder(QWidget* placeholder, QWidget* insertAfter = nullptr);
    void Create(QWidget* parent, const QRect& rect);

    void SetFirstChecked(BOOL checked);
    void SetSecondChecked(BOOL checked);

    QAbstractButton* First() const { return first_.data(); }
    QAbstractButton* Second() const { return second_.data(); }

private:
    void Check(QAbstractButton* button, bool checked);
    void SetChecked(QAbstractButton* button, QAbstractButton* other, BOOL checked);

    QPointer<QWidget> group_;
    QPointer<QAbstractButton> first_;
    QPointer<QAbstractButton> second_;
    QPointer<QButtonGroup> radios_;
    bool hasTitle_ = false, hasFirst_ = false, hasSecond_ = false;
    int firstInitial_ = 0, secondInitial_ = 0;
    int style_ = 0;
    std::string title_, firstText_, secondText_;
};

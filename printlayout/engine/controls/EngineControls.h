#pragma once
// The engine's controls, attached to the controls of a dialog template as the page types'
// views find them by id:
//   CFloatEdit     an edit holding a real number with a fixed count of decimals
//   CFloatSpin     up and down arrows that step a CFloatEdit (window class "CFloatSpin")
//   CUnitComboBox  the units a user may choose (inches and millimetres), by unit type
//   CColorButton   a push button showing a colour, which opens the colour chooser
//
// Each attaches to a control it does not own (the window owns it) and is used on the
// user-interface thread only.

#include "platform/base/Types.h"

#include <QWidget>

#include <functional>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

class CFloatEdit {
public:
    // False when the control is no edit.
    bool Attach(QWidget* control);
    QLineEdit* GetControl() const { return edit_; }
    void SetDecimalPlaces(int places) { places_ = places < 0 ? 0 : places; }
    int GetDecimalPlaces() const { return places_; }
    void SetValue(double value);
    // The number the text starts with; 0 for none.
    double GetValue() const;

private:
    QLineEdit* edit_ = nullptr;
    int places_ = 2;
};

class CFloatSpin : public QWidget {
public:
    explicit CFloatSpin(QWidget* parent);
    // Registers the window class "CFloatSpin" for dialog templates (once).
    static void RegisterClass();
    void SetBuddy(CFloatEdit* buddy) { buddy_ = buddy; }
    CFloatEdit* GetBuddy() const { return buddy_; }
    // Steps the buddy by one step of its last decimal place times ten (0.1 at two decimals),
    // never below zero.
    void Step(int direction);

private:
    CFloatEdit* buddy_ = nullptr;
};

class CUnitComboBox {
public:
    bool Attach(QWidget* control);
    QComboBox* GetControl() const { return combo_; }
    // Fills the list with the units a paper may have.
    void Init();
    // The unit type of the selection, -1 for none.
    int GetCurSel() const;
    // Selects the unit; false (nothing selected) for a unit the list does not hold.
    bool SetCurSel(int unit);

private:
    QComboBox* combo_ = nullptr;
};

class CColorButton {
public:
    // Asks the user for a colour starting from the given one; true with the choice, false when
    // cancelled. Tests put their own in place of the colour dialog.
    using Chooser = std::function<bool(QWidget* parent, COLORREF& colour)>;
    static void SetChooser(Chooser chooser);

    bool Attach(QWidget* control);
    QPushButton* GetControl() const { return button_; }
    void SetColor(COLORREF colour);
    COLORREF GetColor() const { return colour_; }
    // Runs the chooser; true (and the button shows it) when a colour was chosen.
    bool ChooseColorA();

private:
    QPushButton* button_ = nullptr;
    COLORREF colour_ = 0xFFFFFF;
};

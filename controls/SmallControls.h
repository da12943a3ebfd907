#pragma once
// Four small controls that dialogs subclass or make:
// - CHScrollListBox: a list box whose horizontal scroll extent follows its widest line;
// - CSmallIconComboBox: a drop-down list of 16 x 16 icons, each item known by its icon's
//   resource id;
// - CNumericEdit: an edit for decimal numbers with the user's decimal separator, which lets
//   only digits, one separator and backspace be typed;
// - CEZSnakeCtrl: a busy indicator in which a coloured snake runs back and forth while an
//   operation has no known end (its owner calls Step from a timer).
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>

#include <string>

class CHScrollListBox : public QListWidget {
public:
    explicit CHScrollListBox(QWidget* parent = nullptr);

    bool SubclassDlgItem(int id, QWidget* dialog);

    // The list box's calls: the new item's index, or -1.
    int AddString(const char* text);
    int InsertString(int index, const char* text);
    // The number of items left, -1 for an index outside the list.
    int DeleteString(int index);
    void ResetContent();

    int GetHorizontalExtent() const { return extent_; }
    void SetHorizontalExtent(int extent);
    // A line's width in the list's font: with the tab-stop style its tabbed extent + 2, else
    // its extent + 3 pixels.
    int ItemWidth(const QString& text) const;

protected:
    void updateGeometries() override;

private:
    void GrowExtent(const QString& text);
    void RecomputeExtent();

    int extent_ = 0;
};

class CSmallIconComboBox : public QComboBox {
public:
    static constexpr int kItemHeight = 18;
    static constexpr int kIconSize = 16;

    explicit CSmallIconComboBox(QWidget* parent = nullptr);

    bool SubclassDlgItem(int id, QWidget* dialog);

    // Adds an item of the module's icon group id at 16 x 16; its index, -1 when the icon cannot
    // be loaded.
    int AddIcon(HINSTANCE instance, UINT id);
    // The new selection, or -1 (selection kept) when no item has the id.
    int SelectById(UINT id);
    // The selected item's id, 0 when none is selected.
    UINT GetSelectedId() const;
};

// Dialog data exchange of a CSmallIconComboBox: saving gives the selected item's id (0 when
// none), loading selects the item with the value's id. False when the dialog has no such
// control.
bool DDX_SmallIconCombo(bool saveAndValidate, QWidget* dialog, int id, UINT& value);

class CNumericEdit : public QLineEdit {
public:
    // The decimal separator is the user's locale's at construction.
    explicit CNumericEdit(QWidget* parent = nullptr);

    bool SubclassDlgItem(int id, QWidget* dialog);

    // The text read as a decimal number, the separator taken as a point.
    double GetValue() const;
    // Six decimals, the point as the separator, trailing zeros dropped but two kept after a
    // separator that would end the text (2.5 shows "2.5", 3.0 shows "3.00").
    void SetValue(double value);
    const std::string& Separator() const { return separator_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::string separator_;
};

class CEZSnakeCtrl : public QWidget {
public:
    explicit CEZSnakeCtrl(QWidget* parent = nullptr);

    // The first colour is the tail's (colour B), the second the head's (colour A).
    void SetColors(COLORREF tail, COLORREF head);
    void SetBackgroundColor(COLORREF colour)
    {
        background_ = colour;
        update();
    }
    // The band's length and the track's length, in steps; the band starts again from 0.
    void SetLength(int length)
    {
        length_ = length;
        Reset();
    }
    void SetMax(int max)
    {
        max_ = max;
        Reset();
    }
    // Repaints, then moves one tick.
    void Step();
    // Head and tail at 0, running forward.
    void Reset();

    int GetHead() const { return head_; }
    int GetTail() const { return tail_; }
    bool IsBackward() const { return backward_ != 0; }
    int GetMax() const { return max_; }
    COLORREF HeadColor() const { return headColour_; }
    COLORREF TailColor() const { return tailColour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void StepForward();
    void StepBackward();
    void Turn(bool backward);
    int X(int position) const;

    int tailPhase_ = 0;
    int backward_ = 0;
    int step_ = 1;
    int head_ = 0;
    int tail_ = 0;
    int length_ = 40;
    int max_ = 100;
    COLORREF background_;
    COLORREF colourA_;
    COLORREF colourB_;
    COLORREF headColour_ = 0;
    COLORREF tailColour_ = 0;
};

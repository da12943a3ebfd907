#pragma once
// The masked numeric edit kit: edit boxes that take only a number of at most so many whole
// digits (and decimal places), inside an allowed range, negative only when allowed.
// - CAMSNumericEdit: a decimal number with '.' as its point;
// - CAMSIntegerEdit: a whole number.
//
// While the user types, a text that may still become a number in range is let through (empty,
// a lone sign or point, a number below a positive minimum); a text that can only get further
// from the range by more typing is refused. When editing ends, a number outside the range is
// brought to its nearer end. Text set by the program is taken as it is.
//
// Threads: user-interface thread only.

#include <QLineEdit>

class CAMSNumericEdit : public QLineEdit {
public:
    CAMSNumericEdit(int maxWholeDigits, int maxDecimalPlaces, QWidget* parent = nullptr);
    ~CAMSNumericEdit() override;

    bool SubclassDlgItem(int id, QWidget* dialog);

    int GetMaxWholeDigits() const { return wholeDigits_; }
    int GetMaxDecimalPlaces() const { return decimalPlaces_; }

    // The allowed range, in either order.
    void SetRange(double minimum, double maximum);
    double GetMinimum() const { return minimum_; }
    double GetMaximum() const { return maximum_; }
    // Negative numbers are refused unless allowed (they are, at first).
    void AllowNegative(bool allow = true);
    bool IsNegativeAllowed() const { return negative_; }

    // The text of the number: its decimal places cut to the box's limit, trailing zeros dropped.
    void SetDouble(double value);
    // The text read as a number, a decimal comma taken as a point; 0 when it holds none.
    double GetDouble() const;
    void SetInt(long long value);
    long long GetInt() const;

    // Whether a text could be typed into the box (a number still being typed counts).
    bool Accepts(const QString& text) const;

private:
    class Validator;
    friend class Validator;
    void Refit();
    QString Format(double value) const;

    int wholeDigits_;
    int decimalPlaces_;
    double minimum_;
    double maximum_;
    bool negative_ = true;
    Validator* validator_;
};

class CAMSIntegerEdit : public CAMSNumericEdit {
public:
    explicit CAMSIntegerEdit(int maxWholeDigits, QWidget* parent = nullptr) : CAMSNumericEdit(maxWholeDigits, 0, parent)
    {
    }
};

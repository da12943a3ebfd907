#include "controls/MaskedEdit.h"

#include "platform/ui/Dialogs.h"

#include <QValidator>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The parts of a typed number: sign, whole digits and, after a point, decimal digits.
struct NumberText {
    bool negative = false;
    QString whole;
    bool point = false;
    QString decimals;
};

bool Split(const QString& text, NumberText& out)
{
    int i = 0;
    if (i < text.size() && text[i] == '-') {
        out.negative = true;
        ++i;
    }
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '.' || c == ',') {
            if (out.point)
                return false;
            out.point = true;
        } else if (c.isDigit() && c.unicode() < 128) {
            (out.point ? out.decimals : out.whole) += c;
        } else {
            return false;
        }
    }
    return true;
}

double ValueOf(const NumberText& n)
{
    const std::string digits = (n.whole.isEmpty() ? QString("0") : n.whole).toStdString() + "." +
                               (n.decimals.isEmpty() ? QString("0") : n.decimals).toStdString();
    double value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return n.negative ? -value : value;
}

} // namespace

class CAMSNumericEdit::Validator : public QValidator {
public:
    explicit Validator(CAMSNumericEdit* edit) : QValidator(edit), edit_(edit) {}

    State validate(QString& text, int&) const override
    {
        NumberText n;
        if (!Split(text, n) || n.whole.size() > edit_->wholeDigits_ || n.decimals.size() > edit_->decimalPlaces_)
            return Invalid;
        if (n.point && edit_->decimalPlaces_ == 0)
            return Invalid;
        if (n.negative && !edit_->negative_)
            return Invalid;
        if (n.whole.isEmpty() && n.decimals.isEmpty())
            return Intermediate;
        const double value = ValueOf(n);
        // More digits only take a number further from zero.
        if ((value > edit_->maximum_ && value > 0) || (value < edit_->minimum_ && value < 0))
            return Invalid;
        return value < edit_->minimum_ || value > edit_->maximum_ ? Intermediate : Acceptable;
    }

    void fixup(QString& text) const override
    {
        NumberText n;
        if (!Split(text, n) || (n.whole.isEmpty() && n.decimals.isEmpty()))
            return;
        const double value = std::clamp(ValueOf(n), edit_->minimum_, edit_->maximum_);
        text = edit_->Format(value);
    }

private:
    CAMSNumericEdit* edit_;
};

CAMSNumericEdit::CAMSNumericEdit(int maxWholeDigits, int maxDecimalPlaces, QWidget* parent)
    : QLineEdit(parent), wholeDigits_(std::max(1, maxWholeDigits)), decimalPlaces_(std::max(0, maxDecimalPlaces)),
      validator_(new Validator(this))
{
    Refit();
    setValidator(validator_);
}

CAMSNumericEdit::~CAMSNumericEdit() = default;

bool CAMSNumericEdit::SubclassDlgItem(int id, QWidget* dialog)
{
    return ReplaceDlgItem(dialog, id, this);
}

// Without a range the box holds whatever its digits can write.
void CAMSNumericEdit::Refit()
{
    const double largest = std::pow(10.0, wholeDigits_) - std::pow(10.0, -decimalPlaces_);
    minimum_ = -largest;
    maximum_ = largest;
}

void CAMSNumericEdit::SetRange(double minimum, double maximum)
{
    minimum_ = std::min(minimum, maximum);
    maximum_ = std::max(minimum, maximum);
}

void CAMSNumericEdit::AllowNegative(bool allow)
{
    negative_ = allow;
}

QString CAMSNumericEdit::Format(double value) const
{
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimalPlaces_);
    std::string text = error == std::errc() ? std::string(buffer, end) : std::string("0");
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    if (text == "-0")
        text = "0";
    return QString::fromStdString(text);
}

void CAMSNumericEdit::SetDouble(double value)
{
    setText(Format(value));
}

double CAMSNumericEdit::GetDouble() const
{
    NumberText n;
    if (!Split(text().trimmed(), n))
        return 0;
    return ValueOf(n);
}

void CAMSNumericEdit::SetInt(long long value)
{
    setText(QString::number(value));
}

long long CAMSNumericEdit::GetInt() const
{
    const double value = std::trunc(GetDouble());
    if (value >= static_cast<double>(std::numeric_limits<long long>::max()))
        return std::numeric_limits<long long>::max();
    if (value <= static_cast<double>(std::numeric_limits<long long>::min()))
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(value);
}

bool CAMSNumericEdit::Accepts(const QString& text) const
{
    QString copy = text;
    int position = 0;
    return validator_->validate(copy, position) != QValidator::Invalid;
}

#include "editing/widgets/NumEdit.h"

#include "platform/ui/Dialogs.h"

#include <QKeyEvent>
#include <QPainter>

#include <cstring>

namespace {

// Letters and punctuation that are never part of a number ('+' among them). Digits, space,
// '-', '.', the double quote and control characters are not in it.
constexpr char kRefused[] = "`~!@#$%^&*()_+|=\\qwertyuiop[]asdfghjkl;'zxcvbnm,/QWERTYUIOP{}ASDFGHJKL:/ZXCVBNM<>?/";
static_assert(sizeof kRefused - 1 == 83);

} // namespace

CNumEdit::CNumEdit(int flags, QWidget* parent)
    : QLineEdit(parent), allowDecimal_(flags & kAllowDecimal), allowNegative_(flags & kAllowNegative)
{
}

bool CNumEdit::SubclassDlgItem(int id, QWidget* dialog)
{
    return ReplaceDlgItem(dialog, id, this);
}

bool CNumEdit::Accepts(QChar c) const
{
    if (c.unicode() < 128 && c.unicode() != 0 && std::strchr(kRefused, static_cast<char>(c.unicode())))
        return false;
    if ((c == '.' && !allowDecimal_) || (c == '-' && !allowNegative_))
        return false;
    const QString t = text();
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int end = hasSelectedText() ? selectionEnd() : cursorPosition();
    bool sign = false;
    bool point = false;
    for (int i = 0; i < t.size(); ++i) {
        if (i >= start && i < end)
            continue;
        sign = sign || t[i] == '+' || t[i] == '-';
        point = point || t[i] == '.';
    }
    if ((c == '-' || c == '+') && (sign || start != 0))
        return false;
    return !(c == '.' && point);
}

void CNumEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    if (typed.size() == 1 && typed[0].isPrint() && !Accepts(typed[0]))
        return;
    QLineEdit::keyPressEvent(event);
}

DcObjectSaver::DcObjectSaver(QPainter& painter)
    : painter_(painter), pen_(painter.pen()), brush_(painter.brush()), font_(painter.font())
{
}

void DcObjectSaver::Restore()
{
    if (!armed_)
        return;
    if (painter_.brush() != brush_)
        painter_.setBrush(brush_);
    if (painter_.font() != font_)
        painter_.setFont(font_);
    if (painter_.pen() != pen_)
        painter_.setPen(pen_);
    armed_ = false;
}

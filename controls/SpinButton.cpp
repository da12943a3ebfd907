#include "controls/SpinButton.h"

#include "platform/ui/Dialogs.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

CSpinButtonCtrl::CSpinButtonCtrl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void CSpinButtonCtrl::SetRange(int lower, int upper)
{
    lower_ = lower;
    upper_ = upper;
    position_ = Clamp(position_);
}

int CSpinButtonCtrl::Clamp(int position) const
{
    return std::clamp(position, std::min(lower_, upper_), std::max(lower_, upper_));
}

int CSpinButtonCtrl::SetPos(int position)
{
    const int previous = position_;
    position_ = Clamp(position);
    return previous;
}

void CSpinButtonCtrl::ReadBuddy() const
{
    if (!buddyInt_ || !buddy_)
        return;
    bool whole = false;
    const int typed = buddy_->text().trimmed().toInt(&whole);
    if (whole)
        position_ = Clamp(typed);
}

int CSpinButtonCtrl::GetPos() const
{
    ReadBuddy();
    return position_;
}

void CSpinButtonCtrl::Step(bool up)
{
    ReadBuddy();
    const int delta = (up == (upper_ >= lower_)) ? 1 : -1;
    if (QWidget* parent = parentWidget()) {
        NMUPDOWN notice{
            {WindowHandle(this), static_cast<UINT_PTR>(GetDlgCtrlID(this)), UDN_DELTAPOS}, position_, delta};
        if (SendMessage(WindowHandle(parent), WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice)))
            return;
    }
    position_ = Clamp(position_ + delta);
    if (buddyInt_ && buddy_)
        buddy_->setText(QString::number(position_));
}

void CSpinButtonCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool up = event->position().y() < height() / 2.0;
    pressed_ = up ? 1 : -1;
    update();
    Step(up);
}

void CSpinButtonCtrl::mouseReleaseEvent(QMouseEvent*)
{
    pressed_ = 0;
    update();
}

void CSpinButtonCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int half = height() / 2;
    const QRect halves[] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        QStyleOption option;
        option.initFrom(this);
        option.rect = halves[i];
        if (pressed_ == (i == 0 ? 1 : -1))
            option.state |= QStyle::State_Sunken;
        else
            option.state |= QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
        option.rect = halves[i].adjusted(1, 1, -1, -1);
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &option, &painter,
                               this);
    }
}

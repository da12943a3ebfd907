#include "photoeditor/frame/VisualStyle.h"

#include <QDockWidget>
#include <QPainter>
#include <QStyleOption>
#include <QToolBar>

#include <algorithm>

CQXVisualStyle::CQXVisualStyle() : QProxyStyle() {}

void CQXVisualStyle::DrawGradient(QPainter& painter, const QRect& rect, QColor from, QColor to, bool horizontal)
{
    const int n = horizontal ? rect.width() : rect.height();
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        const QColor colour(static_cast<int>(t * to.red() + (1 - t) * from.red()),
                            static_cast<int>(t * to.green() + (1 - t) * from.green()),
                            static_cast<int>(t * to.blue() + (1 - t) * from.blue()));
        painter.setPen(colour);
        if (horizontal)
            painter.drawLine(rect.left() + i, rect.top(), rect.left() + i, rect.bottom());
        else
            painter.drawLine(rect.left(), rect.top() + i, rect.right(), rect.top() + i);
    }
}

void CQXVisualStyle::FillToolBar(QPainter& painter, const QRect& rect, const QPalette& palette)
{
    DrawGradient(painter, rect, palette.color(QPalette::Base), palette.color(QPalette::Button), false);
}

QColor CQXVisualStyle::InactiveCaptionColour(QColor window)
{
    return QColor(window.red() / 2 + 0x60, window.green() / 2 + 0x60, window.blue() / 2 + 0x60);
}

void CQXVisualStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    switch (element) {
    case PE_IndicatorToolBarSeparator: {
        const QRect r = option->rect;
        painter->setPen(option->palette.color(QPalette::Disabled, QPalette::Text));
        if (option->state & State_Horizontal) {
            const int x = std::max(r.left(), r.left() + r.width() - 5);
            painter->drawLine(x, r.top() + 3, x, r.bottom() - 3);
        } else {
            const int y = r.center().y();
            painter->drawLine(r.left() + 3, y, r.right() - 3, y);
        }
        return;
    }
    case PE_PanelToolBar:
        FillToolBar(*painter, option->rect, option->palette);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void CQXVisualStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    if (element == CE_ToolBar) {
        FillToolBar(*painter, option->rect, option->palette);
        return;
    }
    if (element == CE_DockWidgetTitle) {
        if (const auto* title = qstyleoption_cast<const QStyleOptionDockWidget*>(option)) {
            const bool active = widget && widget->isActiveWindow();
            const QColor end = active ? option->palette.color(QPalette::Highlight)
                                      : InactiveCaptionColour(option->palette.color(QPalette::Base));
            DrawGradient(*painter, title->rect, Qt::white, end, true);
            painter->setPen(option->palette.color(QPalette::Disabled, QPalette::Text));
            painter->drawRect(title->rect.adjusted(0, 0, -1, -1));
            painter->setPen(option->palette.color(QPalette::Text));
            painter->drawText(title->rect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, title->title);
            return;
        }
    }
    if (element == CE_TabBarTabShape) {
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            const QRect r = tab->rect;
            if (tab->state & State_Selected) {
                painter->fillRect(r.adjusted(2, 2, 0, -1), option->palette.button());
                painter->setPen(option->palette.color(QPalette::Dark));
                painter->drawLine(r.left() + 2, r.top() + 2, r.left() + 2, r.bottom() - 1);
                painter->drawLine(r.left() + 2, r.bottom() - 1, r.right(), r.bottom() - 1);
                painter->drawLine(r.right(), r.top() + 2, r.right(), r.bottom() - 1);
            } else if (tab->selectedPosition != QStyleOptionTab::NextIsSelected) {
                // No line between an item and the selected one that follows it.
                painter->setPen(option->palette.color(QPalette::Disabled, QPalette::Text));
                painter->drawLine(r.right(), r.top() + 5, r.right(), r.bottom() - 3);
            }
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

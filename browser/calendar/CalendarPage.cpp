// What the year, month and day controls share beyond the selection: the page by periods, the
// counts of the visible periods, replacing the selection with one range, and drawing titles and
// cells.

#include "browser/calendar/CalendarBaseCtrl.h"

#include "browser/calendar/CalendarCache.h"
#include "browser/calendar/CalendarDates.h"
#include "browser/calendar/CalendarFonts.h"
#include "browser/calendar/CalendarViewLink.h"
#include "platform/ui/SystemLook.h"

#include <QCursor>
#include <QFontMetrics>
#include <QPainter>

namespace {

bool Overlaps(const CalendarRange& a, const CalendarRange& b)
{
    return Within(b.start, a.start, a.end) || Within(b.end, a.start, a.end) || Within(a.start, b.start, b.end) ||
           Within(a.end, b.start, b.end);
}

} // namespace

void CCalendarBaseCtrl::ScrollToPeriod(int position)
{
    const bool vertical = view_ && view_->IsVertical();
    const int fitting = vertical ? rows_ : columns_;
    if (position == 0 && periodCount_ < fitting)
        SetPage(PeriodsBack(PeriodStart(lastDate_), fitting - 1));
    else
        SetPage(PeriodsBack(PeriodStart(firstDate_), -position));
}

CalendarRange CCalendarBaseCtrl::VisibleSpan() const
{
    const CalendarDateTime start = PeriodStart(pageDate_);
    return CalendarRange(start, PeriodsEnd(start, PeriodsShown()));
}

bool CCalendarBaseCtrl::RequestPageCounts()
{
    CalendarRange span = VisibleSpan();
    if (HasExtent() && Later(span.end, lastDate_))
        span.end = lastDate_;
    ClearCounts();
    return cache_ && cache_->RequestCounts(span.start, span.end, mode_);
}

void CCalendarBaseCtrl::ClampPageToExtent()
{
    if (!HasExtent())
        return;
    while (Later(PeriodsBack(pageDate_, -(PeriodsShown() - 1)), lastDate_)) {
        pageDate_ = PeriodsBack(pageDate_, 1);
        pagePositioned_ = 1;
    }
    if (Earlier(pageDate_, firstDate_)) {
        pageDate_ = firstDate_;
        pagePositioned_ = 1;
    }
}

void CCalendarBaseCtrl::RevealSelectionInPage()
{
    if (!view_ || view_->Selection().empty())
        return;
    const CalendarRange span = VisibleSpan();
    for (const CalendarRange& range : view_->Selection())
        if (Overlaps(range, span))
            return;
    const CalendarDateTime first = view_->Selection()[0].start;
    if (Earlier(first, span.start))
        pageDate_ = PeriodStart(first);
    else
        pageDate_ = PeriodsBack(PeriodStart(first), PeriodsShown() - 1);
    pagePositioned_ = 1;
    Repaint();
    SyncScrollPos();
    RequestCounts();
}

void CCalendarBaseCtrl::ReplaceSelectionWith(const CalendarRange& range)
{
    if (!view_)
        return;
    std::vector<CalendarRange>& selection = view_->Selection();
    view_->PreviousSelection() = selection;
    RemoveAllRanges(selection);
    const CalendarRange span = VisibleSpan();
    if (Earlier(range.start, span.start)) {
        pageDate_ = PeriodStart(range.start);
        pagePositioned_ = 1;
    } else if (Later(range.start, span.end)) {
        pageDate_ = PeriodsBack(PeriodStart(range.start), PeriodsShown() - 1);
        pagePositioned_ = 1;
    }
    AppendRange(selection, range);
    view_->SetSelectionAnchorAll(range.start);
    Repaint();
    SyncScrollPos();
    RequestCounts();
    const std::vector<CalendarRange>& previous = view_->PreviousSelection();
    const bool same =
        previous.size() == 1 && SameDate(previous[0].start, range.start) && SameDate(previous[0].end, range.end);
    if (same)
        return;
    view_->PreviousSelection() = selection;
    ScheduleHandOver();
}

// ---- Drawing

const CalendarFonts& CCalendarBaseCtrl::DrawingFonts()
{
    if (CalendarFonts* fonts = view_ ? view_->GetFonts() : nullptr)
        return *fonts;
    if (!ownFonts_)
        ownFonts_ = std::make_unique<CalendarFonts>();
    return *ownFonts_;
}

bool CCalendarBaseCtrl::EastAsianNames()
{
    const CalendarFonts& f = DrawingFonts();
    return ((f.japanese || f.chineseTraditional || f.chineseSimplified) && !f.gregorianCalendar) || f.korean ||
           f.koreanJohab;
}

QPoint CCalendarBaseCtrl::CursorPoint() const
{
    return mapFromGlobal(QCursor::pos());
}

void CCalendarBaseCtrl::DrawTitle(QPainter& painter, const QRect& band, QPoint origin, const QString& title, int total,
                                  const CalendarDateTime& hot)
{
    const CalendarFonts& fonts = DrawingFonts();
    painter.fillRect(band, ToQColor(colors_[0]));
    if (band.translated(origin).contains(CursorPoint())) {
        painter.setPen(ToQColor(colors_[1]));
        painter.drawLine(band.topLeft(), band.topRight());
        painter.drawLine(band.topLeft(), band.bottomLeft());
        painter.setPen(ToQColor(colors_[2]));
        painter.drawLine(band.bottomLeft(), band.bottomRight());
        painter.drawLine(band.topRight(), band.bottomRight());
        hotDate_ = hot;
    }
    const QRect text = band.adjusted(2, 0, -2, 0);
    if (total <= 0) {
        painter.setFont(fonts.Small);
        painter.setPen(ToQColor(colors_[14]));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
        return;
    }
    const QString count = QString::number(total);
    painter.setFont(fonts.Bold);
    const int w = QFontMetrics(fonts.Bold).horizontalAdvance(count);
    painter.setPen(ToQColor(colors_[15]));
    painter.drawText(QRect(text.right() + 1 - w - 1, text.top(), w, text.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, count);
    painter.setFont(fonts.SmallBold);
    painter.setPen(ToQColor(colors_[14]));
    painter.drawText(text.adjusted(0, 0, -(w - 1), 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
}

void CCalendarBaseCtrl::DrawCell(QPainter& painter, const QRect& cell, const QString& label, bool selected,
                                 bool pictures, bool small)
{
    const CalendarFonts& fonts = DrawingFonts();
    const bool focused = hasFocus();
    const COLORREF fill = selected ? colors_[focused ? 8 : 9] : colors_[5];
    const COLORREF text = selected ? colors_[focused ? 10 : 11] : colors_[pictures ? 13 : 12];
    painter.fillRect(cell, ToQColor(fill));
    painter.setFont(small ? (pictures ? fonts.SmallBold : fonts.Small) : (pictures ? fonts.Bold : fonts.Normal));
    painter.setPen(ToQColor(text));
    painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, label);
}

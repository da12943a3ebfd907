#include "browser/calendar/CalendarMonthCtrl.h"

#include "browser/calendar/CalendarDates.h"
#include "browser/calendar/CalendarFonts.h"
#include "browser/calendar/CalendarViewLink.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/SystemLook.h"

#include <QImage>
#include <QPainter>
#include <QStyle>

#include <tuple>

namespace {

CalendarDateTime FirstOfMonth(const CalendarDateTime& d)
{
    return CalendarDateTime(d.year, d.month, 1, 0, 0, 0);
}

CalendarDateTime NextMonth(const CalendarDateTime& d)
{
    return d.month == 12 ? CalendarDateTime(d.year + 1, 1, 1, 0, 0, 0)
                         : CalendarDateTime(d.year, d.month + 1, 1, 0, 0, 0);
}

bool InMonthRect(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

CCalendarMonthCtrl::CCalendarMonthCtrl(ICalendarView* view, IBrowser* browser, CCalendarCache* cache, QWidget* parent)
    : CCalendarBaseCtrl(view, browser, cache, parent)
{
    SetMode(kMonthMode);
}

int CCalendarMonthCtrl::ScrollTo(int position)
{
    ScrollToPeriod(position);
    return 0;
}

void CCalendarMonthCtrl::RequestCounts()
{
    RequestPageCounts();
}

void CCalendarMonthCtrl::SpaceAction()
{
    OpenSelectedDay();
}

void CCalendarMonthCtrl::ClampPage()
{
    ClampPageToExtent();
}

void CCalendarMonthCtrl::RevealSelection()
{
    RevealSelectionInPage();
}

void CCalendarMonthCtrl::OpenSelectedDay()
{
    if (!view_ || view_->Selection().size() != 1)
        return;
    const CalendarRange& only = view_->Selection()[0];
    if (only.start.year != only.end.year || only.start.month != only.end.month || only.start.day != only.end.day)
        return;
    view_->ShowDayInDayView(CalendarDateTime(only.start.year, only.start.month, only.start.day, 0, 0, 0));
    view_->SetViewMode(kDayMode);
}

void CCalendarMonthCtrl::SelectMonth(const CalendarDateTime& date)
{
    ReplaceSelectionWith(
        CalendarRange(CalendarDateTime(date.year, date.month, date.day, 0, 0, 0),
                      CalendarDateTime(date.year, date.month, DaysInMonth(date.year, date.month), 23, 59, 59)));
}

int CCalendarMonthCtrl::FirstCellDay(int year, int month) const
{
    const int d0 = startOfWeek_ - WeekdayOfFirstDay(year, month) + 1;
    return d0 > 1 ? d0 - 7 : d0;
}

int CCalendarMonthCtrl::ColumnOf(const CalendarDateTime& date) const
{
    return (date.day - FirstCellDay(date.year, date.month)) % 7;
}

CalendarDateTime CCalendarMonthCtrl::MonthAt(int index) const
{
    return PeriodsBack(FirstOfMonth(pageDate_), -index);
}

bool CCalendarMonthCtrl::YearInExtent(int year) const
{
    return year >= FirstDate().year && year <= LastDate().year;
}

CCalendarMonthCtrl::SheetGeometry CCalendarMonthCtrl::Geometry(const RECT& sheet)
{
    SheetGeometry g;
    g.e = (sheet.right - sheet.left - 2) / 7;
    g.f = (sheet.bottom - sheet.top - 2) / 8;
    g.x0 = sheet.left + 1;
    g.y0 = sheet.top + 1;
    g.x1 = g.x0 + 7 * g.e;
    return g;
}

// ---- Hit testing

CalendarDateTime CCalendarMonthCtrl::HitTest(int x, int y, int* kind, RECT* cell)
{
    int hit = kHitNothing;
    CalendarDateTime date;
    bool done = false;
    for (int r = 0; r < Rows() && !done; ++r)
        for (int c = 0; c < Columns() && !done; ++c) {
            const CalendarDateTime month = MonthAt(r * Columns() + c);
            date = HitSheet(GetCellRect(c, r), month.year, month.month, x, y, &hit, cell, &done);
        }
    if (!done) {
        const int s = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const RECT strip{4 * s + 24, height() - s - 3, width() - 2 * s - 12, height()};
        hit = InMonthRect(strip, x, y) ? kHitInert : kHitNothing;
        date = CalendarDateTime();
    }
    if (kind)
        *kind = hit;
    return date;
}

// done is set when the point lies on a band of the sheet (a hit, or nothing there).
CalendarDateTime CCalendarMonthCtrl::HitSheet(const RECT& sheet, int year, int month, int x, int y, int* kind,
                                              RECT* cell, bool* done)
{
    const RECT inner{sheet.left + 1, sheet.top + 1, sheet.right - 1, sheet.bottom - 1};
    if (!InMonthRect(inner, x, y))
        return CalendarDateTime();
    const SheetGeometry g = Geometry(sheet);
    const int right = std::min(g.x1, static_cast<int>(inner.right) - 5);
    const int d0 = FirstCellDay(year, month);
    const bool inYears = YearInExtent(year);
    *kind = kHitNothing;
    const RECT title{g.x0, g.y0, right, g.y0 + g.f};
    if (InMonthRect(title, x, y)) {
        *done = true;
        if (!inYears)
            return CalendarDateTime();
        *kind = kHitTitle;
        if (cell)
            *cell = title;
        return CalendarDateTime(year, month, 1, 0, 0, 0);
    }
    const RECT weekdays{g.x0, g.y0 + g.f, right, g.y0 + 2 * g.f};
    if (InMonthRect(weekdays, x, y) && g.e > 0) {
        *done = true;
        int day = d0 + (x - g.x0) / g.e;
        if (day <= 0)
            day += 7;
        if (!inYears)
            return CalendarDateTime();
        *kind = kHitWeekday;
        return CalendarDateTime(year, month, day, 0, 0, 0);
    }
    for (int r = 0; r < 6 && g.e > 0; ++r) {
        const RECT week{g.x0, g.y0 + (2 + r) * g.f, inner.right - 5, g.y0 + (3 + r) * g.f};
        if (!InMonthRect(week, x, y))
            continue;
        *done = true;
        const int column = (x - g.x0) / g.e;
        const int day = d0 + 7 * r + column;
        if (day < 1 || day > DaysInMonth(year, month) || !inYears)
            return CalendarDateTime();
        *kind = kHitSubUnit;
        if (cell)
            *cell = RECT{g.x0 + column * g.e, week.top, g.x0 + (column + 1) * g.e, week.bottom};
        return CalendarDateTime(year, month, day, 0, 0, 0);
    }
    return CalendarDateTime();
}

// ---- Weekday columns

// The block of weekday columns between dragStart and dragEnd, ordered by month and column.
bool CCalendarMonthCtrl::InWeekdayBlock(int year, int month, int column) const
{
    auto key = [this](const CalendarDateTime& d) { return std::make_tuple(d.year, d.month, ColumnOf(d)); };
    auto lo = key(dragStart_), hi = key(dragEnd_);
    if (hi < lo)
        std::swap(lo, hi);
    const auto here = std::make_tuple(year, month, 0);
    const auto loMonth = std::make_tuple(std::get<0>(lo), std::get<1>(lo), 0);
    const auto hiMonth = std::make_tuple(std::get<0>(hi), std::get<1>(hi), 0);
    if (loMonth == hiMonth)
        return here == loMonth && column >= std::get<2>(lo) && column <= std::get<2>(hi);
    if (here == loMonth)
        return column >= std::get<2>(lo);
    if (here == hiMonth)
        return column <= std::get<2>(hi);
    return loMonth < here && here < hiMonth;
}

void CCalendarMonthCtrl::AddOrRemove(const CalendarRange& range, const CalendarDateTime& cursor, bool remove)
{
    std::vector<CalendarRange>& selection = view_->Selection();
    if (remove) {
        SubtractRange(selection, range);
        return;
    }
    if (selection.empty()) {
        AppendRange(selection, range);
        return;
    }
    std::size_t at = 0;
    while (at < selection.size() && Earlier(selection[at].start, cursor))
        ++at;
    InsertRange(selection, static_cast<int>(at), range);
}

// Column by column from the earlier end to the later one: each day of the cursor's weekday in
// the cursor's month, from the cursor on.
void CCalendarMonthCtrl::WriteWeekdayBlock(bool remove)
{
    const bool startFirst = std::make_tuple(dragStart_.year, dragStart_.month, ColumnOf(dragStart_)) <=
                            std::make_tuple(dragEnd_.year, dragEnd_.month, ColumnOf(dragEnd_));
    CalendarDateTime cursor = startFirst ? dragStart_ : dragEnd_;
    const CalendarDateTime last = startFirst ? dragEnd_ : dragStart_;
    for (int guard = 0; guard < 12 * 7 * 200; ++guard) {
        for (CalendarDateTime day = cursor; day.month == cursor.month; day = PlusSpan(day, 7))
            AddOrRemove(CalendarRange(day, PlusSpan(day, 0, 86399)), cursor, remove);
        if (cursor.year == last.year && cursor.month == last.month && ColumnOf(cursor) == ColumnOf(last))
            return;
        if (ColumnOf(cursor) == 6) {
            cursor = NextMonth(cursor);
            const int column = ColumnOf(cursor);
            if (column != 0)
                cursor = PlusSpan(cursor, 7 - column);
        } else {
            cursor = PlusSpan(cursor, 1);
        }
        while (cursor.day > 7)
            cursor = MinusSpan(cursor, 7);
    }
}

void CCalendarMonthCtrl::OnLButtonUp(UINT flags, int x, int y)
{
    if ((buttonDown_ || doubleClicked_) && pressKind_ == kHitWeekday && view_) {
        FollowDrag(x, y);
        WriteWeekdayBlock((flags & MK_CONTROL) && !pressOnUnselected_);
    }
    CCalendarBaseCtrl::OnLButtonUp(flags, x, y);
}

// ---- Painting

void CCalendarMonthCtrl::paintEvent(QPaintEvent* /*event*/)
{
    BuildPalette();
    const RECT area = GetClientRectWithoutBar();
    QImage image(std::max<int>(area.right, 1), std::max<int>(area.bottom, 1), QImage::Format_RGB32);
    image.fill(ToQColor(Colors()[4]));
    QPainter painter(&image);
    if (Rows() == 0 && Columns() == 0) {
        PaintNoItems(painter);
    } else {
        for (int r = 0; r < Rows(); ++r)
            for (int c = 0; c < Columns(); ++c) {
                const CalendarDateTime month = MonthAt(r * Columns() + c);
                if (YearInExtent(month.year))
                    DrawMonth(painter, GetCellRect(c, r), month.year, month.month);
            }
    }
    painter.end();
    QPainter window(this);
    window.drawImage(0, 0, image);
}

void CCalendarMonthCtrl::DrawMonth(QPainter& target, const RECT& sheet, int year, int month)
{
    const int w = sheet.right - sheet.left, h = sheet.bottom - sheet.top;
    if (w <= 0 || h <= 0)
        return;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(ToQColor(Colors()[4]));
    QPainter painter(&image);
    const SheetGeometry g = Geometry(RECT{0, 0, w, h});
    const bool eastAsian = EastAsianNames();
    SYSTEMTIME st{};
    CalendarDateTime(year, month, 1, 0, 0, 0).ToSystemTime(st);
    const QString title = eastAsian
                              ? FormatCalendarYearMonth(st).left(256)
                              : QStringLiteral("%1 %2").arg(SharedCalendarNames().shortMonths[month - 1]).arg(year);
    int total = 0;
    for (int d = 1; d <= DaysInMonth(year, month); ++d)
        total += GetCount(CalendarDateTime(year, month, d, 0, 0, 0));
    DrawTitle(painter, QRect(g.x0, g.y0, 7 * g.e, g.f), QPoint(sheet.left, sheet.top), title, total,
              CalendarDateTime(year, month, 1, 12, 0, 0));
    painter.setFont(DrawingFonts().Small);
    painter.setPen(ToQColor(Colors()[13]));
    for (int c = 0; c < 7; ++c) {
        const QRect cell(g.x0 + c * g.e, g.y0 + g.f, g.e, g.f);
        painter.fillRect(cell, ToQColor(Colors()[4]));
        const QString name = SharedCalendarNames().weekdays[(c + startOfWeek_) % 7];
        painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, eastAsian ? name : name.left(1));
    }
    painter.setPen(ToQColor(Colors()[3]));
    painter.drawLine(g.x0, g.y0 + 2 * g.f - 1, g.x1, g.y0 + 2 * g.f - 1);
    DrawDays(painter, g, year, month);
    painter.setPen(ToQColor(Colors()[6]));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(0, 0, w - 6, h - 8));
    painter.end();
    target.drawImage(sheet.left, sheet.top, image);
}

void CCalendarMonthCtrl::DrawDays(QPainter& painter, const SheetGeometry& g, int year, int month)
{
    const int d0 = FirstCellDay(year, month);
    const int length = DaysInMonth(year, month);
    const bool weekdayPress = (buttonDown_ || doubleClicked_) && pressKind_ == kHitWeekday;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c) {
            const QRect cell(g.x0 + c * g.e, g.y0 + (2 + r) * g.f, g.e, g.f);
            const int day = d0 + 7 * r + c;
            if (day < 1 || day > length) {
                painter.fillRect(cell, ToQColor(Colors()[5]));
                continue;
            }
            const CalendarDateTime start(year, month, day, 0, 0, 0);
            const CalendarDateTime end(year, month, day, 23, 59, 59);
            bool selected = ShownSelected(start, end);
            if (weekdayPress && InWeekdayBlock(year, month, c))
                selected = PreviewSelects();
            DrawCell(painter, cell, QString::number(day), selected, GetCount(start) > 0, false);
        }
}

#include "browser/calendar/CalendarYearCtrl.h"

#include "browser/calendar/CalendarDates.h"
#include "browser/calendar/CalendarFonts.h"
#include "browser/calendar/CalendarViewLink.h"
#include "platform/ui/SystemLook.h"

#include <QImage>
#include <QPainter>
#include <QStyle>

namespace {

bool InYearRect(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

CCalendarYearCtrl::CCalendarYearCtrl(ICalendarView* view, IBrowser* browser, CCalendarCache* cache, QWidget* parent)
    : CCalendarBaseCtrl(view, browser, cache, parent)
{
    SetMode(kYearMode);
}

int CCalendarYearCtrl::ScrollTo(int position)
{
    ScrollToPeriod(position);
    return 0;
}

void CCalendarYearCtrl::RequestCounts()
{
    RequestPageCounts();
}

void CCalendarYearCtrl::SpaceAction()
{
    OpenSelectedMonth();
}

void CCalendarYearCtrl::ClampPage()
{
    ClampPageToExtent();
}

void CCalendarYearCtrl::RevealSelection()
{
    RevealSelectionInPage();
}

void CCalendarYearCtrl::OpenSelectedMonth()
{
    if (!view_ || view_->Selection().size() != 1)
        return;
    const CalendarRange& only = view_->Selection()[0];
    if (only.start.year != only.end.year || only.start.month != only.end.month)
        return;
    view_->SelectMonthInMonthView(CalendarDateTime(only.start.year, only.start.month, 1, 0, 0, 0));
    view_->SetViewMode(kMonthMode);
}

bool CCalendarYearCtrl::YearInExtent(int year) const
{
    return year >= FirstDate().year && year <= LastDate().year;
}

QString CCalendarYearCtrl::MonthLabel(int month)
{
    const CalendarFonts& f = DrawingFonts();
    const CalendarNameTables& names = SharedCalendarNames();
    if ((f.japanese && !f.gregorianCalendar) || f.korean || f.koreanJohab)
        return names.longMonths[month - 1];
    if ((f.chineseTraditional || f.chineseSimplified) && !f.gregorianCalendar)
        return QString::number(month) + names.longMonths[month - 1];
    return names.shortMonths[month - 1];
}

// ---- Hit testing

CalendarDateTime CCalendarYearCtrl::HitTest(int x, int y, int* kind, RECT* cell)
{
    int hit = kHitNothing;
    CalendarDateTime date;
    bool done = false;
    for (int r = 0; r < Rows() && !done; ++r)
        for (int c = 0; c < Columns() && !done; ++c)
            date = HitSheet(GetCellRect(c, r), pageDate_.year + r * Columns() + c, x, y, &hit, cell, &done);
    if (!done) {
        const int s = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const RECT strip{4 * s + 24, height() - s - 3, width() - 2 * s - 12, height()};
        hit = InYearRect(strip, x, y) ? kHitInert : kHitNothing;
        date = CalendarDateTime();
    }
    if (kind)
        *kind = hit;
    return date;
}

CalendarDateTime CCalendarYearCtrl::HitSheet(const RECT& sheet, int year, int x, int y, int* kind, RECT* cell,
                                             bool* done)
{
    const RECT in{sheet.left + 1, sheet.top + 1, sheet.right - 1, sheet.bottom - 1};
    if (!InYearRect(in, x, y))
        return CalendarDateTime();
    const int c = (in.bottom - in.top) / 8;
    const int d = (in.right - in.left) / 4;
    const int right = in.right - 5;
    *kind = kHitNothing;
    const RECT title{in.left, in.top, std::min<int>(in.left + 4 * d, right), in.top + 2 * c};
    if (InYearRect(title, x, y)) {
        *done = true;
        if (!YearInExtent(year))
            return CalendarDateTime();
        *kind = kHitTitle;
        if (cell)
            *cell = title;
        return CalendarDateTime(year, 1, 1, 0, 0, 0);
    }
    for (int k = 2; k <= 6 && d > 0; k += 2) {
        const RECT band{in.left, in.top + k * c, right, in.top + (k + 2) * c};
        if (!InYearRect(band, x, y))
            continue;
        *done = true;
        const int column = (x - in.left) / d;
        const int month = column + 4 * (k / 2) - 3;
        if (!YearInExtent(year) || month < 1 || month > 12)
            return CalendarDateTime();
        *kind = kHitSubUnit;
        if (cell)
            *cell = RECT{in.left + d * column, band.top, std::min<int>(in.left + d * (column + 1), right), band.bottom};
        return CalendarDateTime(year, month, 1, 0, 0, 0);
    }
    return CalendarDateTime();
}

// ---- Painting

void CCalendarYearCtrl::paintEvent(QPaintEvent* /*event*/)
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
                const int year = pageDate_.year + r * Columns() + c;
                if (YearInExtent(year))
                    DrawYear(painter, GetCellRect(c, r), year);
            }
    }
    painter.end();
    QPainter window(this);
    window.drawImage(0, 0, image);
}

void CCalendarYearCtrl::DrawYear(QPainter& target, const RECT& sheet, int year)
{
    const int w = sheet.right - sheet.left, h = sheet.bottom - sheet.top;
    if (w <= 0 || h <= 0)
        return;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(ToQColor(Colors()[4]));
    QPainter painter(&image);
    const int e = (w - 2) / 7, u = (h - 2) / 8, x0 = 1, x1 = x0 + 7 * e, y0 = 1;
    int total = 0;
    for (int m = 1; m <= 12; ++m)
        total += GetCount(CalendarDateTime(year, m, 1, 0, 0, 0));
    DrawTitle(painter, QRect(x0, y0, x1 - x0, 2 * u - y0), QPoint(sheet.left, sheet.top), QString::number(year), total,
              CalendarDateTime(year, 1, 1, 12, 0, 0));
    painter.setPen(ToQColor(Colors()[3]));
    painter.drawLine(x0, 2 * u, x1, 2 * u);
    const int p = (w - 10) / 4 + 1;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            const int month = 4 * r + c + 1;
            const int top = 2 * u + 1 + 2 * u * r;
            const int right = std::min(x0 + (c + 1) * p, w - 5);
            const QRect cell(x0 + c * p, top, right - (x0 + c * p), 2 * u);
            const CalendarDateTime start(year, month, 1, 0, 0, 0);
            const CalendarDateTime end(year, month, DaysInMonth(year, month), 23, 59, 59);
            DrawCell(painter, cell, MonthLabel(month), ShownSelected(start, end), GetCount(start) > 0, true);
        }
    painter.setPen(ToQColor(Colors()[6]));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(0, 0, w - 6, h - 8));
    painter.end();
    target.drawImage(sheet.left, sheet.top, image);
}

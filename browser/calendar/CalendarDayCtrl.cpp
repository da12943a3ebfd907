#include "browser/calendar/CalendarDayCtrl.h"

#include "browser/calendar/CalendarDates.h"
#include "browser/calendar/CalendarFonts.h"
#include "browser/calendar/CalendarLabels.h"
#include "browser/calendar/CalendarViewLink.h"
#include "platform/ui/SystemLook.h"

#include <QImage>
#include <QPainter>
#include <QStyle>

namespace {

bool InRect(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

CCalendarDayCtrl::CCalendarDayCtrl(ICalendarView* view, IBrowser* browser, CCalendarCache* cache, QWidget* parent)
    : CCalendarBaseCtrl(view, browser, cache, parent)
{
    SetMode(kDayMode);
}

int CCalendarDayCtrl::ScrollTo(int position)
{
    ScrollToPeriod(position);
    return 0;
}

void CCalendarDayCtrl::RequestCounts()
{
    RequestPageCounts();
}

void CCalendarDayCtrl::ClampPage()
{
    ClampPageToExtent();
}

void CCalendarDayCtrl::RevealSelection()
{
    RevealSelectionInPage();
}

void CCalendarDayCtrl::ShowDay(const CalendarDateTime& day)
{
    const CalendarDateTime start(day.year, day.month, day.day, 0, 0, 0);
    ReplaceSelectionWith(CalendarRange(start, PlusSpan(start, 0, 86399)));
}

bool CCalendarDayCtrl::HasHalfDayBand()
{
    const CalendarDateTime midnight(pageDate_.year, pageDate_.month, pageDate_.day, 0, 0, 0);
    return !use24HourClock_ && !FormatCalendarDesignator(midnight).isEmpty();
}

QString CCalendarDayCtrl::HourLabel(int hour)
{
    if (HasHalfDayBand())
        return QString::number(hour % 12 == 0 ? 12 : hour % 12);
    return QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
}

CalendarDateTime CCalendarDayCtrl::DayAt(int index) const
{
    return DateFromJulianDayNumber(JulianDay(pageDate_) + index);
}

bool CCalendarDayCtrl::YearInExtent(int year) const
{
    return year >= FirstDate().year && year <= LastDate().year;
}

// ---- Hit testing

CalendarDateTime CCalendarDayCtrl::HitTest(int x, int y, int* kind, RECT* cell)
{
    int hit = kHitNothing;
    CalendarDateTime date;
    bool done = false;
    const bool band = HasHalfDayBand();
    for (int r = 0; r < Rows() && !done; ++r)
        for (int c = 0; c < Columns() && !done; ++c)
            date = HitPanel(GetCellRect(c, r), DayAt(r * Columns() + c), band, x, y, &hit, cell, &done);
    if (!done) {
        const int s = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const RECT strip{4 * s + 24, height() - s - 3, width() - 2 * s - 12, height()};
        hit = InRect(strip, x, y) ? kHitInert : kHitNothing;
        date = CalendarDateTime();
    }
    if (kind)
        *kind = hit;
    return date;
}

CalendarDateTime CCalendarDayCtrl::HitPanel(const RECT& panel, const CalendarDateTime& day, bool band, int x, int y,
                                            int* kind, RECT* cell, bool* done)
{
    const RECT in{panel.left + 1, panel.top + 1, panel.right - 1, panel.bottom - 1};
    if (!InRect(in, x, y))
        return CalendarDateTime();
    const int rr = (in.bottom - in.top) / 8, cc = (in.right - in.left) / 4;
    const int right = in.right - 5;
    const auto clip = [&](int edge) { return std::min(edge, right); };
    struct Part {
        RECT rect;
        int kind;
        int hour;
    };
    std::vector<Part> parts{{{in.left, in.top, clip(in.left + 4 * cc), in.top + (band ? rr : 2 * rr)}, kHitTitle, 0}};
    if (band) {
        parts.push_back({{in.left, in.top + rr, clip(in.left + 2 * cc), in.top + 2 * rr}, kHitMorning, 0});
        parts.push_back({{in.left + 2 * cc, in.top + rr, clip(in.left + 4 * cc), in.top + 2 * rr}, kHitAfternoon, 12});
    }
    for (int j = 0; j < 4 && rr > 0; ++j)
        for (int u = 0; u < 6; ++u)
            parts.push_back(
                {{in.left + j * cc, in.top + (2 + u) * rr, clip(in.left + (j + 1) * cc), in.top + (3 + u) * rr},
                 kHitSubUnit,
                 6 * j + u});
    for (const Part& part : parts) {
        if (!InRect(part.rect, x, y))
            continue;
        *done = true;
        *kind = kHitNothing;
        if (!YearInExtent(day.year))
            return CalendarDateTime();
        *kind = part.kind;
        if (cell)
            *cell = part.rect;
        return CalendarDateTime(day.year, day.month, day.day, part.hour, 0, 0);
    }
    return CalendarDateTime();
}

// ---- Painting

void CCalendarDayCtrl::paintEvent(QPaintEvent* /*event*/)
{
    BuildPalette();
    const RECT area = GetClientRectWithoutBar();
    QImage image(std::max<int>(area.right, 1), std::max<int>(area.bottom, 1), QImage::Format_RGB32);
    image.fill(ToQColor(Colors()[4]));
    QPainter painter(&image);
    if (Rows() == 0 && Columns() == 0) {
        PaintNoItems(painter);
    } else {
        const bool band = HasHalfDayBand();
        for (int r = 0; r < Rows(); ++r)
            for (int c = 0; c < Columns(); ++c) {
                const CalendarDateTime day = DayAt(r * Columns() + c);
                if (YearInExtent(day.year))
                    DrawDayPanel(painter, GetCellRect(c, r), day, band);
            }
    }
    painter.end();
    QPainter window(this);
    window.drawImage(0, 0, image);
}

void CCalendarDayCtrl::DrawDayPanel(QPainter& target, const RECT& panel, const CalendarDateTime& day, bool band)
{
    const int w = panel.right - panel.left, h = panel.bottom - panel.top;
    if (w <= 2 || h <= 2)
        return;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(ToQColor(Colors()[4]));
    QPainter painter(&image);
    const int inner = (w - 2) - (w - 2) % 8, r = (h - 2) / 8, c = (w - 2) / 4;
    painter.fillRect(QRect(1, 1, inner, 8 * r), ToQColor(Colors()[5]));
    int total = 0;
    for (int hour = 0; hour < 24; ++hour)
        total += GetCount(CalendarDateTime(day.year, day.month, day.day, hour, 0, 0));
    SYSTEMTIME st{};
    day.ToSystemTime(st);
    const QRect title(1, 1, 4 * c, band ? r : 2 * r - 1);
    DrawTitle(painter, title, QPoint(panel.left, panel.top), FormatCalendarShortDate(st), total,
              CalendarDateTime(day.year, day.month, day.day, 12, 0, 0));
    if (band) {
        painter.fillRect(QRect(1, 1 + r, 4 * c, r), ToQColor(Colors()[4]));
        painter.setFont(DrawingFonts().Small);
        painter.setPen(ToQColor(Colors()[13]));
        const CalendarDateTime morning(day.year, day.month, day.day, 0, 0, 0);
        const CalendarDateTime evening(day.year, day.month, day.day, 23, 59, 59);
        painter.drawText(QRect(1, 1 + r, 2 * c, r), Qt::AlignCenter | Qt::TextSingleLine,
                         FormatCalendarDesignator(morning));
        painter.drawText(QRect(1 + 2 * c, 1 + r, 2 * c, r), Qt::AlignCenter | Qt::TextSingleLine,
                         FormatCalendarDesignator(evening));
    }
    painter.setPen(ToQColor(Colors()[3]));
    painter.drawLine(1, 1 + 2 * r - 1, inner, 1 + 2 * r - 1);
    DrawHours(painter, day, r, c);
    painter.setPen(ToQColor(Colors()[6]));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(0, 0, w - 6, h - 8));
    painter.end();
    target.drawImage(panel.left, panel.top, image);
}

void CCalendarDayCtrl::DrawHours(QPainter& painter, const CalendarDateTime& day, int r, int c)
{
    const int w = static_cast<int>(painter.device()->width());
    for (int hour = 0; hour < 24; ++hour) {
        const int column = hour / 6, row = hour % 6;
        const int left = 1 + column * c;
        const int right = std::min(left + c, w - 5);
        const QRect cell(left, 1 + (2 + row) * r, right - left, r);
        const CalendarDateTime start(day.year, day.month, day.day, hour, 0, 0);
        const CalendarDateTime end(day.year, day.month, day.day, hour, 59, 59);
        DrawCell(painter, cell, HourLabel(hour), ShownSelected(start, end), GetCount(start) > 0, false);
    }
}

// The selection commands of the calendar controls: committing a press into the view's selection,
// the keyboard and button commands, and the deferred hand-over of the selection to the browser.

#include "browser/calendar/CalendarBaseCtrl.h"

#include "browser/calendar/CalendarCache.h"
#include "browser/calendar/CalendarDates.h"
#include "browser/calendar/CalendarMenu.h"
#include "browser/calendar/CalendarViewLink.h"
#include "core/DBNotificationHandlers.h"
#include "core/DBRecords.h"
#include "platform/ui/KeyState.h"

#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

namespace {

const CalendarDateTime kNoAnchor(0, 0, 0, 12, 0, 0);

// The 1st of the month that lies months after (or before, when negative) the date's month.
CalendarDateTime FirstOfMonthAfter(const CalendarDateTime& date, int months)
{
    const int index = date.year * 12 + (date.month - 1) + months;
    return CalendarDateTime(index / 12, index % 12 + 1, 1, 0, 0, 0);
}

CalendarDateTime ShiftHours(const CalendarDateTime& date, int hours)
{
    const long total = static_cast<long>(JulianDayNumber(date)) * 24 + date.hour + hours;
    const CalendarDateTime day = DateFromJulianDayNumber(static_cast<int>(total / 24));
    return CalendarDateTime(day.year, day.month, day.day, static_cast<int>(total % 24), date.minute, date.second);
}

bool SameRanges(const std::vector<CalendarRange>& a, const std::vector<CalendarRange>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameDate(a[i].start, b[i].start) || !SameDate(a[i].end, b[i].end))
            return false;
    return true;
}

// Merging passes until the number of ranges stays the same.
void MergeUntilStable(std::vector<CalendarRange>& set)
{
    std::size_t before = 0;
    do {
        before = set.size();
        MergeRanges(set);
    } while (set.size() != before);
}

} // namespace

// ---- Timers and the hand-over

void CCalendarBaseCtrl::CreateTimers()
{
    for (int i = 0; i < 2; ++i) {
        handOverTimers_[i] = new QTimer(this);
        handOverTimers_[i]->setSingleShot(true);
        handOverTimers_[i]->setInterval(kHandOverDelayMs);
        const UINT id = i == 0 ? kHandOverTimer : kCtrlHandOverTimer;
        QObject::connect(handOverTimers_[i], &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
}

void CCalendarBaseCtrl::StartHandOverTimer(UINT id)
{
    const int index = id == kHandOverTimer ? 0 : 1;
    handOverTimers_[1 - index]->stop();
    handOverTimers_[index]->start();
    if (view_)
        view_->SetLastHandOverKind(index);
}

UINT CCalendarBaseCtrl::PendingHandOver() const
{
    if (handOverTimers_[0]->isActive())
        return kHandOverTimer;
    return handOverTimers_[1]->isActive() ? static_cast<UINT>(kCtrlHandOverTimer) : 0u;
}

void CCalendarBaseCtrl::OnTimer(UINT id)
{
    if (id != kHandOverTimer && id != kCtrlHandOverTimer)
        return;
    handOverTimers_[id == kHandOverTimer ? 0 : 1]->stop();
    HandOverSelection(id == kHandOverTimer ? 0 : 1);
}

void CCalendarBaseCtrl::ScheduleHandOver()
{
    StartHandOverTimer(kHandOverTimer);
}

void CCalendarBaseCtrl::HandOverSelection(int flag)
{
    if (!view_ || !browser_)
        return;
    std::vector<CCalendarDateRange> table;
    table.reserve(32);
    view_->GetSelectedRanges(table);
    browser_->BrowseDateRanges(table, flag);
}

void CCalendarBaseCtrl::RestartHandOverAfterCut()
{
    const bool ctrl = view_ && view_->GetLastHandOverKind() != 0;
    StartHandOverTimer(ctrl ? kCtrlHandOverTimer : kHandOverTimer);
}

// ---- Sub-units and periods

CalendarDateTime CCalendarBaseCtrl::SubUnitStart(const CalendarDateTime& d) const
{
    if (mode_ == kYearMode)
        return CalendarDateTime(d.year, d.month, 1, 0, 0, 0);
    if (mode_ == kMonthMode)
        return CalendarDateTime(d.year, d.month, d.day, 0, 0, 0);
    return CalendarDateTime(d.year, d.month, d.day, d.hour, 0, 0);
}

CalendarRange CCalendarBaseCtrl::SubUnitRange(const CalendarDateTime& d) const
{
    const CalendarDateTime start = SubUnitStart(d);
    if (mode_ == kYearMode)
        return CalendarRange(start, CalendarDateTime(d.year, d.month, DaysInMonth(d.year, d.month), 23, 59, 59));
    if (mode_ == kMonthMode)
        return CalendarRange(start, PlusSpan(start, 0, 86399));
    return CalendarRange(start, PlusSpan(start, 0, 3599));
}

CalendarDateTime CCalendarBaseCtrl::PeriodsEnd(const CalendarDateTime& start, int periods) const
{
    if (mode_ == kYearMode)
        return CalendarDateTime(start.year + periods - 1, 12, 31, 23, 59, 59);
    if (mode_ == kMonthMode) {
        const CalendarDateTime last = FirstOfMonthAfter(start, periods - 1);
        return CalendarDateTime(last.year, last.month, DaysInMonth(last.year, last.month), 23, 59, 59);
    }
    const CalendarDateTime last = DateFromJulianDayNumber(JulianDay(start) + periods - 1);
    return CalendarDateTime(last.year, last.month, last.day, 23, 59, 59);
}

// ---- Selecting one date

int CCalendarBaseCtrl::SelectDate(const CalendarDateTime& d)
{
    if (!view_)
        return 0;
    std::vector<CalendarRange>& selection = view_->Selection();
    RemoveAllRanges(selection);
    const int shown = std::max(rows_ * columns_, 1);
    const CalendarDateTime spanStart = PeriodStart(pageDate_);
    if (Earlier(d, spanStart)) {
        pageDate_ = PeriodStart(d);
        pagePositioned_ = 1;
    } else if (Later(d, PeriodsEnd(spanStart, shown))) {
        pageDate_ = PeriodsBack(PeriodStart(d), shown - 1);
        pagePositioned_ = 1;
    }
    const CalendarRange range = SubUnitRange(d);
    AppendRange(selection, range);
    view_->SetSelectionAnchorAll(range.start);
    view_->SetSelectionKindAll(kHitSubUnit);
    Repaint();
    SyncScrollPos();
    RequestCounts();
    ScheduleHandOver();
    return 1;
}

void CCalendarBaseCtrl::ClearSelection()
{
    if (view_) {
        RemoveAllRanges(view_->Selection());
        view_->SetSelectionKindAll(0);
    }
    pressKind_ = 0;
    RepaintIfVisible();
}

// ---- Commands

bool CCalendarBaseCtrl::OnCalendarCommand(UINT id)
{
    switch (id) {
    case IDC_CALENDAR_YEAR:
    case ID_CALENDAR_YEAR_VIEW:
        SwitchTo(kYearMode);
        return true;
    case IDC_CALENDAR_MONTH:
    case ID_CALENDAR_MONTH_VIEW:
        SwitchTo(kMonthMode);
        return true;
    case IDC_CALENDAR_DAY:
    case ID_CALENDAR_DAY_VIEW:
        SwitchTo(kDayMode);
        return true;
    case IDC_CALENDAR_PREVIOUS:
    case ID_CALENDAR_PREVIOUS_KEY:
    case ID_CALENDAR_PREVIOUS_PAD:
    case ID_CALENDAR_PREVIOUS_DATE:
        StepToDateWithPictures(false);
        return true;
    case IDC_CALENDAR_NEXT:
    case ID_CALENDAR_NEXT_KEY:
    case ID_CALENDAR_NEXT_PAD:
    case ID_CALENDAR_NEXT_DATE:
        StepToDateWithPictures(true);
        return true;
    case IDC_CALENDAR_OPTIONS:
        setFocus(Qt::OtherFocusReason);
        if (browser_)
            browser_->ShowCalendarOptions();
        return true;
    case ID_CALENDAR_LEFT:
    case ID_CALENDAR_RIGHT:
    case ID_CALENDAR_UP:
    case ID_CALENDAR_DOWN:
        MoveByArrow(id);
        return true;
    case ID_CALENDAR_SPACE:
        SpaceAction();
        return true;
    case ID_CALENDAR_PREVIOUS_CONTROL:
        SwitchTo((mode_ + 2) % 3);
        return true;
    case ID_CALENDAR_NEXT_CONTROL:
        SwitchTo((mode_ + 1) % 3);
        return true;
    default:
        return OnPeriodCommand(id);
    }
}

// The own mode's button stays pushed whichever mode was asked for.
void CCalendarBaseCtrl::SwitchTo(int mode)
{
    const UINT own = mode_ == kYearMode    ? IDC_CALENDAR_YEAR
                     : mode_ == kMonthMode ? IDC_CALENDAR_MONTH
                                           : IDC_CALENDAR_DAY;
    if (QToolButton* button = Button(own))
        button->setChecked(true);
    if (mode == mode_ || !view_)
        return;
    view_->RevealSelectionIn(mode);
    view_->SetViewMode(mode);
}

void CCalendarBaseCtrl::StepToDateWithPictures(bool next)
{
    setFocus(Qt::OtherFocusReason);
    if (!cache_ || !view_)
        return;
    const bool fromAnchor = !view_->Selection().empty() && anchorDate_.day != 0;
    CalendarDateTime found;
    if (!next) {
        if (cache_->GetPreviousDate(fromAnchor ? anchorDate_ : pageDate_, found) == 1)
            SelectDate(found);
        return;
    }
    const CalendarDateTime start = fromAnchor ? SubUnitRange(anchorDate_).end : MinusSpan(pageDate_, 0, 1);
    if (cache_->GetNextDate(start, found) == 1)
        SelectDate(found);
}

CalendarDateTime CCalendarBaseCtrl::Step(const CalendarDateTime& date, UINT id) const
{
    const bool forward = id == ID_CALENDAR_RIGHT || id == ID_CALENDAR_DOWN;
    const bool vertical = id == ID_CALENDAR_UP || id == ID_CALENDAR_DOWN;
    const int sign = forward ? 1 : -1;
    if (mode_ == kYearMode)
        return FirstOfMonthAfter(date, sign * (vertical ? 4 : 1));
    if (mode_ == kMonthMode)
        return forward ? PlusSpan(date, vertical ? 7 : 1) : MinusSpan(date, vertical ? 7 : 1);
    return ShiftHours(date, sign * (vertical ? 1 : 6));
}

void CCalendarBaseCtrl::MoveByArrow(UINT id)
{
    setFocus(Qt::OtherFocusReason);
    if (!view_)
        return;
    const bool anchored = anchorDate_.day != 0;
    CalendarDateTime r = SubUnitStart(!view_->Selection().empty() && anchored ? anchorDate_ : pageDate_);
    const CalendarDateTime lower = SubUnitStart(firstDate_);
    if (id == ID_CALENDAR_LEFT) {
        if (anchored && !Earlier(r, anchorDate_)) {
            r = Step(r, id);
            if (!Earlier(r, lower))
                SelectDate(r);
        } else {
            SelectDate(r);
        }
        return;
    }
    r = Step(r, id);
    if (!anchored)
        SelectDate(pageDate_);
    else if (id == ID_CALENDAR_UP ? !Earlier(r, lower) : Earlier(r, lastDate_))
        SelectDate(r);
}

// ---- Presses

void CCalendarBaseCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const DWORD flags = MouseKeyFlags(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(flags, at.x(), at.y());
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(flags, at.x(), at.y());
    event->accept();
}

void CCalendarBaseCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(MouseKeyFlags(event->buttons(), event->modifiers()), at.x(), at.y());
    event->accept();
}

void CCalendarBaseCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(MouseKeyFlags(event->buttons(), event->modifiers()), at.x(), at.y());
    event->accept();
}

void CCalendarBaseCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    OnMouseMove(MouseKeyFlags(event->buttons(), event->modifiers()), at.x(), at.y());
    QWidget::mouseMoveEvent(event);
}

void CCalendarBaseCtrl::OnLButtonDown(UINT flags, int x, int y)
{
    setFocus(Qt::MouseFocusReason);
    buttonDown_ = 1;
    int kind = kHitNothing;
    RECT cell{};
    lastHitDate_ = HitTest(x, y, &kind, &cell);
    if (kind >= kHitTitle && kind <= kHitSubUnit && view_)
        BeginPress(flags, kind, lastHitDate_, PressEndOf(kind, lastHitDate_));
    else if (kind == kHitInert)
        pressKind_ = kHitInert;
    EndPress(kind);
}

// A sub-unit double-clicked in the year or month control opens it in the next control; the
// pending hand-over is dropped, as the next control hands over its own selection.
void CCalendarBaseCtrl::OnLButtonDblClk(UINT /*flags*/, int x, int y)
{
    setFocus(Qt::MouseFocusReason);
    doubleClicked_ = 1;
    int kind = kHitNothing;
    RECT cell{};
    lastHitDate_ = HitTest(x, y, &kind, &cell);
    if (kind == kHitSubUnit && mode_ != kDayMode) {
        handOverTimers_[0]->stop();
        handOverTimers_[1]->stop();
        SpaceAction();
        // The release that ends the double-click commits nothing: it must not read as a press
        // on nothing, which would empty the selection just opened or made.
        pressKind_ = kHitInert;
    } else if (kind != kHitNothing) {
        pressKind_ = kind;
    }
}

void CCalendarBaseCtrl::OnRButtonDown(UINT /*flags*/, int x, int y)
{
    setFocus(Qt::MouseFocusReason);
    int kind = kHitNothing;
    RECT cell{};
    lastHitDate_ = HitTest(x, y, &kind, &cell);
    if (kind != kHitTitle)
        return;
    CalendarDateTime chosen = lastHitDate_;
    const QPoint global = mapToGlobal(QPoint(x, y));
    PickDate(chosen, global.x(), global.y(), lastHitDate_, firstDate_, lastDate_);
    if (!SameDate(chosen, lastHitDate_))
        MovePageToward(chosen);
}

void CCalendarBaseCtrl::PickDate(CalendarDateTime& out, int x, int y, const CalendarDateTime& current,
                                 const CalendarDateTime& lower, const CalendarDateTime& upper)
{
    CCalendarMenu menu(this);
    menu.TrackDate(out, x, y, current, mode_, CCalendarMenu::kRightButtonChooses, lower, upper);
}

// The pressed title's cell comes to show the chosen period, as far as the extent lets the page
// move.
void CCalendarBaseCtrl::MovePageToward(const CalendarDateTime& chosen)
{
    const int shown = std::max(rows_ * columns_, 1);
    while (Earlier(chosen, lastHitDate_) && Earlier(firstDate_, pageDate_)) {
        lastHitDate_ = PeriodsBack(lastHitDate_, 1);
        pageDate_ = PeriodsBack(pageDate_, 1);
        pagePositioned_ = 1;
    }
    while (Later(chosen, lastHitDate_) && Earlier(PeriodsBack(pageDate_, -shown), lastDate_)) {
        lastHitDate_ = PeriodsBack(lastHitDate_, -1);
        pageDate_ = PeriodsBack(pageDate_, -1);
        pagePositioned_ = 1;
    }
    Repaint();
    SyncScrollPos();
    RequestCounts();
}

bool CCalendarBaseCtrl::KindFits(int pressed, int hit)
{
    const bool halfDays =
        (pressed == kHitMorning || pressed == kHitAfternoon) && (hit == kHitMorning || hit == kHitAfternoon);
    return halfDays || (pressed == hit && pressed >= kHitTitle && pressed <= kHitSubUnit);
}

void CCalendarBaseCtrl::OnMouseMove(UINT flags, int x, int y)
{
    int kind = kHitNothing;
    RECT cell{};
    const CalendarDateTime hit = HitTest(x, y, &kind, &cell);
    if (buttonDown_ && pressKind_ != kHitNothing) {
        if (KindFits(pressKind_, kind) && !SameDate(hit, dragEnd_)) {
            dragEnd_ = hit;
            Repaint();
        }
        mouseFlags_ = flags;
    } else if (!buttonDown_) {
        TrackHotTitle(kind, hit);
    }
    TrackTip(x, y);
}

// The painter marks the title under the mouse (hotDate); moves that leave it or reach another
// title repaint.
void CCalendarBaseCtrl::TrackHotTitle(int kind, const CalendarDateTime& hit)
{
    if (hotDate_.day != 0) {
        if (kind != kHitTitle) {
            hotDate_ = kNoAnchor;
            Repaint();
        } else if (!SameDate(PeriodStart(hit), PeriodStart(hotDate_))) {
            Repaint();
        }
    } else if (kind == kHitTitle) {
        Repaint();
    }
}

void CCalendarBaseCtrl::FollowDrag(int x, int y)
{
    int kind = kHitNothing;
    RECT cell{};
    const CalendarDateTime hit = HitTest(x, y, &kind, &cell);
    if (KindFits(pressKind_, kind) && !SameDate(hit, dragEnd_))
        dragEnd_ = hit;
}

void CCalendarBaseCtrl::OnLButtonUp(UINT flags, int x, int y)
{
    if ((buttonDown_ || doubleClicked_) && view_) {
        if (pressKind_ == kHitNothing)
            DropSelection();
        else if (pressKind_ != kHitInert)
            FollowDrag(x, y);
    }
    CommitPress((flags & MK_CONTROL) != 0);
}

CalendarDateTime CCalendarBaseCtrl::PressEndOf(int kind, const CalendarDateTime& hit) const
{
    if (kind != kHitTitle)
        return hit;
    if (mode_ == kYearMode)
        return CalendarDateTime(hit.year, 12, 1, 0, 0, 0);
    if (mode_ == kMonthMode)
        return CalendarDateTime(hit.year, hit.month, 1, 0, 0, 0);
    return CalendarDateTime(hit.year, hit.month, hit.day, 0, 0, 0);
}

void CCalendarBaseCtrl::BeginPress(UINT flags, int kind, const CalendarDateTime& hit, const CalendarDateTime& dragEnd)
{
    std::vector<CalendarRange>& selection = view_->Selection();
    if (!(flags & MK_CONTROL)) {
        view_->PreviousSelection() = selection;
        RemoveAllRanges(selection);
    }
    if (!(flags & MK_SHIFT))
        anchorDate_ = kNoAnchor;
    pressKind_ = kind;
    pressOnUnselected_ = ContainsDate(selection, hit) ? 0 : 1;
    dragStart_ = anchorDate_.day != 0 ? anchorDate_ : hit;
    dragEnd_ = dragEnd;
    anchorDate_ = dragStart_;
    mouseFlags_ = flags;
    Repaint();
}

void CCalendarBaseCtrl::EndPress(int kind)
{
    if (kind != kHitNothing && view_)
        view_->SetSelectionAnchorAll(anchorDate_);
}

void CCalendarBaseCtrl::DropSelection()
{
    std::vector<CalendarRange>& selection = view_->Selection();
    view_->PreviousSelection() = selection;
    RemoveAllRanges(selection);
    view_->SetSelectionAnchorAll(CalendarDateTime());
    pressKind_ = kHitNothing;
    Repaint();
}

CalendarRange CCalendarBaseCtrl::PressRange() const
{
    const bool startFirst = !Later(dragStart_, dragEnd_);
    const CalendarDateTime& lo = startFirst ? dragStart_ : dragEnd_;
    const CalendarDateTime& hi = startFirst ? dragEnd_ : dragStart_;
    const int monthRest = DaysInMonth(hi.year, hi.month) - 1;
    CalendarDateTime end;
    if (pressKind_ == kHitTitle)
        end = mode_ == kYearMode    ? CalendarDateTime(hi.year, 12, 31, 23, 59, 59)
              : mode_ == kMonthMode ? PlusSpan(hi, monthRest, 86399)
                                    : PlusSpan(hi, 0, 86399);
    else if (pressKind_ == kHitMorning || pressKind_ == kHitAfternoon)
        end = PlusSpan(hi, 0, 12 * 3600 - 1);
    else
        end = mode_ == kYearMode    ? PlusSpan(hi, monthRest, 86399)
              : mode_ == kMonthMode ? PlusSpan(hi, 0, 86399)
                                    : PlusSpan(hi, 0, 3599);
    return CalendarRange(lo, end);
}

bool CCalendarBaseCtrl::SelectionUnchanged()
{
    int dateMode = 0;
    if (browser_)
        browser_->IsDateRangeBrowsing(&dateMode);
    return dateMode && SameRanges(view_->Selection(), view_->PreviousSelection());
}

void CCalendarBaseCtrl::CommitPress(bool ctrl)
{
    if ((!buttonDown_ && !doubleClicked_) || !view_)
        return;
    std::vector<CalendarRange>& selection = view_->Selection();
    const bool builds = pressKind_ == kHitTitle || pressKind_ == kHitSubUnit ||
                        (mode_ == kDayMode && (pressKind_ == kHitMorning || pressKind_ == kHitAfternoon));
    if (builds) {
        const CalendarRange range = PressRange();
        if (!ctrl || pressOnUnselected_) {
            std::size_t at = 0;
            while (at < selection.size() && Earlier(selection[at].start, range.start))
                ++at;
            InsertRange(selection, static_cast<int>(at), range);
        } else {
            SubtractRange(selection, range);
        }
    }
    if (pressKind_ != kHitNothing && pressKind_ != kHitInert) {
        MergeUntilStable(selection);
        Repaint();
    }
    if (pressKind_ != kHitInert && !(pressKind_ == kHitNothing && selectionKind_ == 0)) {
        view_->SetSelectionKindAll(pressKind_);
        if (buttonDown_ && !SelectionUnchanged()) {
            view_->PreviousSelection() = selection;
            StartHandOverTimer(ctrl ? kCtrlHandOverTimer : kHandOverTimer);
        }
    }
    pressKind_ = buttonDown_ = doubleClicked_ = 0;
}

// ---- Painting helpers of the press preview

bool CCalendarBaseCtrl::IsSelected(const CalendarDateTime& start, const CalendarDateTime& end) const
{
    if (!view_)
        return false;
    for (const CalendarRange& range : view_->Selection())
        if (range.Contains(start) && range.Contains(end))
            return true;
    return false;
}

bool CCalendarBaseCtrl::InPreview(const CalendarDateTime& start, const CalendarDateTime& end) const
{
    if ((!buttonDown_ && !doubleClicked_) || !(pressKind_ == kHitTitle || pressKind_ == kHitSubUnit ||
                                               pressKind_ == kHitMorning || pressKind_ == kHitAfternoon))
        return false;
    const CalendarRange range = PressRange();
    return Within(start, range.start, range.end) && Within(end, range.start, range.end);
}

bool CCalendarBaseCtrl::PreviewSelects() const
{
    return pressOnUnselected_ || !(mouseFlags_ & MK_CONTROL);
}

bool CCalendarBaseCtrl::ShownSelected(const CalendarDateTime& start, const CalendarDateTime& end) const
{
    return InPreview(start, end) ? PreviewSelects() : IsSelected(start, end);
}

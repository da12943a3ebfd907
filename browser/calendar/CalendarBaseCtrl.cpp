#include "browser/calendar/CalendarBaseCtrl.h"

#include "browser/calendar/CalendarCache.h"
#include "browser/calendar/CalendarDateRange.h"
#include "browser/calendar/CalendarDates.h"
#include "browser/calendar/CalendarFonts.h"
#include "browser/calendar/CalendarResources.h"
#include "browser/calendar/CalendarViewLink.h"
#include "browser/viewfilter/ViewFilter.h"
#include "core/DBNotificationHandlers.h"
#include "model/EntryTree.h"
#include "platform/base/Time.h"
#include "platform/ui/Accelerators.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/SystemLook.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr std::int32_t kFilterStateApplied = 21;
constexpr std::int32_t kScanStarted = 30;
constexpr std::int32_t kOptionsChanged = 32;
constexpr std::intptr_t kCalendarOptionsChanged = 2;

struct ButtonSpec {
    UINT id;
    const char* text;
    UINT icon;
    const char* themeName;
    UINT tip;
};

// In layout order along the strip: the three view buttons, options, (the bar), previous, next.
const ButtonSpec kButtons[] = {
    {CCalendarBaseCtrl::IDC_CALENDAR_YEAR, "Y", 2146, "x-office-calendar", IDS_CALENDAR_YEAR_VIEW},
    {CCalendarBaseCtrl::IDC_CALENDAR_MONTH, "M", 2147, "view-calendar-month", IDS_CALENDAR_MONTH_VIEW},
    {CCalendarBaseCtrl::IDC_CALENDAR_DAY, "D", 2148, "view-calendar-day", IDS_CALENDAR_DAY_VIEW},
    {CCalendarBaseCtrl::IDC_CALENDAR_OPTIONS, "O", 300, "configure", IDS_CALENDAR_OPTIONS},
    {CCalendarBaseCtrl::IDC_CALENDAR_PREVIOUS, "P", 2377, "go-previous", IDS_CALENDAR_PREVIOUS_ITEM},
    {CCalendarBaseCtrl::IDC_CALENDAR_NEXT, "N", 2378, "go-next", IDS_CALENDAR_NEXT_ITEM},
};

// The bundled stand-in of a button's icon: its letter, drawn.
QImage DrawnButtonIcon(const char* letter)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QFont font = QApplication::font();
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ToQColor(GetSysColor(COLOR_BTNTEXT)));
    painter.drawText(image.rect(), Qt::AlignCenter, QString::fromLatin1(letter));
    return image;
}

QIcon ButtonIcon(const ButtonSpec& spec)
{
    if (IconGroupImages(CalendarModule(), spec.icon).empty())
        RegisterIconGroup(CalendarModule(), spec.icon, {DrawnButtonIcon(spec.text)}, spec.themeName);
    return QIcon(QPixmap::fromImage(LoadIconImage(CalendarModule(), spec.icon, 16, 16)));
}

int CodeOfAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return CCalendarBaseCtrl::kLineDown;
    case QAbstractSlider::SliderSingleStepSub:
        return CCalendarBaseCtrl::kLineUp;
    case QAbstractSlider::SliderPageStepAdd:
        return CCalendarBaseCtrl::kPageDown;
    case QAbstractSlider::SliderPageStepSub:
        return CCalendarBaseCtrl::kPageUp;
    case QAbstractSlider::SliderToMinimum:
        return CCalendarBaseCtrl::kTop;
    case QAbstractSlider::SliderToMaximum:
        return CCalendarBaseCtrl::kBottom;
    case QAbstractSlider::SliderMove:
        return CCalendarBaseCtrl::kThumbTrack;
    default:
        return CCalendarBaseCtrl::kEndScroll;
    }
}

int DaysInYears(int firstYear, int lastYear)
{
    int days = 0;
    for (int year = firstYear; year <= lastYear; ++year)
        days += DaysInMonth(year, 2) == 29 ? 366 : 365;
    return days;
}

} // namespace

CCalendarBaseCtrl::CCalendarBaseCtrl(ICalendarView* view, IBrowser* browser, CCalendarCache* cache, QWidget* parent)
    : QWidget(parent), view_(view), browser_(browser), cache_(cache)
{
    const CalendarDateTime noDate(0, 0, 0, 12, 0, 0);
    dragStart_ = dragEnd_ = anchorDate_ = noDate;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // The cell and button tips show also while another window is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFocusPolicy(Qt::StrongFocus);
    hwnd_ = WindowHandle(this);
    CreateTimers();
    accelerators_ = FindAccelerators(CalendarModule(), IDR_CALENDAR_KEYS);
    BuildNameTables();
    BuildPalette();
}

CCalendarBaseCtrl::~CCalendarBaseCtrl()
{
    Destroy();
    ClearCounts();
}

int CCalendarBaseCtrl::Create()
{
    MeasureCells();
    RecreateScrollBar();
    pixelBar_ = new QScrollBar(Qt::Vertical, this);
    pixelBar_->hide();
    QObject::connect(pixelBar_, &QAbstractSlider::actionTriggered, this,
                     [this](int action) { OnPixelScroll(CodeOfAction(action), pixelBar_->sliderPosition()); });
    CreateButtons();
    if (view_) {
        startOfWeek_ = view_->GetCalendarStartOfWeek();
        use24HourClock_ = view_->GetCalendarUse24HourClock();
        groupName_ = view_->GetCalendarGroupName();
        tagName_ = view_->GetCalendarTagName();
        useFileListFilters_ = view_->GetCalendarUseFileListFilters();
    }
    if (cache_) {
        cache_->SetDateField(groupName_, tagName_, useFileListFilters_);
        cache_->Notices().Attach(this);
    }
    return 0;
}

void CCalendarBaseCtrl::Destroy()
{
    QToolTip::hideText();
    if (cache_)
        cache_->Notices().Detach(this);
}

void CCalendarBaseCtrl::MeasureCells()
{
    const int height = QFontMetrics(QApplication::font()).height();
    cellHeight_ = 8 * height + 17;
    cellWidth_ = 7 * height + 37;
}

int CCalendarBaseCtrl::ScrollBarExtent() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void CCalendarBaseCtrl::CreateButtons()
{
    for (const ButtonSpec& spec : kButtons) {
        auto* button = new QToolButton(this);
        button->setText(QString::fromLatin1(spec.text));
        button->setIcon(ButtonIcon(spec));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(QString::fromUtf8(CalendarString(spec.tip)));
        button->setProperty("controlId", spec.id);
        button->setFocusPolicy(Qt::NoFocus);
        const UINT own = mode_ == kYearMode ? IDC_CALENDAR_YEAR : mode_ == kMonthMode ? IDC_CALENDAR_MONTH
                                                                                      : IDC_CALENDAR_DAY;
        button->setCheckable(spec.id == own);
        button->setChecked(spec.id == own);
        const UINT id = spec.id;
        QObject::connect(button, &QToolButton::clicked, this, [this, button, id, own] {
            // The own mode's button stays pushed.
            button->setChecked(id == own);
            OnCalendarCommand(id);
        });
        buttons_.push_back(button);
    }
}

QToolButton* CCalendarBaseCtrl::Button(UINT id) const
{
    for (QToolButton* button : buttons_)
        if (button->property("controlId").toUInt() == id)
            return button;
    return nullptr;
}

void CCalendarBaseCtrl::RecreateScrollBar()
{
    delete scrollBar_;
    const bool vertical = view_ && view_->IsVertical();
    scrollBar_ = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, this);
    scrollBar_->setProperty("controlId", IDC_CALENDAR_SCROLLBAR);
    scrollBar_->hide();
    barMax_ = barPage_ = barPosition_ = 0;
    QObject::connect(scrollBar_, &QAbstractSlider::actionTriggered, this,
                     [this](int action) { OnPeriodScroll(CodeOfAction(action), scrollBar_->sliderPosition()); });
    UpdateScrollBar();
}

// ---- Layout and geometry

void CCalendarBaseCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut(width(), height());
}

void CCalendarBaseCtrl::LayOut(int cx, int cy)
{
    if (!scrollBar_)
        return;
    const bool vertical = view_ && view_->IsVertical();
    if (vertical)
        LayOutVertical(cx, cy);
    else
        LayOutHorizontal(cx, cy);
    scrollBar_->show();
    if (!pagePositioned_)
        ShowDate(lastDate_, 1);
}

void CCalendarBaseCtrl::LayOutVertical(int cx, int cy)
{
    const int w = ScrollBarExtent() + 3;
    const int h = ScrollBarExtent() + 6;
    const int x = cx - w;
    for (int i = 0; i < 4; ++i)
        buttons_[i]->setGeometry(x, i * h, w, h);
    scrollBar_->setGeometry(x, 4 * h, w, std::max(cy - 6 * h, 0));
    buttons_[4]->setGeometry(x, cy - 2 * h, w, h);
    buttons_[5]->setGeometry(x, cy - h, w, h);
    ComputeGrid(cx - w, cy);
}

void CCalendarBaseCtrl::LayOutHorizontal(int cx, int cy)
{
    const int h = ScrollBarExtent() + 3;
    const int w = ScrollBarExtent() + 6;
    const int y = cy - h;
    for (int i = 0; i < 4; ++i)
        buttons_[i]->setGeometry(i * w, y, w, h);
    scrollBar_->setGeometry(4 * w, y, std::max(cx - 6 * w, 0), h);
    buttons_[4]->setGeometry(cx - 2 * w, y, w, h);
    buttons_[5]->setGeometry(cx - w, y, w, h);
    ComputeGrid(cx, cy - h);
}

void CCalendarBaseCtrl::ComputeGrid(int width, int height)
{
    if (HasExtent()) {
        const int years = lastDate_.year - firstDate_.year + 1;
        const int n = mode_ == kYearMode ? years : mode_ == kMonthMode ? 12 * years
                                                                        : DaysInYears(firstDate_.year, lastDate_.year);
        columns_ = std::min(width / std::max(cellWidth_, 1), n);
        rows_ = columns_ == 0 ? 0 : std::min(height / std::max(cellHeight_, 1), (n + columns_ - 1) / columns_);
        columns_ = std::max(columns_, 1);
        rows_ = std::max(rows_, 1);
    } else {
        rows_ = columns_ = 0;
    }
    SetPixelBar(width, height);
    if (HasExtent()) {
        ClampPage();
        RepaintIfVisible();
        RequestCounts();
    } else {
        RepaintIfVisible();
    }
    UpdateScrollBar();
}

// A pane lower than one cell scrolls the grid by pixels; the bar stands at the grid's right
// edge, left of the period buttons when they stand at the right.
void CCalendarBaseCtrl::SetPixelBar(int width, int height)
{
    if (!pixelBar_)
        return;
    if (height < cellHeight_) {
        const int d = cellHeight_ - height - 1;
        pixelLimit_ = std::max(d, 1);
        pixelBar_->setRange(0, pixelLimit_);
        if (vScrollOffset_ >= pixelLimit_)
            vScrollOffset_ = d;
        pixelBar_->setValue(vScrollOffset_);
        pixelBar_->setGeometry(width - ScrollBarExtent(), 0, ScrollBarExtent(), std::max(height, 0));
        pixelBar_->show();
    } else {
        vScrollOffset_ = 0;
        pixelLimit_ = 0;
        pixelBar_->hide();
    }
}

RECT CCalendarBaseCtrl::GetDrawingArea() const
{
    RECT area{0, 0, width(), height()};
    if (view_ && view_->IsVertical())
        area.right -= ScrollBarExtent();
    else
        area.bottom -= ScrollBarExtent();
    area.right = std::max<LONG>(area.right, cellWidth_);
    area.bottom = std::max<LONG>(area.bottom, cellHeight_);
    return area;
}

RECT CCalendarBaseCtrl::GetCellRect(int column, int row) const
{
    const RECT area = GetDrawingArea();
    RECT cell;
    cell.left = column * cellWidth_ + (area.right - cellWidth_ * columns_) / 2;
    cell.top = row * cellHeight_ + (area.bottom - cellHeight_ * rows_) / 2 - vScrollOffset_;
    cell.right = cell.left + cellWidth_ - 1;
    cell.bottom = cell.top + cellHeight_;
    cell.left += 1;
    return cell;
}

RECT CCalendarBaseCtrl::GetClientRectWithoutBar() const
{
    RECT area{0, 0, width(), height()};
    if (!scrollBar_)
        return area;
    if (view_ && view_->IsVertical())
        area.right -= scrollBar_->width();
    else
        area.bottom -= scrollBar_->height();
    return area;
}

// ---- Periods and the scroll bar

int CCalendarBaseCtrl::JulianDay(const CalendarDateTime& date)
{
    return JulianDayNumber(date);
}

void CCalendarBaseCtrl::DateFromJulianDay(int number, CalendarDateTime& out)
{
    out = DateFromJulianDayNumber(number);
}

int CCalendarBaseCtrl::PeriodIndex(const CalendarDateTime& date) const
{
    if (mode_ == kYearMode)
        return date.year - firstDate_.year;
    if (mode_ == kMonthMode)
        return (date.year - firstDate_.year) * 12 + date.month - firstDate_.month;
    return JulianDay(date) - JulianDay(firstDate_);
}

CalendarDateTime CCalendarBaseCtrl::PeriodStart(const CalendarDateTime& date) const
{
    if (mode_ == kYearMode)
        return CalendarDateTime(date.year, 1, 1, 0, 0, 0);
    if (mode_ == kMonthMode)
        return CalendarDateTime(date.year, date.month, 1, 0, 0, 0);
    return CalendarDateTime(date.year, date.month, date.day, 0, 0, 0);
}

CalendarDateTime CCalendarBaseCtrl::PeriodsBack(const CalendarDateTime& start, int periods) const
{
    if (mode_ == kYearMode)
        return CalendarDateTime(start.year - periods, 1, 1, 0, 0, 0);
    if (mode_ == kMonthMode) {
        const int months = start.year * 12 + (start.month - 1) - periods;
        return CalendarDateTime(months / 12, months % 12 + 1, 1, 0, 0, 0);
    }
    const CalendarDateTime day = DateFromJulianDayNumber(JulianDay(start) - periods);
    return PeriodStart(day);
}

void CCalendarBaseCtrl::UpdateScrollBar()
{
    if (!scrollBar_)
        return;
    periodCount_ = HasExtent() ? PeriodIndex(lastDate_) + 1 : 0;
    const int max = periodCount_ - 1;
    const int page = HasExtent() ? std::min(std::max(periodCount_, 1), std::max(rows_ * columns_, 1)) : 1;
    if (max != barMax_ || page != barPage_) {
        barMax_ = max;
        barPage_ = page;
        const QSignalBlocker quiet(scrollBar_);
        scrollBar_->setRange(0, std::max(periodCount_ - page, 0));
        scrollBar_->setPageStep(page);
    }
    SyncScrollPos();
    // Without an extent there is nothing to scroll through: no period at all.
    scrollBar_->setEnabled(periodCount_ > barPage_);
}

void CCalendarBaseCtrl::SyncScrollPos()
{
    const int position = HasExtent() ? PeriodIndex(pageDate_) : 0;
    if (position != barPosition_)
        WriteBarPosition(position);
}

void CCalendarBaseCtrl::WriteBarPosition(int position)
{
    barPosition_ = position;
    if (!scrollBar_)
        return;
    const QSignalBlocker quiet(scrollBar_);
    scrollBar_->setSliderPosition(position);
    scrollBar_->setValue(position);
}

// ---- Scrolling

void CCalendarBaseCtrl::OnPeriodScroll(int code, int thumb)
{
    setFocus(Qt::OtherFocusReason);
    const bool vertical = view_ && view_->IsVertical();
    const int p = barPosition_;
    const int step = vertical ? rows_ : columns_;
    const int limit = vertical ? periodCount_ - rows_ : periodCount_ - rows_ * columns_;
    const int m = std::max(limit, 0);
    int position = p;
    switch (code) {
    case kLineUp: position = p > 0 ? p - 1 : p; break;
    case kLineDown: position = p < m ? p + 1 : p; break;
    case kPageUp: position = p > 0 ? std::max(p - step, 0) : p; break;
    case kPageDown: position = p < m ? std::min(p + step, m) : p; break;
    case kTop: position = 0; break;
    case kBottom: position = m; break;
    case kThumbPosition:
    case kThumbTrack: position = thumb <= m ? thumb : m; break;
    default: break;
    }
    if (limit <= 0)
        position = 0;
    if (!HasExtent())
        return;
    ScrollTo(position);
    WriteBarPosition(position);
}

void CCalendarBaseCtrl::OnPixelScroll(int code, int thumb)
{
    const int limit = pixelLimit_;
    int offset = vScrollOffset_;
    switch (code) {
    case kLineUp: offset = std::max(offset - 1, 0); break;
    case kLineDown: offset = std::min(offset + 1, limit); break;
    case kPageUp: offset = std::max(offset - kPixelPage, 0); break;
    case kPageDown: offset = std::min(offset + kPixelPage, limit); break;
    case kTop: offset = 0; break;
    case kBottom: offset = limit; break;
    case kThumbPosition:
    case kThumbTrack: offset = thumb; break;
    default: break;
    }
    vScrollOffset_ = offset;
    if (pixelBar_) {
        const QSignalBlocker quiet(pixelBar_);
        pixelBar_->setSliderPosition(offset);
        pixelBar_->setValue(offset);
    }
    Repaint();
}

void CCalendarBaseCtrl::OnWheel(int delta)
{
    if (!HasExtent())
        return;
    const bool vertical = view_ && view_->IsVertical();
    const int limit = vertical ? periodCount_ - rows_ : periodCount_ - columns_;
    const int p = barPosition_;
    int position = p;
    if (limit <= 0)
        position = 0;
    else if (delta > 0)
        position = std::max(p - 1, 0);
    else if (delta < 0)
        position = std::min(p + 1, limit);
    ScrollTo(position);
    WriteBarPosition(position);
}

void CCalendarBaseCtrl::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Inward (year to month to day) for a positive delta, outward for a negative one.
        const int delta = event->angleDelta().y();
        if (delta > 0 && mode_ < kDayMode)
            SwitchTo(mode_ + 1);
        else if (delta < 0 && mode_ > kYearMode)
            SwitchTo(mode_ - 1);
        event->accept();
        return;
    }
    OnWheel(event->angleDelta().y());
    event->accept();
}

bool CCalendarBaseCtrl::OnPeriodCommand(UINT id)
{
    const int page = rows_ * columns_;
    const int p = barPosition_;
    int position = -1;
    switch (id) {
    case ID_CALENDAR_PAGE_UP:
        position = p > 0 ? std::max(p - page, 0) : periodCount_ <= page ? 0 : -1;
        break;
    case ID_CALENDAR_PAGE_DOWN:
        position = p < periodCount_ - page ? std::min(p + page, periodCount_ - page) : periodCount_ <= page ? 0 : -1;
        break;
    case ID_CALENDAR_PERIOD_BACK:
        position = p > 0 ? std::max(p - 1, 0) : periodCount_ <= 1 ? 0 : -1;
        break;
    case ID_CALENDAR_PERIOD_FORWARD:
        position = p < periodCount_ - 1 ? std::min(p + 1, periodCount_ - 1) : periodCount_ <= 1 ? 0 : -1;
        break;
    default:
        return false;
    }
    if (HasExtent() && position >= 0) {
        ScrollTo(position);
        WriteBarPosition(position);
    }
    return true;
}

// ---- The page

void CCalendarBaseCtrl::SetPage(const CalendarDateTime& date)
{
    pageDate_ = PeriodStart(date);
    pagePositioned_ = 1;
    Repaint();
    RequestCounts();
}

void CCalendarBaseCtrl::ShowDate(const CalendarDateTime& date, int alignEnd)
{
    const bool vertical = view_ && view_->IsVertical();
    if (!alignEnd) {
        pageDate_ = PeriodStart(date);
        ClampPage();
        pagePositioned_ = 1;
    } else if (date.day == 0) {
        pagePositioned_ = 0;
    } else if ((vertical && rows_ == 0) || (!vertical && columns_ == 0)) {
        pageDate_ = PeriodStart(date);
        pagePositioned_ = 0;
    } else {
        pageDate_ = PeriodsBack(PeriodStart(date), rows_ * columns_ - 1);
        if (!vertical)
            ClampPage();
        pagePositioned_ = 1;
    }
    RepaintIfVisible();
    SyncScrollPos();
    if (pagePositioned_)
        RequestCounts();
}

// ---- Counts

bool CCalendarBaseCtrl::LockCounts()
{
    if (countLock_.Wait(INFINITE) != WAIT_OBJECT_0)
        return false;
    countLockHeld_ = 1;
    return true;
}

void CCalendarBaseCtrl::UnlockCounts()
{
    if (!countLockHeld_)
        return;
    countLockHeld_ = 0;
    countLock_.Release();
}

int CCalendarBaseCtrl::GetCount(const CalendarDateTime& date)
{
    if (!LockCounts())
        return 0;
    int count = 0;
    const auto sameMonth = [&](const DateCount& r) { return r.date.year == date.year && r.date.month == date.month; };
    const auto month = std::find_if(counts_.begin(), counts_.end(), sameMonth);
    if (month != counts_.end()) {
        const auto found = std::find_if(counts_.begin(), counts_.end(), [&](const DateCount& r) {
            return sameMonth(r) && (mode_ == kYearMode || r.date.day == date.day) &&
                   (mode_ != kDayMode || r.date.hour == date.hour);
        });
        count = mode_ == kYearMode ? month->count : found != counts_.end() ? found->count : 0;
    }
    UnlockCounts();
    return count;
}

void CCalendarBaseCtrl::ClearCounts()
{
    if (!LockCounts())
        return;
    counts_.clear();
    UnlockCounts();
}

LRESULT CCalendarBaseCtrl::OnCounts(Message& message)
{
    const auto* notice = dynamic_cast<const CountsNotice*>(message.payload.get());
    const int kind = static_cast<int>(message.wParam) - CCalendarCache::kYearCounts;
    if (!notice || kind < 0 || kind >= CCalendarCache::kKindCount || kind != mode_)
        return 0;
    if (!LockCounts())
        return -1;
    for (const CountsNotice::Entry& entry : notice->entries) {
        if (FileTimeToU64(entry.date) == 0)
            continue;
        DateCount record{{}, entry.count};
        record.date.FromFileTime(entry.date);
        counts_.push_back(record);
    }
    UnlockCounts();
    RepaintIfVisible();
    return 0;
}

// ---- Notices

bool CCalendarBaseCtrl::Update(Observable* /*observable*/, void* hint)
{
    if (!hint)
        return false;
    const std::int32_t code = *static_cast<const std::int32_t*>(hint);
    if (code >= CCalendarCache::kYearCounts && code <= CCalendarCache::kDayCounts) {
        const auto* counts = static_cast<const CalendarCountsHint*>(hint);
        auto notice = std::make_unique<CountsNotice>();
        notice->code = code;
        for (std::int32_t i = 0; i < counts->count; ++i)
            notice->entries.push_back({counts->items[i].periodStart.ToFileTime(), counts->items[i].count});
        PostMessage(hwnd_, WM_CALENDAR_COUNTS, static_cast<WPARAM>(code), std::move(notice));
    } else if (code == CCalendarCache::kCatalogueExtent) {
        const auto* extent = static_cast<const CalendarExtentHint*>(hint);
        auto notice = std::make_unique<CalendarExtentNotice>();
        notice->code = code;
        notice->first = extent->start;
        notice->last = extent->end;
        PostMessage(hwnd_, WM_CALENDAR_EXTENT, 0, std::move(notice));
    } else if (code == kFilterStateApplied) {
        ApplyFilterState(hint);
    } else if (code == kNotifyDateRangeRemoved) {
        RemoveFilterRange(static_cast<const DateRangeRemovedNotification*>(hint)->range);
    } else if (code == kScanStarted) {
        PostMessage(hwnd_, WM_CALENDAR_COUNTS_STALE, 0, 0);
    } else if (code == kOptionsChanged) {
        if (static_cast<const BrowserNotification*>(hint)->value & kCalendarOptionsChanged)
            PostMessage(hwnd_, WM_CALENDAR_OPTIONS_CHANGED, 0, 0);
    } else {
        return false;
    }
    return true;
}

void CCalendarBaseCtrl::ApplyFilterState(const void* hint)
{
    const CHistoryItem* state = static_cast<const FilterStateNotification*>(hint)->item;
    if (!view_ || !state)
        return;
    std::vector<CalendarRange>& selection = view_->Selection();
    RemoveAllRanges(selection);
    for (const CCalendarDateRange& range : state->dateRanges)
        if (FileTimeToU64(range.start) != 0 && FileTimeToU64(range.end) != 0)
            AppendRange(selection, CalendarRangeFromDateRange(range));
    RevealSelection();
    if (isVisible())
        PostMessage(hwnd_, WM_CALENDAR_REPAINT, 0, 0);
}

// All three controls cut the shared selection; the day control alone restarts the hand-over,
// so that the browser hears of the cut once.
void CCalendarBaseCtrl::RemoveFilterRange(const CCalendarDateRange& range)
{
    if (!view_)
        return;
    if (FileTimeToU64(range.start) != 0 && FileTimeToU64(range.end) != 0)
        SubtractRange(view_->Selection(), CalendarRangeFromDateRange(range));
    RevealSelection();
    if (isVisible())
        PostMessage(hwnd_, WM_CALENDAR_REPAINT, 0, 0);
    if (mode_ == kDayMode)
        RestartHandOverAfterCut();
}

LRESULT CCalendarBaseCtrl::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_CALENDAR_RELAYOUT: {
        // The grid keeps clear of the band of period buttons, as the layout made it.
        const bool vertical = view_ && view_->IsVertical();
        const int band = ScrollBarExtent() + 3;
        if (vertical)
            ComputeGrid(width() - band, height());
        else
            ComputeGrid(width(), height() - band);
        return 0;
    }
    case WM_CALENDAR_REPAINT:
        Repaint();
        return 0;
    case WM_CALENDAR_SHOW_LAST:
        ShowDate(lastDate_, pagePositioned_ == 0 ? 1 : 0);
        return 0;
    case WM_CALENDAR_OPTIONS_CHANGED:
        OnOptionsChanged();
        return 0;
    case WM_CALENDAR_COUNTS_STALE:
        countsStale_ = 1;
        StartRefresh();
        return 0;
    case WM_CALENDAR_COUNTS:
        return OnCounts(message);
    case WM_CALENDAR_EXTENT:
        return OnExtent(message);
    default:
        return 0;
    }
}

void CCalendarBaseCtrl::OnOptionsChanged()
{
    if (!view_)
        return;
    const int startOfWeek = view_->GetCalendarStartOfWeek();
    const int use24HourClock = view_->GetCalendarUse24HourClock();
    bool shownDifferently = false;
    if (mode_ == kMonthMode && startOfWeek != startOfWeek_) {
        startOfWeek_ = startOfWeek;
        shownDifferently = true;
    } else if (mode_ == kDayMode && use24HourClock != use24HourClock_) {
        use24HourClock_ = use24HourClock;
        shownDifferently = true;
    }
    if (shownDifferently && isVisible())
        PostMessage(hwnd_, WM_CALENDAR_REPAINT, 0, 0);
    const int group = view_->GetCalendarGroupName();
    const int tag = view_->GetCalendarTagName();
    const int filters = view_->GetCalendarUseFileListFilters();
    if (group == groupName_ && tag == tagName_ && filters == useFileListFilters_)
        return;
    groupName_ = group;
    tagName_ = tag;
    useFileListFilters_ = filters;
    if (cache_)
        cache_->SetDateField(group, tag, filters);
    countsStale_ = 1;
    StartRefresh();
}

void CCalendarBaseCtrl::StartRefresh()
{
    if (!view_)
        return;
    if (!view_->IsViewVisible())
        view_->SetRefreshPending(1);
    else if (isVisible())
        view_->StartRefreshTimer();
}

LRESULT CCalendarBaseCtrl::OnExtent(Message& message)
{
    const auto* notice = dynamic_cast<const CalendarExtentNotice*>(message.payload.get());
    if (!notice)
        return 0;
    firstDate_ = notice->first;
    lastDate_ = notice->last;
    if (countsStale_) {
        countsStale_ = 0;
        if (view_)
            ClipRanges(view_->Selection(), firstDate_, lastDate_);
        // A browser that lists dates lists the clipped selection; the day control tells it.
        int dateMode = 0;
        if (browser_)
            browser_->IsDateRangeBrowsing(&dateMode);
        if (dateMode && mode_ == kDayMode)
            HandOverSelection(0);
    }
    PostMessage(hwnd_, WM_CALENDAR_RELAYOUT, 0, 0);
    if (!pagePositioned_)
        PostMessage(hwnd_, WM_CALENDAR_SHOW_LAST, 0, 0);
    return 0;
}

// ---- The subclasses' operations

int CCalendarBaseCtrl::ScrollTo(int /*position*/)
{
    return 0;
}

void CCalendarBaseCtrl::RequestCounts() {}

void CCalendarBaseCtrl::SpaceAction() {}

CalendarDateTime CCalendarBaseCtrl::HitTest(int /*x*/, int /*y*/, int* /*kind*/, RECT* /*cell*/)
{
    return pageDate_;
}

void CCalendarBaseCtrl::ClampPage() {}

void CCalendarBaseCtrl::RevealSelection() {}

// Keys the table does not know go to the browser's frame, so that its own keys work while the
// calendar has the focus.
void CCalendarBaseCtrl::keyPressEvent(QKeyEvent* event)
{
    if (const WORD id = TranslateAccelerator(accelerators_, *event)) {
        OnCalendarCommand(id);
        event->accept();
        return;
    }
    QWidget* frame = browser_ ? WidgetFromHandle(browser_->GetFrameWndFromIBrowser()) : nullptr;
    if (frame && frame != this) {
        QCoreApplication::postEvent(frame, new QKeyEvent(event->type(), event->key(), event->modifiers(),
                                                         event->text(), event->isAutoRepeat(),
                                                         static_cast<quint16>(event->count())));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Painting, tooltips, focus and settings

void CCalendarBaseCtrl::Repaint()
{
    update();
}

void CCalendarBaseCtrl::RepaintIfVisible()
{
    if (isVisible())
        update();
}

void CCalendarBaseCtrl::BuildPalette()
{
    colors_ = BuildCalendarPalette();
}

void CCalendarBaseCtrl::BuildNameTables()
{
    if (CalendarFonts* fonts = view_ ? view_->GetFonts() : nullptr) {
        SharedCalendarNames() = BuildCalendarNameTables(*fonts);
        return;
    }
    const CalendarFonts fonts;
    SharedCalendarNames() = BuildCalendarNameTables(fonts);
}

void CCalendarBaseCtrl::paintEvent(QPaintEvent* /*event*/)
{
    BuildPalette();
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(colors_[4]));
    PaintNoItems(painter);
}

void CCalendarBaseCtrl::PaintNoItems(QPainter& target)
{
    const RECT area = GetDrawingArea();
    QImage image(std::max<int>(area.right - area.left, 1), std::max<int>(area.bottom - area.top, 1),
                 QImage::Format_RGB32);
    image.fill(ToQColor(colors_[4]));
    QPainter painter(&image);
    QFont font = QApplication::font();
    font.setPixelSize(CalendarFonts::kSmallPixelSize);
    if (CalendarFonts* fonts = view_ ? view_->GetFonts() : nullptr)
        font = fonts->Small;
    painter.setFont(font);
    painter.setPen(ToQColor(colors_[14]));
    const QFontMetrics metrics(font);
    const QString text =
        metrics.elidedText(QString::fromUtf8(CalendarString(IDS_CALENDAR_NO_ITEMS)), Qt::ElideRight, image.width());
    painter.drawText(QRect(0, 0, image.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop, text);
    painter.end();
    target.drawImage(QPoint(area.left, area.top), image);
}

QString CCalendarBaseCtrl::FormatTipText(const CalendarDateTime& date)
{
    SYSTEMTIME st{};
    date.ToSystemTime(st);
    QString text;
    if (mode_ == kYearMode)
        text = FormatCalendarYearMonth(st);
    else if (mode_ == kMonthMode)
        text = FormatCalendarShortDate(st);
    else
        text = FormatCalendarHour(date, use24HourClock_);
    return FormatCalendarTip(text, GetCount(date));
}

void CCalendarBaseCtrl::TrackTip(int x, int y)
{
    int kind = kHitNothing;
    RECT cell{};
    HitTest(x, y, &kind, &cell);
    if (kind == kHitSubUnit)
        tipRect_ = QRect(QPoint(cell.left, cell.top), QPoint(cell.right - 1, cell.bottom - 1));
}

bool CCalendarBaseCtrl::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    if (!tipRect_.contains(help->pos())) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    int kind = kHitNothing;
    RECT cell{};
    const CalendarDateTime date = HitTest(help->pos().x(), help->pos().y(), &kind, &cell);
    QToolTip::showText(help->globalPos(), FormatTipText(date), this, tipRect_);
    return true;
}

void CCalendarBaseCtrl::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    RepaintIfVisible();
}

void CCalendarBaseCtrl::focusOutEvent(QFocusEvent* event)
{
    RepaintIfVisible();
    QWidget::focusOutEvent(event);
}

void CCalendarBaseCtrl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::FontChange) {
        MeasureCells();
        Repaint();
    } else if (event->type() == QEvent::LocaleChange) {
        if (CalendarFonts* fonts = view_ ? view_->GetFonts() : nullptr)
            fonts->Rebuild();
        BuildNameTables();
        Repaint();
    }
}

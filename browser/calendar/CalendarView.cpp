#include "browser/calendar/CalendarView.h"

#include "browser/calendar/CalendarCache.h"
#include "browser/calendar/CalendarDateRange.h"
#include "browser/calendar/CalendarDayCtrl.h"
#include "browser/calendar/CalendarFonts.h"
#include "browser/calendar/CalendarMonthCtrl.h"
#include "browser/calendar/CalendarYearCtrl.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsPanes.h"
#include "datamanager/DataManagerContext.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <cctype>

namespace {

CalendarDateTime LocalNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return CalendarDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

bool IsRealDateTime(const CalendarDateTime& d)
{
    return d.year >= 1601 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= DaysInMonth(d.year, d.month) &&
           d.hour >= 0 && d.hour < 24 && d.minute >= 0 && d.minute < 60 && d.second >= 0 && d.second < 60;
}

std::unique_ptr<CCalendarCache> MakeCache(IBrowser* browser, std::unique_ptr<ICalendarDateSource> source,
                                          ICalendarView* view)
{
    if (source)
        return std::make_unique<CCalendarCache>(std::move(source), view);
    auto* context = browser ? dynamic_cast<DataManager::CDataManagerContext*>(browser->GetDataContext()) : nullptr;
    return std::make_unique<CCalendarCache>(context, view);
}

} // namespace

CCalendarView::CCalendarView(IBrowser* browser, int orientation, QWidget* parent,
                             std::unique_ptr<ICalendarDateSource> source)
    : QWidget(parent), fonts_(std::make_unique<CalendarFonts>()), browser_(browser), vertical_(orientation != 0),
      autoOrientation_(orientation == -1)
{
    setFocusPolicy(Qt::StrongFocus);
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(kRefreshDelayMs);
    QObject::connect(refreshTimer_, &QTimer::timeout, this, [this] { OnRefreshTimer(); });
    if (browser_ && browser_->GetOptions())
        options_ = browser_->GetOptions()->GetCalendarViewOptions();
    cache_ = MakeCache(browser_, std::move(source), this);
    CreateControls();
    {
        LockHolder<CCalendarViewOptions> hold(options_);
        SetViewMode(hold.Get() ? hold->viewMode : 0);
    }
    RestorePages();
    cache_->Invalidate();
    refreshPending_ = 0;
}

// The controls go before the cache: each leaves the cache's notices as it is destroyed.
CCalendarView::~CCalendarView()
{
    refreshTimer_->stop();
    SavePages();
    if (browser_) {
        browser_->Detach(cache_.get());
        for (int mode = 0; mode < 3; ++mode)
            browser_->Detach(Control(mode));
    }
    delete yearCtrl_;
    delete monthCtrl_;
    delete dayCtrl_;
    yearCtrl_ = nullptr;
    monthCtrl_ = nullptr;
    dayCtrl_ = nullptr;
    cache_.reset();
    fonts_->DeleteFonts();
}

void CCalendarView::CreateControls()
{
    yearCtrl_ = new CCalendarYearCtrl(this, browser_, cache_.get(), this);
    monthCtrl_ = new CCalendarMonthCtrl(this, browser_, cache_.get(), this);
    dayCtrl_ = new CCalendarDayCtrl(this, browser_, cache_.get(), this);
    if (browser_)
        browser_->Attach(cache_.get());
    for (int mode = 0; mode < 3; ++mode) {
        Control(mode)->Create();
        if (browser_)
            browser_->Attach(Control(mode));
    }
}

CCalendarBaseCtrl* CCalendarView::Control(int mode) const
{
    switch (mode) {
    case 0:
        return yearCtrl_;
    case 1:
        return monthCtrl_;
    case 2:
        return dayCtrl_;
    default:
        return nullptr;
    }
}

// ---- Pages and the options

CCalendarView::PageStart CCalendarView::PageFromText(const std::string& text)
{
    const bool digits =
        text.size() == static_cast<std::size_t>(CalendarDigits::kLength) &&
        std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    CalendarDateTime date;
    if (digits && date.FromDigitString(text.c_str()) && IsRealDateTime(date))
        return {date, 0};
    return {LocalNow(), 1};
}

void CCalendarView::RestorePages()
{
    std::string texts[3];
    {
        LockHolder<CCalendarViewOptions> hold(options_);
        if (CCalendarViewOptions* options = hold.Get()) {
            texts[0] = options->yearTime;
            texts[1] = options->monthTime;
            texts[2] = options->dayTime;
        }
    }
    for (int mode = 0; mode < 3; ++mode) {
        const PageStart start = PageFromText(texts[mode]);
        Control(mode)->ShowDate(start.date, start.alignEnd);
    }
}

void CCalendarView::SavePages()
{
    std::string texts[3];
    for (int mode = 0; mode < 3; ++mode) {
        CalendarDateTime page;
        Control(mode)->GetPageDate(page);
        texts[mode] = page.ToDigitString().c_str();
    }
    LockHolder<CCalendarViewOptions> hold(options_);
    if (CCalendarViewOptions* options = hold.Get()) {
        options->yearTime = texts[0];
        options->monthTime = texts[1];
        options->dayTime = texts[2];
        options->viewMode = viewMode_;
    }
}

int CCalendarView::ReadOption(int CCalendarViewOptions::*member)
{
    LockHolder<CCalendarViewOptions> hold(options_);
    CCalendarViewOptions* options = hold.Get();
    return options ? options->*member : 0;
}

int CCalendarView::GetCalendarStartOfWeek()
{
    return ReadOption(&CCalendarViewOptions::startOfWeek);
}

int CCalendarView::GetCalendarUse24HourClock()
{
    return ReadOption(&CCalendarViewOptions::use24HourClock);
}

int CCalendarView::GetCalendarGroupName()
{
    LockHolder<CCalendarViewOptions> hold(options_);
    return hold.Get() ? hold->groupName : 1;
}

int CCalendarView::GetCalendarTagName()
{
    LockHolder<CCalendarViewOptions> hold(options_);
    return hold.Get() ? hold->tagName : 11;
}

int CCalendarView::GetCalendarUseFileListFilters()
{
    return ReadOption(&CCalendarViewOptions::useFileListFilters);
}

// ---- The controls

void CCalendarView::SetViewMode(int mode)
{
    for (int i = 0; i < 3; ++i)
        Control(i)->setVisible(i == mode);
    if (CCalendarBaseCtrl* shown = Control(mode))
        shown->setFocus(Qt::OtherFocusReason);
    viewMode_ = mode;
    LayOutShown();
}

void CCalendarView::LayOutShown()
{
    if (CCalendarBaseCtrl* shown = Control(viewMode_))
        shown->setGeometry(0, 0, width(), height());
}

void CCalendarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (autoOrientation_ && (height() > width()) != vertical_) {
        vertical_ = height() > width();
        for (int mode = 0; mode < 3; ++mode)
            Control(mode)->RecreateScrollBar();
    }
    LayOutShown();
}

void CCalendarView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (CCalendarBaseCtrl* shown = Control(viewMode_))
        shown->setFocus(Qt::OtherFocusReason);
}

void CCalendarView::RevealSelectionIn(int mode)
{
    if (CCalendarBaseCtrl* control = Control(mode))
        control->RevealSelection();
}

void CCalendarView::SelectMonthInMonthView(const CalendarDateTime& date)
{
    monthCtrl_->SelectMonth(date);
}

void CCalendarView::ShowDayInDayView(const CalendarDateTime& date)
{
    dayCtrl_->ShowDay(date);
}

void CCalendarView::SetSelectionAnchorAll(const CalendarDateTime& date)
{
    for (int mode = 0; mode < 3; ++mode)
        Control(mode)->SetSelectionAnchor(date);
}

void CCalendarView::SetSelectionKindAll(int kind)
{
    for (int mode = 0; mode < 3; ++mode)
        Control(mode)->SetSelectionKind(kind);
}

void CCalendarView::ClearAllSelections()
{
    for (int mode = 0; mode < 3; ++mode)
        Control(mode)->ClearSelection();
    yearCtrl_->ScheduleHandOver();
}

void CCalendarView::GetSelectedRanges(std::vector<CCalendarDateRange>& table)
{
    AppendDateRanges(selection_, table);
}

// ---- Commands

bool CCalendarView::OnCommand(UINT id)
{
    CCalendarBaseCtrl* shown = Control(viewMode_);
    return shown && shown->OnCalendarCommand(id);
}

void CCalendarView::OnYearView()
{
    OnCommand(CCalendarBaseCtrl::IDC_CALENDAR_YEAR);
}

void CCalendarView::OnMonthView()
{
    OnCommand(CCalendarBaseCtrl::IDC_CALENDAR_MONTH);
}

void CCalendarView::OnDayView()
{
    OnCommand(CCalendarBaseCtrl::IDC_CALENDAR_DAY);
}

void CCalendarView::OnPreviousDate()
{
    OnCommand(CCalendarBaseCtrl::IDC_CALENDAR_PREVIOUS);
}

void CCalendarView::OnNextDate()
{
    OnCommand(CCalendarBaseCtrl::IDC_CALENDAR_NEXT);
}

// ---- Reloading the counts

void CCalendarView::StartRefreshTimer()
{
    refreshTimer_->start();
}

bool CCalendarView::RefreshTimerRunning() const
{
    return refreshTimer_->isActive();
}

void CCalendarView::OnRefreshTimer()
{
    refreshTimer_->stop();
    if (isVisible())
        ReloadCounts();
    else
        refreshPending_ = 1;
}

void CCalendarView::ReloadCounts()
{
    cache_->Invalidate();
    refreshPending_ = 0;
}

void CCalendarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (refreshPending_)
        ReloadCounts();
}

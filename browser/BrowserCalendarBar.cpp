// The calendar pane and the calendar view it holds.

#include "browser/BrowserPanes.h"

#include "browser/BrowserResources.h"
#include "browser/calendar/CalendarView.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsPanes.h"

#include <QVBoxLayout>

CCalendarBar::CCalendarBar(QWidget* parent)
    : CBrowserPane(ID_PANE_CALENDAR, QString::fromUtf8(BrowserString(IDS_BROWSER_CALENDAR_PANE)), parent)
{
    auto* layout = new QVBoxLayout(Content());
    layout->setContentsMargins(0, 0, 0, 0);
}

CCalendarBar::~CCalendarBar()
{
    DetachFromBrowser();
}

void CCalendarBar::Attach(IBrowser* browser, int dateRangeCount)
{
    browser_ = browser;
    if (MakesCalendarAtCreation(dateRangeCount))
        MakeView();
}

void CCalendarBar::MakeView()
{
    if (view_ || !browser_)
        return;
    view_ = new CCalendarView(browser_, 0, Content());
    view_->setObjectName(QStringLiteral("calendarView"));
    Content()->layout()->addWidget(view_);
    Content()->setFocusProxy(view_);
    view_->show();
}

void CCalendarBar::DetachFromBrowser()
{
    if (!view_)
        return;
    Content()->setFocusProxy(nullptr);
    delete view_;
    view_ = nullptr;
}

void CCalendarBar::showEvent(QShowEvent* event)
{
    CBrowserPane::showEvent(event);
    MakeView();
}

int CCalendarBar::GetViewMode() const
{
    if (view_)
        return view_->GetViewMode();
    COptions* options = browser_ ? browser_->GetOptions() : nullptr;
    if (!options)
        return 0;
    LockHolder<CCalendarViewOptions> hold(options->GetCalendarViewOptions());
    return hold->viewMode;
}

void CCalendarBar::GetSelectedRanges(std::vector<CCalendarDateRange>& ranges) const
{
    if (view_)
        view_->GetSelectedRanges(ranges);
}

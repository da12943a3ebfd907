#include "printlayout/generators/Datebook/CalendarPreview.h"

#include "printlayout/engine/Managers.h"

CalendarPreviewWnd::CalendarPreviewWnd(CalendarSettings* settings, QWidget* parent)
    : PreviewWindow(parent), settings_(settings)
{
}

CPage* CalendarPreviewWnd::CreatePage()
{
    CPage* page = GetGlobalPageManager()->New(0, 0, nullptr);
    if (!page)
        return nullptr;
    page->SetData("Portrait", &settings_->portrait);
    page->SetCurrentStyle(settings_->pageStyle);
    SetPage(page, &settings_->pageStyle, &settings_->portrait);
    ComputeFullSize();
    return page;
}

void CalendarPreviewWnd::BuildPage()
{
    if (GetPage())
        BuildCalendarPage(*GetPage(), *settings_, margins_);
}

void CalendarPreviewWnd::RenumberMonths()
{
    if (!GetPage())
        return;
    int month = settings_->startMonth, year = settings_->startYear;
    ::RenumberMonths(*GetPage(), month, year);
    viewport()->update();
}

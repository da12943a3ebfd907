#pragma once
// The calendar wizard's preview: the pending page, laid out for the settings' style inside
// half-inch margins.
//
// Used on the user-interface thread only.

#include "printlayout/generators/Datebook/CalendarLayout.h"
#include "printlayout/generators/common/PreviewWindow.h"

class CalendarPreviewWnd : public PreviewWindow {
public:
    explicit CalendarPreviewWnd(CalendarSettings* settings, QWidget* parent = nullptr);

    // Makes the pending page (the page manager's, in the settings' paper and orientation) and
    // shows it; the caller owns it. Null when the page manager makes none.
    CPage* CreatePage();
    void BuildPage() override;
    // The page's calendars numbered again from the settings' first month.
    void RenumberMonths();
    const CMarginDim& GetMargins() const { return margins_; }

private:
    CalendarSettings* settings_;
    CMarginDim margins_{0.5, 0.5, 0.5, 0.5, 1};
};

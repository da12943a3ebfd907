#pragma once
// CCalendarView: the browser's calendar pane content. It owns the year, month and day controls
// (one shown at a time), the date-count cache they share, the fonts they draw with and the
// selection they make; restores each control's page and the mode from the window's calendar
// options and saves them again when it goes; relays the browser's calendar commands to the shown
// control; reloads the counts 700 ms after the last request (once it is shown again when the
// request came while it was hidden); and gives the browser its selected ranges.
//
// A stored page text is used only when it is fourteen digits of a real date and time; anything
// else reads as no text, which shows the current local date aligned at the end.
//
// Threads: user-interface thread, except GetBrowser (see ICalendarView).

#include "browser/calendar/CalendarCache.h"
#include "browser/calendar/CalendarViewLink.h"
#include "core/Handles.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>

class CCalendarBaseCtrl;
class CCalendarDayCtrl;
class CCalendarMonthCtrl;
class CCalendarViewOptions;
class CCalendarYearCtrl;
class QTimer;

class CCalendarView : public QWidget, public ICalendarView {
public:
    static constexpr int kRefreshDelayMs = 700;

    // orientation: 0 horizontal, 1 vertical, -1 following the window's shape. The cache asks
    // the browser's data-manager context, or the source when one is given.
    CCalendarView(IBrowser* browser, int orientation, QWidget* parent = nullptr,
                  std::unique_ptr<ICalendarDateSource> source = nullptr);
    ~CCalendarView() override;

    // ICalendarView.
    IBrowser* GetBrowser() override { return browser_; }
    void StartRefreshTimer() override;
    void SetRefreshPending(int pending) override { refreshPending_ = pending; }
    void ClearAllSelections() override;
    bool IsVertical() override { return vertical_; }
    bool IsViewVisible() override { return isVisible(); }
    int GetCalendarStartOfWeek() override;
    int GetCalendarUse24HourClock() override;
    int GetCalendarGroupName() override;
    int GetCalendarTagName() override;
    int GetCalendarUseFileListFilters() override;
    std::vector<CalendarRange>& Selection() override { return selection_; }
    std::vector<CalendarRange>& PreviousSelection() override { return previousSelection_; }
    void SetLastHandOverKind(int kind) override { lastHandOverKind_ = kind; }
    int GetLastHandOverKind() override { return lastHandOverKind_; }
    CalendarFonts* GetFonts() override { return fonts_.get(); }
    void SetSelectionAnchorAll(const CalendarDateTime& date) override;
    void SetSelectionKindAll(int kind) override;
    void SetViewMode(int mode) override;
    void RevealSelectionIn(int mode) override;
    void SelectMonthInMonthView(const CalendarDateTime& date) override;
    void ShowDayInDayView(const CalendarDateTime& date) override;
    void GetSelectedRanges(std::vector<CCalendarDateRange>& table) override;

    void ShowMonthView() { SetViewMode(1); }
    void ShowDayView() { SetViewMode(2); }
    int GetViewMode() const { return viewMode_; }
    // The browser's calendar commands, run by the shown control as its buttons' commands.
    void OnYearView();
    void OnMonthView();
    void OnDayView();
    void OnPreviousDate();
    void OnNextDate();
    // A command offered to the shown control first; true when it handled it.
    bool OnCommand(UINT id);

    // The reload timer's elapse: the counts are reloaded now when the view is shown, else once
    // it is shown again.
    void OnRefreshTimer();
    bool RefreshTimerRunning() const;
    int RefreshPending() const { return refreshPending_; }

    CCalendarBaseCtrl* Control(int mode) const;
    CCalendarCache* Cache() const { return cache_.get(); }

    // Where a control's page starts from its stored text: the date, with alignEnd clear; for an
    // empty text or one that is not fourteen digits of a real date and time, the current local
    // time with alignEnd set.
    struct PageStart {
        CalendarDateTime date;
        int alignEnd;
    };
    static PageStart PageFromText(const std::string& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void CreateControls();
    void RestorePages();
    void SavePages();
    void LayOutShown();
    void ReloadCounts();
    int ReadOption(int CCalendarViewOptions::*member);

    std::vector<CalendarRange> selection_;
    std::vector<CalendarRange> previousSelection_;
    CCalendarYearCtrl* yearCtrl_ = nullptr;
    CCalendarMonthCtrl* monthCtrl_ = nullptr;
    CCalendarDayCtrl* dayCtrl_ = nullptr;
    std::unique_ptr<CalendarFonts> fonts_;
    IBrowser* browser_;
    std::unique_ptr<CCalendarCache> cache_;
    int viewMode_ = 0;
    LockedSharedPtr<CCalendarViewOptions> options_;
    int refreshPending_ = 0;
    bool vertical_;
    bool autoOrientation_;
    int lastHandOverKind_ = 0;
    QTimer* refreshTimer_ = nullptr;
};

#pragma once
// CCalendarBaseCtrl: the common base of the year, month and day controls of the calendar pane.
// It owns what the three share: the grid of equal cells and its geometry, the child scroll bar
// that scrolls by periods (a year, a month or a day by mode) and the bar that scrolls the grid
// by pixels in a pane lower than a cell, the six buttons along one edge, the page (the first
// visible period), the picture counts of the visible sub-units, the options snapshot, and the
// observer that turns the browser's and the cache's notices into messages posted to itself.
// The subclasses paint, hit-test, ask for counts and turn presses into drag state; the base
// commits a finished press into the view's selection, runs the keyboard and button commands
// (moving the selection, switching controls, walking to the previous or next date with pictures)
// and hands the selection to the browser 70 ms after the last change (timer 6, or timer 7 after a
// press with Ctrl), so that quick successive selections cause one reload.
//
// Threads: user-interface thread, except Update, which the cache's worker and range threads
// call for hints 22 to 25: it only copies the hint into a notice and posts it to the control,
// so counts and the extent are handled on the control's own thread.

#include "browser/calendar/CalendarLabels.h"
#include "browser/calendar/CalendarRange.h"
#include "core/CalendarDateTime.h"
#include "core/Observer.h"
#include "platform/base/Types.h"
#include "platform/sync/Sync.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Window.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

class CCalendarCache;
class CalendarFonts;
struct CCalendarDateRange;
class QPainter;
class QTimer;
class IBrowser;
class ICalendarView;
class QScrollBar;
class QToolButton;

// A copy of one cache answer (hints 22 to 24), posted with message 1095; the cache may delete
// its own buckets as soon as its notification returns.
struct CountsNotice : MessagePayload {
    struct Entry {
        FILETIME date;
        int count;
    };
    int code = 0;
    std::vector<Entry> entries;
};

// A copy of the cache's hint 25, posted with message 1096.
struct CalendarExtentNotice : MessagePayload {
    int code = 0;
    CalendarDateTime first;
    CalendarDateTime last;
};

class CCalendarBaseCtrl : public QWidget, public MessageHandler, public Observer {
public:
    enum : UINT {
        WM_CALENDAR_RELAYOUT = WM_USER + 66,
        WM_CALENDAR_REPAINT = WM_USER + 67,
        WM_CALENDAR_SHOW_LAST = WM_USER + 68,
        WM_CALENDAR_OPTIONS_CHANGED = WM_USER + 69,
        WM_CALENDAR_COUNTS_STALE = WM_USER + 70,
        WM_CALENDAR_COUNTS = WM_USER + 71,
        WM_CALENDAR_EXTENT = WM_USER + 72,
    };
    enum : UINT {
        IDC_CALENDAR_SCROLLBAR = 100,
        IDC_CALENDAR_YEAR = 1084,
        IDC_CALENDAR_MONTH = 1085,
        IDC_CALENDAR_DAY = 1086,
        IDC_CALENDAR_PREVIOUS = 1087,
        IDC_CALENDAR_NEXT = 1088,
        IDC_CALENDAR_OPTIONS = 1089,
    };
    // The keys' commands (table 555) and the browser's view commands.
    enum : UINT {
        ID_CALENDAR_YEAR_VIEW = 2146,
        ID_CALENDAR_MONTH_VIEW = 2147,
        ID_CALENDAR_DAY_VIEW = 2148,
        ID_CALENDAR_PREVIOUS_DATE = 2377,
        ID_CALENDAR_NEXT_DATE = 2378,
        ID_CALENDAR_PREVIOUS_KEY = 2471,
        ID_CALENDAR_PREVIOUS_PAD = 2472,
        ID_CALENDAR_NEXT_KEY = 2474,
        ID_CALENDAR_NEXT_PAD = 2475,
        ID_CALENDAR_LEFT = 2476,
        ID_CALENDAR_RIGHT = 2477,
        ID_CALENDAR_UP = 2478,
        ID_CALENDAR_DOWN = 2479,
        ID_CALENDAR_PAGE_UP = 2480,
        ID_CALENDAR_PAGE_DOWN = 2481,
        ID_CALENDAR_SPACE = 2482,
        ID_CALENDAR_PERIOD_BACK = 2483,
        ID_CALENDAR_PERIOD_FORWARD = 2484,
        ID_CALENDAR_PREVIOUS_CONTROL = 2485,
        ID_CALENDAR_NEXT_CONTROL = 2486,
    };
    // The hand-over timers: 6 hands the selection over with the flag 0, 7 with the flag 1.
    enum : UINT { kHandOverTimer = 6, kCtrlHandOverTimer = 7 };
    static constexpr int kHandOverDelayMs = 70;
    enum Mode : int { kYearMode = 0, kMonthMode = 1, kDayMode = 2 };
    enum HitKind : int { kHitNothing = 0, kHitTitle = 1, kHitWeekday = 2, kHitMorning = 3, kHitAfternoon = 4,
                         kHitSubUnit = 5, kHitInert = 6 };
    // Scroll codes of the scroll handlers, as the low word of WM_HSCROLL and WM_VSCROLL.
    enum ScrollCode : int { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4,
                            kThumbTrack = 5, kTop = 6, kBottom = 7, kEndScroll = 8 };
    static constexpr int kPixelPage = 32;

    struct DateCount {
        CalendarDateTime date;
        int count;
    };

    CCalendarBaseCtrl(ICalendarView* view, IBrowser* browser, CCalendarCache* cache, QWidget* parent = nullptr);
    ~CCalendarBaseCtrl() override;

    // What the window's creation does once the subclass has set its mode: cell size, tooltip,
    // scroll bars and buttons, the options snapshot and the attachment to the cache. 0.
    int Create();
    // Detaches from the cache; the view detaches the control from the browser.
    void Destroy();

    // The subclasses' operations; the base does nothing.
    virtual int ScrollTo(int position);
    virtual void RequestCounts();
    virtual void SpaceAction();
    virtual CalendarDateTime HitTest(int x, int y, int* kind, RECT* cell);
    virtual void ClampPage();
    virtual void RevealSelection();
    // A command of a button or a key (the buttons' ids, table 555's commands and the browser's
    // 2146-2148, 2377 and 2378); false for any other id.
    virtual bool OnCalendarCommand(UINT id);

    // The mouse as the subclasses handle it: key flags (MK_*) and client coordinates. The base's
    // button-up commits the press; the subclasses' button-up and move end by calling the base.
    virtual void OnLButtonDown(UINT flags, int x, int y);
    virtual void OnLButtonDblClk(UINT flags, int x, int y);
    virtual void OnRButtonDown(UINT flags, int x, int y);
    virtual void OnMouseMove(UINT flags, int x, int y);
    virtual void OnLButtonUp(UINT flags, int x, int y);

    // Makes the sub-unit at the date the whole selection, moves the page to it and schedules the
    // hand-over; 1.
    int SelectDate(const CalendarDateTime& date);
    void ClearSelection();
    // Kills timer 7 and starts timer 6.
    void ScheduleHandOver();
    // The view's selection to the browser's BrowseDateRanges.
    void HandOverSelection(int flag);
    // A hand-over timer's elapse (WM_TIMER): the timer stops and the selection is handed over.
    void OnTimer(UINT id);
    // The running hand-over timer (6 or 7), 0 when none runs.
    UINT PendingHandOver() const;
    // The sub-unit of a date: its start, and the range from it to its last second.
    CalendarDateTime SubUnitStart(const CalendarDateTime& date) const;
    CalendarRange SubUnitRange(const CalendarDateTime& date) const;

    void SetMode(int mode) { mode_ = mode; }
    int GetMode() const { return mode_; }
    void SetSelectionAnchor(const CalendarDateTime& date) { anchorDate_ = date; }
    void SetSelectionKind(int kind) { selectionKind_ = kind; }
    const CalendarDateTime& AnchorDate() const { return anchorDate_; }
    int SelectionKind() const { return selectionKind_; }
    int PressKind() const { return pressKind_; }
    const CalendarDateTime& LastHitDate() const { return lastHitDate_; }
    const CalendarDateTime& HotDate() const { return hotDate_; }
    void GetPageDate(CalendarDateTime& out) const { out = pageDate_; }
    void SetPage(const CalendarDateTime& date);
    void ShowDate(const CalendarDateTime& date, int alignEnd);
    void RecreateScrollBar();

    int GetCount(const CalendarDateTime& date);
    void ClearCounts();
    void ComputeGrid(int width, int height);
    void UpdateScrollBar();
    void SyncScrollPos();
    RECT GetDrawingArea() const;
    RECT GetCellRect(int column, int row) const;
    RECT GetClientRectWithoutBar() const;
    static int JulianDay(const CalendarDateTime& date);
    static void DateFromJulianDay(int number, CalendarDateTime& out);

    // Scrolling: by periods (the child bar), by pixels (the grid's own bar), by the wheel, and
    // the page and period commands.
    void OnPeriodScroll(int code, int thumb);
    void OnPixelScroll(int code, int thumb);
    void OnWheel(int delta);
    bool OnPeriodCommand(UINT id);

    // The cell tooltip's text for a date, and the rectangle it is bound to.
    QString FormatTipText(const CalendarDateTime& date);
    const QRect& TipRect() const { return tipRect_; }

    bool Update(Observable* observable, void* hint) override;
    LRESULT WindowProc(Message& message) override;

    // State the subclasses, the view and tests read.
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    int PeriodCount() const { return periodCount_; }
    int PagePositioned() const { return pagePositioned_; }
    int CountsStale() const { return countsStale_; }
    int VScrollOffset() const { return vScrollOffset_; }
    const CalendarDateTime& FirstDate() const { return firstDate_; }
    const CalendarDateTime& LastDate() const { return lastDate_; }
    bool HasExtent() const { return firstDate_.day != 0 && lastDate_.day != 0; }
    int PeriodIndex(const CalendarDateTime& date) const;
    CalendarDateTime PeriodStart(const CalendarDateTime& date) const;
    QScrollBar* PeriodBar() const { return scrollBar_; }
    QScrollBar* PixelBar() const { return pixelBar_; }
    QToolButton* Button(UINT id) const;
    const CalendarPalette& Colors() const { return colors_; }
    std::size_t StoredCountRecords() const { return counts_.size(); }
    HWND Handle() const { return hwnd_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Paints the empty-calendar text over the drawing area.
    void PaintNoItems(QPainter& painter);
    void BuildPalette();
    void BuildNameTables();
    void Repaint();
    void RepaintIfVisible();
    int ScrollBarExtent() const;
    // The last second of the period of mode m that begins at start and runs n periods.
    CalendarDateTime PeriodsEnd(const CalendarDateTime& start, int periods) const;
    CalendarDateTime PeriodsBack(const CalendarDateTime& start, int periods) const;
    // Whether a range of the selection holds [start, end]; whether the press in progress covers
    // it wholly, and whether its preview shows covered cells selected (not for a Ctrl press that
    // began on a selected date); and what a cell of that span shows.
    bool IsSelected(const CalendarDateTime& start, const CalendarDateTime& end) const;
    bool InPreview(const CalendarDateTime& start, const CalendarDateTime& end) const;
    bool PreviewSelects() const;
    bool ShownSelected(const CalendarDateTime& start, const CalendarDateTime& end) const;
    // The range a press commits: from the earlier of dragStart and dragEnd to the end of the
    // later one's period (kind 1), half day (3, 4) or sub-unit (5).
    CalendarRange PressRange() const;
    // The press handlers' common start: no Ctrl replaces the selection, no Shift drops the anchor.
    void BeginPress(UINT flags, int kind, const CalendarDateTime& hit, const CalendarDateTime& dragEnd);
    // The press handlers' end: the anchor reaches every control for every kind but nothing.
    void EndPress(int kind);
    // A release after a press on nothing: the selection goes.
    void DropSelection();
    // dragEnd follows the point while it lies on a part of the pressed kind.
    void FollowDrag(int x, int y);
    static bool KindFits(int pressed, int hit);
    // Where a press of the kind at the hit date begins dragEnd.
    CalendarDateTime PressEndOf(int kind, const CalendarDateTime& hit) const;
    void TrackHotTitle(int kind, const CalendarDateTime& hit);
    // The pop-up date picker at the screen point, of the control's granularity; out is the chosen
    // date, or current when nothing was chosen.
    virtual void PickDate(CalendarDateTime& out, int x, int y, const CalendarDateTime& current,
                          const CalendarDateTime& lower, const CalendarDateTime& upper);
    void MovePageToward(const CalendarDateTime& chosen);

    // What the three controls' own operations share, by the control's periods (years, months or
    // days): the page from a scroll position (position 0 with fewer periods than fit shows
    // lastDate's period last), the counts of the visible periods, the page kept inside the
    // extent, and the page moved to the selection when none of it is visible.
    void ScrollToPeriod(int position);
    bool RequestPageCounts();
    void ClampPageToExtent();
    void RevealSelectionInPage();
    // The periods shown (at least 1) and the visible span from the page's period.
    int PeriodsShown() const { return std::max(rows_ * columns_, 1); }
    CalendarRange VisibleSpan() const;
    // Makes the range the whole selection, with the page moved to it and the anchor at its
    // start; the browser hears of it unless the selection is what it was.
    void ReplaceSelectionWith(const CalendarRange& range);
    // The view's fonts, or the control's own while the view has none.
    const CalendarFonts& DrawingFonts();
    // East-Asian names of months and weekdays and the locale's year-month titles.
    bool EastAsianNames();
    // A title band: filled, raised while the mouse is over it (which marks hotDate), with the
    // period's total at its right in the count colour, or no total when it is 0.
    // origin is where the painter's (0, 0) lies in the control.
    void DrawTitle(QPainter& painter, const QRect& band, QPoint origin, const QString& title, int total,
                   const CalendarDateTime& hot);
    // A cell: the selection fill and text colours when selected, else the cell background and
    // the colour of a period with or without pictures; the label centred in the bold or regular
    // font, of the small size or the normal one.
    void DrawCell(QPainter& painter, const QRect& cell, const QString& label, bool selected, bool pictures,
                  bool small);
    // The mouse cursor in client coordinates.
    QPoint CursorPoint() const;
    // The cell tooltip's hit test of the base's mouse-move handling.
    void TrackTip(int x, int y);

    CalendarDateTime pageDate_;
    CalendarDateTime hotDate_;
    CalendarDateTime dragStart_;
    CalendarDateTime dragEnd_;
    CalendarDateTime anchorDate_;
    // The date of the last press, double-click or right press.
    CalendarDateTime lastHitDate_;
    int pressOnUnselected_ = 0;
    int pressKind_ = 0;
    int selectionKind_ = 5;
    int buttonDown_ = 0;
    int doubleClicked_ = 0;
    UINT mouseFlags_ = 0;
    int hScrollOffset_ = 0;
    int startOfWeek_ = 0;
    int use24HourClock_ = 0;
    int groupName_ = 1;
    int tagName_ = 11;
    int useFileListFilters_ = 0;
    ICalendarView* view_;
    IBrowser* browser_;
    CCalendarCache* cache_;

private:
    void CreateButtons();
    void CreateTimers();
    void StartHandOverTimer(UINT id);
    void CommitPress(bool ctrl);
    bool SelectionUnchanged();
    void SwitchTo(int mode);
    void StepToDateWithPictures(bool next);
    void MoveByArrow(UINT id);
    CalendarDateTime Step(const CalendarDateTime& date, UINT id) const;
    void RestartHandOverAfterCut();
    void LayOut(int cx, int cy);
    void LayOutVertical(int cx, int cy);
    void LayOutHorizontal(int cx, int cy);
    void SetPixelBar(int width, int height);
    void WriteBarPosition(int position);
    LRESULT OnCounts(Message& message);
    LRESULT OnExtent(Message& message);
    void OnOptionsChanged();
    void StartRefresh();
    void ApplyFilterState(const void* hint);
    void RemoveFilterRange(const CCalendarDateRange& range);
    void MeasureCells();
    bool LockCounts();
    void UnlockCounts();

    int cellHeight_ = 0;
    int cellWidth_ = 0;
    int rows_ = 0;
    int columns_ = 0;
    CalendarDateTime firstDate_;
    CalendarDateTime lastDate_;
    int periodCount_ = 0;
    int vScrollOffset_ = 0;
    int mode_ = 0;
    std::vector<DateCount> counts_;
    QRect tipRect_;
    QScrollBar* scrollBar_ = nullptr;
    QScrollBar* pixelBar_ = nullptr;
    int pixelLimit_ = 0;
    // The period bar's range as the scroll code reads it: 0 .. barMax_, barPage_ periods shown.
    int barMax_ = 0;
    int barPage_ = 0;
    int barPosition_ = 0;
    std::vector<QToolButton*> buttons_;
    QTimer* handOverTimers_[2] = {nullptr, nullptr};
    std::unique_ptr<CalendarFonts> ownFonts_;
    int pagePositioned_ = 0;
    int countsStale_ = 0;
    Semaphore countLock_{1, 1};
    int countLockHeld_ = 0;
    CalendarPalette colors_{};
    AcceleratorTable accelerators_{};
    // Set on the user-interface thread before the control is attached to the cache; the
    // cache's threads post to it.
    HWND hwnd_ = nullptr;
};

#pragma once
// CCalendarBaseCtrl: the common base of the year, month and day controls of the calendar pane.
// It owns what the three share: the grid of equal cells and its geometry, the child scroll bar
// that scrolls by periods (a year, a month or a day by mode) and the bar that scrolls the grid
// by pixels in a pane lower than a cell, the six buttons along one edge, the page (the first
// visible period), the picture counts of the visible sub-units, the options snapshot, and the
// observer that turns the browser's and the cache's notices into messages posted to itself.
// The subclasses paint, hit-test and ask for counts.
//
// Threads: user-interface thread, except Update, which the cache's worker and range threads
// call for hints 22 to 25: it only copies the hint into a notice and posts it to the control,
// so counts and the extent are handled on the control's own thread.

#include "browser/calendar/CalendarLabels.h"
#include "core/CalendarDateTime.h"
#include "core/Observer.h"
#include "platform/base/Types.h"
#include "platform/sync/Sync.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Window.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

class CCalendarCache;
struct CCalendarDateRange;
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
    // The page and period commands (PageUp, PageDown, ",", ".").
    enum : UINT { ID_CALENDAR_PAGE_UP = 2480, ID_CALENDAR_PAGE_DOWN = 2481, ID_CALENDAR_PERIOD_BACK = 2483,
                  ID_CALENDAR_PERIOD_FORWARD = 2484 };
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
    // A command of a button or a key: the base runs the page and period commands and answers
    // false for the others, which the selection commands add.
    virtual bool OnCalendarCommand(UINT id);

    void SetMode(int mode) { mode_ = mode; }
    int GetMode() const { return mode_; }
    void SetSelectionAnchor(const CalendarDateTime& date) { anchorDate_ = date; }
    void SetSelectionKind(int kind) { selectionKind_ = kind; }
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

    CalendarDateTime pageDate_;
    CalendarDateTime hotDate_;
    CalendarDateTime dragStart_;
    CalendarDateTime dragEnd_;
    CalendarDateTime anchorDate_;
    int pressOnUnselected_ = 0;
    int pressKind_ = 0;
    int selectionKind_ = 5;
    int buttonDown_ = 0;
    int doubleClicked_ = 0;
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
    void LayOut(int cx, int cy);
    void LayOutVertical(int cx, int cy);
    void LayOutHorizontal(int cx, int cy);
    void SetPixelBar(int height);
    void WriteBarPosition(int position);
    CalendarDateTime PeriodsBack(const CalendarDateTime& start, int periods) const;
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

#pragma once
// The date range of a search condition: CSelectTimeRangeDlg picks it from presets or from two
// pickers that may each be left open.
//
// Threads: user-interface thread only, except the pure range functions.

#include "platform/base/Types.h"
#include "platform/ui/Dialogs.h"

#include <QDateTimeEdit>

#include <functional>
#include <string>

class QCheckBox;

enum : int { IDD_SELECT_TIME_RANGE = 216 };

// The range kinds shared with the search conditions.
enum : int {
    kRangeBefore = 4,  // only an upper bound
    kRangeAfter = 6,   // only a lower bound
    kRangeBoth = 7,
};

// A date with the picker's check box: an unticked bound is open.
struct RangeDate {
    SYSTEMTIME time{};
    bool valid = false;
};

enum class TimeRangePreset { Today, LastWeek, LastMonth, LastYear };

struct TimeRangeBounds {
    SYSTEMTIME after;
    SYSTEMTIME before;
};

// The bounds a preset gives for the local time now. A month or year back keeps the day of the
// month where the earlier month has it, else takes that month's last day.
TimeRangeBounds TimeRangeFromPreset(TimeRangePreset preset, const SYSTEMTIME& now);
// 7, 6 or 4 from the two ticks; 0 when neither bound is set.
int RangeKindFromBounds(bool afterValid, bool beforeValid);

// A date-and-time picker with the check box that leaves its value out.
class CCheckedDateTimeEdit : public QWidget {
public:
    explicit CCheckedDateTimeEdit(QWidget* parent);

    void SetTime(const SYSTEMTIME& st);
    SYSTEMTIME GetTime() const;
    void SetChecked(bool checked);
    bool IsChecked() const;
    void SetFormat(const std::string& pattern);
    QCheckBox* CheckBox() const { return check_; }
    QDateTimeEdit* Edit() const { return edit_; }
    // Called after the user changes the tick or the value.
    std::function<void()> onChange;

private:
    QCheckBox* check_;
    QDateTimeEdit* edit_;
};

class CSelectTimeRangeDlg : public DialogBase {
public:
    CSelectTimeRangeDlg(int* kind, RangeDate* after, RangeDate* before, QWidget* parent);

    // The local time the presets start from; the clock by default.
    void SetClock(std::function<SYSTEMTIME()> clock) { clock_ = std::move(clock); }

    BOOL OnInitDialog() override;
    void OnOK() override;

    void ApplyPreset(int radioId);

private:
    CCheckedDateTimeEdit* Picker(int id);
    void SetPicker(int id, const SYSTEMTIME& st);
    int UpdateKind();

    int* kind_;
    RangeDate* after_;
    RangeDate* before_;
    int current_ = 0;
    std::function<SYSTEMTIME()> clock_;
};

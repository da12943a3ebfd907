#pragma once
// The calendar wizard: paper, orientation and layout; the first month, year, number of months
// and first weekday; special days and their colour. Every choice reaches the live preview.
//
// Used on the user-interface thread only.

#include "printlayout/generators/Datebook/CalendarLayout.h"
#include "printlayout/generators/common/WizardTemplate.h"

class CalendarPreviewWnd;
class QComboBox;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QCheckBox;

class CCalendarWizard : public CWizardTemplate {
public:
    CCalendarWizard(CalendarSettings* settings, CLayoutDoc* document);

    CalendarSettings* GetSettings() const { return settings_; }
    CalendarPreviewWnd* GetCalendarPreview() const { return calendarPreview_; }
    // Makes the pending page on the preview, in the document's paper when it has pages; the
    // caller owns it. Null when the page manager makes none.
    CPage* CreatePendingPage();

private:
    CalendarSettings* settings_;
    CalendarPreviewWnd* calendarPreview_;
};

// Page one: paper, orientation and layout.
class CCWPageOne : public CWizardPage {
public:
    enum : int { IDC_PAPER = 4006, IDC_PORTRAIT = 4009, IDC_LANDSCAPE = 4010, IDC_LAYOUT = 4017 };
    CCWPageOne();
    BOOL OnSetActive() override;

private:
    void Fill();
    void SetPortrait(int portrait);

    QComboBox* paper_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
    QListWidget* layouts_;
    bool filled_ = false;
};

// Page two: the period.
class CCWPageTwo : public CWizardPage {
public:
    enum : int { IDC_MONTH = 4002, IDC_YEAR = 4003, IDC_MONTHS = 4033, IDC_FIRST_DAY = 1011 };
    static constexpr int kFirstYear = 1970;
    static constexpr int kLastYear = 2037;

    CCWPageTwo();
    BOOL OnSetActive() override;

private:
    void Fill();

    QComboBox* month_;
    QSpinBox* year_;
    QSpinBox* months_;
    QComboBox* firstDay_;
    bool filled_ = false;
};

// Page three: special days and their colour.
class CCWPageThree : public CWizardPage {
public:
    enum : int {
        IDC_SUNDAY = 1046,
        IDC_COLOR = 1053,
        IDC_BANNER_FONT = 4018,
        IDC_WEEKDAY_FONT = 4019,
        IDC_DATE_FONT = 4020
    };
    CCWPageThree();
    BOOL OnSetActive() override;
    bool OnCommand(UINT id) override;

private:
    void GiveAllTools(const char* name, void* value);
    // The font of one of the calendars' texts, chosen on the first calendar and given to all.
    void CalendarFontChoice(const char* name);

    QCheckBox* days_[7] = {};
    bool applyFontToAll_ = true;
    bool filled_ = false;
};

// The month list's entries: numbers when the saved "Calendar Style" asks for them (nonzero
// without bit 0x02000000; a missing value reads as 0), else the month names.
std::vector<QString> MonthListEntries(unsigned style);

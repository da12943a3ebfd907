#pragma once
// CEditPreviewBar: the before/after pane the host shows beside the edit view while a filter that
// uses it is open. Two edit views are stacked, the working picture above and the filter's
// preview below, with a row of buttons between them: zoom in, zoom out, actual size, fit, and the
// survey button that shows a small overview for panning while it is held. Both views show the
// same zoom, one of 35 fixed levels, and the same spot.
//
// Threads: the user-interface thread only.

#include "editing/manager/EditMgr.h"
#include "imaging/Dib.h"
#include "platform/ui/Window.h"

#include <QWidget>

#include <array>

class CEditDIBView;
class CSurveyButton;
class QPushButton;

class CEditPreviewBar : public QWidget, public MessageHandler {
public:
    enum : int { kLevelCount = 35, kLastLevel = 34, kActualSizeLevel = 17, kInitialLevel = 10, kRowHeight = 20 };
    // Messages of the survey button and the survey window.
    enum : UINT { kOpenSurvey = WM_USER + 1, kCloseSurvey = WM_USER + 2, kScrollTo = WM_USER + 22,
                  kGetScroll = WM_USER + 26 };

    struct Zoom {
        int num;
        int den;
    };
    static Zoom LevelZoom(int level);
    // The level whose zoom lies closest below the ratio (the lower one of equals); 0 when none
    // lies below it.
    static int FitLevel(double ratio);

    explicit CEditPreviewBar(QWidget* parent = nullptr);
    ~CEditPreviewBar() override;

    // The views and buttons, as a child of parent (null: a window of its own).
    BOOL Create(QWidget* parent);

    void SetEditMgr(IEditViewManager* manager);
    IEditViewManager* GetEditMgr() const { return manager_; }
    // The working picture in the before view; deep and 16-bit grey pictures through a 24-bit
    // copy the bar owns. Not owned otherwise; null shows nothing.
    void SetPicture(Dib* picture);
    void SetAfterPicture(Dib* picture);
    void SetFastReduction(BOOL on);
    // kPreviewFit, or a level clamped into 0..34.
    int SetZoomLevel(int level);
    int GetZoomLevel() const;
    bool IsFit() const { return fit_; }
    // The level shown, also while fit is on.
    int Level() const { return level_; }

    // The buttons.
    void OnZoomIn();
    void OnZoomOut();
    void OnActualSize();
    void OnFit();
    // Fit on; the level that shows the whole picture in the before view, when it has a size.
    void Fit();

    CEditDIBView* BeforeView() const { return before_; }
    CEditDIBView* AfterView() const { return after_; }
    QPushButton* Button(int id) const;
    CSurveyButton* SurveyButton() const { return survey_; }
    HWND SurveyWindow() const { return surveyWindow_; }

    LRESULT WindowProc(Message& message) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int ApplyZoom();
    void Layout(int width, int height);
    void OpenSurvey();
    void CloseSurvey();
    void FreeShownPicture();

    CEditDIBView* before_ = nullptr;
    CEditDIBView* after_ = nullptr;
    CSurveyButton* survey_ = nullptr;
    std::array<QPushButton*, 4> buttons_{}; // zoom in, zoom out, actual size, fit
    Dib* shown_ = nullptr;
    bool shownOwned_ = false;
    HWND surveyWindow_ = nullptr;
    int level_ = kInitialLevel;
    bool fit_ = true;
    IEditViewManager* manager_ = nullptr;
};

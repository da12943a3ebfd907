#pragma once
// CFilterDlg: the filter panel, the frame of the edit panel in which the open category sheet is
// shown. Below the sheet a row of buttons applies (keeping the panel open), finishes, cancels,
// undoes and redoes, opens the page's help, toggles the preview bar, and the "Diff" button shows
// the unedited picture while it is held. The panel keeps per sheet, under the editing library's
// settings key, whether the preview bar was shown ("PreviewBarState") and at which zoom level
// ("PreviewBarZoomLevel"). Z held shows the unedited picture, E held the clipping warning.
//
// The editing manager owns the panel and the sheet; the panel borrows both. It also receives
// the manager's timers (WM_TIMER goes to the manager's OnTimer).
//
// Threads: the user-interface thread only.

#include "editing/manager/EditMgr.h"
#include "platform/ui/Dialogs.h"

#include <map>
#include <string>

class CPushButton;
class QAbstractButton;
class QPushButton;
class QScrollBar;

inline constexpr char kPreviewBarStateValue[] = "PreviewBarState";
inline constexpr char kPreviewBarZoomValue[] = "PreviewBarZoomLevel";

class CFilterDlg : public DialogBase {
public:
    enum : UINT { kTemplateId = 26000, kWidthUnits = 160, kHeightUnits = 300 };
    // Posted by pages (a double click inside the crop frame): apply, lParam = keep open.
    enum : UINT { kApplyMessage = WM_USER + 200 };
    // The tooltips' own buffer: a text of this many characters or more is not taken.
    enum : int { kToolTipSize = 80 };

    explicit CFilterDlg(QWidget* parent = nullptr);
    ~CFilterDlg() override;

    // The controls, as a child of parent (null: a window of its own).
    BOOL Create(QWidget* parent);

    void SetEditMgr(IEditMgr* manager);
    IEditMgr* GetEditMgr() const { return manager_; }
    void SetHostKind(int kind) { hostKind_ = kind; }
    int GetHostKind() const { return hostKind_; }
    // The sheet creates its window in the sheet area; not owned.
    void AttachSheet(IFilterBase* sheet);
    void DestroySheetWindow();
    IFilterBase* GetSheet() const { return sheet_; }
    QWidget* GetSheetWindow() const { return sheetWindow_; }

    void ShowDone(int show);
    void ShowApply(int show);
    void ShowUndoRedo(int show);
    void ShowPreviewBarCheck(BOOL show);
    void SetCancelAllowed(int allowed);
    // Only while cancelling is allowed.
    void ShowCancel(int show);
    void UpdateUndoRedo();
    void EnableApply(BOOL enable);
    void RefreshTitle();
    void SetPreviewBarCheck(BOOL checked, BOOL notify);
    BOOL IsPreviewBarChecked() const;

    // The sheet's preview-bar state: read (and shown, without writing) when a sheet opens;
    // written when the user changes it or leaves the sheet.
    int RestorePreviewBarState();
    void SavePreviewBarState();

    // The text a control's tooltip asks for; text keeps what it held when the control shows
    // none now or the text does not fit the tooltip's buffer. Answers whether a tip is shown.
    bool NeedToolTipText(int controlId, std::string* text);

    // The buttons, as the user presses them.
    void OnApply();
    void OnDone();
    void OnCancel() override;
    void OnOK() override {}
    void OnUndo();
    void OnRedo();
    void OnHelp();
    void OnPreviewBarClicked();

    // Scrolling, in units of 4 pixels, when the panel is shorter than it was made: the sheet
    // scrolls above the button rows, which stay in view at the panel's foot.
    void OnVScroll(int code, int thumb);
    int ScrollPosition() const { return scroll_; }
    int ScrollMaximum() const { return scrollMax_; }

    QAbstractButton* Button(int id) const;
    CPushButton* DiffButton() const { return diff_; }
    // The sheet area: frame 26307's rectangle.
    QRect SheetArea() const { return sheetArea_; }

    // The size that shows the sheet and the buttons whole: the template's, grown by what the
    // sheet needs beyond its area (the buttons then sit below the sheet). The panel that holds
    // this dialog sizes itself to it.
    QSize sizeHint() const override { return neededSize_; }
    QSize minimumSizeHint() const override { return neededSize_; }
    // The least height at which the buttons and a little of the sheet show: the edit panel may
    // make the dialog that low, and the sheet then scrolls above the buttons. (The photo
    // editor's task panel keeps the whole size and scrolls itself.)
    int LeastHeight() const;

    LRESULT WindowProc(Message& message) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void AddButton(QAbstractButton* button, int id, int x, int y, int w, int h);
    bool ZOrEKey(QKeyEvent& key);
    bool ShowToolTip(QWidget* control, QEvent* event);
    // The sheet's key under the editing library's settings.
    std::string SheetKeyPath() const;
    int StoredZoomLevel();
    void ScrollTo(int position);
    void PlaceButtons();
    void ClipSheet();
    // The sheet at the size it needs, at the sheet area's place; the buttons below it.
    void LayOutAroundSheet();

    IEditMgr* manager_ = nullptr;
    IFilterBase* sheet_ = nullptr;
    QWidget* sheetWindow_ = nullptr;
    std::map<int, QAbstractButton*> buttons_;
    std::map<int, QPoint> buttonPlaces_; // the template's, below the sheet area
    QSize templateSize_;
    QSize neededSize_;
    CPushButton* diff_ = nullptr;
    QPushButton* previewBar_ = nullptr;
    std::map<int, std::string> toolTips_;
    QRect sheetArea_;
    QScrollBar* scrollBar_ = nullptr;
    int initialHeight_ = 0;
    int below_ = 0;               // how far a large sheet pushed the buttons down
    int templateSheetBottom_ = 0; // where the template's sheet area ends
    int sheetRoomBottom_ = 0;     // where the room for the sheet ends, above the button rows
    int scroll_ = 0;
    int scrollMax_ = 0;
    bool initialised_ = false;
    int cancelAllowed_ = 1;
    int notCancelling_ = 1;
    int saveEnabled_ = 1;
    int hostKind_ = 0;
};

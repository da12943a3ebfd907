#pragma once
// CImageComparator: the compare-images window. The browser opens it on its selection and hides
// itself; one to four views show pictures side by side with zoom and scrolling kept together,
// optional histograms, exposure warnings and property strips in which differing properties are
// bold. A docking compare list (the add-file pane) lists every picture with a tag box; OK hands
// the tagged pictures back to the browser. The window deletes itself when it closes and then
// shows the browser again.
//
// Entries: the comparator keeps its own table of the pictures in list order; an entry index
// always means an index into it, and the compare list holds its items in the same order.
//
// Threads: user-interface thread only. The options are read and written one access at a time
// under their area's lock.

#include "comparator/ImageBar.h"
#include "comparator/addfile/ThumbListView.h"
#include "model/DirEntry.h"
#include "platform/ui/Frame.h"

#include <QPointer>

#include <memory>
#include <string>

class CAddFileBar;
class CDlgComparePropsMain;
class CExposureWarningThresholdDlg;
class CZoomToDlg;
class CAddFileButtonBar;
class CAddFileView;
class CDataManagerContext;
class CLumvexToolBar;
class COptions;
class IBrowser;
class PlugInManager;

enum : UINT {
    WM_EXPOSURE_THRESHOLDS = WM_USER + 58,
    WM_COMPARE_SHOWMAXIMIZED = 0x8000 + 12,
};

// Zoom modes.
enum : int { kCompareActualSize = 0, kCompareFitWidth = 1, kCompareFitHeight = 2, kCompareFitImage = 3 };

class CImageComparator : public CommandFrame {
public:
    static constexpr int kMaxViews = 4;

    // Copies the entries and drops those that no decoder reads (print-layout projects stay).
    CImageComparator(const CDirRefTable* entries, CDataManagerContext* context, IBrowser* browser, COptions* options);
    ~CImageComparator() override;

    // The window's bars, pane and settings; the window stays hidden unless its placement
    // shows it. The compare list reads thumbnails through the manager.
    bool Create(PlugInManager& manager);
    void LoadEntries();
    // The browser is going: nothing is handed back to it or shown again.
    void ForgetBrowser() { browser_ = nullptr; }

    void UpdateTitle();
    std::string BuildEntryText(int entry, bool plain);
    std::string MarkDifferences(int entry, const char* separators, int mark);
    void RefreshCaptions();
    void FillInitialCaptions();
    void ShowFileInView(const std::string& path, int view);
    int FindEntryByPath(const std::string& path);
    Image* GetEntryImage(int entry);
    void FillCompareList();
    void SelectListItem(int entry);
    int NextEntryIndex(int entry) const;
    // The views' context menu at the cursor.
    void ShowViewMenu();
    int PreviousEntryIndex(int entry) const;

    int GetZoomMode() const { return zoomMode_; }
    bool IsPanLocked() const { return panLock_ != 0; }
    bool IsZoomLocked() const { return zoomLock_ != 0; }
    bool IsUserZoom() const { return userZoom_ != 0; }
    int GetViewCount() const { return viewCount_; }
    int GetDrawingMode() const { return drawingMode_; }
    bool HasEntryFailure() const { return entryFailure_ != 0; }
    const CDirRefTable& Entries() const { return entries_; }
    CImageBar& Bar() { return bar_; }
    CAddFileBar* Pane() const { return pane_; }
    CAddFileView* List() const;
    CAddFileButtonBar* ButtonBar() const { return buttonBar_; }
    CLumvexToolBar* ToolBar() const { return toolBar_; }
    const ThumbDisplayOptions& ImageTextSettings() const { return imageText_; }
    void SetImageTextSettings(const ThumbDisplayOptions& settings) { imageText_ = settings; }

    // What a wheel step does (delta as Qt gives it); true when the step was consumed.
    bool OnMouseWheel(int delta, bool control);
    // The accelerator table on a key press; true when it ran (or swallowed) a command.
    bool PreTranslateKey(const QKeyEvent& event);

    LRESULT WindowProc(Message& message) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // The threshold dialog, modal; tests answer it.
    virtual int RunThresholdDialog(CExposureWarningThresholdDlg& dialog);
    virtual int RunZoomToDialog(CZoomToDlg& dialog);
    virtual int RunPropertySettings(CDlgComparePropsMain& dialog);

private:
    void Prune();
    void RestorePlacement();
    void ReadOptions();
    void OnDestroy();
    void MapCommands();
    void RunZoomModeCommand();
    void SetViewCountCommand(int n);
    void Zoom(bool in);
    void Fit(int mode);
    void ZoomTo();
    void Thresholds();
    void ToggleHistogram(UINT id);
    void ToggleExposure(bool under);
    void CycleDrawingMode();
    void StepActive(bool forward);
    void RemoveFromView();
    void DeleteActive();
    void SaveAs();
    void ToggleTag();
    void PropertySettings();
    void OnConfirm();
    void OnFileRemoved(const std::string& path, bool deleteFile);
    bool ActiveShowsEntry() const;
    int ActiveEntry() const;
    std::string EntryPath(int entry) const;
    std::string MetadataText(const DirEntryRefCountPtr& entry);
    void SaveOptions();

    int userZoom_ = 0;
    CImageBar bar_;
    CLumvexToolBar* toolBar_ = nullptr;
    CDirRefTable entries_;
    COptions* options_;
    CAddFileBar* pane_ = nullptr;
    CAddFileButtonBar* buttonBar_ = nullptr;
    CDataManagerContext* context_;
    IBrowser* browser_;
    int drawingMode_ = 0;
    int viewCount_ = 0;
    int zoomMode_ = kCompareFitImage;
    int entryFailure_ = 0;
    int panLock_ = 0;
    int zoomLock_ = 1;
    std::string lastFolder_;
    ThumbDisplayOptions imageText_;
    ThumbDisplayOptions thumbText_;
    bool destroyed_ = false;
    bool created_ = false;
};

#pragma once
// The exposure tool's wizard: the first page that hosts the editing library's adjustment
// sheet beside before/after previews of the current picture, the progress page and the
// finish page.
//
// Threads: the pages live on the user-interface thread. A preview's picture is decoded on a
// worker thread into its own objects and posted to the first page; only the page touches the
// views, the histogram, the sheet and the source picture.

#include "batch/WizardSheet.h"
#include "core/Locks.h"
#include "core/Observer.h"
#include "editing/manager/FilterInterfaces.h"
#include "imaging/Quantize.h"
#include "writing/WriterSupport.h"

#include <QSize>

#include <memory>

class CEditDIBView;
class FilterJob;
class QTimer;

class CFilterDialog : public PropertyPage, public IFilterCB {
public:
    explicit CFilterDialog(FilterJob& job);
    ~CFilterDialog() override;

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
    void OnHelp() override;
    LRESULT OnMessage(Message& message) override;

    // The histogram of a full picture before its adjustment (the run's pages).
    void SetHistogramSource(Dib* picture);
    void UpdateNavigation();
    void ShowImage();
    // Asks the older previews to quit and starts one for the current picture.
    void StartPreview(bool withBefore);
    // Asks every preview to quit and returns once none runs, serving events meanwhile.
    void StopPreviews();

    int CurrentIndex() const { return current_; }
    int RunningPreviews() { return running_.Get(); }
    Dib* SourcePicture() const { return source_.get(); }
    Dib* AfterPicture() const { return after_.get(); }
    CEditDIBView* BeforeView() const { return before_; }
    CEditDIBView* AfterView() const { return afterView_; }

    // IFilterCB
    BOOL RequestPreview(BOOL force) override;
    Dib* GetSourceDib(BOOL) override { return source_.get(); }
    void SelectTool(const GUID& tool) override;
    CEditViewTool* GetTool() override;
    void RemoveTool() override;
    void SetFilterInfo(FilterInfo, BOOL) override {}
    void SavePresets() override {}
    void ApplyFilter(BOOL) override {}
    void ClearPreview() override {}
    void SetAcceleratorId(int) override {}
    int GetAcceleratorId() override { return 0; }
    int IsEmbedded() override { return 0; }
    int GetHostKind() override { return -1; }
    Histogram* GetHistogram(Dib* dib) override;
    void SavePreviewBarState() override {}
    void RestorePreviewBarState() override {}
    void SetOwnerWindow(void*) override {}
    void* GetOwnerWindow() override { return nullptr; }
    void OpenFilter(const char*, int) override {}
    void SetScriptMode(BOOL, BOOL) override {}
    IHostAppCB* GetHost() override { return nullptr; }
    FilterCatalogue* GetFilterCatalogue() override { return nullptr; }
    int IsPhotoEditorInstalled() override { return 0; }
    void ShowEditPage(BOOL) override {}
    void SetShowWarning(BOOL) override {}

protected:
    // Backspace that no control of the page takes goes to the previous picture, as Back does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct PreviewTask;
    struct PreviewSource;
    static unsigned PreviewThread(void* task);

    void CreateSheet();
    void PlaceViews();
    void SaveCurrentSettings();
    void UpdateCaption();
    void TakePreviewSource(PreviewSource& result);
    void RenderAfter();
    std::string ItemPath(int index) const;

    FilterJob& job_;
    CEditDIBView* before_ = nullptr;
    CEditDIBView* afterView_ = nullptr;
    QWidget* sheetWindow_ = nullptr;
    std::unique_ptr<IFilterBase> sheet_;
    QSize previewBox_{200, 200};
    int current_ = 0;
    int lastPreviewed_ = -1;
    bool ignoreNextChange_ = true;
    bool suppressed_ = false;
    bool initialised_ = false;
    FilterInfo info_{};
    QTimer* timer_ = nullptr;
    CThreadStore threads_;
    CWhenZero<int> running_;
    Histogram histogram_;
    DibPtr source_;
    DibPtr after_;
};

class CFilterProgressDialog : public BatchProgressPage {
public:
    explicit CFilterProgressDialog(FilterJob& job);
    void OnHelp() override;

protected:
    void RunWork() override;

private:
    FilterJob& filter_;
};

class CFilterFinishDialog : public BatchFinishPage {
public:
    explicit CFilterFinishDialog(FilterJob& job);
    void OnHelp() override;

private:
    FilterJob& filter_;
};

// The sheet with its three pages, as the tool's run builds it.
struct FilterWizard {
    explicit FilterWizard(FilterJob& job);
    std::unique_ptr<CWizardSheet> sheet;
    CFilterDialog* first;
    CFilterProgressDialog* progress;
    CFilterFinishDialog* finish;
};

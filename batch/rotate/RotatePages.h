#pragma once
// The rotate tool's wizard: the operation page (eight operation buttons, the preview of the
// current picture, and Back and Next walking through the pictures when each has its own
// operation), the progress page, the finish page and the tool's output options dialog.
//
// Threads: user-interface thread only.

#include "batch/OutputOptions.h"
#include "batch/WizardSheet.h"
#include "imaging/Dib.h"
#include "writing/WriterSupport.h"

#include <QRect>

#include <memory>

class DibViewWnd;
class Image;
class RotateJob;

class CBatchRotateDialog : public PropertyPage {
public:
    explicit CBatchRotateDialog(RotateJob& job);
    ~CBatchRotateDialog() override;

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
    void OnHelp() override;

    int CurrentIndex() const { return index_; }
    // The picture the preview shows now (the source itself when no operation turns it).
    const Dib* ShownPreview() const { return shown_; }
    bool ShowImage();
    void UpdatePreview(int boxId);
    void UpdateNavigation();
    void StoreChoice();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Initialise();
    void ShowPreview();
    void ShowInPreviewWindow(const Dib* picture);
    void RunOptions();

    RotateJob& job_;
    int index_ = 0;
    int previewSize_ = 0;
    QRect previewBox_;
    DibPtr source_;
    DibPtr transformed_;
    const Dib* shown_ = nullptr;
    std::unique_ptr<Image> image_;
    bool initialised_ = false;
};

class CBatchRotateProgressDialog : public BatchProgressPage {
public:
    explicit CBatchRotateProgressDialog(RotateJob& job);
    void OnHelp() override;

protected:
    void PrepareRun() override;
    void RunWork() override;

private:
    RotateJob& rotate_;
};

class CRotateFinishDialog : public BatchFinishPage {
public:
    explicit CRotateFinishDialog(RotateJob& job);
    void OnHelp() override;

private:
    RotateJob& rotate_;
};

// The output options with the rotate tool's two own choices: the lossless road for every JPEG
// (Force), and the last run's operation as every picture's first choice.
class CBatchRotateOptionsDialog : public OutputOptionsDialog {
public:
    CBatchRotateOptionsDialog(RotateJob& job, QWidget* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    RotateJob& rotate_;
};

// The sheet with its three pages, as the tool's run builds it.
struct RotateWizard {
    explicit RotateWizard(RotateJob& job);
    std::unique_ptr<CWizardSheet> sheet;
    CBatchRotateDialog* operations;
    CBatchRotateProgressDialog* progress;
    CRotateFinishDialog* finish;
};

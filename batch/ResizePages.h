#pragma once
// The resize tool's wizard: the settings page (percentage, pixel size or print size, and the
// output options behind its button), the progress page and the finish page.
//
// Threads: user-interface thread only.

#include "batch/WizardSheet.h"

#include <memory>

class QProgressBar;
class ResizeJob;

class CBatchResizeDialog : public PropertyPage {
public:
    explicit CBatchResizeDialog(ResizeJob& job);

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void OnHelp() override;
    void OnControlNotify(int id, WORD code) override;
    LRESULT OnMessage(Message& message) override;

    // Values between the controls and the job.
    void TakeValues();
    void ShowValues();
    void UpdateControls();
    void OnUnitChange();
    void SpinPrintSize(int editId, int delta);
    bool Validate();

private:
    void Initialise();
    void PlaceMoreInfoLink();
    void RunOptions();

    ResizeJob& job_;
    int previousUnit_;
    bool initialised_ = false;
};

class CBatchResizeProgressDialog : public BatchProgressPage {
public:
    explicit CBatchResizeProgressDialog(ResizeJob& job);
    void OnHelp() override;

protected:
    void PrepareRun() override;
    void RunWork() override;

private:
    ResizeJob& resize_;
};

class CBatchResizeFinishDialog : public BatchFinishPage {
public:
    explicit CBatchResizeFinishDialog(ResizeJob& job);
    void OnHelp() override;

private:
    ResizeJob& resize_;
};

// The sheet with its three pages, as the tool's run builds it.
struct ResizeWizard {
    explicit ResizeWizard(ResizeJob& job);
    std::unique_ptr<CResizePropertySheet> sheet;
    CBatchResizeDialog* settings;
    CBatchResizeProgressDialog* progress;
    CBatchResizeFinishDialog* finish;
};

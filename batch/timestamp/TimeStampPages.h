#pragma once
// The time stamp tool's wizard: the first page with its two tabs (the stamp to change, the
// wizard's options), the page of the new value, the progress page that runs the change and the
// finish page with the failures.
//
// Threads: user-interface thread only.

#include "batch/TabbedFirstPage.h"
#include "batch/WizardSheet.h"

#include <memory>

class TimeStampJob;

class CTimeStampSourceTabDialog : public DialogBase {
public:
    CTimeStampSourceTabDialog(TimeStampJob& job, QWidget* page);
    void TakeValues();
    void ShowValues();

private:
    TimeStampJob& job_;
};

// With the options skipped, Next reads "adjust time stamp" and starts the change at once.
class CTimeStampSourceDialog : public CBatchTabbedFirstPage {
public:
    explicit CTimeStampSourceDialog(TimeStampJob& job);

    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
    void OnHelp() override;

    CTimeStampSourceTabDialog* SourceTab() const { return source_; }

private:
    TimeStampJob& job_;
    CTimeStampSourceTabDialog* source_ = nullptr;
};

class CTimeStampDestinationDialog : public PropertyPage {
public:
    explicit CTimeStampDestinationDialog(TimeStampJob& job);

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnHelp() override;

    // Controls into the job (false when the hours are no number) and the job into them.
    bool TakeValues();
    void ShowValues();
    // Shows the controls the chosen kind of new value needs.
    void UpdateControls();

private:
    TimeStampJob& job_;
    NextButtonText next_;
};

class CTimeStampProgressDialog : public BatchProgressPage {
public:
    explicit CTimeStampProgressDialog(TimeStampJob& job);
    void OnHelp() override;
    // The run's step: the bar moves, pending events are served, false once cancelled.
    static bool TimeStampProgressStep(void* page);

protected:
    void PrepareRun() override;
    void RunWork() override;
    void AfterWork() override;

private:
    TimeStampJob& stamp_;
};

class CTimeStampFinishDialog : public BatchFinishPage {
public:
    explicit CTimeStampFinishDialog(TimeStampJob& job);
    void OnHelp() override;

private:
    TimeStampJob& stamp_;
};

// The sheet with its four pages, as the tool's run builds it.
struct TimeStampWizard {
    explicit TimeStampWizard(TimeStampJob& job);
    std::unique_ptr<CWizardSheet> sheet;
    CTimeStampSourceDialog* source;
    CTimeStampDestinationDialog* destination;
    CTimeStampProgressDialog* progress;
    CTimeStampFinishDialog* finish;
};

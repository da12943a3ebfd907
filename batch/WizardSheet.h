#pragma once
// The batch tools' wizard: the sheet with the wizard look and the context-help table, the
// resize tool's sheet with its information link, the progress page protocol every tool's
// progress page follows, and the finish page that lists the failures.
//
// The work runs inside the progress page's handler of its own message 1025 (WM_USER+1), posted
// when the page is shown; the page pumps the event loop between steps so painting, Cancel and
// other windows are served. The work starts once per page: a second 1025, or events that come
// while it runs, never start it again.
//
// Threads: user-interface thread only.

#include "batch/BatchJob.h"
#include "core/ProgramHelp.h"
#include "platform/ui/Dialogs.h"

#include <QImage>

class QProgressBar;

#include <string>
#include <vector>

enum : UINT { WM_BATCH_START = WM_USER + 1, WM_MORE_INFO_LINK = WM_USER + 101 };

class CWizardSheet : public PropertySheet {
public:
    CWizardSheet(const char* caption, QWidget* parent, int startPage, const QImage& watermark, const QImage& header);

    // The pop-up help of the sheet's own controls.
    void SetHelpTable(std::vector<ControlHelpTopic> table) { helpTable_ = std::move(table); }
    int contextHelp = 1;

    BOOL OnInitDialog() override;

private:
    int startPage_;
    std::vector<ControlHelpTopic> helpTable_;
};

class CResizePropertySheet : public CWizardSheet {
public:
    using CWizardSheet::CWizardSheet;
    // The link to the enhanced resizing's help file, over the rectangle in the sheet.
    void CreateMoreInfoLink(const QRect& rect);
    LRESULT WindowProc(Message& message) override;
};

// The protocol of a tool's progress page. The tool gives the work (RunWork) and how many
// steps the whole bar has; the page does the rest.
class BatchProgressPage : public PropertyPage {
public:
    BatchProgressPage(const char* title, BatchJob& job, const int& autoClose);

    BOOL OnSetActive() override;
    void OnReset() override { cancelled_ = 1; }
    LRESULT OnMessage(Message& message) override;

    bool IsCancelled() const { return cancelled_ != 0; }
    bool IsRunning() const { return running_; }
    // The step function of the work's ProgressCallback: pumps, then 0 once cancelled.
    static int Step(void* page);
    BatchJob::ProgressCallback Callback() { return {this, &BatchProgressPage::Step}; }

protected:
    virtual void PrepareRun() {}
    virtual void RunWork() = 0;
    // The end state shown when the work ended without failures and without AutoClose.
    virtual void ShowEndState();
    // What follows the work: the finish page for failures, else the end or the end state.
    virtual void AfterWork();
    // A tool whose work may be left by Back runs again at the page's next visit.
    void Rearm()
    {
        started_ = false;
        cancelled_ = 0;
    }
    BatchJob& job_;

private:

    const int& autoClose_;
    int cancelled_ = 0;
    bool started_ = false;
    bool running_ = false;
};

// What a picture's progress moves: the progress page (pumped, and asked whether the user
// cancelled) and the current picture's bar; either may be null.
struct PictureProgressTarget {
    BatchProgressPage* page = nullptr;
    QProgressBar* bar = nullptr;
};
// The tools' per-picture progress callback, its context a PictureProgressTarget: pumps, then 0
// once cancelled, else moves the bar to done of total.
int PictureProgress(void* target, int done, int total);

// The finish page: Finish alone, Cancel disabled, and every failure line in its edit 4251.
class BatchFinishPage : public PropertyPage {
public:
    BatchFinishPage(const char* title, BatchJob& job) : PropertyPage(title), job_(job) {}
    BOOL OnSetActive() override;

private:
    BatchJob& job_;
};

#pragma once
// The file page of the properties pane: name, location, type, size, the read-only and hidden
// attributes and the three file times of the selection. The two attributes are written back;
// the location is a link that browses to the folder; the total size of selected folders is
// summed on a background job a second after the last refill.
//
// Threads: the page on the user-interface thread; each folder-size job on a thread of its
// own, touching only its copy of the selection and posting its totals to the page.

#include "browser/panes/PropertyDialog.h"
#include "core/Observer.h"
#include "platform/ui/Window.h"

#include <QLabel>

#include <ctime>
#include <functional>
#include <string>

class CDBDateEdit;
class QCheckBox;

class CPropsFileDlg : public CPropertyDialog, public MessageHandler {
public:
    enum : int {
        IDC_FILE_NAME = 3337,
        IDC_LOCATION = 3376,
        IDC_TYPE = 3360,
        IDC_SIZE = 3334,
        IDC_CREATED = 3339,
        IDC_MODIFIED = 3336,
        IDC_ACCESSED = 3340,
        IDC_READ_ONLY = 3303,
        IDC_HIDDEN = 3330,
    };
    enum : UINT_PTR { kSizeTimer = 1 };
    enum : UINT { kSizeMessage = 0x8000 }; // WM_APP: a size text from a job

    // The clock of the jobs' running totals (seconds); the C library's time by default.
    using Clock = std::function<std::time_t()>;

    explicit CPropsFileDlg(IPropertyBar* bar);
    ~CPropsFileDlg() override;

    void UpdateProperties() override;
    int IsApplicable(const CDirRefTable& selection) override { return selection.GetCount() > 0 ? 1 : 0; }
    LRESULT WindowProc(Message& message) override;

    void SetClock(Clock clock) { clock_ = std::move(clock); }
    // Timer 1's elapse: asks the running jobs to quit and starts a new one.
    void StartSizeJob();
    // A click of the read-only (3303) or hidden (3330) box.
    void WriteAttribute(int id);
    void BrowseToLocation();
    int RunningJobs() { return threads_.GetCount(); }
    // The size messages the page has had from its jobs.
    int SizeMessages() const { return sizeMessages_; }

protected:
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // The page's timer; tests run it on their own clock.
    virtual void StartTimer(UINT_PTR id, UINT elapseMs);
    virtual void StopTimer(UINT_PTR id);

private:
    void FillAttributes(const CDirRefTable& selection);
    void FillLocation(const CDirRefTable& selection);
    void FillType(const CDirRefTable& selection);
    void FillSize(const CDirRefTable& selection);
    void FillDates(const CDirRefTable& selection);
    void SetBox(QCheckBox* box, bool positive, bool negative);

    CThreadStore threads_;
    QLabel* location_ = nullptr;
    QCheckBox* readOnly_ = nullptr;
    QCheckBox* hidden_ = nullptr;
    CDBDateEdit* dates_[3] = {};
    std::string name_, type_, size_;
    Clock clock_;
    int timerId_ = 0;
    int sizeMessages_ = 0;
    // The latest job's number: the posts of jobs before it are stale.
    WPARAM sizeJob_ = 0;
};

// The folder-size walk: adds the sizes of the files below the folder to total, without
// following symbolic links; calls post with the running total whenever the clock moved on
// since lastPost. False when quit asked it to stop.
bool WalkFolderSize(const std::string& path, std::uint64_t& total, std::time_t& lastPost,
                    const std::function<std::time_t()>& clock, const std::function<void(std::uint64_t)>& post,
                    const std::function<bool()>& quit);

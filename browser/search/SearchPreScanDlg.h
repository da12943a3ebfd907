#pragma once
// CSearchPreScanDlg: catalogues the folders of a search before the search runs, showing the
// folder being catalogued and a moving snake. The scan runs on a worker thread so that the
// dialog stays responsive and Cancel works; the worker sends 32778 for each entry and posts
// 32773 once it has ended, and the dialog then ends with OK (IDCANCEL after a Cancel). Cancel
// only asks the scan to stop: the worker may be waiting for an answer from this thread, so
// the dialog ends when the worker's completion arrives. Destroying the dialog waits for the
// worker while still answering the messages it sends.
//
// Threads: user-interface thread; the worker only touches the scan manager and the messages.

#include "core/Handles.h"
#include "core/Observer.h"
#include "platform/ui/Dialogs.h"

#include <QString>

#include <atomic>

class CEZSnakeCtrl;
class IBrowser;
class QLineEdit;
struct SearchRequestNotification;

enum : int {
    IDD_SEARCH_PRESCAN = 243,
    IDC_PRESCAN_FOLDER = 3611,
    IDC_PRESCAN_SNAKE = 3612,
    kPreScanTimer = 32,
};

class CSearchPreScanDlg : public DialogBase {
public:
    CSearchPreScanDlg(IBrowser* browser, bool imagesOnly, const SearchRequestNotification& request,
                      QWidget* parent = nullptr);
    ~CSearchPreScanDlg() override;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    LRESULT WindowProc(Message& message) override;

    QLineEdit* FolderEdit() const { return folder_; }
    CEZSnakeCtrl* Snake() const { return snake_; }
    bool IsScanning() const { return thread_ != 0; }

private:
    struct ScanWork;
    static unsigned ScanThread(void* data);
    bool StartScan();
    // Asks the scan to stop and waits for the worker, answering its sent messages meanwhile.
    void StopScan();
    void ShowFolder(const std::string& path);

    IBrowser* browser_;
    bool imagesOnly_;
    const SearchRequestNotification& request_;
    QLineEdit* folder_ = nullptr;
    CEZSnakeCtrl* snake_ = nullptr;
    QString shown_;
    RefCountPtr<CThreadStore::CQuitThread> quit_;
    DWORD thread_ = 0;
    // Set by the worker just before it posts its completion message: the scan's own jobs post
    // 32773 as each folder's scan ends, which must not end the dialog early.
    std::atomic<bool> finished_{false};
    bool cancelled_ = false;
};

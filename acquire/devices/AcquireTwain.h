#pragma once
// CAcquireFLControllerTwain: the mark of a TWAIN scan through the acquire wizard. It lists no
// items of its own and every device operation is inert: the wizard sees IsScanSession and runs
// the scan pages instead of the item pages. Its item count is what the open session still has
// to transfer, asked through ITwainPendingTransfers, which the TWAIN session implements.
//
// Threads: the user-interface thread.

#include "acquire/devices/AcquireFLController.h"

class ITwainPendingTransfers {
public:
    virtual ~ITwainPendingTransfers() = default;
    virtual int GetPendingTransfers() = 0;
};

class CAcquireFLControllerTwain : public CAcquireFLController {
public:
    // The session stays the caller's.
    CAcquireFLControllerTwain(IBrowser* browser, ITwainPendingTransfers* session)
        : CAcquireFLController(browser), session_(session)
    {
    }
    // The base's fetch thread asks the count this kind answers: it ends first.
    ~CAcquireFLControllerTwain() override { StopFetchThread(INFINITE); }

    std::string GetItemFileName(int) override { return {}; }
    std::string GetItemSourcePath(int) override { return {}; }
    void StartThumbnails() override {}
    void StopThumbnails() override {}
    bool DownloadItem(int, const std::string&, IAcquireProgress*, std::uint64_t) override { return false; }
    bool CanDeleteItems() override { return false; }
    bool DeleteItems(const std::vector<int>&) override { return false; }
    bool IsScanSession() override { return true; }

    int GetItemCount(bool) override { return session_ ? session_->GetPendingTransfers() : 0; }
    bool GetColumnText(int, int, std::string*) override { return false; }
    std::string GetItemTitle(int) override { return {}; }
    std::string GetItemPath(int) override { return {}; }
    std::int64_t GetItemSize(int) override { return 0; }
    bool IsItemContainer(int) override { return false; }
    bool IsItemArchive(int) override { return false; }
    bool IsItemShortcut(int) override { return false; }
    bool IsItemImage(int) override { return true; }
    bool ItemExists(int) override { return false; }
    int GetItemIconIndex(int) override { return -1; }
    QIcon GetItemIcon(int, bool) override { return {}; }
    SharedDib* GetItemThumbnail(int, int) override { return nullptr; }
    SharedDib* GetItemThumbnailState(int, int) override { return nullptr; }

private:
    ITwainPendingTransfers* session_;
};

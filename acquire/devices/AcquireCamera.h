#pragma once
// CAcquireFLControllerCamera: the files of a camera reached through a camera plug-in, listed
// once when connecting. Every call into the plug-in goes through the connection's lock, so the
// thumbnail thread and the wizard's transfer thread never call it at the same time.
//
// Threads: the user-interface thread, except DownloadItem (the transfer thread) and the
// thumbnail thread. Thumbnails are kept under the controller's lock; the painter takes a
// reference of its own, so a picture never goes while it is drawn.

#include "acquire/devices/AcquireFLController.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class CameraConnection;
class DC_PlugIn;
class SharedDib;

class CAcquireFLControllerCamera : public CAcquireFLController {
public:
    explicit CAcquireFLControllerCamera(IBrowser* browser);
    ~CAcquireFLControllerCamera() override;

    // Connects to the plug-in's camera at the model index and lists its files; the checks are
    // reset whatever the outcome. False when the plug-in refuses either step.
    bool Connect(HWND owner, DC_PlugIn* plugIn, int modelIndex);

    std::string GetItemFileName(int item) override;
    std::string GetItemSourcePath(int item) override { return GetItemFileName(item); }
    void StartThumbnails() override;
    void StopThumbnails() override;
    bool DownloadItem(int item, const std::string& path, IAcquireProgress* progress, std::uint64_t base) override;
    bool CanDeleteItems() override;
    bool DeleteItems(const std::vector<int>& items) override;

    int GetItemCount(bool all) override;
    bool GetColumnText(int item, int column, std::string* out) override;
    std::string GetItemTitle(int item) override;
    std::string GetItemPath(int item) override { return GetItemTitle(item); }
    std::int64_t GetItemSize(int item) override;
    bool IsItemContainer(int) override { return false; }
    bool IsItemArchive(int) override { return false; }
    bool IsItemShortcut(int) override { return false; }
    bool IsItemImage(int) override { return true; }
    bool ItemExists(int) override { return true; }
    COLORREF GetSchemeColor2(int) override { return 255; }
    int GetItemIconIndex(int item) override;
    QIcon GetItemIcon(int item, bool large) override;
    SharedDib* GetItemThumbnail(int item, int flag) override;
    SharedDib* GetItemThumbnailState(int item, int flag) override { return GetItemThumbnail(item, flag); }

private:
    void ThumbnailThread(SIZE cell);
    SharedDib* FetchThumbnail(std::size_t item, SIZE cell);
    void ReleaseThumbnails();

    std::unique_ptr<CameraConnection> connection_;
    DC_PlugIn* plugIn_ = nullptr;
    int modelIndex_ = -1;
    std::mutex lock_; // the thumbnails
    std::vector<SharedDib*> thumbnails_;
    std::thread thread_;
    std::atomic<int> stop_{0};
};

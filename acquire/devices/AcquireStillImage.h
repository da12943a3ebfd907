#pragma once
// CAcquireFLControllerWIA: the items of a still-image device (platform/stillimage): a
// camera's files, found by walking its folders, or the pages a scanner's device dialog scans.
// A scanner lists nothing until its dialog returns pages.
//
// Threads: the user-interface thread, except DownloadItem (the transfer thread) and the
// thumbnail thread. The item records are made on the user-interface thread while no
// thumbnail thread runs; thumbnails are stored under the controller's lock and the painter
// takes its own reference. The device serialises the calls made on it.

#include "acquire/devices/AcquireFLController.h"
#include "platform/stillimage/StillImage.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class SharedDib;

// One item of the device.
struct CWiaFile {
    stillimage::ItemPtr item;
    std::string name;           // as the device gives it
    std::int32_t size = 0;
    std::string format;         // a MIME type name, "" when unknown
    std::string extension;      // with its dot, may be empty
    int iconIndex = -1;
    SharedDib* thumbnail = nullptr;
};

class CAcquireFLControllerWIA : public CAcquireFLController {
public:
    // Lists a camera's files at once; a scanner's pages wait for ChooseItemsWithDialog.
    CAcquireFLControllerWIA(IBrowser* browser, std::shared_ptr<stillimage::Device> device);
    ~CAcquireFLControllerWIA() override;

    bool IsScanner() const { return scanner_; }

    std::string GetItemFileName(int item) override;
    std::string GetItemSourcePath(int item) override { return GetItemFileName(item); }
    void StartThumbnails() override;
    void StopThumbnails() override;
    bool DownloadItem(int item, const std::string& path, IAcquireProgress* progress, std::uint64_t base) override;
    bool CanDeleteItems() override;
    bool DeleteItems(const std::vector<int>& items) override;
    bool NeedsItemDialog() override { return scanner_; }
    // Runs the device's dialog; false, with the list empty, when it is cancelled.
    bool ChooseItemsWithDialog(HWND owner) override;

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
    COLORREF GetSchemeColor2(int) override { return 0; }
    int GetItemIconIndex(int item) override;
    QIcon GetItemIcon(int, bool) override { return {}; }
    SharedDib* GetItemThumbnail(int item, int flag) override;
    SharedDib* GetItemThumbnailState(int item, int flag) override { return GetItemThumbnail(item, flag); }

    // The file extension (with its dot) of a MIME type name; "" for a type without one.
    static std::string ExtensionOfFormat(const std::string& format);
    // The name to store a record under: its plain name, with the extension added unless the
    // name already ends in it (any case); "" when the device's name is no plain name.
    static std::string StoredName(const CWiaFile& file);

    // Folder levels of a camera that are walked.
    static constexpr int kMaxDepth = 16;

private:
    void EnumerateItems(const stillimage::ItemPtr& parent, int depth);
    void ReadItemInfo(const stillimage::ItemPtr& item);
    void ReleaseItems();
    void ThumbnailThread(std::vector<stillimage::ItemPtr> items);
    SharedDib* FetchThumbnail(const stillimage::ItemPtr& item, bool* read);
    bool InRange(int item) const { return item >= 0 && static_cast<std::size_t>(item) < files_.size(); }

    std::shared_ptr<stillimage::Device> device_;
    bool scanner_ = false;
    std::mutex lock_; // the thumbnails of files_
    std::vector<CWiaFile> files_;
    // files_'s size for the base's fetch thread, which asks the count.
    std::atomic<int> count_{0};
    std::thread thread_;
    std::atomic<int> stop_{0};
};

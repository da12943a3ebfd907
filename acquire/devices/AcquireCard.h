#pragma once
// CAcquireFLControllerMSD: the pictures of a memory card or another removable drive, mounted
// at a mount point. The files come from the data manager's browse of the card's folders (the
// base's entries and thumbnail fetcher); copies and deletions go through the folder model.
//
// Threads: the user-interface thread; DownloadItem also from the wizard's transfer thread.

#include "acquire/devices/AcquireFLController.h"

class CAcquireFLControllerMSD : public CAcquireFLController {
public:
    // Lists the files below the mount point (sub-folders too, links not followed).
    CAcquireFLControllerMSD(IBrowser* browser, const std::string& root);
    ~CAcquireFLControllerMSD() override;

    const std::string& GetRootPath() const { return root_; }

    std::string GetItemFileName(int item) override;
    std::string GetItemSourcePath(int item) override { return GetItemPath(item); }
    void StartThumbnails() override {}
    void StopThumbnails() override {}
    bool DownloadItem(int item, const std::string& path, IAcquireProgress* progress, std::uint64_t base) override;
    bool CanDeleteItems() override;
    // Deletes for good, each camera file with its ".THM" companion.
    bool DeleteItems(const std::vector<int>& items) override;
    std::int64_t GetItemSize(int item) override;

    // Whether the path is a file of a camera's layout on the card at root:
    // DCIM/<100-999><5 name characters>/<4 name characters><0001-9999>.<3 name characters>,
    // "DCIM" in any case, name characters [0-9A-Za-z_].
    static bool IsDcfFilePath(const std::string& root, const std::string& path);

    // Folder levels below the root that are listed.
    static constexpr int kMaxDepth = 8;

private:
    void BrowseCard(const std::string& folder, int depth, CDirRefTable& files);
    void AddCompanions(CDirRefTable& entries);

    std::string root_;
};

#pragma once
// A browser window for tests: an IBrowser with its own options set, the data context it is
// given, a frame object for messages, and a record of what it was asked to do.

#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "model/DirEntry.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace browsertest {

class RecordingBrowser : public IBrowser {
public:
    // The options live under a key of their own below the program's, so tests may change them.
    explicit RecordingBrowser(CDataManagerContext* context);
    ~RecordingBrowser() override;

    HWND GetFrameWndFromIBrowser() override { return frame_; }
    COptions* GetOptions() override { return options_.get(); }
    CDataManagerContext* GetDataContext() override { return context_; }
    int GetFilterStateWord() override { return singlePlainFolder_; }
    void BrowseEntryList(const std::vector<std::string>& paths) override { removedPaths_ = paths; }
    void StartFolderWatch() override { ++watchStarts_; }
    void StopFolderWatch() override { ++watchStops_; }
    void UpdateSelectionProperties(const CDirRefTable& entries) override { ++selectionUpdates_; }
    // Answers the entry the test set, whatever the source.
    void GetFocusedEntry(int kind, DirEntryRefCountPtr* entry) override
    {
        if (entry && focused)
            *entry = focused;
    }
    void OpenEntries(const CDirRefTable& entries, int start, int keepSelection, int editMode,
                     int noExpansion) override
    {
        std::vector<std::string> paths;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            paths.push_back(entries.GetAtOrNull(i)->GetPath());
        opened.push_back(paths);
    }

    DirEntryRefCountPtr focused;
    std::vector<std::vector<std::string>> opened;

    void SetSinglePlainFolder(bool on) { singlePlainFolder_ = on ? 1 : 0; }
    // A frame window of the test's own in place of the plain message object.
    void SetFrame(HWND frame) { frame_ = frame; }
    int SelectionUpdates() const { return selectionUpdates_; }
    const std::vector<std::string>& RemovedPaths() const { return removedPaths_; }
    int WatchStarts() const { return watchStarts_; }
    int WatchStops() const { return watchStops_; }

private:
    CDataManagerContext* context_;
    std::unique_ptr<COptions> options_;
    std::unique_ptr<QObject> frameObject_;
    HWND frame_;
    int singlePlainFolder_ = 0;
    std::vector<std::string> removedPaths_;
    int watchStarts_ = 0;
    int watchStops_ = 0;
    int selectionUpdates_ = 0;
};

} // namespace browsertest

#pragma once
// A browser window for the view filter's tests: an IViewFilterBrowser with its own options
// set, the data context and browse manager it is given, a frame handle that records the
// messages it gets (and runs the browse messages into the filter's observers as the browser
// does), catalogue answers from tables, the panes' visibility and selections the test sets, and
// a record of what it was asked to do and of the notification codes its observers got.

#include "browser/viewfilter/ViewFilter.h"
#include "core/Options.h"

#include <QObject>

#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace browsertest {

class FilterBrowser : public IViewFilterBrowser {
public:
    FilterBrowser(CDataManagerContext* context, IBrowseAndScanManager* manager);
    ~FilterBrowser() override;

    HWND GetFrameWndFromIBrowser() override { return frame_; }
    COptions* GetOptions() override { return options_.get(); }
    CDataManagerContext* GetDataContext() override { return context_; }
    CViewFilter* GetViewFilter() override { return filter_; }
    void ApplyFilterState(const CHistoryItem& item) override;
    void BrowseFolders(const CDirRefTable& folders, int value) override;
    void ResetListAndReload() override { ++resetReloads; }
    bool IsPaneVisible(int paneId) override { return visiblePanes.count(paneId) != 0; }
    void CollectPaneSelections(PaneSelections& selections) override;
    void LayOutFileListPane() override { ++layouts; }
    void DropThumbnailRequests() override { ++drops; }
    void ReloadFileList() override { ++reloads; }
    void MoveFocusToPane(bool forward) override { focusMoves.push_back(forward); }
    void FocusBrowserWindow() override { ++browserFocus; }
    void StartListFocusTimer() override { ++focusTimers; }
    IBrowseAndScanManager* GetBrowseAndScanManager() override { return manager_; }
    bool GetDatabaseFieldID(int group, int tag, std::int64_t* id) override;
    std::int64_t GetImageWellAssetTypeID() override { return imageWellId; }
    bool GetCatalogueFolderPath(std::int64_t folderId, std::string* path) override;

    void SetViewFilter(CViewFilter* filter) { filter_ = filter; }
    // The frame window goes, as when the browser window closes.
    void DestroyFrame() { frameObject_.reset(); }
    // The messages the frame got: (message, wParam).
    std::vector<std::pair<UINT, WPARAM>> Messages();
    int CountMessages(UINT message);
    std::vector<int> Codes() const { return codes_; }
    int CountCode(int code) const;

    std::set<int> visiblePanes;
    PaneSelections panes;
    std::map<std::pair<int, int>, std::int64_t> fieldIds;
    std::int64_t imageWellId = 0;
    std::map<std::int64_t, std::string> folderPaths;
    int resetReloads = 0, layouts = 0, drops = 0, reloads = 0, browserFocus = 0, focusTimers = 0;
    std::vector<bool> focusMoves;
    std::vector<std::vector<std::string>> browsedFolders;

private:
    class CodeRecorder : public Observer {
    public:
        explicit CodeRecorder(std::vector<int>& codes) : codes_(codes) {}
        bool Update(Observable*, void* hint) override;

    private:
        std::vector<int>& codes_;
    };

    CDataManagerContext* context_;
    IBrowseAndScanManager* manager_;
    CViewFilter* filter_ = nullptr;
    std::unique_ptr<COptions> options_;
    std::unique_ptr<QObject> frameObject_;
    HWND frame_;
    std::vector<std::pair<UINT, WPARAM>> messages_;
    std::vector<int> codes_;
    CodeRecorder recorder_{codes_};
};

} // namespace browsertest

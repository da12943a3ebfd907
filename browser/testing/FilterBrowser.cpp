#include "browser/testing/FilterBrowser.h"

#include <algorithm>

namespace browsertest {

FilterBrowser::FilterBrowser(CDataManagerContext* context, IBrowseAndScanManager* manager)
    : context_(context), manager_(manager), options_(std::make_unique<COptions>(kOptionsKeyPath)),
      frameObject_(std::make_unique<QObject>()), frame_(WindowHandle(frameObject_.get()))
{
    Attach(&recorder_);
    SetMessageProc(frame_, [this](Message& m) {
        messages_.emplace_back(m.message, m.wParam);
        if (m.message == WM_BROWSE_COMPLETED) {
            std::int32_t code = 20;
            Notify(&code);
        }
        return LRESULT(0);
    });
}

FilterBrowser::~FilterBrowser()
{
    Detach(&recorder_);
}

void FilterBrowser::ApplyFilterState(const CHistoryItem& item)
{
    if (filter_)
        filter_->ApplyState(item);
}

void FilterBrowser::BrowseFolders(const CDirRefTable& folders, int value)
{
    std::vector<std::string> paths;
    for (std::int32_t i = 0; i < folders.GetCount(); ++i)
        paths.push_back(folders.GetAtOrNull(i)->GetPath());
    browsedFolders.push_back(paths);
    if (filter_)
        filter_->SetFolders(folders, value);
}

void FilterBrowser::CollectPaneSelections(PaneSelections& selections)
{
    selections.folders = panes.folders;
    AssignCategories(selections.categories, panes.categories);
    selections.ratings = panes.ratings;
    selections.categoryType = panes.categoryType;
    selections.dateRanges = panes.dateRanges;
}

bool FilterBrowser::GetDatabaseFieldID(int group, int tag, std::int64_t* id)
{
    auto found = fieldIds.find({group, tag});
    if (found == fieldIds.end())
        return false;
    *id = found->second;
    return true;
}

bool FilterBrowser::GetCatalogueFolderPath(std::int64_t folderId, std::string* path)
{
    auto found = folderPaths.find(folderId);
    if (found == folderPaths.end())
        return false;
    *path = found->second;
    return true;
}

std::vector<std::pair<UINT, WPARAM>> FilterBrowser::Messages()
{
    return messages_;
}

int FilterBrowser::CountMessages(UINT message)
{
    return static_cast<int>(std::count_if(messages_.begin(), messages_.end(),
                                          [message](const auto& m) { return m.first == message; }));
}

int FilterBrowser::CountCode(int code) const
{
    return static_cast<int>(std::count(codes_.begin(), codes_.end(), code));
}

bool FilterBrowser::CodeRecorder::Update(Observable*, void* hint)
{
    if (hint)
        codes_.push_back(*static_cast<std::int32_t*>(hint));
    return false;
}

} // namespace browsertest

#include "viewer/Viewer.h"
#include "viewer/ViewerSettings.h"

#include "platform/files/Paths.h"

#include <strings.h>

using namespace viewer_detail;

// ---- Notices and idle time ----------------------------------------------------------------------

void ViewerPictures::OnLoadComplete()
{
    if (readAheadImage_ && !PageComplete(readAheadImage_) && !readAheadImage_->HasRenderer() && currentImage_ &&
        !currentImage_->IsPlayable())
        StartReadAheadDecode(1);
    Host().OnCurrentChanged();
}

void ViewerPictures::OnFolderEntries(const std::vector<std::string>* entries)
{
    if (!entries)
        return;
    const int before = GetCount();
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (files::Exists(pictures_[static_cast<std::size_t>(i)]))
            continue;
        if (i == currentIndex_) {
            RemoveCurrentPicture(false);
            continue;
        }
        if (i == readAheadIndex_) {
            ReleaseReadAheadImage();
            readAheadIndex_ = -1;
        }
        if (i == cacheBehindIndex_) {
            ReleaseCacheBehindImage();
            cacheBehindIndex_ = -1;
        }
        pictures_.erase(pictures_.begin() + i);
        if (readAheadIndex_ > i)
            --readAheadIndex_;
        if (cacheBehindIndex_ > i)
            --cacheBehindIndex_;
        if (currentIndex_ > i)
            --currentIndex_;
    }
    const int pruned = GetCount();
    int showNew = 1;
    int sortByName = 1;
    if (options_) {
        LockedSharedPtr<CViewerOptions> area = options_->GetViewerOptions();
        LockHolder<CViewerOptions> o(area);
        showNew = o->syncShowNewImmed;
        sortByName = o->syncSort;
    }
    int target = -1;
    std::string firstAdded;
    for (const std::string& path : *entries) {
        if (std::find(pictures_.begin(), pictures_.end(), path) != pictures_.end() || !Decodable(path))
            continue;
        pictures_.push_back(path);
        if (target < 0) {
            target = GetCount() - 1;
            firstAdded = path;
        }
    }
    if (sortByName && target >= 0) {
        // The slots follow their pictures to their sorted places.
        const std::string current = GetCurrentPath();
        const std::string behind = cacheBehindIndex_ >= 0 ? pictures_[static_cast<std::size_t>(cacheBehindIndex_)] : "";
        const std::string ahead = readAheadIndex_ >= 0 ? pictures_[static_cast<std::size_t>(readAheadIndex_)] : "";
        std::stable_sort(pictures_.begin(), pictures_.end(), [](const std::string& a, const std::string& b) {
            const auto na = files::FileName(a);
            const auto nb = files::FileName(b);
            return strcasecmp(std::string(na).c_str(), std::string(nb).c_str()) < 0;
        });
        auto indexOf = [this](const std::string& path) {
            const auto at = std::find(pictures_.begin(), pictures_.end(), path);
            return at == pictures_.end() ? -1 : static_cast<int>(at - pictures_.begin());
        };
        if (!current.empty())
            currentIndex_ = indexOf(current);
        if (!behind.empty())
            cacheBehindIndex_ = indexOf(behind);
        if (!ahead.empty())
            readAheadIndex_ = indexOf(ahead);
        target = indexOf(firstAdded);
    }
    currentIndex_ = pictures_.empty() ? 0 : std::clamp(currentIndex_, 0, GetCount() - 1);
    if (GetCount() != before) {
        randomOrder_.clear();
        randomPosition_.clear();
    }
    if ((!showNew && pruned != 0) || target < 0) {
        // Stale neighbours are read again when they are needed.
        ReleaseReadAheadImage();
        readAheadIndex_ = -1;
        ReleaseCacheBehindImage();
        cacheBehindIndex_ = -1;
        Host().OnCurrentChanged();
    } else {
        ShowPicture(target, true);
    }
}

bool ViewerPictures::OnIdle(bool visible)
{
    if (!visible)
        return false;
    if (readAheadImage_) {
        if (!PageComplete(readAheadImage_) && readAheadImage_->GetLastResult() >= 0 &&
            (!currentImage_ || !imageView_->IsLoading())) {
            if (!readAheadImage_->HasRenderer())
                StartReadAheadDecode(1);
            if (readAheadImage_)
                ReadAheadIdleStep();
        } else if (readAheadImage_->HasRenderer()) {
            readAheadImage_->TakeRenderedPage(true);
        }
    }
    return readAheadImage_ && !PageComplete(readAheadImage_) && readAheadImage_->GetLastResult() >= 0;
}

void ViewerPictures::ReadAheadIdleStep()
{
    const std::int64_t t0 = NowMs();
    for (;;) {
        const std::int64_t before = NowMs();
        const int more = readAheadImage_->DecodeStep(readAheadQuanta_, nullptr);
        if (!more) {
            if (readAheadImage_->HasRenderer())
                readAheadImage_->TakeRenderedPage(true);
            return;
        }
        const std::int64_t elapsed = NowMs() - before;
        if (elapsed <= 0)
            readAheadQuanta_ = std::min(readAheadQuanta_ * 10, 1 << 24);
        else
            readAheadQuanta_ = std::max<int>(1, static_cast<int>(std::int64_t{readAheadQuanta_} * 100 / elapsed));
        if (readAheadImage_->IsComplete()) {
            readAheadImage_->TakeRenderedPage(true);
            return;
        }
        if (NowMs() - t0 >= 100)
            return;
    }
}

#include "viewer/Viewer.h"
#include "viewer/ViewerSettings.h"

#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/PlugInManager.h"

#include <QTimer>

#include <strings.h>

using namespace viewer_detail;

// ---- Opening pictures -------------------------------------------------------------------------

Image* ViewerPictures::OpenPicture(const std::string& path, int flag)
{
    auto* image = new Image(manager_, path.c_str());
    if (!image->CanOpen()) {
        delete image;
        return nullptr;
    }
    return image;
}

// The box comes once the message being handled has returned: a request sent while the program
// starts (or by a later start) must not wait for the user.
void ViewerPictures::ShowOpenFailure(const std::string& path)
{
    const HWND owner = frameHandle_;
    QTimer::singleShot(0, frame_,
                       [owner] { MessageBox(owner, kPictureMissingText, kErrorCaption, MB_OK | MB_ICONERROR); });
}

bool ViewerPictures::Decodable(const std::string& path) const
{
    return IsDecodablePath(manager_, path.c_str()) != 0;
}

void ViewerPictures::ListFolderOf(const std::string& path, std::vector<std::string>* out)
{
    const std::string full = files::AbsolutePath(path);
    if (full.empty() || files::FileName(full).empty())
        return;
    const std::string folder = files::ParentPath(full);
    std::vector<std::string> names;
    if (files::ListFolder(folder, &names) != 0) {
        out->push_back(full);
        return;
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = strcasecmp(a.c_str(), b.c_str());
        return c != 0 ? c < 0 : a < b;
    });
    bool requestedSeen = false;
    for (const std::string& name : names) {
        const std::string entry = files::Join(folder, name);
        const bool requested = entry == full;
        requestedSeen = requestedSeen || requested;
        if (requested || (!files::IsFolder(entry) && Decodable(entry)))
            out->push_back(entry);
    }
    if (!requestedSeen)
        out->push_back(full);
}

int ViewerPictures::OpenPaths(const ViewerOpenRequest& request)
{
    if (request.add == 0)
        CloseAllPictures();
    std::vector<std::string> collected;
    int start = -1;
    for (std::size_t i = 0; i < request.paths.size(); ++i) {
        const std::string& path = request.paths[i];
        std::vector<std::string> temporary;
        if (request.flags & ViewerOpenRequest::kViewAll)
            ListFolderOf(path, &temporary);
        else
            temporary.push_back(path);
        const std::string full = files::AbsolutePath(path);
        for (const std::string& entry : temporary) {
            const bool requested = entry == path || entry == full;
            if (!requested && !Decodable(entry))
                continue;
            if ((requested || start < 0) && static_cast<int>(i) == request.current)
                start = static_cast<int>(collected.size());
            collected.push_back(entry);
        }
    }
    if (request.add == 2 || request.add == 3) {
        const int at = pictures_.empty() ? 0 : std::clamp(currentIndex_ + (request.add == 3 ? 1 : 0), 0, GetCount());
        // The slots' indices follow the pictures they hold.
        const int shift = static_cast<int>(collected.size());
        if (cacheBehindIndex_ >= at)
            cacheBehindIndex_ += shift;
        if (readAheadIndex_ >= at)
            readAheadIndex_ += shift;
        if (currentIndex_ >= at && !pictures_.empty())
            currentIndex_ += shift;
        pictures_.insert(pictures_.begin() + at, collected.begin(), collected.end());
        start = (start < 0 ? 0 : start) + at;
    } else {
        const int base = GetCount();
        pictures_.insert(pictures_.end(), collected.begin(), collected.end());
        start = start < 0 ? 0 : start + base;
    }
    randomOrder_.clear();
    randomPosition_.clear();
    playDirection_ = 0;
    if (pictures_.empty())
        return 0;
    const int result = ShowPicture(std::clamp(start, 0, GetCount() - 1), true);
    if (result && frame_)
        frame_->setFocus();
    return result;
}

// ---- Moving -----------------------------------------------------------------------------------

void ViewerPictures::MoveCurrentBehind()
{
    if (ReadSettings(options_).cacheBehind && currentImage_ && PageComplete(currentImage_)) {
        SetCacheBehindImage(currentIndex_, currentImage_);
    } else {
        ReleaseCacheBehindImage();
        cacheBehindIndex_ = -1;
    }
}

int ViewerPictures::ShowPicture(int index, bool reload)
{
    if (index < 0 || index >= GetCount())
        return 0;
    if (currentImage_)
        imageView_->SetImage(nullptr, PageComplete(currentImage_) ? 3 : 2, 0);
    if (reload) {
        MoveCurrentBehind();
        ReleaseReadAheadImage();
        readAheadIndex_ = -1;
        ReleaseCurrentImage();
        currentImage_ = OpenPicture(pictures_[static_cast<std::size_t>(index)], 0);
    } else if (index == cacheBehindIndex_ && cacheBehindImage_) {
        ReleaseReadAheadImage();
        readAheadIndex_ = -1;
        Image* behind = cacheBehindImage_;
        const int oldIndex = currentIndex_;
        Image* old = currentImage_;
        cacheBehindImage_ = nullptr;
        cacheBehindIndex_ = -1;
        currentImage_ = behind;
        if (old && old != behind) {
            if (ReadSettings(options_).cacheBehind && PageComplete(old)) {
                cacheBehindImage_ = old;
                cacheBehindIndex_ = oldIndex;
            } else {
                old->Reset(false);
                delete old;
            }
        }
    } else if (index == readAheadIndex_ && readAheadImage_) {
        MoveCurrentBehind();
        Image* ahead = readAheadImage_;
        readAheadImage_ = nullptr;
        readAheadIndex_ = -1;
        ReleaseCurrentImage();
        currentImage_ = ahead;
        // A read-ahead picture still being decoded on this thread finishes on the view's thread.
        if (currentImage_->HasRenderer() && PageComplete(currentImage_))
            currentImage_->TakeRenderedPage(true);
    } else if (index != currentIndex_ || !currentImage_) {
        ReleaseReadAheadImage();
        readAheadIndex_ = -1;
        MoveCurrentBehind();
        ReleaseCurrentImage();
        currentImage_ = OpenPicture(pictures_[static_cast<std::size_t>(index)], 2);
    }
    currentIndex_ = index;
    if (!currentImage_)
        currentImage_ = OpenPicture(pictures_[static_cast<std::size_t>(index)], 0);
    if (!currentImage_) {
        ShowOpenFailure(pictures_[static_cast<std::size_t>(index)]);
        return 0;
    }
    PrepareReadAhead();
    return DisplayCurrentPicture() & 1;
}

int ViewerPictures::PrepareReadAhead()
{
    const Settings s = ReadSettings(options_);
    const int n = GetCount();
    if (!s.readAhead || n < 2)
        return 0;
    int candidate = GetNextIndex(playDirection_, s.wrap != 0);
    if (candidate == currentIndex_) {
        switch (playDirection_) {
        case kPlayForward:
            candidate = n - 2;
            break;
        case kPlayBackward:
            candidate = 1;
            break;
        case kPlayRandomForward:
            candidate = randomOrder_[static_cast<std::size_t>(n - 2)];
            break;
        default:
            candidate = randomOrder_[1];
            break;
        }
    }
    if (candidate == readAheadIndex_ && readAheadImage_)
        return 1;
    Image* image = nullptr;
    if (candidate == cacheBehindIndex_ && cacheBehindImage_) {
        image = cacheBehindImage_;
    } else {
        image = OpenPicture(pictures_[static_cast<std::size_t>(candidate)], 2);
        if (image && cacheBehindImage_ && image->HasSameSource(*cacheBehindImage_)) {
            delete image;
            image = cacheBehindImage_;
        }
    }
    ReleaseReadAheadImage();
    SetReadAheadImage(image ? candidate : -1, image);
    if (readAheadImage_ && !PageComplete(readAheadImage_) && !readAheadImage_->HasRenderer() &&
        PageComplete(currentImage_))
        StartReadAheadDecode(1);
    return 1;
}

void ViewerPictures::RemoveCurrentPicture(bool clearWhenEmpty)
{
    if (currentIndex_ < 0 || currentIndex_ >= GetCount())
        return;
    imageView_->SetImage(nullptr, 0, 0);
    const int removed = currentIndex_;
    pictures_.erase(pictures_.begin() + removed);
    ReleaseCurrentImage();
    if (cacheBehindIndex_ == removed) {
        ReleaseCacheBehindImage();
        cacheBehindIndex_ = -1;
    }
    if (readAheadIndex_ == removed) {
        ReleaseReadAheadImage();
        readAheadIndex_ = -1;
    }
    if (cacheBehindIndex_ > removed)
        --cacheBehindIndex_;
    if (readAheadIndex_ > removed)
        --readAheadIndex_;
    currentIndex_ = std::min(removed, GetCount() - 1);
    randomOrder_.clear();
    randomPosition_.clear();
    if (!pictures_.empty())
        ShowPicture(std::max(0, currentIndex_), false);
    else if (clearWhenEmpty)
        CloseAllPictures();
    else
        Host().OnCurrentChanged();
}

// ---- Commands ---------------------------------------------------------------------------------

bool ViewerPictures::HandlesCommand(UINT id) const
{
    switch (id) {
    case ID_VIEWER_NEXT:
    case ID_VIEWER_PREVIOUS:
    case ID_VIEWER_FIRST:
    case ID_VIEWER_LAST:
    case ID_VIEWER_RELOAD:
    case ID_VIEWER_FIT_PICTURE:
    case ID_VIEWER_FIT_WIDTH:
    case ID_VIEWER_FIT_HEIGHT:
        return true;
    default:
        return commands_.Handles(id);
    }
}

bool ViewerPictures::IsCommandEnabled(UINT id) const
{
    CmdUI ui(id);
    if (commands_.Update(ui))
        return ui.IsEnabled();
    if (commands_.Handles(id))
        return true;
    const int n = GetCount();
    switch (id) {
    case ID_VIEWER_NEXT:
        return n > 0 && currentIndex_ < n - 1;
    case ID_VIEWER_PREVIOUS:
        return n > 0 && currentIndex_ > 0;
    case ID_VIEWER_FIRST:
        return n > 0 && currentIndex_ != 0 && currentIndex_ != -1;
    case ID_VIEWER_LAST:
        return n > 0 && currentIndex_ != -1 && currentIndex_ != n - 1;
    case ID_VIEWER_RELOAD:
        return currentImage_ != nullptr;
    case ID_VIEWER_FIT_PICTURE:
    case ID_VIEWER_FIT_WIDTH:
    case ID_VIEWER_FIT_HEIGHT:
        return true;
    default:
        return false;
    }
}

bool ViewerPictures::RunCommand(UINT id)
{
    if (commands_.Run(id))
        return true;
    const int n = GetCount();
    switch (id) {
    case ID_VIEWER_NEXT:
        StopAutoPlay();
        if (currentIndex_ < n - 1) {
            const int next = GetNextIndex(kPlayForward, false);
            playDirection_ = next == n - 1 ? kPlayBackward : kPlayForward;
            ShowPicture(next, false);
        }
        return true;
    case ID_VIEWER_PREVIOUS:
        StopAutoPlay();
        if (currentIndex_ > 0) {
            const int previous = GetNextIndex(kPlayBackward, false);
            playDirection_ = previous == 0 ? kPlayForward : kPlayBackward;
            ShowPicture(previous, false);
        }
        return true;
    case ID_VIEWER_FIRST:
        StopAutoPlay();
        if (currentIndex_ > 0) {
            playDirection_ = kPlayForward;
            ShowPicture(0, false);
        }
        return true;
    case ID_VIEWER_LAST:
        StopAutoPlay();
        if (currentIndex_ < n - 1) {
            playDirection_ = kPlayBackward;
            ShowPicture(n - 1, false);
        }
        return true;
    case ID_VIEWER_RELOAD:
        if (currentImage_ && !editMode_)
            ShowPicture(currentIndex_, true);
        return true;
    case ID_VIEWER_FIT_PICTURE:
    case ID_VIEWER_FIT_WIDTH:
    case ID_VIEWER_FIT_HEIGHT:
        if (options_) {
            LockedSharedPtr<CViewerOptions> area = options_->GetViewerOptions();
            LockHolder<CViewerOptions> o(area);
            o->panLock = 0;
        }
        zoomMode_ = id == ID_VIEWER_FIT_PICTURE ? kZoomFitPicture
                    : id == ID_VIEWER_FIT_WIDTH ? kZoomFitWidth
                                                : kZoomFitHeight;
        ApplyZoomMode();
        zoomChangedByUser_ = false;
        return true;
    default:
        return false;
    }
}

#include "viewer/Viewer.h"
#include "viewer/ViewerSettings.h"

#include "core/WindowUtils.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/PlugInManager.h"

#include <QTimer>

#include <algorithm>
#include <set>

#include <strings.h>

using namespace viewer_detail;

namespace {

// A read-ahead picture that idle time has not reached yet is opened now, as a fresh one
// would be; its handle stays open for the view's decode.
bool EnsureOpened(Image* image)
{
    if (image->IsOpen() || image->HasRenderer() || image->GetPageTableCount() > 0)
        return true;
    return image->Open() == 0;
}

} // namespace

// ---- Opening pictures -------------------------------------------------------------------------

Image* ViewerPictures::NewImage(const std::string& path)
{
    return new Image(manager_, path.c_str());
}

// A picture to be shown is opened once and stays open, so that its first decode reads the
// file no second time. One read ahead is only made: its decode opens it in idle time, after
// the current picture has reached the screen.
Image* ViewerPictures::OpenPicture(const std::string& path, int flag)
{
    Image* image = NewImage(path);
    if (flag & kOpenReadAhead)
        return image;
    if (const int result = image->Open(); result != 0) {
        RememberFailure(*image, result);
        delete image;
        return nullptr;
    }
    return image;
}

void ViewerPictures::RememberFailure(Image& image, int result)
{
    failureResult_ = result;
    failureReason_.clear();
    // The loaded image's own codes (-200: the file cannot be read at all) have no text of the
    // family; the file's name says enough then.
    char text[512] = {};
    if (result > -200 &&
        PlugInManager::GetDecoderErrorText(nullptr, image.GetDecoder(), result, text, sizeof(text)) == 0)
        failureReason_ = text;
}

std::string ViewerPictures::OpenFailureText(const std::string& path) const
{
    if (!files::Exists(path) || files::IsFolder(path))
        return kPictureMissingText;
    std::string text = kPictureUnreadableText;
    text.replace(text.find("%s"), 2, path);
    // A file the decoders refuse on purpose says so, not that its format is unknown.
    if (manager_.GetQuarantine().IsPutAside(files::AbsolutePath(path)))
        text += "\n" + PutAsideText();
    else if (!failureReason_.empty())
        text += "\n" + failureReason_;
    return text;
}

// The box comes once the message being handled has returned: a request sent while the program
// starts (or by a later start) must not wait for the user.
void ViewerPictures::ShowOpenFailure(const std::string& path)
{
    const HWND owner = frameHandle_;
    const std::string text = OpenFailureText(path);
    QTimer::singleShot(0, frame_,
                       [owner, text] { MessageBox(owner, text.c_str(), kErrorCaption, MB_OK | MB_ICONERROR); });
}

int ViewerPictures::AskSaveChanges()
{
    return MessageBox(frameHandle_, kSaveChangesText, kSaveChangesCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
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
    WaitCursor wait;
    if (request.add == 0)
        CloseAllPictures();
    std::vector<std::string> collected;
    std::set<std::string> listedFolders;
    int start = -1;
    for (std::size_t i = 0; i < request.paths.size(); ++i) {
        const std::string& path = request.paths[i];
        const std::string full = files::AbsolutePath(path);
        std::vector<std::string> temporary;
        if (request.flags & ViewerOpenRequest::kViewAll) {
            // A folder is listed once, however many of its files were asked for.
            if (!listedFolders.insert(files::ParentPath(full)).second) {
                const auto at = std::find(collected.begin(), collected.end(), full);
                if (static_cast<int>(i) == request.current && at != collected.end())
                    start = static_cast<int>(at - collected.begin());
                continue;
            }
            ListFolderOf(path, &temporary);
        } else {
            temporary.push_back(path);
        }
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
    DropRandomOrder();
    playDirection_ = 0;
    const int result = pictures_.empty() ? 0 : ShowPicture(std::clamp(start, 0, GetCount() - 1), true);
    if (request.flags & ViewerOpenRequest::kForEditor)
        Host().EnterEditMode();
    if (result && frame_)
        frame_->setFocus();
    if (ReadSettings(options_).autoPlay == 2 && GetCount() > 1) {
        autoPlayRunning_ = true;
        StartAutoPlay();
    }
    if (frame_)
        frame_->update();
    return result;
}

int ViewerPictures::OpenEntries(const std::vector<std::string>& entries, int startIndex, bool forEditing, bool replace)
{
    if (replace)
        CloseAllPictures();
    pictures_.insert(pictures_.end(), entries.begin(), entries.end());
    DropRandomOrder();
    openForEditing_ = forEditing;
    if (pictures_.empty())
        return 1;
    // The start is passed to the move rather than stored first: a picture shown before must
    // not pass for the one at the start index.
    const int start = std::clamp(startIndex, 0, GetCount() - 1);
    hidePageView_ = true;
    const int result = ShowPicture(start, false);
    hidePageView_ = false;
    if (result && forEditing)
        Host().EnterEditMode();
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

int ViewerPictures::ConfirmSaveChanges(int* cancelled)
{
    if (cancelled)
        *cancelled = 0;
    if (!Host().GetEditedPicture() || skipSavePrompt_) {
        Host().ClearEditHistory();
        return 1;
    }
    switch (AskSaveChanges()) {
    case IDYES:
        if (!Host().SaveEditedPicture())
            return 0;
        showsEditedPicture_ = false;
        Host().ClearEditHistory();
        return 1;
    case IDNO:
        Host().ClearEditHistory();
        showsEditedPicture_ = false;
        return 1;
    default:
        if (cancelled)
            *cancelled = 1;
        return 0;
    }
}

int ViewerPictures::ShowPicture(int index, bool reload)
{
    if (index < 0 || index >= GetCount())
        return 0;
    if (!ConfirmSaveChanges(nullptr))
        return 0;
    Host().KillViewerTimer(kNavigatorTimer);
    RememberPanCentre();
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
        if (!EnsureOpened(currentImage_))
            ReleaseCurrentImage();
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
        // The failed file is the current one now, and what the commands act on: the picture
        // before it leaves the window, and the title and status bar name the failed file.
        imageView_->SetImage(nullptr, 0, 0);
        Host().OnCurrentChanged();
        Host().RefreshStatusTexts();
        ShowOpenFailure(pictures_[static_cast<std::size_t>(index)]);
        return 0;
    }
    PrepareReadAhead();
    const int shown = Host().ShowInPlugInView(GetCurrentPath(), currentImage_) ? DisplayPlugInViewPicture()
                                                                               : DisplayCurrentPicture() & 1;
    AfterDisplay();
    return shown;
}

// What follows every display: the end of an auto-play sequence, the flip timer, the sticky
// zoom, the page strip, and the layout of a fitting mode.
void ViewerPictures::AfterDisplay()
{
    const Settings s = ReadSettings(options_);
    const int n = GetCount();
    if (autoPlayRunning_ && !s.wrap) {
        const bool atEnd = (s.sequenceMode == 0 && currentIndex_ == n - 1) ||
                           (s.sequenceMode == 1 && currentIndex_ == 0) ||
                           (s.sequenceMode == 2 && static_cast<std::size_t>(currentIndex_) < randomPosition_.size() &&
                            randomPosition_[static_cast<std::size_t>(currentIndex_)] == n - 1);
        if (atEnd)
            StopAutoPlay();
    }
    // A picture still loading starts the timer when its load completes.
    if (currentImage_ && !StillDecoding(currentImage_) && autoPlayRunning_)
        Host().SetViewerTimer(kAutoPlayTimer, static_cast<UINT>(std::max(0, s.flipDelay)));
    if (zoomMode_ != kZoomLock && s.stickyZoom && !s.panLock) {
        static const UINT kZoomCommands[] = {ID_VIEWER_ACTUAL_SIZE, ID_VIEWER_FIT_WIDTH, ID_VIEWER_FIT_HEIGHT,
                                             ID_VIEWER_FIT_PICTURE, ID_VIEWER_ZOOM_LOCK};
        if (s.zoomMode >= 0 && s.zoomMode <= 4)
            RunCommand(kZoomCommands[s.zoomMode]);
    }
    if (s.showPageView)
        Host().UpdatePageStrip();
    if (IsFitting(s.zoomMode) && frame_) {
        sysSized_ = true;
        const LPARAM size = static_cast<LPARAM>((frame_->width() & 0xFFFF) | ((frame_->height() & 0xFFFF) << 16));
        SendMessage(frameHandle_, WM_VIEWER_SIZE, kSizeRestored, size);
    }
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
        image = OpenPicture(pictures_[static_cast<std::size_t>(candidate)], 2 | kOpenReadAhead);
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

// ---- Pages ------------------------------------------------------------------------------------

void ViewerPictures::GoToPage(int page)
{
    if (!currentImage_ || currentImage_->IsAnimation())
        return;
    if (page < 0 || page >= currentImage_->GetPageCount() || page == imageView_->GetShownPage())
        return;
    imageView_->StopLoading();
    currentImage_->FreePage(-1);
    if (page != 0)
        imageView_->SetOverlayDib(nullptr, kOverlayLinear);
    imageView_->GoToPage(page);
    POINT origin{0, 0};
    SendMessage(imageView_->GetImageWindowHandle(), kViewScrollTo, 0, reinterpret_cast<LPARAM>(&origin));
    ShowPicture(currentIndex_, false);
}

// The page commands need a picture of two pages or more that is not an animation.
bool ViewerPictures::PageCommandAllowed(int* page, int* count) const
{
    if (!currentImage_ || imageView_->GetImage() != currentImage_ || currentImage_->IsAnimation())
        return false;
    *count = currentImage_->GetPageCount();
    *page = imageView_->GetShownPage();
    return *count >= 2;
}

// The page a page command goes to; -1 when it has none.
int ViewerPictures::PageForCommand(UINT id) const
{
    int page = 0;
    int count = 0;
    if (!PageCommandAllowed(&page, &count))
        return -1;
    int target = -1;
    switch (id) {
    case ID_VIEWER_FIRST_PAGE:
        target = 0;
        break;
    case ID_VIEWER_NEXT_PAGE:
        target = page + 1;
        break;
    case ID_VIEWER_PREVIOUS_PAGE:
        target = page - 1;
        break;
    default:
        target = count - 1;
        break;
    }
    return target >= 0 && target < count && target != page ? target : -1;
}

// ---- Removing pictures ------------------------------------------------------------------------

// Takes an entry other than the current one out of the list; the slots follow their pictures.
void ViewerPictures::RemoveEntry(int index)
{
    pictures_.erase(pictures_.begin() + index);
    if (cacheBehindIndex_ == index) {
        ReleaseCacheBehindImage();
        cacheBehindIndex_ = -1;
    }
    if (readAheadIndex_ == index) {
        ReleaseReadAheadImage();
        readAheadIndex_ = -1;
    }
    if (cacheBehindIndex_ > index)
        --cacheBehindIndex_;
    if (readAheadIndex_ > index)
        --readAheadIndex_;
    if (currentIndex_ > index)
        --currentIndex_;
    DropRandomOrder();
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
    DropRandomOrder();
    Host().RefreshStatusTexts();
    Host().UpdateTitle();
    if (!pictures_.empty()) {
        ShowPicture(std::max(0, currentIndex_), false);
        return;
    }
    currentIndex_ = 0;
    if (clearWhenEmpty)
        CloseAllPictures();
    if (Host().HasCaption()) {
        if (!Host().IsMaximized() && ReadSettings(options_).autoSizeWindow)
            Host().SizeWindowToPicture();
        return;
    }
    // Leaving full screen records the windowed mode; a viewer that was emptied in full screen
    // still opens the next pictures in full screen.
    Host().SetFullScreen(false);
    if (options_) {
        LockedSharedPtr<CViewerOptions> area = options_->GetViewerOptions();
        LockHolder<CViewerOptions> o(area);
        o->fullScreenMode = 1;
    }
}

void ViewerPictures::DropMissingPictures()
{
    if (frame_ && !frame_->isVisible())
        return;
    if (readAheadImage_ && readAheadIndex_ >= 0 && readAheadIndex_ < GetCount() &&
        !files::Exists(pictures_[static_cast<std::size_t>(readAheadIndex_)])) {
        if (readAheadIndex_ != currentIndex_)
            RemoveEntry(readAheadIndex_);
        DropRandomOrder();
        ReleaseReadAheadImage();
        readAheadIndex_ = -1;
    }
    currentIndex_ = std::max(0, currentIndex_);
    if (currentIndex_ < GetCount() && !files::Exists(GetCurrentPath()))
        RemoveCurrentPicture(true);
    Host().RefreshStatusTexts();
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
    case ID_VIEWER_FIRST_PAGE:
    case ID_VIEWER_NEXT_PAGE:
    case ID_VIEWER_PREVIOUS_PAGE:
    case ID_VIEWER_LAST_PAGE:
    case ID_VIEWER_FIT_PICTURE:
    case ID_VIEWER_FIT_WIDTH:
    case ID_VIEWER_FIT_HEIGHT:
    case ID_VIEWER_FULL_SCREEN:
    case ID_VIEWER_ZOOM_TO:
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
        if (editMode_)
            return !navigationLocked_ && currentIndex_ >= 0 && StepOverMedia(currentIndex_ + 1, 1) < n;
        return n > 0 && currentIndex_ < n - 1;
    case ID_VIEWER_PREVIOUS:
        if (editMode_)
            return !navigationLocked_ && currentIndex_ > 0 && StepOverMedia(currentIndex_ - 1, -1) >= 0;
        return n > 0 && currentIndex_ > 0;
    case ID_VIEWER_FIRST:
        return n > 0 && currentIndex_ != 0 && currentIndex_ != -1;
    case ID_VIEWER_LAST:
        return n > 0 && currentIndex_ != -1 && currentIndex_ != n - 1;
    case ID_VIEWER_RELOAD:
        return currentImage_ != nullptr;
    case ID_VIEWER_FIRST_PAGE:
    case ID_VIEWER_NEXT_PAGE:
    case ID_VIEWER_PREVIOUS_PAGE:
    case ID_VIEWER_LAST_PAGE:
        return PageForCommand(id) >= 0;
    default:
        return IsDisplayCommandEnabled(id);
    }
}

void ViewerPictures::StepKeepingCursorOnButton(UINT id, int index)
{
    const bool wasOver = Host().IsCursorOverButton(id);
    ShowPicture(index, false);
    if (wasOver && !Host().IsCursorOverButton(id))
        Host().MoveCursorToButton(id);
}

bool ViewerPictures::RunCommand(UINT id)
{
    if (commands_.Run(id))
        return true;
    const int n = GetCount();
    switch (id) {
    case ID_VIEWER_NEXT:
        if (busy_ || navigationLocked_)
            return true;
        StopAutoPlay();
        if (currentIndex_ < n - 1) {
            const int next = GetNextIndex(kPlayForward, false);
            if (next != currentIndex_) {
                playDirection_ = next == n - 1 ? kPlayBackward : kPlayForward;
                StepKeepingCursorOnButton(id, next);
            }
        }
        return true;
    case ID_VIEWER_PREVIOUS:
        if (busy_ || navigationLocked_)
            return true;
        StopAutoPlay();
        if (currentIndex_ > 0) {
            const int previous = GetNextIndex(kPlayBackward, false);
            if (previous != currentIndex_) {
                playDirection_ = previous == 0 ? kPlayForward : kPlayBackward;
                StepKeepingCursorOnButton(id, previous);
            }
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
        if (editMode_)
            return true;
        if (Host().IsPaneVisible(kMagnifierPaneId))
            magnifierRefreshPending_ = true;
        if (currentImage_)
            ReloadPicture(false, true);
        return true;
    case ID_VIEWER_FIRST_PAGE:
    case ID_VIEWER_NEXT_PAGE:
    case ID_VIEWER_PREVIOUS_PAGE:
    case ID_VIEWER_LAST_PAGE: {
        const int page = PageForCommand(id);
        if (page >= 0) {
            GoToPage(page);
            Host().SelectStripPage(page);
        }
        return true;
    }
    default:
        return RunDisplayCommand(id);
    }
}

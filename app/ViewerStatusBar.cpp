// The viewer's status bar: the position, file name with its type's icon, size, description,
// date, zoom, load time and caption of the current picture.

#include "app/Frames.h"
#include "app/ViewerResources.h"

#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>

#include <strings.h>

namespace {

constexpr int kCaptionPaneWidth = 1000;
constexpr int kLoadProgressRange = 10000;

std::string_view ExtensionOf(std::string_view path)
{
    const std::string_view name = files::FileName(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool SameExtension(const std::string& a, const std::string& b)
{
    const std::string x(ExtensionOf(a));
    const std::string y(ExtensionOf(b));
    return strcasecmp(x.c_str(), y.c_str()) == 0;
}

} // namespace

void Viewer::UpdateStatusBar()
{
    if (!pictures_ || !barsCreated_)
        return;
    // The caption and date belong to the picture shown now: once the timer has been started
    // they are built here, and its pending tick has nothing left to do.
    if (!pictures_->GetCurrentPath().empty() && pictures_->CaptionTimerStarted()) {
        KillViewerTimer(kCaptionTimer);
        ReadCaptionAndDate();
    }
    StatusTexts status = pictures_->BuildStatusTexts();
    status.texts[kStatusDate] = dateText_;
    status.texts[kStatusCaption] = captionText_;

    // The icon belongs to the type: it is fetched again only when the extension changes.
    const std::string path = pictures_->GetCurrentPath();
    if (path.empty()) {
        fileIcon_ = QIcon();
    } else if (fileIcon_.isNull() || !SameExtension(path, lastStatusFileName_)) {
        fileIcon_ = shell::FileTypeIcon(path);
        ++fileIconFetches_;
    }
    lastStatusFileName_ = path;
    SetPaneIcon(kStatusFile, fileIcon_);

    const QFontMetrics metrics(statusBar()->font());
    const auto textWidth = [&metrics](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromStdString(text)) + 10;
    };
    for (int pane = 0; pane < kStatusCaption; ++pane)
        SetPaneWidth(pane, textWidth(status.texts[pane]));
    if (!fileIcon_.isNull())
        SetPaneWidth(kStatusFile,
                     textWidth(status.texts[kStatusFile]) + style()->pixelMetric(QStyle::PM_SmallIconSize) + 5);
    SetPaneWidth(kStatusLoadTime, textWidth(kLoadTimeWidestText));
    SetPaneWidth(kStatusCaption, kCaptionPaneWidth);
    for (int pane = 0; pane < kStatusPaneCount; ++pane)
        SetPaneText(pane, status.texts[pane].c_str());
    SetPaneTip(kStatusCaption, captionText_.c_str());
    if (status.loadTimeShown || !pictures_->GetImageView()->IsLoading())
        EnablePaneProgress(kStatusLoadTime, false);
}

// The catalogue's database date and the picture's EXIF date have no source here yet: they
// show as missing.
namespace {

// The date the status bar shows by its kind (0 modified, 1 created, 2 accessed, 3 the
// catalogue's, 4 the EXIF date); zero when the entry has none.
FILETIME EntryDate(CDirEntry& entry, int dateType)
{
    FILETIME date{};
    switch (dateType) {
    case 0:
        entry.GetModifiedTime(&date, kLoadCatalogueThenSource);
        break;
    case 1:
        entry.GetCreatedTime(&date, kLoadCatalogueThenSource);
        break;
    case 2:
        entry.GetAccessedTime(&date, kLoadCatalogueThenSource);
        break;
    case 3:
        date = entry.GetDatabaseDate(kLoadCatalogueThenSource);
        break;
    case 4:
        if (!entry.GetExifDate(&date, kLoadCatalogueThenSource))
            date = FILETIME{};
        break;
    default:
        break;
    }
    return date;
}

// Without an entry of the context, the file's own times.
FILETIME FileDate(const std::string& path, int dateType)
{
    files::FileFacts facts;
    if (files::GetFileFacts(path, &facts) != ERROR_SUCCESS)
        return FILETIME{};
    return dateType == 0 ? facts.lastWrite : dateType == 1 ? facts.created : dateType == 2 ? facts.lastAccess : FILETIME{};
}

} // namespace

void Viewer::ReadCaptionAndDate()
{
    const std::string path = pictures_->GetCurrentPath();
    int dateType = 0;
    if (options_) {
        LockedSharedPtr<CBrowserOptions> area = options_->GetBrowserOptions();
        LockHolder<CBrowserOptions> o(area);
        dateType = o->statusbarDateType;
    }
    DirEntryRefCountPtr entry = context_ ? context_->GetEntry(path) : DirEntryRefCountPtr();
    FILETIME date{};
    if (entry.GetOrNull()) {
        captionText_ = entry->GetCaption(kLoadCatalogueThenSource);
        date = EntryDate(*entry.Get(), dateType);
    } else {
        captionText_.clear();
        date = FileDate(path, dateType);
    }
    dateText_ = StatusDateText(dateType, date);
}

void Viewer::ShowCaptionAndDate()
{
    if (!pictures_ || pictures_->GetCurrentPath().empty())
        return;
    ReadCaptionAndDate();
    UpdateStatusBar();
    ApplyTextOverlays();
    if (barsCreated_)
        statusBar()->repaint();
}

void Viewer::SetStatusPaneText(int pane, const std::string& text)
{
    SetPaneText(pane, text.c_str());
}

bool Viewer::ShowLoadProgressBar(int progress)
{
    if (!barsCreated_ || statusBar()->isHidden())
        return false;
    if (GetPaneProgress(kStatusLoadTime) < 0)
        EnablePaneProgress(kStatusLoadTime, true, kLoadProgressRange);
    SetPaneProgress(kStatusLoadTime, progress);
    return true;
}

void Viewer::HideLoadProgress()
{
    EnablePaneProgress(kStatusLoadTime, false);
}

// The texts of the viewer's status panes for the current picture.

#include "viewer/Viewer.h"
#include "viewer/ViewerSettings.h"

#include "core/Formatting.h"
#include "platform/base/Time.h"
#include "platform/files/Paths.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace viewer_detail;

namespace {

// A decode the user stopped (going on to another picture) ends with the family's "cancelled".
constexpr int kStatusLoadCancelled = -11;
constexpr int kErrorTextSize = 81;

// The format code's letters, as the decoders spell them ("JPEG", "PNG"), in small letters.
std::string FormatCodeText(DWORD code)
{
    char letters[5] = {};
    std::memcpy(letters, &code, 4);
    std::string text;
    for (char c : letters)
        if (c != '\0' && c != ' ')
            text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Printed(const char* format, int a, int b)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

} // namespace

std::string LoadTimeText(int milliseconds)
{
    char text[64];
    std::snprintf(text, sizeof text, kLoadTimeText, milliseconds / 1000, (milliseconds % 1000) / 100);
    return text;
}

bool ViewerPictures::DecodeHeldByView(const Image* image) const
{
    return image && imageView_ && imageView_->GetImage() == image && imageView_->IsLoading();
}

bool ViewerPictures::StillDecoding(Image* image) const
{
    return image && (DecodeHeldByView(image) || image->HasRenderer());
}

bool ViewerPictures::PageIncomplete(Image* image) const
{
    return image && (DecodeHeldByView(image) || !image->IsComplete());
}

// A picture still loading has not failed (yet).
bool ViewerPictures::CurrentPictureFailed() const
{
    if (!currentImage_ || DecodeHeldByView(currentImage_))
        return false;
    const int result = currentImage_->GetLastResult();
    return result < 0 && result != kStatusLoadCancelled && !currentImage_->HasRenderer() &&
           !currentImage_->GetPageBitmap(-1) && !currentImage_->GetPageDib(-1);
}

Image* ViewerPictures::DescribedPicture() const
{
    Image* shown = imageView_ ? imageView_->GetImage() : nullptr;
    return showsEditedPicture_ && shown ? shown : currentImage_;
}

StatusTexts ViewerPictures::BuildStatusTexts() const
{
    StatusTexts status;
    std::string* texts = status.texts;
    const Settings s = ReadSettings(options_);
    if (currentImage_ && !CurrentPictureFailed()) {
        if (!Host().IsPlugInViewActive() && (zoomMode_ == kZoomLock || s.panLock))
            texts[kStatusZoom] = "*";
        texts[kStatusZoom] += std::to_string(static_cast<int>(std::floor(imageView_->GetZoom() * 100 + 0.5))) + "%";
    }
    const std::string path = GetCurrentPath();
    if (!path.empty()) {
        files::FileFacts facts;
        if (files::GetFileFacts(path, &facts) == ERROR_SUCCESS && !facts.isFolder) {
            char size[kFileSizeTextSize];
            FormatFileSize(static_cast<LONGLONG>(facts.size), size);
            texts[kStatusSize] = size;
        }
        const bool fullPath = fullPathKey_ || s.showFullPath;
        texts[kStatusFile] = fullPath ? path : std::string(files::FileName(path));
    }
    texts[kStatusPosition] =
        pictures_.empty() ? std::string(kNoPicturesText) : Printed("%d/%d", currentIndex_ + 1, GetCount());
    if (currentImage_) {
        if (CurrentPictureFailed()) {
            char error[kErrorTextSize] = {};
            currentImage_->GetLastErrorText(nullptr, error, sizeof error);
            texts[kStatusDescription] = error;
        } else if (Image* shown = DescribedPicture(); shown->GetPageWidth(-1) > 0) {
            // The dimensions are those of what is shown: a turned or converted picture has its
            // own, the file's format stays.
            char info[96];
            std::snprintf(info, sizeof info, "%dx%dx%db %s", static_cast<int>(shown->GetPageWidth(-1)),
                          static_cast<int>(shown->GetPageHeight(-1)), shown->GetPageBitsPerPixel(-1),
                          FormatCodeText(currentImage_->GetFormatCode()).c_str());
            texts[kStatusDescription] = info;
        }
        if (!StillDecoding(currentImage_) && currentImage_->IsPageReady(-1) && !CurrentPictureFailed()) {
            texts[kStatusLoadTime] = LoadTimeText(static_cast<int>(currentImage_->GetDecodeTime()));
            status.loadTimeShown = true;
        }
    }
    return status;
}

std::string StatusDateText(int dateType, const FILETIME& date)
{
    static const char* const kLabels[] = {"修改日期", "創建日期", "訪問日期", "資料庫日期", "Exif 日期"};
    if (dateType < 0 || dateType > 4)
        return "";
    std::string text = std::string(kLabels[dateType]) + ": ";
    char buffer[256] = {};
    if (FileTimeToU64(date) != 0 && FormatFileTimeLocal(date, buffer, sizeof buffer, true, true) > 0)
        return text + buffer;
    return text + kNoDateText;
}

#include "plugins/host/ImageClipboard.h"

#include "core/ProgressDialog.h"
#include "core/WindowUtils.h"
#include "platform/files/Paths.h"
#include "platform/ui/ClipboardFiles.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cctype>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

constexpr DWORD kGifFormat = 'G' | 'I' << 8 | 'F' << 16;
constexpr char kMediaDecoderModule[] = "ID_Motion_V2.zpm";
constexpr DWORD kProgressDelayMs = 500;

// The working picture: a new image of the file when the picture has one, else the caller's.
struct WorkingImage {
    Image* image = nullptr;
    std::unique_ptr<Image> own;
    std::string path;
};

WorkingImage WorkingImageOf(Image* image)
{
    WorkingImage working;
    const char* name = image->GetSourceName();
    if (name && *name) {
        working.path = name;
        working.own = std::make_unique<Image>(image->GetManager(), name);
        working.image = working.own.get();
    } else {
        working.image = image;
    }
    return working;
}

// The rectangle lies inside the page (turned by a quarter when the copy turns by one), its
// right and bottom edges counted as pixels of the rectangle.
bool RectangleFits(const RECT& r, LONG width, LONG height, DWORD flags)
{
    if (flags & (kCopyRotateLeft | kCopyRotateRight))
        std::swap(width, height);
    return r.left >= 0 && r.left < r.right && r.right < width && r.top >= 0 && r.top < r.bottom && r.bottom < height;
}

int RotationOf(DWORD flags)
{
    if (flags & kCopyRotate180)
        return 180;
    if (flags & kCopyRotateLeft)
        return -90;
    if (flags & kCopyRotateRight)
        return 90;
    return 0;
}

// The decoded page as the picture to copy (the rectangle of it when given); the page's
// bitmap is taken from it and freed.
QImage CopiedPicture(Image& image, const RECT* rect)
{
    HBITMAP bitmap = image.TakePageBitmap(-1);
    if (!bitmap)
        return {};
    QImage picture = DibSectionImage(bitmap).copy();
    DeleteObject(bitmap);
    if (rect)
        picture = CopyBitmapRect(picture, rect->left, rect->top, rect->right - rect->left + 1,
                                 rect->bottom - rect->top + 1);
    return picture;
}

bool PutOnClipboard(const QImage& picture, const std::string& path)
{
    if (picture.isNull() && path.empty())
        return false;
    auto* mime = new QMimeData;
    // The picture as PNG and as Qt's image, which the desktop's clipboard also offers as BMP.
    if (!picture.isNull())
        SetImageMimeData(mime, picture);
    if (!path.empty())
        SetFilesMimeData(mime, {path}, kFilesEffectCopy);
    QGuiApplication::clipboard()->setMimeData(mime);
    return true;
}

const char* ColorSuffix(int colorType)
{
    switch (colorType) {
    case 1: return "x2";
    case 2: return "x4";
    case 3: return "x8";
    case 4: return "x16";
    case 5: return "x32";
    case 6: return "x64";
    case 7: return "x128";
    case 8: return "x256";
    case 12: return "x12b";
    case 15: return "x15b";
    case 16: return "x16b";
    case 18: return "x18b";
    case 24: return "x24b";
    case 32: return "x32b";
    case 48: return "x48b";
    default: return "";
    }
}

bool IsMediaDecoder(PlugInManager& manager, DWORD formatCode)
{
    int index = 0;
    ID_PlugIn* decoder = manager.FindDecoderByFormat(formatCode, &index);
    if (!decoder)
        return false;
    const std::string name = decoder->GetFileName();
    if (name.size() != sizeof kMediaDecoderModule - 1)
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) !=
            std::tolower(static_cast<unsigned char>(kMediaDecoderModule[i])))
            return false;
    return true;
}

} // namespace

int CopyImageToClipboard(Image* image, int page, const RECT* rect, const DecodeOptions* size, HINSTANCE module,
                         HWND window, DWORD flags)
{
    if (!window || !image)
        return 0;
    WorkingImage working = WorkingImageOf(image);
    Image& picture = *working.image;
    if (!picture.CanOpen())
        return 0;
    if (rect && !RectangleFits(*rect, picture.GetDisplayWidth(page), picture.GetDisplayHeight(page), flags))
        return 0;

    ProgressDialog progress;
    progress.Create(module, window, kProgressDelayMs, 0, false);
    progress.SetTitle(kCopyTitleText);
    progress.SetMessage(kCopyProgressText);
    // A GIF picture is copied from the frame it shows now.
    if (picture.GetFormatCode() != kGifFormat)
        picture.SetCurrentPage(page);
    DecodeOptions options;
    if (size) {
        options.targetWidth = size->targetWidth;
        options.targetHeight = size->targetHeight;
    }
    options.rasterise = 1;
    options.progress = &ProgressDialog::ProgressCallback;
    options.progressContext = &progress;
    WaitCursor wait;
    if (!picture.Decode(options)) {
        if (progress.IsCancelled())
            return 1;
        char text[64];
        std::snprintf(text, sizeof text, kCopyFailedText, picture.GetLastResult());
        progress.Hide();
        MessageBox(window, text, kCopyTitleText, MB_OK);
        return 0;
    }
    if (const int angle = RotationOf(flags))
        picture.RotatePage(angle);
    const QImage copied = CopiedPicture(picture, rect);
    return PutOnClipboard(copied, working.path) ? 1 : 0;
}

std::string BuildImageInfoText(PlugInManager& manager, const char* path, DWORD formatCode, int width, int height,
                               int colorType, int pageCount, bool brackets, bool folder, bool format)
{
    std::string text;
    if (path && *path) {
        if (folder) {
            const std::string parent = files::ParentPath(path);
            text += parent.empty() ? std::string(".") : parent;
            text += '/';
        }
        text += files::FileName(path);
        text += ' ';
    }
    bool showSize = width != 0 && height != 0;
    if (format && width == 32 && IsMediaDecoder(manager, formatCode)) {
        if (height == 0)
            return text;
        showSize = height != 32;
    } else if (!showSize) {
        return text;
    }
    if (brackets)
        text += '(';
    if (showSize) {
        if (pageCount > 1)
            text += std::to_string(pageCount) + '@';
        text += std::to_string(width) + 'x' + std::to_string(height) + ColorSuffix(colorType);
    }
    text += ' ';
    if (format) {
        std::string name;
        if (manager.GetDecoderFormatName(&name, formatCode, 1))
            text += name;
    }
    if (brackets)
        text += ')';
    return QString::fromStdString(text).toLower().toStdString();
}

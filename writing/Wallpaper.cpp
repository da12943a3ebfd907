#include "writing/Wallpaper.h"

#include "core/RegKey.h"
#include "imaging/Geometry.h"
#include "imaging/Resize.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/settings/Registry.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/Image.h"
#include "writing/ImageWriter.h"
#include "writing/WriterSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

constexpr const char* kDesktopKey = "Control Panel\\desktop";
constexpr const char* kBitmapName = "Qor Wallpaper.bmp";
constexpr const char* kCaption = "設定桌布";
constexpr const char* kSchema = "org.gnome.desktop.background";
constexpr const char* kXfceChannel = "xfce4-desktop";

struct WallpaperValues {
    std::string wallpaper, tile, style;
};

std::string ReadText(RegKey& key, const char* name)
{
    std::unique_ptr<char[]> text(key.ReadString(name));
    return text ? std::string(text.get()) : std::string();
}

bool HasGnomeSchema()
{
    std::string schemas;
    return shell::RunProcessForOutput({"gsettings", "list-schemas"}, &schemas) && ("\n" + schemas).find(std::string("\n") + kSchema + "\n") != std::string::npos;
}

// The desktop's own way of showing the bitmap for the stored values.
const char* PictureOptions(const WallpaperValues& values)
{
    if (values.wallpaper.empty())
        return "none";
    if (values.tile == "1")
        return "wallpaper";
    if (values.style == "2")
        return "stretched";
    if (values.style == "6")
        return "scaled";
    if (values.style == "10")
        return "zoom";
    return "centered";
}

// Xfce's image-style numbers for the same ways.
const char* XfceImageStyle(const WallpaperValues& values)
{
    const std::string_view options = PictureOptions(values);
    if (options == "none")
        return "0";
    if (options == "wallpaper")
        return "2";
    if (options == "stretched")
        return "3";
    if (options == "scaled")
        return "4";
    if (options == "zoom")
        return "5";
    return "1";
}

// Xfce keeps a picture and a style for each monitor and workspace: every one it lists is set.
bool TellXfce(const WallpaperValues& values)
{
    std::string properties;
    if (!shell::RunProcessForOutput({"xfconf-query", "-c", kXfceChannel, "-l"}, &properties))
        return false;
    constexpr std::string_view kImage = "/last-image";
    std::size_t start = 0;
    while (start < properties.size()) {
        std::size_t end = properties.find('\n', start);
        if (end == std::string::npos)
            end = properties.size();
        const std::string property = properties.substr(start, end - start);
        start = end + 1;
        if (property.size() <= kImage.size() || property.compare(property.size() - kImage.size(), kImage.size(), kImage) != 0)
            continue;
        const std::string base = property.substr(0, property.size() - kImage.size());
        if (!values.wallpaper.empty())
            shell::RunProcessForOutput({"xfconf-query", "-c", kXfceChannel, "-p", property, "-s", values.wallpaper});
        shell::RunProcessForOutput(
            {"xfconf-query", "-c", kXfceChannel, "-p", base + "/image-style", "-n", "-t", "int", "-s", XfceImageStyle(values)});
    }
    return true;
}

void TellDesktop(const WallpaperValues& values)
{
    if (HasGnomeSchema()) {
        const std::string uri =
            values.wallpaper.empty() ? std::string() : QUrl::fromLocalFile(QString::fromStdString(values.wallpaper)).toString(QUrl::FullyEncoded).toStdString();
        shell::RunProcessForOutput({"gsettings", "set", kSchema, "picture-uri", uri});
        shell::RunProcessForOutput({"gsettings", "set", kSchema, "picture-uri-dark", uri});
        shell::RunProcessForOutput({"gsettings", "set", kSchema, "picture-options", PictureOptions(values)});
        return;
    }
    if (!values.wallpaper.empty() && shell::RunProcessForOutput({"plasma-apply-wallpaperimage", values.wallpaper}))
        return;
    TellXfce(values);
}

QSize ScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}

// The picture made for the desktop: decoded, turned, cropped and fitted.
class WallpaperPicture {
public:
    // False on failure, with the picture's error shown.
    bool Make(PlugInManager& manager, HWND parent, const char* picture, int flags, const RECT* crop);
    const Dib* Get() const { return owned_ ? owned_.get() : decoded_.Get(); }

private:
    void Replace(Dib* dib) { owned_.reset(dib); }

    std::unique_ptr<Image> image_;
    DecodedPage decoded_;
    DibPtr owned_;
};

bool WallpaperPicture::Make(PlugInManager& manager, HWND parent, const char* picture, int flags, const RECT* crop)
{
    image_ = std::make_unique<Image>(manager, picture);
    if (image_->LoadAllPageInfo() != 0 || image_->SetCurrentPage(0) != 0 ||
        !decoded_.Decode(*image_, false, nullptr, nullptr)) {
        char text[512] = {};
        image_->GetLastErrorText(nullptr, text, sizeof(text));
        MessageBox(parent, text, kCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    const int turn = (flags & kWallpaperRotate180)     ? 180
                     : (flags & kWallpaperRotateLeft)  ? 270
                     : (flags & kWallpaperRotateRight) ? 90
                                                       : 0;
    if (turn) {
        Replace(RotateDibQuarterTurns(Get(), turn, nullptr, nullptr));
        if (!Get())
            return false;
    }
    if (crop) {
        // From display to page coordinates.
        const double sx = double(Get()->GetWidth()) / std::max<LONG>(1, image_->GetDisplayWidth(0));
        const double sy = double(Get()->GetHeight()) / std::max<LONG>(1, image_->GetDisplayHeight(0));
        const RECT page{LONG(crop->left * sx), LONG(crop->top * sy), LONG(crop->right * sx), LONG(crop->bottom * sy)};
        Replace(CropDib(Get(), page, nullptr, nullptr));
        if (!Get())
            return false;
    }
    const QSize screen = ScreenSize();
    const LONG width = Get()->GetWidth(), height = Get()->GetHeight();
    if ((flags & kWallpaperFit) && screen.width() > 0 && screen.height() > 0 && width != screen.width() &&
        height != screen.height()) {
        const double factor = std::min(double(screen.width()) / width, double(screen.height()) / height);
        Replace(ResampleDibOrNull(Get(), std::max(1, int(std::floor(width * factor + 0.5))),
                                  std::max(1, int(std::floor(height * factor + 0.5))), kFilterLanczos3, nullptr, nullptr));
    }
    return Get() != nullptr;
}

}  // namespace

std::string WallpaperBitmapPath()
{
    return shell::GetSpecialFolder(shell::SpecialFolder::LocalAppData) + "/lumvex/" + kBitmapName;
}

int SetDesktopWallpaper(PlugInManager& manager, HWND parent, const char* picture, int flags, double /*scale*/,
                        const RECT* crop)
{
    if (crop && (crop->right <= crop->left || crop->bottom <= crop->top))
        crop = nullptr;
    const std::string path = WallpaperBitmapPath();
    if (picture) {
        WallpaperPicture made;
        if (!made.Make(manager, parent, picture, flags, crop))
            return 0;
        files::CreateFolders(files::ParentPath(path));
        const std::string temporary = path + ".tmp";
        files::DeleteFile(temporary);
        if (SaveDib(manager, made.Get(), QORSTD_FORMAT_BMP, nullptr, temporary.c_str(), nullptr, nullptr) != 0) {
            files::DeleteFile(temporary);
            MessageBox(parent, "無法儲存桌布點陣圖。", kCaption, MB_OK | MB_ICONWARNING);
            return 0;
        }
        // rename(2) replaces the old bitmap in one step: a failure leaves it as it was.
        if (files::RenameInPlace(temporary, path, true) != ERROR_SUCCESS) {
            files::DeleteFile(temporary);
            return 0;
        }
    }
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kDesktopKey);
    WallpaperValues values;
    if (picture) {
        const WallpaperValues current{ReadText(key, "Wallpaper"), ReadText(key, "TileWallpaper"), ReadText(key, "WallpaperStyle")};
        // Setting twice keeps the first previous wallpaper: the second call finds its own file.
        if (current.wallpaper != path) {
            key.WriteString("PrevWallpaper", current.wallpaper.c_str());
            key.WriteString("PrevTileWallpaper", current.tile.c_str());
            key.WriteString("PrevWallpaperStyle", current.style.c_str());
        }
        values = {path, (flags & kWallpaperTile) ? "1" : "0", "0"};
    } else {
        values = {ReadText(key, "PrevWallpaper"), ReadText(key, "PrevTileWallpaper"), ReadText(key, "PrevWallpaperStyle")};
    }
    key.WriteString("Wallpaper", values.wallpaper.c_str());
    key.WriteString("TileWallpaper", values.tile.c_str());
    key.WriteString("WallpaperStyle", values.style.c_str());
    TellDesktop(values);
    return 1;
}

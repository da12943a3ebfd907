#include "acquire/CaptureDelivery.h"

#include "acquire/CaptureChoices.h"
#include "core/FileVersionInfo.h"
#include "core/PathUtils.h"
#include "imaging/Dib.h"
#include "platform/base/DibLayout.h"
#include "platform/shell/Shell.h"
#include "platform/sync/NamedSync.h"
#include "plugins/interface/LumvexPlugIn.h"
#include "writing/SaveAs.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

struct Buffers {
    std::mutex lock;
    std::vector<HWND> hidden;
    std::string editorPath;
    std::string givenFolder;
    bool useGivenFolder = false;
    PlugInManager* manager = nullptr;
};

Buffers& TheBuffers()
{
    static Buffers buffers;
    return buffers;
}

template <typename F>
void OnUiThread(F call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        call();
    else
        QMetaObject::invokeMethod(app, std::move(call), Qt::BlockingQueuedConnection);
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The first name of "<folder>/<stem>", "<stem>_2", ... that no file of the folder begins with.
std::string ProposedName(const std::string& folder, const std::string& stem)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    for (int n = 1; n < 100000; ++n) {
        const std::string candidate = n == 1 ? stem : stem + "_" + std::to_string(n);
        if (std::none_of(names.begin(), names.end(), [&](const std::string& name) { return name.rfind(candidate, 0) == 0; }))
            return candidate;
    }
    return stem;
}

// Whether the editor wants the capture in its temporary mode.
bool TemporaryMode(const std::string& editor)
{
    const std::string lower = Lower(editor);
    if (Contains(lower, "quendral")) {
        FileVersionInfo info(editor);
        int major = 0, minor = 0, build = 0, revision = 0;
        return info.GetFileVersion(&major, &minor, &build, &revision) == 0 && (major > 1 || (major == 1 && minor > 0));
    }
    return Contains(lower, "qorphotoeditor");
}

// The colour table's bytes of a 40-byte header, as the header says.
std::uint64_t ColourTableBytes(const BITMAPINFOHEADER& h)
{
    if (h.biClrUsed)
        return std::uint64_t{h.biClrUsed} * 4;
    switch (h.biBitCount) {
    case 1: return 8;
    case 4: return 64;
    case 8: return 1024;
    default: return 0;
    }
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The BMP file's header and the DIB's own header with its image size; false when the header's
// sizes do not fit the block.
bool BmpHeaders(const void* block, std::size_t size, BITMAPFILEHEADER* file, BITMAPINFOHEADER* header)
{
    std::memcpy(header, block, sizeof *header);
    if (header->biWidth <= 0 || header->biHeight == 0 || header->biPlanes != 1 || header->biBitCount == 0 ||
        header->biBitCount > 32 || header->biClrUsed > 256)
        return false;
    const bool runLength = header->biCompression == 1 || header->biCompression == 2;
    const std::uint64_t height = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(header->biHeight)));
    const std::uint64_t image = runLength ? header->biSizeImage
                                          : (std::uint64_t{header->biBitCount} * header->biWidth + 31) / 32 * 4 * height;
    const std::uint64_t table = ColourTableBytes(*header);
    if (40 + table + image > size || 14 + 40 + table + image > 0xffffffffu)
        return false;
    if (!runLength)
        header->biSizeImage = static_cast<DWORD>(image);
    *file = {};
    file->bfType = 0x4D42;
    file->bfSize = static_cast<DWORD>(14 + 40 + table + image);
    file->bfOffBits = static_cast<DWORD>(14 + 40 + table);
    return true;
}

} // namespace

void SetCaptureHiddenWindows(const std::vector<HWND>& windows)
{
    std::lock_guard<std::mutex> hold(TheBuffers().lock);
    TheBuffers().hidden = windows;
}

void SetCaptureEditorPath(const std::string& path)
{
    std::lock_guard<std::mutex> hold(TheBuffers().lock);
    TheBuffers().editorPath = path;
}

void SetCaptureGivenFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> hold(TheBuffers().lock);
    TheBuffers().givenFolder = folder;
}

void SetCaptureUseGivenFolder(bool use)
{
    std::lock_guard<std::mutex> hold(TheBuffers().lock);
    TheBuffers().useGivenFolder = use;
}

void SetCapturePlugInManager(PlugInManager* manager)
{
    std::lock_guard<std::mutex> hold(TheBuffers().lock);
    TheBuffers().manager = manager;
}

std::vector<HWND> CaptureHiddenWindows()
{
    std::lock_guard<std::mutex> hold(TheBuffers().lock);
    return TheBuffers().hidden;
}

void MinimiseHiddenWindows()
{
    for (HWND window : CaptureHiddenWindows()) {
        if (!IsWindowEnabled(window) || !IsWindowVisible(window))
            break;
        ShowWindow(window, SW_MINIMIZE);
    }
}

int RestoreHiddenWindows()
{
    const std::vector<HWND> windows = CaptureHiddenWindows();
    OnUiThread([&windows] {
        for (HWND window : windows)
            if (IsWindow(window))
                ShowWindow(window, SW_RESTORE);
    });
    return 1;
}

int WriteDibToBmpFile(void* packedDib, std::size_t size, const std::string& path)
{
    if (!packedDib)
        return 7;
    struct Freed {
        void* block;
        ~Freed() { std::free(block); }
    } freed{packedDib};
    DWORD headerSize = 0;
    if (size < sizeof headerSize)
        return 3;
    std::memcpy(&headerSize, packedDib, sizeof headerSize);
    if (headerSize != sizeof(BITMAPINFOHEADER))
        return 0;
    if (size < sizeof(BITMAPINFOHEADER))
        return 3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER header{};
    if (!BmpHeaders(packedDib, size, &file, &header))
        return 3;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return 3;
    const auto* bytes = static_cast<const std::uint8_t*>(packedDib);
    const std::size_t rest = file.bfSize - 14 - 40;
    const bool written = WriteAll(fd, &file.bfType, 2) && WriteAll(fd, &file.bfSize, 4) &&
                         WriteAll(fd, &file.bfReserved1, 2) && WriteAll(fd, &file.bfReserved2, 2) &&
                         WriteAll(fd, &file.bfOffBits, 4) && WriteAll(fd, &header, sizeof header) &&
                         WriteAll(fd, bytes + sizeof header, rest);
    return close(fd) == 0 && written ? 0 : 3;
}

std::vector<std::string> EditorArguments(const std::string& editor, const std::string& file, bool temporaryMode)
{
    if (temporaryMode)
        return {editor, "/[TEMP]", file};
    if (Contains(Lower(editor), "lumvex"))
        return {editor, file, "/ee"};
    return {editor, file};
}

int OpenCaptureInEditor(void* packedDib, std::size_t size)
{
    std::string editor;
    {
        std::lock_guard<std::mutex> hold(TheBuffers().lock);
        editor = TheBuffers().editorPath;
    }
    const bool temporary = TemporaryMode(editor);
    // A scratch file is made only in the user's own runtime folder, under a name no one else
    // can take first.
    const std::string folder = temporary ? NamedObjectFolder() : shell::GetSpecialFolder(shell::SpecialFolder::Desktop);
    char path[MAX_PATH] = {};
    if (folder.empty() || !MakeUniqueFileName((folder + "/Cap.bmp").c_str(), path, '_', true)) {
        std::free(packedDib);
        RestoreHiddenWindows();
        return 0;
    }
    WriteDibToBmpFile(packedDib, size, path);
    RestoreHiddenWindows();
    if (!editor.empty())
        shell::StartProcess(EditorArguments(editor, path, temporary));
    return 0;
}

int SaveCaptureAs(void* packedDib, std::size_t size)
{
    std::string folder;
    bool useGiven = false;
    PlugInManager* manager = nullptr;
    {
        std::lock_guard<std::mutex> hold(TheBuffers().lock);
        useGiven = TheBuffers().useGivenFolder;
        folder = useGiven ? TheBuffers().givenFolder : std::string();
        manager = TheBuffers().manager;
    }
    if (!useGiven)
        folder = LoadLastCaptureFolder();
    if (folder.empty())
        folder = shell::GetSpecialFolder(shell::SpecialFolder::Desktop);
    if (!packedDib)
        return 0;
    Dib* dib = DibFromPackedBlock(packedDib, size);
    std::free(packedDib);
    RestoreHiddenWindows();
    int saved = 0;
    if (dib && manager) {
        SaveAsRequest request;
        request.dib = dib;
        request.initialFolder = folder.c_str();
        request.path = folder + "/" + ProposedName(folder, "擷取");
        request.optionsKey = kCaptureSettingsKey;
        request.optionsPrefix = "CapImgSaveOs";
        request.title = "擷取圖像另存新檔";
        request.format = LoadPreviousCaptureFormat(QORSTD_FORMAT_JPEG);
        OnUiThread([&] { saved = RunSaveAs(*manager, request); });
        if (saved) {
            SavePreviousCaptureFormat(request.format);
            if (!useGiven)
                SaveLastCaptureFolder(std::filesystem::path(request.path).parent_path().string());
        }
        request.Free();
    }
    DeleteDib(dib);
    return saved;
}

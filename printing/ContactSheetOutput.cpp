// Contact sheets written as picture files with their image maps.

#include "printing/ContactSheetOutput.h"

#include "model/DirEntry.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/print/PrintDevice.h"
#include "plugins/host/PlugInManager.h"
#include "printing/ContactSheetOutputDlg.h"
#include "printing/PageRenderer.h"
#include "printing/PrintDlgState.h"
#include "printing/PrintProgress.h"
#include "printing/PrintResources.h"
#include "writing/ImageWriter.h"

#include <QImage>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kBarSteps = 1000; // of one page on the progress bar

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Formatted(UINT id, const std::string& path)
{
    const std::string format = PrintString(id);
    std::vector<char> text(format.size() + path.size() + 16);
    std::snprintf(text.data(), text.size(), format.c_str(), path.c_str());
    return text.data();
}

// The progress of one page's encode, as a part of the whole run's bar.
struct PageProgress {
    PrintProgress* progress;
    int page, pageCount;
};

int EncodeProgress(void* context, int done, int total)
{
    const auto* page = static_cast<const PageProgress*>(context);
    const int part = total > 0 ? static_cast<int>(std::int64_t{done} * kBarSteps / total) : 0;
    page->progress->SetBar((page->page - 1) * kBarSteps + part, page->pageCount * kBarSteps);
    return page->progress->IsCancelled() ? 0 : 1;
}

// The sheet as the 24-bit bottom-up picture the encoders take.
std::vector<BYTE> BottomUpBgr(const QImage& sheet, BITMAPINFOHEADER* header)
{
    const QImage pixels = sheet.convertToFormat(QImage::Format_RGB32);
    const int width = pixels.width(), height = pixels.height();
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    std::vector<BYTE> bits(stride * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        BYTE* row = bits.data() + stride * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<BYTE>(qBlue(source[x]));
            row[3 * x + 1] = static_cast<BYTE>(qGreen(source[x]));
            row[3 * x + 2] = static_cast<BYTE>(qRed(source[x]));
        }
    }
    *header = BITMAPINFOHEADER{};
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biSizeImage = static_cast<DWORD>(bits.size());
    return bits;
}

} // namespace

LONG ContactSheetPageFileName(const std::string& base, int page, int pageCount, std::string* result)
{
    if (page < 1 || page > pageCount)
        return kPageFileNoPage;
    *result = base;
    if (page >= 2) {
        const std::size_t slash = base.find_last_of('/');
        const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
        const std::size_t dot = base.find_last_of('.');
        const bool extension = dot != std::string::npos && dot > nameStart;
        const std::string number = std::to_string(page);
        *result = extension ? base.substr(0, dot) + number + base.substr(dot) : base + number;
    }
    struct stat status {};
    if (::stat(result->c_str(), &status) == 0)
        return S_ISREG(status.st_mode) ? kPageFileExists : kPageFileNotAFile;
    const std::string folder = files::ParentPath(*result);
    if (::stat(folder.empty() ? "." : folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return kPageFileBadFolder;
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0 ? kPageFileNew : kPageFileNotAFile;
}

std::string HtmlAttributeLink(const std::string& fileName)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string link;
    for (unsigned char c : fileName) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::strchr("-._~!$'()*+,;=@&", c) != nullptr;
        if (c == '&')
            link += "&amp;";
        else if (plain && c != 0)
            link += static_cast<char>(c);
        else
            link += {'%', kHex[c >> 4], kHex[c & 15]};
    }
    return link;
}

std::string ImageMapFragment(const std::string& picturePath, const std::vector<ImageMapArea>& areas)
{
    std::string html = "<img src=\"" + HtmlAttributeLink(FileNameOf(picturePath)) +
                       "\" border=\"0\" usemap=\"#LumvexImageMap\">\r\n\r\n<map name=\"LumvexImageMap\">\r\n\r\n";
    for (const ImageMapArea& area : areas) {
        char coords[96];
        std::snprintf(coords, sizeof coords, "%d,%d,%lld,%lld", area.left, area.top,
                      static_cast<long long>(area.left) + area.width, static_cast<long long>(area.top) + area.height);
        html += "<area shape=\"rect\" href=\"" + HtmlAttributeLink(FileNameOf(area.path)) + "\" coords=\"" + coords +
                "\">\r\n";
    }
    html += "\r\n</map>";
    return html;
}

// ---- The run -----------------------------------------------------------------------------------

bool CContactSheetOutput::Cancelled() const
{
    return progress && progress->IsCancelled();
}

CContactSheetOutput::Choice CContactSheetOutput::Decide(const std::string& base, int page, bool* allYes,
                                                        std::string* path)
{
    const LONG status = ContactSheetPageFileName(base, page, state_.pageCount, path);
    switch (status) {
    case kPageFileNew:
        return kWrite;
    case kPageFileNoPage:
        return kSkip;
    case kPageFileExists: {
        if (*allYes)
            return kWrite;
        const int answer = askOverwrite ? askOverwrite(Formatted(IDS_FILE_EXISTS, *path)) : IDCANCEL;
        if (answer == IDC_YES_TO_ALL)
            *allYes = true;
        return answer == IDYES || answer == IDC_YES_TO_ALL ? kWrite : answer == IDNO ? kSkip : kStop;
    }
    default:
        if (tell)
            tell(Formatted(IDS_CANNOT_CREATE, *path), IDS_OUTPUT_ERROR, MB_ICONEXCLAMATION);
        return kFail;
    }
}

std::vector<ImageMapArea> CContactSheetOutput::Areas(int page) const
{
    std::vector<ImageMapArea> areas;
    for (const PrintCell& cell : state_.pages[static_cast<std::size_t>(page) - 1]) {
        ImageMapArea area{cell.left, cell.top, cell.width, cell.height, {}};
        if (state_.entries && cell.pictureIndex >= 0 && cell.pictureIndex < state_.entries->GetCount())
            if (DirEntryRefCountPtr entry = state_.entries->GetAtOrNull(cell.pictureIndex))
                area.path = entry->GetPath();
        areas.push_back(std::move(area));
    }
    return areas;
}

bool CContactSheetOutput::WritePicture(const std::string& path, int page)
{
    PrintCanvas canvas;
    const QImage sheet = renderer_.RenderContactSheetPage(page, canvas);
    BITMAPINFOHEADER header{};
    const std::vector<BYTE> bits = sheet.isNull() ? std::vector<BYTE>() : BottomUpBgr(sheet, &header);
    if (bits.empty())
        return false;
    std::string temporary;
    const int descriptor = files::CreateTempBeside(files::ParentPath(path), FileNameOf(path), &temporary);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    PageProgress pageProgress{progress, page, state_.pageCount};
    const int written =
        EncodeDibToFile(plugIns_, &header, bits.data(), formatCode, options.empty() ? nullptr : options.data(),
                        temporary.c_str(), progress ? &EncodeProgress : nullptr, &pageProgress);
    if (written != 0 || Cancelled() || files::RenameInPlace(temporary, path, true) != 0) {
        ::unlink(temporary.c_str());
        return Cancelled(); // a cancelled encode is no failure: the run stops
    }
    return true;
}

void CContactSheetOutput::WriteImageMap(const std::string& htmlPath, const std::string& picture, int page) const
{
    // A fragment that cannot be made is simply missing: the sheet is what was asked for.
    files::AtomicWriteFile(htmlPath, ImageMapFragment(picture, Areas(page)));
}

CContactSheetOutput::Result CContactSheetOutput::Run()
{
    bool picturesAllYes = false, mapsAllYes = false;
    for (int page = 1; page <= state_.pageCount; ++page) {
        state_.currentPage.store(page);
        if (Cancelled())
            return kStopped;
        std::string pictureFile, mapFile;
        const Choice picture = Decide(picturePath, page, &picturesAllYes, &pictureFile);
        if (picture == kStop || picture == kFail)
            return picture == kStop ? kStopped : kFailed;
        Choice map = kSkip;
        if (imageMap) {
            map = Decide(imageMapPath, page, &mapsAllYes, &mapFile);
            if (map == kStop || map == kFail)
                return map == kStop ? kStopped : kFailed;
        }
        if (picture == kWrite) {
            if (progress) {
                progress->SetMessage(pictureFile);
                progress->SetBar((page - 1) * kBarSteps, state_.pageCount * kBarSteps);
            }
            if (!WritePicture(pictureFile, page)) {
                if (tell)
                    tell(PrintString(IDS_WRITE_FAILED), IDS_OUTPUT_ERROR, MB_ICONHAND);
                return kFailed;
            }
            if (Cancelled())
                return kStopped;
        }
        if (map == kWrite)
            WriteImageMap(mapFile, pictureFile, page);
    }
    return kWritten;
}

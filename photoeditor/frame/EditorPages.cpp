#include "photoeditor/frame/EditorPages.h"

#include "imaging/Dib.h"
#include "photoeditor/frame/FrameText.h"
#include "platform/base/Errors.h"
#include "platform/files/PrivateFile.h"

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The packed picture: the header's size, the header with its colour table, the rows.
std::vector<BYTE> PackPicture(const Dib& picture)
{
    const std::size_t headerBytes = picture.header->biSize + std::size_t{4} * GetDibColorCount(picture.header);
    const std::size_t imageBytes = picture.GetImageSize();
    std::vector<BYTE> block(4 + headerBytes + imageBytes);
    const std::uint32_t size = static_cast<std::uint32_t>(headerBytes);
    std::memcpy(block.data(), &size, 4);
    std::memcpy(block.data() + 4, picture.header, std::min<std::size_t>(picture.header->biSize, headerBytes));
    if (headerBytes > picture.header->biSize)
        std::memcpy(block.data() + 4 + picture.header->biSize, picture.GetColorTable(),
                    headerBytes - picture.header->biSize);
    std::memcpy(block.data() + 4 + headerBytes, picture.bits, imageBytes);
    return block;
}

Dib* UnpackPicture(const std::vector<BYTE>& block)
{
    if (block.size() < 4 + sizeof(BITMAPINFOHEADER))
        return nullptr;
    std::uint32_t headerBytes = 0;
    std::memcpy(&headerBytes, block.data(), 4);
    BITMAPINFOHEADER header{};
    std::memcpy(&header, block.data() + 4, sizeof header);
    if (headerBytes < sizeof header || headerBytes > block.size() - 4 || !DibHeaderFits(header))
        return nullptr;
    const DWORD colours = GetDibColorCount(&header);
    if (header.biSize + std::size_t{4} * colours != headerBytes)
        return nullptr;
    const auto* colourTable = reinterpret_cast<const RGBQUAD*>(block.data() + 4 + header.biSize);
    Dib* picture = NewDib(HeaderWidth(header), HeaderHeight(header), header.biBitCount, colours,
                          colours ? colourTable : nullptr, nullptr, header.biCompression == 1000);
    if (!picture)
        return nullptr;
    if (4 + headerBytes + picture->GetImageSize() != block.size()) {
        DeleteDib(picture);
        return nullptr;
    }
    std::memcpy(picture->bits, block.data() + 4 + headerBytes, picture->GetImageSize());
    return picture;
}

bool WriteAll(int fd, const BYTE* data, std::size_t size)
{
    off_t at = 0;
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size, at);
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
        at += written;
    }
    return true;
}

bool OpenCopyFile(CQORPhotoEditorPage& page, const std::string& folder)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "QOR%08llx.tmp", static_cast<unsigned long long>(random() & 0xFFFFFFFFu));
        const std::string path = (std::filesystem::path(folder) / name).string();
        LONG error = 0;
        std::FILE* stream = files::CreatePrivateFile(path, &error);
        if (!stream) {
            if (error == ERROR_FILE_EXISTS)
                continue;
            return false;
        }
        std::fclose(stream);
        const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            ::unlink(path.c_str());
            return false;
        }
        page.temporaryFileName = path;
        page.file = fd;
        return true;
    }
    return false;
}

} // namespace

CQORPhotoEditorPage::~CQORPhotoEditorPage()
{
    DeletePageCopy(*this);
}

bool SavePageCopy(CQORPhotoEditorPage& page, const Dib& picture, const std::string& folder)
{
    if (!picture.header || !picture.bits)
        return false;
    // A copy being rewritten is not the page's until the new bytes are all out.
    page.hasCopy = 0;
    if (page.file < 0 && !OpenCopyFile(page, folder))
        return false;
    const std::vector<BYTE> packed = PackPicture(picture);
    uLongf compressedSize = compressBound(static_cast<uLong>(packed.size()));
    std::vector<BYTE> compressed(compressedSize);
    if (compress(compressed.data(), &compressedSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK)
        return false;
    if (!WriteAll(page.file, compressed.data(), compressedSize) ||
        ::ftruncate(page.file, static_cast<off_t>(compressedSize)) != 0)
        return false;
    page.packedSize = static_cast<long long>(packed.size());
    page.compressedSize = static_cast<long long>(compressedSize);
    page.hasCopy = 1;
    return true;
}

Dib* LoadPageCopy(const CQORPhotoEditorPage& page)
{
    if (!page.hasCopy || page.file < 0 || page.compressedSize <= 0 || page.packedSize <= 0)
        return nullptr;
    std::vector<BYTE> compressed(static_cast<std::size_t>(page.compressedSize));
    std::size_t got = 0;
    while (got < compressed.size()) {
        const ssize_t n = ::pread(page.file, compressed.data() + got, compressed.size() - got, static_cast<off_t>(got));
        if (n <= 0)
            return nullptr;
        got += static_cast<std::size_t>(n);
    }
    std::vector<BYTE> packed(static_cast<std::size_t>(page.packedSize));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    // Anything short of the whole picture is no picture.
    if (uncompress(packed.data(), &packedSize, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK ||
        packedSize != packed.size())
        return nullptr;
    return UnpackPicture(packed);
}

void DeletePageCopy(CQORPhotoEditorPage& page)
{
    if (page.file >= 0) {
        ::close(page.file);
        page.file = -1;
    }
    if (!page.temporaryFileName.empty()) {
        ::unlink(page.temporaryFileName.c_str());
        page.temporaryFileName.clear();
    }
    page.hasCopy = 0;
    page.packedSize = 0;
    page.compressedSize = 0;
}

bool IsAnyPageChanged(bool hasPicture, const std::vector<std::unique_ptr<CQORPhotoEditorPage>>& pages)
{
    if (!hasPicture)
        return false;
    for (const auto& page : pages)
        if (page->modified || page->hasCopy)
            return true;
    return false;
}

std::string PageExportName(const std::string& path, int index, int count, const std::string& extension)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    const bool dotInName = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = dotInName ? path.substr(0, dot) : path;
    const int digits = static_cast<int>(std::to_string(count + 1).size());
    char number[32];
    std::snprintf(number, sizeof number, "%0*d", digits, index + 1);
    return stem + "_p" + number + "." + extension;
}

int ZoomToFitIndex(int clientWidth, int clientHeight, int width, int height)
{
    if (width <= 0 || height <= 0)
        return kActualSizeZoom;
    // Compared as integers, so that 1:4 fits a ratio of exactly 0.25; 1:1 is the largest.
    for (int index = kActualSizeZoom; index >= 0; --index) {
        const ZoomLevel& level = ZoomTableEntry(index);
        if (static_cast<long long>(level.numerator) * width <=
                static_cast<long long>(level.denominator) * clientWidth &&
            static_cast<long long>(level.numerator) * height <=
                static_cast<long long>(level.denominator) * clientHeight)
            return index;
    }
    return 0;
}

int ZoomInIndex(int index)
{
    return index >= kZoomLevels - 1 ? index : index + 1;
}

int ZoomOutIndex(int index)
{
    return index <= 0 ? index : index - 1;
}

std::string SuggestedSaveName(bool readOnly, const std::string& currentPath, const std::string& displayPath,
                              int counter, bool* usedCounter)
{
    if (usedCounter)
        *usedCounter = false;
    std::string name = readOnly ? currentPath : displayPath;
    if (!readOnly) {
        const std::size_t doubled = name.find(".bmp.bmp");
        if (doubled != std::string::npos)
            name.erase(doubled, 4);
    }
    if (name.empty()) {
        if (usedCounter)
            *usedCounter = true;
        return "Image" + std::to_string(counter + 1);
    }
    return std::filesystem::path(name).filename().string();
}

std::vector<std::string> SplitPathList(const std::string& text, int maximum)
{
    const std::size_t limit = maximum < 0 ? 1000000 : static_cast<std::size_t>(maximum);
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (entries.size() < limit) {
        // Lists written here end their lines with "\n" alone; both forms are taken.
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break;
        std::string entry = text.substr(start, end - start);
        if (!entry.empty() && entry.back() == '\r')
            entry.pop_back();
        if (!entry.empty())
            entries.push_back(entry);
        start = end + 1;
    }
    return entries;
}

bool IsOwnTemporaryFile(const std::string& path, const std::vector<std::string>& ownFolders)
{
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::canonical(std::filesystem::path(path).parent_path(), error);
    if (error || path.empty())
        return false;
    for (const std::string& folder : ownFolders) {
        if (folder.empty())
            continue;
        std::error_code folderError;
        const std::filesystem::path own = std::filesystem::canonical(folder, folderError);
        if (!folderError && own == parent)
            return true;
    }
    return false;
}

#include "model/DiscIndex.h"

#include "core/WindowUtils.h"
#include "imaging/Dib.h"
#include "imaging/Scaler.h"
#include "model/FolderFactory.h"
#include "platform/files/Paths.h"
#include "platform/files/ReadOnlyFile.h"
#include "plugins/host/Image.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

// The index and folder files, read front to back through a block filled as far as a read
// asks; no read goes past the file's size.
class DiscIndexFile {
public:
    bool Open(const std::string& filePath)
    {
        position_ = 0;
        return !filePath.empty() && block_.Open(filePath, 0, 0, kLargestFile) == ERROR_SUCCESS;
    }
    std::uint64_t Remaining() const { return block_.Size() - position_; }
    bool Seek(std::uint64_t position)
    {
        if (position > block_.Size())
            return false;
        position_ = position;
        return true;
    }
    bool Read(void* buffer, std::uint64_t count)
    {
        if (count > Remaining() || !block_.Ensure(position_ + count))
            return false;
        std::memcpy(buffer, block_.Data() + position_, static_cast<std::size_t>(count));
        position_ += count;
        return true;
    }

private:
    static constexpr std::uint64_t kLargestFile = std::uint64_t{1} << 32;
    FileBlock block_;
    std::uint64_t position_ = 0;
};

namespace {

constexpr std::size_t kFieldBytes = 260;
constexpr std::size_t kFolderHeadBytes = 24;
constexpr const char* kFolderFileExtension = "DFT";
constexpr const char* kThumbnailStoreExtension = "DTF";

void SetSignature(BYTE* signature, BYTE section)
{
    std::memcpy(signature, kDiscSectionPrefix, sizeof(kDiscSectionPrefix));
    signature[7] = section;
}

bool HasSignature(const BYTE* bytes, BYTE section)
{
    BYTE expected[8];
    SetSignature(expected, section);
    return std::memcmp(bytes, expected, sizeof(expected)) == 0;
}

// Up to 259 bytes of the text, cut where a character begins, and a terminator.
void CopyField(char* field, const char* text)
{
    const std::string cut = CutOnCharacter(text ? text : "", kFieldBytes - 1);
    std::memcpy(field, cut.c_str(), cut.size() + 1);
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsWithoutCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsDriveRoot(std::string_view path)
{
    return path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
           path[1] == ':' && IsSeparator(path[2]);
}

// The part of a record path that lies below the disc root.
std::string_view PathBelowRoot(std::string_view recordPath, std::string_view root)
{
    while (root.size() > 1 && root.back() == '/')
        root.remove_suffix(1);
    if (IsDriveRoot(recordPath))
        return recordPath.substr(3);
    if (!root.empty() && recordPath.substr(0, root.size()) == root &&
        (recordPath.size() == root.size() || IsSeparator(recordPath[root.size()])))
        return recordPath.substr(root.size());
    if (!recordPath.empty() && recordPath.front() == '/') {
        // The mount point of another drive, which ends where the disc's own components begin.
        const std::size_t below = recordPath.find('\\');
        return below == std::string_view::npos ? std::string_view() : recordPath.substr(below);
    }
    return recordPath;
}

// The record's own texts: a 16-bit length, then that many bytes; length 0 is no text.
bool ReadText(DiscIndexFile& file, std::unique_ptr<char[]>* text)
{
    WORD length = 0;
    if (!ReadExact(file, &length, sizeof(length)))
        return false;
    if (length == 0)
        return true;
    auto bytes = std::make_unique<char[]>(std::size_t{length} + 1);
    if (!ReadExact(file, bytes.get(), length))
        return false;
    bytes[length] = '\0';
    *text = std::move(bytes);
    return true;
}

// A picture source over its own copy of a stored thumbnail, so that the picture outlives the
// store it came from; its name chooses the decoder.
class StoredThumbnailSource : public ImageSource {
public:
    StoredThumbnailSource(const BYTE* bytes, std::size_t length) : copy_(bytes, bytes + length)
    {
        data_ = copy_.data();
        size_ = copy_.size();
        available_ = size_;
    }
    const char* GetName(int* nameOnly) override
    {
        if (nameOnly)
            *nameOnly = 1;
        return "img.jpg";
    }

private:
    std::vector<BYTE> copy_;
};

std::unique_ptr<Image> ThumbnailFromDib(PlugInManager& manager, const BYTE* data, int length, int width, int height,
                                        bool* tooShort)
{
    // The colour count of a 24-bit header is not read; the store keeps its own bytes.
    std::vector<BYTE> copy(data, data + length);
    BITMAPINFOHEADER header{};
    if (copy.size() >= sizeof(header)) {
        std::memcpy(&header, copy.data(), sizeof(header));
        if (header.biBitCount == 24) {
            header.biClrUsed = 0;
            std::memcpy(copy.data(), &header, sizeof(header));
        }
    }
    // Every size (rows from width, height and depth, the colour table) is checked against the
    // item's length; biSizeImage is not trusted.
    std::unique_ptr<Dib, void (*)(Dib*)> dib(DibFromPackedBlock(copy.data(), copy.size()), &DeleteDib);
    *tooShort = !dib;
    if (!dib)
        return nullptr;
    const int dibWidth = dib->GetWidth(), dibHeight = dib->GetHeight();
    if (dibWidth > width || dibHeight > height) {
        int fitWidth = 0, fitHeight = 0;
        FitPageIntoBox(width, height, dibWidth, dibHeight, &fitWidth, &fitHeight);
        dib.reset(ScaleDib(dib.get(), fitWidth, fitHeight, kScaleAverageSharpened, nullptr, nullptr));
        if (!dib)
            return nullptr;
    }
    auto image = std::make_unique<Image>(manager, nullptr, false);
    if (!image->SetFromDib(dib.get(), dib->GetWidth(), dib->GetHeight()))
        return nullptr;
    return image;
}

std::unique_ptr<Image> ThumbnailFromJpeg(PlugInManager& manager, const BYTE* data, int length, double scale,
                                         int width, int height)
{
    auto image = std::make_unique<Image>(manager, new StoredThumbnailSource(data, length), true);
    DecodeOptions options;
    options.targetWidth = width;
    options.targetHeight = height;
    options.gamma = scale;
    const int depth = GetScreenColorDepth();
    options.targetDepth = depth > 0 ? depth : 24;
    options.dither = options.targetDepth == 8 ? 2 : options.targetDepth == 16 ? 1 : 0;
    image->Decode(options);
    return image;
}

} // namespace

// ---- Records

PictItem::PictItem()
{
    std::memset(&block, 0, sizeof(block));
}

PictItem::PictItem(const char* picturePath) : PictItem()
{
    block.blockLength = sizeof(block);
    std::fill(std::begin(block.initialised), std::end(block.initialised), WORD{256});
    block.thumbnails[0] = block.thumbnails[1] = -1;
    const std::size_t length = picturePath ? std::strlen(picturePath) : 0;
    path = std::make_unique<char[]>(length + 1);
    if (length)
        std::memcpy(path.get(), picturePath, length);
    path[length] = '\0';
}

int PictItem::Read(DiscIndexFile& file)
{
    if (!ReadExact(file, &block, sizeof(block)) || !ReadText(file, &path) || !ReadText(file, &notes) ||
        !ReadText(file, &third))
        return -1;
    if ((block.flags & kPictImageInfoFilled) && !ReadText(file, &fourth))
        return -1;
    return 0;
}

void FreePictItem(PictItem* item)
{
    delete item;
}

ImageFolder::ImageFolder(const char* folderName, const char* parent, std::int32_t parentFolder,
                         std::int32_t folderDepth)
{
    CopyField(name, folderName);
    CopyField(parentPath, parent);
    parentIndex = parentFolder;
    depth = folderDepth;
}

bool GetImageFolderPath(std::string* out, const Table<ImageFolder>& folders, std::int32_t i)
{
    const std::int32_t count = folders.GetCount();
    if (i < 0 || i >= count)
        return true;
    // From folder i up to the folder below the root; a chain longer than the table repeats.
    std::vector<std::int32_t> chain{i};
    for (std::int32_t at = i; folders[at]->parentIndex != 0;) {
        at = folders[at]->parentIndex;
        if (at < 0 || at >= count)
            break;
        if (static_cast<std::int32_t>(chain.size()) >= count)
            return false;
        chain.push_back(at);
    }
    std::string path;
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        if (!path.empty())
            path += '\\';
        path += folders[*at]->name;
    }
    *out += path;
    return true;
}

bool ReadExact(DiscIndexFile& file, void* buffer, std::uint64_t count)
{
    return file.Read(buffer, count);
}

// ---- The index

DiscIndex::DiscIndex() : pictures(Table<PictItem, PictItem*>::kDefaultCapacity, &FreePictItem)
{
    pictures.SetOwnsItems(true);
    folders.SetOwnsItems(true);
    std::memset(&header, 0, sizeof(header));
    SetSignature(header.signature, kDiscIndexSection);
    header.headerLength = sizeof(header);
}

DiscIndex::~DiscIndex()
{
    if (store)
        store->Close();
}

void DiscIndex::SetPath(const char* indexPath)
{
    path = indexPath ? indexPath : "";
}

std::string DiscIndex::CompanionPath(const char* extension) const
{
    const std::string_view name = files::FileName(path);
    if (name.empty())
        return {};
    const std::size_t dot = name.rfind('.');
    const std::string stem(name.substr(0, dot == std::string_view::npos ? name.size() : dot));
    const std::string folder = files::ParentPath(path);
    std::string found = FindNameWithoutCase(folder.empty() ? "." : folder, stem + "." + extension);
    return found.empty() ? std::string() : files::Join(folder, found);
}

int DiscIndex::ReadHeader(DiscIndexFile& file)
{
    headerValid = ReadExact(file, &header, sizeof(header)) && HasSignature(header.signature, kDiscIndexSection);
    return headerValid ? 0 : -1;
}

int DiscIndex::ReadPictures(DiscIndexFile& file)
{
    pictures.RemoveAll();
    // The records follow the 5648 header bytes whatever the header says its length is.
    std::uint32_t read = 0;
    if (file.Seek(kDiscIndexHeaderBytes)) {
        for (; read < header.pictureCount; ++read) {
            auto item = std::make_unique<PictItem>();
            if (item->Read(file) != 0)
                break;
            pictures.Add(item.release());
        }
    }
    picturesComplete = read == header.pictureCount;
    return 0;
}

int DiscIndex::ReadFolders(DiscIndexFile& file)
{
    folders.RemoveAll();
    BYTE signature[8];
    std::uint32_t count = 0;
    if (!ReadExact(file, signature, sizeof(signature)) || !HasSignature(signature, kFolderFileSection) ||
        !ReadExact(file, &count, sizeof(count)) || std::uint64_t{count} * kFolderHeadBytes > file.Remaining())
        return -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t head[6];
        if (!ReadExact(file, head, sizeof(head)))
            break;
        const std::uint32_t nameLength = head[4], parentLength = head[5];
        if (nameLength >= kFieldBytes || parentLength >= kFieldBytes ||
            std::uint64_t{nameLength} + parentLength > file.Remaining())
            break;
        auto folder = std::make_unique<ImageFolder>();
        folder->selected = static_cast<std::int32_t>(head[0]);
        folder->hasPictures = static_cast<std::int32_t>(head[1]);
        folder->depth = static_cast<std::int32_t>(head[2]);
        folder->parentIndex = static_cast<std::int32_t>(head[3]);
        if (!ReadExact(file, folder->name, nameLength) || !ReadExact(file, folder->parentPath, parentLength))
            break;
        folders.Add(folder.release());
    }
    if (static_cast<std::uint32_t>(folders.GetCount()) == count)
        return 0;
    folders.RemoveAll();
    return -1;
}

int DiscIndex::Read(int parts)
{
    if (parts == kReadPictures && !headerValid)
        parts = kReadHeader | kReadPictures;
    int result = 0;
    {
        DiscIndexFile file;
        if (!file.Open(path))
            return -1;
        if (parts & kReadHeader)
            result = ReadHeader(file);
        if ((parts & kReadPictures) && result == 0)
            ReadPictures(file);
    }
    if (header.kind != kDiscOther)
        return result;
    DiscIndexFile folderFile;
    if (!folderFile.Open(CompanionPath(kFolderFileExtension)))
        return -1;
    return result == 0 ? ReadFolders(folderFile) : result;
}

int DiscIndex::OpenThumbnailStore()
{
    if (store)
        store->Close();
    store.reset();
    auto opened = std::make_unique<ThumbnailStore>();
    BYTE signature[8];
    SetSignature(signature, kThumbnailStoreSection);
    DWORD words[2];
    std::memcpy(words, signature, sizeof(words));
    opened->SetSignature(words[0], words[1]);
    const std::string storePath = CompanionPath(kThumbnailStoreExtension);
    if (!storePath.empty() &&
        opened->Open(storePath, ThumbnailStore::kOpenReadOnly | ThumbnailStore::kOpenCheckSignature) == 0)
        store = std::move(opened);
    return 0;
}

std::unique_ptr<Image> DiscIndex::LoadThumbnail(PictItem* record, bool second, double scale, int width, int height)
{
    if (!store || !record)
        return nullptr;
    LONG& entry = record->block.thumbnails[second ? 1 : 0];
    if (entry == -1)
        return nullptr;
    const BYTE* data = nullptr;
    int kind = 0, length = 0;
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    std::unique_ptr<Image> image;
    if (store->GetRecord(entry, &data, &kind, &length) == 0 && manager) {
        if (kind == kThumbnailPackedDib) {
            bool tooShort = false;
            image = ThumbnailFromDib(*manager, data, length, width, height, &tooShort);
            if (tooShort)
                return nullptr;
        } else if (kind == kThumbnailJpeg) {
            image = ThumbnailFromJpeg(*manager, data, length, scale, width, height);
        }
    }
    if (!image) {
        entry = -1;
        modified = true;
    }
    return image;
}

// ---- Paths on a disc

std::string CutOnCharacter(const std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    std::size_t length = bytes;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return text.substr(0, length);
}

std::string FindNameWithoutCase(const std::string& folder, const std::string& name)
{
    if (files::Exists(files::Join(folder, name)))
        return name;
    std::vector<std::string> names;
    if (files::ListFolder(folder, &names) != ERROR_SUCCESS)
        return {};
    std::sort(names.begin(), names.end());
    for (const std::string& candidate : names)
        if (EqualsWithoutCase(candidate, name))
            return candidate;
    return {};
}

std::string RecordPathBelowRoot(const char* recordPath, const std::string& root)
{
    return recordPath ? std::string(PathBelowRoot(recordPath, root)) : std::string();
}

bool ResolveDiscPath(const std::string& root, const char* recordPath, std::string* filePath)
{
    if (root.empty() || !recordPath)
        return false;
    std::string_view below = PathBelowRoot(recordPath, root);
    std::string resolved = root;
    while (!below.empty()) {
        const std::size_t end = std::find_if(below.begin(), below.end(), IsSeparator) - below.begin();
        const std::string component(below.substr(0, end));
        below.remove_prefix(std::min(end + 1, below.size()));
        if (component.empty() || component == ".")
            continue;
        if (component == "..")
            return false;
        const std::string found = FindNameWithoutCase(resolved, component);
        resolved = files::Join(resolved, found.empty() ? component : found);
    }
    *filePath = std::move(resolved);
    return true;
}

// The disc image sources: what every kind shares, the items and their picture source, and the
// Picture CD and other-disc kinds. The Photo CD kind is in PhotoCDDisc.cpp.

#include "model/DiscSources.h"

#include "core/ProgressDialog.h"
#include "model/FileFolder.h"
#include "model/FolderFactory.h"
#include "model/ModelResources.h"
#include "platform/base/Time.h"
#include "platform/files/Paths.h"
#include "plugins/host/Image.h"

#include <QDialog> // the progress dialog's header holds a pointer to one

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <strings.h>
#include <vector>

namespace {

// The system's answers, kept for as long as the program runs.
DiscVolumes gSystemVolumes;
std::atomic<DiscVolumes*> gVolumes{nullptr};

constexpr std::size_t kInfoCdLine = 255;
constexpr int kPictureCdDateLength = 19;
constexpr int kVolumeLabelBytes = 12;
constexpr int kSerialTextBytes = 20;

// The number with which a file name begins; 0 when it begins otherwise.
DWORD LeadingNumber(const std::string& name)
{
    DWORD number = 0;
    for (char c : name) {
        if (c < '0' || c > '9' || number > 429496728u)
            break;
        number = number * 10 + static_cast<DWORD>(c - '0');
    }
    return number;
}

bool IndexHasPath(const DiscIndex& index, const std::string& path)
{
    for (std::int32_t i = 0; i < index.pictures.GetCount(); ++i) {
        const char* listed = index.pictures[i]->path.get();
        if (listed && strcasecmp(listed, path.c_str()) == 0)
            return true;
    }
    return false;
}

WORD Clamp16(LONG value)
{
    return static_cast<WORD>(std::clamp<LONG>(value, 0, 0xFFFF));
}

// Width, height, image information, depth, format and pages from the picture, time and size
// from its file; the image information flag is set. A picture that cannot be opened reads as 0.
void FillFromPicture(PictItem* record, const std::string& file)
{
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    if (manager) {
        Image image(*manager, file.c_str());
        record->block.width = Clamp16(image.GetPageWidth(0));
        record->block.height = Clamp16(image.GetPageHeight(0));
        record->block.infoFlags = image.GetInfoFlags();
        record->block.bitsPerPixel = static_cast<BYTE>(std::clamp(image.GetPageBitsPerPixel(0), 0, 255));
        record->block.formatCode = image.GetFormatCode();
        record->block.pageCount = Clamp16(image.GetPageCount());
    }
    files::FileFacts facts;
    if (files::GetFileFacts(file, &facts, true) == ERROR_SUCCESS) {
        record->block.fileTime = facts.lastWrite;
        record->block.SetFileSize(facts.size);
    }
    record->block.flags |= kPictImageInfoFilled;
}

// Adds the record, marks the index changed and reports; false when the callback stops.
bool AddRecord(DiscIndex* index, std::unique_ptr<PictItem> record, DiscProgressCallback progress, void* userData,
               int current, int total)
{
    index->pictures.Add(record.release());
    index->modified = true;
    return !progress || progress(userData, current, total) != 0;
}

// A record path joined in the disc's own form: one backslash between folder and name.
std::string JoinRecordPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    std::string joined = folder;
    if (joined.back() != '\\' && joined.back() != '/')
        joined += '\\';
    return joined + (name.size() && name.front() == '\\' ? name.substr(1) : name);
}

// The volume's label cut to the 11 bytes its field holds, on a character boundary.
std::string ShortLabel(const std::string& label)
{
    return CutOnCharacter(label, kVolumeLabelBytes - 1);
}

void CopyText(char* field, std::size_t size, const std::string& text)
{
    const std::string cut = CutOnCharacter(text, size - 1);
    std::memcpy(field, cut.c_str(), cut.size() + 1);
}

// A picture file's item decoded fitted to the box: Picture CDs decode at once, other discs too
// unless the picture is a TIFF file, decoded 100 rows at a time.
std::unique_ptr<Image> DecodeItem(PhotoItem* item, int width, int height, bool inSteps, bool* decoded)
{
    std::unique_ptr<Image> image = CreateDiscItemImage(item);
    *decoded = false;
    if (!image)
        return nullptr;
    DecodeOptions options;
    options.targetWidth = width;
    options.targetHeight = height;
    *decoded = inSteps ? DecodePageInSteps(*image, options) : image->Decode(options) != 0;
    return image;
}

// The decoded page's bitmap as the item's thumbnail.
bool KeepThumbnail(PhotoItem* item, Image& image)
{
    HBITMAP bitmap = image.GetPageBitmap(-1);
    item->thumbnail.Free();
    item->thumbnail.Clear();
    return bitmap && item->thumbnail.FromBitmap(bitmap);
}

} // namespace

// ---- Shared helpers

bool DiscVolumes::GetVolume(const std::string& root, files::VolumeInfo* info)
{
    return files::GetVolumeInfo(root, info) == ERROR_SUCCESS;
}

bool DiscVolumes::GetTotalBytes(const std::string& root, std::uint64_t* total)
{
    return files::GetDiskSpace(root, nullptr, total) == ERROR_SUCCESS;
}

bool DiscVolumes::GetFreeBytes(const std::string& root, std::uint64_t* free)
{
    return files::GetDiskSpace(root, free, nullptr) == ERROR_SUCCESS;
}

std::vector<std::string> DiscVolumes::ListDriveRoots()
{
    std::vector<files::MountEntry> mounts;
    std::vector<std::string> roots;
    if (files::ReadMountTable(&mounts) != ERROR_SUCCESS)
        return roots;
    for (const files::MountEntry& mount : mounts) {
        files::VolumeInfo volume;
        if (!files::IsUserVisibleMount(mount) || !GetVolume(mount.mountPoint, &volume))
            continue;
        if ((volume.removable || volume.optical) &&
            std::find(roots.begin(), roots.end(), mount.mountPoint) == roots.end())
            roots.push_back(mount.mountPoint);
    }
    return roots;
}

DiscVolumes& GetDiscVolumes()
{
    DiscVolumes* volumes = gVolumes.load();
    return volumes ? *volumes : gSystemVolumes;
}

void SetDiscVolumes(DiscVolumes* volumes)
{
    gVolumes.store(volumes);
}

std::string FormatVolumeSerial(DWORD serial)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%04X-%04X", static_cast<unsigned>(serial >> 16),
                  static_cast<unsigned>(serial & 0xFFFF));
    return text;
}

bool UnixSecondsToLocalFileTime(std::uint32_t seconds, FILETIME* out)
{
    SYSTEMTIME epoch{};
    epoch.wYear = 1970;
    epoch.wMonth = 1;
    epoch.wDay = 1;
    FILETIME utc, local;
    if (!SystemTimeToFileTime(&epoch, &utc) || !FileTimeToLocalFileTime(&utc, &local))
        return false;
    *out = U64ToFileTime(FileTimeToU64(local) + std::uint64_t{seconds} * kFileTimeTicksPerSecond);
    return true;
}

bool ReadInfoCdValue(const char* key, std::string* out, int maximum, const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string line;
    while (std::getline(file, line)) {
        if (line.size() > kInfoCdLine)
            line.resize(kInfoCdLine);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        const std::size_t equals = line.find('=', 1);
        if (equals == std::string::npos || strcasecmp(line.substr(0, equals - 1).c_str(), key) != 0)
            continue;
        const std::string value = equals + 2 < line.size() ? line.substr(equals + 2) : std::string();
        *out = CutOnCharacter(value, maximum > 0 ? static_cast<std::size_t>(maximum - 1) : 0);
        break;
    }
    return true;
}

// ---- The disc base

Ambryx::Ambryx(const char* root) : root_(root ? root : "") {}

std::string Ambryx::DiscFile(const char* recordPath) const
{
    std::string file;
    return ResolveDiscPath(root_, recordPath, &file) ? file : std::string();
}

bool Ambryx::BeginDiscInfo(DiscIndexHeader* header)
{
    if (!IsPresent())
        return false;
    header->kind = GetKind();
    FILETIME date;
    if (GetDiscDate(&date)) {
        header->date = date;
        header->flags |= kDiscDateValid;
    }
    return true;
}

// ---- Items

PhotoItem::PhotoItem(DiscIndex* discIndex, PictItem* pictItem, const Ambryx* discObject)
    : record(pictItem), index(discIndex), disc(discObject)
{
}

PhotoItem::~PhotoItem()
{
    thumbnail.Free();
}

const char* PhotoItem::GetFilePath()
{
    // Below the root of the disc object that reads the item, which is the drive that holds the
    // disc, whatever other drives hold.
    filePath = disc && record ? disc->DiscFile(record->path.get()) : std::string();
    return filePath.c_str();
}

PhotoCDItem::~PhotoCDItem()
{
    // The thumbnail's rows lie in the block: the header goes first, the block after it.
    thumbnail.Free();
    thumbnail.Clear();
    if (block) {
        GlobalUnlock(block);
        photocd::FreeImage(block);
    }
}

namespace {

template <class Item> std::unique_ptr<PhotoItem> MakeItem(DWORD kind, DiscIndex* index, PictItem* record,
                                                          const Ambryx* disc)
{
    if (!index || index->header.kind != kind)
        return nullptr;
    return std::make_unique<Item>(index, record, disc);
}

} // namespace

std::unique_ptr<PhotoItem> CreatePhotoCDItem(DiscIndex* index, PictItem* record, const Ambryx* disc)
{
    return MakeItem<PhotoCDItem>(kDiscPhotoCD, index, record, disc);
}

std::unique_ptr<PhotoItem> CreatePictureCDItem(DiscIndex* index, PictItem* record, const Ambryx* disc)
{
    return MakeItem<PictureCDItem>(kDiscPictureCD, index, record, disc);
}

std::unique_ptr<PhotoItem> CreateGenericCDItem(DiscIndex* index, PictItem* record, const Ambryx* disc)
{
    return MakeItem<GenericCDItem>(kDiscOther, index, record, disc);
}

std::unique_ptr<PhotoItem> CreateDiscItem(DiscIndex* index, PictItem* record, const Ambryx* disc)
{
    if (!index)
        return nullptr;
    switch (index->header.kind) {
    case kDiscPhotoCD:
        return CreatePhotoCDItem(index, record, disc);
    case kDiscPictureCD:
        return CreatePictureCDItem(index, record, disc);
    case kDiscOther:
        return CreateGenericCDItem(index, record, disc);
    default:
        return nullptr;
    }
}

PhotoImageSource::PhotoImageSource(PhotoItem* photoItem)
    : FileImageSource(photoItem ? photoItem->GetFilePath() : "", 0, 0), item_(photoItem)
{
}

const char* PhotoImageSource::GetName(int* nameOnly)
{
    if (nameOnly)
        *nameOnly = 0;
    return item_ ? item_->GetFilePath() : "";
}

std::unique_ptr<Image> CreateDiscItemImage(PhotoItem* item)
{
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    if (!manager)
        return nullptr;
    return std::make_unique<Image>(*manager, new PhotoImageSource(item), true);
}

// ---- Picture CD

PictureCDDisc::PictureCDDisc(const char* root) : Ambryx(root)
{
    files::VolumeInfo volume;
    if (GetDiscVolumes().GetVolume(root_, &volume))
        label_ = ShortLabel(volume.label);
    ReadInfoCdValue("Date", &date_, kPictureCdDateLength + 1, DiscFile(kInfoPath));
}

std::unique_ptr<Ambryx> CreatePictureCDDisc(const char* root)
{
    auto disc = std::make_unique<PictureCDDisc>(root);
    std::string kind;
    if (!ReadInfoCdValue("Disc", &kind, 80, disc->DiscFile(PictureCDDisc::kInfoPath)) ||
        strcasecmp(kind.c_str(), "KODAK PICTURE CD") != 0 || !files::IsFolder(disc->DiscFile(PictureCDDisc::kPicturesPath)))
        return nullptr;
    return disc;
}

bool PictureCDDisc::IsSameDisc(const DiscIndexHeader& header)
{
    return header.kind == kDiscPictureCD && (label_ == header.serialText || date_ == header.serialText);
}

bool PictureCDDisc::IsPresent()
{
    const std::string info = DiscFile(kInfoPath);
    std::string date;
    ReadInfoCdValue("Date", &date, kPictureCdDateLength + 1, info);
    return date == date_ && files::Exists(info) && files::IsFolder(DiscFile(kPicturesPath));
}

bool PictureCDDisc::GetDiscDate(FILETIME* date)
{
    std::string text;
    ReadInfoCdValue("Date", &text, 80, DiscFile(kInfoPath));
    if (text.size() < static_cast<std::size_t>(kPictureCdDateLength))
        return false;
    // 2004-05-06 07:08:09: the numbers at 0, 5, 8, 11, 14 and 17, taken as they stand.
    auto number = [&text](std::size_t at) { return static_cast<WORD>(std::atoi(text.c_str() + at)); };
    SYSTEMTIME time{};
    time.wYear = number(0);
    time.wMonth = number(5);
    time.wDay = number(8);
    time.wHour = number(11);
    time.wMinute = number(14);
    time.wSecond = number(17);
    return SystemTimeToFileTime(&time, date) != FALSE;
}

bool PictureCDDisc::GetSerialText(std::string* text)
{
    *text = serialText_;
    return true;
}

bool PictureCDDisc::GetDiscInfo(DiscIndexHeader* header, std::string* label)
{
    if (!BeginDiscInfo(header))
        return false;
    header->rootPath[0] = '\0';
    files::VolumeInfo volume;
    if (GetDiscVolumes().GetVolume(root_, &volume)) {
        CopyText(header->label, sizeof(header->label), volume.label);
        header->serialNumber = volume.serial;
    }
    CopyText(header->rootPath, sizeof(header->rootPath), root_);
    serialText_ = CutOnCharacter(FormatVolumeSerial(header->serialNumber), kSerialTextBytes - 1);
    CopyText(header->serialText, sizeof(header->serialText), serialText_);
    return true;
}

bool PictureCDDisc::LoadImage(PhotoItem* item, int width, int height, std::unique_ptr<Image>* image)
{
    bool decoded = false;
    *image = DecodeItem(item, width, height, false, &decoded);
    return *image != nullptr;
}

bool PictureCDDisc::LoadThumbnail(PhotoItem* item, int width, int height)
{
    bool decoded = false;
    std::unique_ptr<Image> image = DecodeItem(item, width, height, false, &decoded);
    return image && KeepThumbnail(item, *image);
}

int PictureCDDisc::Enumerate(DiscIndex* index, DiscProgressCallback progress, void* userData)
{
    const std::string pictures = DiscFile(kPicturesPath);
    std::vector<std::string> names, found;
    files::ListFolder(pictures, &names);
    for (const std::string& name : names)
        if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".jpg") == 0 &&
            !files::IsFolder(files::Join(pictures, name)))
            found.push_back(name);
    std::sort(found.begin(), found.end());
    int added = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const std::string recordPath = std::string(kPicturesPath) + "\\" + found[i];
        if (IndexHasPath(*index, recordPath))
            continue;
        auto record = std::make_unique<PictItem>(recordPath.c_str());
        record->block.pictureIndex = LeadingNumber(found[i]);
        FillFromPicture(record.get(), files::Join(pictures, found[i]));
        ++added;
        if (!AddRecord(index, std::move(record), progress, userData, static_cast<int>(i), static_cast<int>(found.size())))
            return -1;
    }
    index->header.pictureCount = static_cast<DWORD>(index->pictures.GetCount());
    return added;
}

// ---- Other discs

GenericCDDisc::GenericCDDisc(const char* root) : Ambryx(root), currentFolder_(root_)
{
    files::VolumeInfo volume;
    if (GetDiscVolumes().GetVolume(root_, &volume)) {
        label_ = ShortLabel(volume.label);
        serialText_ = CutOnCharacter(FormatVolumeSerial(volume.serial), kSerialTextBytes - 1);
    }
}

std::unique_ptr<Ambryx> CreateGenericCDDisc(const char* root)
{
    files::VolumeInfo volume;
    std::uint64_t total = 0;
    if (!root || !GetDiscVolumes().GetVolume(root, &volume) || !volume.optical ||
        !GetDiscVolumes().GetTotalBytes(root, &total) || total == 0)
        return nullptr;
    return std::make_unique<GenericCDDisc>(root);
}

bool GenericCDDisc::IsSameDisc(const DiscIndexHeader& header)
{
    return header.kind == kDiscOther && strcasecmp(header.serialText, serialText_.c_str()) == 0;
}

bool GenericCDDisc::IsPresent()
{
    std::uint64_t total = 0;
    return GetDiscVolumes().GetTotalBytes(root_, &total) && total != 0;
}

bool GenericCDDisc::GetDiscDate(FILETIME* date)
{
    // The latest change among the files directly in the root; a root that cannot be listed, or
    // whose first file cannot be read, has no date.
    std::vector<files::FolderChild> children;
    if (files::ListFolderFacts(root_, &children) != ERROR_SUCCESS)
        return false;
    std::sort(children.begin(), children.end(),
              [](const files::FolderChild& a, const files::FolderChild& b) { return a.name < b.name; });
    bool found = false;
    for (const files::FolderChild& child : children) {
        if (child.facts.isFolder)
            continue;
        files::FileFacts facts;
        if (files::GetFileFacts(files::Join(root_, child.name), &facts, true) != ERROR_SUCCESS)
            break;
        if (!found || CompareFileTime(&facts.lastWrite, date) > 0)
            *date = facts.lastWrite;
        found = true;
    }
    return found;
}

bool GenericCDDisc::GetSerialText(std::string* text)
{
    *text = serialText_;
    return true;
}

bool GenericCDDisc::GetDiscInfo(DiscIndexHeader* header, std::string* label)
{
    if (!BeginDiscInfo(header))
        return false;
    CopyText(header->serialText, sizeof(header->serialText), serialText_);
    files::VolumeInfo volume;
    if (GetDiscVolumes().GetVolume(root_, &volume)) {
        header->serialNumber = volume.serial;
        CopyText(header->label, sizeof(header->label), volume.label);
        if (label)
            *label = volume.label;
    }
    header->rootPath[0] = '\0';
    return true;
}

bool GenericCDDisc::LoadImage(PhotoItem* item, int width, int height, std::unique_ptr<Image>* image)
{
    bool decoded = false;
    *image = DecodeItem(item, width, height, true, &decoded);
    return decoded;
}

bool GenericCDDisc::LoadThumbnail(PhotoItem* item, int width, int height)
{
    bool decoded = false;
    std::unique_ptr<Image> image = DecodeItem(item, width, height, true, &decoded);
    return image && decoded && KeepThumbnail(item, *image);
}

int GenericCDDisc::Enumerate(DiscIndex* index, DiscProgressCallback progress, void* userData)
{
    int selected = 0;
    for (std::int32_t i = 0; i < index->folders.GetCount(); ++i)
        selected += index->folders[i]->selected == 1 ? 1 : 0;
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    int added = 0, k = 0;
    for (std::int32_t i = 0; i < index->folders.GetCount(); ++i) {
        const ImageFolder& folder = *index->folders[i];
        if (folder.selected == 0)
            continue;
        ++k;
        const std::string folderPath = JoinRecordPath(folder.parentPath, folder.name);
        currentFolder_ = DiscFile(folderPath.c_str());
        if (progress == &ProgressDialog::ProgressCallback && userData) {
            char detail[1024];
            std::snprintf(detail, sizeof(detail), ModelString(IDS_DISC_FOLDER_PROGRESS), currentFolder_.c_str(), k,
                          selected);
            static_cast<ProgressDialog*>(userData)->SetDetail(detail);
        }
        // The pictures directly in the folder that a decoder recognises.
        std::vector<files::FolderChild> children;
        if (currentFolder_.empty() || files::ListFolderFacts(currentFolder_, &children) != ERROR_SUCCESS)
            continue;
        std::sort(children.begin(), children.end(),
                  [](const files::FolderChild& a, const files::FolderChild& b) { return a.name < b.name; });
        std::vector<std::string> pictures;
        for (const files::FolderChild& child : children) {
            const std::string file = files::Join(currentFolder_, child.name);
            if (child.facts.isFolder || !manager || !IsDecodablePath(*manager, file.c_str()))
                continue;
            Image image(*manager, file.c_str());
            const DWORD format = image.GetFormatCode();
            if (format != 0 && format != 1)
                pictures.push_back(child.name);
        }
        for (std::size_t j = 0; j < pictures.size(); ++j) {
            const std::string recordPath = JoinRecordPath(folderPath, pictures[j]);
            if (IndexHasPath(*index, recordPath))
                continue;
            auto record = std::make_unique<PictItem>(recordPath.c_str());
            FillFromPicture(record.get(), files::Join(currentFolder_, pictures[j]));
            ++added;
            if (!AddRecord(index, std::move(record), progress, userData, static_cast<int>(j),
                           static_cast<int>(pictures.size())))
                return -1;
        }
    }
    index->header.pictureCount = static_cast<DWORD>(index->pictures.GetCount());
    return added;
}

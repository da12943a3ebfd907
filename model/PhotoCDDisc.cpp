// The Photo CD kind of the disc image sources, read through the Photo CD toolkit.

#include "model/DiscSources.h"

#include "model/FolderFactory.h"
#include "platform/files/Paths.h"
#include "plugins/host/Image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr int kThumbnailResolutionLimit = 96;
constexpr int kPhotoCDSerialTextBytes = 32;

// The size a Photo CD image is recorded with: standing pictures (codes 4 to 7) 2048 x 3072,
// lying ones 3072 x 2048.
void RecordedSize(int orientation, WORD* width, WORD* height)
{
    const bool standing = orientation >= 4 && orientation <= 7;
    *width = standing ? 2048 : 3072;
    *height = standing ? 3072 : 2048;
}

} // namespace

PhotoCDDisc::PhotoCDDisc(const char* root) : Ambryx(root) {}

std::unique_ptr<Ambryx> CreatePhotoCDDisc(const char* root)
{
    auto disc = std::make_unique<PhotoCDDisc>(root);
    if (!disc->ReadDiscInformation())
        return nullptr;
    return disc;
}

bool PhotoCDDisc::IsSameDisc(const DiscIndexHeader& header)
{
    return header.kind == kDiscPhotoCD && strcasecmp(header.serialText, serialText_.c_str()) == 0;
}

bool PhotoCDDisc::Open()
{
    int count = 0;
    return overview_.Open(DiscFile(kOverviewPath)) == 0 && overview_.GetImageCount(&count) == 0;
}

bool PhotoCDDisc::IsPresent()
{
    const std::string info = DiscFile(kInfoPath);
    photocd::DiscInfo again;
    return files::Exists(info) && files::Exists(DiscFile(kOverviewPath)) && files::IsFolder(DiscFile(kImagesPath)) &&
           photocd::ReadDiscInfo(info, &again) == 0 && std::memcmp(again.serial, info_.serial, sizeof(again.serial)) == 0;
}

bool PhotoCDDisc::GetDiscDate(FILETIME* date)
{
    UnixSecondsToLocalFileTime(info_.created, date);
    return true;
}

bool PhotoCDDisc::GetSerialText(std::string* text)
{
    *text = serialText_;
    return true;
}

bool PhotoCDDisc::GetDiscInfo(DiscIndexHeader* header, std::string* label)
{
    if (!BeginDiscInfo(header))
        return false;
    header->rootPath[0] = '\0';
    files::VolumeInfo volume;
    if (GetDiscVolumes().GetVolume(root_, &volume)) {
        const std::string cut = CutOnCharacter(volume.label, sizeof(header->label) - 1);
        std::memcpy(header->label, cut.c_str(), cut.size() + 1);
        header->serialNumber = volume.serial;
    }
    const std::string root = CutOnCharacter(root_, sizeof(header->rootPath) - 1);
    std::memcpy(header->rootPath, root.c_str(), root.size() + 1);
    // Kept as the disc's own serial text too, which the identity test compares.
    serialText_ = CutOnCharacter(FormatVolumeSerial(header->serialNumber), kPhotoCDSerialTextBytes - 1);
    std::memcpy(header->serialText, serialText_.c_str(), serialText_.size() + 1);
    return true;
}

int PhotoCDDisc::Enumerate(DiscIndex* index, DiscProgressCallback progress, void* userData)
{
    const int imageCount = info_.imageCount;
    const int total = std::max(0, imageCount - index->pictures.GetCount());
    int added = 0;
    while (index->pictures.GetCount() < imageCount) {
        const int n = index->pictures.GetCount();
        char recordPath[64];
        std::snprintf(recordPath, sizeof(recordPath), "%s\\IMG%04d.PCD", kImagesPath, n + 1);
        auto record = std::make_unique<PictItem>(recordPath);
        record->block.pictureIndex = static_cast<DWORD>(n);

        // The image pack's scan time, when it has one, is the picture's time.
        const std::string packPath = DiscFile(recordPath);
        photocd::Pack pack;
        photocd::PackInfo info;
        if (pack.Open(packPath) == 0 && pack.ReadInfo(&info) == 0 &&
            UnixSecondsToLocalFileTime(info.scanned, &record->block.fileTime))
            record->block.flags |= kPictFileTimeValid;
        pack.Close();

        if (overview_.SelectImage(n + 1) != 0)
            return -1;
        int orientation = 0;
        overview_.GetOrientation(&orientation);
        RecordedSize(orientation, &record->block.width, &record->block.height);
        record->block.infoFlags = 0;
        record->block.bitsPerPixel = 24;
        std::memcpy(&record->block.formatCode, "PCD", 4);
        record->block.pageCount = 1;
        files::FileFacts facts;
        if (files::GetFileFacts(packPath, &facts) == ERROR_SUCCESS)
            record->block.SetFileSize(facts.size);

        record->block.flags |= kPictImageInfoFilled;
        index->pictures.Add(record.release());
        index->modified = true;
        ++added;
        if (progress && !progress(userData, added, total))
            return -1;
    }
    index->header.pictureCount = static_cast<DWORD>(imageCount);
    return added;
}

// The item's picture from the overview pack: the 384 x 256 one for a box larger than 96 either
// way, else the 192 x 128 one. dib gets a copy of the header and points into the item's block.
bool PhotoCDDisc::LoadDib(PhotoItem* item, int width, int height, Dib* dib)
{
    auto* photo = dynamic_cast<PhotoCDItem*>(item);
    if (!photo || !photo->record || overview_.SelectImage(static_cast<int>(photo->record->block.pictureIndex) + 1) != 0)
        return false;
    overview_.SetResolution(width > kThumbnailResolutionLimit || height > kThumbnailResolutionLimit ? 1 : 0);
    HGLOBAL block = nullptr;
    if (overview_.LoadImage(&block) != 0)
        return false;
    photo->thumbnail.Free();
    photo->thumbnail.Clear();
    if (photo->block) {
        GlobalUnlock(photo->block);
        photocd::FreeImage(photo->block);
    }
    photo->block = block;
    auto* base = static_cast<BYTE*>(GlobalLock(block));
    BITMAPINFOHEADER header;
    if (!base || GlobalSize(block) < photocd::kPackedHeaderBytes)
        return false;
    std::memcpy(&header, base, sizeof(header));
    if (!DibHeaderFits(header) ||
        GlobalSize(block) - photocd::kPackedHeaderBytes < DibStride(header.biWidth, header.biBitCount) * HeaderHeight(header))
        return false;
    auto* copy = new BYTE[photocd::kPackedHeaderBytes];
    std::memcpy(copy, base, photocd::kPackedHeaderBytes);
    dib->Clear();
    dib->header = reinterpret_cast<BITMAPINFOHEADER*>(copy);
    dib->ownsHeader = TRUE;
    dib->bits = base + photocd::kPackedHeaderBytes;
    dib->ownsBits = FALSE;
    return true;
}

bool PhotoCDDisc::LoadThumbnail(PhotoItem* item, int width, int height)
{
    Dib dib;
    if (!LoadDib(item, width, height, &dib))
        return false;
    item->thumbnail = dib;
    return true;
}

bool PhotoCDDisc::LoadImage(PhotoItem* item, int width, int height, std::unique_ptr<Image>* image)
{
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    Dib dib;
    if (!manager || !LoadDib(item, width, height, &dib))
        return false;
    auto made = std::make_unique<Image>(*manager, nullptr, false);
    made->SetFromDib(&dib, dib.GetWidth(), dib.GetHeight());
    dib.Free();
    *image = std::move(made);
    return true;
}

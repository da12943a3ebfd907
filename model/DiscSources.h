#pragma once
// The disc image sources: a disc in a drive read as one of three kinds - PhotoCDDisc (Kodak
// Photo CD), PictureCDDisc (Kodak Picture CD) and GenericCDDisc (any other CD) - all derived
// from Ambryx. A disc object is made for one drive root (a mount point); it tells whether its
// disc is still there, describes the disc into an index header (kind, serial, label, date),
// lists its pictures as records of a DiscIndex, and decodes a picture fitted to a box. The
// makers are tried in that order; each gives none for a disc of another kind.
//
// Items (PhotoItem and its kinds) carry one record through one decode; their pictures are read
// through PhotoImageSource, a file source over the file that the record path names below the
// disc object's own root (ResolveDiscPath), never anything outside it.
//
// The volume questions (label, serial number, optical drive, size) go through DiscVolumes, so
// that tests can answer them for folders that stand for disc roots.
//
// Threads: a disc object and its items are used by one operation at a time on the
// user-interface thread.

#include "imaging/Dib.h"
#include "model/DiscIndex.h"
#include "platform/files/Volumes.h"
#include "platform/photocd/PhotoCD.h"
#include "plugins/host/ImageSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Image;
class PhotoItem;

// (user data, current number, total); 0 stops. The callers pass ProgressDialog::ProgressCallback
// with their progress dialog, whose detail line the enumeration of other discs then fills.
using DiscProgressCallback = int (*)(void* userData, int current, int total);

class DiscVolumes {
public:
    virtual ~DiscVolumes() = default;
    // The volume whose root is given (label, serial number, optical, removable); false when it
    // cannot be read.
    virtual bool GetVolume(const std::string& root, files::VolumeInfo* info);
    // The volume's size in bytes (0 for a drive without media); false when it cannot be read.
    virtual bool GetTotalBytes(const std::string& root, std::uint64_t* total);
    // The bytes still free on the volume; false when they cannot be read.
    virtual bool GetFreeBytes(const std::string& root, std::uint64_t* free);
    // The roots of the drives that may hold a disc - the mounted removable and optical
    // volumes - in the mount table's order; these stand for the drive letters C to Z.
    virtual std::vector<std::string> ListDriveRoots();
};
// The answers in force; SetDiscVolumes(nullptr) goes back to the system's.
DiscVolumes& GetDiscVolumes();
void SetDiscVolumes(DiscVolumes* volumes);

// "%08X" of the number with a hyphen after the fourth digit: 0xABC gives "0000-0ABC".
std::string FormatVolumeSerial(DWORD serial);
// 1 January 1970 as a FILETIME, shifted to local time, plus the seconds; false when a
// conversion fails.
bool UnixSecondsToLocalFileTime(std::uint32_t seconds, FILETIME* out);
// The value of the key in a Picture CD's text file of "key = value" lines (the key compared
// without case; the character before "=" and the one after it are taken for the spaces around
// it), cut to maximum - 1 bytes; out stays as it was when the key is missing. False only when
// the file cannot be opened.
bool ReadInfoCdValue(const char* key, std::string* out, int maximum, const std::string& path);

class Ambryx {
public:
    explicit Ambryx(const char* root);
    virtual ~Ambryx() = default;
    Ambryx(const Ambryx&) = delete;
    Ambryx& operator=(const Ambryx&) = delete;

    virtual DWORD GetKind() const = 0;
    // The header's kind is this kind and its serial text this disc's identity text.
    virtual bool IsSameDisc(const DiscIndexHeader& header) = 0;
    // Prepares the disc for reading; true when usable.
    virtual bool Open() = 0;
    // Decodes the item fitted to the box and keeps a copy as the item's thumbnail.
    virtual bool LoadThumbnail(PhotoItem* item, int width, int height) = 0;
    // A new picture of the item, decoded fitted to the box (Photo CD: at the nearest of its two
    // smallest sizes); the caller owns it.
    virtual bool LoadImage(PhotoItem* item, int width, int height, std::unique_ptr<Image>* image) = 0;
    virtual bool GetSerialText(std::string* text) = 0;
    virtual bool GetDiscDate(FILETIME* date) = 0;
    virtual bool IsPresent() = 0;
    // Kind, date, serial number, label, serial text and root path into the header; false when
    // the disc is not there. label, when given, receives an other disc's whole label.
    virtual bool GetDiscInfo(DiscIndexHeader* header, std::string* label) = 0;
    // Adds a record for every picture of the disc that the index does not list yet: the number
    // added, or -1 when the callback stopped it or the disc could not be read.
    virtual int Enumerate(DiscIndex* index, DiscProgressCallback progress, void* userData) = 0;

    const std::string& GetRoot() const { return root_; }
    // The file of a path in the disc's own form (see ResolveDiscPath); "" when it has none.
    std::string DiscFile(const char* recordPath) const;

protected:
    // Steps every kind takes first: false when the disc is gone; else the kind, and the date
    // with its flag when there is one.
    bool BeginDiscInfo(DiscIndexHeader* header);

    std::string root_;
};

class PhotoCDDisc : public Ambryx {
public:
    explicit PhotoCDDisc(const char* root);

    DWORD GetKind() const override { return kDiscPhotoCD; }
    bool IsSameDisc(const DiscIndexHeader& header) override;
    bool Open() override;
    bool LoadThumbnail(PhotoItem* item, int width, int height) override;
    bool LoadImage(PhotoItem* item, int width, int height, std::unique_ptr<Image>* image) override;
    bool GetSerialText(std::string* text) override;
    bool GetDiscDate(FILETIME* date) override;
    bool IsPresent() override;
    bool GetDiscInfo(DiscIndexHeader* header, std::string* label) override;
    int Enumerate(DiscIndex* index, DiscProgressCallback progress, void* userData) override;

    bool ReadDiscInformation() { return photocd::ReadDiscInfo(DiscFile(kInfoPath), &info_) == 0; }

    static constexpr const char* kInfoPath = "PHOTO_CD\\INFO.PCD";
    static constexpr const char* kOverviewPath = "PHOTO_CD\\OVERVIEW.PCD";
    static constexpr const char* kImagesPath = "PHOTO_CD\\IMAGES";

private:
    bool LoadDib(PhotoItem* item, int width, int height, Dib* dib);

    photocd::DiscInfo info_;
    photocd::Pack overview_;
    std::string serialText_;
};

class PictureCDDisc : public Ambryx {
public:
    explicit PictureCDDisc(const char* root);

    DWORD GetKind() const override { return kDiscPictureCD; }
    bool IsSameDisc(const DiscIndexHeader& header) override;
    bool Open() override { return IsPresent(); }
    bool LoadThumbnail(PhotoItem* item, int width, int height) override;
    bool LoadImage(PhotoItem* item, int width, int height, std::unique_ptr<Image>* image) override;
    bool GetSerialText(std::string* text) override;
    bool GetDiscDate(FILETIME* date) override;
    bool IsPresent() override;
    bool GetDiscInfo(DiscIndexHeader* header, std::string* label) override;
    int Enumerate(DiscIndex* index, DiscProgressCallback progress, void* userData) override;

    static constexpr const char* kInfoPath = "Info.cd";
    static constexpr const char* kPicturesPath = "Pictures";

private:
    std::string label_;
    std::string date_;
    std::string serialText_;
};

class GenericCDDisc : public Ambryx {
public:
    explicit GenericCDDisc(const char* root);

    DWORD GetKind() const override { return kDiscOther; }
    bool IsSameDisc(const DiscIndexHeader& header) override;
    bool Open() override { return IsPresent(); }
    bool LoadThumbnail(PhotoItem* item, int width, int height) override;
    bool LoadImage(PhotoItem* item, int width, int height, std::unique_ptr<Image>* image) override;
    bool GetSerialText(std::string* text) override;
    bool GetDiscDate(FILETIME* date) override;
    bool IsPresent() override;
    bool GetDiscInfo(DiscIndexHeader* header, std::string* label) override;
    int Enumerate(DiscIndex* index, DiscProgressCallback progress, void* userData) override;

private:
    std::string label_;
    std::string serialText_;
    std::string currentFolder_;
};

std::unique_ptr<Ambryx> CreatePhotoCDDisc(const char* root);
std::unique_ptr<Ambryx> CreatePictureCDDisc(const char* root);
std::unique_ptr<Ambryx> CreateGenericCDDisc(const char* root);

// One record on its way through one decode, with the disc it is read from.
class PhotoItem {
public:
    PhotoItem(DiscIndex* discIndex, PictItem* pictItem, const Ambryx* discObject);
    virtual ~PhotoItem();
    PhotoItem(const PhotoItem&) = delete;
    PhotoItem& operator=(const PhotoItem&) = delete;

    // The picture's file below the disc object's own root; "" when the record names none.
    const char* GetFilePath();

    PictItem* record;
    DiscIndex* index;
    Dib thumbnail; // owned
    std::string filePath;
    const Ambryx* disc;
};

class PhotoCDItem : public PhotoItem {
public:
    using PhotoItem::PhotoItem;
    ~PhotoCDItem() override;
    // The last picture the toolkit gave, which the thumbnail's rows point into.
    HGLOBAL block = nullptr;
};

class PictureCDItem : public PhotoItem {
public:
    using PhotoItem::PhotoItem;
};

class GenericCDItem : public PhotoItem {
public:
    using PhotoItem::PhotoItem;
};

// The item of the index header's kind; none for another kind.
std::unique_ptr<PhotoItem> CreateDiscItem(DiscIndex* index, PictItem* record, const Ambryx* disc);
std::unique_ptr<PhotoItem> CreatePhotoCDItem(DiscIndex* index, PictItem* record, const Ambryx* disc);
std::unique_ptr<PhotoItem> CreatePictureCDItem(DiscIndex* index, PictItem* record, const Ambryx* disc);
std::unique_ptr<PhotoItem> CreateGenericCDItem(DiscIndex* index, PictItem* record, const Ambryx* disc);

// A file source over the item's file.
class PhotoImageSource : public FileImageSource {
public:
    explicit PhotoImageSource(PhotoItem* photoItem);
    const char* GetName(int* nameOnly) override;

private:
    PhotoItem* item_;
};

// A new picture over a PhotoImageSource of the item; none without the plug-in manager.
std::unique_ptr<Image> CreateDiscItemImage(PhotoItem* item);

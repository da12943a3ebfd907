#pragma once
// The disc-catalogue index: one disc's identity (the header), its pictures (PictItem records)
// and, for discs that are neither Photo CD nor Picture CD, its folders (ImageFolder records).
// It is the work list while a disc in a drive is catalogued (the disc kinds fill it), and the
// reader of index files written elsewhere: the index file itself, the folder file beside it
// (extension "DFT") and the thumbnail store (extension "DTF"). Index files are only read here:
// nothing is ever written, created or stamped in them.
//
// Every length, count and offset that a file holds is checked against what the file really
// holds, in 64 bits, before it is used.
//
// Record paths keep the disc's own form: components joined by backslashes, relative to the
// disc root for Photo CD and Picture CD, else beginning with the root the disc was indexed
// from (a drive root such as "D:\" in files written on other systems, a mount point in those
// made here). ResolveDiscPath turns one into the file below a disc root.
//
// Threads: an index belongs to the one operation (and thread) that made it.

#include "core/MappedRecordFile.h"
#include "core/Table.h"
#include "platform/base/Types.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class DiscIndexFile;
class Image;

static_assert(std::endian::native == std::endian::little, "the index files are little-endian");

// What these Parts call the thumbnail store is the mapped record file.
using ThumbnailStore = MappedRecordFile;

// The three sections begin with this prefix and a byte that names them.
inline constexpr BYTE kDiscSectionPrefix[7] = {0xB9, 0xEB, 0x9E, 0xB9, 0xEB, 0x9E, 0xB9};
enum : BYTE {
    kDiscIndexSection = 0xD0,
    kThumbnailStoreSection = 0xD1,
    kFolderFileSection = 0xD2,
};

enum : DWORD {
    kDiscPhotoCD = 1,
    kDiscPictureCD = 2,
    kDiscOther = 3,
};

enum : DWORD {
    kDiscDateValid = 0x1,         // header flag
    kPictFileTimeValid = 0x1,     // record flags
    kPictImageInfoFilled = 0x2,   // the image information is there, and a fourth text follows
};

enum : int {
    kThumbnailPackedDib = 1,
    kThumbnailJpeg = 2,
};

constexpr std::size_t kDiscIndexHeaderBytes = 5648;

// The index file's header, and the same bytes in memory.
struct DiscIndexHeader {
    BYTE signature[8];
    DWORD headerLength;
    DWORD flags;
    DWORD kind;
    DWORD serialNumber;
    char label[12];
    char serialText[32];
    DWORD pictureCount;
    FILETIME date;
    BYTE reserved1[80];
    char title[80];
    BYTE reserved2[32];
    char rootPath[260];
    BYTE reserved3[5116];
};

// The fixed block of one picture record.
struct PictItemBlock {
    DWORD blockLength;
    DWORD flags;
    DWORD pictureIndex; // Photo CD: image number - 1; Picture CD: the file name's number; else 0
    LONG thumbnails[2]; // thumbnail-store entries, -1 for none
    FILETIME fileTime;
    char author[80];
    char caption[80];
    WORD initialised[3]; // 256 each in records made here; not read
    WORD unread1;
    WORD width;
    WORD height;
    BYTE bitsPerPixel;
    BYTE unread2;
    WORD pageCount;
    DWORD fileSizeLow; // a 64-bit size on a 4-byte boundary: see FileSize
    DWORD fileSizeHigh;
    DWORD infoFlags;  // the picture's image-information flags
    DWORD formatCode; // the picture's four-character format code
    BYTE unread3[8];

    ULONGLONG FileSize() const { return ULONGLONG{fileSizeHigh} << 32 | fileSizeLow; }
    void SetFileSize(ULONGLONG size)
    {
        fileSizeLow = static_cast<DWORD>(size);
        fileSizeHigh = static_cast<DWORD>(size >> 32);
    }
};
static_assert(sizeof(DiscIndexHeader) == kDiscIndexHeaderBytes && offsetof(DiscIndexHeader, date) == 72 &&
              offsetof(DiscIndexHeader, title) == 160 && offsetof(DiscIndexHeader, rootPath) == 272);
static_assert(sizeof(PictItemBlock) == 228 && offsetof(PictItemBlock, fileTime) == 20 &&
              offsetof(PictItemBlock, width) == 196 && offsetof(PictItemBlock, fileSizeLow) == 204 &&
              offsetof(PictItemBlock, formatCode) == 216);

// One picture record: four texts (null when absent) and the block.
struct PictItem {
    // A zeroed record, to be read.
    PictItem();
    // A new record of the path: block length 228, the three values 256, no thumbnails.
    explicit PictItem(const char* path);

    // 0, or -1 when the record cannot be read whole (a text longer than the file is not read).
    int Read(DiscIndexFile& file);

    std::unique_ptr<char[]> path;
    std::unique_ptr<char[]> notes;
    std::unique_ptr<char[]> third;
    std::unique_ptr<char[]> fourth;
    PictItemBlock block;
};
void FreePictItem(PictItem* item);

// One folder of a disc. Folder 0 is the disc root: its name is the root, its parent path empty.
struct ImageFolder {
    ImageFolder() = default;
    // Name and parent path are cut to what their fields hold (259 bytes, on a character boundary).
    ImageFolder(const char* folderName, const char* parent, std::int32_t parentFolder, std::int32_t folderDepth);

    char name[260] = {};
    std::int32_t selected = 0;
    std::int32_t parentIndex = 0;
    char parentPath[260] = {};
    std::int32_t depth = 0;
    std::int32_t reserved = 0;
    std::int32_t inCatalogue = 0;
    std::int32_t hasPictures = 0;
};
static_assert(sizeof(ImageFolder) == 544);

class DiscIndex {
public:
    enum : int {
        kReadHeader = 1,
        kReadPictures = 2,
    };

    DiscIndex();
    ~DiscIndex();
    DiscIndex(const DiscIndex&) = delete;
    DiscIndex& operator=(const DiscIndex&) = delete;

    void SetPath(const char* indexPath);
    // Reads the header, the pictures or both from the index file, and for a disc of kind 3 the
    // folders from the folder file. 0, or -1 when the index file cannot be opened, its header
    // is short or not an index header, or (kind 3) the folder file is missing or any of its
    // lengths and counts does not fit its field or the file. Pictures that a short file does
    // not hold are left out, which leaves picturesComplete clear, not a failure.
    int Read(int parts);
    // Opens the thumbnail store beside the index file, read-only. A store that is missing or
    // is not a store leaves the index without one (every thumbnail is then missing) and is
    // neither created nor touched. 0.
    int OpenThumbnailStore();
    // The record's first (or second) thumbnail from the store, fitted into width x height,
    // never enlarged; scale is handed to the decoder as its gamma. None without a store or an
    // entry. An entry that the store does not hold, or whose item cannot be made a picture, is
    // dropped (set to -1, and the index marked modified); a packed DIB too short for its header
    // gives none and keeps its entry.
    std::unique_ptr<Image> LoadThumbnail(PictItem* record, bool second, double scale, int width, int height);

    // The companion file of the index with the extension (found without regard to case when
    // the exact name is missing).
    std::string CompanionPath(const char* extension) const;

    Table<PictItem, PictItem*> pictures;
    DiscIndexHeader header;
    bool headerValid = false;
    bool picturesComplete = false;
    std::unique_ptr<ThumbnailStore> store;
    Table<ImageFolder> folders;
    std::string path;
    bool modified = false;

private:
    int ReadHeader(DiscIndexFile& file);
    int ReadPictures(DiscIndexFile& file);
    int ReadFolders(DiscIndexFile& file);
};

// Appends the path of folder i below the disc root: the parent's path and "\\" first for a
// folder whose parent index is not 0, then its own name; nothing for an index outside the
// table. The parent indexes come from files: a walk that meets a folder twice or climbs more
// steps than the table has folders appends nothing and answers false.
bool GetImageFolderPath(std::string* out, const Table<ImageFolder>& folders, std::int32_t i);

// True when exactly count bytes were read.
bool ReadExact(DiscIndexFile& file, void* buffer, std::uint64_t count);

// The file that a record path names below the disc root: a drive root ("D:\") or the disc's
// own root at its front, or any other absolute root up to its first backslash, is left off;
// every component must be a plain name ("." and empty ones are skipped, ".." refuses the path)
// and is looked up without regard to case where the exact name is missing. False for a path
// that would leave the root.
bool ResolveDiscPath(const std::string& root, const char* recordPath, std::string* filePath);

// The part of a record path below the disc root (the root left off as ResolveDiscPath does).
std::string RecordPathBelowRoot(const char* recordPath, const std::string& root);

// The text cut to at most bytes bytes where a character begins.
std::string CutOnCharacter(const std::string& text, std::size_t bytes);

// The name in the folder that equals name, exactly when there is one, else without regard to
// ASCII case; "" when none does.
std::string FindNameWithoutCase(const std::string& folder, const std::string& name);

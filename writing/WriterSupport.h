#pragma once
// What the writers of this folder share and nobody else needs: the temporary files they make,
// a decoded page held as a Dib, and the things that travel with a page (metadata, embedded
// data, audio, colour profile).
//
// Threads: plain values used by the one thread that writes.

#include "imaging/Dib.h"
#include "platform/resources/Resources.h"
#include "plugins/host/PageData.h"
#include "writing/ImageWriter.h"

#include <memory>
#include <string>

class FileImageSource;
class Image;
class PlugInManager;
struct SaveAsRequest;

// The writers' side files in the user's temporary folder begin so (a temporary file beside a
// picture has the hidden pattern of files::CreateTempBeside).
inline constexpr const char* kTempPrefix = "qor";

struct DibDeleter {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using DibPtr = std::unique_ptr<Dib, DibDeleter>;

// The module of the writers' texts.
HINSTANCE WriterStringModule();
// The text of the id from instance when it has one, else the writers' own.
std::string WriterString(HINSTANCE instance, UINT id);

// A new empty file "qor..." in the user's temporary folder, removed when the object ends.
class TempFile {
public:
    TempFile() = default;
    ~TempFile() { Remove(); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool Create();
    void Remove();
    const char* Path() const { return path_.empty() ? nullptr : path_.c_str(); }

private:
    std::string path_;
};

// An image over a file read once: its pages are decoded, and their metadata read, from the
// bytes in memory instead of reading the whole file again for every page.
class FileImage {
public:
    FileImage();
    ~FileImage();
    FileImage(const FileImage&) = delete;
    FileImage& operator=(const FileImage&) = delete;

    // False when the file cannot be read.
    bool Open(PlugInManager& manager, const char* path);
    Image* Get() const { return image_.get(); }
    Image* operator->() const { return image_.get(); }
    void Reset();

private:
    std::unique_ptr<FileImageSource> file_;
    std::unique_ptr<Image> image_;
};

// The picture of an image's current page as a Dib: the page's own (borrowed), or its bitmap's
// pixels (borrowed from the page), or a picture the caller gives (owned or borrowed). A
// borrowed picture is valid while the page keeps its contents.
class DecodedPage {
public:
    // Decodes the current page (64 bits deep, or 24) and holds its picture.
    bool Decode(Image& image, bool deep, ProgressCallback progress, void* context);
    // Holds the current page's picture, decoding the page first unless it is complete.
    bool TakeCurrent(Image& image, ProgressCallback progress, void* context);
    // Takes over a picture the caller made, or holds one the caller keeps.
    void Adopt(Dib* dib);
    void Borrow(Dib* dib);
    // Lets go of the picture (a copy is freed).
    void Release();

    Dib* Get() const { return dib_; }
    // Header, bits and pixel format into the record.
    void FillRecord(EncodeImageRecord* record) const;

private:
    bool HoldPage(Image& image);

    Dib* dib_ = nullptr;
    DibPtr owned_;
};

// The Save As dialog: true with the chosen path in the request (its format is the chosen
// type's) and the path's file name in fileTitle; false when cancelled.
bool ShowSaveDialog(PlugInManager& manager, SaveAsRequest& request, std::string* fileTitle);

// The chain of a page's metadata items as a file written from its decoded pixels must carry
// them: the image's own chain, or, where the decoder turned the page upright, a copy kept here
// that says orientation 1. Null when the page has no metadata.
class UprightMetadata {
public:
    const IdpMetadataItem* Link(Image& image, int page);
    // The same for a table of the page's held elsewhere, upright telling whether its pixels
    // were turned.
    const IdpMetadataItem* Link(Metadata* metadata, bool upright);

private:
    std::unique_ptr<Metadata> copy_;
};

// What goes into a file with a page besides its pixels. The lists point into the image's page
// records, which stay with the image; the audio and profile files are temporary and removed
// when the object ends.
class PageCompanions {
public:
    // From page n of the image (-1 the current page); audio and profile only when the format's
    // flags say it carries them.
    void Gather(Image& image, int page, DWORD formatFlags);
    void FillRecord(EncodeImageRecord* record) const;

private:
    UprightMetadata upright_;
    const IdpMetadataItem* metadata_ = nullptr;
    const IdpEmbeddedDataItem* embedded_ = nullptr;
    TempFile audio_;
    TempFile profile_;
    bool hasAudio_ = false;
    bool hasProfile_ = false;
};

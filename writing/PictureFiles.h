#pragma once
// Picture files changed where they lie.
//
// - Metadata and audio written into an existing file by its encoder, without re-encoding the
//   picture (the encoder formats that say they can, flags 0x80 and 0x40). The two tests answer
//   before the user interface offers such commands; the writers answer 0 written, -7 no path,
//   -3 no extension or no encoder for it, -5 the format cannot take it in place, -1 the picture
//   (or the audio file named) does not exist, -2 the file cannot be written alone (read-only, or
//   open for writing elsewhere) or the encoder reports -5, -9 the encoder reports -13 (not
//   supported), 1 any other encoder answer. Nothing is changed when a check fails.
// - RotateImageFile turns a picture file by an angle and writes it back under the same name:
//   a JPEG by a multiple of 90 degrees through the first enabled encoder plug-in that exports
//   "JPEGTrans" (losslessly, never decoded), every other case decoded, turned and re-encoded
//   page by page. The output is written into a hidden temporary file made exclusively beside
//   the picture (where a link leads; the link stays) and put in place with the writer's swap;
//   the orientation tag, the pixel dimensions and, on the lossless road, the software and date
//   tags are brought up to date. A lossless result whose orientation tag cannot be set to 1
//   would turn twice when shown, so it is refused and the picture kept. What the picture had
//   besides its bytes comes back (a read-only picture stays read-only).
//
// Threads: the caller's; these block it and report through the progress callbacks.

#include "imaging/Dib.h"
#include "model/DirEntry.h"
#include "model/FolderFactory.h"

#include <cstdint>
#include <memory>
#include <string>

class IE_PlugIn;
class Image;
class Metadata;
class PlugInManager;

// EXIF tags written here.
enum : std::uint32_t {
    kTagOrientation = 274,
    kTagSoftware = 305,
    kTagDateTime = 306,
    kTagSubSecTime = 37520,
    kTagPixelXDimension = 40962,
    kTagPixelYDimension = 40963,
};

struct MetadataWriteRequest {
    const char* path = nullptr;
    std::int32_t reserved = 0; // passed through to the encoder
    Metadata* metadata = nullptr;
    ProgressCallback progress = nullptr;
    void* context = nullptr;
};

struct AudioWriteRequest {
    const char* path = nullptr;
    std::int32_t reserved = 0;
    const char* audioPath = nullptr; // null asks the encoder to remove the audio
    ProgressCallback progress = nullptr;
    void* context = nullptr;
};

// 1 yes, 0 no, -3 the path has no extension. A file that another writer holds is asked again
// after 100 ms, three times in all.
int CanWriteMetadata(PlugInManager& manager, const char* path);
// 1 yes, 0 no. The format is the one the decoders give the path's extension.
int CanWriteAudio(PlugInManager& manager, const char* path);
int WriteMetadataToFile(PlugInManager& manager, const MetadataWriteRequest& request);
int WriteAudioToFile(PlugInManager& manager, const AudioWriteRequest& request);

// The folder model's plug-in answers with the picture's embedded audio replaced or removed by
// its encoder in place (WriteAudioToFile, whose codes it answers): the program hands the model
// one of these, so that deleting or replacing a voice note reaches the encoders.
class PictureFilePlugIns : public FolderModelPlugIns {
public:
    using FolderModelPlugIns::FolderModelPlugIns;
    int ReplaceImageAudio(const std::string& path, const char* sound) override;
    bool CanEmbedAudio(const std::string& path) override;
    int EmbedAudio(const std::string& path, const char* sound, AudioProgress progress, void* context) override;
};

struct RotationRequest {
    DirEntryRefCountPtr entry;      // the picture; released when the rotation ends
    std::uint32_t angle = 0;        // degrees clockwise
    COLORREF fill = 0;              // the corners of angles that are not quarter turns
    std::int32_t tryLossless = 1;   // allow the lossless JPEG road
    ProgressCallback progress = nullptr;
    void* context = nullptr;
    std::int32_t deep = 0;          // decode at 16 bits per channel
};

// The first enabled encoder plug-in whose module exports "JPEGTrans", in table order; null
// when none does.
IE_PlugIn* FindJpegTransformer(PlugInManager& manager);

// The tags of a JPEG turned losslessly, written into the file where it lies: orientation 1
// (added when addOrientation, else set only when the file has the tag), the pixel dimensions
// when both are there, this program as its software and now as its date and sub-second time.
// metadata is the turned picture's own (null: only the added tags). Answers
// WriteMetadataToFile's code (0 written).
int WriteLosslessTurnTags(PlugInManager& manager, const std::string& path, std::unique_ptr<Metadata> metadata,
                          bool addOrientation);

// The standard picture plug-in's "ExifRotate" switch (on, 1, when it cannot be read): when on,
// its decoder hands the first page of a JPEG or TIFF picture over turned upright by the
// picture's orientation tag, which its metadata still reports.
int ReadExifRotateSetting();
// Whether page n (-1 the current page) of the picture is decoded turned upright, so that a file
// written from its pixels must say orientation 1 or be turned a second time when shown.
bool PageDecodedUpright(Image& image, int page);

// 1 turned and written back, 0 failed (the picture is unchanged).
int RotateImageFile(PlugInManager& manager, RotationRequest request);
// The same for the picture at the path; the request's entry is not used.
int RotatePictureFile(PlugInManager& manager, const std::string& path, const RotationRequest& request);

// Rewrites every page of the picture at the path (decoded at 24 bits) as the picture that the
// transform makes of it, on the same road as a turn that is not lossless: a temporary file
// beside the picture put in place with the writer's swap, the page's metadata, embedded data,
// audio and profile carried over, the permission bits kept. 1 written, 0 failed (unchanged).
using PageTransform = Dib* (*)(const Dib* page, ProgressCallback progress, void* context);
int RewritePictureFilePages(PlugInManager& manager, const std::string& path, PageTransform transform,
                            ProgressCallback progress, void* context);

#pragma once
// The one road by which pictures are written: through an image-encoder plug-in chosen by its
// 4-character format code.
//
// - EncodeDibToFile and SaveDib write one picture held as a header and bits or as a Dib.
// - ImageWriter writes a file page by page. A new file is written where it is asked for; an
//   existing one (where a link leads, the link staying) is written into a hidden temporary file
//   made exclusively in its folder (files::FileReplacement), the pages the caller does not give
//   are copied from the existing file, and only when every page is written and the encoder has
//   finished is the new file put in its place, with a backup name of the old one until then
//   and what the old file had besides its bytes. Until then the existing file is untouched; a
//   writer that fails or is aborted removes what it made and nothing else.
// - A request carried out in two stages (pixel conversion, then encoding) reports to the
//   caller's progress as one: the conversion fills the first half, the encoding the second.
//
// Result codes of the writer: -1 no encoder for the format, -2 a single-page encoder was given
// a second page, -4 the existing file (or the image given) cannot be read, -5 the encoder
// failed (its own code is kept as the last error), -6 not open, already open or a page out of
// order, -7 a missing argument, -8 no usable pixel format, the swap into place failed or the
// write was aborted.
//
// Threads: a writer is used by one thread; writers of different files may run at once.

#include "imaging/Dib.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <memory>
#include <string>

class FileImage;
namespace files {
class FileReplacement;
}
class IE_PlugIn;
class Image;
class PlugInManager;

// The record handed to the encoders with each picture or page (see the plug-in interface).
using EncodeImageRecord = IepImageRecord;

enum : std::uint32_t {
    kEncodeHasAudio = 1,
    kEncodeHasEmbeddedData = 2,
    kEncodeHasProfile = 4,
};

// The chaining record of a two-stage request.
struct EncodeStageRecord {
    ProgressCallback callback = nullptr;
    void* context = nullptr;
    int stage = 0;
    int stageCount = 2;
};

// Reports (done + total x stage, total x stage count) to the record's callback; "go on" when
// the record has none.
int ChainProgress(void* record, int done, int total);

// 0 written; -1 no enabled encoder for the format; -8 no usable pixel format or the conversion
// failed; otherwise the encoder's own code. A file that did not exist before and that a
// failing encoder left behind is removed; an existing file is replaced through a temporary
// file beside it, and stays as it was when the writing fails.
int EncodeDibToFile(PlugInManager& manager, const BITMAPINFOHEADER* header, const BYTE* bits, DWORD formatCode,
                    const void* options, const char* path, ProgressCallback progress, void* context);
int SaveDib(PlugInManager& manager, const Dib* dib, DWORD formatCode, const void* options, const char* path,
            ProgressCallback progress, void* context);

// Puts the temporary file (beside the file a link target leads to) in place of the target and
// keeps no backup. The target first gets a second, hidden name of the temporary files' pattern
// ending ".bak"; the temporary file takes the target's attributes, goes on disc and is renamed
// over the target, so the target's name is never missing; the backup name is removed last. True
// once the new file is in place; false with the target as it was and the temporary file removed
// when no backup name can be made or the new file cannot be put in place.
bool ReplaceWithBackup(const std::string& target, const std::string& temporary);

class ImageWriter {
public:
    explicit ImageWriter(PlugInManager& manager);
    // Aborts a writer that is still open.
    ~ImageWriter();
    ImageWriter(const ImageWriter&) = delete;
    ImageWriter& operator=(const ImageWriter&) = delete;

    // Empties the writer (no encoder, format index -1, nothing open).
    void Init();
    // 0, or -7 no path, -6 already open, -1 no encoder, -4 the existing target cannot be read,
    // -5 the encoder refused to start. With reserved the target is an empty file that the
    // caller created for this output: it is written as a new file.
    int Open(DWORD formatCode, const char* targetPath, bool reserved = false);
    // Open for an output that takes an existing target's place whole: none of its pages is
    // kept, and it need not be readable; the new file is put in place as a rewrite is.
    int OpenReplacing(DWORD formatCode, const char* targetPath);
    // Writes page n (pages 0, 1, 2 ... in order; over an existing file the pages before n are
    // copied from it first and its page n is replaced). mode is 1. options may be null (the
    // encoder's defaults).
    int WritePage(int page, int mode, const EncodeImageRecord* record, const void* options, ProgressCallback progress,
                  void* context);
    // Writes the image's current page with its metadata, embedded data and, when the format
    // carries them, its audio and colour profile; -4 when the page cannot be decoded.
    int WriteImage(int page, int mode, Image* image, const void* options, ProgressCallback progress, void* context);
    // Copies what is left of the existing file, finishes the encoder and puts the output in
    // place: 0; -6 not open; -5 the encoder failed to finish; -8 the swap failed or abort was
    // asked (the output is then removed).
    int Close(ProgressCallback progress, void* context, bool abort);
    // Close with abort and no progress; -6 and nothing done once closed.
    int Abort();

    int GetLastError() const { return lastError_; }
    IE_PlugIn* GetEncoder() const { return encoder_; }
    int GetFormatIndex() const { return formatIndex_; }
    bool IsOpen() const { return !targetPath_.empty(); }
    int GetPagesEncoded() const { return pagesEncoded_; }

private:
    int OpenTarget(DWORD formatCode, const char* targetPath, bool reserved, bool keepPages);
    int EncodePage(const EncodeImageRecord* record, const void* options, ProgressCallback progress, void* context);
    int CopyExistingPage(ProgressCallback progress, void* context);
    // Copies the existing pages before page n; -6 when page n is behind what was written.
    int CatchUp(int page, int mode, ProgressCallback progress, void* context);
    void DeleteOutput();

    PlugInManager& manager_;
    IE_PlugIn* encoder_ = nullptr;
    int formatIndex_ = -1;
    int lastError_ = 0;
    LvxEncodeHandle handle_ = nullptr;
    IepDestination destination_{};
    IepEncodeOptions companion_{0, 1};
    int pagesConsumed_ = 0;
    int pagesEncoded_ = 0;
    bool newFile_ = true;
    std::string targetPath_;
    std::string temporaryPath_;
    std::unique_ptr<files::FileReplacement> replacement_; // over an existing file
    std::unique_ptr<FileImage> source_; // the existing target, read once
};

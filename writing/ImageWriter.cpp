#include "writing/ImageWriter.h"

#include "imaging/Convert.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/Paths.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "writing/WriterSupport.h"

#include <climits>
#include <cstdint>

namespace {

// What an encoder is handed: the caller's pixels, or a conversion of them to the nearest
// format the encoder takes.
struct EncodablePicture {
    const BITMAPINFOHEADER* header = nullptr;
    const BYTE* bits = nullptr;
    PixelFormat format = PF_NONE;
    DibPtr converted;
};

// 0 with the picture ready; -8 when no valid format can be reached; otherwise the encoder's
// answer to the question of its formats (encoderAnswer set).
int MakeEncodable(IE_PlugIn& encoder, DWORD formatCode, const void* options, const BITMAPINFOHEADER* header,
                  const BYTE* bits, ProgressCallback progress, void* context, EncodablePicture* picture,
                  bool* encoderAnswer)
{
    *encoderAnswer = false;
    const PixelFormat source = GetHeaderPixelFormat(header);
    std::int32_t formats[30] = {};
    std::int32_t count = 30;
    if (const LONG rc = encoder.GetValidPixelFormats(formatCode, options, &count, formats); rc != 0) {
        *encoderAnswer = true;
        return rc;
    }
    count = count < 0 ? 0 : count > 30 ? 30 : count;
    const PixelFormat target = ChooseNearestPixelFormat(source, formats, count);
    if (target <= 0)
        return -8;
    picture->format = target;
    picture->header = header;
    picture->bits = bits;
    if (target == source)
        return 0;
    // The caller's pixels are only read: the record around them owns nothing.
    Dib wrapped;
    wrapped.header = const_cast<BITMAPINFOHEADER*>(header);
    wrapped.bits = const_cast<BYTE*>(bits);
    EncodeStageRecord stage{progress, context, 0, 2};
    Dib* converted = ConvertDibToFormat(&wrapped, target, &ChainProgress, &stage, nullptr, 0);
    if (!converted)
        return -8;
    if (converted != &wrapped) {
        picture->converted.reset(converted);
        picture->header = converted->header;
        picture->bits = converted->bits;
    }
    return 0;
}

} // namespace

int ChainProgress(void* record, int done, int total)
{
    const auto* stage = static_cast<const EncodeStageRecord*>(record);
    if (!stage || !stage->callback)
        return 1;
    std::int64_t reached = done + static_cast<std::int64_t>(total) * stage->stage;
    std::int64_t whole = static_cast<std::int64_t>(total) * stage->stageCount;
    while (whole > INT_MAX) {
        reached /= 2;
        whole /= 2;
    }
    return stage->callback(stage->context, static_cast<int>(reached), static_cast<int>(whole));
}

int EncodeDibToFile(PlugInManager& manager, const BITMAPINFOHEADER* header, const BYTE* bits, DWORD formatCode,
                    const void* options, const char* path, ProgressCallback progress, void* context)
{
    if (!header || !bits || !path || !*path)
        return -7;
    IE_PlugIn* encoder = manager.FindEncoderByFormat(formatCode, nullptr);
    if (!encoder)
        return -1;
    EncodablePicture picture;
    bool encoderAnswer = false;
    if (const int rc = MakeEncodable(*encoder, formatCode, options, header, bits, progress, context, &picture,
                                     &encoderAnswer))
        return rc;
    EncodeImageRecord record{};
    record.header = picture.header;
    record.bits = picture.bits;
    record.pixelFormat = picture.format;
    record.bareBitmap = -1;
    EncodeStageRecord stage{progress, context, 1, 2};
    const IepProgress encodeProgress{&ChainProgress, &stage};
    const IepEncodeOptions companion{0, 1};
    if (!files::Exists(path)) {
        const IepDestination destination{0, formatCode, path};
        const LONG rc = encoder->ImageEncode(&destination, options, &companion, &record, &encodeProgress);
        // What a failing encoder left of a new file is no picture.
        if (rc != 0)
            files::DeleteFile(path);
        return rc;
    }
    // An existing file is rewritten as every file is: the picture is written beside it and
    // takes its place only when whole.
    files::FileReplacement replacement(path);
    if (replacement.Create() != ERROR_SUCCESS || replacement.CloseDescriptor() != ERROR_SUCCESS)
        return LVX_IEP_WRITE_FAILED;
    const IepDestination destination{0, formatCode, replacement.TemporaryPath().c_str()};
    const LONG rc = encoder->ImageEncode(&destination, options, &companion, &record, &encodeProgress);
    if (rc != 0) {
        replacement.Abort();
        return rc;
    }
    files::ReplaceOptions replace;
    replace.keepBackup = true;
    return replacement.Commit(replace) == ERROR_SUCCESS ? 0 : LVX_IEP_WRITE_FAILED;
}

int SaveDib(PlugInManager& manager, const Dib* dib, DWORD formatCode, const void* options, const char* path,
            ProgressCallback progress, void* context)
{
    return dib ? EncodeDibToFile(manager, dib->header, dib->bits, formatCode, options, path, progress, context) : -7;
}

// ---- The swap ------------------------------------------------------------------------------

bool ReplaceWithBackup(const std::string& target, const std::string& temporary)
{
    files::ReplaceOptions options;
    options.keepBackup = true;
    return files::ReplaceWithTemporary(temporary, files::RewriteTarget(target), options) == ERROR_SUCCESS;
}

// ---- ImageWriter ---------------------------------------------------------------------------

ImageWriter::ImageWriter(PlugInManager& manager) : manager_(manager)
{
    Init();
}

ImageWriter::~ImageWriter()
{
    Abort();
}

void ImageWriter::Init()
{
    encoder_ = nullptr;
    formatIndex_ = -1;
    lastError_ = 0;
    handle_ = nullptr;
    destination_ = IepDestination{};
    pagesConsumed_ = pagesEncoded_ = 0;
    newFile_ = true;
    targetPath_.clear();
    temporaryPath_.clear();
    source_.reset();
    // A replacement that was not put in place takes its temporary file with it.
    replacement_.reset();
}

int ImageWriter::Open(DWORD formatCode, const char* targetPath, bool reserved)
{
    return OpenTarget(formatCode, targetPath, reserved, true);
}

int ImageWriter::OpenReplacing(DWORD formatCode, const char* targetPath)
{
    return OpenTarget(formatCode, targetPath, false, false);
}

int ImageWriter::OpenTarget(DWORD formatCode, const char* targetPath, bool reserved, bool keepPages)
{
    if (!targetPath || !*targetPath)
        return -7;
    if (handle_ || IsOpen())
        return -6;
    formatIndex_ = -1;
    lastError_ = 0;
    pagesConsumed_ = pagesEncoded_ = 0;
    files::FileFacts facts;
    newFile_ = reserved || files::GetFileFacts(targetPath, &facts) != ERROR_SUCCESS;
    encoder_ = manager_.FindEncoderByFormat(formatCode, &formatIndex_);
    if (!encoder_)
        return -1;
    targetPath_ = targetPath;
    if (!newFile_) {
        // The new file is written beside the picture, where a link leads, and takes its place
        // only when whole.
        replacement_ = std::make_unique<files::FileReplacement>(targetPath_);
        if (replacement_->Create() != ERROR_SUCCESS) {
            Init();
            lastError_ = LVX_IEP_WRITE_FAILED; // after Init, which clears it
            return -5;
        }
        replacement_->CloseDescriptor();
        temporaryPath_ = replacement_->TemporaryPath();
    }
    if (!newFile_ && keepPages) {
        source_ = std::make_unique<FileImage>();
        const int rc = source_->Open(manager_, targetPath) ? (*source_)->LoadAllPageInfo() : -200;
        if (rc != 0 || (*source_)->GetPageCount() < 1) {
            const int error = rc != 0 ? rc : (*source_)->GetLastResult();
            Init();
            lastError_ = error;
            return -4;
        }
    }
    destination_ = IepDestination{0, formatCode, newFile_ ? targetPath_.c_str() : temporaryPath_.c_str()};
    const LONG rc = encoder_->ImageEncodeStart(1, &destination_, &companion_, &handle_);
    if (rc != 0 && rc != LVX_IEP_NOT_IMPLEMENTED) {
        // Whatever the refused start made is removed; the writer stays closed.
        handle_ = nullptr;
        DeleteOutput();
        Init();
        lastError_ = rc;
        return -5;
    }
    if (rc != 0)
        handle_ = nullptr;
    return 0;
}

int ImageWriter::CatchUp(int page, int mode, ProgressCallback progress, void* context)
{
    if (newFile_ || !source_)
        return mode == 1 && page == pagesEncoded_ ? 0 : -6;
    if (page < pagesConsumed_)
        return -6;
    while (pagesConsumed_ < page)
        if (const int rc = CopyExistingPage(progress, context))
            return rc;
    return 0;
}

int ImageWriter::WritePage(int page, int mode, const EncodeImageRecord* record, const void* options,
                           ProgressCallback progress, void* context)
{
    if (!record)
        return -7;
    if (!IsOpen())
        return -6;
    if (const int rc = CatchUp(page, mode, progress, context))
        return rc;
    if (const int rc = EncodePage(record, options, progress, context))
        return rc;
    ++pagesConsumed_;
    return 0;
}

int ImageWriter::EncodePage(const EncodeImageRecord* record, const void* options, ProgressCallback progress,
                            void* context)
{
    if (!handle_ && pagesEncoded_ >= 1)
        return -2;
    EncodablePicture picture;
    bool encoderAnswer = false;
    const int rc = MakeEncodable(*encoder_, destination_.formatCode, options,
                                 static_cast<const BITMAPINFOHEADER*>(record->header),
                                 static_cast<const BYTE*>(record->bits), progress, context, &picture, &encoderAnswer);
    if (rc != 0) {
        if (!encoderAnswer)
            return rc;
        lastError_ = rc;
        return -5;
    }
    EncodeImageRecord encoded = *record;
    encoded.header = picture.header;
    encoded.bits = picture.bits;
    encoded.pixelFormat = picture.format;
    EncodeStageRecord stage{progress, context, 1, 2};
    const IepProgress encodeProgress{&ChainProgress, &stage};
    const LONG answer = handle_ ? encoder_->ImageEncodePage(handle_, pagesEncoded_, options, &encoded, &encodeProgress)
                                : encoder_->ImageEncode(&destination_, options, &companion_, &encoded, &encodeProgress);
    if (answer != 0) {
        lastError_ = answer;
        return -5;
    }
    ++pagesEncoded_;
    return 0;
}

// The existing file's next page goes over as it is, with its metadata and embedded data, at
// its own depth.
int ImageWriter::CopyExistingPage(ProgressCallback progress, void* context)
{
    const int index = pagesConsumed_;
    Image* source = source_->Get();
    if (source->SetCurrentPage(index) != 0) {
        lastError_ = LVX_IDP_NO_SUCH_PAGE;
        return -4;
    }
    DecodedPage page;
    if (!page.Decode(*source, source->IsPageDeep(index), progress, context)) {
        lastError_ = source->GetLastResult();
        return -4;
    }
    EncodeImageRecord record{};
    page.FillRecord(&record);
    UprightMetadata metadata;
    record.metadata = metadata.Link(*source, index);
    if (EmbeddedDataList* embedded = source->GetPageEmbeddedData(index)) {
        record.embeddedData = embedded->LinkItems();
        if (record.embeddedData)
            record.flags |= kEncodeHasEmbeddedData;
    }
    const int rc = EncodePage(&record, nullptr, progress, context);
    page.Release();
    source->FreePage(index);
    if (rc == 0)
        ++pagesConsumed_;
    return rc;
}

int ImageWriter::WriteImage(int page, int mode, Image* image, const void* options, ProgressCallback progress,
                            void* context)
{
    if (!image)
        return -7;
    if (!IsOpen())
        return -6;
    if (const int rc = CatchUp(page, mode, progress, context))
        return rc;
    DecodedPage decoded;
    if (!decoded.TakeCurrent(*image, progress, context))
        return -4;
    int count = 0;
    const IEP_FormatInfoS* formats = encoder_->GetFormats(&count);
    const DWORD flags = formatIndex_ >= 0 && formatIndex_ < count ? formats[formatIndex_].flags : 0;
    EncodeImageRecord record{};
    decoded.FillRecord(&record);
    PageCompanions companions;
    companions.Gather(*image, -1, flags);
    companions.FillRecord(&record);
    return WritePage(page, mode, &record, options, progress, context);
}

int ImageWriter::Close(ProgressCallback progress, void* context, bool abort)
{
    if (!IsOpen())
        return -6;
    int result = 0;
    if (source_ && !abort) {
        const int count = (*source_)->GetPageCount();
        while (result == 0 && pagesConsumed_ < count)
            result = CopyExistingPage(progress, context);
    }
    source_.reset();
    if (handle_) {
        const IepProgress finishProgress{progress, context};
        const LONG rc = encoder_->ImageEncodeFinish(handle_, &finishProgress);
        handle_ = nullptr;
        if (rc != 0) {
            lastError_ = rc;
            result = result != 0 ? result : -5;
        }
    }
    if (abort || (result != 0 && newFile_)) {
        // A new file the encoder could not finish is no picture either.
        DeleteOutput();
        result = abort ? -8 : result;
    } else if (!newFile_ && result != 0) {
        replacement_->Abort();
    } else if (!newFile_) {
        // The old picture keeps a second name until the new one has taken its place; what the
        // file had besides its bytes comes over (Linux keeps no creation time to carry).
        files::ReplaceOptions options;
        options.keepBackup = true;
        if (replacement_->Commit(options) != ERROR_SUCCESS)
            result = -8;
    }
    const int error = lastError_;
    Init();
    lastError_ = error;
    return result;
}

int ImageWriter::Abort()
{
    return Close(nullptr, nullptr, true);
}

void ImageWriter::DeleteOutput()
{
    if (!newFile_ && replacement_)
        replacement_->Abort();
    else if (newFile_ && !targetPath_.empty())
        files::DeleteFile(targetPath_);
}

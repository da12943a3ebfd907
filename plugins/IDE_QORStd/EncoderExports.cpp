// The IEP_ exports of IDE_QORStd: the encoder family for JPEG, PNG, TIFF, BMP and GIF. A file
// is written by one EncodeSession from start to finish (a single picture opens, adds its page
// and finishes at once); the session writes a temporary file beside the target, adds each
// page's metadata, and renames it over the target only when all is written.

#include "plugins/IDE_QORStd/FormatWriter.h"
#include "plugins/IDE_QORStd/MetadataWriter.h"
#include "plugins/IDE_QORStd/dialogs/EncodeParamsDialog.h"
#include "plugins/decoders/skeleton/DecoderModule.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include <dlfcn.h>

namespace {

// The profile a host hands over is a temporary file it wrote; anything larger is not one.
constexpr std::size_t kMaxProfileBytes = 16u << 20;

const EncoderFormat* const kFormats[] = {&kJpegEncoderFormat, &kPngEncoderFormat, &kTiffEncoderFormat,
                                         &kBmpEncoderFormat, &kGifEncoderFormat};
constexpr int kFormatCount = static_cast<int>(sizeof(kFormats) / sizeof(kFormats[0]));

struct EncoderModule {
    std::atomic<bool> initialised{false};
    IEP_FormatInfoS formats[kFormatCount];
    PlugInInfoRecord info{};
};

EncoderModule& Module()
{
    static EncoderModule module;
    return module;
}

// The block to use: the defaults for a null block, else the caller's after its size and
// values are checked.
std::int32_t ResolveParams(const EncoderFormat& format, const void* params, std::vector<std::uint8_t>* block)
{
    block->assign(format.paramsSize, 0);
    if (format.paramsSize == 0)
        return 0;
    if (!params) {
        format.defaults(block->data());
        return 0;
    }
    const auto* head = static_cast<const IepParamsHead*>(params);
    if (head->size != format.paramsSize)
        return LVX_IEP_BAD_PARAMS_SIZE;
    std::memcpy(block->data(), params, format.paramsSize);
    return format.check(block->data());
}

class EncodeSession {
public:
    explicit EncodeSession(const EncoderFormat& format, bool multiPage) : format_(format), multiPage_(multiPage) {}

    std::int32_t Start(const char* path)
    {
        if (std::int32_t result = target_.Create(path))
            return result;
        writer_ = format_.make();
        return writer_ ? writer_->Begin(target_.GetTemporaryPath()) : LVX_IEP_INTERNAL;
    }

    std::int32_t AddPage(std::int32_t index, const void* params, const IepImageRecord* image,
                         const IepProgress* progress)
    {
        if (failure_ != 0)
            return failure_;
        if (index != nextPage_ || (!multiPage_ && index > 0))
            return LVX_IEP_BAD_PARAMETER;
        std::vector<std::uint8_t> block;
        if (std::int32_t result = ResolveParams(format_, params, &block))
            return result;
        EncodePage page;
        if (std::int32_t result = ReadEncodePage(image, &page))
            return result;
        if (!IsListed(page.pixelFormat, format_.pixelFormats(block.empty() ? nullptr : block.data())))
            return LVX_IEP_BAD_PIXEL_FORMAT;
        if ((image->flags & 4) && (format_.info.flags & LVX_IEP_KEEPS_PROFILE) &&
            !ReadSmallFile(image->profilePath, kMaxProfileBytes, &page.profile))
            return LVX_IEP_BAD_PARAMETER;
        if (format_.info.flags & LVX_IEP_KEEPS_METADATA)
            metadata_.emplace_back(image->metadata);
        std::int32_t result = writer_->AddPage(page, block.empty() ? nullptr : block.data(), EncodeProgress(progress));
        if (result == 0)
            ++nextPage_;
        else
            failure_ = result;
        return result;
    }

    std::int32_t Finish()
    {
        // A page that failed half-way may have left part of itself in the file: the target is
        // not replaced by such a file.
        if (failure_ != 0)
            return failure_;
        if (nextPage_ == 0)
            return LVX_IEP_BAD_PARAMETER;
        if (std::int32_t result = writer_->End())
            return result;
        for (std::size_t page = 0; page < metadata_.size(); ++page)
            if (!metadata_[page].IsEmpty())
                if (std::int32_t result =
                        WriteExifItems(target_.GetTemporaryPath(), metadata_[page], static_cast<int>(page)))
                    return result;
        return target_.Commit();
    }

private:
    const EncoderFormat& format_;
    bool multiPage_;
    TargetFile target_;
    std::unique_ptr<FormatWriter> writer_;
    std::vector<MetadataCopy> metadata_; // of each page added, when the format keeps them
    std::int32_t nextPage_ = 0;
    std::int32_t failure_ = 0; // of a page that the writer began
};

std::int32_t EncodeOnePicture(const IepDestination* destination, const void* params, const IepImageRecord* image,
                              const IepProgress* progress)
{
    if (!destination || !image)
        return LVX_IEP_BAD_PARAMETER;
    const EncoderFormat* format = FindEncoderFormat(destination->formatCode);
    if (!format)
        return LVX_IEP_UNKNOWN_FORMAT;
    EncodeSession session(*format, false);
    if (std::int32_t result = session.Start(destination->path))
        return result;
    if (std::int32_t result = session.AddPage(0, params, image, progress))
        return result;
    return session.Finish();
}

} // namespace

const EncoderFormat* FindEncoderFormat(std::uint32_t formatCode)
{
    for (const EncoderFormat* format : kFormats)
        if (format->info.formatCode == formatCode)
            return format;
    return nullptr;
}

const EncoderFormat* const* GetEncoderFormats(int* count)
{
    *count = kFormatCount;
    return kFormats;
}

LVX_PLUGIN_EXPORT int32_t IEP_Init(const PlugInInitRecord* init)
{
    EncoderModule& module = Module();
    if (!RunHandshake(init))
        return -1;
    for (int i = 0; i < kFormatCount; ++i)
        module.formats[i] = kFormats[i]->info;
    module.info.version = LVX_PLUGIN_INTERFACE_VERSION;
    std::snprintf(module.info.description, sizeof(module.info.description), "%s", "QOR Standard Image Formats");
    module.info.formatCount = kFormatCount;
    module.info.formats = module.formats;
    module.initialised.store(true);
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IEP_Free()
{
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IEP_GetPlugInInfo(const PlugInInfoRecord** info)
{
    if (!info || !Module().initialised.load())
        return LVX_IEP_INTERNAL;
    *info = &Module().info;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IEP_GetDefaultEncodeParams(uint32_t formatCode, uint32_t* size, void* params)
{
    const EncoderFormat* format = FindEncoderFormat(formatCode);
    if (!size)
        return LVX_IEP_BAD_PARAMETER;
    if (!format)
        return LVX_IEP_UNKNOWN_FORMAT;
    if (!params) {
        *size = format->paramsSize;
        return 0;
    }
    if (*size != format->paramsSize)
        return LVX_IEP_BAD_PARAMS_SIZE;
    if (format->paramsSize > 0)
        format->defaults(params);
    return 0;
}

namespace {

// The dialogs' module beside this one, loaded once and kept; null when it cannot be.
QorStdEditEncodeParamsFn DialogsEntry()
{
    static std::once_flag once;
    static QorStdEditEncodeParamsFn entry = nullptr;
    std::call_once(once, [] {
        const std::string module = ThisModulePath();
        const std::size_t slash = module.rfind('/');
        const std::string path = (slash == std::string::npos ? std::string() : module.substr(0, slash + 1)) +
                                 kQorStdDialogsModule;
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
            entry = reinterpret_cast<QorStdEditEncodeParamsFn>(dlsym(handle, kEditEncodeParamsExport));
    });
    return entry;
}

} // namespace

// A modal dialog edits the block in place. OK writes the fields and sets bit 0 of the block's
// flags, which asks the host to keep the block; Cancel leaves the block as it was and clears it.
LVX_PLUGIN_EXPORT int32_t IEP_ShowEncodeParamsDialog(uint32_t formatCode, LvxWindow, void* params)
{
    const EncoderFormat* format = FindEncoderFormat(formatCode);
    if (!format)
        return LVX_IEP_UNKNOWN_FORMAT;
    if (format->paramsSize == 0)
        return LVX_IEP_NOT_IMPLEMENTED;
    if (!params)
        return LVX_IEP_BAD_PARAMETER;
    auto* head = static_cast<IepParamsHead*>(params);
    if (head->size != format->paramsSize)
        return LVX_IEP_BAD_PARAMS_SIZE;
    try {
        const QorStdEditEncodeParamsFn edit = DialogsEntry();
        if (!edit)
            return LVX_IEP_NOT_NOW;
        // The dialog edits a copy; a block with values out of range starts from the defaults.
        std::vector<std::uint8_t> copy(static_cast<const std::uint8_t*>(params),
                                       static_cast<const std::uint8_t*>(params) + format->paramsSize);
        if (format->check(copy.data()) != 0)
            format->defaults(copy.data());
        const int32_t answer = edit(formatCode, copy.data());
        if (answer < 0)
            return answer;
        if (answer == 1) {
            std::memcpy(params, copy.data(), copy.size());
            head->flags |= 1u;
        } else {
            head->flags &= ~1u;
        }
        return 0;
    } catch (...) {
        return LVX_IEP_INTERNAL;
    }
}

LVX_PLUGIN_EXPORT int32_t IEP_GetValidPixelFormats(uint32_t formatCode, const void* params, int32_t* count,
                                                   int32_t* formats)
{
    const EncoderFormat* format = FindEncoderFormat(formatCode);
    if (!count || !formats || *count < 0)
        return LVX_IEP_BAD_PARAMETER;
    if (!format)
        return LVX_IEP_UNKNOWN_FORMAT;
    std::vector<std::uint8_t> block;
    if (std::int32_t result = ResolveParams(*format, params, &block))
        return result;
    const std::vector<std::int32_t> list = format->pixelFormats(block.empty() ? nullptr : block.data());
    if (static_cast<std::size_t>(*count) < list.size())
        return LVX_IEP_BAD_PARAMETER;
    std::copy(list.begin(), list.end(), formats);
    *count = static_cast<int32_t>(list.size());
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IEP_ImageEncode(const IepDestination* destination, const void* params,
                                          const IepEncodeOptions*, const IepImageRecord* image,
                                          const IepProgress* progress)
{
    if (!Module().initialised.load())
        return LVX_IEP_INTERNAL;
    try {
        return EncodeOnePicture(destination, params, image, progress);
    } catch (...) {
        return LVX_IEP_INTERNAL;
    }
}

LVX_PLUGIN_EXPORT int32_t IEP_ImageEncodeStart(int32_t, const IepDestination* destination, const IepEncodeOptions*,
                                               LvxEncodeHandle* handle)
{
    if (!Module().initialised.load())
        return LVX_IEP_INTERNAL;
    if (!destination || !handle)
        return LVX_IEP_BAD_PARAMETER;
    *handle = nullptr;
    const EncoderFormat* format = FindEncoderFormat(destination->formatCode);
    if (!format)
        return LVX_IEP_UNKNOWN_FORMAT;
    if (!(format->info.flags & LVX_IEP_MULTI_PAGE))
        return LVX_IEP_NOT_IMPLEMENTED;
    try {
        auto session = std::make_unique<EncodeSession>(*format, true);
        if (std::int32_t result = session->Start(destination->path))
            return result;
        *handle = session.release();
        return 0;
    } catch (...) {
        return LVX_IEP_INTERNAL;
    }
}

LVX_PLUGIN_EXPORT int32_t IEP_ImageEncodePage(LvxEncodeHandle handle, int32_t page, const void* params,
                                              const IepImageRecord* image, const IepProgress* progress)
{
    if (!handle)
        return LVX_IEP_BAD_PARAMETER;
    try {
        return static_cast<EncodeSession*>(handle)->AddPage(page, params, image, progress);
    } catch (...) {
        return LVX_IEP_INTERNAL;
    }
}

LVX_PLUGIN_EXPORT int32_t IEP_ImageEncodeFinish(LvxEncodeHandle handle, const IepProgress*)
{
    if (!handle)
        return LVX_IEP_BAD_PARAMETER;
    std::unique_ptr<EncodeSession> session(static_cast<EncodeSession*>(handle));
    try {
        return session->Finish();
    } catch (...) {
        return LVX_IEP_INTERNAL;
    }
}

LVX_PLUGIN_EXPORT int32_t IEP_SetMetadata(const char* path, int32_t, const IdpMetadataItem* metadata,
                                          const IepProgress* progress)
{
    if (!Module().initialised.load())
        return LVX_IEP_INTERNAL;
    try {
        return SetFileMetadata(path, metadata, progress);
    } catch (...) {
        return LVX_IEP_INTERNAL;
    }
}

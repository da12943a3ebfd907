#include "plugins/host/DecoderPlugIn.h"

#include "plugins/host/PlugInManager.h"

#include <cstring>

namespace {

constexpr const char* kDecoderExports[] = {"IDP_Init",
                                           "IDP_Free",
                                           "IDP_GetPlugInInfo",
                                           "IDP_ShowPlugInDialog",
                                           "IDP_GetError",
                                           "IDP_OpenImage",
                                           "IDP_CloseImage",
                                           "IDP_GetImageInfo",
                                           "IDP_GetPageInfo",
                                           "IDP_PageDecode",
                                           "IDP_PageDecodeStart",
                                           "IDP_PageDecodeStep",
                                           "IDP_PageDecodeStop",
                                           "IDP_GetMetadata",
                                           "IDP_FreeMetadata",
                                           "IDP_GetEmbeddeddata",
                                           "IDP_FreeEmbeddeddata",
                                           "IDP_GetAudio",
                                           "IDP_GetColorProfile",
                                           "IDP_Help",
                                           "IDP_CreateView",
                                           "IDP_PreTranslateMessage",
                                           "IDP_ErrorHandler"};
static_assert(std::size(kDecoderExports) == ID_PlugIn::kExportCount);

constexpr const char* kEncoderExports[] = {"IEP_Init",
                                           "IEP_Free",
                                           "IEP_GetPlugInInfo",
                                           "IEP_ShowPlugInDialog",
                                           "IEP_GetError",
                                           "IEP_GetDefaultEncodeParams",
                                           "IEP_ShowEncodeParamsDialog",
                                           "IEP_GetValidPixelFormats",
                                           "IEP_ImageEncode",
                                           "IEP_ImageEncodeStart",
                                           "IEP_ImageEncodePage",
                                           "IEP_ImageEncodeFinish",
                                           "IEP_SetAudio",
                                           "IEP_SetMetadata",
                                           "IEP_Help",
                                           "IEP_ErrorHandler",
                                           "IEP_SetColorProfile",
                                           "JPEGTrans"};
static_assert(std::size(kEncoderExports) == IE_PlugIn::kExportCount);

constexpr std::uint64_t CodecBit(int index)
{
    return std::uint64_t{1} << index;
}

// Limits on what a description may hold: enough for any real plug-in, and small enough that
// every format fits one cache chunk.
constexpr std::uint32_t kMaxFormats = 1024;
constexpr std::size_t kMaxExtension = 255;
constexpr std::size_t kMaxExtensionList = 8192;
constexpr std::size_t kMaxFormatText = 8192;

// A decoder (or archive) description with its own copies of the formats' lists and texts.
struct FormatDescription {
    std::vector<IDP_FormatInfoS> formats;
    std::vector<std::string> extensionLists; // each "A\0B\0" plus the closing empty string
    std::vector<std::string> texts;
    std::vector<bool> hasText;
};

} // namespace

const PlugInFamily kDecoderFamily = {LVX_FAMILY_DECODER,
                                     "IDP",
                                     ID_PlugIn::kDisabled,
                                     ID_PlugIn::kMissing,
                                     kDecoderExports,
                                     ID_PlugIn::kExportCount,
                                     CodecBit(ID_PlugIn::kInit) | CodecBit(ID_PlugIn::kGetPlugInInfo) |
                                         CodecBit(ID_PlugIn::kOpenImage) | CodecBit(ID_PlugIn::kCloseImage) |
                                         CodecBit(ID_PlugIn::kGetImageInfo) | CodecBit(ID_PlugIn::kGetPageInfo) |
                                         CodecBit(ID_PlugIn::kPageDecode),
                                     ID_PlugIn::kInit,
                                     ID_PlugIn::kFree,
                                     ID_PlugIn::kGetPlugInInfo,
                                     ID_PlugIn::kShowPlugInDialog,
                                     ID_PlugIn::kGetError,
                                     ID_PlugIn::kHelp,
                                     ID_PlugIn::kErrorHandler};

const PlugInFamily kEncoderFamily = {LVX_FAMILY_ENCODER,
                                     "IEP",
                                     IE_PlugIn::kDisabled,
                                     IE_PlugIn::kMissing,
                                     kEncoderExports,
                                     IE_PlugIn::kExportCount,
                                     CodecBit(IE_PlugIn::kInit) | CodecBit(IE_PlugIn::kGetPlugInInfo) |
                                         CodecBit(IE_PlugIn::kGetValidPixelFormats) | CodecBit(IE_PlugIn::kImageEncode),
                                     IE_PlugIn::kInit,
                                     IE_PlugIn::kFree,
                                     IE_PlugIn::kGetPlugInInfo,
                                     IE_PlugIn::kShowPlugInDialog,
                                     IE_PlugIn::kGetError,
                                     IE_PlugIn::kHelp,
                                     IE_PlugIn::kErrorHandler};

// ---- Decoder calls -----------------------------------------------------------------------

namespace {

// Only a real file can be blamed for a fault: a label of a memory source names no file.
const char* BlamedFile(const IdpOpenRecord* source)
{
    if (!source || !source->name || (source->flags & 1) || source->name[0] != '/')
        return nullptr;
    return source->name;
}

} // namespace

LONG ID_PlugIn::OpenImage(const IdpOpenRecord* source, LvxImageHandle* image)
{
    PlugInQuarantine& quarantine = manager_.GetQuarantine();
    if (quarantine.IsQuarantined(source))
        return kQuarantined;
    LONG result = Call<IdpOpenImageFn>(kOpenImage, Blame::File, BlamedFile(source), source, image);
    if (result == 0 && image)
        quarantine.RememberHandle(*image, source);
    return result;
}

LONG ID_PlugIn::CloseImage(LvxImageHandle image)
{
    LONG result = Call<IdpCloseImageFn>(kCloseImage, Blame::Handle, image, image);
    manager_.GetQuarantine().ForgetHandle(image);
    return result;
}

LONG ID_PlugIn::GetImageInfo(LvxImageHandle image, IdpImageInfo* info)
{
    return Call<IdpGetImageInfoFn>(kGetImageInfo, Blame::Handle, image, image, info);
}

LONG ID_PlugIn::GetPageInfo(LvxImageHandle image, int32_t page, IdpPageInfo* info)
{
    if (page < 0)
        return LVX_IDP_NO_SUCH_PAGE;
    return Call<IdpGetPageInfoFn>(kGetPageInfo, Blame::Handle, image, image, page, info);
}

LONG ID_PlugIn::PageDecode(LvxImageHandle image, const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    if (params && params->page < 0)
        return LVX_IDP_NO_SUCH_PAGE;
    const LONG result = Call<IdpPageDecodeFn>(kPageDecode, Blame::Handle, image, image, params, output);
    if (result == 0)
        manager_.GetQuarantine().ForgetDecodedFile(image);
    return result;
}

LONG ID_PlugIn::PageDecodeStart(LvxImageHandle image, const IdpDecodeParams* params, IdpDecodeStartInfo* info)
{
    if (params && params->page < 0)
        return LVX_IDP_NO_SUCH_PAGE;
    return Call<IdpPageDecodeStartFn>(kPageDecodeStart, Blame::Handle, image, image, params, info);
}

LONG ID_PlugIn::PageDecodeStep(LvxImageHandle image, IdpDecodeStep* step)
{
    const LONG result = Call<IdpPageDecodeStepFn>(kPageDecodeStep, Blame::Handle, image, image, step);
    const bool whole = step && ((step->unitsInAll > 0 && step->unitsDone >= step->unitsInAll) ||
                                (step->rowsInAll > 0 && step->rowsDone >= step->rowsInAll));
    if (result == 0 && whole)
        manager_.GetQuarantine().ForgetDecodedFile(image);
    return result;
}

LONG ID_PlugIn::PageDecodeStop(LvxImageHandle image)
{
    return Call<IdpPageDecodeStopFn>(kPageDecodeStop, Blame::Handle, image, image);
}

LONG ID_PlugIn::GetMetadata(LvxImageHandle image, int32_t page, void** list)
{
    return Call<IdpGetMetadataFn>(kGetMetadata, Blame::Handle, image, image, page, list);
}

LONG ID_PlugIn::FreeMetadata(void* list)
{
    return Call<IdpFreeMetadataFn>(kFreeMetadata, Blame::None, nullptr, list);
}

LONG ID_PlugIn::GetEmbeddedData(LvxImageHandle image, int32_t page, void** list)
{
    return Call<IdpGetEmbeddedDataFn>(kGetEmbeddedData, Blame::Handle, image, image, page, int32_t{0}, list);
}

LONG ID_PlugIn::FreeEmbeddedData(void* list)
{
    return Call<IdpFreeEmbeddedDataFn>(kFreeEmbeddedData, Blame::None, nullptr, list);
}

LONG ID_PlugIn::GetAudio(LvxImageHandle image, const IdpAudioRequest* request)
{
    return Call<IdpGetAudioFn>(kGetAudio, Blame::Handle, image, image, request);
}

LONG ID_PlugIn::GetColorProfile(LvxImageHandle image, const IdpProfileRequest* request)
{
    return Call<IdpGetColorProfileFn>(kGetColorProfile, Blame::Handle, image, image, request);
}

LONG ID_PlugIn::CreateView(IdpCreateViewRecord* request)
{
    return Call<IdpCreateViewFn>(kCreateView, Blame::None, nullptr, request);
}

LONG ID_PlugIn::PreTranslateMessage(LvxWindow view, const void* message)
{
    return Call<IdpPreTranslateMessageFn>(kPreTranslateMessage, Blame::None, nullptr, view, message);
}

// ---- Decoder description -------------------------------------------------------------------

namespace {

struct DecoderDescription : PlugIn::Description, FormatDescription {
    // Points the record and the formats at the copies; called once every copy is in place.
    void Link()
    {
        for (std::size_t i = 0; i < formats.size(); ++i) {
            formats[i].extensions = extensionLists[i].data();
            formats[i].text = hasText[i] ? texts[i].c_str() : nullptr;
        }
        info.formatCount = static_cast<std::uint32_t>(formats.size());
        info.formats = formats.empty() ? nullptr : formats.data();
    }
};

// The extensions of a list, or false when it has no end within the limits.
bool CopyExtensionList(const char* list, std::string* copy)
{
    copy->clear();
    for (const char* p = list; p && *p;) {
        std::size_t n = strnlen(p, kMaxExtension + 1);
        if (n > kMaxExtension || copy->size() + n + 2 > kMaxExtensionList)
            return false;
        copy->append(p, n);
        copy->push_back('\0');
        p += n + 1;
    }
    copy->push_back('\0');
    return true;
}

} // namespace

std::unique_ptr<PlugIn::Description> IDP_FormatPlugIn::CopyInfo(const PlugInInfoRecord& info)
{
    if (info.formatCount > kMaxFormats || (info.formatCount > 0 && !info.formats))
        return nullptr;
    auto copy = std::make_unique<DecoderDescription>();
    copy->info = info;
    CopyText(copy->info.description, info.description, sizeof(info.description));
    const auto* formats = static_cast<const IDP_FormatInfoS*>(info.formats);
    for (std::uint32_t i = 0; i < info.formatCount; ++i) {
        IDP_FormatInfoS format = formats[i];
        CopyText(format.longName, formats[i].longName, sizeof(format.longName));
        CopyText(format.shortName, formats[i].shortName, sizeof(format.shortName));
        CopyText(format.defaultExtension, formats[i].defaultExtension, sizeof(format.defaultExtension));
        std::string list;
        if (!CopyExtensionList(formats[i].extensions, &list))
            return nullptr;
        std::size_t textLength = formats[i].text ? strnlen(formats[i].text, kMaxFormatText + 1) : 0;
        if (textLength > kMaxFormatText)
            return nullptr;
        copy->formats.push_back(format);
        copy->extensionLists.push_back(std::move(list));
        // A plug-in that gives no text gets an empty one, as the cache would give it back.
        copy->texts.emplace_back(formats[i].text ? formats[i].text : "", textLength);
        copy->hasText.push_back(true);
    }
    copy->Link();
    return copy;
}

void IDP_FormatPlugIn::WriteCacheBody(CacheWriter& writer) const
{
    const auto* description = static_cast<const DecoderDescription*>(GetDescription());
    WriteInfoHead(writer, description->info);
    for (std::size_t i = 0; i < description->formats.size(); ++i) {
        const IDP_FormatInfoS& format = description->formats[i];
        writer.Begin();
        writer.PutU32(format.flags);
        writer.PutU32(format.formatCode);
        writer.PutBytes(format.longName, sizeof(format.longName));
        writer.PutBytes(format.shortName, sizeof(format.shortName));
        writer.PutBytes(description->extensionLists[i].data(), description->extensionLists[i].size());
        writer.PutBytes(format.defaultExtension, sizeof(format.defaultExtension));
        writer.PutU32(format.colour);
        writer.PutU32(format.formatNumber);
        writer.PutText(description->texts[i].c_str());
    }
}

std::unique_ptr<PlugIn::Description> IDP_FormatPlugIn::ReadCacheBody(CacheReader& reader) const
{
    auto copy = std::make_unique<DecoderDescription>();
    if (!ReadInfoHead(reader, &copy->info) || copy->info.formatCount > kMaxFormats)
        return nullptr;
    for (std::uint32_t i = 0; i < copy->info.formatCount; ++i) {
        if (!reader.NextChunk())
            return nullptr;
        IDP_FormatInfoS format{};
        format.flags = reader.GetU32();
        format.formatCode = reader.GetU32();
        reader.GetBytes(format.longName, sizeof(format.longName));
        reader.GetBytes(format.shortName, sizeof(format.shortName));
        format.longName[sizeof(format.longName) - 1] = '\0';
        format.shortName[sizeof(format.shortName) - 1] = '\0';
        std::string list;
        for (std::string extension = reader.GetText(); !extension.empty(); extension = reader.GetText()) {
            list += extension;
            list.push_back('\0');
        }
        list.push_back('\0');
        reader.GetBytes(format.defaultExtension, sizeof(format.defaultExtension));
        format.defaultExtension[sizeof(format.defaultExtension) - 1] = '\0';
        format.colour = reader.GetU32();
        format.formatNumber = reader.GetU32();
        std::string text = reader.GetText();
        copy->formats.push_back(format);
        copy->extensionLists.push_back(std::move(list));
        copy->hasText.push_back(!text.empty());
        copy->texts.push_back(std::move(text));
    }
    copy->Link();
    return copy;
}

const IDP_FormatInfoS* IDP_FormatPlugIn::GetFormats(int* count) const
{
    const auto* description = static_cast<const DecoderDescription*>(GetDescription());
    *count = description ? static_cast<int>(description->formats.size()) : 0;
    return description && !description->formats.empty() ? description->formats.data() : nullptr;
}

void IDP_FormatPlugIn::GetListText(PlugInListText& request)
{
    if (request.column != 3) {
        PlugIn::GetListText(request);
        return;
    }
    AppendFormatNames(*this, request);
}

// ---- Encoder calls -----------------------------------------------------------------------
// No encoder call blames a file: the quarantine is for pictures that are read.

LONG IE_PlugIn::GetDefaultEncodeParams(DWORD formatCode, uint32_t* size, void* params)
{
    return Call<IepGetDefaultEncodeParamsFn>(kGetDefaultEncodeParams, Blame::None, nullptr, formatCode, size, params);
}

LONG IE_PlugIn::ShowEncodeParamsDialog(DWORD formatCode, LvxWindow parent, void* params)
{
    return Call<IepShowEncodeParamsDialogFn>(kShowEncodeParamsDialog, Blame::None, nullptr, formatCode, parent,
                                             params);
}

LONG IE_PlugIn::GetValidPixelFormats(DWORD formatCode, const void* params, int32_t* count, int32_t* formats)
{
    return Call<IepGetValidPixelFormatsFn>(kGetValidPixelFormats, Blame::None, nullptr, formatCode, params, count,
                                           formats);
}

LONG IE_PlugIn::ImageEncode(const IepDestination* destination, const void* params, const IepEncodeOptions* options,
                            const IepImageRecord* image, const IepProgress* progress)
{
    return Call<IepImageEncodeFn>(kImageEncode, Blame::None, nullptr, destination, params, options, image, progress);
}

LONG IE_PlugIn::ImageEncodeStart(int32_t kind, const IepDestination* destination, const IepEncodeOptions* options,
                                 LvxEncodeHandle* handle)
{
    return Call<IepImageEncodeStartFn>(kImageEncodeStart, Blame::None, nullptr, kind, destination, options, handle);
}

LONG IE_PlugIn::ImageEncodePage(LvxEncodeHandle handle, int32_t page, const void* params, const IepImageRecord* image,
                                const IepProgress* progress)
{
    return Call<IepImageEncodePageFn>(kImageEncodePage, Blame::None, nullptr, handle, page, params, image, progress);
}

LONG IE_PlugIn::ImageEncodeFinish(LvxEncodeHandle handle, const IepProgress* progress)
{
    return Call<IepImageEncodeFinishFn>(kImageEncodeFinish, Blame::None, nullptr, handle, progress);
}

LONG IE_PlugIn::SetAudio(const char* path, int32_t reserved, const char* audioPath, const IepProgress* progress)
{
    return Call<IepSetAudioFn>(kSetAudio, Blame::None, nullptr, path, reserved, audioPath, progress);
}

LONG IE_PlugIn::SetMetadata(const char* path, int32_t reserved, const IdpMetadataItem* metadata,
                            const IepProgress* progress)
{
    return Call<IepSetMetadataFn>(kSetMetadata, Blame::None, nullptr, path, reserved, metadata, progress);
}

LONG IE_PlugIn::JpegTrans(const char* source, const char* target, int32_t code, IdpProgressCallback progress,
                          void* context, char* errorText)
{
    return Call<LvxJpegTransFn>(kJpegTrans, Blame::None, nullptr, source, target, code, progress, context, errorText);
}

bool IE_PlugIn::HasJpegTrans()
{
    if (!IsEnabled() || (!IsLoaded() && Load() != kLoaded))
        return false;
    return IsBound(kJpegTrans);
}

bool IE_PlugIn::IsMultiPageFormat(int formatIndex)
{
    int count = 0;
    const IEP_FormatInfoS* formats = GetFormats(&count);
    if (formatIndex < 0 || formatIndex >= count || !(formats[formatIndex].flags & LVX_IEP_MULTI_PAGE))
        return false;
    if (!IsEnabled() || (!IsLoaded() && Load() != kLoaded))
        return false;
    return IsBound(kImageEncodeStart) && IsBound(kImageEncodePage) && IsBound(kImageEncodeFinish);
}

// ---- Encoder description -------------------------------------------------------------------

namespace {

struct EncoderDescription : PlugIn::Description {
    std::vector<IEP_FormatInfoS> formats;

    void Link()
    {
        info.formatCount = static_cast<std::uint32_t>(formats.size());
        info.formats = formats.empty() ? nullptr : formats.data();
    }
};

void TerminateTexts(IEP_FormatInfoS& format)
{
    format.longName[sizeof(format.longName) - 1] = '\0';
    format.shortName[sizeof(format.shortName) - 1] = '\0';
    format.extension[sizeof(format.extension) - 1] = '\0';
}

} // namespace

std::unique_ptr<PlugIn::Description> IE_PlugIn::CopyInfo(const PlugInInfoRecord& info)
{
    if (info.formatCount > kMaxFormats || (info.formatCount > 0 && !info.formats))
        return nullptr;
    auto copy = std::make_unique<EncoderDescription>();
    copy->info = info;
    CopyText(copy->info.description, info.description, sizeof(info.description));
    const auto* formats = static_cast<const IEP_FormatInfoS*>(info.formats);
    for (std::uint32_t i = 0; i < info.formatCount; ++i) {
        copy->formats.push_back(formats[i]);
        TerminateTexts(copy->formats.back());
    }
    copy->Link();
    return copy;
}

void IE_PlugIn::WriteCacheBody(CacheWriter& writer) const
{
    const auto* description = static_cast<const EncoderDescription*>(GetDescription());
    WriteInfoHead(writer, description->info);
    for (const IEP_FormatInfoS& format : description->formats) {
        writer.Begin();
        writer.PutU32(format.flags);
        writer.PutU32(format.formatCode);
        writer.PutBytes(format.longName, sizeof(format.longName));
        writer.PutBytes(format.shortName, sizeof(format.shortName));
        writer.PutBytes(format.extension, sizeof(format.extension));
    }
}

std::unique_ptr<PlugIn::Description> IE_PlugIn::ReadCacheBody(CacheReader& reader) const
{
    auto copy = std::make_unique<EncoderDescription>();
    if (!ReadInfoHead(reader, &copy->info) || copy->info.formatCount > kMaxFormats)
        return nullptr;
    for (std::uint32_t i = 0; i < copy->info.formatCount; ++i) {
        if (!reader.NextChunk())
            return nullptr;
        IEP_FormatInfoS format{};
        format.flags = reader.GetU32();
        format.formatCode = reader.GetU32();
        reader.GetBytes(format.longName, sizeof(format.longName));
        reader.GetBytes(format.shortName, sizeof(format.shortName));
        reader.GetBytes(format.extension, sizeof(format.extension));
        TerminateTexts(format);
        copy->formats.push_back(format);
    }
    copy->Link();
    return copy;
}

const IEP_FormatInfoS* IE_PlugIn::GetFormats(int* count) const
{
    const auto* description = static_cast<const EncoderDescription*>(GetDescription());
    *count = description ? static_cast<int>(description->formats.size()) : 0;
    return description && !description->formats.empty() ? description->formats.data() : nullptr;
}

void IE_PlugIn::GetListText(PlugInListText& request)
{
    if (request.column != 3) {
        PlugIn::GetListText(request);
        return;
    }
    AppendFormatNames(*this, request);
}

// Metadata and audio written into existing picture files by their encoders.

#include "writing/PictureFiles.h"

#include "platform/files/Paths.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/PageData.h"
#include "plugins/host/PlugInManager.h"
#include "writing/WriterSupport.h"

#include <chrono>
#include <thread>

namespace {

DWORD FormatFlags(IE_PlugIn* encoder, int index)
{
    int count = 0;
    const IEP_FormatInfoS* formats = encoder ? encoder->GetFormats(&count) : nullptr;
    return formats && index >= 0 && index < count ? formats[index].flags : 0;
}

// The encoder of the path's extension (metadata) or of the format the decoders give it (audio).
IE_PlugIn* EncoderForPath(PlugInManager& manager, const char* path, bool byDecoderFormat, DWORD* flags)
{
    const std::string extension = PlugInManager::GetFileExtension(path);
    int index = -1;
    IE_PlugIn* encoder = nullptr;
    if (byDecoderFormat)
        encoder = manager.FindEncoderByFormat(manager.GetFormatCodeByExtension(extension.c_str()), &index);
    else if (!extension.empty())
        encoder = manager.FindEncoderByExtension(extension.c_str(), &index);
    *flags = FormatFlags(encoder, index);
    return encoder;
}

int MapEncoderAnswer(LONG answer)
{
    switch (answer) {
    case 0:
        return 0;
    case LVX_IEP_BAD_AUDIO:
        return -9;
    case LVX_IEP_WRITE_FAILED:
        return -2;
    default:
        return 1;
    }
}

// The checks after the encoder was found: -5, -1, -2 or 0.
int CheckFileForEncoder(DWORD flags, DWORD flag, const char* path)
{
    if (!(flags & flag))
        return -5;
    if (!files::Exists(path))
        return -1;
    return files::CheckWritableAlone(path) == ERROR_SUCCESS ? 0 : -2;
}

int WriteMetadataWithEncoder(IE_PlugIn& encoder, DWORD formatFlags, const char* path, std::int32_t reserved,
                             Metadata* metadata, ProgressCallback progress, void* context)
{
    if (const int rc = CheckFileForEncoder(formatFlags, LVX_IEP_SETS_METADATA, path))
        return rc;
    const IepProgress record{progress, context};
    return MapEncoderAnswer(encoder.SetMetadata(path, reserved, metadata ? metadata->LinkItems() : nullptr, &record));
}

} // namespace

int CanWriteMetadata(PlugInManager& manager, const char* path)
{
    if (!path)
        return 0;
    if (PlugInManager::GetFileExtension(path).empty())
        return -3;
    DWORD flags = 0;
    if (!EncoderForPath(manager, path, false, &flags) || !(flags & LVX_IEP_SETS_METADATA))
        return 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const LONG rc = files::CheckWritableAlone(path);
        if (rc == ERROR_SUCCESS)
            return 1;
        if (rc != ERROR_SHARING_VIOLATION)
            return 0;
    }
    return 0;
}

int CanWriteAudio(PlugInManager& manager, const char* path)
{
    DWORD flags = 0;
    if (!path || !EncoderForPath(manager, path, true, &flags) || !(flags & LVX_IEP_SETS_AUDIO))
        return 0;
    return files::CheckWritableAlone(path) == ERROR_SUCCESS ? 1 : 0;
}

int WriteMetadataToFile(PlugInManager& manager, const MetadataWriteRequest& request)
{
    if (!request.path || !*request.path)
        return -7;
    DWORD flags = 0;
    IE_PlugIn* encoder = EncoderForPath(manager, request.path, false, &flags);
    if (!encoder)
        return -3;
    return WriteMetadataWithEncoder(*encoder, flags, request.path, request.reserved, request.metadata,
                                    request.progress, request.context);
}

int WriteAudioToFile(PlugInManager& manager, const AudioWriteRequest& request)
{
    if (!request.path || !*request.path)
        return -7;
    DWORD flags = 0;
    IE_PlugIn* encoder = EncoderForPath(manager, request.path, true, &flags);
    if (!encoder)
        return -3;
    if (!(flags & LVX_IEP_SETS_AUDIO))
        return -5;
    if (request.audioPath && !files::Exists(request.audioPath))
        return -1;
    if (const int rc = CheckFileForEncoder(flags, LVX_IEP_SETS_AUDIO, request.path))
        return rc;
    const IepProgress record{request.progress, request.context};
    return MapEncoderAnswer(encoder->SetAudio(request.path, request.reserved, request.audioPath, &record));
}

int PictureFilePlugIns::ReplaceImageAudio(const std::string& path, const char* sound)
{
    return EmbedAudio(path, sound, nullptr, nullptr);
}

bool PictureFilePlugIns::CanEmbedAudio(const std::string& path)
{
    return GetManager() && CanWriteAudio(*GetManager(), path.c_str()) == 1;
}

int PictureFilePlugIns::EmbedAudio(const std::string& path, const char* sound, AudioProgress progress, void* context)
{
    if (path.empty())
        return -7;
    if (!GetManager())
        return -3;
    AudioWriteRequest request;
    request.path = path.c_str();
    request.audioPath = sound;
    request.progress = progress;
    request.context = context;
    return WriteAudioToFile(*GetManager(), request);
}

#include "plugins/host/ArchivePlugIn.h"

#include <cstring>
#include <iterator>
#include <strings.h>

namespace {

constexpr const char* kArchiveExports[] = {"AMP_Init",
                                           "AMP_Free",
                                           "AMP_GetPlugInInfo",
                                           "AMP_GetError",
                                           "AMP_ShowPlugInDialog",
                                           "AMP_OpenArchive",
                                           "AMP_CloseArchive",
                                           "AMP_GetArchiveInfo",
                                           "AMP_FileDecode",
                                           "AMP_FileDecodeStart",
                                           "AMP_FileDecodeStep",
                                           "AMP_FileDecodeStop",
                                           "AMP_CreateArchive",
                                           "AMP_DeleteFiles",
                                           "AMP_AddFiles",
                                           "AMP_RenameFiles",
                                           "AMP_GetDefaultAddParams",
                                           "AMP_ShowAddParamsDialog",
                                           "AMP_Help",
                                           "AMP_ErrorHandler"};
static_assert(std::size(kArchiveExports) == AM_PlugIn::kExportCount);

constexpr std::uint64_t Bit(int index)
{
    return std::uint64_t{1} << index;
}

} // namespace

const PlugInFamily kArchiveFamily = {LVX_FAMILY_ARCHIVE,
                                     "AMP",
                                     AM_PlugIn::kDisabled,
                                     AM_PlugIn::kMissing,
                                     kArchiveExports,
                                     AM_PlugIn::kExportCount,
                                     Bit(AM_PlugIn::kInit) | Bit(AM_PlugIn::kGetPlugInInfo) |
                                         Bit(AM_PlugIn::kOpenArchive) | Bit(AM_PlugIn::kCloseArchive) |
                                         Bit(AM_PlugIn::kGetArchiveInfo) | Bit(AM_PlugIn::kFileDecode),
                                     AM_PlugIn::kInit,
                                     AM_PlugIn::kFree,
                                     AM_PlugIn::kGetPlugInInfo,
                                     AM_PlugIn::kShowPlugInDialog,
                                     AM_PlugIn::kGetError,
                                     AM_PlugIn::kHelp,
                                     AM_PlugIn::kErrorHandler};

LONG AM_PlugIn::OpenArchive(const AmpOpenRecord* record, LvxArchiveHandle* archive)
{
    return Call<AmpOpenArchiveFn>(kOpenArchive, Blame::File, record ? record->path : nullptr, record, archive);
}

LONG AM_PlugIn::CloseArchive(LvxArchiveHandle archive, const AmpCloseRecord* record)
{
    return Call<AmpCloseArchiveFn>(kCloseArchive, Blame::None, nullptr, archive, record);
}

LONG AM_PlugIn::GetArchiveInfo(LvxArchiveHandle archive, AmpArchiveInfo* info)
{
    return Call<AmpGetArchiveInfoFn>(kGetArchiveInfo, Blame::None, nullptr, archive, info);
}

LONG AM_PlugIn::FileDecode(LvxArchiveHandle archive, const AMP_FileInfoS* member, const AmpDecodeTarget* target)
{
    return Call<AmpFileDecodeFn>(kFileDecode, Blame::None, nullptr, archive, member, target);
}

LONG AM_PlugIn::FileDecodeStart(LvxArchiveHandle archive, LvxExtractState* state, const AMP_FileInfoS* member,
                                const AmpDecodeTarget* target)
{
    return Call<AmpFileDecodeStartFn>(kFileDecodeStart, Blame::None, nullptr, archive, state, member, target);
}

LONG AM_PlugIn::FileDecodeStep(LvxExtractState state, AmpDecodeProgress* progress)
{
    return Call<AmpFileDecodeStepFn>(kFileDecodeStep, Blame::None, nullptr, state, progress);
}

LONG AM_PlugIn::FileDecodeStop(LvxExtractState state)
{
    return Call<AmpFileDecodeStopFn>(kFileDecodeStop, Blame::None, nullptr, state);
}

LONG AM_PlugIn::CreateArchive(const AmpCreateRecord* record, LvxArchiveHandle* archive)
{
    return Call<AmpCreateArchiveFn>(kCreateArchive, Blame::File, record ? record->path : nullptr, record, archive);
}

LONG AM_PlugIn::AddFiles(LvxArchiveHandle archive, const void* params, const AmpAddRequest* request,
                         const AMP_FileInfoS** added)
{
    return Call<AmpAddFilesFn>(kAddFiles, Blame::None, nullptr, archive, params, request, added);
}

LONG AM_PlugIn::GetDefaultAddParams(DWORD formatCode, uint32_t* size, void* params)
{
    return Call<AmpGetDefaultAddParamsFn>(kGetDefaultAddParams, Blame::None, nullptr, static_cast<uint32_t>(formatCode),
                                          size, params);
}

LONG AM_PlugIn::ShowAddParamsDialog(DWORD formatCode, LvxWindow parent, void* params)
{
    return Call<AmpShowAddParamsDialogFn>(kShowAddParamsDialog, Blame::None, nullptr,
                                          static_cast<uint32_t>(formatCode), parent, params);
}

std::vector<IDP_FormatInfoS> AM_PlugIn::GetWritableFormats()
{
    CriticalSection& lock = GetLock();
    lock.Enter();
    int count = 0;
    const IDP_FormatInfoS* formats = GetFormats(&count);
    std::vector<IDP_FormatInfoS> writable;
    for (int i = 0; i < count; ++i)
        if (formats[i].flags & (LVX_AMP_FORMAT_CREATE | LVX_AMP_FORMAT_CREATE_ALT)) {
            writable.push_back(formats[i]);
            // The copy's texts belong to the description, which may be replaced.
            writable.back().extensions = nullptr;
            writable.back().text = nullptr;
        }
    lock.Leave();
    return writable;
}

bool AM_PlugIn::ListsExtension(const char* extension)
{
    CriticalSection& lock = GetLock();
    lock.Enter();
    int count = 0;
    const IDP_FormatInfoS* formats = GetFormats(&count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        for (const char* p = formats[i].extensions; p && *p && !found; p += std::strlen(p) + 1)
            found = strcasecmp(p, extension) == 0;
    lock.Leave();
    return found;
}

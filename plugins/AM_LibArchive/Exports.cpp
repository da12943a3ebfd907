// The exports of AM_LibArchive, the archive manager over libarchive.

#include "plugins/AM_LibArchive/ArchiveReader.h"
#include "plugins/decoders/skeleton/DecoderModule.h"

#include <atomic>
#include <cstdio>
#include <new>

namespace {

const IDP_FormatInfoS kFormats[] = {
    {0, LVX_FORMAT_CODE('Z', 'I', 'P', 0), "ZIP Archive", "ZIP", "ZIP\0JAR\0", "ZIP", 0, 1, nullptr},
    {0, LVX_FORMAT_CODE('T', 'A', 'R', 0), "Tape Archive", "TAR", "TAR\0TGZ\0TBZ\0TBZ2\0TXZ\0", "TAR", 0, 2, nullptr},
    {0, LVX_FORMAT_CODE('7', 'Z', 0, 0), "7-Zip Archive", "7Z", "7Z\0", "7Z", 0, 3, nullptr},
    {0, LVX_FORMAT_CODE('R', 'A', 'R', 0), "RAR Archive", "RAR", "RAR\0", "RAR", 0, 4, nullptr},
    {0, LVX_FORMAT_CODE('C', 'A', 'B', 0), "Cabinet", "CAB", "CAB\0", "CAB", 0, 5, nullptr},
    {0, LVX_FORMAT_CODE('L', 'Z', 'H', 0), "LHA Archive", "LZH", "LZH\0LHA\0", "LZH", 0, 6, nullptr},
};

PlugInInfoRecord g_info;
std::atomic<bool> g_initialised{false};

// No exception leaves an export: it ends the call with a plain failure.
template <class Body> int32_t ExportCall(Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        return LVX_AMP_ERROR;
    }
}

} // namespace

LVX_PLUGIN_EXPORT int32_t AMP_Init(const PlugInInitRecord* init)
{
    g_info.reserved = 0;
    g_info.version = LVX_PLUGIN_INTERFACE_VERSION;
    std::snprintf(g_info.description, sizeof g_info.description, "%s", "壓縮檔讀取程式");
    g_info.iconIndex = 0;
    g_info.formatCount = sizeof kFormats / sizeof kFormats[0];
    g_info.formats = kFormats;
    const bool passed = RunHandshake(init);
    g_initialised.store(passed);
    return passed ? LVX_AMP_OK : LVX_AMP_ERROR;
}

LVX_PLUGIN_EXPORT int32_t AMP_Free(void)
{
    return LVX_AMP_OK;
}

LVX_PLUGIN_EXPORT int32_t AMP_GetPlugInInfo(const PlugInInfoRecord** info)
{
    if (!g_initialised.load() || !info)
        return LVX_AMP_ERROR;
    *info = &g_info;
    return LVX_AMP_OK;
}

LVX_PLUGIN_EXPORT int32_t AMP_OpenArchive(const AmpOpenRecord* record, LvxArchiveHandle* archive)
{
    return ExportCall([&] {
        if (!archive)
            return int32_t{LVX_AMP_ERROR};
        *archive = nullptr;
        if (!g_initialised.load() || !record || !record->path)
            return int32_t{LVX_AMP_ERROR};
        auto* reader = new ArchiveReader(*record);
        const int32_t rc = reader->Open();
        if (rc != LVX_AMP_OK) {
            delete reader;
            return rc;
        }
        *archive = reader;
        return int32_t{LVX_AMP_OK};
    });
}

LVX_PLUGIN_EXPORT int32_t AMP_CloseArchive(LvxArchiveHandle archive, const AmpCloseRecord* record)
{
    delete static_cast<ArchiveReader*>(archive);
    return LVX_AMP_OK;
}

LVX_PLUGIN_EXPORT int32_t AMP_GetArchiveInfo(LvxArchiveHandle archive, AmpArchiveInfo* info)
{
    if (!archive || !info)
        return LVX_AMP_ERROR;
    const auto& members = static_cast<ArchiveReader*>(archive)->Members();
    info->reserved = 0;
    info->count = static_cast<uint32_t>(members.size());
    info->files = members.empty() ? nullptr : members.data();
    return LVX_AMP_OK;
}

LVX_PLUGIN_EXPORT int32_t AMP_FileDecode(LvxArchiveHandle archive, const AMP_FileInfoS* member,
                                         const AmpDecodeTarget* target)
{
    return ExportCall([&] {
        if (!archive || !member || !target)
            return int32_t{LVX_AMP_ERROR};
        return static_cast<ArchiveReader*>(archive)->Extract(*member, *target);
    });
}

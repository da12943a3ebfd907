// The exports of AM_Archive, the archive manager over libarchive: it lists and extracts what
// libarchive reads, and writes ZIP, 7-Zip and tar archives.

#include "plugins/AM_Archive/ArchiveReader.h"
#include "plugins/AM_Archive/ArchiveWriter.h"
#include "plugins/decoders/skeleton/DecoderModule.h"

#include <QInputDialog>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kWritable = LVX_AMP_FORMAT_CREATE;
const IDP_FormatInfoS kFormats[] = {
    {kWritable | LVX_AMP_FORMAT_PASSWORD_OPTIONAL, LVX_FORMAT_CODE('Z', 'I', 'P', 0), "ZIP Archive", "ZIP", "ZIP\0JAR\0",
     "ZIP", 0, 1, nullptr},
    {kWritable, LVX_FORMAT_CODE('T', 'A', 'R', 0), "Tape Archive", "TAR", "TAR\0TGZ\0TBZ\0TBZ2\0TXZ\0", "TAR", 0, 2,
     nullptr},
    {kWritable, LVX_FORMAT_CODE('7', 'Z', 0, 0), "7-Zip Archive", "7Z", "7Z\0", "7Z", 0, 3, nullptr},
    {0, LVX_FORMAT_CODE('R', 'A', 'R', 0), "RAR Archive", "RAR", "RAR\0", "RAR", 0, 4, nullptr},
    {0, LVX_FORMAT_CODE('C', 'A', 'B', 0), "Cabinet", "CAB", "CAB\0", "CAB", 0, 5, nullptr},
    {0, LVX_FORMAT_CODE('L', 'Z', 'H', 0), "LHA Archive", "LZH", "LZH\0LHA\0", "LZH", 0, 6, nullptr},
    {0, LVX_FORMAT_CODE('I', 'S', 'O', 0), "ISO 9660 Image", "ISO", "ISO\0", "ISO", 0, 7, nullptr},
};

// One handle: an archive opened for reading (and perhaps being rewritten with more files), or
// a new archive being written.
struct ArchiveHandle {
    std::unique_ptr<ArchiveReader> reader;
    std::unique_ptr<ArchiveWriter> writer;
    AmpPasswordCallback password = nullptr;
    void* userData = nullptr;
    bool creating = false;
};

ArchiveHandle* HandleOf(LvxArchiveHandle archive)
{
    return static_cast<ArchiveHandle*>(archive);
}

bool IsZip(uint32_t formatCode)
{
    return formatCode == LVX_FORMAT_CODE('Z', 'I', 'P', 0);
}

// The password that protects new members: "" for none (the host answered -13 or gave no
// callback); another answer ends the writing with it.
int32_t AskWritePassword(const ArchiveHandle& handle, const char* path, std::string* password)
{
    password->clear();
    if (!handle.password)
        return LVX_AMP_OK;
    char buffer[256] = {};
    const int32_t answer = handle.password(handle.userData, LVX_AMP_PASSWORD_ARCHIVE, path, sizeof buffer, buffer);
    buffer[sizeof buffer - 1] = '\0';
    if (answer == LVX_AMP_OK)
        *password = buffer;
    std::memset(buffer, 0, sizeof buffer);
    return answer == LVX_AMP_NOT_UNDERSTOOD ? LVX_AMP_OK : answer;
}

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
        auto handle = std::make_unique<ArchiveHandle>();
        handle->reader = std::make_unique<ArchiveReader>(*record);
        handle->password = record->password;
        handle->userData = record->userData;
        const int32_t rc = handle->reader->Open();
        if (rc != LVX_AMP_OK)
            return rc;
        *archive = handle.release();
        return int32_t{LVX_AMP_OK};
    });
}

LVX_PLUGIN_EXPORT int32_t AMP_CloseArchive(LvxArchiveHandle archive, const AmpCloseRecord* record)
{
    return ExportCall([&] {
        std::unique_ptr<ArchiveHandle> handle(HandleOf(archive));
        if (!handle)
            return int32_t{LVX_AMP_ERROR};
        if (!handle->writer)
            return int32_t{LVX_AMP_OK};
        // A new archive to which nothing was added is written empty.
        if (handle->creating && !handle->writer->HasBegun()) {
            std::string password;
            const int32_t rc = AskWritePassword(*handle, "", &password);
            if (rc != LVX_AMP_OK)
                return rc;
            if (handle->writer->Begin(password, nullptr, {}) != LVX_AMP_OK)
                return int32_t{LVX_AMP_ERROR};
        }
        return handle->writer->Finish(record);
    });
}

LVX_PLUGIN_EXPORT int32_t AMP_GetArchiveInfo(LvxArchiveHandle archive, AmpArchiveInfo* info)
{
    ArchiveHandle* handle = HandleOf(archive);
    if (!handle || !info || !handle->reader)
        return LVX_AMP_ERROR;
    const auto& members = handle->reader->Members();
    info->reserved = 0;
    info->count = static_cast<uint32_t>(members.size());
    info->files = members.empty() ? nullptr : members.data();
    return LVX_AMP_OK;
}

LVX_PLUGIN_EXPORT int32_t AMP_FileDecode(LvxArchiveHandle archive, const AMP_FileInfoS* member,
                                         const AmpDecodeTarget* target)
{
    return ExportCall([&] {
        ArchiveHandle* handle = HandleOf(archive);
        if (!handle || !handle->reader || !member || !target)
            return int32_t{LVX_AMP_ERROR};
        return handle->reader->Extract(*member, *target);
    });
}

LVX_PLUGIN_EXPORT int32_t AMP_FileDecodeStart(LvxArchiveHandle archive, LvxExtractState* state,
                                              const AMP_FileInfoS* member, const AmpDecodeTarget* target)
{
    return ExportCall([&] {
        if (!state)
            return int32_t{LVX_AMP_ERROR};
        *state = nullptr;
        ArchiveHandle* handle = HandleOf(archive);
        if (!handle || !handle->reader || !member || !target)
            return int32_t{LVX_AMP_ERROR};
        ArchiveReader::Extraction* extraction = nullptr;
        const int32_t rc = handle->reader->StartExtraction(*member, *target, &extraction);
        *state = extraction;
        return rc;
    });
}

LVX_PLUGIN_EXPORT int32_t AMP_FileDecodeStep(LvxExtractState state, AmpDecodeProgress* progress)
{
    return ExportCall([&] {
        if (!state || !progress)
            return int32_t{LVX_AMP_ERROR};
        progress->reserved = 0;
        return static_cast<ArchiveReader::Extraction*>(state)->Step(&progress->available);
    });
}

LVX_PLUGIN_EXPORT int32_t AMP_FileDecodeStop(LvxExtractState state)
{
    delete static_cast<ArchiveReader::Extraction*>(state);
    return LVX_AMP_OK;
}

LVX_PLUGIN_EXPORT int32_t AMP_CreateArchive(const AmpCreateRecord* record, LvxArchiveHandle* archive)
{
    return ExportCall([&] {
        if (!archive)
            return int32_t{LVX_AMP_ERROR};
        *archive = nullptr;
        if (!g_initialised.load() || !record || !record->path || !*record->path)
            return int32_t{LVX_AMP_ERROR};
        if (!ArchiveWriter::CanWrite(record->formatCode))
            return int32_t{LVX_AMP_NOT_IMPLEMENTED};
        const std::string path = record->path;
        const auto slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        if (access(folder.c_str(), W_OK) != 0)
            return int32_t{LVX_AMP_CANNOT_OPEN};
        auto handle = std::make_unique<ArchiveHandle>();
        handle->writer = std::make_unique<ArchiveWriter>(record->formatCode, path);
        // Only ZIP members carry a password here; the other formats never ask for one.
        if (IsZip(record->formatCode)) {
            handle->password = record->password;
            handle->userData = record->userData;
        }
        handle->creating = true;
        *archive = handle.release();
        return int32_t{LVX_AMP_OK};
    });
}

LVX_PLUGIN_EXPORT int32_t AMP_AddFiles(LvxArchiveHandle archive, const void* params, const AmpAddRequest* request,
                                       const AMP_FileInfoS** added)
{
    return ExportCall([&] {
        if (added)
            *added = nullptr;
        ArchiveHandle* handle = HandleOf(archive);
        if (!handle || !request || !request->paths || !request->names)
            return int32_t{LVX_AMP_ERROR};
        if (!handle->writer)
            handle->writer = std::make_unique<ArchiveWriter>(*handle->reader);
        if (!handle->writer->HasBegun()) {
            std::string password;
            int32_t rc = AskWritePassword(*handle, handle->reader ? handle->reader->Path().c_str() : "", &password);
            if (rc != LVX_AMP_OK)
                return rc;
            std::vector<std::string> replaced;
            for (std::size_t i = 0; request->paths[i] && request->names[i]; ++i)
                replaced.emplace_back(request->names[i]);
            rc = handle->writer->Begin(password, static_cast<const ArchiveAddParams*>(params), replaced);
            std::fill(password.begin(), password.end(), '\0');
            if (rc != LVX_AMP_OK)
                return rc;
        }
        return handle->writer->Add(*request, added);
    });
}

LVX_PLUGIN_EXPORT int32_t AMP_GetDefaultAddParams(uint32_t formatCode, uint32_t* size, void* params)
{
    if (!size || !ArchiveWriter::CanWrite(formatCode))
        return LVX_AMP_ERROR;
    if (!params) {
        *size = sizeof(ArchiveAddParams);
        return -5;
    }
    if (*size < sizeof(ArchiveAddParams))
        return LVX_AMP_ERROR;
    ArchiveAddParams defaults{};
    defaults.head.size = sizeof(ArchiveAddParams);
    defaults.head.flags = 0;
    defaults.level = -1;
    std::memcpy(params, &defaults, sizeof defaults);
    return LVX_AMP_OK;
}

LVX_PLUGIN_EXPORT int32_t AMP_ShowAddParamsDialog(uint32_t formatCode, LvxWindow parent, void* params)
{
    return ExportCall([&] {
        auto* block = static_cast<ArchiveAddParams*>(params);
        if (!block || block->head.size < sizeof(ArchiveAddParams) || !ArchiveWriter::CanWrite(formatCode))
            return int32_t{LVX_AMP_ERROR};
        // Tar is never compressed by this plug-in: it has nothing to set.
        if (formatCode == LVX_FORMAT_CODE('T', 'A', 'R', 0))
            return int32_t{LVX_AMP_NOT_IMPLEMENTED};
        bool ok = false;
        const int level = QInputDialog::getInt(static_cast<QWidget*>(parent), QString::fromUtf8("壓縮設定"),
                                               QString::fromUtf8("壓縮層級 (0 不壓縮 - 9 最佳):"),
                                               block->level < 0 ? 6 : block->level, 0, 9, 1, &ok);
        if (!ok)
            return int32_t{LVX_AMP_CANCELLED};
        block->level = level;
        block->head.flags |= 1;
        return int32_t{LVX_AMP_OK};
    });
}

#include "plugins/host/CameraPlugIn.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <strings.h>
#include <unistd.h>

namespace {

constexpr const char* kCameraExports[] = {"DCP_Init",
                                          "DCP_Free",
                                          "DCP_GetPlugInInfo",
                                          "DCP_ShowPlugInDialog",
                                          "DCP_GetError",
                                          "DCP_Connect",
                                          "DCP_Disconnect",
                                          "DCP_GetDirInfo",
                                          "DCP_FreeDirInfo",
                                          "DCP_FreeFileInfo",
                                          "DCP_GetFileInfo",
                                          "DCP_GetFile",
                                          "DCP_GetFileStart",
                                          "DCP_GetFileStep",
                                          "DCP_GetFileStop",
                                          "DCP_DeleteFile",
                                          "DCP_TakePicture",
                                          "DCP_TakePictureConfig",
                                          "DCP_Help",
                                          "DCP_ErrorHandler"};
static_assert(std::size(kCameraExports) == DC_PlugIn::kExportCount);

constexpr std::uint64_t CameraBit(int index)
{
    return std::uint64_t{1} << index;
}

constexpr std::uint32_t kMaxDevices = 1024;
constexpr std::int32_t kMaxFiles = 1 << 20;
constexpr std::size_t kMaxName = 4096;

struct CameraDescription : PlugIn::Description {
    std::vector<DcpDeviceRecord> devices;
    void Link()
    {
        info.formatCount = static_cast<uint32_t>(devices.size());
        info.formats = devices.empty() ? nullptr : devices.data();
    }
};

class CameraSectionScope {
public:
    explicit CameraSectionScope(CriticalSection& section) : section_(section) { section_.Enter(); }
    ~CameraSectionScope() { section_.Leave(); }
    CameraSectionScope(const CameraSectionScope&) = delete;
    CameraSectionScope& operator=(const CameraSectionScope&) = delete;

private:
    CriticalSection& section_;
};

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The bytes a packed DIB needs by its own header; 0 when the header is not one we read.
std::uint64_t PackedDibSize(const std::uint8_t* dib, std::size_t available)
{
    if (available < 40 || ReadU32(dib) != 40)
        return 0;
    const auto width = static_cast<std::int32_t>(ReadU32(dib + 4));
    const auto height = static_cast<std::int32_t>(ReadU32(dib + 8));
    const std::uint32_t bits = dib[14] | dib[15] << 8;
    const std::uint32_t compression = ReadU32(dib + 16);
    const std::uint32_t used = ReadU32(dib + 32);
    if (width <= 0 || height == 0 || height == INT32_MIN || compression != 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return 0;
    const std::uint64_t colours = bits <= 8 ? (used ? std::min<std::uint64_t>(used, 1u << bits) : 1u << bits) : 0;
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -static_cast<std::int64_t>(height) : height);
    return 40 + colours * 4 + stride * rows;
}

} // namespace

const PlugInFamily kCameraFamily = {
    LVX_FAMILY_CAMERA,
    "DCP",
    DC_PlugIn::kDisabled,
    DC_PlugIn::kMissing,
    kCameraExports,
    DC_PlugIn::kExportCount,
    CameraBit(DC_PlugIn::kInit) | CameraBit(DC_PlugIn::kGetPlugInInfo) | CameraBit(DC_PlugIn::kConnect) |
        CameraBit(DC_PlugIn::kDisconnect) | CameraBit(DC_PlugIn::kGetDirInfo) | CameraBit(DC_PlugIn::kFreeDirInfo) |
        CameraBit(DC_PlugIn::kFreeFileInfo) | CameraBit(DC_PlugIn::kGetFileInfo) | CameraBit(DC_PlugIn::kGetFile),
    DC_PlugIn::kInit,
    DC_PlugIn::kFree,
    DC_PlugIn::kGetPlugInInfo,
    DC_PlugIn::kShowPlugInDialog,
    DC_PlugIn::kGetError,
    DC_PlugIn::kHelp,
    DC_PlugIn::kErrorHandler};

// ---- DC_PlugIn ----------------------------------------------------------------------------

LONG DC_PlugIn::ShowPlugInDialog(LvxWindow parent)
{
    if (!IsBound(kShowPlugInDialog))
        Load();
    return Call<DcpShowPlugInDialogFn>(kShowPlugInDialog, Blame::None, nullptr, parent, int32_t{-1});
}

LONG DC_PlugIn::Connect(const DcpConnectRequest* request, LvxCameraHandle* connection)
{
    return Call<DcpConnectFn>(kConnect, Blame::None, nullptr, request, connection);
}

LONG DC_PlugIn::Disconnect(LvxCameraHandle connection)
{
    return Call<DcpDisconnectFn>(kDisconnect, Blame::None, nullptr, connection);
}

LONG DC_PlugIn::GetDirInfo(LvxCameraHandle connection, const DcpDirRequest* request, const DcpDirInfo** info)
{
    return Call<DcpGetDirInfoFn>(kGetDirInfo, Blame::None, nullptr, connection, request, info);
}

LONG DC_PlugIn::FreeDirInfo(const DcpDirInfo* info)
{
    return Call<DcpFreeDirInfoFn>(kFreeDirInfo, Blame::None, nullptr, info);
}

LONG DC_PlugIn::GetFileInfo(LvxCameraHandle connection, uint32_t id, int32_t kind, const DcpFileInfo** info)
{
    return Call<DcpGetFileInfoFn>(kGetFileInfo, Blame::None, nullptr, connection, id, kind, info);
}

LONG DC_PlugIn::FreeFileInfo(const DcpFileInfo* info)
{
    return Call<DcpFreeFileInfoFn>(kFreeFileInfo, Blame::None, nullptr, info);
}

LONG DC_PlugIn::GetFile(LvxCameraHandle connection, uint32_t id, const DcpGetFileRequest* request)
{
    return Call<DcpGetFileFn>(kGetFile, Blame::None, nullptr, connection, id, request);
}

LONG DC_PlugIn::DeleteFile(LvxCameraHandle connection, uint32_t id)
{
    return Call<DcpDeleteFileFn>(kDeleteFile, Blame::None, nullptr, connection, id);
}

bool DC_PlugIn::CanDeleteFiles()
{
    if (!IsEnabled() || (!IsLoaded() && Load() != kLoaded))
        return false;
    return IsBound(kDeleteFile);
}

std::vector<DcpDeviceRecord> DC_PlugIn::GetDevices()
{
    CameraSectionScope scope(GetLock());
    const auto* description = static_cast<const CameraDescription*>(GetDescription());
    return description ? description->devices : std::vector<DcpDeviceRecord>{};
}

int DC_PlugIn::FindDevice(const char* modelName)
{
    const std::vector<DcpDeviceRecord> devices = GetDevices();
    for (std::size_t i = 0; i < devices.size(); ++i)
        if (strcasecmp(devices[i].modelName, modelName) == 0)
            return static_cast<int>(i);
    return -1;
}

std::unique_ptr<PlugIn::Description> DC_PlugIn::CopyInfo(const PlugInInfoRecord& info)
{
    if (info.formatCount > kMaxDevices || (info.formatCount > 0 && !info.formats))
        return nullptr;
    auto copy = std::make_unique<CameraDescription>();
    copy->info = info;
    CopyText(copy->info.description, info.description, sizeof(info.description));
    const auto* devices = static_cast<const DcpDeviceRecord*>(info.formats);
    for (std::uint32_t i = 0; i < info.formatCount; ++i) {
        DcpDeviceRecord device = devices[i];
        CopyText(device.modelName, devices[i].modelName, sizeof(device.modelName));
        copy->devices.push_back(device);
    }
    copy->Link();
    return copy;
}

void DC_PlugIn::WriteCacheBody(CacheWriter& writer) const
{
    const auto* description = static_cast<const CameraDescription*>(GetDescription());
    WriteInfoHead(writer, description->info);
    for (const DcpDeviceRecord& device : description->devices) {
        writer.Begin();
        writer.PutU32(device.reserved);
        writer.PutBytes(device.modelName, sizeof(device.modelName));
        writer.PutU32(device.iconIndex);
    }
}

std::unique_ptr<PlugIn::Description> DC_PlugIn::ReadCacheBody(CacheReader& reader) const
{
    auto copy = std::make_unique<CameraDescription>();
    if (!ReadInfoHead(reader, &copy->info) || copy->info.formatCount > kMaxDevices)
        return nullptr;
    for (std::uint32_t i = 0; i < copy->info.formatCount; ++i) {
        if (!reader.NextChunk())
            return nullptr;
        DcpDeviceRecord device{};
        device.reserved = reader.GetU32();
        reader.GetBytes(device.modelName, sizeof(device.modelName));
        device.modelName[sizeof(device.modelName) - 1] = '\0';
        device.iconIndex = reader.GetU32();
        copy->devices.push_back(device);
    }
    copy->Link();
    return copy;
}

// ---- CameraConnection -----------------------------------------------------------------------

std::unique_ptr<CameraConnection> CameraConnection::Connect(DC_PlugIn& plugIn, int deviceIndex, LvxWindow parent,
                                                            LONG* result)
{
    LONG ignored = 0;
    LONG& rc = result ? *result : ignored;
    const std::vector<DcpDeviceRecord> devices = plugIn.GetDevices();
    if (deviceIndex < 0 || static_cast<std::size_t>(deviceIndex) >= devices.size()) {
        rc = LVX_DCP_ERROR;
        return nullptr;
    }
    // The connection keeps the device record the plug-in was given for as long as it lasts.
    std::unique_ptr<CameraConnection> connection(new CameraConnection(plugIn));
    connection->device_ = devices[static_cast<std::size_t>(deviceIndex)];
    DcpConnectRequest request{0, parent, &connection->device_};
    LvxCameraHandle handle = nullptr;
    if ((rc = plugIn.Connect(&request, &handle)) != 0)
        return nullptr;
    connection->handle_ = handle;
    connection->connected_ = true;
    DcpDirRequest dir{1, 0};
    const DcpDirInfo* listing = nullptr;
    if ((rc = plugIn.GetDirInfo(handle, &dir, &listing)) != 0 || !listing) {
        if (rc == 0)
            rc = LVX_DCP_ERROR;
        return nullptr; // the destructor disconnects
    }
    connection->listing_ = listing;
    const std::int32_t count = listing->count < 0 ? 0 : listing->count;
    if (count > kMaxFiles || (count > 0 && (!listing->ids || !listing->files))) {
        rc = LVX_DCP_ERROR;
        return nullptr;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        File file;
        file.id = listing->ids[i];
        const char* name = listing->files[i].name;
        file.name = name ? std::string(name, strnlen(name, kMaxName)) : std::string();
        file.size = listing->files[i].size;
        connection->files_.push_back(std::move(file));
    }
    rc = 0;
    return connection;
}

CameraConnection::~CameraConnection()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (listing_)
        plugIn_.FreeDirInfo(listing_);
    if (connected_)
        plugIn_.Disconnect(handle_);
}

bool CameraConnection::GetThumbnail(std::size_t index, std::vector<std::uint8_t>* dib)
{
    dib->clear();
    if (index >= files_.size())
        return false;
    std::lock_guard<std::mutex> guard(lock_);
    const DcpFileInfo* info = nullptr;
    if (plugIn_.GetFileInfo(handle_, files_[index].id, 1, &info) != 0 || !info)
        return false;
    if (info->thumbnail && info->thumbnailSize > 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(info->thumbnail);
        const std::uint64_t needed = PackedDibSize(bytes, info->thumbnailSize);
        if (needed > 0 && needed <= info->thumbnailSize)
            dib->assign(bytes, bytes + needed);
    }
    plugIn_.FreeFileInfo(info);
    return !dib->empty();
}

std::string CameraConnection::PlainName(const std::string& name)
{
    const auto cut = name.find_last_of("/\\");
    std::string plain = cut == std::string::npos ? name : name.substr(cut + 1);
    if (plain == "." || plain == "..")
        return {};
    for (char c : plain)
        if (static_cast<unsigned char>(c) < 0x20)
            return {};
    return plain;
}

LONG CameraConnection::CopyTo(std::size_t index, const std::string& folder, DcpProgressCallback progress,
                              void* userData, std::string* written)
{
    if (written)
        written->clear();
    if (index >= files_.size())
        return LVX_DCP_ERROR;
    const std::string name = PlainName(files_[index].name);
    if (name.empty() || folder.empty())
        return LVX_DCP_ERROR;
    const std::string path = folder.back() == '/' ? folder + name : folder + "/" + name;
    const LONG rc = CopyToPath(index, path, progress, userData);
    if (rc == 0 && written)
        *written = path;
    return rc;
}

LONG CameraConnection::CopyToPath(std::size_t index, const std::string& path, DcpProgressCallback progress,
                                  void* userData)
{
    if (index >= files_.size() || path.empty())
        return LVX_DCP_ERROR;
    const File& file = files_[index];
    struct Cancel {
        DcpProgressCallback progress;
        void* userData;
        bool cancelled = false;
        static int32_t Forward(void* data, int32_t done, int32_t total)
        {
            auto* self = static_cast<Cancel*>(data);
            if (self->progress && self->progress(self->userData, done, total) == 0)
                self->cancelled = true;
            return self->cancelled ? 0 : 1;
        }
    } cancel{progress, userData};
    std::vector<std::uint8_t> buffer(file.size);
    LONG rc;
    {
        std::lock_guard<std::mutex> guard(lock_);
        DcpGetFileRequest request{0, buffer.data(), &Cancel::Forward, &cancel, buffer.size()};
        rc = plugIn_.GetFile(handle_, file.id, &request);
    }
    if (cancel.cancelled)
        return kCancelled;
    if (rc != 0)
        return rc;
    // A file of that name already there is never overwritten, and a link is never followed.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return LVX_DCP_ERROR;
    bool ok = true;
    for (std::size_t done = 0; ok && done < buffer.size();) {
        const ssize_t n = write(fd, buffer.data() + done, buffer.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(path.c_str());
        return LVX_DCP_ERROR;
    }
    return 0;
}

LONG CameraConnection::Delete(std::size_t index)
{
    if (index >= files_.size())
        return LVX_DCP_ERROR;
    std::lock_guard<std::mutex> guard(lock_);
    return plugIn_.DeleteFile(handle_, files_[index].id);
}

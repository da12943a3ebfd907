// A camera plug-in for the host's tests. Its one device holds three files: a picture with a
// thumbnail, and two whose names try to leave the folder they are copied into.
//
//   TEST_CAMERA_FULL        every export, DCP_DeleteFile included
//   TEST_CAMERA_NO_DELETE   without DCP_DeleteFile
//   TEST_CAMERA_EMPTY       the device holds no file

#include "plugins/decoders/skeleton/DecoderModule.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const DcpDeviceRecord kDevices[] = {{0, "Lumvex Test Camera", 0}, {0, "Lumvex Second Camera", 1}};

PlugInInfoRecord g_info;
bool g_initialised = false;

#ifdef TEST_CAMERA_EMPTY
const char* const kNames[] = {nullptr};
constexpr int kCount = 0;
#else
const char* const kNames[] = {"DCIM/100LVX/IMG_0001.JPG", "../evil.jpg", "/tmp/../etc/evil2.jpg"};
constexpr int kCount = 3;
#endif

struct Device {
    uint32_t ids[3] = {101, 102, 103};
    DcpFileEntry files[3] = {};
    DcpDirInfo dir{};
    std::vector<std::string> contents;
};

// A 2 x 2 24-bit packed DIB.
std::vector<unsigned char> Thumbnail()
{
    std::vector<unsigned char> dib(40 + 2 * 8, 0);
    const uint32_t header[] = {40, 2, 2};
    std::memcpy(dib.data(), header, sizeof header);
    dib[12] = 1;
    dib[14] = 24;
    for (std::size_t i = 40; i < dib.size(); ++i)
        dib[i] = static_cast<unsigned char>(i);
    return dib;
}

struct FileInfo {
    DcpFileInfo info{};
    std::vector<unsigned char> dib;
};

} // namespace

LVX_PLUGIN_EXPORT int32_t DCP_Init(const PlugInInitRecord* init)
{
    g_info.reserved = 0;
    g_info.version = LVX_PLUGIN_INTERFACE_VERSION;
    std::strcpy(g_info.description, "Test camera");
    g_info.formatCount = 2;
    g_info.formats = kDevices;
    g_initialised = RunHandshake(init);
    return g_initialised ? 0 : -1;
}

LVX_PLUGIN_EXPORT int32_t DCP_GetPlugInInfo(const PlugInInfoRecord** info)
{
    if (!g_initialised || !info)
        return -1;
    *info = &g_info;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t DCP_Connect(const DcpConnectRequest* request, LvxCameraHandle* connection)
{
    if (!request || !request->device || std::strcmp(request->device->modelName, kDevices[0].modelName) != 0)
        return -1000;
    auto* device = new Device;
    for (int i = 0; i < kCount; ++i) {
        device->contents.push_back(std::string("bytes of ") + kNames[i]);
        device->files[i].name = kNames[i];
        device->files[i].size = static_cast<uint32_t>(device->contents.back().size());
    }
    device->dir.count = kCount;
    device->dir.ids = device->ids;
    device->dir.files = device->files;
    *connection = device;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t DCP_Disconnect(LvxCameraHandle connection)
{
    delete static_cast<Device*>(connection);
    return 0;
}

LVX_PLUGIN_EXPORT int32_t DCP_GetDirInfo(LvxCameraHandle connection, const DcpDirRequest* request,
                                         const DcpDirInfo** info)
{
    if (!request || request->first != 1 || request->second != 0)
        return -1;
    *info = &static_cast<Device*>(connection)->dir;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t DCP_FreeDirInfo(const DcpDirInfo*)
{
    return 0;
}

LVX_PLUGIN_EXPORT int32_t DCP_GetFileInfo(LvxCameraHandle connection, uint32_t id, int32_t kind,
                                          const DcpFileInfo** info)
{
    auto* file = new FileInfo;
    if (id == 101) {
        file->dib = Thumbnail();
        file->info.thumbnail = file->dib.data();
        file->info.thumbnailSize = file->dib.size();
    } else if (id == 102) {
        // A thumbnail whose header claims more rows than the bytes hold.
        file->dib = Thumbnail();
        file->dib[8] = 200;
        file->info.thumbnail = file->dib.data();
        file->info.thumbnailSize = file->dib.size();
    }
    *info = &file->info;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t DCP_FreeFileInfo(const DcpFileInfo* info)
{
    delete reinterpret_cast<const FileInfo*>(info);
    return 0;
}

LVX_PLUGIN_EXPORT int32_t DCP_GetFile(LvxCameraHandle connection, uint32_t id, const DcpGetFileRequest* request)
{
    auto* device = static_cast<Device*>(connection);
    for (int i = 0; i < kCount; ++i) {
        if (device->ids[i] != id)
            continue;
        const std::string& bytes = device->contents[static_cast<std::size_t>(i)];
        if (request->bufferSize < bytes.size())
            return -1;
        std::memcpy(request->buffer, bytes.data(), bytes.size());
        const int32_t size = static_cast<int32_t>(bytes.size());
        if (request->progress && request->progress(request->userData, size, size) == 0)
            return -1001;
        return 0;
    }
    return -1;
}

#ifndef TEST_CAMERA_NO_DELETE
LVX_PLUGIN_EXPORT int32_t DCP_DeleteFile(LvxCameraHandle connection, uint32_t id)
{
    return id >= 101 && id <= 103 ? 0 : -1;
}
#endif

#pragma once
// DC_PlugIn, the host's wrapper of the camera family, and CameraConnection, one connection to
// a device as the acquire wizard holds it: the device's files listed once, thumbnails, copies
// into a folder and deleting. The common call rule of PlugIn holds: -7 when disabled,
// unloadable or faulting, -2 for a missing export.
//
// File names on the device are outside input: a copy is written under the name's last
// component only, inside the folder given, never over an existing file and never through a
// link. Buffers handed to the plug-in carry their length.
//
// Threads: as PlugIn. A connection serialises every call on it with its own lock, so that a
// thumbnail thread and a copy never call the plug-in at the same time.

#include "plugins/host/PlugIn.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern const PlugInFamily kCameraFamily;

class DC_PlugIn : public PlugIn {
public:
    enum Export {
        kInit,
        kFree,
        kGetPlugInInfo,
        kShowPlugInDialog,
        kGetError,
        kConnect,
        kDisconnect,
        kGetDirInfo,
        kFreeDirInfo,
        kFreeFileInfo,
        kGetFileInfo,
        kGetFile,
        kGetFileStart,
        kGetFileStep,
        kGetFileStop,
        kDeleteFile,
        kTakePicture,
        kTakePictureConfig,
        kHelp,
        kErrorHandler,
        kExportCount
    };
    static constexpr LONG kDisabled = LVX_DCP_DISABLED;
    static constexpr LONG kMissing = LVX_DCP_NOT_IMPLEMENTED;

    explicit DC_PlugIn(PlugInManager& manager) : PlugIn(manager, kCameraFamily) {}

    // The plug-in's own dialog, with the second argument -1.
    LONG ShowPlugInDialog(LvxWindow parent) override;
    LONG Connect(const DcpConnectRequest* request, LvxCameraHandle* connection);
    LONG Disconnect(LvxCameraHandle connection);
    LONG GetDirInfo(LvxCameraHandle connection, const DcpDirRequest* request, const DcpDirInfo** info);
    LONG FreeDirInfo(const DcpDirInfo* info);
    LONG GetFileInfo(LvxCameraHandle connection, uint32_t id, int32_t kind, const DcpFileInfo** info);
    LONG FreeFileInfo(const DcpFileInfo* info);
    LONG GetFile(LvxCameraHandle connection, uint32_t id, const DcpGetFileRequest* request);
    LONG DeleteFile(LvxCameraHandle connection, uint32_t id);
    // Whether the module exports DCP_DeleteFile (it is loaded to find out).
    bool CanDeleteFiles();

    // The device records of the description, as copies.
    std::vector<DcpDeviceRecord> GetDevices();
    // The index of the device record whose model name equals the name (any case); -1.
    int FindDevice(const char* modelName);

protected:
    std::unique_ptr<Description> CopyInfo(const PlugInInfoRecord& info) override;
    void WriteCacheBody(CacheWriter& writer) const override;
    std::unique_ptr<Description> ReadCacheBody(CacheReader& reader) const override;
};

class CameraConnection {
public:
    struct File {
        uint32_t id = 0;
        std::string name; // as the device gives it
        uint32_t size = 0;
    };

    // Connects to the plug-in's device at the index and lists its files ({1, 0}); a listing
    // that fails disconnects at once. Null with *result the plug-in's code on failure.
    static std::unique_ptr<CameraConnection> Connect(DC_PlugIn& plugIn, int deviceIndex, LvxWindow parent,
                                                     LONG* result);
    ~CameraConnection();
    CameraConnection(const CameraConnection&) = delete;
    CameraConnection& operator=(const CameraConnection&) = delete;

    const std::vector<File>& Files() const { return files_; }
    // Deleting after copying is offered only when the plug-in can delete.
    bool CanDelete() { return plugIn_.CanDeleteFiles(); }
    // The file's thumbnail as a packed DIB whose header and sizes were checked against the
    // bytes the plug-in gave; false when there is none.
    bool GetThumbnail(std::size_t index, std::vector<std::uint8_t>* dib);
    // Copies the file into the folder under its plain name; answers 0 with the path written,
    // the plug-in's code, -9 when the progress callback cancelled, or -1 when the name is no
    // plain name or the file exists or cannot be written.
    LONG CopyTo(std::size_t index, const std::string& folder, DcpProgressCallback progress, void* userData,
                std::string* written);
    // The same under a path the caller chose (its folder must exist): written only when the
    // plug-in delivered the whole file and nothing is at the path yet.
    LONG CopyToPath(std::size_t index, const std::string& path, DcpProgressCallback progress, void* userData);
    LONG Delete(std::size_t index);

    static constexpr LONG kCancelled = -9;

    // The last component of a device's file name; "" for none, ".", "..".
    static std::string PlainName(const std::string& name);

private:
    explicit CameraConnection(DC_PlugIn& plugIn) : plugIn_(plugIn) {}

    DC_PlugIn& plugIn_;
    DcpDeviceRecord device_{};
    LvxCameraHandle handle_ = nullptr;
    bool connected_ = false;
    const DcpDirInfo* listing_ = nullptr;
    std::vector<File> files_;
    std::mutex lock_;
};

#pragma once
// Still-image devices: the cameras libgphoto2 finds and the scanners SANE finds, reached as
// item trees with properties, as the acquire wizard's still-image controller asks them. A
// camera's items are its folders and files; a scanner lists nothing until its device dialog
// (our scan dialog: SANE options, preview, Scan) returns the scanned pages as items.
//
// Properties are asked by the ids the controllers use (PropertyId); a value the device does
// not give is left empty. Formats are MIME type names ("image/jpeg").
//
// Threads: any. A device serialises every call on it with its own lock, so a thumbnail
// thread and a transfer thread may share it; ShowDeviceDialog runs on the user-interface
// thread. Nothing here keeps per-thread state.

#include "platform/base/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class QWidget;

namespace stillimage {

enum PropertyId : int {
    kDeviceType = 5,          // uint32: the device class in the high word
    kItemName = 4098,         // text
    kAccessRights = 4102,     // uint32: kAccess... bits
    kPreferredFormat = 4105,  // text: a MIME type name
    kItemSize = 4116,         // int32
    kExtension = 4123,        // text without the dot
    kThumbnailBytes = 5122,   // bytes: bottom-up BGR rows, each padded to 4 bytes
    kThumbnailWidth = 5123,   // int32
    kThumbnailHeight = 5124,  // int32
};

enum : std::uint32_t { kScannerDevice = 0x10000, kCameraDevice = 0x20000 };
enum : std::uint32_t { kItemFile = 2, kItemFolder = 4 };
enum : std::uint32_t { kAccessRead = 0x1, kAccessDelete = 0x80 };

using PropertyValue = std::variant<std::monostate, std::int32_t, std::uint32_t, std::string, std::vector<std::uint8_t>>;

// One item of a device: a folder or a file of a camera, or a scanned page. Opaque to callers
// beyond its kind; the device that made it reads the rest.
struct Item {
    std::uint32_t kind = kItemFile;
    std::string folder; // the camera folder holding it
    std::string name;   // as the device gives it
    // A scanned page: the picture's bytes (PNG), held until the item goes.
    std::vector<std::uint8_t> data;
};
using ItemPtr = std::shared_ptr<const Item>;

// A transfer's progress: bytes done of total; answers false to cancel.
using TransferProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

class Device {
public:
    virtual ~Device() = default;
    const std::string& GetId() const { return id_; }
    virtual std::uint32_t GetDeviceType() = 0;
    // The children of the item (null: the device's root) in the device's order; false when
    // the device cannot list them.
    virtual bool EnumerateChildren(const ItemPtr& parent, std::vector<ItemPtr>* children) = 0;
    // One value per id, empty where the item has none; false when the item cannot be read.
    virtual bool ReadProperties(const ItemPtr& item, const std::vector<int>& ids, std::vector<PropertyValue>* values) = 0;
    // Writes the item to a new file at the path (never over an existing one). 0; -1 for a
    // failure; -7 when cancelled. A file that is not complete is removed.
    virtual int Transfer(const ItemPtr& item, const std::string& path, const TransferProgress& progress) = 0;
    virtual bool DeleteItem(const ItemPtr& item) = 0;
    // A scanner's device dialog: true with the scanned pages as items; false when cancelled
    // or when the device has no dialog.
    virtual bool ShowDeviceDialog(QWidget* owner, std::vector<ItemPtr>* items) { return false; }

    static constexpr int kCancelled = -7;

protected:
    explicit Device(std::string id) : id_(std::move(id)) {}

private:
    std::string id_;
};

struct DeviceInfo {
    std::string id;   // "gphoto2:<model>@<port>" or "sane:<device name>"
    std::string name; // what the user is shown
    std::uint32_t type = 0;
};

// The cameras and scanners present now, cameras first.
std::vector<DeviceInfo> ListDevices();
// Opens a device by its id; null when it is not there or does not answer.
std::unique_ptr<Device> OpenDevice(const std::string& id);

// Makes libgphoto2's "Directory Browse" camera over a folder part of the listed devices, as
// a camera on the port "disk:<folder>" (tests and benchmarks). An empty folder removes it.
void AddDirectoryBrowseCamera(const std::string& folder);

// The picture of a device's 24-bit thumbnail: checked against the bytes it came with. False
// when the width or height is not positive or the padded rows do not fit in the bytes.
bool ThumbnailFits(std::int32_t width, std::int32_t height, std::size_t bytes);

} // namespace stillimage

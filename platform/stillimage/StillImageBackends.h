#pragma once
// The backends behind the still-image devices: libgphoto2's cameras and SANE's scanners.
// Internal to the layer.

#include "platform/stillimage/StillImage.h"

class QImage;

namespace stillimage {

// Whether the ids ask any of the thumbnail properties.
bool AsksThumbnail(const std::vector<int>& ids);
// Puts the picture, as bottom-up BGR rows padded to 4 bytes, into the thumbnail properties the
// ids ask; a picture whose rows would pass 16 MB is left out.
void FillThumbnail(const QImage& picture, const std::vector<int>& ids, std::vector<PropertyValue>& values);

void ListGPhotoCameras(std::vector<DeviceInfo>* devices);
std::unique_ptr<Device> OpenGPhotoCamera(const std::string& id, const std::string& model, const std::string& port);

void ListSaneScanners(std::vector<DeviceInfo>* devices);
std::unique_ptr<Device> OpenSaneScanner(const std::string& id, const std::string& name);

} // namespace stillimage

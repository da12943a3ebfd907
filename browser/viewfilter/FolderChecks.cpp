#include "browser/viewfilter/FolderChecks.h"

#include "model/FileFolder.h"
#include "model/FolderIdentity.h"

#include <filesystem>

bool PathExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

UINT DriveTypeOfPath(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return DRIVE_NO_ROOT_DIR;
    std::filesystem::path existing(path);
    while (!PathExists(existing.string()) && existing.has_parent_path() && existing != existing.parent_path())
        existing = existing.parent_path();
    files::VolumeInfo volume;
    if (GetFolderModelVolumes().GetVolumeInfo(existing.string(), &volume) != ERROR_SUCCESS)
        return DRIVE_NO_ROOT_DIR;
    if (volume.network)
        return DRIVE_REMOTE;
    if (volume.optical)
        return DRIVE_CDROM;
    if (volume.removable)
        return DRIVE_REMOVABLE;
    if (volume.fsType == "tmpfs" || volume.fsType == "ramfs")
        return DRIVE_RAMDISK;
    return DRIVE_FIXED;
}

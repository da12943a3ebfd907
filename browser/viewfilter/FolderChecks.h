#pragma once
// What the view filter and the path box ask about a folder path before they show it: whether
// it is there, and on which kind of drive it lies (the Win32 drive types of the folder model),
// which decides whether a folder that is not there now may come back.

#include "platform/base/Types.h"

#include <string>

bool PathExists(const std::string& path);
// The drive type of the volume that holds the path, found from the nearest folder above it
// that is there (a path on a drive taken out lies on the volume of its mount folder):
// DRIVE_REMOVABLE, DRIVE_FIXED, DRIVE_REMOTE, DRIVE_CDROM, DRIVE_RAMDISK; DRIVE_NO_ROOT_DIR for
// a path that is no absolute file-system path.
UINT DriveTypeOfPath(const std::string& path);

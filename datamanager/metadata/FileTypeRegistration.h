#pragma once
// What the catalogue's file-type registration needs of the installed plug-ins: the image
// decoders and the archive managers in the plug-in manager's order, each with its file name,
// its enabled flag and its formats (code, name, extension list). The registration itself is
// CDBFSAccess::RegisterFileTypes (DBFSAccess.h).
//
// Threads: the lists are snapshots; a source may be asked from any thread.

#include "platform/base/Types.h"

#include <memory>
#include <string>
#include <vector>

class PlugInManager;

namespace DataManager {

struct PlugInFormat {
    DWORD code = 0;
    std::string name;       // the format's long name
    std::string extensions; // "JPG\0JPEG\0JPE\0": names ended by an empty one
};

struct PlugInFormats {
    std::string fileName; // "ID_Motion.zpm", without folder
    bool enabled = false;
    std::vector<PlugInFormat> formats;
};

class MetadataPlugIns {
public:
    virtual ~MetadataPlugIns() = default;
    virtual std::vector<PlugInFormats> GetDecoders() = 0;
    virtual std::vector<PlugInFormats> GetArchiveManagers() = 0;
    // The file name of the enabled decoder whose formats hold the code; empty when none.
    virtual std::string FindDecoderFileByFormat(DWORD code) = 0;
};

// The plug-in manager's tables; a null manager has no plug-ins.
std::unique_ptr<MetadataPlugIns> MakeMetadataPlugIns(PlugInManager* manager);

// The file name of the media decoder, whose formats register as media.
inline constexpr const char* kMotionPlugInName = "ID_Motion.zpm";
bool IsMotionPlugIn(const std::string& fileName);

// The extensions of a double-NUL-terminated list joined with ","; an empty list leaves the
// text untouched.
void JoinExtensionList(const std::string& list, std::string* text);

} // namespace DataManager

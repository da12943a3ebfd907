#pragma once
// Where a folder stands in the catalogue. The catalogue keeps no absolute folder paths: it
// keeps one folder root per volume (the mount point, with the volume's serial number) or
// per network server ("//server", shared by every share and mount of that server), and below
// each root a tree of folder records by name. A folder finds its root, its record and its
// own asset through the folder base (CVirtualFolder::GetDatabaseIDs); this header holds what
// that needs: the volumes it asks, the process-wide map from root path to folder-root id, and
// the one conversion between our paths and the catalogue's own relative paths, which keep
// the backslashes that stored catalogues use ("\photos\2004", "Local\1234ABCD").
//
// Removable and optical volumes get no folder root: the catalogue does not hold their folders.
//
// Threads: any. The map is guarded by the folder-root map lock (FolderFactory.h), which is
// taken after the folder locks and before the folder factory lock.

#include "platform/base/Types.h"
#include "platform/files/Volumes.h"

#include <cstdint>
#include <string>
#include <string_view>

class CDataManagerContext;

// The volumes that the folder model asks. The default answers come from the platform; tests
// give their own. Any thread.
class FolderModelVolumes {
public:
    virtual ~FolderModelVolumes() = default;
    // The volume that holds the path (whose mount point is the path or a folder above it).
    virtual LONG GetVolumeInfo(const std::string& path, files::VolumeInfo* info);
    // Whether the path lies on a network mount, judged from its text and the mount table
    // alone: nothing on the path is touched, so a dead server cannot stall the caller.
    virtual bool IsOnNetworkMount(const std::string& path);
};

// Null gives back the platform's answers. The object must outlive its use.
void SetFolderModelVolumes(FolderModelVolumes* volumes);
FolderModelVolumes& GetFolderModelVolumes();

// A folder's place in the catalogue's terms.
struct CataloguePlace {
    std::string rootPath;          // NAME and SYS_PATH of the root: the mount point, or "//server"
    std::string rootType;          // ROOT_TYPE: "Local" or "Remote"
    std::string serial;            // DISC_ID: the volume serial as eight upper-case hex digits
    std::string catalogueRootPath; // DB_RT_PATH: "Local\" + serial, or "Remote\" + server
    std::string relativePath;      // below the root, from a backslash: "\photos"; "\" for the root
    std::string name;              // the folder's name in its parent record; "\" for the root
    bool volumeRoot = false;       // the folder is the root folder of its root
    bool catalogued = true;        // false for removable and optical volumes
};

// False when the path's volume cannot be read or a network mount names no server.
bool DescribeCataloguePlace(const std::string& path, CataloguePlace* place);

// A path of ours below a root ("/photos/2004") in the catalogue's form ("\photos\2004"), a
// name's own backslashes kept as '/' ("/AC\DC" is "\AC/DC"). FromCataloguePath is the reverse.
bool ToCataloguePath(std::string_view path, std::string* out);
std::string FromCataloguePath(std::string_view path);

// Empties the folder-root map and fills it from the catalogue's folder roots (SYS_PATH to
// FOLD_RT_ID, exactly as stored). Called when a catalogue is connected.
void ReloadFolderRootMap(CDataManagerContext* context);
// The folder-root id of the volume or server that holds the path: from the map, else made in
// the catalogue and mapped; a root the catalogue holds already (the map not filled, or filled
// before another program made it) is taken up from the catalogue's list. 0 for removable and
// optical volumes, for a path whose place cannot be told and when the catalogue refuses.
std::int64_t RegisterFolderRoot(const std::string& path, CDataManagerContext* context);
// The mapped id of a root path; false when the map has none.
bool LookupFolderRoot(const std::string& rootPath, std::int64_t* id);
// Forgets every mapped root (the folder model does when it ends).
void ClearFolderRootMap();

#pragma once
// The file system of a data session: a tree of disc names, each file naming the local file
// whose bytes it carries, written as ISO 9660 level 3 with Joliet and Rock Ridge names through
// libisofs. Disc paths separate their components with "\"; the root is named "\".
//
// Names reaching the tree are plain names: one component, no NUL, made to fit what Joliet (with
// the long names the images use) and Rock Ridge keep, so the three name sets of the disc show the
// same name. The create-disc wizard fits its names by the same rule, so that names it made unique
// stay unique here.
//
// Threads: a tree belongs to one thread at a time; an image source reads it while it is built
// and then owns what it needs, so the tree may go once the source is open. A tree that carries
// an earlier session forward has one image source open at a time.

#include "platform/base/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace disc {

constexpr DWORD kBlockBytes = 2048;
// Joliet long names keep 103 UCS-2 characters of a name; Rock Ridge keeps 255 bytes.
constexpr std::size_t kJolietNameUnits = 103;
constexpr std::size_t kRockRidgeNameBytes = 255;
// The volume identifier field of the volume descriptor.
constexpr std::size_t kVolumeNameBytes = 32;

// Whether a name is kept whole on a disc (kJolietNameUnits and kRockRidgeNameBytes).
bool FitsDisc(std::string_view name);
// `base` followed by `tail`, made to fit: the base is cut on a character boundary so that the tail
// stays whole; a tail that leaves no room for a base is cut with the rest from the end.
std::string FitDiscName(std::string_view base, std::string_view tail);
// A name made to fit, its extension (from the last ".") kept whole where it leaves room.
std::string FitDiscName(std::string_view name);
// A name from outside as one plain disc name: the last component after any "/" or "\", NULs
// dropped, "." and ".." (and nothing at all) become "_", made to fit by FitDiscName.
std::string PlainDiscName(std::string_view raw);
// Text cut to at most `bytes` bytes, never inside a UTF-8 character.
std::string CutUtf8(std::string_view text, std::size_t bytes);

struct ImportedSession;

class CCdpFileSysNode {
public:
    // A file carries the bytes of `source`; a folder's source (if any) only lends it times.
    // A file without a source was imported from the previous session and keeps its data there.
    CCdpFileSysNode(std::string source, std::string_view name, bool folder);
    virtual ~CCdpFileSysNode();
    CCdpFileSysNode(const CCdpFileSysNode&) = delete;
    CCdpFileSysNode& operator=(const CCdpFileSysNode&) = delete;

    // The root of a tree, named "\".
    static std::unique_ptr<CCdpFileSysNode> MakeRoot();

    const std::string& Name() const { return name_; }
    const std::string& Source() const { return source_; }
    bool IsFolder() const { return folder_; }
    CCdpFileSysNode* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<CCdpFileSysNode>>& Children() const { return children_; }

    // Data of an entry imported from the previous session: its blocks there.
    std::uint64_t size = 0;
    DWORD location = 0;
    // On the folder ImportSession filled: the session its imported entries come from. A root
    // holding it makes images that carry those entries forward, appended after that session.
    std::shared_ptr<ImportedSession> imported;

    // Adds the node under `parent`, which owns it. Null (and the node freed) when the parent
    // already holds that name or is not a folder.
    static CCdpFileSysNode* Add(std::unique_ptr<CCdpFileSysNode> node, CCdpFileSysNode* parent);
    // Takes the node out of its parent and hands it back.
    std::unique_ptr<CCdpFileSysNode> Remove();
    CCdpFileSysNode* Child(std::string_view name) const;
    // The node at a "\"-separated path below this one ("\" alone is this node); null when absent.
    CCdpFileSysNode* SearchFileSystem(std::string_view path);

private:
    std::string source_;
    std::string name_;
    bool folder_ = false;
    CCdpFileSysNode* parent_ = nullptr;
    std::vector<std::unique_ptr<CCdpFileSysNode>> children_;
};

// The file system over a tree it does not own: its size in blocks, and image sources.
class CCdpDBFSysInterface {
public:
    explicit CCdpDBFSysInterface(CCdpFileSysNode* root) : root_(root) {}
    CCdpFileSysNode* GetFileSys() const { return root_; }
    // Blocks the session takes, worked out as the image would be written; 0 when a source file
    // cannot be read.
    DWORD Size(const std::string& volumeName = std::string(), DWORD startBlock = 0) const;

private:
    CCdpFileSysNode* root_;
};

// What an image reader makes a session of.
struct CCdpImageData {
    std::string volumeName;
    const CCdpDBFSysInterface* fileSystem = nullptr;
    int format = 3;
    DWORD startAddress = 0;
    DWORD endAddress = 0;
    void Clear() { *this = CCdpImageData(); }
    void SetVolumeName(std::string_view name) { volumeName = CutUtf8(name, kVolumeNameBytes); }
};

// 2048-byte blocks read in order from an image being built or from an image file.
class BlockSource {
public:
    virtual ~BlockSource() = default;
    virtual DWORD Blocks() const = 0;
    // Reads up to `blocks` blocks; answers how many came (fewer only at a failure or the end).
    virtual DWORD Read(void* buffer, DWORD blocks) = 0;
};

// The session image of the data's tree; null when it cannot be built (a source file gone).
std::unique_ptr<BlockSource> OpenImageSource(const CCdpImageData& data);
// An image file; null when it cannot be opened or is not whole blocks.
std::unique_ptr<BlockSource> OpenFileSource(const std::string& path);

// Adds the file tree of the session that starts at block `start` of an image file (or a disc
// read as one) under `parent`: imported entries have no source and keep their data where it is
// (size, location). Every entry must lie inside the blocks before `endBlock`, the end of that
// session (carried-over files lie in earlier sessions); one that does not fails the import, as
// does nesting deeper than kMaxImportDepth. The session's volume name goes to *volumeName.
constexpr int kMaxImportDepth = 64;
bool ImportSession(const std::string& path, DWORD start, DWORD endBlock, CCdpFileSysNode* parent,
                   std::string* volumeName);

// A file to look for on a disc: its "\"-separated disc path and the local file it was made from.
struct FileCheck {
    std::string discPath;
    std::string source;
};
// Reads the session that starts at block `start` of an image file (or a disc read as one) back and
// answers, in *same, whether each file holds exactly the bytes of its local file: a file missing
// from the session, lying past `endBlock` or differing answers false. False (nothing answered)
// when the session cannot be read.
bool CompareSessionFiles(const std::string& path, DWORD start, DWORD endBlock, const std::vector<FileCheck>& files,
                         std::vector<bool>* same);

} // namespace disc

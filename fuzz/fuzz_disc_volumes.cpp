// What discs and the system say of volumes: the input's first byte picks the reader of the rest.
// 0: a disc image whose earlier session is imported into a tree as a disc written again would
// take it (and probed for its label as an image is); every imported file lies inside the
// session, the tree is no deeper than the import allows and no folder holds a name twice.
// 1: a Picture CD's Info.cd, read for its keys as the disc detection reads them; no value is
// longer than the room asked for. 2: mountinfo text; every mount found for a path holds it.
// 3: names of udev's label links and UUIDs; a decoded name is never longer than its link name.
// Anything else is a finding.
#include "fuzz/FuzzFolder.h"
#include "model/DiscSources.h"
#include "platform/disc/FileSystem.h"
#include "platform/files/Volumes.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", what, text.c_str());
    __builtin_trap();
}

void Write(const std::string& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void CheckTree(const disc::CCdpFileSysNode& node, DWORD endBlock, int depth)
{
    if (depth > disc::kMaxImportDepth + 1)
        Fail("an imported tree is deeper than the import allows", node.Name());
    std::set<std::string> names;
    for (const auto& child : node.Children()) {
        if (!names.insert(child->Name()).second)
            Fail("a folder holds a name twice", child->Name());
        const std::uint64_t blocks = (child->size + disc::kBlockBytes - 1) / disc::kBlockBytes;
        if (!child->IsFolder() && child->size > 0 && std::uint64_t(child->location) + blocks > endBlock)
            Fail("an imported file lies beyond its session", child->Name());
        CheckTree(*child, endBlock, depth + 1);
    }
}

void ImportImage(std::string_view bytes)
{
    const std::string path = fuzz::PrivatePath("image.iso");
    Write(path, bytes);
    const DWORD endBlock = static_cast<DWORD>(bytes.size() / disc::kBlockBytes);
    std::unique_ptr<disc::CCdpFileSysNode> root = disc::CCdpFileSysNode::MakeRoot();
    std::string volume;
    if (endBlock > 0 && disc::ImportSession(path, 0, endBlock, root.get(), &volume))
        CheckTree(*root, endBlock, 0);
    files::VolumeInfo info;
    if (files::ProbeVolume(path, &info) == ERROR_SUCCESS && info.serial != files::SerialFromUuid(info.uuid))
        Fail("a probed volume's serial is not its UUID's", info.uuid);
}

void ReadInfoFile(std::string_view bytes)
{
    static const std::string root = fuzz::PrivatePath("picturecd");
    mkdir(root.c_str(), 0700);
    mkdir((root + "/Pictures").c_str(), 0700);
    const std::string path = root + "/Info.cd";
    Write(path, bytes);
    for (const char* key : {"Disc", "Date", "Label", ""}) {
        for (int maximum : {0, 1, 9, 80}) {
            std::string value;
            ReadInfoCdValue(key, &value, maximum, path);
            if (value.size() + 1 > static_cast<std::size_t>(maximum > 0 ? maximum : 1))
                Fail("an Info.cd value is longer than its room", value);
        }
    }
    CreatePictureCDDisc(root.c_str());
}

void ReadMounts(std::string_view text)
{
    const std::vector<files::MountEntry> mounts = files::ParseMountInfo(text);
    for (const files::MountEntry& mount : mounts) {
        files::IsUserVisibleMount(mount);
        for (const std::string& path : {mount.mountPoint, mount.mountPoint + "/a", std::string("/"), mount.root}) {
            const files::MountEntry* found = files::FindMountFor(mounts, path);
            if (!found)
                continue;
            const std::string& point = found->mountPoint;
            const bool holds = point == "/" ? !path.empty() && path[0] == '/'
                                            : path.compare(0, point.size(), point) == 0 &&
                                                  (path.size() == point.size() || path[point.size()] == '/');
            if (!holds)
                Fail("a mount found for a path does not hold it", path + " in " + point);
        }
    }
}

void ReadLinkNames(std::string_view text)
{
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view name = text.substr(at, end - at);
        if (files::DecodeDeviceLinkName(name).size() > name.size())
            Fail("a decoded label is longer than its link name", std::string(name));
        if (files::UnescapeMountField(name).size() > name.size())
            Fail("an unescaped mount field is longer than its text", std::string(name));
        files::SerialFromUuid(name);
        at = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        ImportImage(rest);
        break;
    case 1:
        ReadInfoFile(rest);
        break;
    case 2:
        ReadMounts(rest);
        break;
    default:
        ReadLinkNames(rest);
        break;
    }
    return 0;
}

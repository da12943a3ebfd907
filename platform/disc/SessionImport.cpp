// Reading the file tree of an earlier session through libisofs. Names, sizes and locations come
// from the disc: each is checked against the session before the tree takes it.

#include "platform/disc/FileSystem.h"
#include "platform/disc/ImportedSession.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace disc {

namespace {

// Whether every section of the file lies before the end block and the sections add up to its size.
bool InsideSession(IsoFile* file, DWORD endBlock, std::uint64_t* size, DWORD* location)
{
    int count = 0;
    struct iso_file_section* sections = nullptr;
    if (iso_file_get_old_image_sections(file, &count, &sections, 0) < 0)
        return false;
    std::uint64_t total = 0;
    bool inside = true;
    for (int i = 0; i < count && inside; ++i) {
        const std::uint64_t blocks = (std::uint64_t(sections[i].size) + kBlockBytes - 1) / kBlockBytes;
        inside = std::uint64_t(sections[i].block) + blocks <= endBlock;
        total += sections[i].size;
    }
    *location = count > 0 ? sections[0].block : 0;
    std::free(sections);
    *size = iso_file_get_size(file);
    return inside && total == *size;
}

bool ImportDir(IsoDir* dir, DWORD endBlock, CCdpFileSysNode* parent, int depth)
{
    if (depth > kMaxImportDepth)
        return false;
    IsoDirIter* iter = nullptr;
    if (iso_dir_get_children(dir, &iter) < 0)
        return false;
    bool well = true;
    IsoNode* node = nullptr;
    while (well && iso_dir_iter_next(iter, &node) == 1) {
        const IsoNodeType type = iso_node_get_type(node);
        if (type != LIBISO_DIR && type != LIBISO_FILE)
            continue;
        auto entry = std::make_unique<CCdpFileSysNode>(std::string(), iso_node_get_name(node), type == LIBISO_DIR);
        if (type == LIBISO_FILE)
            well = InsideSession(reinterpret_cast<IsoFile*>(node), endBlock, &entry->size, &entry->location);
        CCdpFileSysNode* added = well ? CCdpFileSysNode::Add(std::move(entry), parent) : nullptr;
        if (added && type == LIBISO_DIR)
            well = ImportDir(reinterpret_cast<IsoDir*>(node), endBlock, added, depth + 1);
    }
    iso_dir_iter_free(iter);
    return well;
}

// The session at `start` of the image as libisofs reads it; null when it cannot be read.
std::shared_ptr<ImportedSession> ReadSession(const std::string& path, DWORD start, std::string* volumeName)
{
    if (!StartLibisofs())
        return nullptr;
    IsoDataSource* source = nullptr;
    if (iso_data_source_new_from_file(path.c_str(), &source) < 0)
        return nullptr;
    IsoReadOpts* opts = nullptr;
    auto imported = std::make_shared<ImportedSession>();
    bool read = iso_read_opts_new(&opts, 0) >= 0;
    if (read) {
        iso_read_opts_set_start_block(opts, start);
        IsoReadImageFeatures* features = nullptr;
        read =
            iso_image_new("", &imported->image) >= 0 && iso_image_import(imported->image, source, opts, &features) >= 0;
        if (features)
            iso_read_image_features_destroy(features);
        iso_read_opts_free(opts);
    }
    iso_data_source_unref(source);
    if (!read)
        return nullptr;
    if (volumeName) {
        const char* id = iso_image_get_volume_id(imported->image);
        *volumeName = id ? id : "";
    }
    return imported;
}

// Whether the stream holds exactly the bytes of the local file.
bool SameBytes(IsoStream* stream, const std::string& source)
{
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool same = iso_stream_open(stream) >= 0;
    const bool opened = same;
    std::vector<char> disc(1 << 16), local(1 << 16);
    while (same) {
        const int n = iso_stream_read(stream, disc.data(), disc.size());
        if (n < 0) {
            same = false;
            break;
        }
        std::size_t got = 0;
        while (got < std::size_t(n)) {
            const ssize_t r = ::read(fd, local.data() + got, std::size_t(n) - got);
            if (r <= 0)
                break;
            got += std::size_t(r);
        }
        same = got == std::size_t(n) && std::memcmp(disc.data(), local.data(), got) == 0;
        if (n == 0) {
            // Both at their end: the local file has no byte more.
            char more = 0;
            same = same && ::read(fd, &more, 1) == 0;
            break;
        }
    }
    if (opened)
        iso_stream_close(stream);
    ::close(fd);
    return same;
}

bool SameFile(IsoImage* image, DWORD endBlock, const FileCheck& check)
{
    std::string path = check.discPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || path.front() != '/')
        path.insert(0, 1, '/');
    IsoNode* node = nullptr;
    if (iso_tree_path_to_node(image, path.c_str(), &node) != 1 || !node || iso_node_get_type(node) != LIBISO_FILE)
        return false;
    auto* file = reinterpret_cast<IsoFile*>(node);
    std::uint64_t size = 0;
    DWORD location = 0;
    return InsideSession(file, endBlock, &size, &location) && SameBytes(iso_file_get_stream(file), check.source);
}

} // namespace

bool ImportSession(const std::string& path, DWORD start, DWORD endBlock, CCdpFileSysNode* parent,
                   std::string* volumeName)
{
    if (!parent || start >= endBlock)
        return false;
    std::shared_ptr<ImportedSession> imported = ReadSession(path, start, volumeName);
    if (!imported)
        return false;
    // A session refused part way leaves nothing of it in the caller's tree.
    std::unique_ptr<CCdpFileSysNode> scratch = CCdpFileSysNode::MakeRoot();
    if (!ImportDir(iso_image_get_root(imported->image), endBlock, scratch.get(), 0))
        return false;
    while (!scratch->Children().empty()) {
        std::unique_ptr<CCdpFileSysNode> entry = scratch->Children().front()->Remove();
        if (!parent->Child(entry->Name()))
            CCdpFileSysNode::Add(std::move(entry), parent);
    }
    parent->imported = std::move(imported);
    return true;
}

bool CompareSessionFiles(const std::string& path, DWORD start, DWORD endBlock, const std::vector<FileCheck>& files,
                         std::vector<bool>* same)
{
    same->assign(files.size(), false);
    if (start >= endBlock)
        return false;
    std::shared_ptr<ImportedSession> session = ReadSession(path, start, nullptr);
    if (!session)
        return false;
    for (std::size_t i = 0; i < files.size(); ++i)
        (*same)[i] = SameFile(session->image, endBlock, files[i]);
    return true;
}

} // namespace disc

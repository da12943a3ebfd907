// Reading the file tree of an earlier session through libisofs. Names, sizes and locations come
// from the disc: each is checked against the session before the tree takes it.

#include "platform/disc/FileSystem.h"
#include "platform/disc/ImportedSession.h"

#include <cstdlib>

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

} // namespace

bool ImportSession(const std::string& path, DWORD start, DWORD endBlock, CCdpFileSysNode* parent,
                   std::string* volumeName)
{
    if (!parent || start >= endBlock || !StartLibisofs())
        return false;
    IsoDataSource* source = nullptr;
    if (iso_data_source_new_from_file(path.c_str(), &source) < 0)
        return false;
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
        return false;
    if (volumeName) {
        const char* id = iso_image_get_volume_id(imported->image);
        *volumeName = id ? id : "";
    }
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

} // namespace disc

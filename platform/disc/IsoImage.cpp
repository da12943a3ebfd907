// Session images over libisofs: the tree becomes an IsoImage (ISO 9660 level 3, Joliet, Rock
// Ridge), whose bytes libisofs streams through a burn source from a writer thread of its own,
// reading each source file as it goes, so no file is held in memory.

#include "platform/disc/FileSystem.h"
// libburn is not included here, so libisofs describes its burn source itself.
#include "platform/disc/ImportedSession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace disc {

// libisofs is started once and kept for the life of the program.
bool StartLibisofs()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        ok = iso_init() >= 0 && iso_set_msgs_severities(const_cast<char*>("NEVER"), const_cast<char*>("NEVER"),
                                                        const_cast<char*>("lumvex")) >= 0;
    });
    return ok;
}

namespace {

struct ImageRef {
    void operator()(IsoImage* image) const { iso_image_unref(image); }
};
struct OptsRef {
    void operator()(IsoWriteOpts* opts) const { iso_write_opts_free(opts); }
};
using ImagePtr = std::unique_ptr<IsoImage, ImageRef>;
using OptsPtr = std::unique_ptr<IsoWriteOpts, OptsRef>;

bool AddChildren(IsoImage* image, IsoDir* dir, const CCdpFileSysNode& node);

bool AddNode(IsoImage* image, IsoDir* dir, const CCdpFileSysNode& node)
{
    if (node.IsFolder()) {
        IsoDir* sub = nullptr;
        return iso_tree_add_new_dir(dir, node.Name().c_str(), &sub) >= 0 && AddChildren(image, sub, node);
    }
    // Entries carried over from an earlier session have their data there, not here.
    if (node.Source().empty())
        return true;
    IsoNode* added = nullptr;
    return iso_tree_add_new_node(image, dir, node.Name().c_str(), node.Source().c_str(), &added) >= 0;
}

bool AddChildren(IsoImage* image, IsoDir* dir, const CCdpFileSysNode& node)
{
    for (const auto& child : node.Children())
        if (!AddNode(image, dir, *child))
            return false;
    return true;
}

// The child of an imported folder that the tree knows by `name` (imported names reached the tree
// as plain disc names).
IsoNode* FindImported(IsoDir* dir, const std::string& name)
{
    IsoDirIter* iter = nullptr;
    if (iso_dir_get_children(dir, &iter) < 0)
        return nullptr;
    IsoNode* found = nullptr;
    IsoNode* node = nullptr;
    while (!found && iso_dir_iter_next(iter, &node) == 1)
        if (PlainDiscName(iso_node_get_name(node)) == name)
            found = node;
    iso_dir_iter_free(iter);
    return found;
}

// Whether an imported entry stays as it is: the tree still holds it as an imported entry of the
// same kind (an imported folder holds the tree's folder of that name).
bool KeepsImported(IsoNode* node, const CCdpFileSysNode& tree)
{
    const CCdpFileSysNode* match = tree.Child(PlainDiscName(iso_node_get_name(node)));
    const IsoNodeType type = iso_node_get_type(node);
    if (!match)
        return false;
    return match->IsFolder() ? type == LIBISO_DIR : type == LIBISO_FILE && match->Source().empty();
}

// Makes an imported folder hold what the tree's folder holds: entries the tree dropped (or that
// an earlier image of this tree added) go, the tree's new entries are added.
bool SyncChildren(IsoImage* image, IsoDir* dir, const CCdpFileSysNode& tree)
{
    std::vector<IsoNode*> dropped;
    IsoDirIter* iter = nullptr;
    if (iso_dir_get_children(dir, &iter) < 0)
        return false;
    IsoNode* node = nullptr;
    while (iso_dir_iter_next(iter, &node) == 1)
        if (!KeepsImported(node, tree))
            dropped.push_back(node);
    iso_dir_iter_free(iter);
    for (IsoNode* gone : dropped)
        iso_node_remove(gone);
    for (const auto& child : tree.Children()) {
        IsoNode* there = FindImported(dir, child->Name());
        if (child->IsFolder() && there) {
            if (!SyncChildren(image, reinterpret_cast<IsoDir*>(there), *child))
                return false;
        } else if (!there && !AddNode(image, dir, *child)) {
            return false;
        }
    }
    return true;
}

ImagePtr BuildImage(const CCdpFileSysNode& root, const std::string& volume)
{
    if (root.imported && root.imported->image) {
        IsoImage* carried = root.imported->image;
        iso_image_ref(carried);
        ImagePtr image(carried);
        // A later session without a label of its own keeps the one the disc has.
        if (!volume.empty())
            iso_image_set_volume_id(carried, volume.c_str());
        iso_tree_set_follow_symlinks(carried, 1);
        if (!SyncChildren(carried, iso_image_get_root(carried), root))
            return nullptr;
        return image;
    }
    IsoImage* raw = nullptr;
    if (!StartLibisofs() || iso_image_new(volume.c_str(), &raw) < 0)
        return nullptr;
    ImagePtr image(raw);
    iso_tree_set_follow_symlinks(image.get(), 1);
    if (!AddChildren(image.get(), iso_image_get_root(image.get()), root))
        return nullptr;
    return image;
}

OptsPtr WriteOptions(DWORD startBlock, bool appendable)
{
    IsoWriteOpts* raw = nullptr;
    if (iso_write_opts_new(&raw, 2) < 0)
        return nullptr;
    OptsPtr opts(raw);
    iso_write_opts_set_iso_level(raw, 3);
    iso_write_opts_set_rockridge(raw, 1);
    iso_write_opts_set_joliet(raw, 1);
    // Names come here fitted to the 103 characters that long Joliet names keep whole.
    iso_write_opts_set_joliet_long_names(raw, 1);
    // The label is shown as the user gave it, not reduced to d-characters.
    iso_write_opts_set_relaxed_vol_atts(raw, 1);
    iso_write_opts_set_ms_block(raw, startBlock);
    // The carried-over files' data stays where the earlier session put it.
    iso_write_opts_set_appendable(raw, appendable ? 1 : 0);
    return opts;
}

class IsoSource : public BlockSource {
public:
    explicit IsoSource(burn_source* source) : source_(source)
    {
        const off_t bytes = source_->get_size(source_);
        blocks_ = bytes > 0 ? static_cast<DWORD>(bytes / kBlockBytes) : 0;
    }
    ~IsoSource() override
    {
        // Freeing stops libisofs' writer thread when the image was not read to its end.
        source_->free_data(source_);
        std::free(source_);
    }
    DWORD Blocks() const override { return blocks_; }
    // Asks libisofs' ring for the whole request at once: a call per block costs a lock each.
    DWORD Read(void* buffer, DWORD blocks) override
    {
        auto* at = static_cast<unsigned char*>(buffer);
        const std::size_t want = std::size_t(std::min(blocks, blocks_ - read_)) * kBlockBytes;
        std::size_t got = 0;
        while (got < want) {
            const int n = source_->read_xt(source_, at + got, int(std::min<std::size_t>(want - got, 1 << 30)));
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        const DWORD done = static_cast<DWORD>(got / kBlockBytes);
        read_ += done;
        return done;
    }

private:
    burn_source* source_;
    DWORD blocks_ = 0;
    DWORD read_ = 0;
};

std::unique_ptr<BlockSource> OpenTreeSource(const CCdpFileSysNode& root, const std::string& volume, DWORD start)
{
    ImagePtr image = BuildImage(root, volume);
    OptsPtr opts = WriteOptions(start, root.imported != nullptr);
    burn_source* source = nullptr;
    if (!image || !opts || iso_image_create_burn_source(image.get(), opts.get(), &source) < 0)
        return nullptr;
    return std::make_unique<IsoSource>(source);
}

class FileSource : public BlockSource {
public:
    FileSource(int fd, DWORD blocks) : fd_(fd), blocks_(blocks) {}
    ~FileSource() override { ::close(fd_); }
    DWORD Blocks() const override { return blocks_; }
    DWORD Read(void* buffer, DWORD blocks) override
    {
        auto* at = static_cast<unsigned char*>(buffer);
        const std::size_t want = std::size_t(blocks) * kBlockBytes;
        std::size_t got = 0;
        while (got < want) {
            const ssize_t n = ::read(fd_, at + got, want - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        return static_cast<DWORD>(got / kBlockBytes);
    }

private:
    int fd_;
    DWORD blocks_;
};

} // namespace

DWORD CCdpDBFSysInterface::Size(const std::string& volumeName, DWORD startBlock) const
{
    if (!root_)
        return 0;
    std::unique_ptr<BlockSource> source = OpenTreeSource(*root_, volumeName, startBlock);
    return source ? source->Blocks() : 0;
}

std::unique_ptr<BlockSource> OpenImageSource(const CCdpImageData& data)
{
    if (!data.fileSystem || !data.fileSystem->GetFileSys())
        return nullptr;
    return OpenTreeSource(*data.fileSystem->GetFileSys(), data.volumeName, data.startAddress);
}

std::unique_ptr<BlockSource> OpenFileSource(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size % kBlockBytes != 0 ||
        info.st_size / kBlockBytes > 0xFFFFFFFFLL) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FileSource>(fd, static_cast<DWORD>(info.st_size / kBlockBytes));
}

} // namespace disc

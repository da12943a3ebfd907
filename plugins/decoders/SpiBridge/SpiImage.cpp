#include "plugins/decoders/SpiBridge/SpiImage.h"

#include "platform/base/DibLayout.h"
#include "platform/base/Text.h"
#include "platform/files/Paths.h"
#include "platform/files/ReadWriteFile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <malloc.h>

namespace spi {

namespace {

constexpr std::size_t kFirstBytes = 4096;
constexpr std::size_t kInformationBytes = 8192;

std::uint32_t Get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The extension of a file name (after the last '.' of its last component); false without one.
bool ExtensionOf(const char* name, std::string* extension)
{
    const std::string_view text(name);
    const std::size_t slash = text.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? text : text.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    extension->assign(file.substr(dot + 1));
    return true;
}

bool ListsExtension(const SpiPlugin& plugin, const std::string& extension)
{
    return std::any_of(plugin.extensions.begin(), plugin.extensions.end(),
                       [&](const std::string& e) { return AsciiEqualsNoCase(e, extension); });
}

// Holds a plug-in's lock for one call; Held() is false when the wait ran out.
class SpiCall {
public:
    explicit SpiCall(SpiPlugin& plugin) : plugin_(plugin), held_(plugin.lock.try_lock_for(CallWait())) {}
    ~SpiCall()
    {
        if (held_)
            plugin_.lock.unlock();
    }
    SpiCall(const SpiCall&) = delete;
    SpiCall& operator=(const SpiCall&) = delete;
    bool Held() const { return held_; }

private:
    SpiPlugin& plugin_;
    bool held_;
};

// The plug-in's progress reaches the host's callback in the decode parameters: the host
// answering 0 stops the plug-in, and the decode then ends as cancelled, whatever the plug-in
// answers.
struct ProgressLink {
    const IdpDecodeParams* params;
    bool stopped = false;
};

int Progress(int done, int total, long user)
{
    auto* link = reinterpret_cast<ProgressLink*>(user);
    if (!link->params->progress || link->params->progress(link->params->progressUserData, done, total) != 0)
        return 0;
    link->stopped = true;
    return 1;
}

void FreeBlocks(void* header, void* bits)
{
    std::free(header);
    std::free(bits);
}

struct DibHeader {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint64_t headerLength = 0; // header and colour table
};

// The header's fields; false when the block cannot hold the header or its colour table.
bool ReadDibHeader(const void* header, DibHeader* dib)
{
    const std::uint64_t blockSize = header ? malloc_usable_size(const_cast<void*>(header)) : 0;
    const auto* h = static_cast<const std::uint8_t*>(header);
    if (blockSize < 40)
        return false;
    const std::uint64_t size = Get32(h);
    dib->width = static_cast<std::int32_t>(Get32(h + 4));
    dib->height = static_cast<std::int32_t>(Get32(h + 8));
    dib->bitCount = h[14] | h[15] << 8;
    dib->compression = Get32(h + 16);
    const std::uint64_t used = Get32(h + 32);
    const std::uint64_t colours = used ? used : dib->bitCount <= 8 ? std::uint64_t{1} << dib->bitCount : 0;
    dib->headerLength = size + 4 * colours;
    return size >= 40 && dib->headerLength <= blockSize;
}

} // namespace

void* PackDib(const void* header, const void* bits)
{
    DibHeader dib;
    if (!ReadDibHeader(header, &dib) || dib.compression != 0 || dib.width <= 0 || dib.height == 0 ||
        dib.height == INT32_MIN || dib.bitCount == 0 || dib.bitCount > 32)
        return nullptr;
    // Every row the header describes must be in the bits block.
    const std::uint64_t rows = DibStride(dib.width, dib.bitCount) * static_cast<std::uint64_t>(std::abs(dib.height));
    const std::uint64_t bitsSize = bits ? malloc_usable_size(const_cast<void*>(bits)) : 0;
    if (bitsSize < rows)
        return nullptr;
    auto* block = static_cast<std::uint8_t*>(std::malloc(dib.headerLength + rows));
    if (!block)
        return nullptr;
    std::memcpy(block, header, dib.headerLength);
    std::memcpy(block + dib.headerLength, bits, rows);
    return block;
}

SpiImage::SpiImage(const IdpOpenRecord& source, std::shared_ptr<SpiPlugin> plugin)
    : source_(source), name_(source.name ? source.name : ""), named_(source.name != nullptr),
      plugin_(std::move(plugin))
{
    source_.name = named_ ? name_.c_str() : nullptr;
}

SpiImage::~SpiImage()
{
    if (!temporaryFolder_.empty())
        files::RemoveFolderTree(temporaryFolder_);
}

std::size_t SpiImage::Available(std::size_t wanted)
{
    wanted = std::min(wanted, source_.size);
    std::size_t available = 0;
    if (wanted == 0 || !source_.read || !source_.read(source_.readUserData, wanted, &available))
        return 0;
    return std::min(available, wanted);
}

int32_t OpenSpiImage(const IdpOpenRecord* source, const PluginTable& plugins, SpiImage** image)
{
    if (!source || !image)
        return LVX_IDP_BAD_PARAMETER;
    *image = nullptr;
    if (plugins.empty())
        return LVX_IDP_UNKNOWN_FORMAT;
    std::vector<std::uint8_t> first(kFirstBytes, 0);
    std::size_t available = 0;
    const std::size_t wanted = std::min(kFirstBytes, source->size);
    if (wanted && source->read && source->read(source->readUserData, wanted, &available))
        std::memcpy(first.data(), source->data, std::min(available, wanted));
    std::string extension;
    const bool hasExtension = source->name && ExtensionOf(source->name, &extension);
    for (const auto& plugin : plugins) {
        if (!plugin->enabled)
            continue;
        // A named file is offered only to the plug-ins of its extension; one without an
        // extension to none. Data without a name goes to every plug-in.
        if (source->name && (!hasExtension || !ListsExtension(*plugin, extension)))
            continue;
        int supported = 0;
        {
            SpiCall call(*plugin);
            if (!call.Held())
                return LVX_IDP_NOT_NOW;
            supported = plugin->isSupported(source->name ? source->name : "", first.data());
        }
        if (supported) {
            *image = new SpiImage(*source, plugin);
            return LVX_IDP_OK;
        }
    }
    return LVX_IDP_UNKNOWN_FORMAT;
}

bool SpiImage::MakeTemporaryFile()
{
    if (!temporary_.empty())
        return true;
    std::string extension;
    const std::string suffix = named_ && ExtensionOf(name_.c_str(), &extension) ? "." + extension : "";
    std::string folder, path;
    // The copy lies in a folder of its own that only this user can enter.
    if (files::MakeTempFolder(files::TempFolder(), "IDSZ", &folder) != ERROR_SUCCESS)
        return false;
    temporaryFolder_ = folder;
    if (files::MakeTempFile(folder, "IDSZ", &path, suffix) != ERROR_SUCCESS)
        return false;
    const std::size_t size = source_.size;
    ReadWriteFile file;
    if (Available(size) != size || file.Open(path, false) != ERROR_SUCCESS ||
        (size && file.WriteAt(0, source_.data, size) != ERROR_SUCCESS)) {
        file.Close();
        files::RemoveFolderTree(folder);
        temporaryFolder_.clear();
        return false;
    }
    temporary_ = path;
    return true;
}

int32_t SpiImage::ReadInformation()
{
    const std::size_t count = Available(kInformationBytes);
    SusiePictureInfo picture{};
    int answer = -1;
    if (plugin_->getPictureInfo) {
        SpiCall call(*plugin_);
        if (!call.Held())
            return LVX_IDP_NOT_NOW;
        answer = plugin_->getPictureInfo(reinterpret_cast<const char*>(source_.data), static_cast<long>(count), 1,
                                          &picture);
    }
    if (answer != 0) {
        if (!MakeTemporaryFile())
            return LVX_IDP_INTERNAL;
        SpiCall call(*plugin_);
        if (!call.Held())
            return LVX_IDP_NOT_NOW;
        if (plugin_->getPictureInfo)
            answer = plugin_->getPictureInfo(temporary_.c_str(), 0, 0, &picture);
        if (answer != 0) {
            void* header = nullptr;
            void* bits = nullptr;
            answer = plugin_->getPicture(temporary_.c_str(), 0, 0, &header, &bits, nullptr, 0);
            DibHeader dib;
            const bool read = answer == 0 && ReadDibHeader(header, &dib);
            FreeBlocks(header, bits);
            if (!read)
                return LVX_IDP_INTERNAL;
            picture.width = static_cast<std::int32_t>(dib.width);
            picture.height = static_cast<std::int32_t>(dib.height);
            picture.colourDepth = static_cast<std::int16_t>(dib.bitCount);
            picture.info = nullptr;
        }
    }
    std::free(picture.info);
    info_.flags = 0;
    char code[4] = {0, 0, 0, 0};
    if (!plugin_->extensions.empty())
        std::memcpy(code + 1, plugin_->extensions.front().data(), std::min<std::size_t>(3, plugin_->extensions.front().size()));
    std::memcpy(&info_.formatCode, code, 4);
    info_.width = picture.width;
    info_.height = picture.height;
    info_.bitsPerChannel = picture.colourDepth > 8 ? picture.colourDepth / 3 : picture.colourDepth;
    info_.channels = picture.colourDepth > 8 ? 3 : 1;
    info_.pageCount = 1;
    infoRead_ = true;
    return LVX_IDP_OK;
}

int32_t SpiImage::GetImageInfo(IdpImageInfo* info)
{
    if (!info)
        return LVX_IDP_BAD_PARAMETER;
    if (!infoRead_)
        if (int32_t result = ReadInformation(); result != LVX_IDP_OK)
            return result;
    *info = info_;
    return LVX_IDP_OK;
}

int32_t SpiImage::GetPageInfo(int32_t page, IdpPageInfo* info)
{
    if (!info)
        return LVX_IDP_BAD_PARAMETER;
    if (page != 0)
        return LVX_IDP_NO_SUCH_PAGE;
    IdpImageInfo image{};
    if (int32_t result = GetImageInfo(&image); result != LVX_IDP_OK)
        return result;
    std::memset(info, 0, sizeof(*info));
    info->flags = image.channels == 1 ? 4 : 1;
    info->width = image.width;
    info->height = image.height;
    info->bitsPerChannel = image.bitsPerChannel;
    info->channels = image.channels;
    info->frameDelay = 0;
    return LVX_IDP_OK;
}

bool SpiImage::TakePicture(const IdpDecodeParams* params, void** header, void** bits, bool* cancelled)
{
    const char* data = reinterpret_cast<const char*>(source_.data);
    const long length = static_cast<long>(Available(source_.size));
    ProgressLink link{params};
    const long user = reinterpret_cast<long>(&link);
    *cancelled = false;
    *header = *bits = nullptr;
    // A thumbnail smaller than the picture both ways comes from the preview when it is large
    // enough; a host that names no size (0) wants the whole picture.
    if (plugin_->getPreview && params->showWidth > 0 && params->showHeight > 0 && params->showWidth < info_.width &&
        params->showHeight < info_.height) {
        if (plugin_->getPreview(data, length, 1, header, bits, &Progress, user) == 0 && *header && *bits) {
            DibHeader dib;
            if (ReadDibHeader(*header, &dib) && dib.width >= params->showWidth &&
                std::abs(dib.height) >= params->showHeight)
                return true;
        }
        FreeBlocks(*header, *bits);
        *header = *bits = nullptr;
        if ((*cancelled = link.stopped))
            return false;
    }
    int answer = plugin_->getPicture(data, length, 1, header, bits, &Progress, user);
    if ((*cancelled = link.stopped))
        return false;
    if (answer != 0) {
        FreeBlocks(*header, *bits);
        *header = *bits = nullptr;
        if (!MakeTemporaryFile())
            return false;
        answer = plugin_->getPicture(temporary_.c_str(), 0, 0, header, bits, &Progress, user);
        if ((*cancelled = link.stopped))
            return false;
    }
    return answer == 0 && *header && *bits;
}

int32_t SpiImage::PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    if (!params || !output)
        return LVX_IDP_BAD_PARAMETER;
    if (params->page != 0)
        return LVX_IDP_NO_SUCH_PAGE;
    if (!infoRead_)
        if (int32_t result = ReadInformation(); result != LVX_IDP_OK)
            return result;
    void* header = nullptr;
    void* bits = nullptr;
    {
        SpiCall call(*plugin_);
        if (!call.Held())
            return LVX_IDP_NOT_NOW;
        bool cancelled = false;
        if (!TakePicture(params, &header, &bits, &cancelled)) {
            FreeBlocks(header, bits);
            return cancelled ? LVX_IDP_CANCELLED : LVX_IDP_INTERNAL;
        }
    }
    output->dib = PackDib(header, bits);
    output->metafile = nullptr;
    FreeBlocks(header, bits);
    return output->dib ? LVX_IDP_OK : LVX_IDP_INTERNAL;
}

} // namespace spi

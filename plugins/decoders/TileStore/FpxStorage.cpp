#include "plugins/decoders/TileStore/FpxStorage.h"

#include <algorithm>
#include <cstring>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>

namespace fpx {

namespace {

GsfInfile* AsInfile(void* p)
{
    return static_cast<GsfInfile*>(p);
}

GsfInput* AsInput(void* p)
{
    return static_cast<GsfInput*>(p);
}

} // namespace

std::uint32_t Get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

Guid MakeGuid(std::uint32_t first, std::uint16_t second, std::uint16_t third, std::uint64_t rest)
{
    Guid guid{};
    for (int i = 0; i < 4; ++i)
        guid[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(first >> (8 * i));
    for (int i = 0; i < 2; ++i) {
        guid[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(second >> (8 * i));
        guid[static_cast<std::size_t>(6 + i)] = static_cast<std::uint8_t>(third >> (8 * i));
    }
    // The last eight bytes in the order the text form writes them.
    for (int i = 0; i < 8; ++i)
        guid[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(rest >> (8 * (7 - i)));
    return guid;
}

// ---- Property sets ---------------------------------------------------------------------

bool PropertySet::Parse(std::vector<std::uint8_t> bytes)
{
    bytes_ = std::move(bytes);
    // Byte order, version, system, class (24 bytes), the section count, then the first
    // section's format identifier and offset.
    if (bytes_.size() < 48 || bytes_[0] != 0xFE || bytes_[1] != 0xFF || Get32(bytes_.data() + 24) == 0)
        return false;
    std::memcpy(formatId_.data(), bytes_.data() + 28, 16);
    const std::uint64_t section = Get32(bytes_.data() + 44);
    if (section > bytes_.size() || bytes_.size() - section < 8)
        return false;
    const std::uint64_t size = Get32(bytes_.data() + section);
    count_ = Get32(bytes_.data() + section + 4);
    // A section that says it is larger than the stream ends with the stream.
    section_ = static_cast<std::size_t>(section);
    sectionEnd_ = static_cast<std::size_t>(std::min<std::uint64_t>(section + size, bytes_.size()));
    if (sectionEnd_ < section_ + 8 || count_ > (sectionEnd_ - section_ - 8) / 8)
        return false;
    return true;
}

bool PropertySet::Find(std::uint32_t id, const std::uint8_t** value, std::size_t* size) const
{
    for (std::uint32_t i = 0; i < count_; ++i) {
        const std::uint8_t* pair = bytes_.data() + section_ + 8 + 8 * static_cast<std::size_t>(i);
        if (Get32(pair) != id)
            continue;
        const std::uint64_t at = static_cast<std::uint64_t>(section_) + Get32(pair + 4) + 4;
        if (at > sectionEnd_)
            return false;
        *value = bytes_.data() + at;
        *size = sectionEnd_ - static_cast<std::size_t>(at);
        return true;
    }
    return false;
}

bool PropertySet::Bytes(std::uint32_t id, std::size_t at, std::size_t count, const std::uint8_t** bytes) const
{
    const std::uint8_t* value = nullptr;
    std::size_t size = 0;
    if (!Find(id, &value, &size) || at > size || count > size - at)
        return false;
    *bytes = value + at;
    return true;
}

bool PropertySet::Word(std::uint32_t id, std::size_t at, std::uint32_t* value) const
{
    const std::uint8_t* bytes = nullptr;
    if (!Bytes(id, at, 4, &bytes))
        return false;
    *value = Get32(bytes);
    return true;
}

// ---- Streams ---------------------------------------------------------------------------

Stream::Stream(void* input) : input_(input), size_(static_cast<std::uint64_t>(gsf_input_size(AsInput(input)))) {}

Stream::~Stream()
{
    g_object_unref(AsInput(input_));
}

bool Stream::ReadAt(std::uint64_t offset, std::size_t count, std::uint8_t* out)
{
    if (offset > size_ || count > size_ - offset)
        return false;
    if (count == 0)
        return true;
    GsfInput* input = AsInput(input_);
    // gsf_input_seek answers TRUE when it fails.
    if (gsf_input_seek(input, static_cast<gsf_off_t>(offset), G_SEEK_SET))
        return false;
    return gsf_input_read(input, count, out) != nullptr;
}

bool Stream::ReadAll(std::uint64_t limit, std::vector<std::uint8_t>* bytes)
{
    if (size_ > limit)
        return false;
    bytes->assign(static_cast<std::size_t>(size_), 0);
    return ReadAt(0, bytes->size(), bytes->data());
}

// ---- Storages --------------------------------------------------------------------------

Storage::Storage(void* infile, void* source) : infile_(infile), source_(source) {}

Storage::~Storage()
{
    g_object_unref(AsInfile(infile_));
    if (source_)
        g_object_unref(AsInput(source_));
}

std::unique_ptr<Storage> Storage::OpenRoot(const std::uint8_t* data, std::size_t size)
{
    GsfInput* source = gsf_input_memory_new(data, static_cast<gsf_off_t>(size), FALSE);
    if (!source)
        return nullptr;
    GError* error = nullptr;
    GsfInfile* root = gsf_infile_msole_new(source, &error);
    if (error)
        g_error_free(error);
    if (!root) {
        g_object_unref(source);
        return nullptr;
    }
    return std::unique_ptr<Storage>(new Storage(root, source));
}

Guid Storage::ClassId() const
{
    Guid guid{};
    if (!gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(infile_), guid.data()))
        guid.fill(0);
    return guid;
}

std::unique_ptr<Storage> Storage::OpenStorage(const std::string& name) const
{
    GsfInput* child = gsf_infile_child_by_name(AsInfile(infile_), name.c_str());
    if (!child)
        return nullptr;
    if (!GSF_IS_INFILE(child) || gsf_infile_num_children(GSF_INFILE(child)) < 0) {
        g_object_unref(child);
        return nullptr;
    }
    return std::unique_ptr<Storage>(new Storage(child, nullptr));
}

std::unique_ptr<Stream> Storage::OpenStream(const std::string& name) const
{
    GsfInput* child = gsf_infile_child_by_name(AsInfile(infile_), name.c_str());
    if (!child)
        return nullptr;
    if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
        g_object_unref(child);
        return nullptr;
    }
    return std::unique_ptr<Stream>(new Stream(child));
}

bool Storage::ReadPropertySet(const std::string& name, std::uint64_t limit, PropertySet* set) const
{
    std::unique_ptr<Stream> stream = OpenStream(name);
    std::vector<std::uint8_t> bytes;
    return stream && stream->ReadAll(limit, &bytes) && set->Parse(std::move(bytes));
}

bool Storage::OpenPropertySet(const Guid& formatId, std::uint64_t limit, PropertySet* set) const
{
    const int children = gsf_infile_num_children(AsInfile(infile_));
    for (int i = 0; i < children; ++i) {
        const char* name = gsf_infile_name_by_index(AsInfile(infile_), i);
        if (!name || name[0] != '\x05')
            continue;
        PropertySet candidate;
        if (ReadPropertySet(name, limit, &candidate) && candidate.FormatId() == formatId) {
            *set = std::move(candidate);
            return true;
        }
    }
    return false;
}

} // namespace fpx

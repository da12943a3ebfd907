#include "photoeditor/filters/ModuleResources.h"

#include "plugins/interface/FilterModule.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace filters {

namespace {

// Resources of other types, and resources past this many, are not needed to list filters.
constexpr std::size_t kMaxResources = 4096;

// A bounded view of the file's bytes: every read says whether it fitted.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t Size() const { return size_; }
    bool Has(std::uint64_t offset, std::uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
    bool U16(std::uint64_t offset, std::uint32_t* value) const
    {
        if (!Has(offset, 2))
            return false;
        *value = data_[offset] | data_[offset + 1] << 8;
        return true;
    }
    bool U32(std::uint64_t offset, std::uint32_t* value) const
    {
        if (!Has(offset, 4))
            return false;
        *value = static_cast<std::uint32_t>(data_[offset]) | static_cast<std::uint32_t>(data_[offset + 1]) << 8 |
                 static_cast<std::uint32_t>(data_[offset + 2]) << 16 |
                 static_cast<std::uint32_t>(data_[offset + 3]) << 24;
        return true;
    }
    bool U64(std::uint64_t offset, std::uint64_t* value) const
    {
        std::uint32_t low = 0, high = 0;
        if (!U32(offset, &low) || !U32(offset + 4, &high))
            return false;
        *value = low | static_cast<std::uint64_t>(high) << 32;
        return true;
    }
    std::vector<std::uint8_t> Copy(std::uint64_t offset, std::uint64_t length) const
    {
        if (!Has(offset, length))
            return {};
        return {data_ + offset, data_ + offset + length};
    }
    const std::uint8_t* At(std::uint64_t offset) const { return data_ + offset; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

bool IsDescriptionType(const std::string& type)
{
    return type == "PiPL" || type == "PiMI" || type == "_8BFM";
}

// PE files.

struct PeSection {
    std::uint32_t address, virtualSize, rawSize, rawOffset;
};

class PeReader {
public:
    explicit PeReader(const Bytes& bytes) : bytes_(bytes) {}

    bool Read(std::vector<ModuleResource>* out)
    {
        std::uint32_t peOffset = 0, signature = 0, sectionCount = 0, optionalSize = 0, magic = 0;
        if (!bytes_.U32(0x3C, &peOffset) || !bytes_.U32(peOffset, &signature) || signature != 0x00004550)
            return false;
        const std::uint64_t coff = std::uint64_t{peOffset} + 4;
        if (!bytes_.U16(coff + 2, &sectionCount) || !bytes_.U16(coff + 16, &optionalSize))
            return false;
        const std::uint64_t optional = coff + 20;
        if (!bytes_.U16(optional, &magic))
            return false;
        std::uint64_t directories = 0;
        if (magic == 0x10B)
            directories = optional + 92;
        else if (magic == 0x20B)
            directories = optional + 108;
        else
            return false;
        std::uint32_t directoryCount = 0, resourceAddress = 0;
        if (!bytes_.U32(directories, &directoryCount) || directoryCount < 3 ||
            directories + 4 + 3 * 8 > optional + optionalSize || !bytes_.U32(directories + 4 + 2 * 8, &resourceAddress))
            return false;
        const std::uint64_t sectionTable = optional + optionalSize;
        for (std::uint32_t i = 0; i < sectionCount; ++i) {
            PeSection section{};
            const std::uint64_t at = sectionTable + std::uint64_t{i} * 40;
            if (!bytes_.U32(at + 8, &section.virtualSize) || !bytes_.U32(at + 12, &section.address) ||
                !bytes_.U32(at + 16, &section.rawSize) || !bytes_.U32(at + 20, &section.rawOffset))
                return false;
            sections_.push_back(section);
        }
        std::uint64_t root = 0;
        if (resourceAddress == 0 || !FileOffset(resourceAddress, 16, &root))
            return true; // a module without resources
        root_ = root;
        ReadTypes(out);
        return true;
    }

private:
    // The file offset of length bytes at a relative virtual address, when a section holds them.
    bool FileOffset(std::uint64_t address, std::uint64_t length, std::uint64_t* offset) const
    {
        for (const PeSection& section : sections_) {
            // Only the bytes the file holds for the section; the rest of it is zeros in memory.
            const std::uint64_t extent = section.rawSize;
            if (address >= section.address && address - section.address <= extent &&
                length <= extent - (address - section.address)) {
                *offset = section.rawOffset + (address - section.address);
                return bytes_.Has(*offset, length);
            }
        }
        return false;
    }

    struct Entry {
        std::string name;
        std::uint32_t id = 0;
        std::uint64_t target = 0; // offset below the resource root
        bool directory = false;
    };

    // The entries of the directory at offset (from the resource root).
    std::vector<Entry> Directory(std::uint64_t offset) const
    {
        std::vector<Entry> entries;
        std::uint32_t named = 0, ids = 0;
        const std::uint64_t at = root_ + offset;
        if (!bytes_.U16(at + 12, &named) || !bytes_.U16(at + 14, &ids))
            return entries;
        const std::uint64_t count = std::uint64_t{named} + ids;
        for (std::uint64_t i = 0; i < count && entries.size() < kMaxResources; ++i) {
            std::uint32_t nameField = 0, targetField = 0;
            if (!bytes_.U32(at + 16 + i * 8, &nameField) || !bytes_.U32(at + 20 + i * 8, &targetField))
                break;
            Entry entry;
            if (nameField & 0x80000000u)
                entry.name = String(nameField & 0x7FFFFFFFu);
            else
                entry.id = nameField;
            entry.directory = (targetField & 0x80000000u) != 0;
            entry.target = targetField & 0x7FFFFFFFu;
            entries.push_back(entry);
        }
        return entries;
    }

    // A directory string: a 16-bit length, then that many UTF-16 units (ASCII kept, others '?').
    std::string String(std::uint64_t offset) const
    {
        std::uint32_t length = 0;
        const std::uint64_t at = root_ + offset;
        if (!bytes_.U16(at, &length) || !bytes_.Has(at + 2, std::uint64_t{length} * 2))
            return {};
        std::string text;
        for (std::uint32_t i = 0; i < length; ++i) {
            std::uint32_t unit = 0;
            bytes_.U16(at + 2 + i * 2, &unit);
            text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
        }
        return text;
    }

    void ReadTypes(std::vector<ModuleResource>* out) const
    {
        for (const Entry& type : Directory(0)) {
            if (!type.directory || !IsDescriptionType(type.name))
                continue;
            for (const Entry& name : Directory(type.target)) {
                if (!name.directory || out->size() >= kMaxResources)
                    continue;
                // The first language holds the resource.
                const std::vector<Entry> languages = Directory(name.target);
                if (languages.empty() || languages.front().directory)
                    continue;
                std::uint32_t address = 0, size = 0;
                std::uint64_t offset = 0;
                const std::uint64_t data = root_ + languages.front().target;
                if (!bytes_.U32(data, &address) || !bytes_.U32(data + 4, &size) || !FileOffset(address, size, &offset))
                    continue;
                out->push_back(ModuleResource{type.name, name.name, name.id, bytes_.Copy(offset, size)});
            }
        }
    }

    const Bytes& bytes_;
    std::vector<PeSection> sections_;
    std::uint64_t root_ = 0;
};

// ELF files: 64-bit little-endian shared objects, as built for this machine.

struct ElfSection {
    std::uint32_t type = 0, link = 0;
    std::uint64_t address = 0, offset = 0, size = 0, entrySize = 0;
};

bool ReadElfSections(const Bytes& bytes, std::vector<ElfSection>* sections)
{
    std::uint64_t tableOffset = 0;
    std::uint32_t entrySize = 0, count = 0;
    if (!bytes.U64(0x28, &tableOffset) || !bytes.U16(0x3A, &entrySize) || !bytes.U16(0x3C, &count) || entrySize < 64)
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t at = tableOffset + std::uint64_t{i} * entrySize;
        ElfSection section;
        if (!bytes.U32(at + 4, &section.type) || !bytes.U64(at + 16, &section.address) ||
            !bytes.U64(at + 24, &section.offset) || !bytes.U64(at + 32, &section.size) ||
            !bytes.U32(at + 40, &section.link) || !bytes.U64(at + 56, &section.entrySize))
            return false;
        sections->push_back(section);
    }
    return true;
}

// "PiPL_3" gives type "PiPL" and number 3.
bool SplitSymbolName(const std::string& symbol, std::string* type, std::uint32_t* number)
{
    const std::size_t cut = symbol.rfind('_');
    if (cut == std::string::npos || cut == 0 || cut + 1 >= symbol.size() || symbol.size() - cut > 7)
        return false;
    *type = symbol.substr(0, cut);
    if (!IsDescriptionType(*type))
        return false;
    std::uint32_t value = 0;
    for (std::size_t i = cut + 1; i < symbol.size(); ++i) {
        if (symbol[i] < '0' || symbol[i] > '9')
            return false;
        value = value * 10 + static_cast<std::uint32_t>(symbol[i] - '0');
    }
    *number = value;
    return true;
}

void ReadElf(const Bytes& bytes, std::vector<ModuleResource>* out)
{
    std::vector<ElfSection> sections;
    if (!ReadElfSections(bytes, &sections))
        return;
    constexpr std::uint32_t kDynamicSymbols = 11, kNoBits = 8;
    for (const ElfSection& table : sections) {
        if (table.type != kDynamicSymbols || table.entrySize < 24 || table.link >= sections.size())
            continue;
        const ElfSection& names = sections[table.link];
        if (!bytes.Has(table.offset, table.size) || !bytes.Has(names.offset, names.size))
            continue;
        for (std::uint64_t at = table.offset; at + 24 <= table.offset + table.size; at += table.entrySize) {
            std::uint32_t nameOffset = 0, info = 0, sectionIndex = 0;
            std::uint64_t value = 0, size = 0;
            bytes.U32(at, &nameOffset);
            info = bytes.At(at + 4)[0];
            bytes.U16(at + 6, &sectionIndex);
            bytes.U64(at + 8, &value);
            bytes.U64(at + 16, &size);
            constexpr std::uint32_t kObject = 1;
            if ((info & 0xF) != kObject || sectionIndex == 0 || sectionIndex >= sections.size() ||
                nameOffset >= names.size)
                continue;
            const char* start = reinterpret_cast<const char*>(bytes.At(names.offset + nameOffset));
            const std::size_t length = strnlen(start, names.size - nameOffset);
            std::string type;
            std::uint32_t number = 0;
            if (!SplitSymbolName(std::string(start, length), &type, &number))
                continue;
            const ElfSection& holder = sections[sectionIndex];
            if (holder.type == kNoBits || value < holder.address || value - holder.address > holder.size ||
                size > holder.size - (value - holder.address))
                continue;
            const std::uint64_t offset = holder.offset + (value - holder.address);
            if (!bytes.Has(offset, size) || out->size() >= kMaxResources)
                continue;
            out->push_back(ModuleResource{type, {}, number, bytes.Copy(offset, size)});
        }
    }
    auto order = [](const std::string& type) { return type == "PiPL" ? 0 : type == "PiMI" ? 1 : 2; };
    std::stable_sort(out->begin(), out->end(), [&](const ModuleResource& a, const ModuleResource& b) {
        return order(a.type) != order(b.type) ? order(a.type) < order(b.type) : a.id < b.id;
    });
}

// Descriptions.

std::string CutText(std::string text)
{
    if (text.size() > kMaxFilterText)
        text.resize(kMaxFilterText);
    return text;
}

// One length byte, then the characters, inside the property's data.
std::string PascalText(const FilterProperty& property)
{
    if (property.data.size() < 2)
        return {};
    const std::size_t length = std::min<std::size_t>(property.data[0], property.data.size() - 2);
    return CutText(std::string(property.data.begin() + 1, property.data.begin() + 1 + length));
}

std::string ZeroText(const std::vector<std::uint8_t>& bytes, std::size_t from)
{
    if (from >= bytes.size())
        return {};
    const auto* start = reinterpret_cast<const char*>(bytes.data() + from);
    return CutText(std::string(start, strnlen(start, bytes.size() - from)));
}

std::vector<FilterProperty> ReadProperties(const std::vector<std::uint8_t>& resource)
{
    std::vector<FilterProperty> properties;
    const Bytes bytes(resource.data(), resource.size());
    std::uint32_t count = 0;
    if (!bytes.U32(6, &count))
        return properties;
    std::uint64_t at = 10, total = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        FilterProperty property;
        std::uint32_t vendor = 0, id = 0, length = 0;
        if (!bytes.U32(at, &vendor) || !bytes.U32(at + 4, &property.key) || !bytes.U32(at + 8, &id) ||
            !bytes.U32(at + 12, &length) || !bytes.Has(at + 16, length))
            break;
        const std::uint64_t step = (std::uint64_t{length} + 16 + 3) & ~std::uint64_t{3};
        total += step;
        if (total >= resource.size() - 2)
            break;
        property.vendor = static_cast<std::int32_t>(vendor);
        property.id = static_cast<std::int32_t>(id);
        property.data = bytes.Copy(at + 16, length);
        property.data.push_back(0);
        properties.push_back(std::move(property));
        at += step;
    }
    return properties;
}

// 0, or -4 when the filter's kind refuses it.
int ReadPiPL(const ModuleResource& resource, FilterDescription* filter)
{
    filter->properties = ReadProperties(resource.bytes);
    for (const FilterProperty& property : filter->properties) {
        switch (property.key) {
        case PS_TYPE('n', 'a', 'm', 'e'):
            filter->name = PascalText(property);
            break;
        case PS_TYPE('c', 'a', 't', 'g'):
            filter->category = PascalText(property);
            break;
        case PS_TYPE('w', 'x', '8', '6'):
            filter->entryName = ZeroText(property.data, 0);
            break;
        case PS_TYPE('f', 'i', 'c', 'i'):
            // Shorter data cannot hold the seven cases; the filter then has none.
            if (property.data.size() - 1 >= filter->caseInfo.size()) {
                std::memcpy(filter->caseInfo.data(), property.data.data(), filter->caseInfo.size());
                filter->hasCaseInfo = true;
            }
            break;
        case PS_TYPE('k', 'i', 'n', 'd'):
            if (property.data.size() == 5 && std::memcmp(property.data.data(), "8BFM", 5) == 0)
                return -4;
            break;
        default:
            break;
        }
    }
    return 0;
}

} // namespace

std::vector<const ModuleResource*> ModuleResources::OfType(const char* type) const
{
    std::vector<const ModuleResource*> found;
    for (const ModuleResource& resource : resources)
        if (resource.type == type)
            found.push_back(&resource);
    return found;
}

ModuleResources ReadModuleResources(const std::uint8_t* data, std::size_t size)
{
    ModuleResources result;
    const Bytes bytes(data, size);
    if (size >= 64 && std::memcmp(data,
                                  "\x7F"
                                  "ELF",
                                  4) == 0) {
        // 64-bit, little-endian: the only modules this machine can load.
        if (data[4] != 2 || data[5] != 1)
            return result;
        result.format = ModuleFormat::Elf;
        ReadElf(bytes, &result.resources);
    } else if (size >= 64 && data[0] == 'M' && data[1] == 'Z') {
        if (PeReader(bytes).Read(&result.resources))
            result.format = ModuleFormat::Pe;
        else
            result.resources.clear();
    }
    return result;
}

ModuleResources ReadModuleResourcesFromFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    std::vector<std::uint8_t> data;
    char chunk[65536];
    while (file && data.size() < kMaxModuleBytes) {
        file.read(chunk, sizeof chunk);
        data.insert(data.end(), chunk, chunk + file.gcount());
    }
    return ReadModuleResources(data.data(), data.size());
}

int ReadFilterDescriptions(const ModuleResources& resources, std::vector<FilterDescription>* filters)
{
    filters->clear();
    const std::vector<const ModuleResource*> pipls = resources.OfType("PiPL");
    if (!pipls.empty()) {
        for (const ModuleResource* resource : pipls) {
            FilterDescription filter;
            if (ReadPiPL(*resource, &filter) != 0)
                return -4;
            filters->push_back(std::move(filter));
        }
        return 0;
    }
    const std::vector<const ModuleResource*> categories = resources.OfType("PiMI");
    const std::vector<const ModuleResource*> names = resources.OfType("_8BFM");
    if (categories.empty() && names.empty())
        return -3;
    if (categories.size() != names.size())
        return -999;
    for (std::size_t i = 0; i < categories.size(); ++i) {
        FilterDescription filter;
        filter.category = ZeroText(categories[i]->bytes, 2);
        filter.name = ZeroText(names[i]->bytes, 2);
        filter.entryName = "ENTRYPOINT" + std::to_string(i + 1);
        filters->push_back(std::move(filter));
    }
    return 0;
}

} // namespace filters

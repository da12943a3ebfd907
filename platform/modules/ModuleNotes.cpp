#include "platform/modules/ModuleNotes.h"

#include "platform/files/AtomicFile.h"

#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>

namespace modules {

namespace {

// What is read of an ELF file: its bytes, each field checked against their length in 64 bits.
class ElfImage {
public:
    explicit ElfImage(std::string bytes) : bytes_(std::move(bytes)) {}

    bool Fits(std::uint64_t at, std::uint64_t size) const { return at <= bytes_.size() && size <= bytes_.size() - at; }
    std::uint64_t Get(std::uint64_t at, unsigned size) const
    {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < size; ++i)
            v |= std::uint64_t(static_cast<unsigned char>(bytes_[at + i])) << (8 * i);
        return v;
    }
    std::string_view View(std::uint64_t at, std::uint64_t size) const { return {bytes_.data() + at, size}; }
    std::size_t Size() const { return bytes_.size(); }

private:
    std::string bytes_;
};

struct Section {
    std::uint64_t name, type, offset, size;
};

// The notes of one section: the first of the owner and type.
NoteResult FindNote(const ElfImage& elf, const Section& s, const char* owner, std::uint32_t type, std::string* out)
{
    if (!elf.Fits(s.offset, s.size))
        return NoteResult::Damaged;
    std::uint64_t at = s.offset;
    const std::uint64_t end = s.offset + s.size;
    const std::size_t ownerSize = std::strlen(owner) + 1;
    while (end - at >= 12) {
        const std::uint64_t nameSize = elf.Get(at, 4), descSize = elf.Get(at + 4, 4), noteType = elf.Get(at + 8, 4);
        const std::uint64_t nameAt = at + 12, descAt = nameAt + ((nameSize + 3) & ~std::uint64_t(3));
        const std::uint64_t next = descAt + ((descSize + 3) & ~std::uint64_t(3));
        if (descAt > end || descSize > end - descAt)
            return NoteResult::Damaged;
        if (noteType == type && nameSize == ownerSize && elf.View(nameAt, nameSize) == std::string_view(owner, ownerSize)) {
            *out = std::string(elf.View(descAt, descSize));
            return NoteResult::Found;
        }
        if (next > end)
            break;
        at = next;
    }
    return NoteResult::NoNote;
}

}  // namespace

NoteResult ReadModuleNote(const std::string& path, const char* section, const char* owner, std::uint32_t type,
                          std::string* description)
{
    std::string bytes;
    if (files::ReadWholeFile(path, &bytes) != ERROR_SUCCESS)
        return NoteResult::NoFile;
    const ElfImage elf(std::move(bytes));
    if (!elf.Fits(0, EI_NIDENT) || elf.View(0, SELFMAG) != std::string_view(ELFMAG, SELFMAG) ||
        elf.Get(EI_DATA, 1) != ELFDATA2LSB)
        return NoteResult::NoFile;
    const bool wide = elf.Get(EI_CLASS, 1) == ELFCLASS64;
    const unsigned word = wide ? 8 : 4;
    // Header fields: section table offset, its entry size, count and the names' index.
    const std::uint64_t headerSize = wide ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr);
    if (!elf.Fits(0, headerSize))
        return NoteResult::NoFile;
    const std::uint64_t table = elf.Get(wide ? 0x28 : 0x20, word);
    const std::uint64_t entrySize = elf.Get(wide ? 0x3A : 0x2E, 2);
    const std::uint64_t count = elf.Get(wide ? 0x3C : 0x30, 2);
    const std::uint64_t namesIndex = elf.Get(wide ? 0x3E : 0x32, 2);
    const std::uint64_t minEntry = wide ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr);
    if (count == 0)
        return NoteResult::NoNote;
    if (entrySize < minEntry || namesIndex >= count || !elf.Fits(table, entrySize * count))
        return NoteResult::Damaged;
    auto sectionAt = [&](std::uint64_t i) {
        const std::uint64_t at = table + i * entrySize;
        return Section{elf.Get(at, 4), elf.Get(at + 4, 4), elf.Get(at + (wide ? 0x18 : 0x10), word),
                       elf.Get(at + (wide ? 0x20 : 0x14), word)};
    };
    const Section names = sectionAt(namesIndex);
    if (!elf.Fits(names.offset, names.size))
        return NoteResult::Damaged;
    const std::string_view wanted(section, std::strlen(section) + 1);
    for (std::uint64_t i = 0; i < count; ++i) {
        const Section s = sectionAt(i);
        if (s.type != SHT_NOTE || s.name >= names.size || names.size - s.name < wanted.size())
            continue;
        if (elf.View(names.offset + s.name, wanted.size()) == wanted)
            return FindNote(elf, s, owner, type, description);
    }
    return NoteResult::NoNote;
}

std::string ModuleFileName(ModuleHandle module)
{
    if (!module) {
        char path[4096];
        const ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
        return length > 0 && std::size_t(length) < sizeof(path) ? std::string(path, std::size_t(length)) : std::string();
    }
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name)
        return ModuleFileName(nullptr);
    return map->l_name;
}

std::string ModuleFileOfAddress(const void* address)
{
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return ModuleFileName(nullptr);
    // The program itself is named as it was started, perhaps relative to a folder since left.
    if (info.dli_fname[0] != '/')
        return ModuleFileName(nullptr);
    return info.dli_fname;
}

}  // namespace modules

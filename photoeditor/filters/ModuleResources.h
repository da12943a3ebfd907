#pragma once
// Reading a filter module's descriptions from its file, without loading it: the "PiPL", "PiMI"
// and "_8BFM" resources of a Windows module (PE file), or the data exports "PiPL_<n>",
// "PiMI_<n>" and "_8BFM_<n>" of one of ours (ELF shared object), and the filter descriptions in
// them. Every length, count and offset is checked against the bytes read; a file that does not
// hold what it claims yields fewer resources, never a read outside it.
//
// Threads: any; nothing is shared.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace filters {

enum class ModuleFormat { Unknown, Elf, Pe };

struct ModuleResource {
    std::string type; // "PiPL", "PiMI" or "_8BFM"
    std::string name; // empty when named by id
    std::uint32_t id = 0;
    std::vector<std::uint8_t> bytes;
};

struct ModuleResources {
    ModuleFormat format = ModuleFormat::Unknown;
    // In enumeration order: for a PE file the resource directory's, for an ELF file by type,
    // then by number.
    std::vector<ModuleResource> resources;

    std::vector<const ModuleResource*> OfType(const char* type) const;
};

// The resources of a module's bytes; the format is Unknown when they are neither an ELF nor a
// PE file.
ModuleResources ReadModuleResources(const std::uint8_t* data, std::size_t size);
// The same from a file (read up to kMaxModuleBytes); Unknown when it cannot be read.
ModuleResources ReadModuleResourcesFromFile(const std::string& path);
inline constexpr std::size_t kMaxModuleBytes = 256u << 20;

struct FilterProperty {
    std::int32_t vendor = 0;
    std::uint32_t key = 0;
    std::int32_t id = 0;
    std::vector<std::uint8_t> data; // as stored, with a terminating zero byte added
};

// The seven cases (flat image without and with selection, floating selection, editable and
// protected transparency without and with selection) of four bytes each: input handling,
// output handling, flags 1 and flags 2.
using CaseInfo = std::array<std::uint8_t, 28>;
enum : int { kCaseFlatImage = 0, kCaseFlatSelection = 1, kCaseFloatingSelection = 2 };

struct FilterDescription {
    std::string name;
    std::string category;
    std::string entryName; // the export that runs the filter; empty when none is named
    bool hasCaseInfo = false;
    CaseInfo caseInfo{};
    std::vector<FilterProperty> properties;
};

// The filters a module describes, by its PiPL resources, else its PiMI and _8BFM pairs. 0 when
// the reading went through; -3 when the module has no descriptions (or a PiMI is missing), -4
// when a 'kind' property says "8BFM", -999 when the PiMI and _8BFM counts differ. The filters read
// before a stop are kept.
int ReadFilterDescriptions(const ModuleResources& resources, std::vector<FilterDescription>* filters);

// Texts are cut to this many bytes, as the module list's fixed buffers keep them.
inline constexpr std::size_t kMaxFilterText = 259;

} // namespace filters

// Filter modules as the photo editor's scan reads them without loading them: the input is a
// module file (a Windows PE module or one of ours, an ELF shared object), whose "PiPL", "PiMI"
// and "_8BFM" descriptions are found and read into filters.
#include "photoeditor/filters/ModuleResources.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const filters::ModuleResources resources = filters::ReadModuleResources(data, size);
    std::vector<filters::FilterDescription> found;
    filters::ReadFilterDescriptions(resources, &found);
    return 0;
}
